#pragma once

// Uninterruptible power supplies ("onduleurs") of a rack: their rating read from the model name,
// the devices they back up through the power cables, their load and an autonomy estimate.

#include "model/model.h"

namespace zr {

struct UPSStatus {
    Device device;
    double va = 0;
    double ratedW = 0;
    double loadW = 0;
    QList<Device> loads;

    // Minutes of battery at the current load; none without a load.
    std::optional<double> minutes() const;
    friend bool operator==(const UPSStatus&, const UPSStatus&) = default;
};

// The VA rating written in the model name ("1500 VA", "2,2 kVA"), first figure only.
std::optional<double> vaRating(const DeviceSpec& spec);
// The active power a UPS of this rating delivers: 0.9 per VA from 2000 VA or for an SRT model,
// 0.65 otherwise.
double ratedPower(const DeviceSpec& spec, double va);
// The devices fed from the device's power outputs, directly and through power equipment, depth
// first, each once. The walk extends the visited set, which callers start empty.
QList<Device> downstream(const Rack& rack, const Device& of, QSet<QUuid>& visited);
QList<UPSStatus> upsStatuses(const Rack& rack);
QList<Finding> upsFindings(const Rack& rack);

} // namespace zr
