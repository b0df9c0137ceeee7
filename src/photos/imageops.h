#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <functional>
#include <optional>

namespace zr {

// Pixel operations on device photographs. Each gives a new image, or nothing when it cannot do its
// work; none keeps state, so they may run on any thread.
//
// The working buffer: width × height pixels of 4 bytes R, G, B, A, colour premultiplied by alpha,
// rows of exactly 4 × width bytes, row 0 at the top; pixel (x, y) starts at byte 4 × (y × width + x).
// Images made from a buffer are QImage::Format_RGBA8888_Premultiplied.
namespace ImageOps {

using Pass = std::function<void(uchar* bytes, int width, int height)>;

// The image drawn into a fresh working buffer, changed in place by `pass`; nothing for an empty image.
std::optional<QImage> edit(const QImage& image, const Pass& pass);

// The summed colour distance up to which a pixel counts as background: tolerance (percent) of 765,
// truncated. A NaN tolerance gives 0.
qint64 backgroundThreshold(double tolerance);

// Clears, in place, the pixels that pass the background test (alpha below 8, or a summed RGB
// distance to the mean of the four corners at most the threshold) and are joined to the border by a
// 4-connected path of such pixels. Enclosed background is kept.
void clearBackground(uchar* bytes, int width, int height, double tolerance);

// The box of the pixels whose alpha is 9 or more; nothing when there is none.
std::optional<QRect> opaqueBounds(const uchar* bytes, int width, int height);

// The image with its plain background, as seen from the border, made transparent.
std::optional<QImage> removeBackground(const QImage& image, double tolerance);

// The source cropped to its visible pixels; nothing when nothing is visible or nothing is cut away.
// The result keeps the source's pixel format.
std::optional<QImage> trimTransparent(const QImage& image);

// The source cropped to a rectangle given as fractions of its size (origin top left, y down), made
// whole pixels outwards and clipped to the image; nothing when less than 2 × 2 pixels remain. The
// result keeps the source's pixel format.
std::optional<QImage> crop(const QImage& image, const QRectF& unitRect);

// The image turned by a quarter turn, clockwise as seen on screen or anticlockwise: W × H gives H × W.
std::optional<QImage> rotate(const QImage& image, bool clockwise);

// The image scaled to `width`, height in proportion (truncated, at least 1). The very same image when
// `width` is below 1 or equals the current width.
std::optional<QImage> resize(const QImage& image, int width);

// The image with everything but its subject transparent (GrabCutCutout); nothing when no subject is
// found. Slow: callers run it off the main thread.
std::optional<QImage> foreground(const QImage& image);

} // namespace ImageOps

} // namespace zr
