#pragma once

// Heat of each bay from the power of its devices, with the air flow and BTU figures, and the hot
// devices mounted directly on one another.

#include "model/model.h"

namespace zr {

// The heat of one bay: the power of every device in it, front and rear, and whether a ventilation
// panel is mounted there.
struct BayHeat {
    int bay = 0;
    double watts = 0;
    bool vented = false;
    friend bool operator==(const BayHeat&, const BayHeat&) = default;
};

// Two hot devices, the upper beginning exactly where the lower one ends.
struct HotPair {
    Device lower;
    Device upper;
    friend bool operator==(const HotPair&, const HotPair&) = default;
};

constexpr double kWarmBayWatts = 800;
constexpr double kHotBayWatts = 1500;
constexpr double kVentedBayWatts = 2500;

// m³/h for a 10 K rise: watts × 3 ÷ 10, rounded, halves away from zero.
qint64 airFlow(double watts);
// BTU/h: watts × 3.412, the fraction cut off.
qint64 btuPerHour(double watts);
// At least 200 W and at least 100 W per unit.
bool isHot(const DeviceSpec& spec);

QList<BayHeat> bayHeat(const Rack& rack);
QList<HotPair> hotNeighbours(const Rack& rack);
// The bays' findings in bay order, then one per pair of hot neighbours; not sorted by level.
QList<Finding> thermalFindings(const Rack& rack);

} // namespace zr
