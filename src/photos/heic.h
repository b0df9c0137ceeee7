#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zr {

// HEIC pictures through libheif. A missing, damaged or truncated file gives a null image; nothing
// here throws or aborts on bad input.
namespace Heic {

// Pictures wider or taller than this are refused before they are decoded.
constexpr int kMaxSide = 16384;

// The primary image of the file as straight or premultiplied RGBA (as the file says), or a null image.
QImage read(const QString& path);

// The image as a HEIC file (HEVC, alpha kept), at a lossy quality from 0 to 1 (clamped; a NaN gives
// the middle). Empty on failure or for an empty or oversized image.
QByteArray encode(const QImage& image, double quality);

} // namespace Heic

} // namespace zr
