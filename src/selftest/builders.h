#pragma once

// What the series build their own racks and pictures with.

#include "app/drawstyle.h"
#include "model/model.h"

#include <QString>

namespace zr::SelfTest {

// A rack of a new identifier with nothing but its name and shape.
Rack plainRack(const QString& name, int units = 12, int bays = 1, double depth = 600);

// A device of a new identifier on the front of a bay, with nothing optional set.
Device plainDevice(const DeviceSpec& spec, const QString& name, int bay, int u);

// The style of the pictures: the dark scheme with the settings' text size and contrast.
DrawStyle pictureStyle();

// The elevation as the editor draws it (names, group colours, unit numbers), read-only, in the
// pictures' style with photos from the process-wide bank, as `name`.png in the folder.
void shotOfRack(const Rack& rack, bool rearView, const QString& folder, const QString& name);

} // namespace zr::SelfTest
