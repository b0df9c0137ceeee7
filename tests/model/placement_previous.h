#pragma once

// The first-free-slot search as the program did it before it grew no faster than n log n: for each
// bay, each candidate unit asked Rack::isFree, which walks every device. Kept unchanged, so that
// the tests check the program's search gives the same slot on every rack. The depth check likewise.

#include "model/model.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace zr::previous {

inline std::optional<LaneSlot> firstFreeSlot(const Rack& rack, qint64 height, bool rear, bool half) {
    const auto floorDiv3 = [](qint64 v) { return v >= 0 ? v / 3 : -((-v + 2) / 3); };
    if (height < 1) return std::nullopt;
    const int laneCount = half ? 2 : 1;
    std::vector<qint64> candidates;
    for (int b = 0; b < rack.bays; ++b) {
        const qint64 bayHeight = rack.unitsOf(b);
        if (bayHeight < height) {
            if (!rack.bayUnits || b >= rack.bayUnits->size()) break;
            continue;
        }
        const qint64 top = bayHeight - height + 1;
        candidates.clear();
        candidates.push_back(top);
        for (const Device& d : rack.devices) {
            if (d.bay != b || d.rear != rear) continue;
            const qint64 below = floorDiv3(d.start()) - height + 1;
            if (below >= 1 && below < top) candidates.push_back(below);
        }
        std::sort(candidates.begin(), candidates.end(), std::greater<>());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const qint64 u : candidates)
            for (int lane = 0; lane < laneCount; ++lane)
                if (rack.isFree(b, (u - 1) * 3, height * 3, rear, half, lane)) return LaneSlot{b, int(u), lane};
    }
    return std::nullopt;
}

// The depth check as it was before it swept each bay: every front device of a bay against every
// rear device of that bay.
inline QSet<QUuid> depthConflicts(const Rack& rack) {
    QSet<QUuid> conflicts;
    for (const Device& d : rack.devices)
        if (rack.depthOf(d.bay) < d.spec.depthMM) conflicts.insert(d.id);
    for (const Device& a : rack.devices) {
        if (a.rear) continue;
        for (const Device& b : rack.devices) {
            if (!b.rear || b.bay != a.bay) continue;
            if (a.end() < b.start() || b.end() < a.start()) continue;
            if (a.spec.isHalf() && b.spec.isHalf() && a.physicalLane() != b.physicalLane()) continue;
            if (rack.depthOf(a.bay) < a.spec.depthMM + b.spec.depthMM) {
                conflicts.insert(a.id);
                conflicts.insert(b.id);
            }
        }
    }
    return conflicts;
}

} // namespace zr::previous
