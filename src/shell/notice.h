#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace zr {

// The manual "Notice.pdf": next to the program (a build folder) or in the installed share folder
// beside the program's own folder. Empty when it is in neither. The program's folder is a
// parameter for tests.
QString noticePath(const QString& programFolder = {});

// Opens the manual with `open` (the desktop's PDF viewer). Nothing when it opened; otherwise the
// sentence for the message line, naming the manual's path when it exists.
std::optional<QString> openNotice(const std::function<bool(const QString& path)>& open,
                                  const QString& programFolder = {});

} // namespace zr
