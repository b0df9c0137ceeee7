/*
 * Keeps photos, their opacity and their scaled copies in three hashes that are emptied together
 * when the source's revision changes. scaled() and isOpaque() both begin with photo(), which calls
 * sync() first, so a new revision takes effect before their own hashes are consulted. A cached
 * answer therefore belongs to the current revision.
 */
#include "elevation/facepictures.h"

#include "model/numbers.h"

namespace zr {

namespace {

// Enough for every device of several tall racks at two or three zoom levels; past it the kept
// scalings are dropped and made again as they are drawn.
constexpr qsizetype kMaxScaled = 2048;

// The scan reads QRgb values, so an image in another format is converted to 32 bits first.
bool allOpaque(const QImage& image) {
    const QImage argb =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
            ? image
            : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

} // namespace

FacePictures::FacePictures(const PhotoStore& store)
    : FacePictures(
          [&store](const DeviceSpec& spec, PhotoStore::Side side) { return store.image(spec, side); },
          [&store] { return store.revision(); }) {}

FacePictures::FacePictures(Lookup lookup, Revision revision)
    : m_lookup(std::move(lookup)), m_revision(std::move(revision)) {}

FacePictures& FacePictures::shared() {
    static FacePictures* pictures = new FacePictures(PhotoStore::shared());
    return *pictures;
}

// The test is for any difference, so a revision that goes down also drops everything. Without a
// revision function the value stays 0 and nothing is dropped after the first call.
void FacePictures::sync() {
    const int now = m_revision ? m_revision() : 0;
    if (m_seen == now) return;
    m_seen = now;
    m_photos.clear();
    m_scaled.clear();
    m_opaque.clear();
}

QImage FacePictures::photo(const DeviceSpec& spec, PhotoStore::Side side) {
    sync();
    const Key key{spec.id, int(side), QSize(), 0};
    const auto found = m_photos.constFind(key);
    if (found != m_photos.constEnd()) return *found;
    ++m_lookups;
    QImage image = m_lookup ? m_lookup(spec, side) : QImage();
    // A null image is kept too, so a model without a photo is not looked up again until the
    // revision changes.
    m_photos.insert(key, image);
    return image;
}

bool FacePictures::isOpaque(const DeviceSpec& spec, PhotoStore::Side side) {
    const QImage source = photo(spec, side);
    if (source.isNull()) return false;
    const Key key{spec.id, int(side), QSize(), 0};
    const auto found = m_opaque.constFind(key);
    if (found != m_opaque.constEnd()) return *found;
    const bool opaque = !source.hasAlphaChannel() || allOpaque(source);
    m_opaque.insert(key, opaque);
    return opaque;
}

QImage FacePictures::scaled(const DeviceSpec& spec, PhotoStore::Side side, const QSize& pixels,
                            double pixelRatio) {
    if (pixels.isEmpty() || !(pixelRatio > 0)) return QImage();
    const QImage source = photo(spec, side);
    if (source.isNull()) return QImage();
    // The ratio is part of the key because the kept image carries it: the same pixels at ratios 1
    // and 2 are two entries, with 1000 and 2000.
    const Key key{spec.id, int(side), pixels, roundedInteger(pixelRatio * 1000)};
    const auto found = m_scaled.constFind(key);
    if (found != m_scaled.constEnd()) return *found;
    if (m_scaled.size() >= kMaxScaled) m_scaled.clear();
    ++m_resamplings;
    QImage out = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An opaque photo is kept without its alpha channel, so that drawing it is a plain copy.
    if (out.hasAlphaChannel() && allOpaque(out)) out.convertTo(QImage::Format_RGB32);
    out.setDevicePixelRatio(pixelRatio);
    m_scaled.insert(key, out);
    return out;
}

} // namespace zr
