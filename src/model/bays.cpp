#include "model/limits.h"
#include "model/model.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr {

namespace {

// Stores a per-bay list in its compact form: the whole-rack value becomes the largest entry (kept
// when there is no bay), and the list itself is kept only when the bays differ.
template <class T>
void storePerBay(const QList<T>& values, T& whole, std::optional<QList<T>>& perBay) {
    if (!values.isEmpty()) whole = *std::max_element(values.cbegin(), values.cend());
    const bool differ =
        std::any_of(values.cbegin(), values.cend(), [&](const T& v) { return !(v == values.first()); });
    if (differ)
        perBay = values;
    else
        perBay.reset();
}

// The lists are built one entry per bay; a rack with more bays than a project may hold is left alone
// rather than allocating for each of them.
bool holdable(qint64 bays) {
    return bays >= 0 && bays <= limits::kBays;
}

} // namespace

void Rack::setBayCount(int n) {
    if (!holdable(n)) return;
    const int newUnits = bayUnits && !bayUnits->isEmpty() ? bayUnits->first() : units;
    const double newDepth = bayDepths && !bayDepths->isEmpty() ? bayDepths->first() : depthMM;
    QList<int> heights;
    QList<double> depths;
    heights.reserve(n);
    depths.reserve(n);
    for (int i = 0; i < n; ++i) {
        const bool existing = i < bays;
        heights.append(existing ? unitsOf(i) : newUnits);
        depths.append(existing ? depthOf(i) : newDepth);
    }
    bays = n;
    storePerBay(depths, depthMM, bayDepths);
    storePerBay(heights, units, bayUnits);
}

void Rack::setUnits(int height, int ofBay) {
    if (ofBay < 0 || ofBay >= bays || !holdable(bays)) return;
    QList<int> heights;
    heights.reserve(bays);
    for (int k = 0; k < bays; ++k)
        heights.append(unitsOf(k));
    heights[ofBay] = height;
    storePerBay(heights, units, bayUnits);
}

void Rack::setDepth(double depth, int ofBay) {
    // A depth that is not a number could never be written to the project file.
    if (!std::isfinite(depth)) return;
    if (ofBay < 0 || ofBay >= bays || !holdable(bays)) return;
    QList<double> depths;
    depths.reserve(bays);
    for (int k = 0; k < bays; ++k)
        depths.append(depthOf(k));
    depths[ofBay] = depth;
    storePerBay(depths, depthMM, bayDepths);
}

void Rack::setUnitsForAll(int height) {
    units = height;
    bayUnits.reset();
}

QSet<QUuid> Rack::depthConflicts() const {
    // The few values the check needs, computed once per device.
    struct Item {
        const Device* device;
        qint64 start;
        qint64 end;
        bool half;
        int lane;
    };
    QSet<QUuid> conflicts;
    std::vector<Item> items;
    items.reserve(devices.size());
    for (const Device& d : devices) {
        if (depthOf(d.bay) < d.spec.depthMM) conflicts.insert(d.id);
        items.push_back({&d, d.start(), d.end(), d.spec.isHalf(), d.physicalLane()});
    }
    // Only devices of one bay can meet: sorted by bay, each front device is compared with the rear
    // devices of its own bay.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.device->bay < b.device->bay; });
    for (auto first = items.begin(); first != items.end();) {
        const int bay = first->device->bay;
        const auto last =
            std::find_if(first, items.end(), [&](const Item& i) { return i.device->bay != bay; });
        const double depth = depthOf(bay);
        for (auto a = first; a != last; ++a) {
            if (a->device->rear) continue;
            for (auto b = first; b != last; ++b) {
                if (!b->device->rear) continue;
                if (a->end < b->start || b->end < a->start) continue;
                if (a->half && b->half && a->lane != b->lane) continue;
                if (depth < a->device->spec.depthMM + b->device->spec.depthMM) {
                    conflicts.insert(a->device->id);
                    conflicts.insert(b->device->id);
                }
            }
        }
        first = last;
    }
    return conflicts;
}

} // namespace zr
