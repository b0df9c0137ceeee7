#pragma once

// Reading a whole file the program keeps (a project, the user's lists) in bounded memory: exactly
// the open file's size is read, checked against a limit before anything is allocated.

#include <QByteArray>
#include <QtGlobal>

class QFile;

namespace zr {

// No real project or list comes near: the large show of the benchmarks is about 2 MB.
constexpr qint64 kMaxReadSize = 64ll * 1024 * 1024;

struct FileBytes {
    enum class Failure { none, tooLarge, unreadable, changed };
    QByteArray bytes;
    Failure failure = Failure::none;
    qint64 size = 0; // the open file's size
    bool ok() const { return failure == Failure::none; }
};

// Reads all of an open file: refused when it is larger than `limit`, when the system fails to read
// it, or when it grows or shrinks while it is read.
FileBytes readWholeFile(QFile& file, qint64 limit = kMaxReadSize);

} // namespace zr
