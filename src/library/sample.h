#pragma once

// The demonstration project: a two-bay video control rack built from catalogue models.

#include "model/model.h"

#include <QList>

namespace zr::Sample {

// One rack "Régie vidéo" (12 U, 2 bays, 600 mm) with 13 devices in four groups, from the built-in
// catalogue. Every call gives fresh identifiers.
Project project();

// The same, looking models up in `catalogue` (by exact model text, first match). A model that the
// catalogue lacks leaves out the devices made of it, and only those.
Project project(const QList<DeviceSpec>& catalogue);

} // namespace zr::Sample
