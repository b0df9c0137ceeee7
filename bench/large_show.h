#pragma once

// A large, deterministic show for the benchmarks: 16 racks of 3 bays of 42 U, about 600 devices
// with realistic port lists, about 2000 cables, circuits, versions absent. The same project every
// time (identifiers included), so that runs compare.

#include "model/model.h"

#include <QUuid>

namespace zr::bench {

inline QUuid fixedId(quint32 a, quint16 b) {
    return QUuid(a, b, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0x2A);
}

inline Project largeShow() {
    static const struct Model {
        const char* brand;
        const char* model;
        Category category;
        int units;
        double depth, weight, power;
        int sdiIn, sdiOut, ethernet;
    } models[] = {
        {"Blackmagic Design", "Smart Videohub 40x40 12G", Category::router, 2, 180, 3.4, 80, 40, 40, 1},
        {"Blackmagic Design", "ATEM 4 M/E Constellation 4K", Category::switcher, 2, 420, 8.5, 250, 40, 24, 2},
        {"AJA", "FS4", Category::converter, 1, 457, 5.4, 150, 8, 8, 2},
        {"Decimator", "MD-HX", Category::converter, 1, 110, 0.6, 6, 2, 2, 0},
        {"Evertz", "MVP-2", Category::processor, 1, 450, 6, 120, 16, 4, 2},
        {"Cisco", "Catalyst 9300-48P", Category::network, 1, 445, 8, 715, 0, 0, 48},
        {"Riedel", "Artist 32", Category::intercom, 2, 300, 7, 120, 0, 0, 4},
        {"Sony", "PVM-X2400", Category::monitor, 3, 120, 9, 90, 4, 4, 1},
    };
    Project p;
    p.uid = fixedId(0x5A1E0000, 1);
    p.info = ProjectInfo{QStringLiteral("Tournée des Zéniths"), QStringLiteral("mars 2026"),
                         QStringLiteral("Zénith de Paris"), QStringLiteral("Régie vidéo")};
    p.racks.clear();
    quint32 next = 1;
    for (int r = 0; r < 16; ++r) {
        Rack rack;
        rack.id = fixedId(0x1000 + r, 2);
        rack.name = QStringLiteral("Rack %1 — %2")
                        .arg(r + 1)
                        .arg(r % 2 ? QStringLiteral("plateau") : QStringLiteral("régie"));
        rack.units = 42;
        rack.bays = 3;
        rack.depthMM = 800;
        rack.circuits = QList<Circuit>{{fixedId(0x2000 + r, 3), QStringLiteral("Départ A"), 16},
                                       {fixedId(0x3000 + r, 3), QStringLiteral("Départ B"), 16}};
        // 37 or 38 devices, spread over the three bays from the bottom up.
        const int count = r % 2 ? 37 : 38;
        int u[3] = {1, 1, 1};
        for (int d = 0; d < count; ++d) {
            const Model& m = models[(d * 5 + r) % 8];
            const int bay = d % 3;
            Device device;
            device.id = fixedId(next++, 4);
            device.spec.id =
                QStringLiteral("%1|%2").arg(QString::fromUtf8(m.brand), QString::fromUtf8(m.model));
            device.spec.brand = QString::fromUtf8(m.brand);
            device.spec.model = QString::fromUtf8(m.model);
            device.spec.category = m.category;
            device.spec.units = m.units;
            device.spec.depthMM = m.depth;
            device.spec.weightKG = m.weight;
            device.spec.powerW = m.power;
            if (m.sdiIn)
                device.spec.ports.append({Signal::sdi, PortDirection::input, m.sdiIn,
                                          QStringLiteral("SDI In"), QStringLiteral("12G")});
            if (m.sdiOut)
                device.spec.ports.append({Signal::sdi, PortDirection::output, m.sdiOut,
                                          QStringLiteral("SDI Out"), QStringLiteral("12G")});
            if (m.ethernet)
                device.spec.ports.append({Signal::ethernet, PortDirection::both, m.ethernet,
                                          QStringLiteral("LAN"), QStringLiteral("1G")});
            device.spec.ports.append(
                {Signal::power, PortDirection::input, 2, QStringLiteral("PSU"), std::nullopt});
            device.name = QStringLiteral("%1 %2").arg(QString::fromUtf8(m.model)).arg(d + 1);
            device.bay = bay;
            device.u = u[bay];
            u[bay] += m.units;
            device.ip = QStringLiteral("192.168.%1.%2").arg(10 + r).arg(10 + d);
            device.circuitID = rack.circuits->at(d % 2).id;
            rack.devices.append(device);
        }
        // About 125 cables: each device's outputs to the inputs of the devices after it.
        int cables = 0;
        const int wanted = r < 8 ? 125 : 125 - (r % 2);
        QHash<QUuid, int> usedIn;
        for (int d = 0; d < rack.devices.size() && cables < wanted; ++d) {
            const Device& from = rack.devices[d];
            int outputs = 0;
            for (const PortGroup& g : from.spec.ports)
                if (g.signal == Signal::sdi && g.direction == PortDirection::output) outputs = g.count;
            for (int o = 0; o < outputs && cables < wanted; ++o) {
                for (int step = 1; step < rack.devices.size(); ++step) {
                    const Device& to = rack.devices[(d + step) % rack.devices.size()];
                    int inputs = 0;
                    for (const PortGroup& g : to.spec.ports)
                        if (g.signal == Signal::sdi && g.direction == PortDirection::input) inputs = g.count;
                    if (usedIn.value(to.id) >= inputs) continue;
                    const int in = usedIn[to.id]++;
                    const int outGroup = from.spec.ports.first().direction == PortDirection::input ? 1 : 0;
                    Cable c;
                    c.id = fixedId(next++, 5);
                    c.from = {from.id, QStringLiteral("%1.%2").arg(outGroup).arg(o)};
                    c.to = {to.id, QStringLiteral("0.%1").arg(in)};
                    if (cables % 3 == 0) c.length = 2.5 + cables % 7;
                    if (cables % 5 == 0) c.format = QStringLiteral("1080p50");
                    rack.cables.append(c);
                    ++cables;
                    break;
                }
            }
        }
        p.racks.append(rack);
    }
    return p;
}

} // namespace zr::bench
