/*
 * Paints a rack's synoptic and turns pointer positions into hits, drop targets and new box or zone
 * geometry. A LinkLayout built from the diagram and the gesture state carries the box frames, port
 * dots and their orders, and the other functions read it. Painting can be split into layers whose
 * box and cable tests complement each other, while areasOf, litRows and zoneArea give the
 * rectangles such drawing covers. Nothing here writes to the rack: gestures come back as values.
 * The only state kept between calls is a per-thread cache of shaped texts.
 */
#include "cabling/linkdiagram.h"

#include "app/theme.h"
#include "cabling/zonebox.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zr {

namespace {

QColor qcolour(const Rgb& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// Walks all the expanded ports of the device, so it suits one lookup per paint or gesture; rows
// and cables use factsOf instead. None when the device or the port is absent.
std::optional<Port> portOf(const Rack& rack, const PortRef& ref) {
    const Device* d = rack.device(ref.device);
    if (!d) return std::nullopt;
    for (const Port& p : d->spec.allPorts())
        if (p.id == ref.port) return p;
    return std::nullopt;
}

// Keeps a point drawn within reach of the painter's numbers; geometry from a file stays as stored.
QPointF drawable(QPointF p) {
    // NaN and infinity become 0, because clamping a NaN would return it unchanged. The limit of a
    // million applies to each coordinate separately.
    const auto clamp = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; };
    return QPointF(clamp(p.x()), clamp(p.y()));
}

// Clamps the two corners rather than the position and size, so a huge width cannot carry the far
// edge out of range.
QRectF drawable(const QRectF& r) {
    const QPointF a = drawable(r.topLeft());
    const QPointF b = drawable(r.bottomRight());
    return QRectF(a, b);
}

// Halves round away from zero: 24 gives 20, 25 gives 30 and -25 gives -30.
double snapTen(double v) {
    return 10 * std::round(v / 10);
}

// What a row shows of a port, found from its group without expanding the device's ports.
struct PortFacts {
    Signal signal = Signal::sdi;
    QString name;
};

// The index counts from 0 within the group and the name from 1, so index 2 of a group of several
// reads as its label followed by 3. A group of one shows its label alone.
std::optional<PortFacts> factsOf(const Device& device, const QString& id) {
    const auto found = device.spec.portGroup(id);
    if (!found) return std::nullopt;
    const auto& [group, index] = *found;
    return PortFacts{group->signal,
                     group->count == 1 ? group->label : group->label + QLatin1Char(' ') + QString::number(index + 1)};
}

// The rack's devices by identifier.
QHash<QUuid, const Device*> devicesById(const Rack& rack) {
    // The values point into the rack's own list, so the hash must not outlive the rack or a change
    // to its devices.
    QHash<QUuid, const Device*> devices;
    devices.reserve(rack.devices.size());
    for (const Device& dev : rack.devices)
        devices.insert(dev.id, &dev);
    return devices;
}

// The ports a cable ends at.
QSet<PortRef> cabledPorts(const Rack& rack) {
    QSet<PortRef> cabled;
    cabled.reserve(rack.cables.size() * 2);
    for (const Cable& c : rack.cables) {
        cabled.insert(c.from);
        cabled.insert(c.to);
    }
    return cabled;
}

// Whether a row stays bright while `active` is pending: a free port of its signal on another box.
bool lightsRow(const PortFacts& port, const PortRef& ref, const PortRef& active, Signal signal, bool cabled) {
    // Shared by paint and litRows, so the rows drawn bright and the rectangles reported for them
    // follow the same rule. The port's direction plays no part in it.
    return port.signal == signal && !cabled && ref.device != active.device;
}

// Texts cut to a width, kept between paints: shaping text is the dearest part of a repaint.
struct Shaped {
    QString text;
    double width = 0;
};

// Call setFont before anything else: the metrics are empty until then, and get, ascent and height
// read them unchecked.
class ShapedTexts {
public:
    void setFont(const QFont& font, const QPaintDevice* device) {
        // The metrics are made for the device painted on, so the measured widths match its
        // resolution.
        m_metrics.emplace(font, device);
        // The cache outlives a change of font or device, so both are part of each key. The
        // separator character keeps neighbouring parts from running together into the key of
        // another text.
        m_prefix = font.key() + QChar(0x1F) + QString::number(device ? device->logicalDpiY() : 0) + QChar(0x1F);
    }
    // The reference points into the cache and holds only until the next get on the same object,
    // which may clear or rehash it. Copy the result to keep it longer.
    const Shaped& get(const QString& text, double room) {
        const QString key = m_prefix + QString::number(room) + QChar(0x1F) + text;
        auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd()) return *it;
        // Emptying everything at once bounds the memory without tracking use; texts still needed
        // are simply shaped again.
        if (m_cache.size() > 20000) m_cache.clear();
        Shaped s;
        const double full = m_metrics->horizontalAdvance(text);
        // A text that fits is kept whole with its own width. A cut one is measured again, since
        // the result with its ellipsis can be narrower than the room, and callers centre or
        // right-align by this width.
        s.text = full <= room ? text : m_metrics->elidedText(text, Qt::ElideRight, room);
        s.width = full <= room ? full : m_metrics->horizontalAdvance(s.text);
        return *m_cache.insert(key, s);
    }
    double ascent() const { return m_metrics->ascent(); }
    double height() const { return m_metrics->height(); }

private:
    std::optional<QFontMetricsF> m_metrics;
    QString m_prefix;
    QHash<QString, Shaped> m_cache;
};

// One set per thread: the exports paint the diagram on worker threads, in bands, side by side.
ShapedTexts& shapedTexts(int which) {
    // The slots 0, 1 and 2 hold box names, model lines and port names. Being local to the thread,
    // they need no lock, but a reference must not be passed to another thread.
    static thread_local ShapedTexts texts[3];
    return texts[which];
}

// The part of the canvas the painter can reach, in canvas points.
QRectF reachable(const QPainter& p) {
    // The clip is already given in the painter's logical coordinates. Without one, the device's
    // rectangle is mapped back through the world transform, so zooming in shrinks the part of the
    // canvas that counts.
    if (p.hasClipping()) return p.clipBoundingRect();
    const QPaintDevice* d = p.device();
    if (!d) return QRectF(-1e7, -1e7, 2e7, 2e7);
    return p.worldTransform().inverted().mapRect(QRectF(0, 0, d->width(), d->height()));
}

} // namespace

// Sets just the rack and the signals; every other member keeps its default.
LinkDiagram LinkDiagram::readOnly(const Rack& rack, SignalSet signalSet) {
    LinkDiagram d;
    d.rack = rack;
    d.signalSet = signalSet;
    return d;
}

namespace Diagram {

LinkLayout layout(const LinkDiagram& d, const LinkDiagramState& state) {
    return LinkLayout::make(d.rack, d.selection, d.signalSet, state.deviceDrag, d.allPorts);
}

// The side comes from the dot's place relative to the box centre, and the row then runs inwards.
// It starts 4.5 points outside the dot's centre, the dot's radius: a left dot at x 10 gives 5.5 to
// 105.5, a right dot at 210 gives 114.5 to 214.5.
QRectF portRowRect(const QPointF& dot, const QRectF& box) {
    const bool left = dot.x() < box.center().x();
    return left ? QRectF(dot.x() - 4.5, dot.y() - 8, 100, 16) : QRectF(dot.x() - 95.5, dot.y() - 8, 100, 16);
}

// Corners are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right: odd means right, 2
// and above means bottom. resizedZone relies on the same numbering. The square of 12 is centred on
// the corner, so half of it lies outside the zone.
QRectF handleRect(const QRectF& zone, int corner) {
    const double x = (corner % 2 == 1) ? zone.width() - 6 : -6;
    const double y = (corner >= 2) ? zone.height() - 6 : -6;
    return QRectF(zone.left() + x, zone.top() + y, 12, 12);
}

// Both paint and hitTest ask this, so a handle can be grabbed exactly when it is drawn. A zone
// that lists devices never shows handles.
bool showsHandles(const LinkDiagram& d, const SynoptiqueZone& zone) {
    return d.zoneSelection == zone.id && d.onZoneFrame && !zone.locked && zone.deviceIDs.isEmpty();
}

// A drag in progress takes precedence over the live frame, so the zone follows the pointer before
// anything is stored.
QRectF zoneFrame(const SynoptiqueZone& zone, const LinkLayout& layout, const LinkDiagramState& state) {
    if (state.zoneDrag && state.zoneDrag->id == zone.id) return state.zoneDrag->frame;
    return liveFrame(zone, layout);
}

// Frames and zones are paired by index. The loop stops at the shorter list, so a layout with
// another number of zones than the rack cannot read out of range.
QList<QRectF> zoneFrames(const LinkDiagram& d, const LinkLayout& layout, const LinkDiagramState& state) {
    QList<QRectF> frames = layout.zoneFrames;
    if (state.zoneDrag && d.rack.zones)
        for (qsizetype i = 0; i < frames.size() && i < d.rack.zones->size(); ++i)
            if (d.rack.zones->at(i).id == state.zoneDrag->id) frames[i] = state.zoneDrag->frame;
    return frames;
}

// The still kinds and the live kind are exact opposites for the same moving set, so painting a
// still layer and a live one draws each box once.
bool Layer::draws(const QUuid& device) const {
    switch (kind) {
    case Kind::everything:
        return true;
    case Kind::still:
    case Kind::stillUnder:
    case Kind::stillOver:
        return !moving.contains(device);
    case Kind::live:
        return moving.contains(device);
    }
    return true;
}

// A cable with even one moving end belongs to the live layer, because its curve changes with that
// end. The still kinds therefore need both ends at rest.
bool Layer::draws(const QUuid& a, const QUuid& b) const {
    switch (kind) {
    case Kind::everything:
        return true;
    case Kind::still:
    case Kind::stillUnder:
    case Kind::stillOver:
        return !moving.contains(a) && !moving.contains(b);
    case Kind::live:
        return moving.contains(a) || moving.contains(b);
    }
    return true;
}

namespace {

double cableWidthOf(const DrawStyle& style) {
    return style.highContrast ? 2.6 : 1.6;
}

// A cable's curve between its two dots, leaving each box sideways, and the box it stays in.
struct Curve {
    QPointF a, b, c1, c2;
    QRectF bounds;
};

// R is how far the control points stand from their ends: 0.4 of the horizontal distance, at least
// 45. Ends 300 apart give 120, ends 50 apart give 45, so cables between close or stacked boxes
// still bow outwards. A dot right of its box centre sends the curve right, any other left. Both
// control points keep their end's height, so only a small vertical margin is needed, which also
// gives a level cable a bounding box with some height.
Curve curveOf(const LinkLayout& layout, const Cable& c, QPointF A, QPointF B) {
    const double R = std::max(0.4 * std::abs(B.x() - A.x()), 45.0);
    const QRectF fa = layout.frames.value(c.from.device);
    const QRectF fb = layout.frames.value(c.to.device);
    const double sA = fa.center().x() < A.x() ? 1 : -1;
    const double sB = fb.center().x() < B.x() ? 1 : -1;
    // The curve stays within its ends' box widened by R on each side.
    return Curve{A, B, QPointF(A.x() + sA * R, A.y()), QPointF(B.x() + sB * R, B.y()),
                 QRectF(A, B).normalized().adjusted(-R, -2, R, 2)};
}

// Whether a rectangle reaches what the layer draws: the painter's reach and the layer's pieces.
bool reaches(const QRectF& r, const QRectF& visible, const Layer& layer) {
    // QRectF counts a rectangle without width or height as touching nothing, so callers widen thin
    // shapes first. An empty list of pieces means no further restriction, not that nothing is
    // drawn.
    if (!r.intersects(visible)) return false;
    if (layer.within.isEmpty()) return true;
    for (const QRectF& w : layer.within)
        if (r.intersects(w)) return true;
    return false;
}

// The boxes of the curve's pieces: each piece lies within its own control points.
QList<QRectF> pieceBounds(const Curve& k, int pieces) {
    // A cubic lies within the hull of its control points, so the box around a piece's four points
    // surely contains it. Several small boxes follow a long diagonal cable far more closely than
    // one large box.
    QList<QRectF> out;
    out.reserve(pieces);
    const auto at = [&k](double t) {
        // The cubic's point at t, from its four control points.
        const double u = 1 - t;
        return u * u * u * k.a + 3 * u * u * t * k.c1 + 3 * u * t * t * k.c2 + t * t * t * k.b;
    };
    const auto velocity = [&k](double t) {
        // The cubic's derivative at t, needed for the inner control points of each piece.
        const double u = 1 - t;
        return 3 * u * u * (k.c1 - k.a) + 6 * u * t * (k.c2 - k.c1) + 3 * t * t * (k.b - k.c2);
    };
    for (int i = 0; i < pieces; ++i) {
        const double t0 = double(i) / pieces, t1 = double(i + 1) / pieces, h = (t1 - t0) / 3;
        // The piece from t0 to t1 as a cubic of its own.
        const QPointF p0 = at(t0), p3 = at(t1);
        // A cubic's inner control points lie a third of the parameter span along the end tangents.
        // With 8 pieces the span is 1/8 and h is 1/24.
        const QPointF p1 = p0 + h * velocity(t0), p2 = p3 - h * velocity(t1);
        const double left = std::min({p0.x(), p1.x(), p2.x(), p3.x()});
        const double right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
        const double top = std::min({p0.y(), p1.y(), p2.y(), p3.y()});
        const double bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
        out.append(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    return out;
}

// Strokes the cables of the rack the layer draws.
void strokeCables(QPainter& p, const LinkDiagram& d, const LinkLayout& layout, const DrawStyle& style,
                  const QRectF& visible, const Layer& layer) {
    const Rack& rack = d.rack;
    const double cableWidth = cableWidthOf(style);
    p.setBrush(Qt::NoBrush);
    for (const Cable& c : rack.cables) {
        // The tests run from cheap to dear: the layer, the two dots, the box of the whole curve,
        // then its pieces. A cable with an end that has no dot in the layout is skipped.
        if (!layer.draws(c.from.device, c.to.device)) continue;
        auto a = layout.ports.constFind(c.from);
        auto b = layout.ports.constFind(c.to);
        if (a == layout.ports.constEnd() || b == layout.ports.constEnd()) continue;
        const Curve k = curveOf(layout, c, drawable(*a), drawable(*b));
        if (!reaches(k.bounds, visible, layer)) continue;
        if (!layer.within.isEmpty()) {
            // Under pieces, a curve is drawn when one of its own pieces touches one.
            const double pen = cableWidth / 2 + 2;
            // The margin above is half the pen plus 2 points, 2.8 for the normal width of 1.6, so
            // the stroke's edge and its antialiasing count as touching too.
            bool touches = false;
            for (const QRectF& r : pieceBounds(k, 8))
                if (reaches(r.adjusted(-pen, -pen, pen, pen), visible, layer)) {
                    touches = true;
                    break;
                }
            if (!touches) continue;
        }
        // The colour comes from the signal of the port the cable starts at; without that port the
        // cable is not drawn.
        const Device* from = rack.device(c.from.device);
        const std::optional<PortFacts> start = from ? factsOf(*from, c.from.port) : std::nullopt;
        if (!start) continue;
        QPainterPath curve(k.a);
        curve.cubicTo(k.c1, k.c2, k.b);
        // Without a selection every cable is bright. With one, only the cables ending at the
        // selected box are, and the others fade, less so in high contrast.
        const bool bright = !d.selection || *d.selection == c.from.device || *d.selection == c.to.device;
        const double opacity = bright ? 0.95 : (style.highContrast ? 0.45 : 0.18);
        QPen pen(withAlpha(qcolour(color(start->signal)), opacity), cableWidth);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.drawPath(curve);
    }
}

} // namespace

// Returns one rectangle for each box found and eight for each cable touching one of them, so the
// result can overlap itself. A cable with both ends in the set is still added once, since the loop
// runs over cables and not over devices.
QList<QRectF> areasOf(const LinkDiagram& d, const LinkLayout& layout, const QSet<QUuid>& devices) {
    QList<QRectF> out;
    if (devices.isEmpty()) return out;
    // Pens reach half their width beyond a shape, antialiasing one pixel more at any zoom.
    const double pen = 4;
    for (const QUuid& id : devices) {
        auto f = layout.frames.constFind(id);
        if (f == layout.frames.constEnd()) continue;
        const QRectF box = drawable(*f);
        // Port rows reach 4.5 points beyond the box's sides, their dots and texts inside it.
        out.append(box.adjusted(-4.5 - pen, -8 - pen, 4.5 + pen, 8 + pen));
    }
    for (const Cable& c : d.rack.cables) {
        if (!devices.contains(c.from.device) && !devices.contains(c.to.device)) continue;
        auto a = layout.ports.constFind(c.from);
        auto b = layout.ports.constFind(c.to);
        if (a == layout.ports.constEnd() || b == layout.ports.constEnd()) continue;
        for (const QRectF& r : pieceBounds(curveOf(layout, c, drawable(*a), drawable(*b)), 8))
            out.append(r.adjusted(-pen, -pen, pen, pen));
    }
    return out;
}

// False when the active port no longer exists, the same case in which litRows returns none.
bool dimsRows(const LinkDiagram& d, const PortRef& active) {
    return portOf(d.rack, active).has_value();
}

// None means that the active port was not found; an empty list means that it was, but no row could
// be placed.
std::optional<QList<QRectF>> litRows(const LinkDiagram& d, const LinkLayout& layout, const PortRef& active) {
    const Rack& rack = d.rack;
    const std::optional<Port> start = portOf(rack, active);
    if (!start) return std::nullopt;
    const QHash<QUuid, const Device*> devices = devicesById(rack);
    const QSet<PortRef> cabled = cabledPorts(rack);
    // As areasOf: a row's dot reaches 4.5 points beyond its box, its text stays within it, pens
    // and antialiasing reach 4 points further.
    const double pen = 4;
    QList<QRectF> out;
    for (const PortRef& ref : layout.portOrder) {
        auto q = layout.ports.constFind(ref);
        auto f = layout.frames.constFind(ref.device);
        const Device* dev = devices.value(ref.device);
        if (q == layout.ports.constEnd() || f == layout.frames.constEnd() || !dev) continue;
        const std::optional<PortFacts> port = factsOf(*dev, ref.port);
        if (!port) continue;
        // The active row is included even when it is cabled, as paint keeps it at full opacity
        // too.
        if (ref != active && !lightsRow(*port, ref, active, start->signal, cabled.contains(ref))) continue;
        const QRectF box = drawable(*f);
        const double y = drawable(*q).y();
        // The strip spans the whole box, whichever side the row is on. A box 200 wide with a dot
        // at height 50 gives a strip 217 wide, from 38 to 62.
        out.append(QRectF(box.left() - 4.5 - pen, y - 8 - pen, box.width() + 2 * (4.5 + pen), 2 * (8 + pen)));
    }
    return out;
}

// A border of 2 and a text of 16 give a margin of 12 on three sides and 12 + 24 + 20 = 56 below.
// Above a border of 16 the border's half takes over: 40 gives 24. Values that are not finite count
// as the least size, so they cannot spoil the rectangle.
QRectF zoneArea(const SynoptiqueZone& zone, const QRectF& frame) {
    // The border's half width, the selection ring 4 points out, the handles 6 points out, and a
    // title taller than its zone below it.
    const double border = std::isfinite(zone.borderWidth) ? std::clamp(zone.borderWidth, 0.0, 200.0) / 2 : 0;
    const double title = std::isfinite(zone.textSize) ? std::clamp(zone.textSize, 1.0, 400.0) : 1;
    const double m = std::max(border, 8.0) + 4;
    return drawable(frame).adjusted(-m, -m, m, m + title * 1.5 + 20);
}

// Draws from back to front: zones, cables, boxes, port rows, then the wire, marquee and guides.
// stillUnder stops after the cables, stillOver draws just boxes and rows, and live leaves out the
// zones but adds the gesture marks. Each early return has to restore the painter itself.
void paint(QPainter& p, const LinkDiagram& d, const LinkDiagramState& state, const LinkLayout& layout,
           const DrawStyle& style, const Layer& layer) {
    const Rack& rack = d.rack;
    const QPalette palette = Theme::palette(style.scheme);
    const QColor panel = Theme::panel(palette);
    const QColor separator = Theme::separator(palette);
    const QColor blue = DrawStyle::blue();
    const double k = style.textScale();
    const QSizeF canvas = canvasSize(rack, layout);
    const bool live = layer.kind == Layer::Kind::everything || layer.kind == Layer::Kind::live;
    const bool still = layer.kind != Layer::Kind::live;
    // The zones and cables, then the boxes and rows over them.
    const bool under = layer.kind != Layer::Kind::stillOver;
    const bool over = layer.kind != Layer::Kind::stillUnder;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The margin lets shapes just outside the reach still contribute their pen and antialiased
    // edge, so bands painted side by side join without gaps.
    const QRectF visible = reachable(p).adjusted(-4, -4, 4, 4);

    // Zones, in stored order, those the painter reaches.
    if (still && under && rack.zones) {
        const QList<QRectF> frames = zoneFrames(d, layout, state);
        for (qsizetype i = 0; i < frames.size() && i < rack.zones->size(); ++i) {
            const SynoptiqueZone& z = rack.zones->at(i);
            const QRectF& r = frames[i];
            if (!reaches(zoneArea(z, r), visible, layer)) continue;
            paintZoneBox(p, z, r, d.zoneSelection == z.id, style);
            if (showsHandles(d, z)) {
                for (int i = 0; i < 4; ++i) {
                    p.setPen(QPen(Qt::white, 1.5));
                    p.setBrush(blue);
                    p.drawEllipse(drawable(handleRect(r, i)));
                }
            }
        }
    }

    // The devices by identifier, and the ports' facts as rows and cables need them.
    const QHash<QUuid, const Device*> devices = devicesById(rack);
    // Uses the hash, so that a row does not search the device list. A port whose box has no frame
    // counts as missing.
    const auto findPort = [&](const PortRef& ref) -> std::optional<PortFacts> {
        const Device* dev = devices.value(ref.device);
        if (!dev || !layout.frames.contains(ref.device)) return std::nullopt;
        return factsOf(*dev, ref.port);
    };
    // Collected once here; otherwise each row would have to go through all the cables.
    const QSet<PortRef> cabled = cabledPorts(rack);

    // Cables.
    if (under) strokeCables(p, d, layout, style, visible, layer);
    if (!over) {
        p.restore();
        return;
    }

    // Boxes.
    const QFont nameFont = DrawStyle::font(11 * k, QFont::Bold, p.device());
    const QFont modelFont = DrawStyle::font(9 * k, QFont::Normal, p.device());
    const QFont portFont = DrawStyle::font(9 * k, style.highContrast ? QFont::DemiBold : QFont::Normal, p.device());
    ShapedTexts& names = shapedTexts(0);
    ShapedTexts& models = shapedTexts(1);
    ShapedTexts& portNames = shapedTexts(2);
    // Has to come before the first get, as the thread's caches may still be set for another
    // paint's font or device.
    names.setFont(nameFont, p.device());
    models.setFont(modelFont, p.device());
    portNames.setFont(portFont, p.device());
    const QColor modelColour = style.highContrast ? withAlpha(style.text(), 0.9) : style.secondaryText();
    for (const Device& dev : rack.devices) {
        if (!layer.draws(dev.id)) continue;
        auto f = layout.frames.constFind(dev.id);
        if (f == layout.frames.constEnd()) continue;
        const QRectF box = drawable(*f);
        if (!reaches(box, visible, layer)) continue;
        QPen outline;
        outline.setMiterLimit(10);
        // The selection hides the group colour, and the plain separator is left for boxes with
        // neither.
        if ((d.selection && *d.selection == dev.id) || d.multi.contains(dev.id)) {
            outline = QPen(blue, 2);
        } else if (const DeviceGroup* g = rack.group(dev.groupID)) {
            outline = QPen(colourOfHex(g->hex), 1);
        } else {
            outline = QPen(separator, 1);
        }
        p.setPen(outline);
        p.setBrush(panel);
        p.drawRoundedRect(box, 8, 8);
        // Leaves 8 points on each side for the texts, so a box 200 wide cuts them at 184.
        const double inner = box.width() - 16;
        double y = box.top() + 5;
        const Shaped& name = names.get(dev.name, inner);
        p.setFont(nameFont);
        p.setPen(style.text());
        // drawText places the baseline, so the ascent is added to the top of the line.
        p.drawText(QPointF(box.center().x() - name.width / 2, y + names.ascent()), name.text);
        y += names.height() + 1;
        const Shaped& line = models.get(dev.spec.displayName(), inner);
        p.setFont(modelFont);
        p.setPen(modelColour);
        p.drawText(QPointF(box.center().x() - line.width / 2, y + models.ascent()), line.text);
    }

    // The active port and its signal.
    const std::optional<PortRef> active = state.wire ? std::optional<PortRef>(state.wire->from) : d.pending;
    std::optional<Signal> activeSignal;
    // If the port is not found the signal stays empty, and the rows are then not dimmed on its
    // account.
    if (active)
        if (auto port = portOf(rack, *active)) activeSignal = port->signal;

    // Port rows.
    p.setFont(portFont);
    const double rowRoom = 100 - 12;
    for (const PortRef& ref : layout.portOrder) {
        if (!layer.draws(ref.device)) continue;
        auto q = layout.ports.constFind(ref);
        if (q == layout.ports.constEnd()) continue;
        auto f = layout.frames.constFind(ref.device);
        if (f == layout.frames.constEnd()) continue;
        const QPointF Q = drawable(*q);
        // The dot's side is not known yet, so the test covers 100 points both ways.
        if (!reaches(QRectF(Q.x() - 100, Q.y() - 8, 200, 16), visible, layer)) continue;
        const std::optional<PortFacts> port = findPort(ref);
        if (!port) continue;
        const bool left = Q.x() < f->center().x();
        const bool isCabled = cabled.contains(ref);
        double opacity = 1;
        // With a known signal each row is judged on its own and the active one stays bright.
        // dimRows matters only without such a signal, and then dims every row of the layer.
        if (activeSignal && !(active && *active == ref)) {
            if (!lightsRow(*port, ref, *active, *activeSignal, isCabled)) opacity = 0.3;
        } else if (layer.dimRows && !activeSignal) {
            opacity = 0.3;
        }
        p.setOpacity(opacity);
        const QColor sig = qcolour(color(port->signal));
        // A cabled dot is filled with its signal's colour and a free one with the panel's; white
        // marks the pending port, cabled or not.
        QColor fill = isCabled ? sig : panel;
        if (d.pending && *d.pending == ref) fill = Qt::white;
        p.setPen(QPen(sig, 1.5));
        p.setBrush(fill);
        p.drawEllipse(QRectF(Q.x() - 4.5, Q.y() - 4.5, 9, 9));
        p.setPen(style.text());
        const Shaped& name = portNames.get(port->name, rowRoom);
        // Centres the line's height on the dot, then goes down to the baseline.
        const double baseline = Q.y() - portNames.height() / 2 + portNames.ascent();
        p.drawText(QPointF(left ? Q.x() + 7.5 : Q.x() - 7.5 - name.width, baseline), name.text);
    }
    // Keeps the last row's opacity from fading the wire, marquee and guides.
    p.setOpacity(1);
    if (!live) {
        p.restore();
        return;
    }

    // The wire being traced.
    if (state.wire) {
        auto s = layout.ports.constFind(state.wire->from);
        const std::optional<Port> start = portOf(rack, state.wire->from);
        if (s != layout.ports.constEnd() && start) {
            const QPointF S = drawable(*s), E = drawable(state.wire->to);
            const QRectF F = layout.frames.value(state.wire->from.device);
            const double R = std::max(0.4 * std::abs(E.x() - S.x()), 45.0);
            // The wire leaves its box sideways like a finished cable. The free end has no box, so
            // its control point mirrors the start, and the wire arrives in the direction it left.
            const double K = F.center().x() < S.x() ? R : -R;
            QPainterPath curve(S);
            curve.cubicTo(QPointF(S.x() + K, S.y()), QPointF(E.x() - K, E.y()), E);
            const QColor sig = qcolour(color(start->signal));
            QPen pen(sig, 2.4);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setMiterLimit(10);
            // Dash lengths count in pen widths, so dividing by 2.4 gives dashes of 7 points and
            // gaps of 4.
            pen.setDashPattern({7 / 2.4, 4 / 2.4});
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(curve);
            p.setPen(Qt::NoPen);
            p.setBrush(sig);
            p.drawEllipse(E, 5, 5);
        }
    }

    // Marquee and guides.
    if (state.marquee) {
        QPen pen(blue, 1);
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        p.setBrush(withAlpha(blue, 0.12));
        p.drawRect(drawable(*state.marquee));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(blue, 0.8));
    if (state.guideX) p.drawRect(QRectF(*state.guideX, 0, 1, canvas.height()));
    if (state.guideY) p.drawRect(QRectF(0, *state.guideY, canvas.width(), 1));
    p.restore();
}

// Goes through what paint draws from the top down: port rows, boxes, then zones. The rows come
// first because their dots stick out of the boxes. With nothing under the pointer the Hit is
// returned as constructed.
Hit hitTest(const LinkDiagram& d, const LinkLayout& layout, const LinkDiagramState& state, const QPointF& at) {
    Hit hit;
    // Port rows: the last drawn is on top.
    for (auto it = layout.portOrder.crbegin(); it != layout.portOrder.crend(); ++it) {
        auto q = layout.ports.constFind(*it);
        auto f = layout.frames.constFind(it->device);
        if (q == layout.ports.constEnd() || f == layout.frames.constEnd()) continue;
        if (portRowRect(*q, *f).contains(at)) {
            hit.kind = Hit::Kind::port;
            hit.port = *it;
            return hit;
        }
    }
    for (auto it = d.rack.devices.crbegin(); it != d.rack.devices.crend(); ++it) {
        auto f = layout.frames.constFind(it->id);
        if (f != layout.frames.constEnd() && f->contains(at)) {
            hit.kind = Hit::Kind::box;
            hit.id = it->id;
            return hit;
        }
    }
    if (!d.rack.zones) return hit;
    const QList<SynoptiqueZone>& zones = *d.rack.zones;
    const QList<QRectF> frames = zoneFrames(d, layout, state);
    const qsizetype drawn = std::min(frames.size(), zones.size());
    // Handles are tried before any zone body, since half of each lies outside its zone and could
    // otherwise fall to a neighbour.
    for (qsizetype n = 0; n < drawn; ++n) {
        const SynoptiqueZone& z = zones[n];
        if (!showsHandles(d, z)) continue;
        const QRectF& r = frames[n];
        for (int i = 0; i < 4; ++i)
            if (handleRect(r, i).contains(at)) {
                hit.kind = Hit::Kind::handle;
                hit.id = z.id;
                hit.corner = i;
                return hit;
            }
    }
    // Backwards, because later zones are painted over earlier ones.
    for (qsizetype n = drawn - 1; n >= 0; --n) {
        const QRectF& r = frames[n];
        // The whole rectangle takes hits, corners and transparent fill included.
        if (at.x() >= r.left() && at.x() <= r.right() && at.y() >= r.top() && at.y() <= r.bottom()) {
            hit.kind = Hit::Kind::zone;
            hit.id = zones[n].id;
            return hit;
        }
    }
    return hit;
}

double dragThreshold(Hit::Kind kind) {
    switch (kind) {
    case Hit::Kind::port:
        return 5;
    case Hit::Kind::box:
        return 6;
    case Hit::Kind::handle:
        return 0;
    case Hit::Kind::zone:
        return 4;
    case Hit::Kind::background:
        return 5;
    }
    return 5;
}

// A port row under the pointer wins; otherwise the box under it proposes a port. The result holds
// a port, a message for the user, or neither when there is no target. A row hit directly is
// returned without comparing signals or directions, which are checked only when a box chooses.
Drop dropTarget(const Rack& rack, const LinkLayout& layout, const QPointF& at, const PortRef& from) {
    for (const PortRef& q : layout.portOrder) {
        if (q == from) continue;
        auto f = layout.frames.constFind(q.device);
        auto pt = layout.ports.constFind(q);
        if (f == layout.frames.constEnd() || pt == layout.ports.constEnd()) continue;
        const QPointF dot = *pt;
        // Reaches 8 points outside the dot where portRowRect reaches 4.5, so a wire is easier to
        // drop than a row is to click. A left dot at 200 takes 192 to 296.
        const QRectF strip = dot.x() < f->center().x() ? QRectF(dot.x() - 8, dot.y() - 8, 104, 16)
                                                        : QRectF(dot.x() - 96, dot.y() - 8, 104, 16);
        if (strip.contains(at)) return Drop{q, std::nullopt};
    }
    for (const QUuid& id : layout.deviceOrder) {
        // The wire's own box never proposes a port, though another row of it can still be hit
        // above.
        if (id == from.device) continue;
        if (!layout.frames.value(id).contains(at)) continue;
        const Device* target = rack.device(id);
        const std::optional<Port> start = rack.port(from);
        if (!target || !start) return Drop{};
        // Gathers both ends of every cable, so that a port already in use is not proposed.
        QSet<PortRef> used;
        for (const Cable& c : rack.cables) {
            used.insert(c.from);
            used.insert(c.to);
        }
        QList<Port> candidates;
        for (const Port& p : target->spec.allPorts()) {
            if (p.signal != start->signal || used.contains(PortRef{id, p.id})) continue;
            // Only input with input and output with output are refused; any other pair of
            // directions passes.
            const bool bothIn = p.direction == PortDirection::input && start->direction == PortDirection::input;
            const bool bothOut = p.direction == PortDirection::output && start->direction == PortDirection::output;
            if (bothIn || bothOut) continue;
            candidates.append(p);
        }
        if (candidates.isEmpty())
            return Drop{std::nullopt, target->name + QStringLiteral(" n'a pas de port ") + label(start->signal) +
                                          QStringLiteral(" libre compatible.")};
        // The opposite direction is preferred. Without such a port the first candidate is used, so
        // the order of the device's ports decides. The pointer refers into candidates, which must
        // not grow after this.
        const PortDirection preferred =
            start->direction == PortDirection::input ? PortDirection::output : PortDirection::input;
        const Port* chosen = &candidates.first();
        for (const Port& p : candidates)
            if (p.direction == preferred) {
                chosen = &p;
                break;
            }
        return Drop{PortRef{id, chosen->id}, std::nullopt};
    }
    return Drop{};
}

// The corners returned are those in base plus the offset, so base has to be the layout from before
// the drag: one that already contains it would add the movement twice. An unknown device gives an
// empty result.
BoxDrag dragBoxes(const LinkDiagram& d, const LinkLayout& base, const QUuid& device, const QPointF& t) {
    BoxDrag out;
    auto found = base.frames.constFind(device);
    if (found == base.frames.constEnd()) return out;
    QList<QUuid> group;
    // Dragging a box of a multiple selection moves the whole selection; dragging a box outside it
    // moves that box alone.
    if (d.multi.contains(device) && d.multi.size() > 1) {
        for (const QUuid& id : base.deviceOrder)
            if (d.multi.contains(id)) group.append(id);
    } else {
        group = {device};
    }
    const QSet<QUuid> inGroup(group.begin(), group.end());
    const QRectF M = found->translated(t);
    // Without a neighbour to align with, the displacement is rounded and not the position: a move
    // of 23 becomes 20, and a box at 7 lands on 27.
    double dx = snapTen(t.x());
    double dy = snapTen(t.y());
    for (const QUuid& id : base.deviceOrder) {
        if (inGroup.contains(id)) continue;
        // Compares the dragged box, at its unrounded place, with boxes outside the group. The
        // group's own boxes keep their distance to it, so they are not targets.
        const QRectF B = base.frames.value(id);
        const std::pair<double, double> xs[] = {{M.left(), B.left()},
                                                {M.left(), B.right()},
                                                {M.right(), B.right()},
                                                {M.right(), B.left()},
                                                {M.center().x(), B.center().x()}};
        for (const auto& [a, b] : xs)
            if (std::abs(a - b) < 8) {
                // Closes the remaining gap exactly: a left edge at 100 moved by 43 is at 143, a
                // neighbour's at 147 is 4 away, so dx is 47. A later match replaces an earlier
                // one, even a closer one, and the guide changes with it so that both describe the
                // same alignment.
                dx = b - a + t.x();
                out.guideX = b;
            }
        const std::pair<double, double> ys[] = {{M.top(), B.top()},
                                                {M.top(), B.bottom()},
                                                {M.bottom(), B.bottom()},
                                                {M.bottom(), B.top()},
                                                {M.center().y(), B.center().y()}};
        for (const auto& [a, b] : ys)
            if (std::abs(a - b) < 8) {
                dy = b - a + t.y();
                out.guideY = b;
            }
    }
    for (const QUuid& id : group) {
        auto f = base.frames.constFind(id);
        if (f == base.frames.constEnd()) continue;
        const double x = f->left() + dx;
        const double y = f->top() + dy;
        // Each box is held at 0 on its own, so at the canvas edge a group can close up: one box
        // stops while the others go on.
        out.corners.insert(id, QPointF(x <= 0 ? 0 : x, y <= 0 ? 0 : y));
    }
    return out;
}

// Returns the new set and leaves the diagram as it is. The single selection seeds an empty set:
// with A selected, clicking B gives A and B, while clicking A itself gives an empty set.
QSet<QUuid> shiftClick(const LinkDiagram& d, const QUuid& device) {
    QSet<QUuid> s = d.multi;
    if (d.multi.isEmpty() && d.selection) s = {*d.selection};
    if (s.contains(device))
        s.remove(device);
    else
        s.insert(device);
    return s;
}

// Touching is enough; a box need not lie wholly inside. A marquee without width or height takes
// nothing.
QSet<QUuid> inMarquee(const LinkLayout& layout, const QRectF& marquee) {
    QSet<QUuid> out;
    for (const QUuid& id : layout.deviceOrder)
        if (layout.frames.value(id).intersects(marquee)) out.insert(id);
    return out;
}

// Rounds the resulting position and not the displacement, so a zone at 13 moved by 4 lands on 20.
// The size stays exactly as stored, which is how LinkOps::carried tells a move from a resize.
QRectF movedZone(const SynoptiqueZone& z, const QPointF& t) {
    return QRectF(snapTen(z.x + t.x()), snapTen(z.y + t.y()), z.w, z.h);
}

// The opposite corner stays in place, and a zone never gets smaller than 60 by 40. The sizes are
// measured from the stored zone, so the pointer can be passed afresh at each movement without
// errors adding up.
QRectF resizedZone(const SynoptiqueZone& z, int corner, const QPointF& pointer) {
    const double px = snapTen(pointer.x());
    const double py = snapTen(pointer.y());
    double left = z.x, width = z.w, top = z.y, height = z.h;
    if (corner == 1 || corner == 3) {
        width = px - z.x <= 60 ? 60 : px - z.x;
    } else {
        // Stopping the left edge 60 before the right one keeps the right edge fixed. For a zone
        // from 100 to 300, a pointer at 283 rounds to 280, the edge stops at 240 and the width is
        // 60.
        left = std::min(z.x + z.w - 60, px);
        width = z.x + z.w - left;
    }
    if (corner == 2 || corner == 3) {
        height = py - z.y <= 40 ? 40 : py - z.y;
    } else {
        // The same for the top edge, held at least 40 above the fixed bottom.
        top = std::min(z.y + z.h - 40, py);
        height = z.y + z.h - top;
    }
    return QRectF(left, top, width, height);
}

} // namespace Diagram
} // namespace zr
