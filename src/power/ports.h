#pragma once

// Ports of a specification read straight from its groups, without expanding every port: the rules
// here need only a port's signal and direction, and expanding names and rates for each device of a
// rack costs far more than the rules themselves. Not part of the module's public face.

#include "model/model.h"

#include <QStringView>
#include <cstring>

namespace zr::power {

// The group of the port "group.index" as DeviceSpec::allPorts() names it (plain decimal indices,
// no sign, no leading zero), or nothing when the device specification has no such port.
const PortGroup* groupOfPort(const DeviceSpec& spec, QStringView id);

// A strict order on identifiers that only compares their bytes (QUuid's own order also weighs the
// variant, which costs more in the sorts of cable ends).
inline bool uuidLess(const QUuid& a, const QUuid& b) {
    if (a.data1 != b.data1) return a.data1 < b.data1;
    if (a.data2 != b.data2) return a.data2 < b.data2;
    if (a.data3 != b.data3) return a.data3 < b.data3;
    return std::memcmp(a.data4, b.data4, sizeof a.data4) < 0;
}

// Whether the device specification has at least one port at all.
bool hasPorts(const DeviceSpec& spec);

// The number of ports whose group satisfies the test.
template <class Test>
qint64 portCount(const DeviceSpec& spec, Test test) {
    qint64 n = 0;
    for (const PortGroup& g : spec.ports)
        if (g.count > 0 && test(g)) n += g.count;
    return n;
}

} // namespace zr::power
