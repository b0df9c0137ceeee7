#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstring>
#include <libheif/heif.h>

namespace zr::test {

// Writes the image as a HEIC file with libheif's HEVC encoder (straight RGBA, alpha kept).
// Independent of the program's own reader, so a round trip checks the reader against libheif.
inline bool writeHeic(const QImage& source, const QString& path, int quality = 90) {
    heif_init(nullptr);
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* picture = nullptr;
    bool ok =
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok;
    if (ok) ok = heif_encoder_set_lossy_quality(encoder, quality).code == heif_error_Ok;
    if (ok)
        ok = heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                               heif_chroma_interleaved_RGBA, &picture)
                 .code == heif_error_Ok;
    if (ok)
        ok = heif_image_add_plane(picture, heif_channel_interleaved, image.width(), image.height(), 8).code ==
             heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
        ok = plane != nullptr;
        for (int y = 0; ok && y < image.height(); ++y)
            std::memcpy(plane + y * stride, image.constScanLine(y), size_t(image.width()) * 4);
    }
    if (ok) ok = heif_context_encode_image(context, picture, encoder, nullptr, nullptr).code == heif_error_Ok;
    if (ok)
        ok = heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    if (picture) heif_image_release(picture);
    if (encoder) heif_encoder_release(encoder);
    heif_context_free(context);
    heif_deinit();
    return ok;
}

// The image split in two halves, `left` and `right`, for round trips that survive lossy coding.
inline QImage twoTone(int width, int height, QColor left, QColor right) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, x < width / 2 ? left : right);
    return image;
}

inline bool near(QColor a, QColor b, int slack) {
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack && std::abs(a.alpha() - b.alpha()) <= slack;
}

} // namespace zr::test
