#pragma once

// The line pictures of the elevation's menus and buttons, from the shared symbol set.

#include "app/theme.h"

#include <QIcon>
#include <QString>

namespace zr {

QIcon elevationIcon(const QString& name, const QColor& colour);

} // namespace zr
