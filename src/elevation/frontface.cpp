/*
 * Draws the front of a device from its face style, model and brand, using vector shapes only.
 * FrontFace::paint moves the origin to the rectangle's corner, lays the plate, lets recipe() add
 * the parts of the style, then writes the brand on top. Sizes are mostly multiples of `s`, the
 * width divided by 440, so a face keeps its look at different scales; some line widths are fixed
 * in painter units. The drawing helpers leave the pen and brush changed, so code that follows them
 * must set its own.
 */
#include "elevation/frontface.h"

#include "app/drawstyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace zr {

namespace FaceColours {
QColor green() {
    return QColor(52, 199, 89);
}
QColor blue() {
    return QColor(0, 122, 255);
}
QColor red() {
    return QColor(255, 59, 48);
}
QColor orange() {
    return QColor(255, 149, 0);
}
} // namespace FaceColours

namespace {

bool drawable(const QRectF& r) {
    return r.width() > 0 && r.height() > 0;
}

void fillRect(QPainter& p, const QRectF& r, const QColor& c) {
    if (drawable(r)) p.fillRect(r, c);
}

void disc(QPainter& p, QPointF centre, double radius, const QColor& c) {
    if (radius <= 0) return;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, radius, radius);
}

// The radius is held to half the shorter side. A rectangle without area gives an empty path, so
// callers may pass the negative sizes that very flat plates produce; that test comes first because
// std::clamp needs an upper bound not below 0.
QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    if (!drawable(r)) return path;
    const double k = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    path.addRoundedRect(r, k, k);
    return path;
}

void stroke(QPainter& p, const QPainterPath& path, const QColor& c, double width) {
    QPen pen(c, width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// `x0` is the centre of the first light, and the last one is blue: n = 3 puts green at x0 and x0 +
// 8 s, and blue at x0 + 16 s.
void leds(QPainter& p, double s, double x0, double y, int n) {
    for (int i = 0; i < n; ++i)
        disc(p, QPointF(x0 + 8 * s * i, y), 2.2 * s, i == n - 1 ? FaceColours::blue() : FaceColours::green());
}

void powerButton(QPainter& p, QPointF c, double r) {
    if (r <= 0) return;
    disc(p, c, r, grey(0.35));
    QPainterPath ring;
    ring.addEllipse(c, r, r);
    stroke(p, ring, withAlpha(Qt::white, 0.45), 1);
    fillRect(p, QRectF(c.x() - 0.8, c.y() - r, 1.6, 0.7 * r), Qt::white);
}

// `palette` must not be empty, since its size is used as a divisor.
void buttonGrid(QPainter& p, double s, const QRectF& a, int n, const QList<QColor>& palette) {
    if (n < 1 || a.width() <= 0) return;
    // With s = 1, an area 30 high gets one row and an area 31 high gets two.
    const int rows = 30 * s < a.height() ? 2 : 1;
    const double pitch = a.width() / n;
    // A row takes the key plus 2 s above and below it. With s = 1 in an area 30 high, b is min(27,
    // 10) = 10 and the row of 14 is centred, so the key reaches 5 either side of the middle.
    const double b = std::min(a.height() / rows - 3 * s, 10 * s);
    const double top = a.center().y() - (b + 4 * s) * rows / 2;
    p.setPen(Qt::NoPen);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < n; ++c) {
            const QRectF key(a.left() + c * pitch + 2 * s, top + r * (b + 4 * s) + 2 * s, pitch - 4 * s, b);
            // The pattern is fixed, so repainting gives the same face: over 12 columns it lights 0
            // and 11 in the first row and 9 in the second.
            const bool lit = (3 * r + 7 * c) % 11 == 0;
            p.setBrush(lit ? palette[(r + c) % palette.size()] : grey(0.32));
            p.drawPath(rounded(key, 2 * s));
        }
    }
}

void grille(QPainter& p, const QRectF& r, double s) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 217)); // black at 0.85
    const double radius = 1.8 * s;
    // This return also keeps the loops below finite: with `s` at 0 their steps would be 0.
    if (radius <= 0) return;
    // The holes never touch: filled one by one they give the same pixels as one path holding them
    // all, which Qt's raster engine fills ten times more slowly.
    int k = 0;
    // `y` is worked out from the row number, not summed, so rounding does not build up. `k`
    // already holds the new row's number when the inner loop starts, and odd rows are shifted by
    // half the 8 s pitch.
    for (double y = r.top() + 2 * s; y < r.bottom() - 2 * s; y = r.top() + 2 * s + 6 * s * ++k) {
        for (double x = r.left() + (k % 2 == 0 ? 0 : 4 * s); x < r.right() - 4 * s; x += 8 * s)
            p.drawEllipse(QPointF(x, y), radius, radius);
    }
}

void screen(QPainter& p, const QRectF& r, double s) {
    if (r.height() <= 4 || r.width() <= 0) return;
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor::fromRgbF(0.05f, 0.16f, 0.24f));
    g.setColorAt(1, QColor::fromRgbF(0.02f, 0.05f, 0.09f));
    const QPainterPath path = rounded(r, 3 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
    stroke(p, path, withAlpha(Qt::white, 0.20), 1);
}

void plate(QPainter& p, double w, double h, double s) {
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, grey(0.20));
    g.setColorAt(1, grey(0.11));
    p.fillRect(QRectF(0, 0, w, h), g);
    // Two side strips 20 s wide, starting at 0 and 420 s, each with a screw at 22% and 78% of the
    // height.
    for (double x0 : {0.0, w - 20 * s}) {
        fillRect(p, QRectF(x0, 0, 20 * s, h), grey(0.16));
        disc(p, QPointF(x0 + 10 * s, 0.22 * h), 3 * s, grey(0.55));
        disc(p, QPointF(x0 + 10 * s, 0.78 * h), 3 * s, grey(0.55));
    }
}

// The inner area is 384 s wide whatever the plate's width, so horizontal positions can be fixed
// multiples of `s`. Its height varies with the device, hence the std::min calls on radii and
// heights.
void recipe(QPainter& p, const DeviceSpec& spec, double w, double h, double s) {
    const QRectF i = FrontFace::innerArea(w, h);
    const double midX = i.center().x();
    const double midY = i.center().y();
    const QColor lightKey = grey(0.70);
    switch (spec.face) {
    case FaceStyle::compact: {
        fillRect(p, QRectF(i.left(), i.bottom() - 3 * s, i.width(), 3 * s), grey(0.40));
        const QRectF q(midX - 105 * s, i.top() + 3 * s, 210 * s, i.height() - 6 * s);
        const QPainterPath window = rounded(q, 4 * s);
        p.setPen(Qt::NoPen);
        p.setBrush(grey(0.06));
        p.drawPath(window);
        stroke(p, window, withAlpha(Qt::white, 0.30), 1);
        leds(p, s, q.right() - 22 * s, q.center().y(), 2);
        powerButton(p, QPointF(q.left() + 16 * s, q.center().y()), std::min(0.3 * q.height(), 7 * s));
        break;
    }
    case FaceStyle::server: {
        grille(p, QRectF(i.left(), i.top(), 0.62 * i.width(), i.height()), s);
        const double sh = std::min(40 * s, i.height());
        screen(p, QRectF(i.left() + 0.66 * i.width(), midY - sh / 2, 0.22 * i.width(), sh), s);
        leds(p, s, i.right() - 24 * s, midY, 3);
        break;
    }
    case FaceStyle::switcher:
        buttonGrid(p, s, QRectF(i.left(), i.top(), 0.68 * i.width(), i.height()), 12,
                   {FaceColours::red(), FaceColours::green()});
        screen(p, QRectF(i.left() + 0.72 * i.width(), i.top() + 2 * s, 0.18 * i.width(), i.height() - 4 * s),
               s);
        powerButton(p, QPointF(i.right() - 14 * s, midY), 9 * s);
        break;
    case FaceStyle::router:
        screen(p, QRectF(i.left(), i.top() + 2 * s, 60 * s, i.height() - 4 * s), s);
        // Counted from the inner left edge, the grid ends at 342 s and the button begins at 357 s,
        // so they stay apart.
        buttonGrid(p, s, QRectF(i.left() + 70 * s, i.top(), i.width() - 112 * s, i.height()), 16, {lightKey});
        powerButton(p, QPointF(i.right() - 16 * s, midY), 11 * s);
        break;
    case FaceStyle::screen: {
        const int n = FrontFace::screenCount(spec.model);
        // Three screens share 384 s as slots of 128 s, each holding a screen 122 s wide.
        const double slot = i.width() / n;
        for (int k = 0; k < n; ++k)
            screen(p, QRectF(i.left() + k * slot + 3 * s, i.top(), slot - 6 * s, i.height()), s);
        break;
    }
    case FaceStyle::converter:
        screen(p, QRectF(i.left() + 120 * s, i.top() + 3 * s, 80 * s, i.height() - 6 * s), s);
        buttonGrid(p, s, QRectF(i.left() + 215 * s, i.top(), 100 * s, i.height()), 4, {lightKey});
        powerButton(p, QPointF(i.right() - 30 * s, midY), std::min(0.3 * h, 11 * s));
        break;
    case FaceStyle::recorder:
        screen(p, QRectF(i.left() + 40 * s, i.top() + 2 * s, 90 * s, i.height() - 4 * s), s);
        fillRect(p, QRectF(i.left() + 150 * s, midY - 4 * s, 46 * s, 8 * s), Qt::black);
        fillRect(p, QRectF(i.left() + 206 * s, midY - 4 * s, 46 * s, 8 * s), Qt::black);
        buttonGrid(p, s, QRectF(i.right() - 110 * s, i.top(), 100 * s, i.height()), 4,
                   {FaceColours::red(), lightKey});
        break;
    case FaceStyle::multiscreen:
        screen(p, QRectF(midX - 55 * s, i.top() + 3 * s, 110 * s, i.height() - 6 * s), s);
        grille(p, QRectF(i.left(), i.top(), 0.26 * i.width(), i.height()), s);
        powerButton(p, QPointF(midX + 85 * s, midY), std::min(0.3 * h, 12 * s));
        leds(p, s, i.right() - 40 * s, midY, 4);
        break;
    case FaceStyle::network:
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 13; ++c) {
                // The rows start 12 s above and 1 s below the middle; ports being 11 s high, 2 s
                // remain between them. The 13 columns end at 301 s, clear of the larger ports that
                // start at 334 s.
                const QRectF port(i.left() + 20 * s + 22 * s * c, midY - 12 * s + 13 * s * r, 17 * s, 11 * s);
                fillRect(p, port, Qt::black);
                disc(p, QPointF(port.left() + 3 * s, port.top() + 2 * s), 1.4 * s,
                     (r + c) % 3 == 0 ? FaceColours::orange() : FaceColours::green());
            }
        }
        fillRect(p, QRectF(i.right() - 50 * s, midY - 6 * s, 20 * s, 12 * s), Qt::black);
        fillRect(p, QRectF(i.right() - 26 * s, midY - 6 * s, 20 * s, 12 * s), Qt::black);
        break;
    case FaceStyle::power: {
        fillRect(p, i, QColor::fromRgbF(0.20f, 0.18f, 0.10f));
        const double r = std::min(0.5 * i.height() - 2 * s, 13 * s);
        for (int k = 0; k < 6; ++k) {
            const double cx = i.left() + 30 * s + 48 * s * k;
            // The radius drops to 0 or below on a very flat plate. disc() refuses that by itself,
            // but the ring needs this test.
            if (r > 0) {
                QPainterPath ring;
                ring.addEllipse(QPointF(cx, midY), r, r);
                stroke(p, ring, withAlpha(Qt::white, 0.45), 1);
            }
            disc(p, QPointF(cx - 0.35 * r, midY), 0.14 * r, Qt::black);
            disc(p, QPointF(cx + 0.35 * r, midY), 0.14 * r, Qt::black);
        }
        fillRect(p, QRectF(i.right() - 46 * s, midY - 8 * s, 34 * s, 16 * s),
                 QColor::fromRgbF(0.70f, 0.12f, 0.10f));
        break;
    }
    case FaceStyle::panel:
        stroke(p, rounded(i, 3 * s), withAlpha(Qt::white, 0.12), 1);
        disc(p, QPointF(i.left() + 8 * s, midY), 2 * s, grey(0.40));
        disc(p, QPointF(i.right() - 8 * s, midY), 2 * s, grey(0.40));
        break;
    case FaceStyle::shelf:
        // The pitch is 384 s / 24 = 16 s and a slot is 8 s wide, so slots and gaps are equal.
        for (int k = 0; k < 24; ++k)
            fillRect(p, QRectF(i.left() + i.width() * k / 24, midY - 3 * s, 8 * s, 6 * s), Qt::black);
        break;
    case FaceStyle::drawer:
        stroke(p, rounded(i, 4 * s), withAlpha(Qt::white, 0.35), 1.2);
        fillRect(p, QRectF(midX - 50 * s, i.bottom() - 10 * s, 100 * s, 5 * s), grey(0.50));
        break;
    case FaceStyle::vent:
        grille(p, i, s);
        break;
    case FaceStyle::computer: {
        fillRect(p, QRectF(i.left(), i.bottom() - 4 * s, i.width(), 4 * s), grey(0.40));
        const bool twin = FrontFace::isTwin(spec.model);
        const int count = twin ? 2 : 1;
        const double mw = (twin ? 150 : 190) * s;
        // Leaves 4 s below for the bar and 4 s above: an inner height of 30 s gives a body 22 s
        // high.
        const double mh = std::min(52 * s, i.height() - 8 * s);
        for (int k = 0; k < count; ++k) {
            const double x = twin ? i.left() + 20 * s + k * (mw + 34 * s) : midX - mw / 2;
            const double y = i.bottom() - 4 * s - mh;
            // Set on each pass, because disc() at the end of the previous one leaves a white
            // brush.
            p.setPen(Qt::NoPen);
            p.setBrush(grey(0.62));
            p.drawPath(rounded(QRectF(x, y, mw, mh), 8 * s));
            // disc() checks only its radius, so without this test the dot would appear even when
            // the body has no height.
            if (mh > 0) disc(p, QPointF(x + mw - 14 * s, y + mh - 10 * s), 2 * s, Qt::white);
        }
        break;
    }
    case FaceStyle::intercom:
        grille(p, QRectF(i.left(), i.top(), 70 * s, i.height()), s);
        for (int k = 0; k < 4; ++k)
            powerButton(p, QPointF(i.left() + 110 * s + 52 * s * k, midY), std::min(0.3 * h, 9 * s));
        leds(p, s, i.right() - 40 * s, midY, 4);
        break;
    }
}

} // namespace

namespace FrontFace {

// A plate of 440 by 40 gives an area of 384 by 30 at (28, 5). The height reaches 0 or less once
// the plate is 10 s high or lower; the helpers that fill an area draw nothing then.
QRectF innerArea(double width, double height) {
    const double s = width / 440;
    return QRectF(28 * s, 5 * s, width - 56 * s, height - 10 * s);
}

// The result is at least 1, so recipe() can divide by it. A name holding both words counts as 3,
// since "Triple" is tested first.
int screenCount(const QString& model) {
    if (model.contains(QLatin1String("Triple"))) return 3;
    if (model.contains(QLatin1String("Duo"))) return 2;
    return 1;
}

bool isTwin(const QString& model) {
    return model.contains(QLatin1String("x2"));
}

bool showsBrand(const DeviceSpec& spec) {
    return spec.face != FaceStyle::drawer && !spec.brand.isEmpty() &&
           spec.brand != QStringLiteral("Générique");
}

void paint(QPainter& p, const QRectF& rect, const DeviceSpec& spec) {
    const double w = rect.width();
    const double h = rect.height();
    // Written as negations so that a NaN size is refused too.
    if (!(w > 0) || !(h > 0)) return;
    const double s = w / 440;
    // Saving here and restoring at the end keeps the moved origin, pen, brush, font and render
    // hint from reaching the caller.
    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    plate(p, w, h, s);
    recipe(p, spec, w, h, s);
    if (showsBrand(spec)) {
        p.setFont(DrawStyle::font(7 * s, QFont::Bold, p.device()));
        p.setPen(withAlpha(Qt::white, 0.55));
        p.drawText(QRectF(31 * s, 4 * s, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   spec.brand.toUpper());
    }
    p.restore();
}

} // namespace FrontFace
} // namespace zr
