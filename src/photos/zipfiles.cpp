#include "photos/zipfiles.h"

#include "app/filewrite.h"
#include "photos/photosmodule.h"

namespace zr::ZipFiles {

std::optional<QByteArray> folderArchive(const QString& folder) {
    const PhotosModule* module = PhotosModule::get();
    QByteArray bytes;
    if (!module || !module->folderArchive(folder, &bytes)) return std::nullopt;
    return bytes;
}

std::optional<QString> writeFolderZip(const QString& folder, const QString& destination) {
    const std::optional<QByteArray> bytes = folderArchive(folder);
    if (!bytes) return QStringLiteral("Les photos n'ont pas pu être lues pour l'archive.");
    return writeFileSafely(destination, *bytes);
}

Reader::Reader(const QString& archive) {
    if (const PhotosModule* module = PhotosModule::get()) m_handle = module->openZip(archive, &m_entries);
}

Reader::~Reader() {
    if (m_handle) PhotosModule::get()->closeZip(m_handle);
}

Read Reader::read(qsizetype index, qint64 maxBytes, QByteArray* bytes) const {
    bytes->clear();
    if (!m_handle || index < 0 || index >= m_entries.size()) return Read::refused;
    return Read(PhotosModule::get()->readZip(m_handle, index, maxBytes, bytes));
}

std::optional<QList<Entry>> readEntries(const QString& archive,
                                        const std::function<bool(const QString& name)>& accept,
                                        const Limits& limits) {
    const Reader reader(archive);
    if (!reader.ok()) return std::nullopt;
    QList<Entry> entries;
    qint64 total = 0;
    for (qsizetype i = 0; i < reader.entries().size(); ++i) {
        const Listed& listed = reader.entries().at(i);
        if (listed.folder || listed.link || listed.encrypted) continue;
        const QString name = lastComponent(listed.path);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || !accept(name)) continue;
        if (listed.declaredSize < 0 || listed.declaredSize > limits.entryBytes) continue;
        if (total + listed.declaredSize > limits.totalBytes) return std::nullopt;
        QByteArray bytes;
        if (reader.read(i, listed.declaredSize, &bytes) != Read::whole) return std::nullopt;
        total += bytes.size();
        entries.append({name, bytes});
    }
    return entries;
}

} // namespace zr::ZipFiles
