/*
 * Paints generated faces into images and keeps them in one hash, under a text key made of what the
 * artwork depends on, the pixel size and the pixel ratio. front() and rear() build a name and go
 * through picture(), which paints on a miss. prepare() builds the same keys ahead of time, paints
 * the missing faces on several threads and stores the results afterwards. The hash has no lock, so
 * calls on one cache must not overlap.
 */
#include "elevation/facecache.h"

#include "elevation/frontface.h"
#include "elevation/rearface.h"
#include "model/numbers.h"
#include "model/threads.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <vector>

namespace zr {

namespace {

// Enough for the models of several racks at a few zoom levels.
constexpr qsizetype kMaxFaces = 2048;

// Reads the pixels as QRgb, so the image must be in a 32-bit format, as the one made by painted()
// is.
bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

// The ratio goes in as thousandths: 800 by 72 pixels at ratio 1.25 gives "800x72@1250".
QString sizeKey(const QSize& pixels, double pixelRatio) {
    return QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height()) +
           QLatin1Char('@') + QString::number(roundedInteger(pixelRatio * 1000));
}

QString fullKey(const QString& name, const QSize& pixels, double pixelRatio) {
    return name + QChar(0x1F) + sizeKey(pixels, pixelRatio);
}

// Face style, brand and model are what FrontFace::paint reads from the spec. Anything more it
// comes to read must join this name, or pictures of another device would be returned.
QString frontName(const DeviceSpec& spec) {
    return QStringLiteral("F|") + enumName(spec.face) + QChar(0x1F) + spec.brand + QChar(0x1F) + spec.model;
}

QString rearName(const DeviceSpec& spec, const QSet<QString>& cabled) {
    QString key = QStringLiteral("R|") + spec.displayName() + QChar(0x1F);
    for (const PortGroup& g : spec.ports)
        key += enumName(g.signal) + QLatin1Char(':') + QString::number(g.count) + QLatin1Char(',');
    // A QSet has no fixed order. Once sorted, {b, a} and {a, b} both give "a,b" and share one
    // picture.
    QStringList ports(cabled.cbegin(), cabled.cend());
    std::sort(ports.begin(), ports.end());
    key += QChar(0x1F) + ports.join(QLatin1Char(','));
    return key;
}

// The picture `paint` makes over exactly `pixels`; opaque pictures lose their alpha channel. Touches
// nothing shared: several are painted at once on different threads.
QImage painted(const QSize& pixels, double pixelRatio, const std::function<void(QPainter&, const QRectF&)>& paint) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    // With the ratio set before painting, the painter works in logical units: 800 by 72 pixels at
    // ratio 2 is painted as 400 by 36.
    image.setDevicePixelRatio(pixelRatio);
    {
        // The inner scope ends the painter before the image is scanned and converted.
        QPainter p(&image);
        paint(p, QRectF(0, 0, pixels.width() / pixelRatio, pixels.height() / pixelRatio));
    }
    // Plates cover their whole rectangle: without an alpha channel they are copied, not blended.
    if (opaque(image)) image.convertTo(QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

} // namespace

FaceCache& FaceCache::shared() {
    static FaceCache* cache = new FaceCache();
    return *cache;
}

QImage FaceCache::picture(const QString& name, const QSize& pixels, double pixelRatio,
                          const std::function<void(QPainter&, const QRectF&)>& paint) {
    if (pixels.isEmpty() || !(pixelRatio > 0)) return QImage();
    const QString key = fullKey(name, pixels, pixelRatio);
    const auto found = m_faces.constFind(key);
    if (found != m_faces.constEnd()) return *found;
    const QImage image = painted(pixels, pixelRatio, paint);
    keep(key, image);
    return image;
}

void FaceCache::keep(const QString& key, const QImage& image) {
    // A full cache is emptied whole, not face by face; what is dropped gets painted again when
    // next asked for.
    if (m_faces.size() >= kMaxFaces) m_faces.clear();
    ++m_paintings;
    m_faces.insert(key, image);
}

QImage FaceCache::front(const DeviceSpec& spec, const QSize& pixels, double pixelRatio) {
    return picture(frontName(spec), pixels, pixelRatio,
                   [&](QPainter& p, const QRectF& r) { FrontFace::paint(p, r, spec); });
}

QImage FaceCache::rear(const DeviceSpec& spec, const QSet<QString>& cabled, const QSize& pixels,
                       double pixelRatio) {
    return picture(rearName(spec, cabled), pixels, pixelRatio,
                   [&](QPainter& p, const QRectF& r) { RearFace::paint(p, r, spec, cabled); });
}

void FaceCache::prepare(const QList<Wanted>& wanted) {
    // Each missing face once.
    QList<const Wanted*> missing;
    QStringList keys;
    QSet<QString> seen;
    for (const Wanted& w : wanted) {
        if (!w.spec || w.pixels.isEmpty() || !(w.pixelRatio > 0)) continue;
        const QString key = fullKey(w.rear ? rearName(*w.spec, w.cabled) : frontName(*w.spec), w.pixels, w.pixelRatio);
        if (m_faces.contains(key) || seen.contains(key)) continue;
        seen.insert(key);
        keys.append(key);
        missing.append(&w);
    }
    constexpr int kFewest = 3; // below this, threads would cost more than they save
    constexpr int kMostThreads = 4;
    if (missing.size() < kFewest) return;
    std::vector<QImage> images(size_t(missing.size()));
    std::atomic<int> next{0};
    const auto work = [&] {
        // Each thread takes the next index until none is left and writes only to that slot of a
        // vector sized beforehand, so the slots need no lock.
        for (int i; (i = next.fetch_add(1)) < missing.size();) {
            const Wanted& w = *missing[i];
            images[size_t(i)] = painted(w.pixels, w.pixelRatio, [&w](QPainter& p, const QRectF& r) {
                if (w.rear)
                    RearFace::paint(p, r, *w.spec, w.cabled);
                else
                    FrontFace::paint(p, r, *w.spec);
            });
        }
    };
    workSideBySide(std::min({processorsAllowed(), kMostThreads, int(missing.size())}), work);
    // A null image is left out, so that a later front() or rear() call tries that face again.
    for (qsizetype i = 0; i < missing.size(); ++i)
        if (!images[size_t(i)].isNull()) keep(keys[i], images[size_t(i)]);
}

} // namespace zr
