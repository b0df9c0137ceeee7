/*
 * Exercises the photo store's bulk clean-up and its HEIC export on real files in a temporary bank.
 * The clean-up tests share one fixture, which gives each test a fresh folder of pictures lying on
 * either side of the clean-up's limits. They compare folder digests and the store's revision
 * before and after a run to prove what changed and what did not. The export tests build their own
 * banks, export them, then read the HEIC files back to check size, colour and transparency.
 */
#include "app/filewrite.h"
#include "photos/heic.h"
#include "photos/photo_fixtures.h"
#include "photos/photostore.h"
#include "photos/zipfiles.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// A white picture with a red rectangle on it.
QImage onWhite(QSize size, QRect subject) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(subject, QColor(200, 20, 20));
    return image;
}

// An opaque blue picture whose `columns` leftmost columns are transparent.
QImage transparentLeft(int columns) {
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(QColor(20, 60, 200));
    QPainter p(&image);
    // Source mode replaces the pixels. Under the default source-over mode, painting with a
    // transparent colour would leave the blue as it was.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(0, 0, columns, 100, Qt::transparent);
    return image;
}

class TidyBank : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so a run that rewrites photos cannot affect
    // the next one.
    TempBank bank;
    void SetUp() override {
        put(u"White.front.png"_qs, onWhite({200, 100}, {50, 25, 100, 50}));         // cleared, then trimmed
        put(u"Border10.rear.png"_qs, transparentLeft(10));                          // trimmed
        put(u"Border5.rear.png"_qs, transparentLeft(5));                            // left alone
        // 17 × 17 is 289 of 10,000 pixels, or 2.89 %: too small a subject for the white to be
        // cleared.
        put(u"Logo.front.png"_qs, onWhite({100, 100}, {40, 40, 17, 17}));           // 3 % left: alone
        // 98 × 97 is 9,506 of 10,000 pixels, or 95.06 %: too large a subject for the white to be
        // cleared.
        put(u"Full.front.png"_qs, onWhite({100, 100}, {1, 1, 98, 97}));             // 95 % left: alone
        put(u"Another.rear.png"_qs, onWhite({100, 100}, {10, 10, 60, 60}));         // cleared, trimmed
        writeBytes(bank.photo(u"notes.png"_qs), "not a photo name");
    }
    void put(const QString& name, const QImage& image) { writeBytes(bank.photo(name), pngBytes(image)); }
    // Reads the file from disk rather than through the store, so a cached image cannot hide what
    // was really written.
    QImage load(const QString& name) const { return QImage(bank.photo(name)); }
};

} // namespace

TEST_F(TidyBank, DryRunFindsTheCandidatesAndTouchesNothing) {
    const QMap<QString, QByteArray> before = folderDigest(bank.root.path());
    const int revision = bank.store.revision();
    // A backup path is passed even though this is a dry run, so that the last check can show that
    // no archive is created.
    const PhotoStore::Tidy result = bank.store.tidy(true, bank.store.tidyBackupPath());
    EXPECT_EQ(result.whiteBackgrounds, 2);
    // Border10 is trimmed without any white being cleared, hence three trimmed for two white
    // backgrounds.
    EXPECT_EQ(result.trimmed, 3);
    // Code-point order: capitals first.
    EXPECT_EQ(result.names, (QStringList{u"Another.rear.png"_qs, u"Border10.rear.png"_qs, u"White.front.png"_qs}));
    EXPECT_FALSE(result.backupFailed);
    EXPECT_EQ(folderDigest(bank.root.path()), before);
    EXPECT_EQ(bank.store.revision(), revision);
    EXPECT_FALSE(QFileInfo::exists(bank.store.tidyBackupPath()));
}

TEST_F(TidyBank, RealRunBacksUpThenCleansEachFile) {
    // Keyed by bare file name, which lets the same map be checked against the archive's entry
    // names further down.
    const QMap<QString, QByteArray> before = folderDigest(bank.folder);
    const DeviceSpec white = [] {
        DeviceSpec s;
        s.id = u"White"_qs;
        return s;
    }();
    // This read must come before the clean-up: it puts the 200 × 100 picture in the cache, without
    // which the later size check could not reveal a stale image.
    ASSERT_FALSE(bank.store.image(white, PhotoStore::Side::front).isNull()); // cached
    const int revision = bank.store.revision();
    const QString backup = bank.store.tidyBackupPath();
    EXPECT_EQ(backup, QDir(bank.support).filePath(u"Photos-avant-nettoyage.zip"_qs));

    const PhotoStore::Tidy result = bank.store.tidy(false, backup);
    EXPECT_EQ(result.names.size(), 3);
    // One step for the whole run, not one for each of the three rewritten files.
    EXPECT_EQ(bank.store.revision(), revision + 1);

    const QImage cleaned = load(u"White.front.png"_qs);
    EXPECT_EQ(cleaned.size(), QSize(100, 50));
    // The trim moves the subject's corner from (50, 25) to (0, 0), so this is the middle of the
    // red rectangle, which must stay opaque.
    EXPECT_EQ(qAlpha(cleaned.pixel(50, 25)), 255);
    EXPECT_EQ(load(u"Border10.rear.png"_qs).size(), QSize(90, 100));
    EXPECT_EQ(load(u"Border5.rear.png"_qs).size(), QSize(100, 100));
    // The cache was emptied: the store sees the cleaned photo.
    EXPECT_EQ(bank.store.image(white, PhotoStore::Side::front).size(), QSize(100, 50));
    for (const char* untouched : {"Logo.front.png", "Full.front.png", "Border5.rear.png", "notes.png"}) {
        SCOPED_TRACE(untouched);
        EXPECT_EQ(folderDigest(bank.folder).value(QString::fromUtf8(untouched)), before.value(QString::fromUtf8(untouched)));
    }

    // The backup holds the photos as they were.
    const auto entries = ZipFiles::readEntries(backup, [](const QString&) { return true; });
    ASSERT_TRUE(entries);
    // The backup covers the whole folder, including the photos left alone and notes.png, not just
    // the three that change.
    EXPECT_EQ(entries->size(), before.size());
    for (const ZipFiles::Entry& e : *entries)
        EXPECT_EQ(QCryptographicHash::hash(e.bytes, QCryptographicHash::Sha256), before.value(e.name)) << e.name.toStdString();

    // A second run finds nothing left to do.
    EXPECT_TRUE(bank.store.tidy(true).names.isEmpty());
}

TEST_F(TidyBank, FailedBackupStopsBeforeAnyPhotoChanges) {
    const QMap<QString, QByteArray> before = folderDigest(bank.root.path());
    const int revision = bank.store.revision();
    PhotoStore::Tidy result;
    {
        // The inner block confines the fault to the clean-up call; the guard is gone before the
        // digests are taken.
        writefault::Guard full({writefault::At::Write, 10});
        result = bank.store.tidy(false, bank.store.tidyBackupPath());
    }
    EXPECT_TRUE(result.backupFailed);
    EXPECT_TRUE(result.names.isEmpty());
    EXPECT_EQ(folderDigest(bank.root.path()), before);
    EXPECT_EQ(bank.store.revision(), revision);
}

TEST_F(TidyBank, RealRunWithoutBackupStillCleans) {
    // With no path given, the run goes ahead without a backup and does not count that as a
    // failure.
    const PhotoStore::Tidy result = bank.store.tidy(false);
    EXPECT_EQ(result.names.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(bank.store.tidyBackupPath()));
    EXPECT_EQ(load(u"Another.rear.png"_qs).size(), QSize(60, 60));
}

TEST(ShippedExport, WritesHeicFilesAtMostMaxWidthWide) {
    TempBank bank;
    writeBytes(bank.photo(u"Narrow.front.png"_qs), pngBytes(plainPicture(800, 300)));
    writeBytes(bank.photo(u"Wide.rear.png"_qs), pngBytes(plainPicture(2000, 1000, Qt::red)));
    writeBytes(bank.photo(u"Broken.front.png"_qs), "pas une image");
    writeBytes(bank.photo(u"other.png"_qs), pngBytes(plainPicture(10, 10)));
    const QString out = bank.elsewhere(u"Bundled/deeper"_qs);

    const PhotoStore::BundleExport result = bank.store.exportBundle(out, 1100, 0.8);
    // Only Narrow and Wide count: Broken has a valid name but unreadable content, and other.png is
    // a readable picture without a side in its name.
    EXPECT_EQ(result.count, 2);
    const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{u"Narrow.front.heic"_qs, u"Wide.rear.heic"_qs}));
    qint64 bytes = 0;
    for (const QString& name : written)
        bytes += QFileInfo(QDir(out).filePath(name)).size();
    // The reported total must match the sizes on disk, not those of the source PNGs.
    EXPECT_EQ(result.bytes, bytes);
    EXPECT_GT(bytes, 0);
    EXPECT_EQ(Heic::read(QDir(out).filePath(u"Narrow.front.heic"_qs)).size(), QSize(800, 300));
    const QImage wide = Heic::read(QDir(out).filePath(u"Wide.rear.heic"_qs));
    // 2000 × 1000 scaled to a width of 1100 gives a height of 1000 × 1100 / 2000 = 550. Narrow, at
    // 800, is below the maximum and is not enlarged.
    ASSERT_EQ(wide.size(), QSize(1100, 550));
    const QColor centre = wide.pixelColor(550, 275);
    // HEIC compression is lossy here, so the red is checked within bounds rather than exactly.
    EXPECT_GT(centre.red(), 230);
    EXPECT_LT(centre.green(), 30);

    // A maximum width below 1 writes nothing.
    const PhotoStore::BundleExport none = bank.store.exportBundle(bank.elsewhere(u"None"_qs), 0, 0.8);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.bytes, 0);
}

TEST(ShippedExport, KeepsTransparency) {
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The painter is a temporary, so painting has ended by the time the image is encoded. The
    // green covers columns 16 to 47.
    QPainter(&image).fillRect(16, 0, 32, 32, Qt::green);
    const QImage back = Heic::read(QString()); // a null path gives nothing
    EXPECT_TRUE(back.isNull());
    TempBank bank;
    writeBytes(bank.photo(u"Cut.front.png"_qs), pngBytes(image));
    ASSERT_EQ(bank.store.exportBundle(bank.elsewhere(u"B"_qs), 1100, 0.9).count, 1);
    const QImage read = Heic::read(bank.elsewhere(u"B/Cut.front.heic"_qs)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), QSize(64, 32));
    // Column 2 lies in the transparent margin and column 32 inside the green, both well away from
    // the edges, where compression could blur the alpha.
    EXPECT_LT(qAlpha(read.pixel(2, 16)), 10);
    EXPECT_GT(qAlpha(read.pixel(32, 16)), 245);
}
