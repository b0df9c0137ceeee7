/*
 * Draws one zone from back to front: fill, border, selection ring, then icon and title. Stored
 * numbers are clamped on their way into the geometry, and the zone itself is never changed. The
 * title's place is computed apart from its painting, and both use the same helpers for text, font
 * and size, so what is measured is what is drawn.
 */
#include "cabling/zonebox.h"

#include "app/symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Numbers from a file are kept as stored; only the drawing holds them within reason.
double within(double v, double lo, double hi) {
    // NaN would pass through clamp() unchanged, so it is caught first. Infinity of either sign
    // also gives the lower bound.
    if (!std::isfinite(v)) return lo;
    return std::clamp(v, lo, hi);
}

// A negative or non-finite width or height becomes 0, and a non-finite x or y becomes -1e6.
QRectF drawable(const QRectF& r) {
    constexpr double big = 1e6;
    const double x = within(r.x(), -big, big);
    const double y = within(r.y(), -big, big);
    return QRectF(x, y, within(r.width(), 0, big), within(r.height(), 0, big));
}

double titleSize(const SynoptiqueZone& zone) {
    return within(zone.textSize, 1, 400);
}

QFont titleFont(const SynoptiqueZone& zone, const QPaintDevice* device) {
    return DrawStyle::font(titleSize(zone), zone.bold ? QFont::Bold : QFont::Normal, device);
}

// Strokes a path. A dashed line is made into its outline first: the painter's own dashes skip
// what lies beyond its device and so fall at other places when a picture is drawn in pieces, or
// at another size, while the outline's dashes depend only on the path.
void strokeLine(QPainter& p, const QPainterPath& path, const QPen& pen) {
    if (pen.style() == Qt::SolidLine || pen.widthF() <= 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
        p.drawPath(path);
        return;
    }
    // The stroker takes width, caps, joins and dashes from the pen. Its result is an area to fill,
    // so the painter's pen is turned off and the pen's colour becomes the brush.
    QPainterPathStroker stroker(pen);
    p.setPen(Qt::NoPen);
    p.setBrush(pen.brush());
    p.drawPath(stroker.createStroke(path));
}

} // namespace

QPen zoneStroke(const SynoptiqueZone& zone) {
    const double w = within(zone.borderWidth, 0, 200);
    QPen pen(colourOfHex(zone.borderHex.value_or(zone.fillHex)));
    pen.setWidthF(w);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashOffset(0);
    // The dash patterns below divide by the width.
    if (w <= 0) return pen;
    // Qt measures dashes in line widths.
    switch (zone.border) {
    case SynoptiqueZone::Border::dashed:
        // A width of 3 gives {4, 2} in line widths, that is a dash of 12 and a gap of 6. Flat caps
        // keep these lengths exact.
        pen.setDashPattern({(w + 9) / w, 6 / w});
        break;
    case SynoptiqueZone::Border::dotted:
        // A width of 2 gives a dash of 0.1 and a step of 7.8 between dashes. The round caps add
        // half the width at each end, which turns the tiny dash into a dot about as wide as the
        // line.
        pen.setCapStyle(Qt::RoundCap);
        pen.setDashPattern({0.1 / w, (w * 2.4 + 3) / w});
        break;
    case SynoptiqueZone::Border::solid:
    // A zone without border still gets a solid pen here; it is paintZoneBox() that leaves the
    // border out.
    case SynoptiqueZone::Border::none:
        break;
    }
    return pen;
}

QColor zoneTextColour(const SynoptiqueZone& zone, const DrawStyle& style) {
    return zone.textHex ? colourOfHex(*zone.textHex) : style.text();
}

QString zoneTitleText(const SynoptiqueZone& zone) {
    return zone.uppercase ? zone.name.toUpper() : zone.name;
}

// Gives the area of the icon and text without the padding around them, 12 at each side and 8 above
// and below. A null rectangle means there is neither icon nor text.
QRectF zoneTitleRect(const SynoptiqueZone& zone, const QRectF& frame, const QPaintDevice* device) {
    const QRectF box = drawable(frame);
    const QString text = zoneTitleText(zone);
    const bool icon = !zone.icon.isEmpty();
    if (text.isEmpty() && !icon) return QRectF();
    const QFontMetricsF fm(titleFont(zone, device), device);
    const double size = titleSize(zone);
    const double room = std::max(0.0, box.width() - 24);
    double w = 0;
    if (icon) w += size;
    if (icon && !text.isEmpty()) w += 6;
    if (!text.isEmpty()) w += fm.horizontalAdvance(text);
    // An icon of 20, the gap of 6 and a text of 80 make 106; in a box 100 wide this is held to 76,
    // and the painting elides the text.
    w = std::min(w, room);
    const double h = std::max(fm.height(), icon ? size : 0.0);
    const double pw = w + 24;
    const double ph = h + 16;
    using P = SynoptiqueZone::TextPosition;
    // Relies on the positions being declared in reading order, three to a row: value 5 gives
    // column 2 and row 1, the middle of the right side.
    const int column = int(zone.textPosition) % 3;
    const int row = int(zone.textPosition) / 3;
    (void)P::center;
    const double x = column == 0 ? box.left() : column == 1 ? box.center().x() - pw / 2 : box.right() - pw;
    const double y = row == 0 ? box.top() : row == 1 ? box.center().y() - ph / 2 : box.bottom() - ph;
    return QRectF(x + 12, y + 8, w, h);
}

void paintZoneBox(QPainter& p, const SynoptiqueZone& zone, const QRectF& frame, bool selected,
                  const DrawStyle& style) {
    const QRectF box = drawable(frame);
    // At most half the shorter side: a box of 100 by 40 gets no more than 20.
    const double radius = within(zone.radius, 0, std::min(box.width(), box.height()) / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colourOfHex(zone.fillHex), within(zone.fillOpacity, 0, 1)));
    p.drawPath(shape);
    // The width is tested because Qt draws a pen of width 0 as a thin line rather than nothing.
    // NaN fails the test too, so it gives no border.
    if (zone.border != SynoptiqueZone::Border::none && zone.borderWidth > 0) strokeLine(p, shape, zoneStroke(zone));
    if (selected) {
        QPen ring(DrawStyle::blue(), 1.5);
        ring.setCapStyle(Qt::FlatCap);
        ring.setJoinStyle(Qt::MiterJoin);
        ring.setMiterLimit(10);
        // Dashes are counted in line widths, so this is 3 units drawn and 3 left open.
        ring.setDashPattern({3 / 1.5, 3 / 1.5});
        QPainterPath outer;
        outer.addRoundedRect(box.adjusted(-4, -4, 4, 4), radius, radius);
        strokeLine(p, outer, ring);
    }
    const QRectF title = zoneTitleRect(zone, box, p.device());
    if (!title.isNull()) {
        const QColor colour = zoneTextColour(zone, style);
        const double size = titleSize(zone);
        double x = title.left();
        if (!zone.icon.isEmpty()) {
            // An icon name from a file is only looked up among the symbols the program draws.
            const double iw = std::min(size, title.width());
            paintSymbol(p, QRectF(x, title.center().y() - size / 2, iw, size), zone.icon, colour);
            // Moves on by the full size even when the icon was narrowed, as the measurement in
            // zoneTitleRect() counts it.
            x += size + 6;
        }
        const QString text = zoneTitleText(zone);
        // In a narrow box the icon and gap can use up all the width: with 20 available and a size
        // of 16, x is already 22 along and the text is left out.
        if (!text.isEmpty() && x < title.right()) {
            const QFont f = titleFont(zone, p.device());
            p.setFont(f);
            p.setPen(colour);
            const QFontMetricsF fm(f, p.device());
            const double room = title.right() - x;
            // The text is elided only when it is too wide for what the icon left. The rectangle
            // below is 1 wider than that room, a margin for rounding.
            const QString shown = fm.horizontalAdvance(text) <= room ? text : fm.elidedText(text, Qt::ElideRight, room);
            p.drawText(QRectF(x, title.top(), room + 1, title.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       shown);
        }
    }
    p.restore();
}

} // namespace zr
