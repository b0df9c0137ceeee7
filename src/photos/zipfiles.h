#pragma once

// Zip archives of the photo bank, made and read in process with libzip. Nothing here unpacks an
// entry by its path: the reader hands back names and bytes, and the caller decides where they go.

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace zr::ZipFiles {

// A zip of everything in `folder`: its regular files, each under its path relative to the folder
// ("A.front.png", "anciennes/B.rear.png"), and its sub-folders, at any depth. Links are left out
// (what they point to is not the folder's). Pictures that are compressed already are stored, other
// files deflated. A missing or empty folder gives a valid empty archive. Nothing on failure.
std::optional<QByteArray> folderArchive(const QString& folder);

// Writes that archive to `destination` through the program's one safe way of writing a file, so a
// failed export never harms the previous archive. Nothing on success, else a French sentence.
std::optional<QString> writeFolderZip(const QString& folder, const QString& destination);

// One entry as the archive's central directory lists it, before anything is inflated.
struct Listed {
    QString path;             // the entry's path inside the archive, as stored
    qint64 declaredSize = -1; // the uncompressed size it announces; -1 when it announces none
    bool folder = false;      // a folder entry, or a path ending in "/" or "\"
    bool link = false;        // a symbolic link
    bool encrypted = false;
    bool supported = true; // its compression method can be inflated here
};

// How reading an entry ended.
enum class Read {
    whole,   // every byte, exactly the announced size, checksum right
    partial, // the first `maxBytes` bytes: the entry goes on
    damaged, // the data is not what the archive says (broken stream, wrong checksum, wrong size)
    refused, // not readable here (encrypted, unknown compression)
};

// An archive opened once and read entry by entry, in any order. One thread at a time.
class Reader {
public:
    // Only a plain file is opened (a pipe would be waited on for ever); `ok()` is false when the
    // file cannot be opened or is not a consistent zip.
    explicit Reader(const QString& archive);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool ok() const { return m_handle != nullptr; }
    const QList<Listed>& entries() const { return m_entries; }
    // At most `maxBytes` bytes of entry `index`, from its start, into `bytes`.
    Read read(qsizetype index, qint64 maxBytes, QByteArray* bytes) const;

private:
    void* m_handle = nullptr;
    QList<Listed> m_entries;
};

// An entry's name as the archive's central directory stores it, byte for byte, with its "UTF-8" flag.
struct StoredName {
    QByteArray bytes;
    bool utf8 = false;
};

// The names of the central directory, in its order, read here rather than by libzip: libzip refuses
// a whole archive for a name it finds wrong (not UTF-8 although flagged so, twice the same) without
// saying which, and lists a name holding a NUL with spaces in its place. Reads at most the directory
// the archive announces, within kMaxDirectoryBytes; nothing when none is found.
constexpr qint64 kMaxDirectoryBytes = qint64(256) << 20;
std::optional<QList<StoredName>> storedNames(const QString& archive);

struct Entry {
    QString name;     // the last component of the entry's path (split on "/" and "\")
    QByteArray bytes; // the whole uncompressed content
};

struct Limits {
    qint64 entryBytes = qint64(64) << 20; // a larger entry is skipped
    qint64 totalBytes = qint64(1) << 30;  // more than this in all: the archive is refused
};

// The entries of the archive whose last name component `accept` takes, read whole, in archive
// order. Folders, symbolic links, encrypted entries, entries with an empty name and entries over
// the size limit are skipped. Nothing when the archive cannot be opened or an entry taken cannot be
// read to its end (a damaged or truncated archive), or when the total passes its limit.
std::optional<QList<Entry>> readEntries(const QString& archive,
                                        const std::function<bool(const QString& name)>& accept,
                                        const Limits& limits = {});

// The last component of an entry path, "/" and "\" both counting as separators.
inline QString lastComponent(const QString& entryPath) {
    const qsizetype slash =
        std::max(entryPath.lastIndexOf(QLatin1Char('/')), entryPath.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? entryPath : entryPath.mid(slash + 1);
}

} // namespace zr::ZipFiles
