#include "photos/cutout.h"
#include "photos/module/parts.h"

#include <algorithm>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace zr {

namespace {

// Fewer pixels than this on either side of the starting rectangle cannot seed the colour models.
constexpr int kMinSamples = 32;
// A picture whose opaque pixels vary less than this (standard deviation, per channel) is plain.
constexpr double kPlainDeviation = 1.0;

// GrabCut seeds its colour models from the calling thread's own generator; a fixed seed makes the
// cut-out of one picture the same every time, and the thread's generator is put back afterwards.
class SeededGenerator {
public:
    SeededGenerator() : m_saved(cv::theRNG().state) { cv::theRNG().state = 0x5A1C0FFEEULL; }
    ~SeededGenerator() { cv::theRNG().state = m_saved; }
    SeededGenerator(const SeededGenerator&) = delete;
    SeededGenerator& operator=(const SeededGenerator&) = delete;

private:
    uint64 m_saved;
};

// The subject mask (255 subject, 0 background) of a straight-alpha RGBA picture, or an empty matrix.
cv::Mat subjectMask(const QImage& work) {
    const int w = work.width();
    const int h = work.height();
    const int marginX = std::max(1, w * GrabCutCutout::kMarginPercent / 100);
    const int marginY = std::max(1, h * GrabCutCutout::kMarginPercent / 100);

    cv::Mat colour(h, w, CV_8UC3);
    cv::Mat mask(h, w, CV_8UC1);
    cv::Mat opaque(h, w, CV_8UC1);
    qint64 inside = 0;
    qint64 outside = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* p = work.constScanLine(y);
        auto* c = colour.ptr<cv::Vec3b>(y);
        auto* m = mask.ptr<uchar>(y);
        auto* o = opaque.ptr<uchar>(y);
        for (int x = 0; x < w; ++x, p += 4) {
            c[x] = cv::Vec3b(p[0], p[1], p[2]);
            const bool visible = p[3] >= 8;
            const bool inRect = x >= marginX && x < w - marginX && y >= marginY && y < h - marginY;
            o[x] = visible ? 255 : 0;
            m[x] = visible && inRect ? cv::GC_PR_FGD : cv::GC_BGD;
            ++(m[x] == cv::GC_PR_FGD ? inside : outside);
        }
    }
    if (inside < kMinSamples || outside < kMinSamples) return cv::Mat();

    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(colour, mean, deviation, opaque);
    if (deviation[0] < kPlainDeviation && deviation[1] < kPlainDeviation && deviation[2] < kPlainDeviation)
        return cv::Mat();

    cv::Mat background;
    cv::Mat foreground;
    {
        SeededGenerator seeded;
        cv::grabCut(colour, mask, cv::Rect(), background, foreground, GrabCutCutout::kIterations,
                    cv::GC_INIT_WITH_MASK);
    }
    cv::Mat subject = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);

    const qint64 kept = cv::countNonZero(subject);
    const qint64 area = qint64(w) * h;
    if (kept * 1000 < area * GrabCutCutout::kMinCoverPermille ||
        kept * 1000 > area * GrabCutCutout::kMaxCoverPermille)
        return cv::Mat();
    return subject;
}

} // namespace

bool PhotosModuleParts::grabCut(const QImage& image, QImage* subject) {
    constexpr int kMinSide = GrabCutCutout::kMinSide;
    constexpr int kWorkingSide = GrabCutCutout::kWorkingSide;
    const int width = image.width();
    const int height = image.height();
    if (width < kMinSide || height < kMinSide) return false;
    try {
        QImage work = image.convertToFormat(QImage::Format_RGBA8888);
        if (work.isNull()) return false;
        const bool scaled = std::max(width, height) > kWorkingSide;
        if (scaled) {
            work =
                work.scaled(QSize(kWorkingSide, kWorkingSide), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_RGBA8888);
            if (work.isNull() || work.width() < kMinSide || work.height() < kMinSide) return false;
        }

        cv::Mat mask = subjectMask(work);
        if (mask.empty()) return false;
        if (scaled) {
            cv::Mat full;
            cv::resize(mask, full, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
            mask = full;
        }
        if (mask.rows != height || mask.cols != width) return false;

        QImage out = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        if (out.isNull()) return false;
        out.detach();
        for (int y = 0; y < height; ++y) {
            uchar* p = out.scanLine(y);
            const uchar* m = mask.ptr<uchar>(y);
            for (int x = 0; x < width; ++x, p += 4) {
                const int keep = m[x];
                if (keep == 255) continue;
                if (keep == 0) {
                    std::memset(p, 0, 4);
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    p[c] = uchar((p[c] * keep + 127) / 255);
            }
        }
        *subject = out;
        return true;
    } catch (...) {
        // OpenCV reports bad input and exhausted memory by exceptions; either means no cut-out.
        return false;
    }
}

} // namespace zr
