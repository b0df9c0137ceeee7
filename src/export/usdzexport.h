#pragma once

// The "Modèle 3D (USDZ)" export of the current rack: asks where to save it (proposing the rack's
// name and ".usdz"), builds the file only then (on a worker thread, behind a progress window whose
// "Annuler" stops it with nothing written), writes it through the program's safe write, and shows
// "Le modèle 3D n'a pas pu être créé." when the file could not be made or written. Cancelling
// does nothing.

#include "export/scene3d.h"

#include <QString>
#include <functional>

class QWidget;

namespace zr::Export3D {

// The help text of the export button: what opens a USDZ file here.
inline QString usdzHelpText() {
    return QStringLiteral("Se visualise et se tourne dans Blender ou une visionneuse USD, et sans logiciel à "
                          "installer sur iPhone, iPad ou Mac");
}

// alert: shows the failure sentence; by default the exports' alert over parent, with the sentence
// alone (no title). True when written.
bool exportUsdz(const Rack& rack, QWidget* parent = nullptr,
                const std::function<void(const QString&)>& alert = {});

} // namespace zr::Export3D
