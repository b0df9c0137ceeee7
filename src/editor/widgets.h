#pragma once

// Small pieces shared by the editor window's bands.

#include "app/labels.h"
#include "app/settings.h"

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QString>

namespace zr {

// The symbols of the window's buttons, drawn in one colour; the names the shared set lacks
// ("plus.magnifyingglass", "arrow.down.doc.fill", …) are composed here.
QIcon editorIcon(const QString& name, const QColor& color);

// The desktop's own scheme, for drawings when the settings follow the system.
ColorScheme systemScheme();

// The look of a window's main buttons: the accent colour with white text.
void prominent(QWidget* button);

} // namespace zr
