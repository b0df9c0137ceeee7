/*
 * Runs the subject cutout on generated photos whose true outline is known, so each result can be
 * scored against the disc that was drawn. The same segmentation is reached both through
 * GrabCutCutout and through ImageOps::foreground, and an empty optional means that no subject was
 * found. The last test swaps the process-wide registration of the photos module, on which the
 * cutout and the zip functions both depend, and has to put it back before it ends.
 */
#include "app/module.h"
#include "photos/cutout.h"
#include "photos/imageops.h"
#include "photos/zipfiles.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace zr;

namespace {

struct Disc {
    double cx, cy, r;
    bool contains(int x, int y) const {
        // Measures from the pixel's centre, hence the 0.5. A disc of radius 0 at the origin
        // therefore contains no pixel, which gives a background-only photo.
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        return dx * dx + dy * dy <= r * r;
    }
};

// A reddish disc on a plain grey background, both with a little noise, as a product photo would be.
QImage discPhoto(int width, int height, const Disc& disc, unsigned seed = 7) {
    // A fixed seed makes the photo identical on every run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = disc.contains(x, y);
            // One value shifts all three channels together, so the noise changes brightness more
            // than hue. The channels stay between 28 and 212, within the range of a byte.
            const int n = noise(random);
            image.setPixel(x, y, inside ? qRgb(200 + n, 40 + n, 50 + n) : qRgb(190 + n, 190 + n, 185 + n));
        }
    return image;
}

// Intersection over union of the kept pixels (alpha 128 or more) and the disc.
double overlap(const QImage& cut, const Disc& disc) {
    qint64 both = 0, either = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            const bool kept = qAlpha(cut.pixel(x, y)) >= 128;
            const bool truth = disc.contains(x, y);
            both += kept && truth;
            either += kept || truth;
        }
    // With nothing kept and an empty disc there is no union to divide by; 0 makes the callers'
    // threshold fail.
    return either == 0 ? 0 : double(both) / double(either);
}

} // namespace

TEST(SubjectCutout, KeepsTheSubjectAndClearsTheRest) {
    const Disc disc{100, 75, 40};
    const QImage photo = discPhoto(200, 150, disc);
    const std::optional<QImage> cut = GrabCutCutout().cut(photo);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), photo.size());
    // Leaves room for differences along the edge, where a pixel may fall on either side.
    EXPECT_GT(overlap(*cut, disc), 0.9);
    // The subject keeps its own pixels; the background is fully transparent.
    EXPECT_EQ(cut->pixel(100, 75), photo.pixel(100, 75));
    EXPECT_EQ(qAlpha(cut->pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(cut->pixel(160, 20)), 0);
}

TEST(SubjectCutout, FindsNothingInAPlainPicture) {
    struct Case {
        const char* name;
        QImage image;
    };
    QImage transparent(120, 80, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    QImage plain(120, 80, QImage::Format_ARGB32);
    plain.fill(QColor(240, 240, 240));
    QImage tiny(6, 6, QImage::Format_ARGB32);
    tiny.fill(Qt::red);
    // Each of these must give an empty optional, not a fully transparent picture.
    const Case cases[] = {
        {"plain", plain},
        {"plain with noise", discPhoto(200, 150, Disc{0, 0, 0})},
        {"transparent", transparent},
        {"too small", tiny},
        {"empty", QImage()},
        {"a thin line", discPhoto(2000, 4, Disc{1000, 2, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(GrabCutCutout().cut(c.image));
    }
    EXPECT_FALSE(ImageOps::foreground(plain));
}

TEST(SubjectCutout, TransparentPixelsCountAsBackground) {
    // A disc already cut out once: only the disc remains.
    const Disc disc{60, 50, 30};
    // The loop below erases everything outside the disc, leaving alpha as well as colour to mark
    // the background.
    QImage photo = discPhoto(120, 100, disc);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            if (!disc.contains(x, y)) photo.setPixel(x, y, qRgba(0, 0, 0, 0));
    const std::optional<QImage> cut = GrabCutCutout().cut(photo);
    ASSERT_TRUE(cut);
    EXPECT_GT(overlap(*cut, disc), 0.9);
}

TEST(SubjectCutout, LargePicturesAreSegmentedScaledDownAndKeepTheirSize) {
    const Disc disc{1500, 1000, 600};
    const QImage photo = discPhoto(3000, 2000, disc);
    const std::optional<QImage> cut = ImageOps::foreground(photo);
    ASSERT_TRUE(cut);
    // The result has to come back at full size, since callers lay it over the original pixels.
    EXPECT_EQ(cut->size(), QSize(3000, 2000));
    EXPECT_GT(overlap(*cut, disc), 0.9);
}

TEST(SubjectCutout, RunsOnSeveralThreadsAtOnceWithTheSameResult) {
    const Disc disc{70, 60, 30};
    const QImage photo = discPhoto(140, 120, disc);
    // Computed alone, before any job starts, as the value that the parallel runs must match
    // exactly.
    const std::optional<QImage> reference = GrabCutCutout().cut(photo);
    ASSERT_TRUE(reference);

    std::vector<std::future<std::optional<QImage>>> jobs;
    // The async policy forces separate threads; the default one could defer each job until get()
    // and run them one after another. Each lambda holds its own QImage handle.
    for (int i = 0; i < 4; ++i)
        jobs.push_back(std::async(std::launch::async, [photo] { return ImageOps::foreground(photo); }));
    for (auto& job : jobs) {
        const std::optional<QImage> cut = job.get();
        // Stops before an empty optional is dereferenced. Leaving early still waits for the other
        // jobs, because futures from std::async block when destroyed.
        ASSERT_TRUE(cut);
        EXPECT_EQ(*cut, *reference);
    }
}

// Without its module (not found, or built for another version) the photo tools find no subject and
// make or read no zip, and say so where they speak; with it back, they work again.
TEST(PhotosModule, WithoutItTheToolsGiveNothingAndTheirUsualMessage) {
    const QImage photo = discPhoto(200, 150, {100, 75, 40});
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString zip = dir.filePath(QStringLiteral("photos.zip"));
    const auto acceptAll = [](const QString&) { return true; };

    // A provider that returns null stands for a module that cannot be loaded. The checks from here
    // to the restoring call use EXPECT, so a failure cannot return early and leave later tests
    // without the module.
    Module::registerBuiltIn(QStringLiteral("photos"), [](int) -> const void* { return nullptr; });
    EXPECT_FALSE(GrabCutCutout().cut(photo));
    EXPECT_FALSE(ZipFiles::folderArchive(dir.path()));
    EXPECT_EQ(ZipFiles::writeFolderZip(dir.path(), zip),
              QStringLiteral("Les photos n'ont pas pu être lues pour l'archive."));
    // A failed write must not leave a partial archive behind.
    EXPECT_FALSE(QFile::exists(zip));

    // Registering null removes the override, and the same calls work again.
    Module::registerBuiltIn(QStringLiteral("photos"), nullptr);
    EXPECT_TRUE(GrabCutCutout().cut(photo));
    // The function returns an error message, so nullopt means success, even though no photo was
    // put in the folder.
    EXPECT_EQ(ZipFiles::writeFolderZip(dir.path(), zip), std::nullopt);
    EXPECT_TRUE(ZipFiles::readEntries(zip, acceptAll));
}
