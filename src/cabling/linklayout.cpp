/*
 * Turns a rack into the positions its signal-flow diagram is drawn at. prepare picks the ports
 * shown on each side of a device, which fixes the box heights; place then folds the category
 * columns into rows and yields box frames, port dots and the overall size. Zone frames come last
 * because they wrap the finished boxes. Because prepare never looks at the row count, autoRows can
 * run it once and call place for each candidate without storing a layout. Numbers read from the
 * rack are bounded before they become coordinates.
 */
#include "cabling/linklayout.h"

#include "cabling/autocable.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zr {

// Each signal takes the bit of its enumeration value in a 32-bit mask, so those values must stay
// below 32.
SignalSet SignalSet::all() {
    SignalSet s;
    for (Signal x : allCases<Signal>())
        s.insert(x);
    return s;
}

// Built by removal, so a signal added to what allCases returns is shown by default without a
// change here.
SignalSet SignalSet::exported() {
    SignalSet s = all();
    s.remove(Signal::power);
    return s;
}

// The two early returns give keys below the flow stages, which puts power and network in the
// leftmost columns. Categories with the same flow rank share one column.
int LinkLayout::columnKey(Category category) {
    if (category == Category::power) return -2;
    if (category == Category::network) return -1;
    return flowRank(category);
}

namespace {

// A laid-out device with the ports it shows on each side: what does not depend on the rows.
struct Prepared {
    // Points into the rack's own device list: the rack must outlive this value and its devices
    // must not be changed meanwhile.
    const Device* device = nullptr;
    // Port ids in dot order from top to bottom, written as group number, a dot, then the index in
    // the group, such as "1.3".
    QList<QString> inputs;
    QList<QString> outputs;
    double height = 0;
};

// One cable end on a device. Ordering uses the two numbers and not the id text, so ends on the
// same port compare equal and become neighbours once sorted.
struct CabledEnd {
    int group = 0;
    int index = 0;
    QString id;
    friend bool operator<(const CabledEnd& a, const CabledEnd& b) {
        return a.group != b.group ? a.group < b.group : a.index < b.index;
    }
};

// A place or a size from a file, held where the diagram can draw it; a number that is not finite
// counts as nothing.
double bounded(double v, double lo) {
    // The finite test has to come first: std::clamp would let NaN through, and an infinity would
    // land on the limit instead of 0. `lo` must not exceed kMaxCoordinate.
    return std::isfinite(v) ? std::clamp(v, lo, LinkLayout::kMaxCoordinate) : 0.0;
}

QPointF boundedPlace(QPointF p) {
    return QPointF(bounded(p.x(), -LinkLayout::kMaxCoordinate), bounded(p.y(), -LinkLayout::kMaxCoordinate));
}

bool hasPorts(const DeviceSpec& spec) {
    for (const PortGroup& g : spec.ports)
        if (g.count > 0) return true;
    return false;
}

// Every cable is read once: the ends on each device, and which ports start a cable. Only the
// ports shown are then looked at, so a device with many free ports costs nothing more.
QList<Prepared> prepare(const Rack& rack, const std::optional<QUuid>& selection, SignalSet signalSet, bool allPorts) {
    QHash<QUuid, int> indexOf;
    indexOf.reserve(rack.devices.size());
    QList<Prepared> laid;
    laid.reserve(rack.devices.size());
    for (const Device& d : rack.devices) {
        if (!hasPorts(d.spec)) continue;
        indexOf.insert(d.id, int(laid.size()));
        laid.append(Prepared{&d, {}, {}, 0});
    }
    // Filled completely before the sides are chosen below, since one cable starting at a two-way
    // port is enough to move it to the right side.
    QSet<PortRef> starts;
    starts.reserve(rack.cables.size());
    QList<QList<CabledEnd>> ends(laid.size());
    for (const Cable& c : rack.cables) {
        starts.insert(c.from);
        for (const PortRef* r : {&c.from, &c.to}) {
            auto it = indexOf.constFind(r->device);
            // An end on a device without ports, or absent from the rack, is skipped alone; the
            // cable's other end is still recorded.
            if (it == indexOf.constEnd()) continue;
            const DeviceSpec& spec = laid[*it].device->spec;
            const auto found = spec.portGroup(r->port);
            if (!found) continue;
            // The group number is the offset of the returned pointer in the port list, which works
            // only because `spec` refers to the very list that was searched.
            ends[*it].append(CabledEnd{int(found->first - spec.ports.constData()), found->second, r->port});
        }
    }
    for (int m = 0; m < laid.size(); ++m) {
        Prepared& item = laid[m];
        const Device& d = *item.device;
        QList<QString> bothIn;
        QList<QString> bothOut;
        const auto take = [&](const PortGroup& g, const QString& id) {
            switch (g.direction) {
            case PortDirection::input:
                item.inputs.append(id);
                break;
            case PortDirection::output:
                item.outputs.append(id);
                break;
            // A two-way port goes right when some cable starts at it, otherwise left. These are
            // gathered apart so that they follow the one-way ports of their side.
            case PortDirection::both:
                (starts.contains(PortRef{d.id, id}) ? bothOut : bothIn).append(id);
                break;
            }
        };
        // The selected device opens up to show its free ports too, so its box can grow and push
        // down those below it in the column.
        if (allPorts || (selection && *selection == d.id)) {
            for (int g = 0; g < d.spec.ports.size(); ++g) {
                const PortGroup& group = d.spec.ports[g];
                if (group.count <= 0 || !signalSet.contains(group.signal)) continue;
                const QString prefix = QString::number(g) + QLatin1Char('.');
                for (int i = 0; i < group.count; ++i)
                    take(group, prefix + QString::number(i));
            }
        } else {
            QList<CabledEnd>& list = ends[m];
            std::sort(list.begin(), list.end());
            for (int k = 0; k < list.size(); ++k) {
                // A port with several cables has several entries, adjacent after the sort; only
                // the first gives a dot.
                if (k > 0 && list[k].group == list[k - 1].group && list[k].index == list[k - 1].index) continue;
                const PortGroup& group = d.spec.ports[list[k].group];
                if (signalSet.contains(group.signal)) take(group, list[k].id);
            }
        }
        item.inputs += bothIn;
        item.outputs += bothOut;
        // The taller side decides: 3 inputs and 5 outputs give 42 + 16 × 5 = 122 points.
        item.height = LinkLayout::boxHeight(int(std::max(item.inputs.size(), item.outputs.size())));
    }
    return laid;
}

// Places the prepared boxes for a row count; fills `out` when given, and returns the size.
QSizeF place(const Rack& rack, const QList<Prepared>& laid, const QHash<QUuid, QPointF>& moving, int rows,
             LinkLayout* out) {
    if (laid.isEmpty()) return QSizeF(0, 0);
    // The ordered map sorts the columns by key, and a category without a device leaves no empty
    // column.
    std::map<int, QList<int>> columns;
    for (int i = 0; i < laid.size(); ++i)
        columns[LinkLayout::columnKey(laid[i].device->spec.category)].append(i);
    const int columnCount = int(columns.size());
    // Columns per row, rounded up: 7 columns in 2 rows give (7 + 1) / 2 = 4, so 4 then 3. Rounding
    // up keeps the result within the rows asked for.
    const int perRow = std::max(1, (columnCount + std::max(rows, 1) - 1) / std::max(rows, 1));
    bool following = false;
    if (rack.zones)
        for (const SynoptiqueZone& z : *rack.zones)
            if (!z.deviceIDs.isEmpty()) following = true;
    // A zone that follows devices reaches above them by its padding and perhaps its title, so the
    // first row starts lower when one exists.
    const double top = following ? 80 : 20;
    double rowTop = 0;
    double bottom = 0;
    double width = 0;
    int i = 0;
    if (out) {
        out->frames.reserve(laid.size());
        out->deviceOrder.reserve(laid.size());
    }
    for (auto& [key, members] : columns) {
        const int c = i % perRow;
        // `bottom` covers the boxes placed so far, including those moved by hand, so a new row
        // starts below them all. With the lowest box ending at 400, bottom is 416, rowTop 446 and
        // the first box starts at 496.
        if (c == 0 && i != 0) rowTop = bottom + 30;
        const double columnTop = i < perRow ? rowTop + top : rowTop + 50;
        const double x = LinkLayout::leftMargin + LinkLayout::columnPitch * c;
        // Lower bays come first and, within a bay, the higher `u` is on top. The stable sort
        // leaves ties in rack order, so repeated layouts agree.
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
            const Device& da = *laid[a].device;
            const Device& db = *laid[b].device;
            if (da.bay != db.bay) return da.bay < db.bay;
            return da.u > db.u;
        });
        double cursor = columnTop;
        for (int m : members) {
            const Prepared& item = laid[m];
            const Device& d = *item.device;
            QPointF origin(x, cursor);
            if (auto it = moving.constFind(d.id); it != moving.constEnd())
                origin = boundedPlace(*it);
            else if (rack.nodePos)
                if (auto n = rack.nodePos->constFind(d.id); n != rack.nodePos->constEnd())
                    origin = boundedPlace(QPointF(n->x, n->y));
            const QRectF frame(origin, QSizeF(LinkLayout::boxWidth, item.height));
            if (out) {
                out->frames.insert(d.id, frame);
                // The first dot is 34 + 8 = 42 points below the top of the box, and the next ones
                // follow every 16.
                const auto dotY = [&](int j) {
                    return frame.top() + LinkLayout::headerHeight + (j + 0.5) * LinkLayout::dotPitch;
                };
                for (int j = 0; j < item.inputs.size(); ++j)
                    out->ports.insert(PortRef{d.id, item.inputs[j]}, QPointF(frame.left(), dotY(j)));
                for (int j = 0; j < item.outputs.size(); ++j)
                    out->ports.insert(PortRef{d.id, item.outputs[j]}, QPointF(frame.right(), dotY(j)));
            }
            bottom = std::max(bottom, frame.bottom() + 16);
            width = std::max(width, frame.right() + 60);
            // Advances even when the box was placed elsewhere: its slot stays empty, so moving one
            // box does not shift the others in its column.
            cursor += item.height + 16;
        }
        ++i;
    }
    return QSizeF(width, bottom);
}

// The shown ports of a device in port order (group, then index), whatever their side.
QList<PortRef> inPortOrder(const Prepared& item) {
    QList<std::pair<std::pair<int, int>, QString>> all;
    for (const QList<QString>* side : {&item.inputs, &item.outputs})
        for (const QString& id : *side) {
            const qsizetype dot = id.indexOf(QLatin1Char('.'));
            all.append({{id.left(dot).toInt(), id.mid(dot + 1).toInt()}, id});
        }
    std::sort(all.begin(), all.end());
    QList<PortRef> out;
    out.reserve(all.size());
    for (const auto& [key, id] : all)
        out.append(PortRef{item.device->id, id});
    return out;
}

} // namespace

LinkLayout LinkLayout::make(const Rack& rack, const std::optional<QUuid>& selection, SignalSet signalSet,
                            const QHash<QUuid, QPointF>& moving, int rows, bool allPorts) {
    LinkLayout out;
    const QList<Prepared> laid = prepare(rack, selection, signalSet, allPorts);
    out.ports.reserve(rack.cables.size() * 2);
    out.size = place(rack, laid, moving, rows, &out);
    for (const Prepared& item : laid) {
        out.deviceOrder.append(item.device->id);
        out.portOrder += inPortOrder(item);
    }
    // Needs the frames already filled by place, since a following zone is wrapped around them.
    if (rack.zones) {
        const qsizetype n = std::min<qsizetype>(rack.zones->size(), kMaxZonesDrawn);
        out.zoneFrames.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            out.zoneFrames.append(liveFrame(rack.zones->at(i), out));
    }
    return out;
}

LinkLayout LinkLayout::make(const Rack& rack, const std::optional<QUuid>& selection, SignalSet signalSet,
                            const QHash<QUuid, QPointF>& moving, bool allPorts) {
    return make(rack, selection, signalSet, moving, rowsOf(rack, signalSet), allPorts);
}

int LinkLayout::rowsOf(const Rack& rack, SignalSet signalSet) {
    return rack.synoptiqueRows ? *rack.synoptiqueRows : autoRows(rack, signalSet);
}

int LinkLayout::autoRows(const Rack& rack, SignalSet signalSet) {
    // The boxes do not depend on the rows: prepared once, placed four times.
    const QList<Prepared> laid = prepare(rack, std::nullopt, signalSet, false);
    double best = std::numeric_limits<double>::infinity();
    int result = 1;
    for (int r = 1; r <= 4; ++r) {
        const QSizeF s = place(rack, laid, {}, r, nullptr);
        const double w = std::max(s.width(), 1.0);
        const double h = std::max(s.height(), 1.0);
        // The logarithm treats both directions alike: a canvas twice too wide and one twice too
        // tall both score about 0.69.
        const double score = std::abs(std::log((w / h) / 1.7));
        // The margin makes near ties keep fewer rows. A rack with a single column gives the same
        // size four times and so stays at 1 row.
        if (score < best - 0.001) {
            result = r;
            best = score;
        }
    }
    return result;
}

QRectF liveFrame(const SynoptiqueZone& zone, const LinkLayout& layout) {
    QRectF u;
    // Tells whether a followed device was found in the layout; ids without a box are passed over.
    bool any = false;
    for (const QUuid& id : zone.deviceIDs) {
        auto it = layout.frames.constFind(id);
        if (it == layout.frames.constEnd()) continue;
        u = any ? u.united(*it) : *it;
        any = true;
    }
    constexpr double most = LinkLayout::kMaxCoordinate;
    if (!any)
        return QRectF(bounded(zone.x, -most), bounded(zone.y, -most), bounded(zone.w, 0), bounded(zone.h, 0));
    using P = SynoptiqueZone::TextPosition;
    // Height reserved for the title, on its own side only. With text size 12 it is 26, so a top
    // title over boxes starting at 80 with padding 10 puts the zone's top at 44.
    const double t = bounded(zone.textSize, 0) + 14;
    const double padding = bounded(zone.padding, -most);
    const double topRoom = SynoptiqueZone::isTop(zone.textPosition) ? t : 0;
    const bool bottomRow = zone.textPosition == P::bottomLeading || zone.textPosition == P::bottom ||
                           zone.textPosition == P::bottomTrailing;
    const double bottomRoom = bottomRow ? t : 0;
    // Capped at `most` so that the lower bound of the clamps below never exceeds their upper one,
    // which std::clamp requires. The floor of 4 keeps the border inside the canvas.
    double left = std::min(u.left() - padding, most);
    if (left <= 4) left = 4;
    double top = std::min(u.top() - padding - topRoom, most);
    if (top <= 4) top = 4;
    // Never left of `left`, so the width cannot be negative. A box at x -300 ends at -70; with
    // padding 10 both edges become 4 and the zone has no width.
    const double right = std::clamp(u.right() + padding, left, 2 * most);
    const double bottom = std::clamp(u.bottom() + padding + bottomRoom, top, 2 * most);
    return QRectF(left, top, right - left, bottom - top);
}

QSizeF canvasSize(const Rack&, const LinkLayout& layout) {
    QSizeF s = layout.size;
    // The layout's size already has its own margins around the boxes, so a zone can only enlarge
    // it: at width 900, a zone ending at 880 gives 920.
    for (const QRectF& f : layout.zoneFrames) {
        s.setWidth(std::max(s.width(), f.right() + 40));
        s.setHeight(std::max(s.height(), f.bottom() + 40));
    }
    return s;
}

} // namespace zr
