#include "power/blanks.h"

#include <QMap>
#include <algorithm>
#include <vector>

namespace zr {

namespace {

// Division rounded towards minus infinity, so that a third below zero belongs to unit 0 or lower.
qint64 floorDiv3(qint64 v) {
    return v >= 0 ? v / 3 : -((-v + 2) / 3);
}

} // namespace

QList<EmptyRun> emptyRuns(const Rack& rack) {
    QList<EmptyRun> out;
    if (rack.bays <= 0) return out;
    // The units each front device takes, as a range, per bay.
    struct Taken {
        qint64 low;
        qint64 high;
    };
    std::vector<std::vector<Taken>> taken(size_t(rack.bays));
    for (const Device& d : rack.devices) {
        if (d.rear || d.bay < 0 || d.bay >= rack.bays) continue;
        const qint64 start = d.start();
        const qint64 end = start + d.spec.holeCount() - 1;
        taken[size_t(d.bay)].push_back({floorDiv3(start) + 1, floorDiv3(end) + 1});
    }
    // The runs are the gaps between the taken ranges inside 1…H, so the work follows the number of
    // devices rather than the height of the bay.
    for (int b = 0; b < rack.bays; ++b) {
        const qint64 height = rack.unitsOf(b);
        std::vector<Taken>& ranges = taken[size_t(b)];
        std::sort(ranges.begin(), ranges.end(), [](const Taken& x, const Taken& y) { return x.low < y.low; });
        qint64 next = 1; // the lowest unit not yet known to be taken
        const auto close = [&](qint64 upTo) {
            if (upTo > next) out.append(EmptyRun{b, int(next), int(upTo - next)});
        };
        for (const Taken& t : ranges) {
            if (t.high < 1 || t.high < next) continue;
            if (t.low > height) break;
            close(t.low);
            next = std::max(next, t.high + 1);
        }
        close(height + 1);
    }
    return out;
}

qint64 emptyUnits(const Rack& rack) {
    qint64 sum = 0;
    for (const EmptyRun& r : emptyRuns(rack))
        sum += r.height;
    return sum;
}

QList<BlankPanelLine> blankPanels(const Rack& rack) {
    QMap<int, int> counts;
    for (const EmptyRun& r : emptyRuns(rack))
        ++counts[r.height];
    QList<BlankPanelLine> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append(BlankPanelLine{it.key(), it.value()});
    return out;
}

} // namespace zr
