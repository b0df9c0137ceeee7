#include "shell/notice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace zr {

QString noticePath(const QString& programFolder) {
    const QDir exe(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    const QString candidates[] = {
        exe.filePath(QStringLiteral("Notice.pdf")),
        exe.filePath(QStringLiteral("../share/zelvar-rack/Notice.pdf")),
    };
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile()) return QDir::cleanPath(path);
    return {};
}

void openNotice() {
    const QString path = noticePath();
    if (!path.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace zr
