/*
 * Builds the specifications, devices, racks and cables that the placement tests work on. A
 * SpecShape becomes a DeviceSpec, a Place puts it in a bay, and mount appends the result to a
 * rack. Nothing is checked on the way, so a test can set up overlaps and out-of-range positions on
 * purpose.
 */
#pragma once

// Small builders for specifications, devices and racks used by the placement tests.

#include "model/model.h"

#include <optional>

namespace zr::test {

struct SpecShape {
    int units = 1;
    // Height in thirds of a unit, for devices that don't fill their last unit; empty means the
    // full three thirds for each unit.
    std::optional<int> holes = std::nullopt;
    bool half = false;
    double depthMM = 300;
};

inline DeviceSpec makeSpec(const SpecShape& shape, const QString& model = QStringLiteral("Modèle")) {
    DeviceSpec s;
    // The model doubles as the id, so specifications built with the default name share one.
    s.id = model;
    s.model = model;
    s.units = shape.units;
    s.holes = shape.holes;
    // Set just for half width; otherwise the field keeps the value DeviceSpec gives it.
    if (shape.half) s.half = true;
    s.depthMM = shape.depthMM;
    return s;
}

inline DeviceSpec unitsSpec(int units) {
    return makeSpec({.units = units});
}

inline DeviceSpec halfSpec(int units = 1) {
    return makeSpec({.units = units, .half = true});
}

inline PortGroup ports(Signal signal, PortDirection direction, const QString& label, int count = 1) {
    PortGroup g;
    g.signal = signal;
    g.direction = direction;
    g.label = label;
    g.count = count;
    return g;
}

// Units count from 1 at the bottom and bays from 0. The hole adds one or two thirds above the
// unit's base, and side is the lane as seen from the device's own face.
struct Place {
    int bay = 0;
    int u = 1;
    bool rear = false;
    std::optional<int> hole = std::nullopt;
    std::optional<int> side = std::nullopt;
};

inline Device makeDevice(const DeviceSpec& spec, const Place& place) {
    Device d;
    d.spec = spec;
    d.name = spec.model;
    d.bay = place.bay;
    d.u = place.u;
    d.rear = place.rear;
    d.hole = place.hole;
    d.side = place.side;
    return d;
}

// Appends a device and returns its identifier.
inline QUuid mount(Rack& rack, const DeviceSpec& spec, const Place& place) {
    // The id is the one the device was created with; tests keep it to remove the device or to
    // exclude it from a free test.
    rack.devices.append(makeDevice(spec, place));
    return rack.devices.last().id;
}

inline Rack makeRack(int units, int bays = 1, double depthMM = 600) {
    Rack r;
    r.units = units;
    r.bays = bays;
    r.depthMM = depthMM;
    return r;
}

inline Cable makeCable(const QUuid& fromDevice, const QString& fromPort, const QUuid& toDevice,
                       const QString& toPort) {
    Cable c;
    c.from = {fromDevice, fromPort};
    c.to = {toDevice, toPort};
    return c;
}

} // namespace zr::test
