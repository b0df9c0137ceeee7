#pragma once

// The show rack of the benchmarks that lay out or cable many devices: `bays` bays × 42 U (8 by
// default: 400 devices), front and rear; per bay 41 catalogue models of the signal chain and the
// rack's other categories, 7 power strips and 2 switches; no cable yet.

#include "library/catalogue.h"
#include "model/model.h"

#include <QString>
#include <cstdlib>

namespace zr::bench {

inline const DeviceSpec& model(const QString& name) {
    for (const DeviceSpec& s : BuiltinLibrary::all())
        if (s.model == name) return s;
    std::abort();
}

inline Rack fullCatalogueRack(int bays = 8) {
    Rack rack;
    rack.name = QStringLiteral("Régie %1").arg(bays * 50);
    rack.units = 42;
    rack.bays = bays;
    rack.depthMM = 800;
    QList<DeviceSpec> others;
    for (const DeviceSpec& s : BuiltinLibrary::all())
        if (s.category != Category::power && s.category != Category::network) others.append(s);
    const DeviceSpec& strip = model(QStringLiteral("Multiprise 8 PC + disjoncteur"));
    const DeviceSpec& sw = model(QStringLiteral("M4250-26G4XF PoE+"));
    int next = 0;
    for (int bay = 0; bay < bays; ++bay) {
        int top[2] = {42, 42}; // free top unit, front and rear
        for (int k = 0; k < 50; ++k) {
            const DeviceSpec& spec = k < 7 ? strip : k < 9 ? sw : others[next++ % others.size()];
            Device d;
            d.spec = spec;
            d.name = spec.model + QStringLiteral(" #%1").arg(rack.devices.size() + 1);
            d.bay = bay;
            d.rear = top[0] < spec.units;
            int& t = top[d.rear ? 1 : 0];
            d.u = std::max(1, t - spec.units + 1);
            t -= spec.units;
            rack.devices.append(d);
        }
    }
    return rack;
}

} // namespace zr::bench
