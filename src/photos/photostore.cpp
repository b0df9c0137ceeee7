/*
 * Finds, stores and removes photographs on disk, going from a model identifier and a side to a
 * file name, then a path, then a decoded image. Lookups pass through two layers in memory: decoded
 * images keyed by the user's file path, and a listing of both folders read on first need. `set`
 * brings a picture to one fixed pixel form, encodes it as PNG and writes the file, then corrects
 * those layers and announces the change through `bump`. That order matters, since a listener may
 * look the photo up again as soon as the signal arrives.
 */
#include "photos/photostore.h"
#include "app/pngfile.h"

#include "app/app.h"
#include "app/filewrite.h"
#include "photos/heic.h"
#include "photos/picturefile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstring>

namespace zr {

namespace {

QString fileName(const QString& stem, PhotoStore::Side side, const char* extension) {
    return stem + QLatin1Char('.') + PhotoStore::sideName(side) + QLatin1Char('.') + QLatin1String(extension);
}

// Any format Qt reads; photos are drawn often, so they are kept premultiplied.
QImage readImage(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return QImage();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The image as the bank stores it: `width` × `height`, 8-bit RGBA premultiplied, untagged sRGB,
// with no text or other metadata carried over from the source.
QImage bankBitmap(const QImage& image, int width, int height) {
    QImage scaled = (width == image.width() && height == image.height())
                        ? image
                        : image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return QImage();
    // The result carries no colour tag, so a tagged picture in another space has to be converted
    // here or its colours would shift. An invalid space means an untagged picture, whose values
    // are taken as sRGB already.
    const QColorSpace space = scaled.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        scaled.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        if (scaled.isNull()) return QImage();
    }
    const QImage converted = scaled.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Copying only the pixels into a fresh image is what leaves text and profile behind. The copy
    // goes row by row because two images may pad their lines differently, and the size check above
    // it keeps each row within both buffers.
    QImage bitmap(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (converted.isNull() || bitmap.isNull() || converted.size() != bitmap.size()) return QImage();
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.scanLine(y), converted.constScanLine(y), size_t(width) * 4);
    return bitmap;
}

} // namespace

PhotoStore::PhotoStore(const QString& folder, const QString& bundleFolder, QObject* parent)
    : QObject(parent), m_folder(folder.isEmpty() ? defaultFolder() : folder),
      m_bundleFolder(bundleFolder.isEmpty() ? defaultBundleFolder() : bundleFolder) {
    // An import the program was killed in the middle of is finished (or undone) before the bank is read.
    PhotoArchive::recover(m_folder);
}

PhotoStore& PhotoStore::shared() {
    // Built at the first call and never deleted, so references to it stay valid while other static
    // objects are torn down at exit.
    static PhotoStore* store = new PhotoStore();
    return *store;
}

QString PhotoStore::sideName(Side side) {
    return side == Side::rear ? QStringLiteral("rear") : QStringLiteral("front");
}

// Works on whole graphemes so that a letter keeps its combining accents and an emoji of several
// code points becomes a single "-". "VX1000 Pro" gives "VX1000-Pro", and "a/b" gives "a-b".
// Distinct identifiers can therefore share a stem: "a/b" and "a b" name the same files.
QString PhotoStore::stem(const QString& id) {
    QString out;
    out.reserve(id.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, id);
    qsizetype start = 0;
    while (start < id.size()) {
        qsizetype end = graphemes.toNextBoundary();
        // The finder answers -1 when it has no further boundary; taking the rest of the text then
        // guarantees that the loop advances and ends.
        if (end <= start || end > id.size()) end = id.size();
        const QStringView grapheme = QStringView(id).mid(start, end - start);
        char32_t first = grapheme.front().unicode();
        // A character beyond U+FFFF is stored as two units, and its class can only be asked of the
        // joined code point; a lone half would count as neither letter nor number.
        if (grapheme.size() > 1 && grapheme[0].isHighSurrogate() && grapheme[1].isLowSurrogate())
            first = QChar::surrogateToUcs4(grapheme[0], grapheme[1]);
        if (QChar::isLetterOrNumber(first))
            out += grapheme;
        else
            out += QLatin1Char('-');
        start = end;
    }
    return out;
}

std::optional<QString> PhotoStore::fileStem(const QString& id) {
    QString s = stem(id);
    // A grapheme that starts with a letter may still carry other characters (a prepended letter
    // followed by "/", for one): such a name cannot be a plain file name.
    if (s.contains(QLatin1Char('/')) || s.contains(QChar(u'\0'))) return std::nullopt;
    // The limit is in bytes, not characters: 150 letters "é" take 300 bytes in UTF-8 and are
    // refused, while 150 letters "e" pass.
    if (s.toUtf8().size() > kMaxStemBytes) return std::nullopt;
    return s;
}

QString PhotoStore::defaultFolder() {
    return QDir(supportFolderPath()).filePath(QStringLiteral("Photos"));
}

QString PhotoStore::defaultBundleFolder() {
    // The executable's folder is known only once the application object exists. A store built
    // earlier without an explicit bundle folder keeps an empty one, and `bundledFile` then answers
    // nothing.
    if (!QCoreApplication::instance()) return QString();
    const QDir program(QCoreApplication::applicationDirPath());
    const QStringList candidates = {program.filePath(QStringLiteral("BundledPhotos")),
                                    program.filePath(QStringLiteral("../share/zelvar-rack/BundledPhotos"))};
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isDir()) return QDir::cleanPath(candidate);
    return QString();
}

std::optional<QString> PhotoStore::userFileName(const DeviceSpec& spec, Side side) {
    const std::optional<QString> s = fileStem(spec.id);
    if (!s) return std::nullopt;
    return fileName(*s, side, "png");
}

std::optional<QString> PhotoStore::userFile(const DeviceSpec& spec, Side side) const {
    const std::optional<QString> name = userFileName(spec, side);
    if (!name) return std::nullopt;
    return m_folder + QLatin1Char('/') + *name;
}

std::optional<QString> PhotoStore::bundledFile(const DeviceSpec& spec, Side side) const {
    if (m_bundleFolder.isEmpty()) return std::nullopt;
    const std::optional<QString> s = fileStem(spec.id);
    if (!s) return std::nullopt;
    return m_bundleFolder + QLatin1Char('/') + fileName(*s, side, "heic");
}

namespace {

QSet<QString> entryNames(const QString& folder) {
    // QDir takes an empty path as the current directory, whose entries would otherwise be listed
    // as shipped photos.
    if (folder.isEmpty()) return {};
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return QSet<QString>(names.cbegin(), names.cend());
}

} // namespace

const PhotoStore::Index& PhotoStore::index() const {
    if (!m_index) m_index = Index{entryNames(m_folder), entryNames(m_bundleFolder)};
    return *m_index;
}

void PhotoStore::rescan() {
    // The caches are emptied before the signal, so that views redrawing in response read the
    // folders again.
    clearCache();
    bump();
}

QImage PhotoStore::image(const DeviceSpec& spec, Side side) const {
    const std::optional<QString> path = userFile(spec, side);
    if (!path) return QImage();
    // A stored entry without an image is a known miss, returned as a null image without reaching
    // the index. The key is the user's path even when the picture came from the shipped folder.
    const auto hit = m_cache.constFind(*path);
    if (hit != m_cache.constEnd()) return hit->value_or(QImage());

    // Only files the folders hold are read: a missing name would send the reader looking for the
    // same name with every other suffix it knows.
    const Index& names = index();
    QImage found;
    if (names.user.contains(QFileInfo(*path).fileName())) found = readImage(*path);
    // Also reached when the user's file exists but cannot be decoded: the shipped photo then
    // stands in for it.
    if (found.isNull()) {
        const std::optional<QString> shipped = bundledFile(spec, side);
        if (shipped && names.bundled.contains(QFileInfo(*shipped).fileName())) {
            found = Heic::read(*shipped);
            if (!found.isNull()) found = found.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    m_cache.insert(*path, found.isNull() ? std::nullopt : std::optional<QImage>(found));
    return found;
}

bool PhotoStore::set(const QImage& image, const DeviceSpec& spec, Side side) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) return false;
    const std::optional<QString> path = userFile(spec, side);
    if (!path) return false;

    const int width = std::min(image.width(), kMaxWidth);
    // Keeps the proportions, rounding down: 4000 × 3000 becomes 1600 × 1200. A very flat picture
    // such as 10000 × 3 would come to 0 rows, hence the minimum of 1. The product is taken in 64
    // bits because it can exceed an int.
    const int height = int(std::max<qint64>(1, qint64(image.height()) * width / image.width()));
    const QImage bitmap = bankBitmap(image, width, height);
    if (bitmap.isNull()) return false;

    const QByteArray png = encodePng(bitmap, PngContent::photo);
    if (png.isEmpty() || !QDir().mkpath(m_folder)) return false;

    // A value returned here is the reason of a failure. The cache and index are still untouched at
    // this point, so they keep matching the folder.
    if (writeFileSafely(*path, png)) return false;

    m_cache.remove(*path);
    // An index not read yet needs no correction, since its first reading will find the new file.
    if (m_index) m_index->user.insert(QFileInfo(*path).fileName());
    bump();
    return true;
}

void PhotoStore::remove(const DeviceSpec& spec, Side side) {
    if (const std::optional<QString> path = userFile(spec, side)) {
        const bool removed = QFile::remove(*path);
        m_cache.remove(*path);
        // A file that could not be deleted stays in the index, so the next lookup reads it again.
        // A file that was already gone is dropped from it, and lookups move on to the shipped
        // photo.
        if (m_index && (removed || !QFileInfo::exists(*path))) m_index->user.remove(QFileInfo(*path).fileName());
    }
    bump();
}

QString PhotoStore::chooseMessage(const DeviceSpec& spec, Side side) {
    return (side == Side::rear ? QStringLiteral("Face arrière") : QStringLiteral("Façade")) +
           QStringLiteral(" de ") + spec.displayName() + QStringLiteral(", vue de face de préférence");
}

void PhotoStore::choose(const DeviceSpec& spec, Side side) {
    const QString message = chooseMessage(spec, side);
    std::optional<QString> path;
    if (m_chooser) {
        path = m_chooser(message);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(nullptr, message, QString(), PictureFile::openFilter());
        if (!chosen.isEmpty()) path = chosen;
    }
    // Only a plain file: the HEIC decoder never returns on a folder.
    if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) return;
    QImage picture = readImage(*path);
    // Qt's reader goes first, whatever the extension; the HEIC decoder only gets what Qt could not
    // open.
    if (picture.isNull()) picture = Heic::read(*path);
    if (picture.isNull()) return;
    set(picture, spec, side);
}

int PhotoStore::count() const {
    const QDir dir(m_folder);
    if (!dir.exists()) return 0;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Only the ending is tested, so a "notes.png" with no side in its name is counted too, unlike
    // with `isPhotoFileName`.
    return int(std::count_if(names.cbegin(), names.cend(),
                             [](const QString& name) { return name.endsWith(QLatin1String(".png")); }));
}

QByteArray PhotoStore::encodedPhoto(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) return QByteArray();
    // Same size rule as in `set`, so that bytes prepared on another thread and handed to
    // `storeEncoded` match what `set` would have written.
    const int width = std::min(image.width(), kMaxWidth);
    const int height = int(std::max<qint64>(1, qint64(image.height()) * width / image.width()));
    const QImage bitmap = bankBitmap(image, width, height);
    if (bitmap.isNull()) return QByteArray();
    return encodePng(bitmap, PngContent::photo);
}

bool PhotoStore::setEncoded(const QByteArray& png, const DeviceSpec& spec, Side side) {
    // The optional holds a refusal, so an empty one means success and the test is inverted.
    return !storeEncoded(png, spec, side).has_value();
}

std::optional<QString> PhotoStore::storeEncoded(const QByteArray& png, const DeviceSpec& spec, Side side) {
    const std::optional<QString> path = userFile(spec, side);
    if (!path) return QStringLiteral("Ce nom de fichier ne convient pas à la banque de photos.");
    if (png.isEmpty()) return QStringLiteral("L'image n'a pas pu être encodée.");
    if (std::optional<QString> failure = writeFile(QFileInfo(*path).fileName(), png)) return failure;
    m_cache.remove(*path);
    bump();
    return std::nullopt;
}

void PhotoStore::bump() {
    // The number goes up before the signal, so a slot called directly already reads the new
    // revision.
    ++m_revision;
    emit changed();
}

} // namespace zr
