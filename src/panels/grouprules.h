#pragma once

// The rack changes of the device groups panel.

#include "model/model.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>

namespace zr::Groups {

struct PaletteEntry {
    const char* name; // French
    quint32 hex;
};

// The eight group colours, in order, with their names.
const QList<PaletteEntry>& palette();

// Appends "Groupe k+1" coloured by palette[k mod 8], k being the number of groups now.
void add(Rack& rack);
// Applies the change to the first group with that identifier; nothing when there is none.
void change(Rack& rack, const QUuid& id, const std::function<void(DeviceGroup&)>& mutation);
// Removes every group with that identifier and takes its members out of it.
void remove(Rack& rack, const QUuid& id);
// The devices of the rack in that group.
qsizetype memberCount(const Rack& rack, const QUuid& id);

} // namespace zr::Groups
