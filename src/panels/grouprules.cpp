/*
 * Adds, alters and deletes the groups of a rack in place, and counts their devices. A device
 * points to its group by identifier, so deletion also has to visit the devices.
 */
#include "panels/grouprules.h"

namespace zr::Groups {

const QList<PaletteEntry>& palette() {
    // Built once, at the first call, so the returned reference stays valid for later callers.
    static const QList<PaletteEntry> entries{
        {"Orange", 0xFF6B1A}, {"Bleu", 0x1E90FF}, {"Vert", 0x1FD6A0}, {"Jaune", 0xF5C542},
        {"Violet", 0xB070FF}, {"Rose", 0xFF5470}, {"Cyan", 0x35C8E8}, {"Gris", 0x9AA5B1},
    };
    return entries;
}

void add(Rack& rack) {
    // Taken before appending: with 8 groups the new one is "Groupe 9" and 8 % 8 = 0 brings back
    // the first colour.
    const qsizetype k = rack.groups.size();
    DeviceGroup group;
    group.id = freshId();
    group.name = QStringLiteral("Groupe ") + QString::number(k + 1);
    group.hex = palette()[k % palette().size()].hex;
    rack.groups.append(group);
}

void change(Rack& rack, const QUuid& id, const std::function<void(DeviceGroup&)>& mutation) {
    for (DeviceGroup& group : rack.groups) {
        if (group.id == id) {
            mutation(group);
            return;
        }
    }
}

void remove(Rack& rack, const QUuid& id) {
    const qsizetype before = rack.groups.size();
    rack.groups.removeIf([&](const DeviceGroup& g) { return g.id == id; });
    if (rack.groups.size() == before) return; // a group the rack no longer holds: nothing to clear
    // Otherwise these devices would keep the identifier of a group that is gone.
    for (Device& device : rack.devices)
        if (device.groupID == id) device.groupID.reset();
}

qsizetype memberCount(const Rack& rack, const QUuid& id) {
    qsizetype n = 0;
    for (const Device& device : rack.devices)
        if (device.groupID == id) ++n;
    return n;
}

} // namespace zr::Groups
