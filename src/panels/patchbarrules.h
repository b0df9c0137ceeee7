#pragma once

// The rules of the patch-bar editor: a bar is a mounted device whose own copy of its specification
// the user reshapes (connector groups and height). Every rack change here looks the bar up by
// identifier, leaves the rack alone when it is gone, and removes the cables whose port no longer
// exists on the bar.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace zr::PatchBar {

// The identifier prefix of the library's generic, customisable patch bar.
QString prefix();
bool isPatchBar(const DeviceSpec& spec);

// The bar as the rack holds it, else the copy given.
const Device& current(const Rack& rack, const Device& bar);

// The choices of a group's type picker: the connector kinds in order, with the group's own label
// first when it is none of them, so that the current value is always offered.
QStringList typeChoices(const PortGroup& group);

// Steppers: counts run from 1 to 48, heights from 1 to 4.
constexpr int kMinCount = 1;
constexpr int kMaxCount = 48;
constexpr int kMinHeight = 1;
constexpr int kMaxHeight = 4;
// The value after one step (direction +1 or -1) inside the range, or nothing when it would not
// change. A stored value outside the range steps back into it.
std::optional<int> stepped(int value, int direction, int lowest, int highest);

// Changes of the specification. A group position that does not exist changes nothing, and neither
// does a count or a new group that would take the bar beyond the ports a project file may hold.
// The kind of that label (signal and label); direction, count and rate stay. A label that names
// no kind (the group's own foreign label, offered so that it shows) changes nothing.
void setType(DeviceSpec& spec, qsizetype group, const QString& label);
void setCount(DeviceSpec& spec, qsizetype group, int count);
// Appends eight "XLR 3 broches", audio, both directions, no rate.
void addGroup(DeviceSpec& spec);
// The bar's height in whole units; its height in thirds is cleared.
void setHeight(DeviceSpec& spec, int units);

// Applies the mutation to the bar's specification, then removes every cable with an end on the bar
// whose port no longer exists. The other cables keep their order.
void change(Rack& rack, const QUuid& bar, const std::function<void(DeviceSpec&)>& mutation);
// Removes a group and the cables on its connectors. The later groups move one position down, and
// their cables follow their connectors to the new identifiers. Refused (nothing changes) when the
// bar has fewer than two groups or the position does not exist.
void removeGroup(Rack& rack, const QUuid& bar, qsizetype group);
// Whether the bar may be `units` high where it stands: from its first third upwards (its hole
// offset included), full width, on its face and bay, itself ignored, inside the bay.
bool canResize(const Rack& rack, const Device& bar, int units);

// "Total : 32 connecteurs."
QString totalText(const DeviceSpec& spec);

} // namespace zr::PatchBar
