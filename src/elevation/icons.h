#pragma once

// The line pictures of the elevation's menus and buttons: the shared symbol set, with the few
// pictures it does not have drawn here.

#include "app/theme.h"

#include <QIcon>
#include <QString>

namespace zr {

QIcon elevationIcon(const QString& name, const QColor& colour);

} // namespace zr
