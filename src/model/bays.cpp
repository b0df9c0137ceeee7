#include "model/limits.h"
#include "model/model.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <set>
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
        int kind; // 0: full width; 1, 2: half width, in lane 0 or 1 as seen from the front
        bool conflict;
    };
    QSet<QUuid> conflicts;
    std::vector<Item> items;
    items.reserve(devices.size());
    for (const Device& d : devices) {
        if (depthOf(d.bay) < d.spec.depthMM) conflicts.insert(d.id);
        items.push_back({&d, d.start(), d.end(), d.spec.isHalf() ? 1 + d.physicalLane() : 0, false});
    }
    // Only devices of one bay can meet: a front and a rear device over the same holes (unless both
    // are half width in different lanes) are too deep together when their depths pass the bay's.
    // Each bay is swept from the bottom up with the devices over the current hole at hand, by face
    // and kind, deepest first: a device that starts meets the deepest of them first, so it is
    // compared with the few it conflicts with, not with every device of the bay.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.device->bay != b.device->bay ? a.device->bay < b.device->bay : a.start < b.start;
    });
    using Deepest = std::set<std::pair<double, std::size_t>, std::greater<>>; // depth, item
    for (std::size_t first = 0; first < items.size();) {
        const int bay = items[first].device->bay;
        std::size_t last = first;
        while (last < items.size() && items[last].device->bay == bay) ++last;
        const double depth = depthOf(bay);
        Deepest all[2][3], unmarked[2][3]; // [rear][kind]
        std::priority_queue<std::pair<qint64, std::size_t>, std::vector<std::pair<qint64, std::size_t>>, std::greater<>>
            ends;
        for (std::size_t i = first; i < last; ++i) {
            Item& x = items[i];
            while (!ends.empty() && ends.top().first < x.start) {
                const std::size_t gone = ends.top().second;
                ends.pop();
                const Item& g = items[gone];
                all[g.device->rear][g.kind].erase({g.device->spec.depthMM, gone});
                unmarked[g.device->rear][g.kind].erase({g.device->spec.depthMM, gone});
            }
            const int other = x.device->rear ? 0 : 1;
            const double own = x.device->spec.depthMM;
            for (int kind = 0; kind < 3; ++kind) {
                if (x.kind != 0 && kind != 0 && kind != x.kind) continue; // half widths in two lanes
                const Deepest& meeting = all[other][kind];
                if (!meeting.empty() && depth < own + meeting.begin()->first) x.conflict = true;
                Deepest& open = unmarked[other][kind];
                while (!open.empty() && depth < own + open.begin()->first) {
                    items[open.begin()->second].conflict = true;
                    open.erase(open.begin());
                }
            }
            all[x.device->rear][x.kind].insert({own, i});
            if (!x.conflict) unmarked[x.device->rear][x.kind].insert({own, i});
            ends.push({x.end, i});
        }
        first = last;
    }
    for (const Item& i : items)
        if (i.conflict) conflicts.insert(i.device->id);
    return conflicts;
}

} // namespace zr
