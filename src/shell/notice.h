#pragma once

#include <QString>

namespace zr {

// The manual "Notice.pdf": next to the program (a build folder) or in the installed share folder
// beside the program's own folder. Empty when it is in neither. The program's folder is a
// parameter for tests.
QString noticePath(const QString& programFolder = {});

// Opens the manual in the default PDF viewer; does nothing when there is no manual.
void openNotice();

} // namespace zr
