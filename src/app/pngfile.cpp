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
    // Qt's PNG writer maps a quality of 50 to zlib's level 4, the fastest whose files stay within 1.3
    // times those of its default level 6: measured at 1600 × 900, level 4 gives 1.27 times on a
    // product photo and the same size on drawings and photographic noise; level 3 already gives 1.34
    // times on the photo and 1.38 times on the rack picture of six bays.
    writer.setQuality(50);
    if (!writer.write(image)) return QByteArray();
    return png;
}

} // namespace zr
