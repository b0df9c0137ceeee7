/*
 * Checks that an open file is read whole or refused with a reason, never handed over in part. The
 * size is compared with the limit first, and a file whose content does not match its stated size
 * is refused as changed.
 */
#include "app/fileread.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zr::FileBytes;
using zr::readWholeFile;

namespace {

TEST(FileRead, ReadsExactlyTheFileWithinTheLimit) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 limit;
        FileBytes::Failure failure;
    };
    // The limit is inclusive: with 10, ten bytes pass and eleven are too large. The last case runs
    // to 3145733 bytes, no round number of blocks.
    const Case cases[] = {
        {"empty", "", 10, FileBytes::Failure::none},
        {"at the limit", "0123456789", 10, FileBytes::Failure::none},
        {"a byte over", "0123456789A", 10, FileBytes::Failure::tooLarge},
        {"large", QByteArray(3 * 1024 * 1024 + 5, 'z'), zr::kMaxReadSize, FileBytes::Failure::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        {
            // The inner scope closes the file, which flushes its buffer before the same path is
            // opened for reading.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const FileBytes read = readWholeFile(in, c.limit);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.size, c.bytes.size());
        // A refusal still reports the file's size, but its bytes are empty.
        EXPECT_EQ(read.bytes, read.ok() ? c.bytes : QByteArray());
    }
}

TEST(FileRead, AFileOverTheLimitIsRefusedBeforeAnythingIsRead) {
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("gros")));
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(zr::kMaxReadSize + 1)); // sparse: costs nothing on the disk
    big.seek(0);
    const FileBytes read = readWholeFile(big);
    EXPECT_EQ(read.failure, FileBytes::Failure::tooLarge);
    EXPECT_EQ(read.size, zr::kMaxReadSize + 1);
    // The position has not moved from the start, so the refusal came from the size alone.
    EXPECT_EQ(big.pos(), 0);
}

// A file whose size says nothing of what it holds (as the system's own files) is not taken.
TEST(FileRead, AFileLongerThanItsSizeIsRefused) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly) || status.size() != 0) GTEST_SKIP() << "no such file here";
    EXPECT_EQ(readWholeFile(status).failure, FileBytes::Failure::changed);
}

} // namespace
