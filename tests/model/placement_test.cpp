/*
 * Tests where devices sit in a rack: their thirds and lanes, the free test, the search for the
 * first free slot, removal and totals. Positions are counted in thirds of a unit from 0, while
 * users see units from 1, so many cases check the step between the two. The slot search is checked
 * by known answers, then against two slower searches that ask isFree about their candidate
 * positions, so those comparisons rest on the free test being right. Random racks come from fixed
 * seeds, which makes a failing round repeatable.
 */
#include "model/placement_fixtures.h"
#include "model/placement_previous.h"
// The benchmarks' large show, built the same way here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "../bench/large_show.h"
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <limits>

using namespace zr;
using namespace zr::test;

namespace {

// Adding to this value or tripling it overflows 64 bits, so the cases that use it check that
// ranges are bounded before any such arithmetic.
constexpr qint64 kHuge = std::numeric_limits<qint64>::max();

// The slot search written the plain way: every bay, every unit from the top down, every lane.
std::optional<LaneSlot> plainFirstFreeSlot(const Rack& rack, qint64 height, bool rear, bool half) {
    // A height below 1 has no slot. Without this, a height of 0 would start the search one unit
    // above the top of the bay.
    if (height < 1) return std::nullopt;
    for (int b = 0; b < rack.bays; ++b) {
        // Moves on to the next bay, since a later one may be taller. Past this test the height is
        // bounded by the bay, so tripling it below can't overflow.
        if (rack.unitsOf(b) < height) continue;
        // The highest start that fits is bay height - height + 1: for 2 U in 12 U that is U11. The
        // lane loop is inside the unit loop, so both halves of a unit are tried before going
        // lower.
        for (qint64 u = rack.unitsOf(b) - height + 1; u >= 1; --u)
            for (int lane = 0; lane < (half ? 2 : 1); ++lane)
                if (rack.isFree(b, (u - 1) * 3, height * 3, rear, half, lane))
                    return LaneSlot{b, int(u), lane};
    }
    return std::nullopt;
}

// A small random rack: bays of different heights, devices of any height at any third, on both
// faces, full or half width, some of them overlapping.
Rack randomRack(QRandomGenerator& random) {
    // The upper bound of bounded is excluded: 4 to 15 units and 1 to 3 bays. Each draw moves the
    // generator on, so adding or reordering one changes the racks that follow for a given seed.
    Rack rack = makeRack(int(random.bounded(4, 16)), int(random.bounded(1, 4)));
    QList<int> heights;
    for (int b = 0; b < rack.bays; ++b)
        heights.append(int(random.bounded(2, rack.units + 1)));
    // Bay 0 always has the rack's full height; the others have from 2 units up to that.
    heights[0] = rack.units;
    rack.bayUnits = heights;
    const int count = int(random.bounded(0, 14));
    for (int i = 0; i < count; ++i) {
        SpecShape shape;
        shape.units = int(random.bounded(1, 4));
        // From one third up to all thirds of the device's units, so some devices end partway
        // through a unit.
        if (random.bounded(3) == 0) shape.holes = int(random.bounded(1, shape.units * 3 + 1));
        shape.half = random.bounded(3) == 0;
        Place place;
        place.bay = int(random.bounded(rack.bays));
        // Just the starting unit is kept inside the bay. A device of several units near the top
        // may reach past it, which the searches must cope with.
        place.u = int(random.bounded(1, rack.unitsOf(place.bay) + 1));
        if (random.bounded(3) == 0) place.hole = int(random.bounded(1, 3));
        place.rear = random.bounded(4) == 0;
        if (shape.half) place.side = int(random.bounded(2));
        mount(rack, makeSpec(shape), place);
    }
    return rack;
}

} // namespace

// Start is (u - 1) * 3 plus the hole, and end is the last third covered, not the one after it. For
// 2 U of four thirds at U2 with hole 2: start 3 + 2 = 5, end 5 + 4 - 1 = 8. A hole count above
// three per unit is cut down to that.
TEST(Placement, ThirdsOfADevice) {
    struct Case {
        const char* name;
        SpecShape shape;
        Place place;
        qint64 holeCount, start, end;
    };
    const Case cases[] = {
        {"1 U at U1", {.units = 1}, {.u = 1}, 3, 0, 2},
        {"2 U at U3", {.units = 2}, {.u = 3}, 6, 6, 11},
        {"1 U at U2 with one extra third", {.units = 1}, {.u = 2, .hole = 1}, 3, 4, 6},
        {"1 U of two thirds ends below the next unit", {.units = 1, .holes = 2}, {.u = 1}, 2, 0, 1},
        {"thirds clipped to the units", {.units = 1, .holes = 5}, {.u = 1}, 3, 0, 2},
        {"2 U of four thirds", {.units = 2, .holes = 4}, {.u = 2, .hole = 2}, 4, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Device d = makeDevice(makeSpec(c.shape), c.place);
        EXPECT_EQ(d.spec.holeCount(), c.holeCount);
        EXPECT_EQ(d.start(), c.start);
        EXPECT_EQ(d.end(), c.end);
    }
}

// The lane is as seen from the device's own face, and the physical lane as seen from the front, so
// a rear device has them swapped: side 1 on the rear is physical lane 0. Full width ignores the
// side, and a negative side counts as 0.
TEST(Placement, LanesSeenFromEachFace) {
    struct Case {
        const char* name;
        bool half;
        bool rear;
        std::optional<int> side;
        int lane, physicalLane;
    };
    const Case cases[] = {
        {"full width front", false, false, 1, 0, 0},
        {"full width rear", false, true, std::nullopt, 0, 1},
        {"half front, no side", true, false, std::nullopt, 0, 0},
        {"half front, side 1", true, false, 1, 1, 1},
        {"half rear, side 1", true, true, 1, 1, 0},
        {"half rear, side 0", true, true, 0, 0, 1},
        {"half, negative side", true, false, -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Device d = makeDevice(makeSpec({.half = c.half}), {.rear = c.rear, .side = c.side});
        EXPECT_EQ(d.lane(), c.lane);
        EXPECT_EQ(d.physicalLane(), c.physicalLane);
    }
}

TEST(Placement, PlaceSplitsThirdsIntoUnitAndHole) {
    struct Case {
        qint64 start;
        int u;
        std::optional<int> hole;
    };
    // Third 35 is 11 * 3 + 2, hence U12 with hole 2. An exact multiple of three must leave the
    // hole empty, not 0.
    const Case cases[] = {{0, 1, std::nullopt}, {3, 2, std::nullopt}, {4, 2, 1}, {5, 2, 2}, {35, 12, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // The device starts with a hole set, so the cases with no remainder show that place clears
        // the old one.
        Device d = makeDevice(unitsSpec(1), {.u = 7, .hole = 1});
        d.place(c.start);
        EXPECT_EQ(d.u, c.u);
        EXPECT_EQ(d.hole, c.hole);
        EXPECT_EQ(d.start(), c.start);
    }
    Device far = makeDevice(unitsSpec(1), {});
    // A third of this value is still far beyond an int.
    far.place(kHuge);
    EXPECT_EQ(far.u, std::numeric_limits<int>::max()); // saturated, never wrapped to a negative unit
}

// The second unit is shown just when the last third falls in a later unit. 1 U at U2 with one hole
// covers thirds 4 to 6, and third 6 belongs to U3; two thirds at U4 with one hole cover 10 and 11,
// both in U4.
TEST(Placement, PositionText) {
    struct Case {
        SpecShape shape;
        Place place;
        const char* text;
    };
    const Case cases[] = {
        {{.units = 1}, {.u = 5}, "U5"},
        {{.units = 2}, {.u = 3}, "U3 à U4"},
        {{.units = 3}, {.u = 3}, "U3 à U5"},
        {{.units = 1}, {.u = 2, .hole = 1}, "U2 +1 trou à U3"},
        {{.units = 1}, {.u = 7, .hole = 2}, "U7 +2 trous à U8"},
        {{.units = 1, .holes = 2}, {.u = 4, .hole = 1}, "U4 +1 trou"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(makeDevice(makeSpec(c.shape), c.place).positionText(), QString::fromUtf8(c.text));
    }
    Device placed = makeDevice(unitsSpec(1), {});
    placed.place(4);
    EXPECT_TRUE(placed.positionText().contains(QStringLiteral("+1 trou")));
}

// A bay of 12 U has thirds 0 to 35, and the device at U1 holds 0 to 2. A start of 33 with three
// thirds just fits, and 34 would need third 36. Empty or negative ranges and unknown bays count as
// not free, so a caller needs no check of its own.
TEST(Placement, FreeTestInThirds) {
    Rack rack = makeRack(12);
    const QUuid bottom = mount(rack, unitsSpec(1), {.u = 1});
    struct Case {
        const char* name;
        int bay;
        qint64 start, count;
        bool rear;
        // A device to leave out of the test, as when moving one over its own place.
        std::optional<QUuid> ignoring;
        bool free;
    };
    const Case cases[] = {
        {"one third of overlap", 0, 2, 3, false, std::nullopt, false},
        {"just above", 0, 3, 3, false, std::nullopt, true},
        {"a unit higher", 0, 6, 3, false, std::nullopt, true},
        {"other face", 0, 0, 3, true, std::nullopt, true},
        {"ignoring the device", 0, 0, 3, false, bottom, true},
        {"ends at the top third", 0, 33, 3, false, std::nullopt, true},
        {"ends past the top", 0, 34, 3, false, std::nullopt, false},
        {"whole bay above the device", 0, 3, 33, false, std::nullopt, true},
        {"negative start", 0, -1, 1, false, std::nullopt, false},
        {"no thirds", 0, 6, 0, false, std::nullopt, false},
        {"negative count", 0, 6, -3, false, std::nullopt, false},
        {"bay below 0", -1, 6, 3, false, std::nullopt, false},
        {"bay past the last", 1, 6, 3, false, std::nullopt, false},
        {"huge start", 0, kHuge, 1, false, std::nullopt, false},
        {"huge count", 0, 3, kHuge, false, std::nullopt, false},
        {"huge start and count", 0, kHuge, kHuge, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rack.isFree(c.bay, c.start, c.count, c.rear, false, 0, c.ignoring), c.free);
    }
}

// Third 3 is the single gap between the two devices. One third fits there, but two would reach
// third 4, where the second device begins.
TEST(Placement, FreeTestBetweenDevicesWithExtraThirds) {
    Rack rack = makeRack(12);
    mount(rack, unitsSpec(1), {.u = 1});            // thirds 0 to 2
    mount(rack, unitsSpec(1), {.u = 2, .hole = 1}); // thirds 4 to 6
    EXPECT_TRUE(rack.isFree(0, 3, 1, false, false, 0));
    EXPECT_FALSE(rack.isFree(0, 3, 2, false, false, 0));
    EXPECT_TRUE(rack.isFree(0, 7, 2, false, false, 0));
}

TEST(Placement, HalfWidthLanes) {
    Rack rack = makeRack(12);
    mount(rack, halfSpec(), {.u = 5, .side = 0});
    struct Case {
        const char* name;
        bool half;
        int lane;
        bool free;
    };
    // The last row passes lane 1 with full width: the lane is then ignored, and the device on side
    // 0 still blocks it.
    const Case oneHalf[] = {
        {"other lane", true, 1, true},
        {"same lane", true, 0, false},
        {"full width", false, 0, false},
        {"full width given lane 1", false, 1, false},
    };
    for (const Case& c : oneHalf) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rack.isFreeUnits(0, 5, 1, false, c.half, c.lane), c.free);
    }
    // Now that both halves are taken, no width or lane fits on the front.
    mount(rack, halfSpec(), {.u = 5, .side = 1});
    EXPECT_FALSE(rack.isFreeUnits(0, 5, 1, false, true, 0));
    EXPECT_FALSE(rack.isFreeUnits(0, 5, 1, false, true, 1));
    EXPECT_FALSE(rack.isFreeUnits(0, 5, 1, false, false, 0));
    EXPECT_TRUE(rack.isFreeUnits(0, 5, 1, true, false, 0)); // the rear face is apart

    Rack wide = makeRack(12);
    mount(wide, unitsSpec(1), {.u = 5});
    EXPECT_FALSE(wide.isFreeUnits(0, 5, 1, false, true, 1)); // a full-width device fills both lanes
}

TEST(Placement, FreeTestInUnits) {
    Rack rack = makeRack(12, 2);
    // Bay 1 is lower than the rack's 12 units, so the first two cases show that the bay's own
    // height is the bound.
    rack.bayUnits = QList<int>{12, 8};
    mount(rack, unitsSpec(1), {.u = 4});
    struct Case {
        const char* name;
        int bay;
        qint64 u, height;
        bool free;
    };
    // The large values check that units are bounded before being turned into thirds: tripling the
    // largest height, or subtracting 1 from the smallest unit, would overflow.
    const Case cases[] = {
        {"bay of 8 U, U7 to U8", 1, 7, 2, true},
        {"bay of 8 U, reaching U9", 1, 8, 2, false},
        {"bay of 12 U, U11 to U12", 0, 11, 2, true},
        {"over the device", 0, 3, 2, false},
        {"U0", 0, 0, 1, false},
        {"height 0", 0, 6, 0, false},
        {"height of 10^12", 0, 1, 1'000'000'000'000, false},
        {"unit of 10^18", 0, 1'000'000'000'000'000'000, 1, false},
        {"largest unit and height", 0, kHuge, kHuge, false},
        {"smallest unit", 0, std::numeric_limits<qint64>::min(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rack.isFreeUnits(c.bay, c.u, c.height, false, false, 0), c.free);
    }
}

TEST(Placement, FirstFreeSlot) {
    Rack twoBays = makeRack(12, 2);
    twoBays.bayUnits = QList<int>{12, 8};
    // Both bays have room; the lower bay number wins, then the highest unit.
    EXPECT_EQ(twoBays.firstFree(2, false), (BaySlot{0, 11}));
    EXPECT_EQ(twoBays.firstFree(12, false), (BaySlot{0, 1}));
    for (const qint64 height : {qint64(13), qint64(0), qint64(-1), qint64(1'000'000'000'000), kHuge}) {
        SCOPED_TRACE(height);
        EXPECT_FALSE(twoBays.firstFreeSlot(height, false, false));
        EXPECT_FALSE(twoBays.firstFree(height, false));
    }

    // A full bay 0 sends the device to bay 1, from its top.
    mount(twoBays, unitsSpec(12), {.u = 1});
    EXPECT_EQ(twoBays.firstFree(2, false), (BaySlot{1, 7}));
    EXPECT_EQ(twoBays.firstFree(2, true), (BaySlot{0, 11})); // the rear face is still empty

    // The slot is at a whole unit: below a device that starts one third into U10, U9 is the highest.
    Rack rack = makeRack(10);
    mount(rack, unitsSpec(1), {.u = 9, .hole = 1});
    // The device covers thirds 25 to 27, so it touches both U9 and U10. The next whole unit down
    // is U8, thirds 21 to 23.
    EXPECT_EQ(rack.firstFree(1, false), (BaySlot{0, 8}));
}

// Each slot found is filled before the next search, so the lane must go from 0 to 1 within U12
// before the search drops to U11.
TEST(Placement, HalfWidthDevicesFillLeftThenRight) {
    Rack rack = makeRack(12);
    const std::optional<LaneSlot> expected[] = {LaneSlot{0, 12, 0}, LaneSlot{0, 12, 1}, LaneSlot{0, 11, 0}};
    for (const auto& want : expected) {
        const auto slot = rack.firstFreeSlot(1, false, true);
        ASSERT_EQ(slot, want);
        mount(rack, halfSpec(), {.bay = slot->bay, .u = slot->u, .side = slot->lane});
    }
}

TEST(Placement, FirstFreeSlotStaysQuickOnExtremeRacks) {
    // Bays and heights that no file may hold; the search must still answer at once.
    Rack manyBays = makeRack(4, std::numeric_limits<int>::max());
    // No bay is tall enough, and they are all alike, so the search has to give up without visiting
    // each one.
    EXPECT_FALSE(manyBays.firstFreeSlot(5, false, false));
    EXPECT_EQ(manyBays.firstFree(4, false), (BaySlot{0, 1}));

    Rack tall = makeRack(std::numeric_limits<int>::max());
    EXPECT_EQ(tall.firstFree(1, false), (BaySlot{0, std::numeric_limits<int>::max()}));
    // Fills U2 to the top and leaves U1 free. Its thirds number about three times the largest int,
    // so this also needs 64-bit positions.
    mount(tall, unitsSpec(std::numeric_limits<int>::max() - 1), {.u = 2});
    EXPECT_EQ(tall.firstFree(1, false), (BaySlot{0, 1}));
    EXPECT_FALSE(tall.firstFree(2, false));
}

// Heights of 1 to 5 units on bays of 2 to 15 give both hits and misses. The trace names the round
// and the arguments, which with the fixed seed is enough to replay a failure.
TEST(Placement, FirstFreeSlotMatchesTheUnitByUnitSearch) {
    QRandomGenerator random(20261219);
    for (int round = 0; round < 400; ++round) {
        const Rack rack = randomRack(random);
        for (const qint64 height : {1, 2, 3, 5})
            for (const bool rear : {false, true})
                for (const bool half : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "round " << round << " height " << height << " rear "
                                                    << rear << " half " << half);
                    ASSERT_EQ(rack.firstFreeSlot(height, rear, half),
                              plainFirstFreeSlot(rack, height, rear, half));
                }
    }
}

// The same slot as the search did before, on the large show's racks (as they are, and filled
// further slot by slot until nothing fits), and on random racks, overlaps and odd thirds included.
TEST(Placement, FirstFreeSlotAsBefore) {
    // ASSERT_EQ leaves just this lambda when it fails, so the caller goes on to its next step and
    // may report more failures.
    const auto expectSame = [](const Rack& rack) {
        // Random racks have at most 15 units, so there 42 and 43 check that both searches find
        // nothing.
        for (const qint64 height : {1, 2, 3, 4, 7, 42, 43})
            for (const bool rear : {false, true})
                for (const bool half : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "height " << height << " rear " << rear << " half " << half);
                    ASSERT_EQ(rack.firstFreeSlot(height, rear, half),
                              previous::firstFreeSlot(rack, height, rear, half));
                }
    };
    const Project show = bench::largeShow();
    for (qsizetype i = 0; i < show.racks.size(); i += 3) {
        SCOPED_TRACE(testing::Message() << "show rack " << i);
        // A copy, because the steps below fill it while the show stays as built.
        Rack rack = show.racks[i];
        expectSame(rack);
        const DeviceSpec one = makeSpec({.units = 1});
        const DeviceSpec halfOne = makeSpec({.units = 1, .half = true});
        for (int step = 0; step < 400; ++step) {
            // Odd steps go to the rear and every third step is half width, so both faces and both
            // widths fill up together.
            const bool half = step % 3 == 0;
            const auto slot = rack.firstFreeSlot(1, step % 2 == 1, half);
            ASSERT_EQ(slot, previous::firstFreeSlot(rack, 1, step % 2 == 1, half));
            // Ends at the first step whose own face and width have no slot, even if the other face
            // still has room.
            if (!slot) break;
            mount(rack, half ? halfOne : one,
                  {.bay = slot->bay, .u = slot->u, .rear = step % 2 == 1, .side = half ? std::optional<int>(slot->lane) : std::nullopt});
            // The full set of heights, faces and widths is compared every 25 steps, to keep the
            // run short; the single slot of each step is compared above.
            if (step % 25 == 0) expectSame(rack);
        }
        expectSame(rack);
    }
    QRandomGenerator random(151219);
    // A different seed from the unit-by-unit test, so these are other racks.
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(testing::Message() << "random rack " << round);
        expectSame(randomRack(random));
    }
}

TEST(Placement, RemoveTakesTheDeviceAndItsCables) {
    Rack rack = makeRack(12);
    const QUuid a = mount(rack, unitsSpec(1), {.u = 1});
    const QUuid b = mount(rack, unitsSpec(1), {.u = 2});
    const QUuid c = mount(rack, unitsSpec(1), {.u = 3});
    // Three of the four cables touch b, at one end or the other; the third, from c to a, must
    // survive.
    rack.cables = {makeCable(a, "0.0", b, "0.0"), makeCable(b, "0.1", c, "0.0"),
                   makeCable(c, "0.1", a, "0.1"), makeCable(b, "0.2", a, "0.2")};
    const Cable untouched = rack.cables[2];
    rack.notes = QStringLiteral("notes");
    // The expected rack is made by hand from a copy, so comparing whole racks also shows that the
    // notes and the other devices are left alone.
    Rack expected = rack;
    expected.devices.removeAt(1);
    expected.cables = {untouched};

    rack.remove(b);
    EXPECT_EQ(rack, expected);
    // An identifier the rack doesn't hold changes nothing.
    rack.remove(QUuid::createUuid());
    EXPECT_EQ(rack, expected);
}

TEST(Placement, Totals) {
    struct Mounted {
        SpecShape shape;
        bool rear;
    };
    struct Case {
        const char* name;
        QList<Mounted> devices;
        int frontUnits;
    };
    // A half-width device counts for half its units and the sum is rounded up: three of them make
    // 1.5, so 2, and 2 U plus a half make 2.5, so 3. A device of four thirds still counts its full
    // 2 units.
    const Case cases[] = {
        {"empty", {}, 0},
        {"rear devices ignored", {{{.units = 2}, false}, {{.units = 4}, true}}, 2},
        {"two half-width 1 U", {{{.half = true}, false}, {{.half = true}, false}}, 1},
        {"three half-width 1 U",
         {{{.half = true}, false}, {{.half = true}, false}, {{.half = true}, false}},
         2},
        {"units, not thirds", {{{.units = 2, .holes = 4}, false}, {{.half = true}, false}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = makeRack(42);
        // Everything is mounted at U1, one on top of the other: the total adds up specifications
        // and doesn't look at positions.
        for (const Mounted& m : c.devices)
            mount(rack, makeSpec(m.shape), {.rear = m.rear});
        EXPECT_EQ(rack.frontUnits(), c.frontUnits);
    }

    Rack rack = makeRack(42);
    DeviceSpec heavy = unitsSpec(2);
    heavy.weightKG = 12.5;
    heavy.powerW = 300;
    DeviceSpec light = halfSpec();
    light.weightKG = 1.5;
    light.powerW = 20;
    mount(rack, heavy, {});
    // Mounted on the rear, because weight and power count both faces, unlike frontUnits.
    mount(rack, light, {.rear = true});
    EXPECT_DOUBLE_EQ(rack.totalWeight(), 14);
    EXPECT_DOUBLE_EQ(rack.totalPower(), 320);
}
