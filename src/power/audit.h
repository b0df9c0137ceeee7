#pragma once

// The pre-departure check: everything wrong or doubtful in a rack, errors first.

#include "model/model.h"

namespace zr {

// True when some port of the device is an end of a cable of the rack.
bool isConnected(const Rack& rack, const Device& device);
// Depth, cables, circuits, power, free ports, heat, UPS and open front units, rule by rule, then
// sorted by level (stable).
QList<Finding> audit(const Rack& rack);

} // namespace zr
