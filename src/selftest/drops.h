#pragma once

// The checks of wiring by dropping on the synoptic, run inside series 6 on its all-ports rack.

#include "cabling/linklayout.h"
#include "model/model.h"

namespace zr::SelfTest {

// A wire from `source` dropped on the port of `monitor`, on the monitor's box, in the void, on a
// monitor whose every hdmi input is taken, and then connected. `layout` is the rack's layout with
// every port shown; `monitorModel` the model of the monitor device.
void dropChecks(const Rack& rack, const LinkLayout& layout, const PortRef& source, const PortRef& monitor,
                const DeviceSpec& monitorModel);

} // namespace zr::SelfTest
