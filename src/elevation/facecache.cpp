#include "elevation/facecache.h"

#include "elevation/frontface.h"
#include "elevation/rearface.h"
#include "model/numbers.h"

#include <QPainter>
#include <algorithm>

namespace zr {

namespace {

// Enough for the models of several racks at a few zoom levels.
constexpr qsizetype kMaxFaces = 2048;

bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

QString sizeKey(const QSize& pixels, double pixelRatio) {
    return QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height()) +
           QLatin1Char('@') + QString::number(roundedInteger(pixelRatio * 1000));
}

} // namespace

FaceCache& FaceCache::shared() {
    static FaceCache* cache = new FaceCache();
    return *cache;
}

QImage FaceCache::picture(const QString& name, const QSize& pixels, double pixelRatio,
                          const std::function<void(QPainter&, const QRectF&)>& paint) {
    if (pixels.isEmpty() || !(pixelRatio > 0)) return QImage();
    const QString key = name + QChar(0x1F) + sizeKey(pixels, pixelRatio);
    const auto found = m_faces.constFind(key);
    if (found != m_faces.constEnd()) return *found;
    if (m_faces.size() >= kMaxFaces) m_faces.clear();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(pixelRatio);
    {
        QPainter p(&image);
        paint(p, QRectF(0, 0, pixels.width() / pixelRatio, pixels.height() / pixelRatio));
    }
    ++m_paintings;
    // Plates cover their whole rectangle: without an alpha channel they are copied, not blended.
    if (opaque(image)) image.convertTo(QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    m_faces.insert(key, image);
    return image;
}

QImage FaceCache::front(const DeviceSpec& spec, const QSize& pixels, double pixelRatio) {
    const QString key =
        QStringLiteral("F|") + enumName(spec.face) + QChar(0x1F) + spec.brand + QChar(0x1F) + spec.model;
    return picture(key, pixels, pixelRatio,
                   [&](QPainter& p, const QRectF& r) { FrontFace::paint(p, r, spec); });
}

QImage FaceCache::rear(const DeviceSpec& spec, const QSet<QString>& cabled, const QSize& pixels,
                       double pixelRatio) {
    QString key = QStringLiteral("R|") + spec.displayName() + QChar(0x1F);
    for (const PortGroup& g : spec.ports)
        key += enumName(g.signal) + QLatin1Char(':') + QString::number(g.count) + QLatin1Char(',');
    QStringList ports(cabled.cbegin(), cabled.cend());
    std::sort(ports.begin(), ports.end());
    key += QChar(0x1F) + ports.join(QLatin1Char(','));
    return picture(key, pixels, pixelRatio,
                   [&](QPainter& p, const QRectF& r) { RearFace::paint(p, r, spec, cabled); });
}

} // namespace zr
