/*
 * Hands zip work to PhotosModule and adds the checks around it: folders are packed into bytes in
 * memory, and archives are opened, read and closed through an opaque handle that Reader owns.
 * readEntries is built on Reader and filters the listing before it inflates anything. storedNames
 * goes another way and parses the archive's end record and central directory straight from the
 * file, without the module.
 */
#include "photos/zipfiles.h"

#include "app/filewrite.h"
#include "photos/photosmodule.h"

#include <QFile>
#include <QFileInfo>

namespace zr::ZipFiles {

std::optional<QByteArray> folderArchive(const QString& folder) {
    const PhotosModule* module = PhotosModule::get();
    QByteArray bytes;
    if (!module || !module->folderArchive(folder, &bytes)) return std::nullopt;
    return bytes;
}

std::optional<QString> writeFolderZip(const QString& folder, const QString& destination) {
    // The archive is complete in memory before the destination is touched, so a folder that cannot
    // be read leaves an existing file alone.
    const std::optional<QByteArray> bytes = folderArchive(folder);
    if (!bytes) return QStringLiteral("Les photos n'ont pas pu être lues pour l'archive.");
    return writeFileSafely(destination, *bytes);
}

Reader::Reader(const QString& archive) {
    // Without a module the handle stays null, which `ok()` reports as a failed opening.
    if (const PhotosModule* module = PhotosModule::get()) m_handle = module->openZip(archive, &m_entries);
}

Reader::~Reader() {
    // A non-null handle can only have come from the module, hence no null test on `get()` here.
    if (m_handle) PhotosModule::get()->closeZip(m_handle);
}

Read Reader::read(qsizetype index, qint64 maxBytes, QByteArray* bytes) const {
    bytes->clear();
    if (!m_handle || index < 0 || index >= m_entries.size()) return Read::refused;
    // The module's result is cast by number, so its values must keep the order of the enumerators
    // of `Read`.
    return Read(PhotosModule::get()->readZip(m_handle, index, maxBytes, bytes));
}

namespace {

// Reads a little-endian number, last byte first: 50 4B 05 06 gives 0x06054b50. The caller makes
// sure that `at + bytes` stays inside `b`.
quint64 little(const QByteArray& b, qsizetype at, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint64(uchar(b[at + i]));
    return v;
}

} // namespace

std::optional<QList<StoredName>> storedNames(const QString& archive) {
    // Only a plain file: a pipe would be waited on for ever.
    if (!QFileInfo(archive).isFile()) return std::nullopt;
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    // The end record is in the last 22 bytes, after a comment of at most 65 535 bytes.
    constexpr qint64 kEndBytes = 22;
    const qint64 tailStart = std::max<qint64>(0, size - kEndBytes - 0xffff);
    if (!file.seek(tailStart)) return std::nullopt;
    const QByteArray tail = file.read(size - tailStart);
    qsizetype end = -1;
    // Searching backwards takes the signature nearest the end of the file. Starting 22 bytes
    // before the end keeps every field read below inside `tail`; a shorter file never enters the
    // loop.
    for (qsizetype at = tail.size() - kEndBytes; at >= 0; --at)
        if (little(tail, at, 4) == 0x06054b50u) {
            end = at;
            break;
        }
    if (end < 0) return std::nullopt;
    quint64 count = little(tail, end + 10, 2);
    quint64 directoryBytes = little(tail, end + 12, 4);
    quint64 directoryStart = little(tail, end + 16, 4);
    // A field filled with ones means that the real value did not fit and stands in the ZIP64
    // record.
    if (count == 0xffff || directoryBytes == 0xffffffffu || directoryStart == 0xffffffffu) {
        // ZIP64: the locator just before the end record says where the larger record is.
        const qint64 locator = tailStart + end - 20;
        if (locator < 0 || !file.seek(locator)) return std::nullopt;
        const QByteArray loc = file.read(20);
        if (loc.size() != 20 || little(loc, 0, 4) != 0x07064b50u) return std::nullopt;
        const quint64 record = little(loc, 8, 8);
        // Bounding the offset by the file size first also keeps the cast to a signed number from
        // going negative.
        if (record > quint64(size) || !file.seek(qint64(record))) return std::nullopt;
        const QByteArray big = file.read(56);
        if (big.size() != 56 || little(big, 0, 4) != 0x06064b50u) return std::nullopt;
        count = little(big, 32, 8);
        directoryBytes = little(big, 40, 8);
        directoryStart = little(big, 48, 8);
    }
    // The start is compared with the size before the subtraction, which could otherwise wrap. With
    // a size of 1000 and a start of 900, a directory of 200 bytes is refused because only 100
    // remain.
    if (directoryBytes > quint64(kMaxDirectoryBytes) || directoryStart > quint64(size) ||
        directoryBytes > quint64(size) - directoryStart || !file.seek(qint64(directoryStart)))
        return std::nullopt;
    const QByteArray directory = file.read(qint64(directoryBytes));
    if (directory.size() != qsizetype(directoryBytes)) return std::nullopt;
    QList<StoredName> names;
    constexpr qsizetype kHeaderBytes = 46;
    qsizetype at = 0;
    // The announced count is only an upper bound: the walk also ends where the bytes run out or a
    // header signature is missing, and the names found so far are returned.
    while (quint64(names.size()) < count && at + kHeaderBytes <= directory.size() &&
           little(directory, at, 4) == 0x02014b50u) {
        const qsizetype nameBytes = qsizetype(little(directory, at + 28, 2));
        const qsizetype extraBytes = qsizetype(little(directory, at + 30, 2));
        const qsizetype commentBytes = qsizetype(little(directory, at + 32, 2));
        if (at + kHeaderBytes + nameBytes > directory.size()) break;
        names.append({directory.mid(at + kHeaderBytes, nameBytes), (little(directory, at + 8, 2) & 0x800) != 0});
        // The extra field and comment are not checked here; if they run past the end, the loop
        // condition stops the walk.
        at += kHeaderBytes + nameBytes + extraBytes + commentBytes;
    }
    return names;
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
        // Tested on the announced size, before the entry is inflated, so the bytes held never pass
        // the total.
        if (total + listed.declaredSize > limits.totalBytes) return std::nullopt;
        QByteArray bytes;
        // The announced size is the reading limit, so an entry that goes on beyond it comes back
        // as `partial` and fails the whole call.
        if (reader.read(i, listed.declaredSize, &bytes) != Read::whole) return std::nullopt;
        total += bytes.size();
        // Names are not made unique: "a/x.png" and "b/x.png" give two entries named "x.png".
        entries.append({name, bytes});
    }
    return entries;
}

} // namespace zr::ZipFiles
