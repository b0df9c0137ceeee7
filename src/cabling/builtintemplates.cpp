/*
 * Builds the ready-made rack templates in code. The LED wall rack is put together from small
 * tables of groups and devices, with each device's spec copied from the catalogue. The control
 * room template is a copy of the sample project's first rack. Both racks go through autoCable as
 * their last step, and the finished pair is kept for the life of the process.
 */
#include "cabling/builtintemplates.h"

#include "cabling/autocable.h"
#include "library/catalogue.h"
#include "library/sample.h"

#include <algorithm>

namespace zr {

Rack ledWallRack(const QList<DeviceSpec>& catalogue) {
    Rack rack;
    rack.name = QStringLiteral("Mur LED — 2 processeurs");
    rack.units = 10;
    rack.bays = 1;
    rack.depthMM = 600;

    struct GroupRow {
        const char* name;
        quint32 hex;
    };
    // The order counts, because DeviceRow::group is an index into this list: 3 gives "Énergie" and
    // 0 gives "Média". A group inserted before others would move devices to the wrong group.
    const GroupRow groups[] = {
        {"Média", 0xFF6B1A}, {"LED", 0x1FD6A0}, {"Réseau", 0x1E90FF}, {"Énergie", 0xF5C542}};
    for (const GroupRow& g : groups)
        rack.groups.append(DeviceGroup{freshId(), QString::fromUtf8(g.name), g.hex});

    struct DeviceRow {
        const char* model;
        const char* name;
        int u;
        int group; // index in rack.groups
    };
    const DeviceRow rows[] = {
        {"Multiprise 8 PC + disjoncteur", "Secteur", 1, 3},
        {"MX40 Pro", "Processeur LED A", 2, 1},
        {"MX40 Pro", "Processeur LED B", 4, 1},
        {"M4250-26G4XF PoE+", "Switch réseau", 6, 2},
        {"EX 3+", "Media server", 7, 0},
    };
    for (const DeviceRow& row : rows) {
        const QString model = QString::fromUtf8(row.model);
        const auto found = std::find_if(catalogue.cbegin(), catalogue.cend(),
                                        [&](const DeviceSpec& s) { return s.model == model; });
        if (found == catalogue.cend()) continue;
        Device d;
        d.spec = *found;
        d.name = QString::fromUtf8(row.name);
        d.bay = 0;
        d.u = row.u;
        d.groupID = rack.groups[row.group].id;
        rack.devices.append(std::move(d));
    }
    // Cabling comes after the loop because autoCable only links devices already in the rack.
    autoCable(rack);
    return rack;
}

QList<RackTemplate> builtinTemplatesFrom(const QList<DeviceSpec>& catalogue, const Project& sample) {
    QList<RackTemplate> out;
    if (!sample.racks.isEmpty()) {
        RackTemplate control;
        control.name = QStringLiteral("Régie vidéo type");
        // A copy, so the cables added next leave the sample project as it was.
        control.rack = sample.racks.first();
        autoCable(control.rack);
        out.append(std::move(control));
    }
    RackTemplate wall;
    wall.name = QStringLiteral("Mur LED — 2 processeurs");
    wall.rack = ledWallRack(catalogue);
    out.append(std::move(wall));
    return out;
}

QList<RackTemplate> builtinTemplates() {
    static const QList<RackTemplate> templates =
        builtinTemplatesFrom(BuiltinLibrary::all(), Sample::project());
    return templates;
}

} // namespace zr
