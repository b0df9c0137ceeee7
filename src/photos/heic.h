#pragma once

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

} // namespace Heic

} // namespace zr
