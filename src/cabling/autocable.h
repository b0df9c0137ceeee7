#pragma once

// Automatic cabling of a rack. Rules only: the model and Qt Core.

#include "model/model.h"

namespace zr {

// The stage of a device in the signal flow, from its category: sources and cameras 0, routers 1,
// switchers 2, converters 3, processors 4, recorders and monitors 5, everything else 6.
int flowRank(Category category);

// Lays, in one pass, the cables the rack still lacks between free, compatible ports: mains power
// from the nearest power units, one network link per device to a switch, reference feeds, then
// video along the chain from sources to monitors. Existing cables and their ports are left alone;
// every cable goes through Rack::connect. Returns the number of cables added.
int autoCable(Rack& rack);

} // namespace zr
