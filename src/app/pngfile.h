#pragma once

// The one PNG encoder of the program: every PNG it writes (photos, rack pictures, textures, logos)
// is made here, at a fast compression level. PNG is lossless at any level: the pixels read back are
// those of any other encoding of the image; only the time and the file's size change.

#include <QByteArray>
#include <QImage>

#include <vector>

namespace zr {

// What a picture is, for the compression that suits it: a drawing (rack pictures, textures, logos:
// flat areas and sharp edges), or a photo, which may as well be a camera's noisy shot as a product
// on a plain background.
enum class PngContent { drawing, photo };

// The image as PNG bytes, with what Qt's writer carries over (alpha, colour space, texts, resolution);
// empty when it cannot be encoded. Any thread may call it.
QByteArray encodePng(const QImage& image, PngContent content = PngContent::drawing);

// A large opaque picture as a PNG made of bands of rows, each band filtered and deflated on its own
// (on any thread, in any order) and the bands joined in order into one file: 8-bit RGB, zlib's
// fastest level. The whole picture never needs to be in memory at once.
struct PngBand {
    QByteArray deflated; // raw deflate data ending on a byte boundary (the last band ends the stream)
    quint32 adler = 1;   // the Adler-32 of the filtered rows
    qint64 length = 0;   // the filtered rows' length in bytes
    int rows = 0;
};
// The rows of `band` (any opaque format; alpha is ignored); `last` for the picture's last band.
// An empty band (rows == 0) on failure.
PngBand encodePngBand(const QImage& band, bool last);
// The file of the bands, top to bottom; empty when they do not make a picture of that size.
// `dotsPerMeter` > 0 is written as the picture's resolution.
QByteArray joinPngBands(int width, const std::vector<PngBand>& bands, int dotsPerMeter = 0);

} // namespace zr
