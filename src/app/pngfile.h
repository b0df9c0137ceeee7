#pragma once

// The one PNG encoder of the program: every PNG it writes (photos, rack pictures, textures, logos)
// is made here, at a fast compression level. PNG is lossless at any level: the pixels read back are
// those of any other encoding of the image; only the time and the file's size change.

#include <QByteArray>
#include <QImage>

namespace zr {

// The image as PNG bytes, with what Qt's writer carries over (alpha, colour space, texts, resolution);
// empty when it cannot be encoded. Any thread may call it.
QByteArray encodePng(const QImage& image);

} // namespace zr
