#pragma once

// Zip archives of the photo bank, made and read in process with libzip. Nothing here unpacks an
// entry by its path: the reader hands back names and bytes, and the caller decides where they go.

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>

namespace zr::ZipFiles {

// A plain zip of the regular files found directly in `folder` (no sub-folder, no link), each at the
// archive's top level under its own name. Pictures that are compressed already are stored, other
// files deflated. A missing or empty folder gives a valid empty archive. Nothing on failure.
std::optional<QByteArray> flatArchive(const QString& folder);

// Writes that archive to `destination` through the program's one safe way of writing a file, so a
// failed export never harms the previous archive. Nothing on success, else a French sentence.
std::optional<QString> writeFlatZip(const QString& folder, const QString& destination);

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
