#include "model/model.h"
#include "model/spans.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace zr {

namespace {

// Division rounded towards minus infinity, so that a third below zero belongs to unit 0 or lower.
qint64 floorDiv3(qint64 v) {
    return v >= 0 ? v / 3 : -((-v + 2) / 3);
}

} // namespace

qint64 DeviceSpec::holeCount() const {
    const qint64 whole = qint64(std::max(units, 1)) * 3;
    const qint64 declared = holes ? qint64(*holes) : qint64(units) * 3;
    return std::min(whole, std::max<qint64>(declared, 1));
}

qint64 Device::start() const {
    return (qint64(u) - 1) * 3 + hole.value_or(0);
}

qint64 Device::end() const {
    return start() + spec.holeCount() - 1;
}

int Device::lane() const {
    return spec.isHalf() && side && *side > 0 ? 1 : 0;
}

int Device::physicalLane() const {
    return rear ? 1 - lane() : lane();
}

void Device::place(qint64 start) {
    // A unit beyond the range of the field is saturated rather than wrapped to a negative one.
    constexpr qint64 lowest = std::numeric_limits<int>::min();
    constexpr qint64 highest = std::numeric_limits<int>::max();
    u = int(std::clamp<qint64>(start / 3 + 1, lowest, highest));
    const int rest = int(start % 3);
    if (rest == 0)
        hole.reset();
    else
        hole = rest;
}

QString Device::positionText() const {
    QString text = QLatin1Char('U') + QString::number(u);
    if (hole) {
        text += QStringLiteral(" +") + QString::number(*hole) + QStringLiteral(" trou");
        if (*hole >= 2) text += QLatin1Char('s');
    }
    const qint64 top = end() / 3 + 1;
    if (top > u) text += QStringLiteral(" à U") + QString::number(top);
    return text;
}

int Rack::unitsOf(int bay) const {
    if (bayUnits && bay >= 0 && bay < bayUnits->size()) return (*bayUnits)[bay];
    return units;
}

double Rack::depthOf(int bay) const {
    if (bayDepths && bay >= 0 && bay < bayDepths->size()) return (*bayDepths)[bay];
    return depthMM;
}

bool Rack::isFree(int bay, qint64 start, qint64 count, bool rear, bool half, int lane,
                  const std::optional<QUuid>& ignoring) const {
    if (bay < 0 || bay >= bays || start < 0 || count <= 0) return false;
    // The range must end inside the bay; written so that no sum can overflow.
    const qint64 size = qint64(unitsOf(bay)) * 3;
    if (start > size || count > size - start) return false;
    const qint64 last = start + count - 1;
    for (const Device& d : devices) {
        if (d.bay != bay || d.rear != rear) continue;
        if (ignoring && *ignoring == d.id) continue;
        if (last < d.start() || d.end() < start) continue;
        if (!half || !d.spec.isHalf() || d.lane() == lane) return false;
    }
    return true;
}

bool Rack::isFreeUnits(int bay, qint64 u, qint64 height, bool rear, bool half, int lane,
                       const std::optional<QUuid>& ignoring) const {
    // Units so large that their thirds do not fit in 64 bits lie beyond every bay.
    constexpr qint64 most = std::numeric_limits<qint64>::max() / 3;
    if (u < 1 || height < 1 || u - 1 > most || height > most) return false;
    return isFree(bay, (u - 1) * 3, height * 3, rear, half, lane, ignoring);
}


std::optional<LaneSlot> Rack::firstFreeSlot(qint64 height, bool rear, bool half) const {
    if (height < 1) return std::nullopt;
    const int laneCount = half ? 2 : 1;
    // The face's devices, bay by bay (in the rack's order within a bay).
    QHash<int, std::vector<const Device*>> byBay;
    for (const Device& d : devices)
        if (d.rear == rear && d.bay >= 0 && d.bay < bays) byBay[d.bay].push_back(&d);
    std::vector<qint64> candidates;
    // A bay with no device on this face answers at once, so the walk ends after at most one bay more
    // than the per-bay list and the devices hold.
    for (int b = 0; b < bays; ++b) {
        const qint64 bayHeight = unitsOf(b);
        if (bayHeight < height) {
            // Past the per-bay list every bay has the rack's height: none of them can take it.
            if (!bayUnits || b >= bayUnits->size()) break;
            continue;
        }
        const qint64 top = bayHeight - height + 1;
        const auto here = byBay.constFind(b);
        if (here == byBay.constEnd()) return LaneSlot{b, int(top), 0};
        // The highest free position is the top one or lies just below some device: when u is free
        // and u + 1 is not, a device starts in the top unit of the range at u + 1. Each lane is
        // blocked by the full-width devices and, for a half-width search, its own half-width ones.
        candidates.clear();
        candidates.push_back(top);
        Spans taken[2];
        for (const Device* d : *here) {
            const qint64 below = floorDiv3(d->start()) - height + 1;
            if (below >= 1 && below < top) candidates.push_back(below);
            for (int lane = 0; lane < laneCount; ++lane)
                if (!half || !d->spec.isHalf() || d->lane() == lane) taken[lane].add(d->start(), d->end());
        }
        for (int lane = 0; lane < laneCount; ++lane)
            taken[lane].prepare();
        std::sort(candidates.begin(), candidates.end(), std::greater<>());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const qint64 u : candidates) {
            const qint64 first = (u - 1) * 3;
            for (int lane = 0; lane < laneCount; ++lane)
                if (!taken[lane].overlaps(first, first + height * 3 - 1)) return LaneSlot{b, int(u), lane};
        }
    }
    return std::nullopt;
}

std::optional<BaySlot> Rack::firstFree(qint64 height, bool rear) const {
    const auto slot = firstFreeSlot(height, rear, false);
    if (!slot) return std::nullopt;
    return BaySlot{slot->bay, slot->u};
}

void Rack::remove(const QUuid& device) {
    devices.removeIf([&](const Device& d) { return d.id == device; });
    cables.removeIf([&](const Cable& c) { return c.from.device == device || c.to.device == device; });
}

int Rack::frontUnits() const {
    qint64 full = 0;
    qint64 halves = 0;
    for (const Device& d : devices) {
        if (d.rear) continue;
        (d.spec.isHalf() ? halves : full) += d.spec.units;
    }
    const qint64 total = full + (halves + 1) / 2;
    return int(std::clamp<qint64>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double Rack::totalWeight() const {
    double sum = 0;
    for (const Device& d : devices)
        sum += d.spec.weightKG;
    return sum;
}

double Rack::totalPower() const {
    double sum = 0;
    for (const Device& d : devices)
        sum += d.spec.powerW;
    return sum;
}

} // namespace zr
