#pragma once

#include <QImage>
#include <optional>

namespace zr {

// Cutting the subject out of a photograph. An implementation keeps no state between calls and
// touches nothing shared, so `cut` may run on any thread, several at once.
class SubjectCutout {
public:
    virtual ~SubjectCutout() = default;
    // An image of the source's size holding the subject's pixels, everything else transparent
    // (premultiplied RGBA); nothing when no subject is found or the segmentation fails.
    virtual std::optional<QImage> cut(const QImage& image) const = 0;
};

// OpenCV's GrabCut, started from a rectangle a few percent inside the border (pixels that are
// already transparent count as background). Large images are segmented scaled down and the mask is
// scaled back. A mask that keeps almost nothing or almost everything means no subject.
class GrabCutCutout final : public SubjectCutout {
public:
    static constexpr int kWorkingSide = 480; // longest side the segmentation runs at
    static constexpr int kMinSide = 8;       // smaller pictures have no subject to speak of
    static constexpr int kMarginPercent = 3; // the starting rectangle's inset on each side
    static constexpr int kIterations = 5;
    static constexpr int kMinCoverPermille = 10;  // below 1 % of the area: no subject
    static constexpr int kMaxCoverPermille = 990; // above 99 %: no subject either

    std::optional<QImage> cut(const QImage& image) const override;
};

} // namespace zr
