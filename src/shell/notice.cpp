/*
 * Finds the manual's PDF among two fixed places and hands it to a caller's opener, turning a
 * failure into a sentence for the user.
 */
#include "shell/notice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zr {

QString noticePath(const QString& programFolder) {
    // An empty folder means the running program's own, which needs the application object to
    // exist.
    const QDir exe(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    const QString candidates[] = {
        exe.filePath(QStringLiteral("Notice.pdf")),
        exe.filePath(QStringLiteral("../share/zelvar-rack/Notice.pdf")),
    };
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile()) return QDir::cleanPath(path);
    // The empty result is what openNotice() reports as not found.
    return {};
}

std::optional<QString> openNotice(const std::function<bool(const QString& path)>& open,
                                  const QString& programFolder) {
    const QString path = noticePath(programFolder);
    if (path.isEmpty())
        return QStringLiteral("La notice est introuvable : elle n'a pas été installée avec le programme.");
    // A missing opener counts as one that failed.
    if (open && open(path)) return std::nullopt;
    return QStringLiteral("Aucun programme n'a ouvert la notice. Elle se trouve ici : ") +
           QDir::toNativeSeparators(path);
}

} // namespace zr
