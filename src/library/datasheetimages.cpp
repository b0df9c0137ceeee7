// Product pictures from a datasheet's image objects: the PDF module walks the pages and decodes
// the image objects with their soft masks; which of them are product pictures, and in what order,
// is decided here.

#include "library/datasheetimages.h"

#include "library/datasheetpdf.h"
#include "library/pdfmodule.h"

#include <QSet>

#include <algorithm>

namespace zr::Datasheet {

namespace {

// Turns the image objects met by the PDF module's walk into at most `limit` product pictures.
// `images` puts an ImageBox on its stack and passes it to the walk as the context of two
// callbacks: `wants` filters on declared size, and `take` masks, fingerprints, trims and stores
// each picture. The box's order and limit hold only if page 0's pictures come before those of
// later pages.
constexpr int kPageCount = 20;

// The box, and the fingerprints of every picture met (those dropped too), so that each is met once.
struct ImageBox {
    PictureBox box;
    QSet<QByteArray> seen;
    const std::function<void(int, const QImage&)>* kept = nullptr;
};

bool wants(void*, qint64 width, qint64 height) { return keepsDeclaredSize(width, height); }

void take(void* context, int page, const QImage& decoded, const QImage& mask) {
    auto& box = *static_cast<ImageBox*>(context);
    try {
        QImage image = decoded;
        if (!mask.isNull()) image = masked(image, mask);
        // The print is taken after masking but before trimming, and recorded before the box
        // decides, so a repeat of a picture the box turned down is not trimmed again.
        const std::optional<QByteArray> print = fingerprint(image);
        if (!print || box.seen.contains(*print)) return;
        box.seen.insert(*print);
        const QImage picture = trimmed(image);
        if (box.box.put(page, picture) && box.kept && *box.kept) (*box.kept)(page, picture);
    } catch (...) {
        // A picture that cannot be made is skipped; the walk goes on.
    }
}

} // namespace

bool PictureBox::put(int page, const QImage& picture) {
    if (page == 0) {
        if (m_first.size() >= m_limit) return false;
        m_first << picture;
        return true;
    }
    if (m_later.size() >= m_limit) return false;
    m_later << picture;
    // With a limit of 3 and A, B, C from page 0, a later D pushes out C and the answer is D, A, B.
    // The first list cannot be empty here, since the later one alone never exceeds the limit.
    if (m_first.size() + m_later.size() > m_limit) m_first.removeLast();
    return true;
}

bool keepsDeclaredSize(qint64 width, qint64 height) {
    // The height bound is tested before the division, so a zero height never reaches it. 600 x 500
    // passes at exactly 1.2; 600 x 510 does not.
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
            // Pixels are premultiplied, so the colours are scaled along with alpha; scaling alpha
            // alone would leave colours above it. With a cover of 128, an opaque red of 200
            // becomes 100 and alpha 128.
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
            // Adding the missing alpha to a premultiplied channel blends it over white: red 40 at
            // alpha 100 gives 195.
            const int g = std::clamp(qGray(qRed(p) + back, qGreen(p) + back, qBlue(p) + back), 0, 255);
            grey[y * 32 + x] = char(g);
            low = std::min(low, g);
            high = std::max(high, g);
        }
    }
    // A nearly uniform picture gets no fingerprint, which makes `take` drop it.
    if (high - low <= 40) return std::nullopt;
    // Keeping 16 grey levels lets near-identical copies match: 200 and 207 both become 12, though
    // 208 becomes 13.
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
            // Nearly transparent or nearly white pixels count as margin: opaque grey 245 sums to
            // 735 and is margin, 244 sums to 732 and is content.
            if (qAlpha(p) >= 25 && qRed(p) + qGreen(p) + qBlue(p) <= 734) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // With no content the bounds keep their starting values, maxX at -1, and the whole picture is
    // returned, as it is when the content is a single row or column.
    if (minX < maxX && minY < maxY) return rgba.copy(minX, minY, maxX - minX + 1, maxY - minY + 1);
    return rgba;
}

QList<QImage> images(const QString& path, int limit) {
    Budget budget;
    return images(path, limit, budget);
}

QList<QImage> images(const QString& path, int limit, Budget& budget) { return images(path, limit, budget, {}); }

QList<QImage> images(const QString& path, int limit, Budget& budget,
                     const std::function<void(int page, const QImage& picture)>& kept) {
    const PdfModule::Table* pdf = PdfModule::table();
    if (!pdf || limit <= 0 || refusal(path)) return {};
    if (budget.expired()) return {};
    ImageBox box{PictureBox(limit), {}, &kept};
    PdfModule::ImageVisitor visitor;
    visitor.context = &box;
    visitor.wants = wants;
    visitor.take = take;
    visitor.side = kPictureSide;
    visitor.deadline = budget.deadline;
    pdf->images(path, kPageCount, visitor);
    // A walk that stopped early still returns the pictures taken so far; the budget's flags are
    // how the caller learns that some may be absent.
    if (visitor.stop == PdfModule::ImageVisitor::Stop::deadline) budget.pastDeadline = true;
    if (visitor.stop == PdfModule::ImageVisitor::Stop::bytes) budget.pastBounds = true;
    return box.box.pictures();
}

} // namespace zr::Datasheet
