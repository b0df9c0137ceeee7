/*
 * Runs pixel loops over photographs held as one unbroken run of 4-byte RGBA pixels. The usual path
 * takes a private copy from workingBuffer, changes or measures it, and returns a new image; an
 * empty optional means failure or nothing to do. Background removal runs clearBackground as a pass
 * inside edit. Trimming uses the copy just to find the visible box and cuts the source itself, and
 * cropping needs no copy at all.
 */
#include "photos/imageops.h"

#include "model/numbers.h"
#include "photos/cutout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace zr::ImageOps {

namespace {

constexpr QImage::Format kBufferFormat = QImage::Format_RGBA8888_Premultiplied;

// A private copy of the image in the working layout; nothing for an empty image or when memory runs out.
std::optional<QImage> workingBuffer(const QImage& image) {
    if (image.width() < 1 || image.height() < 1) return std::nullopt;
    // When the format already matches, convertToFormat shares the caller's pixels, so the detach
    // below makes the real copy and a null bits() shows that it failed. Rows with padding are
    // turned away because the loops step from row to row by exactly 4 × width bytes.
    QImage buffer = image.convertToFormat(kBufferFormat);
    if (buffer.isNull() || buffer.bytesPerLine() != qsizetype(buffer.width()) * 4) return std::nullopt;
    buffer.detach();
    if (buffer.bits() == nullptr) return std::nullopt;
    return buffer;
}

} // namespace

std::optional<QImage> edit(const QImage& image, const Pass& pass) {
    std::optional<QImage> buffer = workingBuffer(image);
    if (!buffer) return std::nullopt;
    // Calling an empty std::function would throw, so without a pass the result is simply the copy
    // in the working layout.
    if (pass) pass(buffer->bits(), buffer->width(), buffer->height());
    return buffer;
}

qint64 backgroundThreshold(double tolerance) {
    // 765 is 3 × 255, the largest distance three channels can add up to: a tolerance of 10 gives
    // 76.5, cut to 76, and 100 lets every colour match.
    return truncatedInteger(tolerance / 100.0 * 765.0);
}

void clearBackground(uchar* bytes, int width, int height, double tolerance) {
    if (bytes == nullptr || width < 1 || height < 1) return;
    const qsizetype w = width;
    const qsizetype count = w * height;
    const auto pixel = [bytes](qsizetype i) { return bytes + 4 * i; };

    // In an image one pixel wide or high some corners coincide and are counted twice, so the
    // division by 4 still holds. Red values 250, 252, 255 and 254 sum to 1011 and give 252. This
    // must be worked out before the flood below starts clearing pixels.
    const qsizetype corners[4] = {0, w - 1, (height - 1) * w, count - 1};
    int reference[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (qsizetype corner : corners)
            sum += pixel(corner)[c];
        reference[c] = sum / 4;
    }
    const qint64 threshold = backgroundThreshold(tolerance);
    const auto matches = [&](qsizetype i) {
        const uchar* p = pixel(i);
        // Nearly transparent pixels match whatever their colour, so the flood can cross a
        // transparent margin to reach background behind it.
        if (p[3] < 8) return true;
        const int distance =
            std::abs(p[0] - reference[0]) + std::abs(p[1] - reference[1]) + std::abs(p[2] - reference[2]);
        return distance <= threshold;
    };

    std::vector<uchar> seen(size_t(count), 0);
    std::vector<qsizetype> stack;
    // A pixel is marked when pushed, not when popped, so it enters the stack at most once and is
    // not tested again after its colour has been cleared.
    const auto visit = [&](qsizetype i) {
        if (seen[size_t(i)] || !matches(i)) return;
        seen[size_t(i)] = 1;
        stack.push_back(i);
    };
    // The flood starts from all four edges; corners are visited twice, which the marks make
    // harmless.
    for (qsizetype x = 0; x < w; ++x) {
        visit(x);
        visit((height - 1) * w + x);
    }
    for (qsizetype y = 0; y < height; ++y) {
        visit(y * w);
        visit(y * w + w - 1);
    }
    while (!stack.empty()) {
        const qsizetype i = stack.back();
        stack.pop_back();
        std::memset(pixel(i), 0, 4);
        // The column is needed to stop at row ends: with w = 4, pixel 7 is in column 3, and pixel
        // 8, though next in memory, begins the following row.
        const qsizetype x = i % w;
        const qsizetype y = i / w;
        if (x + 1 < w) visit(i + 1);
        if (x > 0) visit(i - 1);
        if (y + 1 < height) visit(i + w);
        if (y > 0) visit(i - w);
    }
}

std::optional<QRect> opaqueBounds(const uchar* bytes, int width, int height) {
    if (bytes == nullptr || width < 1 || height < 1) return std::nullopt;
    // The box starts inside out, so the first visible pixel sets all four sides, and maxX stays at
    // -1 if there is none.
    int minX = width, maxX = -1, minY = height, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const uchar* row = bytes + qsizetype(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            if (row[4 * x + 3] < 9) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0) return std::nullopt;
    // Both ends are inclusive, hence the + 1: columns 2 to 5 make a width of 4.
    return QRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

std::optional<QImage> removeBackground(const QImage& image, double tolerance) {
    return edit(image, [tolerance](uchar* bytes, int width, int height) {
        clearBackground(bytes, width, height, tolerance);
    });
}

std::optional<QImage> trimTransparent(const QImage& image) {
    const std::optional<QImage> buffer = workingBuffer(image);
    if (!buffer) return std::nullopt;
    const std::optional<QRect> box = opaqueBounds(buffer->constBits(), buffer->width(), buffer->height());
    if (!box || *box == image.rect()) return std::nullopt;
    QImage cropped = image.copy(*box);
    if (cropped.isNull()) return std::nullopt;
    return cropped;
}

std::optional<QImage> crop(const QImage& image, const QRectF& unitRect) {
    const qint64 imageWidth = image.width();
    const qint64 imageHeight = image.height();
    if (imageWidth < 1 || imageHeight < 1) return std::nullopt;
    double x = unitRect.x() * double(imageWidth);
    double y = unitRect.y() * double(imageHeight);
    double w = unitRect.width() * double(imageWidth);
    double h = unitRect.height() * double(imageHeight);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    // A rectangle with a negative size is turned round to cover the same area: x = 80 with w = -30
    // becomes x = 50 with w = 30.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // The smallest whole-pixel rectangle holding it, clipped to the image.
    const qint64 left = std::max<qint64>(0, truncatedInteger(std::floor(x)));
    const qint64 top = std::max<qint64>(0, truncatedInteger(std::floor(y)));
    // On a 100-pixel width, x = 10.5 and w = 20 give left 10 and right 31, so 21 columns are kept.
    const qint64 right = std::min(imageWidth, ceiledInteger(x + w));
    const qint64 bottom = std::min(imageHeight, ceiledInteger(y + h));
    // A rectangle wholly outside the image ends up with right below left or equal to it, so this
    // test refuses it too, before the casts to int.
    if (right - left < 2 || bottom - top < 2) return std::nullopt;
    QImage cropped = image.copy(QRect(int(left), int(top), int(right - left), int(bottom - top)));
    if (cropped.isNull()) return std::nullopt;
    return cropped;
}

std::optional<QImage> rotate(const QImage& image, bool clockwise) {
    const std::optional<QImage> source = workingBuffer(image);
    if (!source) return std::nullopt;
    const int w = source->width();
    const int h = source->height();
    QImage turned(h, w, kBufferFormat);
    if (turned.isNull()) return std::nullopt;
    // In an image 3 wide and 2 high, the top left pixel goes to (1, 0) clockwise and to (0, 2)
    // anticlockwise. Pixels move as whole 32-bit words, so the byte order inside them does not
    // matter.
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(source->constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Clockwise on screen (y down): the top row becomes the right column.
            const int tx = clockwise ? h - 1 - y : y;
            const int ty = clockwise ? x : w - 1 - x;
            reinterpret_cast<quint32*>(turned.scanLine(ty))[tx] = row[x];
        }
    }
    return turned;
}

std::optional<QImage> resize(const QImage& image, int width) {
    if (width < 1 || width == image.width()) return image;
    if (image.width() < 1 || image.height() < 1) return std::nullopt;
    // The product is taken in 64 bits. 4000 × 3000 at width 1000 gives height 750, while 3000 × 2
    // would give 0 and is raised to 1.
    const qint64 height = std::max<qint64>(1, qint64(width) * image.height() / image.width());
    if (height > std::numeric_limits<int>::max()) return std::nullopt;
    const std::optional<QImage> source = workingBuffer(image);
    if (!source) return std::nullopt;
    QImage scaled = source->scaled(width, int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return std::nullopt;
    scaled = scaled.convertToFormat(kBufferFormat);
    if (scaled.isNull()) return std::nullopt;
    return scaled;
}

std::optional<QImage> foreground(const QImage& image) {
    return GrabCutCutout().cut(image);
}

} // namespace zr::ImageOps
