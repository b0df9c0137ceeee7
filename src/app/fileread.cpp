/*
 * Reads an open file whole, up to a limit, and gives either all its bytes or the reason there are
 * none.
 */
#include "app/fileread.h"

#include <QFile>

namespace zr {

FileBytes readWholeFile(QFile& file, qint64 limit) {
    FileBytes out;
    out.size = file.size();
    if (out.size > limit) {
        out.failure = FileBytes::Failure::tooLarge;
        return out;
    }
    out.bytes = QByteArray(qsizetype(out.size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < out.size) {
        const qint64 n = file.read(out.bytes.data() + done, out.size - done);
        if (n <= 0) break;
        done += n;
    }
    // Used to try one byte past the expected end: getting one means the file grew since its size
    // was taken.
    char more = 0;
    if (file.error() != QFileDevice::NoError)
        out.failure = FileBytes::Failure::unreadable;
    else if (done != out.size || file.read(&more, 1) != 0)
        out.failure = FileBytes::Failure::changed;
    if (!out.ok()) out.bytes.clear();
    return out;
}

} // namespace zr
