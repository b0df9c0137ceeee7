// Product pictures from a datasheet's image objects: the PDF module walks the pages and decodes
// the image objects with their soft masks; which of them are product pictures, and in what order,
// is decided here.

#include "library/datasheetimages.h"

#include "library/pdfmodule.h"

#include <QSet>

#include <algorithm>

namespace zr::Datasheet {

namespace {

constexpr int kPageCount = 20;

// The pictures kept so far, in the order of the walk.
struct ImageBox {
    QList<QImage> images;
    QSet<QByteArray> seen;
    // How many of them come from page 1 (the first ones).
    qsizetype firstPage = 0;
};

bool wants(void*, qint64 width, qint64 height) { return keepsDeclaredSize(width, height); }

void take(void* context, int page, const QImage& decoded, const QImage& mask) {
    auto& box = *static_cast<ImageBox*>(context);
    try {
        QImage image = decoded;
        if (!mask.isNull()) image = masked(image, mask);
        const std::optional<QByteArray> print = fingerprint(image);
        if (!print || box.seen.contains(*print)) return;
        box.seen.insert(*print);
        box.images << trimmed(image);
        if (page == 0) box.firstPage = box.images.size();
    } catch (...) {
        // A picture that cannot be made is skipped; the walk goes on.
    }
}

} // namespace

bool keepsDeclaredSize(qint64 width, qint64 height) {
    return width >= 450 && width <= PdfModule::kMaxSide && height >= 40 && height <= PdfModule::kMaxSide &&
           double(width) / double(height) >= 1.2;
}

QImage masked(const QImage& image, const QImage& mask) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return image;
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(out.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (grey.isNull()) return out;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* cover = grey.constScanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const int c = cover[x];
            const QRgb p = line[x];
            line[x] = qRgba(qRed(p) * c / 255, qGreen(p) * c / 255, qBlue(p) * c / 255, qAlpha(p) * c / 255);
        }
    }
    return out;
}

std::optional<QByteArray> fingerprint(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    const QImage small = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .scaled(32, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (small.size() != QSize(32, 12)) return std::nullopt;
    QByteArray grey(384, '\0');
    int low = 255, high = 0;
    for (int y = 0; y < 12; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < 32; ++x) {
            const QRgb p = line[x];
            // Over white: transparent parts count as white.
            const int back = 255 - qAlpha(p);
            const int g = std::clamp(qGray(qRed(p) + back, qGreen(p) + back, qBlue(p) + back), 0, 255);
            grey[y * 32 + x] = char(g);
            low = std::min(low, g);
            high = std::max(high, g);
        }
    }
    if (high - low <= 40) return std::nullopt;
    for (char& c : grey)
        c = char(uchar(c) >> 4);
    return grey;
}

QImage trimmed(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (rgba.isNull()) return image;
    int minX = rgba.width(), maxX = -1, minY = rgba.height(), maxY = -1;
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgba.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) >= 25 && qRed(p) + qGreen(p) + qBlue(p) <= 734) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (minX < maxX && minY < maxY) return rgba.copy(minX, minY, maxX - minX + 1, maxY - minY + 1);
    return rgba;
}

QList<QImage> images(const QString& path, int limit) {
    const PdfModule::Table* pdf = PdfModule::table();
    if (!pdf) return {};
    ImageBox box;
    PdfModule::ImageVisitor visitor;
    visitor.context = &box;
    visitor.wants = wants;
    visitor.take = take;
    pdf->images(path, kPageCount, visitor);
    QList<QImage> out = box.images.mid(box.firstPage);
    out << box.images.mid(0, box.firstPage);
    return out.mid(0, std::max(0, limit));
}

} // namespace zr::Datasheet
