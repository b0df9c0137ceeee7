#pragma once

// The two rack templates every user has. They are made here, above the template store, because
// they need the built-in catalogue, the demonstration project and the automatic cabling; start-up
// hands builtinTemplates to the store with TemplateStore::setSharedBuiltins.

#include "app/templates.h"
#include "model/model.h"

#include <QList>

namespace zr {

// "Régie vidéo type" and "Mur LED — 2 processeurs", cabled. Made once per process, on the first call
// (safe from any thread); their identifiers are new at each launch.
QList<RackTemplate> builtinTemplates();

// The same two made afresh from a catalogue and a demonstration project. The first is the project's
// first rack, cabled, with its own name and identifier (left out when the project has no rack).
QList<RackTemplate> builtinTemplatesFrom(const QList<DeviceSpec>& catalogue, const Project& sample);

// The LED-wall rack: 10 U, 600 mm, four groups and five catalogue models found by their model
// name (a model the catalogue lacks is left out), cabled.
Rack ledWallRack(const QList<DeviceSpec>& catalogue);

} // namespace zr
