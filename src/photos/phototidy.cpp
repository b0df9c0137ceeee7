// Cleaning up the bank (white backgrounds, empty margins) and writing the shipped HEIC set.

#include "app/filewrite.h"
#include "app/pngfile.h"
#include "photos/heic.h"
#include "photos/imageops.h"
#include "photos/photostore.h"
#include "photos/picturefile.h"
#include "photos/zipfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

namespace zr {

namespace {

// The photo files of the folder, in the listing's order; nothing when it cannot be listed.
QStringList photoFiles(const QString& folder) {
    // Unlike `count`, this lists files only, so a folder named like a photo is left out. The
    // listing is unsorted: `tidy` sorts it itself, and `exportBundle` takes it as it comes.
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists()) return out;
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names)
        if (PhotoStore::isPhotoFileName(name)) out.append(name);
    return out;
}

// Plain order of the characters' code points (capitals before small letters).
bool codePointLess(const QString& a, const QString& b) {
    // QString's own comparison goes by UTF-16 units, which places characters beyond U+FFFF before
    // those from U+E000 to U+FFFF. Comparing code points keeps the true order.
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
}

// The four corners opaque and near white.
bool whiteCorners(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull()) return false;
    const int w = rgba.width();
    const int h = rgba.height();
    const QPoint corners[4] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (const QPoint& c : corners) {
        const uchar* p = rgba.constScanLine(c.y()) + 4 * c.x();
        // Alpha must be at least 251 and the darkest of the three channels at least 240, so a pale
        // tint such as 255, 255, 230 fails. One failing corner is enough to leave the background
        // alone.
        if (p[3] <= 250 || std::min({p[0], p[1], p[2]}) <= 239) return false;
    }
    return true;
}

// Share of pixels with an alpha of 9 or more out of 255, so faint leftovers at the edges do not
// count as visible. An image with no pixels gives 0 rather than a division by zero.
double visibleFraction(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    qint64 visible = 0;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (row[4 * x + 3] >= 9) ++visible;
    }
    return double(visible) / double(std::max<qint64>(1, qint64(rgba.width()) * rgba.height()));
}

QByteArray pngOf(const QImage& image) {
    return encodePng(image, PngContent::photo);
}

} // namespace

QString PhotoStore::tidyBackupPath() const {
    // Placed beside the photo folder and not in it, so the backup is not among the files being
    // zipped.
    return QDir(QFileInfo(m_folder).absolutePath()).filePath(QStringLiteral("Photos-avant-nettoyage.zip"));
}

PhotoStore::Tidy PhotoStore::tidy(bool dryRun, const std::optional<QString>& backupTo) {
    Tidy result;
    QStringList files = photoFiles(m_folder);
    std::sort(files.begin(), files.end(), codePointLess);

    // A value from `exportArchive` is a failure message. An empty bank needs no backup, and a dry
    // run makes none.
    if (!dryRun && backupTo && !files.isEmpty()) {
        // Nothing changes when the backup cannot be made: the alert must not promise one.
        if (exportArchive(*backupTo)) {
            result.backupFailed = true;
            return result;
        }
    }

    const QDir dir(m_folder);
    for (const QString& name : files) {
        const QImage loaded = PictureFile::read(dir.filePath(name));
        if (loaded.isNull()) continue;
        QImage working = loaded;
        bool changed = false;

        if (whiteCorners(working)) {
            if (const std::optional<QImage> cleared = ImageOps::removeBackground(working, 5)) {
                const double fraction = visibleFraction(*cleared);
                // Guards against a bad removal: at 4 % or less nearly the whole picture was wiped
                // out, and at 93 % or more hardly anything was removed. In both cases the original
                // pixels go on to the trimming step.
                if (fraction > 0.04 && fraction < 0.93) {
                    ++result.whiteBackgrounds;
                    working = *cleared;
                    changed = true;
                }
            }
        }
        // Runs on the cleared picture when there is one, so margins that have just become
        // transparent are cut in the same pass. Such a file adds to both counters but appears once
        // in `names`.
        if (const std::optional<QImage> trimmed = ImageOps::trimTransparent(working)) {
            const double area = double(working.width()) * working.height();
            const double cut = 1.0 - double(trimmed->width()) * trimmed->height() / area;
            // Small trims are not worth rewriting the file: 1000 × 1000 cut to 970 × 970 loses
            // about 5.9 % of its area and is kept, while 950 × 950 loses 9.75 % and is trimmed.
            if (cut > 0.08) {
                ++result.trimmed;
                working = *trimmed;
                changed = true;
            }
        }
        if (!changed) continue;
        result.names.append(name);
        if (dryRun) continue;
        // Each file is replaced whole or not at all; a failure leaves it as it was, still counted.
        const QByteArray png = pngOf(working);
        if (png.isEmpty()) continue;
        if (std::optional<QString> refused = writeFile(name, png)) result.writeErrors.append(*refused);
    }

    if (!dryRun) {
        // Once after the loop, so later lookups drop the images and listing held from before the
        // clean-up.
        rescan();
    }
    return result;
}

PhotoStore::BundleExport PhotoStore::exportBundle(const QString& destination, int maxWidth, double quality) {
    BundleExport result;
    QDir().mkpath(destination);
    const QDir out(destination);
    const QDir dir(m_folder);
    for (const QString& name : photoFiles(m_folder)) {
        const QImage source = PictureFile::read(dir.filePath(name));
        if (source.isNull() || source.width() < 1 || maxWidth < 1) continue;
        // Narrower pictures are never enlarged. With a `maxWidth` of 800, a 1600 × 1200 photo
        // becomes 800 × 600 and a 500 wide one keeps its size.
        const int width = std::min(maxWidth, source.width());
        const int height = int(std::max<qint64>(1, qint64(source.height()) * width / source.width()));
        const QImage scaled =
            (width == source.width() && height == source.height())
                ? source.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                : source.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                      .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull()) continue;
        const QByteArray heic = Heic::encode(scaled, quality);
        if (heic.isEmpty()) continue;
        // Only the last extension is dropped, so "VX1000.front.png" becomes "VX1000.front.heic",
        // the form `bundledFile` looks for.
        const QString target = out.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".heic"));
        if (std::optional<QString> refused = writeFileSafely(target, heic)) {
            result.writeError = refused;
            // Files written earlier stay in place, and `count` and `bytes` cover just those. An
            // unreadable or unencodable photo, by contrast, is skipped and the export goes on.
            break;
        }
        ++result.count;
        const QFileInfo written(target);
        result.bytes += written.exists() ? written.size() : 0;
    }
    return result;
}

} // namespace zr
