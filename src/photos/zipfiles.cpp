#include "photos/zipfiles.h"

#include "app/filewrite.h"
#include "photos/photosmodule.h"

namespace zr::ZipFiles {

std::optional<QByteArray> flatArchive(const QString& folder) {
    const PhotosModule* module = PhotosModule::get();
    QByteArray bytes;
    if (!module || !module->flatArchive(folder, &bytes)) return std::nullopt;
    return bytes;
}

std::optional<QString> writeFlatZip(const QString& folder, const QString& destination) {
    const std::optional<QByteArray> bytes = flatArchive(folder);
    if (!bytes) return QStringLiteral("Les photos n'ont pas pu être lues pour l'archive.");
    return writeFileSafely(destination, *bytes);
}

std::optional<QList<Entry>> readEntries(const QString& archive,
                                        const std::function<bool(const QString& name)>& accept,
                                        const Limits& limits) {
    const PhotosModule* module = PhotosModule::get();
    QList<Entry> entries;
    if (!module || !module->readEntries(archive, accept, limits, &entries)) return std::nullopt;
    return entries;
}

} // namespace zr::ZipFiles
