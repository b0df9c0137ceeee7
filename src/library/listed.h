#pragma once

// The built-in rows as first written, before the datasheet values. Only `BuiltinLibrary::all()` and
// the catalogue's own tests read them; everything else reads `all()`.

#include "model/model.h"

#include <QList>

namespace zr::BuiltinLibrary {

const QList<DeviceSpec>& listed();

} // namespace zr::BuiltinLibrary
