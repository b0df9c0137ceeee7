#pragma once

// The device photos as the elevation draws them. The photo bank is asked once per model and side
// for as long as its revision stays the same, and each photo is kept scaled to the pixel sizes it
// is drawn at, so that painting the same rack again decodes and resamples nothing.

#include "photos/photostore.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <functional>

namespace zr {

class FacePictures {
public:
    using Lookup = std::function<QImage(const DeviceSpec&, PhotoStore::Side)>;
    using Revision = std::function<int()>;

    // Follows `store` (which must outlive this object).
    explicit FacePictures(const PhotoStore& store);
    // Photos from any source; a change of `revision` drops everything kept.
    FacePictures(Lookup lookup, Revision revision);

    // Over the process-wide photo bank.
    static FacePictures& shared();

    // The photo of that model and side, or a null image.
    QImage photo(const DeviceSpec& spec, PhotoStore::Side side);
    // The photo resampled to exactly `pixels` (its proportions ignored), for a device of that pixel
    // ratio; a null image when there is no photo or the size is empty.
    QImage scaled(const DeviceSpec& spec, PhotoStore::Side side, const QSize& pixels, double pixelRatio = 1);

    // Whether the photo has no transparent pixel (false when there is no photo).
    bool isOpaque(const DeviceSpec& spec, PhotoStore::Side side);

    // How many times the source was asked and how many resamplings were made: for tests and
    // benchmarks.
    int lookups() const { return m_lookups; }
    int resamplings() const { return m_resamplings; }

private:
    struct Key {
        QString id;
        int side = 0;
        QSize size;
        qint64 ratio = 0; // thousandths
        friend bool operator==(const Key&, const Key&) = default;
    };
    friend size_t qHash(const Key& k, size_t seed) {
        return qHashMulti(seed, k.id, k.side, k.size.width(), k.size.height());
    }

    void sync();

    Lookup m_lookup;
    Revision m_revision;
    std::optional<int> m_seen;
    QHash<Key, QImage> m_photos;
    QHash<Key, QImage> m_scaled;
    QHash<Key, bool> m_opaque;
    int m_lookups = 0;
    int m_resamplings = 0;
};

} // namespace zr
