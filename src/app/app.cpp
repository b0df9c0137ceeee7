/*
 * Joins the program's folder name to the user's generic data location on each call.
 */
#include "app/app.h"

#include <QDir>
#include <QStandardPaths>

namespace zr {

QString supportFolderPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("ZelvarRack"));
}

} // namespace zr
