#include "model/model.h"

#include <algorithm>

namespace zr {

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

int Rack::unitsOf(int bay) const {
    if (bayUnits && bay >= 0 && bay < bayUnits->size()) return (*bayUnits)[bay];
    return units;
}

double Rack::depthOf(int bay) const {
    if (bayDepths && bay >= 0 && bay < bayDepths->size()) return (*bayDepths)[bay];
    return depthMM;
}

} // namespace zr
