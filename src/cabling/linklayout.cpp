#include "cabling/linklayout.h"

#include "cabling/autocable.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace zr {

SignalSet SignalSet::all() {
    SignalSet s;
    for (Signal x : allCases<Signal>())
        s.insert(x);
    return s;
}

SignalSet SignalSet::exported() {
    SignalSet s = all();
    s.remove(Signal::power);
    return s;
}

int LinkLayout::columnKey(Category category) {
    if (category == Category::power) return -2;
    if (category == Category::network) return -1;
    return flowRank(category);
}

namespace {

struct Placed {
    const Device* device = nullptr;
    QList<Port> ports;
};

} // namespace

LinkLayout LinkLayout::make(const Rack& rack, const std::optional<QUuid>& selection, SignalSet signalSet,
                            const QHash<QUuid, QPointF>& moving, int rows, bool allPorts) {
    LinkLayout out;
    // Every cable is read once: its two ends, and which ports start one.
    QSet<PortRef> cabled;
    QSet<PortRef> starts;
    cabled.reserve(rack.cables.size() * 2);
    starts.reserve(rack.cables.size());
    for (const Cable& c : rack.cables) {
        cabled.insert(c.from);
        cabled.insert(c.to);
        starts.insert(c.from);
    }

    QList<Placed> laid;
    laid.reserve(rack.devices.size());
    for (const Device& d : rack.devices) {
        QList<Port> ports = d.spec.allPorts();
        if (ports.isEmpty()) continue;
        laid.append(Placed{&d, std::move(ports)});
    }
    if (laid.isEmpty()) return out;

    // Columns by key, each with its members in rack order, then sorted by bay, higher first.
    std::map<int, QList<int>> columns;
    for (int i = 0; i < laid.size(); ++i)
        columns[columnKey(laid[i].device->spec.category)].append(i);
    const int columnCount = int(columns.size());
    const int perRow = std::max(1, (columnCount + std::max(rows, 1) - 1) / std::max(rows, 1));

    bool following = false;
    if (rack.zones)
        for (const SynoptiqueZone& z : *rack.zones)
            if (!z.deviceIDs.isEmpty()) following = true;
    const double top = following ? 80 : 20;

    QList<QList<PortRef>> shownOf(laid.size());
    double rowTop = 0;
    double bottom = 0;
    double width = 0;
    int i = 0;
    out.frames.reserve(laid.size());
    for (auto& [key, members] : columns) {
        const int c = i % perRow;
        if (c == 0 && i != 0) rowTop = bottom + 30;
        const double columnTop = i < perRow ? rowTop + top : rowTop + 50;
        const double x = leftMargin + columnPitch * c;
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
            const Device& da = *laid[a].device;
            const Device& db = *laid[b].device;
            if (da.bay != db.bay) return da.bay < db.bay;
            return da.u > db.u;
        });
        double cursor = columnTop;
        for (int m : members) {
            const Device& d = *laid[m].device;
            const bool selected = selection && *selection == d.id;
            QList<const Port*> inputs;
            QList<const Port*> outputs;
            QList<const Port*> bothIn;
            QList<const Port*> bothOut;
            QList<PortRef>& shown = shownOf[m];
            for (const Port& p : laid[m].ports) {
                if (!signalSet.contains(p.signal)) continue;
                const PortRef ref{d.id, p.id};
                if (!allPorts && !selected && !cabled.contains(ref)) continue;
                shown.append(ref);
                switch (p.direction) {
                case PortDirection::input:
                    inputs.append(&p);
                    break;
                case PortDirection::output:
                    outputs.append(&p);
                    break;
                case PortDirection::both:
                    (starts.contains(ref) ? bothOut : bothIn).append(&p);
                    break;
                }
            }
            inputs += bothIn;
            outputs += bothOut;
            const double h = boxHeight(int(std::max(inputs.size(), outputs.size())));
            QPointF origin(x, cursor);
            if (auto it = moving.constFind(d.id); it != moving.constEnd())
                origin = *it;
            else if (rack.nodePos)
                if (auto n = rack.nodePos->constFind(d.id); n != rack.nodePos->constEnd())
                    origin = QPointF(n->x, n->y);
            const QRectF frame(origin, QSizeF(boxWidth, h));
            out.frames.insert(d.id, frame);
            for (int j = 0; j < inputs.size(); ++j)
                out.ports.insert(PortRef{d.id, inputs[j]->id},
                                 QPointF(frame.left(), frame.top() + headerHeight + (j + 0.5) * dotPitch));
            for (int j = 0; j < outputs.size(); ++j)
                out.ports.insert(PortRef{d.id, outputs[j]->id},
                                 QPointF(frame.right(), frame.top() + headerHeight + (j + 0.5) * dotPitch));
            bottom = std::max(bottom, frame.bottom() + 16);
            width = std::max(width, frame.right() + 60);
            cursor += h + 16;
        }
        ++i;
    }
    out.size = QSizeF(width, bottom);
    out.deviceOrder.reserve(laid.size());
    for (int m = 0; m < laid.size(); ++m) {
        out.deviceOrder.append(laid[m].device->id);
        out.portOrder += shownOf[m];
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
    double best = std::numeric_limits<double>::infinity();
    int result = 1;
    for (int r = 1; r <= 4; ++r) {
        const QSizeF s = make(rack, std::nullopt, signalSet, {}, r, false).size;
        const double w = std::max(s.width(), 1.0);
        const double h = std::max(s.height(), 1.0);
        const double score = std::abs(std::log((w / h) / 1.7));
        if (score < best - 0.001) {
            result = r;
            best = score;
        }
    }
    return result;
}

QRectF liveFrame(const SynoptiqueZone& zone, const LinkLayout& layout) {
    QRectF u;
    bool any = false;
    for (const QUuid& id : zone.deviceIDs) {
        auto it = layout.frames.constFind(id);
        if (it == layout.frames.constEnd()) continue;
        u = any ? u.united(*it) : *it;
        any = true;
    }
    if (!any) return QRectF(zone.x, zone.y, zone.w, zone.h);
    using P = SynoptiqueZone::TextPosition;
    const double t = zone.textSize + 14;
    const double topRoom = SynoptiqueZone::isTop(zone.textPosition) ? t : 0;
    const bool bottomRow = zone.textPosition == P::bottomLeading || zone.textPosition == P::bottom ||
                           zone.textPosition == P::bottomTrailing;
    const double bottomRoom = bottomRow ? t : 0;
    double left = u.left() - zone.padding;
    if (left <= 4) left = 4;
    double top = u.top() - zone.padding - topRoom;
    if (top <= 4) top = 4;
    const double right = u.right() + zone.padding;
    const double bottom = u.bottom() + zone.padding + bottomRoom;
    return QRectF(left, top, right - left, bottom - top);
}

QSizeF canvasSize(const Rack& rack, const LinkLayout& layout) {
    QSizeF s = layout.size;
    if (rack.zones)
        for (const SynoptiqueZone& z : *rack.zones) {
            const QRectF f = liveFrame(z, layout);
            s.setWidth(std::max(s.width(), f.right() + 40));
            s.setHeight(std::max(s.height(), f.bottom() + 40));
        }
    return s;
}

} // namespace zr
