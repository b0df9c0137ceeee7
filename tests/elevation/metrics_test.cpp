/*
 * Checks the geometry that turns a rack's bays, units and thirds into rectangles, with expected
 * values worked out by hand at scale 1. There a bay is 440 points wide, the gap between bays is 18
 * and the margin around them is 34, so bays repeat every 458 points. Heights are counted up from
 * the common bottom line, while rectangles are measured down from the top.
 */
#include "elevation/metrics.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace zr;
using zr::test::mount;
using zr::test::spec;

TEST(RackMetrics, SizesFollowTheNineteenInchScale) {
    const RackMetrics m{1};
    EXPECT_DOUBLE_EQ(m.unitHeight(), 40.526315789473685);
    EXPECT_DOUBLE_EQ(m.thirdHeight(), 13.508771929824562);
    EXPECT_DOUBLE_EQ(m.pointsPerMM(), 0.9117281392457521);

    Rack rack;
    rack.bays = 2;
    rack.units = 12;
    // Width is 34 + 440 + 18 + 440 + 34 = 966; height is 34 + 12 × 40.526 + 34 = 554.316.
    const QSizeF size = m.elevationSize(rack);
    EXPECT_DOUBLE_EQ(size.width(), 966);
    EXPECT_DOUBLE_EQ(size.height(), 554.3157894736842);

    // The scale applies to margins and gaps too, so the whole size doubles exactly.
    const QSizeF doubled = RackMetrics{2}.elevationSize(rack);
    EXPECT_DOUBLE_EQ(doubled.width(), 2 * 966);
    EXPECT_DOUBLE_EQ(doubled.height(), 2 * 554.3157894736842);

    // A rack read from a file with no bay still has a size that can be drawn.
    rack.bays = 0;
    rack.units = -3;
    EXPECT_GE(m.elevationSize(rack).width(), 0);
    EXPECT_GE(m.elevationSize(rack).height(), 0);
}

TEST(RackMetrics, ShortBaysStandOnTheCommonBottomLineAndTheRearIsMirrored) {
    Rack rack;
    rack.bays = 3;
    rack.units = 12;
    rack.bayUnits = QList<int>{12, 8}; // the third bay takes the rack's height
    const RackMetrics m{1};
    const double bottom = 34 + 12 * m.unitHeight();

    const QRectF tall = m.bayRect(rack, 0, false);
    const QRectF shortBay = m.bayRect(rack, 1, false);
    const QRectF third = m.bayRect(rack, 2, false);
    EXPECT_DOUBLE_EQ(tall.top(), 34);
    // The bay of 8 units starts 12 - 8 = 4 units lower than the tall one.
    EXPECT_DOUBLE_EQ(shortBay.top(), 34 + 4 * m.unitHeight());
    EXPECT_DOUBLE_EQ(third.height(), 12 * m.unitHeight());
    for (const QRectF& r : {tall, shortBay, third})
        EXPECT_DOUBLE_EQ(r.bottom(), bottom);
    EXPECT_DOUBLE_EQ(shortBay.left(), 34 + 458);

    // Seen from behind, the first bay is on the right.
    EXPECT_DOUBLE_EQ(m.bayRect(rack, 0, true).left(), 34 + 2 * 458);
    EXPECT_DOUBLE_EQ(m.bayRect(rack, 2, true).left(), 34);
    // The column is counted from the left of the face shown: 3 - 1 - 0 = 2.
    EXPECT_EQ(RackMetrics::column(rack, 0, true), 2);

    // A device at the bottom of the short bay is level with one at the bottom of the tall bay.
    const DeviceSpec oneU = spec("A", "B", FaceStyle::compact, 1, 100);
    EXPECT_DOUBLE_EQ(m.deviceRect(rack, mount(oneU, "x", 0, 1), false).top(),
                     m.deviceRect(rack, mount(oneU, "y", 1, 1), false).top());
    EXPECT_DOUBLE_EQ(m.deviceRect(rack, mount(oneU, "x", 1, 1), false).bottom(), bottom);
}

TEST(RackMetrics, AHalfWidthDeviceTakesTheHalfOfItsLaneAsSeenFromTheFaceShown) {
    Rack rack;
    rack.bays = 1;
    rack.units = 4;
    const RackMetrics m{1};
    const DeviceSpec half = spec("A", "B", FaceStyle::converter, 1, 100, {}, true);
    struct Case {
        const char* name;
        // `rear` is the face the device is mounted on, `rearView` the face being looked at. When
        // they differ, the halves swap: front lane 0 from behind lands at 34 + 220 = 254.
        bool rear;
        std::optional<int> side;
        bool rearView;
        double left;
    };
    const Case cases[] = {
        {"front lane 0 from the front", false, std::nullopt, false, 34},
        {"front lane 1 from the front", false, 1, false, 34 + 220},
        {"front lane 5 counts as lane 1", false, 5, false, 34 + 220},
        {"front lane 0 from behind", false, 0, true, 34 + 220},
        {"front lane 1 from behind", false, 1, true, 34},
        {"rear lane 0 from behind", true, 0, true, 34},
        {"rear lane 1 from behind", true, 1, true, 34 + 220},
        {"rear lane 1 seen from the front", true, 1, false, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF r = m.deviceRect(rack, mount(half, "h", 0, 2, c.rear, c.side), c.rearView);
        EXPECT_DOUBLE_EQ(r.left(), c.left);
        EXPECT_DOUBLE_EQ(r.width(), 220);
    }
    // A run of thirds from third 4 (u 2, hole 1), three thirds high.
    const QRectF r = m.deviceRect(
        rack, mount(spec("A", "C", FaceStyle::compact, 1, 1), "x", 0, 2, false, std::nullopt, 1), false);
    // The rack has 4 × 3 = 12 thirds. The device starts 4 above the bottom and takes 3, which
    // leaves 12 - 4 - 3 = 5 thirds above it.
    EXPECT_DOUBLE_EQ(r.top(), 34 + m.thirdHeight() * (12 - 4 - 3));
    EXPECT_DOUBLE_EQ(r.height(), m.thirdHeight() * 3);
}
