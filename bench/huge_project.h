#pragma once

// Projects of tens of thousands of devices, in the two shapes such a project takes: one rack holding
// them all (256 bays, as tall as they need) and many racks of 3 bays × 42 U.

// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop

#include <algorithm>

namespace zr::bench {

// One rack holding them all, many racks of 40, or one rack whose every device has ports and a cable
// (too large a file past about 70 000 devices, but a window may hold it).
enum class HugeShape { oneRack, manyRacks, cabledRack };

inline const char* shapeName(HugeShape shape) {
    switch (shape) {
    case HugeShape::oneRack: return "un_rack";
    case HugeShape::manyRacks: return "racks";
    case HugeShape::cabledRack: return "un_rack_cable";
    }
    return "";
}

// A light model, with a group of eight SDI ports one kind in eight, so that 100 000 devices fit in a
// file the program opens (about 60 MB).
inline DeviceSpec hugeSpec(int kind, bool ports = false) {
    DeviceSpec s;
    s.brand = QStringLiteral("Banc");
    s.model = QStringLiteral("Type %1").arg(kind);
    s.id = s.brand + QLatin1Char('|') + s.model;
    s.category = Category(kind % 12);
    s.units = 1 + kind % 3;
    s.depthMM = 250 + 40 * (kind % 9);
    s.weightKG = 2.5 + kind % 7;
    s.powerW = 20 + 15 * (kind % 11);
    s.face = FaceStyle(kind % 16);
    if (ports || kind % 8 == 0) s.ports = {{Signal::sdi, PortDirection::both, 8, QStringLiteral("SDI"), std::nullopt}};
    return s;
}

// A rack of `bays` bays holding `count` devices, 1 to 3 U, stacked from the top of each face; the
// devices with ports are cabled in pairs along each face.
inline Rack hugeRack(const QString& name, int bays, int count, bool cabled = false) {
    const int perFace = (count + 2 * bays - 1) / (2 * bays);
    Rack r;
    r.name = name;
    r.bays = bays;
    r.units = std::clamp(2 * perFace + 2, 42, 1000);
    r.depthMM = 800;
    r.devices.reserve(count);
    for (int bay = 0; bay < bays && r.devices.size() < count; ++bay)
        for (bool rear : {false, true}) {
            int top = r.units;
            for (int k = 0; k < perFace && r.devices.size() < count; ++k) {
                DeviceSpec s = hugeSpec(int(r.devices.size() % 40), cabled);
                if (top < 3 * (perFace - k)) s.units = 1;
                if (top - s.units < 0) break;
                Device d;
                d.spec = s;
                d.name = s.model + QStringLiteral(" #%1").arg(r.devices.size() + 1);
                d.bay = bay;
                d.u = top - s.units + 1;
                d.rear = rear;
                r.devices.append(d);
                top -= s.units;
            }
        }
    const qsizetype step = cabled ? 1 : 8;
    for (qsizetype i = 0; i + step < r.devices.size(); i += 2 * step) {
        const Device& a = r.devices[i];
        const Device& b = r.devices[i + step];
        if (a.bay != b.bay || a.rear != b.rear) continue;
        Cable c;
        c.from = {a.id, QStringLiteral("0.%1").arg(i % 8)};
        c.to = {b.id, QStringLiteral("0.%1").arg((i + 1) % 8)};
        if (i % 3 == 0) c.length = 2.0 + double(i % 20);
        r.cables.append(c);
    }
    SynoptiqueZone z;
    z.name = QStringLiteral("Plateau");
    z.deviceIDs = {r.devices[0].id, r.devices[1].id};
    r.zones = QList<SynoptiqueZone>{z};
    return r;
}

// A project of `count` devices in the given shape: one rack of 256 bays, or racks of 3 bays × 42 U
// holding 40 devices each, or one rack of 256 bays cabled throughout. The first rack is the one a
// window shows.
inline Project hugeProject(int count, HugeShape shape) {
    Project p;
    p.uid = QUuid::createUuid();
    p.racks.clear();
    p.info = ProjectInfo{QStringLiteral("Tournée géante"), QStringLiteral("12 mars"), QStringLiteral("Lyon"),
                         QStringLiteral("Régie")};
    if (shape != HugeShape::manyRacks) {
        p.racks.append(hugeRack(QStringLiteral("Régie géante"), 256, count, shape == HugeShape::cabledRack));
        return p;
    }
    for (int placed = 0; placed < count; placed += 40)
        p.racks.append(hugeRack(QStringLiteral("Rack %1").arg(p.racks.size() + 1), 3, std::min(40, count - placed)));
    return p;
}

inline int deviceTotal(const Project& p) {
    int n = 0;
    for (const Rack& r : p.racks)
        n += int(r.devices.size());
    return n;
}

} // namespace zr::bench
