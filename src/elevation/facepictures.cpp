#include "elevation/facepictures.h"

namespace zr {

namespace {

// Enough for every device of several tall racks at two or three zoom levels; past it the kept
// scalings are dropped and made again as they are drawn.
constexpr qsizetype kMaxScaled = 2048;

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

void FacePictures::sync() {
    const int now = m_revision ? m_revision() : 0;
    if (m_seen == now) return;
    m_seen = now;
    m_photos.clear();
    m_scaled.clear();
}

QImage FacePictures::photo(const DeviceSpec& spec, PhotoStore::Side side) {
    sync();
    const Key key{spec.id, int(side), QSize()};
    const auto found = m_photos.constFind(key);
    if (found != m_photos.constEnd()) return *found;
    ++m_lookups;
    QImage image = m_lookup ? m_lookup(spec, side) : QImage();
    m_photos.insert(key, image);
    return image;
}

QImage FacePictures::scaled(const DeviceSpec& spec, PhotoStore::Side side, const QSize& pixels) {
    if (pixels.isEmpty()) return QImage();
    const QImage source = photo(spec, side);
    if (source.isNull()) return QImage();
    const Key key{spec.id, int(side), pixels};
    const auto found = m_scaled.constFind(key);
    if (found != m_scaled.constEnd()) return *found;
    if (m_scaled.size() >= kMaxScaled) m_scaled.clear();
    ++m_resamplings;
    QImage out = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(1);
    m_scaled.insert(key, out);
    return out;
}

} // namespace zr
