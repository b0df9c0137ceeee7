/*
 * Draws post-its and arrows over a rack face, finds the one under a point, and builds the changes
 * to make to a rack. Painting and hit testing both start from Layer::shown() and use the same
 * geometry functions, so what is drawn and what can be grabbed agree. Note positions are fractions
 * of the layer's size, while text, margins and strokes scale with the zoom. The editing functions
 * change nothing themselves: they return closures that act on the Rack given to them later.
 */
#include "elevation/annotations.h"

#include "app/drawstyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace zr {
namespace Annotations {

namespace {

QFont postitFont(double zoom, const QPaintDevice* device) {
    return DrawStyle::font(14 * zoom, QFont::DemiBold, device);
}

QFont captionFont(double zoom, const QPaintDevice* device) {
    return DrawStyle::font(13 * zoom, QFont::Bold, device);
}

// An empty post-it keeps one line of height.
QString postitText(const RackNote& note) {
    return note.text.isEmpty() ? QStringLiteral(" ") : note.text;
}

// The post-it's text broken into lines at most `width` wide, from (0, 0). Line breaks in the text
// start new lines; a word longer than the width is broken where it must.
struct Wrapped {
    // QTextLayout cannot be copied, so the list holds shared pointers to the layouts.
    QList<std::shared_ptr<QTextLayout>> paragraphs;
    double height = 0;
};

Wrapped wrap(const QString& text, const QFont& font, double width, const QPaintDevice* device) {
    Wrapped out;
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString normalised = text;
    // The pair must be replaced before the lone carriage return; in the other order one Windows
    // line break would become two and add an empty paragraph.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Runs on across paragraphs, so each layout holds its final offset and they can all be drawn
    // from one origin.
    double y = 0;
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        // QTextLayout wants a mutable paint device for its metrics.
        auto layout = std::make_shared<QTextLayout>(paragraph, font, const_cast<QPaintDevice*>(device));
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // Setting the width is what fills the line with text, so its height is valid only
            // afterwards.
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        out.paragraphs.append(layout);
    }
    out.height = y;
    return out;
}

QColor noteColour(const RackNote& n) {
    return colourOfHex(n.hex);
}

// A soft shadow under `path`: widening strokes, fainter outwards, then the shape itself.
void shadow(QPainter& p, const QPainterPath& path, double opacity, double blur, QPointF offset, bool filled,
            double strokeWidth = 0) {
    if (opacity <= 0) return;
    p.save();
    p.translate(offset);
    const int steps = 4;
    // Strokes overlap more towards the path, which makes the shadow darkest there. With opacity
    // 0.45 each pass has alpha 0.09; with blur 5 the spreads are 5, 3.75, 2.5 and 1.25. The spread
    // is doubled in the pen width because only half of a stroke lies outside the path.
    for (int i = steps; i >= 1; --i) {
        const double spread = blur * i / steps;
        QPen pen(withAlpha(Qt::black, opacity / (steps + 1)), strokeWidth + 2 * spread);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(filled ? QBrush(withAlpha(Qt::black, opacity / (steps + 1))) : QBrush(Qt::NoBrush));
        p.drawPath(path);
    }
    p.restore();
}

void paintPostit(QPainter& p, const RackNote& n, const Layer& layer) {
    const double z = layer.zoom;
    const QRectF r = postitRect(n, layer.size, z, p.device());
    QPainterPath shape;
    shape.addRoundedRect(r, 4 * z, 4 * z);
    shadow(p, shape, 0.45, 5 * z, QPointF(0, 2 * z), true);
    p.setPen(Qt::NoPen);
    p.setBrush(noteColour(n));
    p.drawPath(shape);
    QPen outline(withAlpha(Qt::black, 0.25), 1);
    outline.setCapStyle(Qt::FlatCap);
    outline.setJoinStyle(Qt::MiterJoin);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Font and width must match those in postitRect(), or the text would no longer fit the height
    // computed there. The offsets of 10 and 8 are half of the 20 and 16 that the rectangle adds
    // around the text.
    const Wrapped text = wrap(postitText(n), postitFont(z, p.device()), 170 * z, p.device());
    p.setPen(grey(0.1));
    for (const auto& layout : text.paragraphs)
        layout->draw(&p, QPointF(r.left() + 10 * z, r.top() + 8 * z));
}

QPainterPath arrowPath(const RackNote& n, const Layer& layer) {
    const QPointF s = tail(n, layer.size);
    const QPointF e = tip(n, layer.size);
    // atan2 copes with vertical arrows, and gives 0 when both ends coincide, so the head then
    // points right.
    const double a = std::atan2(e.y() - s.y(), e.x() - s.x());
    const double length = 16 * layer.zoom;
    QPainterPath path;
    path.moveTo(s);
    path.lineTo(e);
    path.moveTo(e);
    // Each barb runs back from the tip, 0.45 radians (about 26 degrees) off the shaft. For an
    // arrow pointing right at zoom 1, they end about 14.4 left of the tip and 7 below or above it.
    path.lineTo(e - length * QPointF(std::cos(a - 0.45), std::sin(a - 0.45)));
    path.moveTo(e);
    path.lineTo(e - length * QPointF(std::cos(a + 0.45), std::sin(a + 0.45)));
    return path;
}

void paintHandle(QPainter& p, const RackNote& n, QPointF at, double zoom) {
    const double r = 7 * zoom;
    p.setBrush(noteColour(n));
    QPen pen(withAlpha(Qt::black, 0.6), 1.5);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.drawEllipse(at, r, r);
}

void paintArrow(QPainter& p, const RackNote& n, const Layer& layer) {
    const double z = layer.zoom;
    const QColor c = noteColour(n);
    const QPainterPath path = arrowPath(n, layer);
    // Passing the shaft's own width makes the shadow spread from its edges: at zoom 1 the widest
    // pass is 4 + 6 = 10.
    shadow(p, path, 0.6, 3 * z, QPointF(), false, 4 * z);
    QPen pen(c, 4 * z);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    // Painted after the shaft, so the caption's dark back covers it where they meet; the handles
    // come later still and stay on top.
    if (!n.text.isEmpty()) {
        const QRectF r = captionRect(n, layer.size, z, p.device());
        QPainterPath back;
        back.addRoundedRect(r, 4 * z, 4 * z);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::black, 0.78));
        p.drawPath(back);
        p.setFont(captionFont(z, p.device()));
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, n.text);
    }
    if (layer.editable) {
        paintHandle(p, n, tail(n, layer.size), z);
        paintHandle(p, n, tip(n, layer.size), z);
    }
}

bool inCircle(QPointF p, QPointF centre, double radius) {
    const QPointF d = p - centre;
    // Compares squares, which avoids a root; a point exactly on the circle counts as inside.
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

// The change applied to the first note with the id, when there is one.
std::function<void(Rack&)> onFirst(const QUuid& id, std::function<void(RackNote&)> change) {
    return [id, change = std::move(change)](Rack& rack) {
        // A rack without a note list is left untouched, as is one where no note has the id.
        if (!rack.annotations) return;
        for (RackNote& n : *rack.annotations) {
            if (n.id == id) {
                change(n);
                return;
            }
        }
    };
}

} // namespace

QList<RackNote> Layer::shown() const {
    QList<RackNote> out;
    if (!rack) return out;
    // A live note stands in for the stored one with its id and keeps its place in the order. Live
    // notes whose id is not among this face's notes are not shown.
    for (const RackNote& n : rack->notesRear(rear))
        out.append(live && live->contains(n.id) ? live->value(n.id) : n);
    return out;
}

QPointF tail(const RackNote& note, const QSizeF& size) {
    // On a 400 by 1000 layer, (0.25, 0.5) gives (100, 500). The same point serves as the centre of
    // a post-it.
    return QPointF(note.x * size.width(), note.y * size.height());
}

QPointF tip(const RackNote& note, const QSizeF& size) {
    return QPointF(note.x2 * size.width(), note.y2 * size.height());
}

QRectF postitRect(const RackNote& note, const QSizeF& size, double zoom, const QPaintDevice* device) {
    // Laid out only to learn the height; the width is fixed. At zoom 1, text 40 high gives a box
    // of 190 by 56 around the note's point.
    const Wrapped text = wrap(postitText(note), postitFont(zoom, device), 170 * zoom, device);
    const double w = 190 * zoom;
    const double h = text.height + 16 * zoom;
    const QPointF c = tail(note, size);
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

QRectF captionRect(const RackNote& note, const QSizeF& size, double zoom, const QPaintDevice* device) {
    // A null rectangle contains no point, so hit() cannot report a caption for an arrow without
    // text.
    if (note.text.isEmpty()) return QRectF();
    const QFontMetricsF fm(captionFont(zoom, device), const_cast<QPaintDevice*>(device));
    const QRectF text = fm.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignCenter, note.text);
    const double w = text.width() + 16 * zoom;
    const double h = text.height() + 6 * zoom;
    const QPointF s = tail(note, size);
    // The caption's centre lies 14 zoomed units above the tail. At zoom 1, text of 60 by 16 gives
    // a box of 76 by 22; with the tail at (100, 500) it spans 475 to 497 vertically.
    return QRectF(s.x() - w / 2, s.y() - 14 * zoom - h / 2, w, h);
}

double handleReach(double zoom) {
    // The drawn radius plus a margin that does not scale, so handles stay easy to grab when zoomed
    // out: 9.5 at zoom 0.5, 20 at zoom 2.
    return 7 * zoom + 6;
}

void paint(QPainter& p, const Layer& layer) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Later notes cover earlier ones; hit() relies on this order.
    for (const RackNote& n : layer.shown()) {
        if (n.kind == RackNote::Kind::arrow)
            paintArrow(p, n, layer);
        else
            paintPostit(p, n, layer);
    }
    p.restore();
}

std::optional<Hit> hit(const Layer& layer, QPointF point, const QPaintDevice* device) {
    if (!layer.editable) return std::nullopt;
    const QList<RackNote> notes = layer.shown();
    // Goes backwards, so the note painted on top is found first.
    for (auto it = notes.crbegin(); it != notes.crend(); ++it) {
        const RackNote& n = *it;
        if (n.kind == RackNote::Kind::arrow) {
            const double reach = handleReach(layer.zoom);
            // On a short arrow the two circles can overlap, and the tip then wins over the tail,
            // and both over the caption.
            if (inCircle(point, tip(n, layer.size), reach)) return Hit{n, Part::tip};
            if (inCircle(point, tail(n, layer.size), reach)) return Hit{n, Part::tail};
            if (captionRect(n, layer.size, layer.zoom, device).contains(point)) return Hit{n, Part::caption};
        } else if (postitRect(n, layer.size, layer.zoom, device).contains(point)) {
            return Hit{n, Part::postit};
        }
    }
    return std::nullopt;
}

double clampUnit(double value) {
    // NaN fails every comparison and would fall through to the last return, so it is tested by
    // name and becomes 0.
    if (std::isnan(value) || value <= 0) return 0;
    if (value > 1) return 1;
    return value;
}

RackNote duplicate(const RackNote& note) {
    RackNote copy = note;
    // Without a new id, changes looked up by id would reach whichever of the two notes comes
    // first.
    copy.id = freshId();
    // Each coordinate is capped alone: 0.5 becomes 0.54, but 0.98 becomes 1, so an arrow copied
    // near an edge may change length or direction.
    copy.x = std::min(note.x + 0.04, 1.0);
    copy.y = std::min(note.y + 0.04, 1.0);
    copy.x2 = std::min(note.x2 + 0.04, 1.0);
    copy.y2 = std::min(note.y2 + 0.04, 1.0);
    return copy;
}

std::function<void(Rack&)> replacing(const RackNote& copy) {
    // The closure holds its own copy of the note, so the caller's may go away before it runs.
    return onFirst(copy.id, [copy](RackNote& n) { n = copy; });
}

std::function<void(Rack&)> appending(const RackNote& note) {
    return [note](Rack& rack) {
        if (rack.annotations) rack.annotations->append(note);
    };
}

std::function<void(Rack&)> deleting(const QUuid& id) {
    return [id](Rack& rack) {
        // Removes every note with the id, whereas onFirst() stops at the first.
        if (rack.annotations) rack.annotations->removeIf([&](const RackNote& n) { return n.id == id; });
    };
}

std::function<void(Rack&)> settingText(const QUuid& id, const QString& text) {
    return onFirst(id, [text](RackNote& n) { n.text = text; });
}

std::function<void(Rack&)> settingColour(const QUuid& id, quint32 hex) {
    return onFirst(id, [hex](RackNote& n) { n.hex = hex; });
}

const QList<quint32>& swatches() {
    // Static, so the returned reference stays valid after the call.
    static const QList<quint32> list{0xFFD60A, 0xFF9F0A, 0xFF6BB5, 0xFF453A,
                                     0x32D974, 0x2AD4F5, 0x4DA3FF, 0xFFFFFF};
    return list;
}

} // namespace Annotations
} // namespace zr
