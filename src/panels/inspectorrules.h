#pragma once

// The rack changes and texts of the device inspector. Each change looks the device up by
// identifier and leaves the rack alone when it is gone.

#include "model/model.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zr::Inspector {

// "2 U · 450 mm · 3,5 kg · 99 W".
QString summary(const DeviceSpec& spec);
// "Position : baie 2, U5, moitié droite".
QString positionText(const Rack& rack, const Device& device);

// The first device with that identifier, to change in place; null when gone.
Device* find(Rack& rack, const QUuid& id);

// Whether the device may turn to that face: the whole units from `u`, its lane, itself ignored.
bool canTurn(const Rack& rack, const Device& device, bool rear);
// Whether the half-width device may take that lane, over its thirds.
bool canMoveToLane(const Rack& rack, const Device& device, int lane);
// Whether the device may sit `offset` thirds above its unit (0, 1 or 2), inside its bay.
bool canOffset(const Rack& rack, const Device& device, int offset);
// Why the device may not sit `offset` thirds above its unit, for the message line; none when it may.
std::optional<QString> offsetRefusal(const Rack& rack, const Device& device, int offset);

void setNote(Rack& rack, const QUuid& id, const QString& text); // empty removes it
void setLabel(Rack& rack, const QUuid& id, std::optional<quint32> hex);
void setLane(Rack& rack, const QUuid& id, int lane);
void setOffset(Rack& rack, const QUuid& id, int offset);
void unplug(Rack& rack, const QUuid& cable);

// The cables with an end on the device, in the rack's order.
QList<Cable> cablesOf(const Rack& rack, const QUuid& device);
// "SDI 1 → Régie", "?" for a port or far device not found.
QString cableText(const Rack& rack, const Cable& cable, const QUuid& device);

// A replacement tried on a copy: whether to commit, and what to tell the user (nothing: no alert).
struct ReplaceOutcome {
    bool commit = false;
    std::optional<QString> message;
    friend bool operator==(const ReplaceOutcome&, const ReplaceOutcome&) = default;
};
ReplaceOutcome tryReplace(const Rack& rack, const QUuid& device, const DeviceSpec& product);

} // namespace zr::Inspector
