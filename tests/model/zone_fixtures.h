#pragma once

// The two zones the self-test's fifth series draws, and the zone rack it leaves: "Scène" following
// the first device with ports, "Régie" drawn by hand, and that device's box placed at 520, 330.

#include "model/model.h"

namespace zr::test {

inline SynoptiqueZone sceneZone(QList<QUuid> members) {
    SynoptiqueZone zone;
    zone.name = QStringLiteral("Scène");
    zone.icon = QStringLiteral("theatermasks");
    zone.uppercase = true;
    zone.deviceIDs = std::move(members);
    return zone;
}

inline SynoptiqueZone regieZone() {
    SynoptiqueZone zone;
    zone.name = QStringLiteral("Régie");
    zone.fillHex = 0x32D974;
    zone.border = SynoptiqueZone::Border::dotted;
    zone.textPosition = SynoptiqueZone::TextPosition::bottomTrailing;
    zone.x = 500;
    zone.y = 300;
    zone.w = 300;
    zone.h = 180;
    return zone;
}

inline Rack zoneRackOf(Rack rack) {
    const Device* d = nullptr;
    for (const Device& device : rack.devices)
        if (!device.spec.allPorts().isEmpty()) {
            d = &device;
            break;
        }
    rack.zones = QList<SynoptiqueZone>{sceneZone(d ? QList<QUuid>{d->id} : QList<QUuid>{}), regieZone()};
    if (d) rack.nodePos = QMap<QUuid, Point>{{d->id, Point{520, 330}}};
    return rack;
}

} // namespace zr::test
