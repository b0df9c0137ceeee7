/*
 * Builds the sample project and racks that benchmarks run on. largeShow passes one generator with
 * a fixed seed through sixteen calls of benchRack, so a rack's devices depend on the draws made
 * for the racks before it. Each draw is a kind, from which benchSpec derives a model by remainders
 * alone. Group and circuit ids come from QUuid::createUuid, not from the seed, and differ between
 * runs.
 */
#pragma once

// A deterministic "large show": 16 racks of 3 bays × 42 U, about 600 devices (full and half width,
// front and rear, some offset by thirds) and about 2000 cables, with zones, notes, circuits and versions.

#include "model/model.h"

#include <QRandomGenerator>

namespace zr::bench {

// A kind gives the same model and id each time. Kind 37, for example, is category 1, 2 U, 290 mm
// deep, 4.5 kg, 80 W and face 5.
inline DeviceSpec benchSpec(int kind) {
    DeviceSpec s;
    s.brand = QStringLiteral("Banc");
    s.model = QStringLiteral("Modèle %1 12G").arg(kind);
    s.id = s.brand + QLatin1Char('|') + s.model;
    s.category = Category(kind % 12);
    s.units = 1 + kind % 3;
    s.depthMM = 250 + 40 * (kind % 9);
    s.weightKG = 2.5 + kind % 7;
    s.powerW = 20 + 15 * (kind % 11);
    s.face = FaceStyle(kind % 16);
    // The order matters: benchRack's cables name a group by its place in this list, 0 for SDI in
    // and 1 for SDI out.
    s.ports = {{Signal::sdi, PortDirection::input, 8, QStringLiteral("SDI in"), std::nullopt},
               {Signal::sdi, PortDirection::output, 8, QStringLiteral("SDI out"), std::nullopt},
               {Signal::hdmi, PortDirection::output, 2, QStringLiteral("HDMI out"), QStringLiteral("2.0")},
               {Signal::hdmi, PortDirection::input, 2, QStringLiteral("HDMI in"), std::nullopt},
               {Signal::ethernet, PortDirection::both, 4, QStringLiteral("LAN"), QStringLiteral("10G")},
               {Signal::power, PortDirection::input, 2, QStringLiteral("Secteur"), std::nullopt}};
    if (kind % 5 == 0) s.loueurs = QList<Loueur>{Loueur::impact, Loueur::bigbang};
    if (kind % 7 == 0) s.checked = QList<Measure>{Measure::depth, Measure::power};
    return s;
}

// One rack filled bay by bay from the top, with cables between outputs and inputs.
inline Rack benchRack(int index, QRandomGenerator& random) {
    Rack r;
    r.name = QStringLiteral("Rack %1").arg(index + 1);
    r.units = 42;
    r.bays = 3;
    r.depthMM = 800;
    if (index % 4 == 0) r.bayDepths = QList<double>{600, 800, 800};
    r.notes = QStringLiteral("Notes du rack %1").arg(index + 1);
    r.groups = {{QUuid::createUuid(), QStringLiteral("Vidéo"), 0x1E90FF},
                {QUuid::createUuid(), QStringLiteral("Réseau"), 0x1FD6A0}};
    r.circuits = QList<Circuit>{{QUuid::createUuid(), QStringLiteral("Départ 1"), 16},
                                {QUuid::createUuid(), QStringLiteral("Départ 2"), 16}};
    for (int bay = 0; bay < 3; ++bay) {
        for (bool rear : {false, true}) {
            int top = 42;
            int placed = 0;
            // A half-width kind adds two devices at once, so a face can end one over its count,
            // with 9 in front or 6 at the rear.
            while (placed < (rear ? 5 : 8)) {
                const int kind = int(random.bounded(40));
                DeviceSpec s = benchSpec(kind);
                const bool half = kind % 6 == 0;
                if (half) s.half = true;
                if (top - s.units < 0) break;
                for (int lane = 0; lane < (half ? 2 : 1); ++lane) {
                    Device d;
                    d.spec = s;
                    d.name = s.model + QStringLiteral(" #%1").arg(r.devices.size() + 1);
                    d.bay = bay;
                    // The lowest unit taken: with top at 42, a 3 U device gets u 40, then top
                    // drops to 38 and unit 39 stays empty.
                    d.u = top - s.units + 1;
                    d.rear = rear;
                    if (half) d.side = lane;
                    if (kind % 9 == 0 && s.units > 1) d.hole = 1;
                    d.groupID = r.groups[kind % 2].id;
                    d.circuitID = (*r.circuits)[kind % 2].id;
                    d.ip = QStringLiteral("192.168.%1.%2").arg(index).arg(r.devices.size() + 10);
                    r.devices.append(d);
                    ++placed;
                }
                top -= s.units + 1;
            }
        }
    }
    // Output g=1 (SDI out) and g=2 (HDMI out) of one device to inputs of another.
    const int n = int(r.devices.size());
    int cables = 0;
    // Each device feeds the next four. With at least 39 devices there could be 156 cables, so the
    // cap ends the loop: 31 devices give four each and the next one gives the 125th.
    for (int i = 0; i < n && cables < 125; ++i) {
        for (int k = 0; k < 4 && cables < 125; ++k) {
            const int j = (i + 1 + k) % n;
            if (j == i) continue;
            Cable c;
            c.from = {r.devices[i].id, QStringLiteral("1.%1").arg(k)};
            // The cables reaching one device come from consecutive values of i, at most four,
            // whose remainders by 8 differ, so no input takes two.
            c.to = {r.devices[j].id, QStringLiteral("0.%1").arg(i % 8)};
            if (k == 0) c.length = 3.5 + i % 40;
            if (k == 1) c.format = QStringLiteral("1080p50");
            r.cables.append(c);
            ++cables;
        }
    }
    SynoptiqueZone z;
    z.name = QStringLiteral("Plateau");
    z.deviceIDs = {r.devices[0].id, r.devices[1].id};
    r.zones = QList<SynoptiqueZone>{z, SynoptiqueZone()};
    r.nodePos = QMap<QUuid, Point>{{r.devices[0].id, {100, 200}}};
    r.annotations = QList<RackNote>{RackNote()};
    return r;
}

inline Project largeShow() {
    QRandomGenerator random(20261219);
    Project p;
    p.uid = QUuid::fromString(QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    // Drops whatever racks a new Project starts with, so that the show has exactly the sixteen
    // added below.
    p.racks.clear();
    for (int i = 0; i < 16; ++i)
        p.racks.append(benchRack(i, random));
    p.info = ProjectInfo{QStringLiteral("Grand spectacle"), QStringLiteral("12 mars"), QStringLiteral("Lyon"),
                         QStringLiteral("Régie")};
    Version v;
    v.name = QStringLiteral("Avant tournée");
    v.date = 787654321;
    v.racks = {p.racks[0], p.racks[1]};
    p.versions = QList<Version>{v};
    return p;
}

// The large show's rack with the most devices and cables.
inline Rack fullestRack() {
    const Project show = largeShow();
    Rack best = show.racks.first();
    // Every rack has 125 cables, so the device count decides, and on a tie the earlier rack stays.
    for (const Rack& r : show.racks)
        if (r.devices.size() + r.cables.size() > best.devices.size() + best.cables.size()) best = r;
    return best;
}

} // namespace zr::bench
