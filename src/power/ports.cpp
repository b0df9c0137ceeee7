#include "power/ports.h"

namespace zr::power {

const PortGroup* groupOfPort(const DeviceSpec& spec, QStringView id) {
    const auto found = spec.portGroup(id);
    return found ? found->first : nullptr;
}

bool hasPorts(const DeviceSpec& spec) {
    for (const PortGroup& g : spec.ports)
        if (g.count > 0) return true;
    return false;
}

} // namespace zr::power
