#include "app/pngfile.h"

#include <QBuffer>
#include <QImageWriter>

namespace zr {

QByteArray encodePng(const QImage& image) {
    if (image.isNull()) return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly)) return QByteArray();
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer maps a quality of 50 to zlib's level 4 (its default, 6, takes up to 1.5 times
    // as long). Measured on product photos, rack drawings and photographic noise at 1600 × 900: files
    // at most 1.27 times the size of level 6's, most the same size.
    writer.setQuality(50);
    if (!writer.write(image)) return QByteArray();
    return png;
}

} // namespace zr
