/*
 * Exercises how a rack keeps bay heights and depths, and which devices it reports as too deep. The
 * reshaping tests change a rack through setBayCount, setUnits, setDepth and setUnitsForAll, then
 * compare the readings per bay with the stored lists and the rack-wide values. Some starting
 * states are written straight into the fields, so that lists the setters would not leave behind
 * are covered too. The depth tests mount devices on both faces and compare depthConflicts first
 * with hand-made answers, then with a reference function over seeded random racks.
 */
#include "model/placement_fixtures.h"
#include "model/placement_previous.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <limits>

using namespace zr;
using namespace zr::test;

namespace {

// Asks unitsOf for each bay instead of reading bayUnits, so a test sees the height a bay really
// has whether the list is set, absent or shorter than the bay count.
QList<int> heightsOf(const Rack& rack) {
    QList<int> out;
    for (int b = 0; b < rack.bays; ++b)
        out.append(rack.unitsOf(b));
    return out;
}

// Same reading for depths through depthOf. With bayDepths unset the result still has one entry per
// bay.
QList<double> depthsOf(const Rack& rack) {
    QList<double> out;
    for (int b = 0; b < rack.bays; ++b)
        out.append(rack.depthOf(b));
    return out;
}

} // namespace

// The rack-wide units follow the tallest bay: with heights 12 and 8 they stay 12, and the list
// appears only because the two bays now differ.
TEST(Bays, PerBayListsOnlyWhenBaysDiffer) {
    Rack rack = makeRack(12);
    rack.setBayCount(2);
    EXPECT_EQ(rack.bays, 2);
    EXPECT_EQ(heightsOf(rack), (QList<int>{12, 12}));
    EXPECT_FALSE(rack.bayUnits);
    EXPECT_FALSE(rack.bayDepths);

    rack.setUnits(8, 1);
    EXPECT_EQ(rack.unitsOf(0), 12);
    EXPECT_EQ(rack.unitsOf(1), 8);
    EXPECT_EQ(rack.units, 12);
    EXPECT_EQ(rack.bayUnits, (QList<int>{12, 8}));

    // Back at 12 and 12 the bays agree again, so the list must be unset, not kept as {12, 12}.
    // Otherwise two racks of the same shape would compare unequal.
    rack.setUnits(12, 1);
    EXPECT_EQ(rack.units, 12);
    EXPECT_FALSE(rack.bayUnits);
}

// Eight bays of 6 with the last raised to 9 give units 9. Cutting to five bays removes the only
// tall one, so units must be worked out again from the bays that stay and fall to 6, and the list
// goes as they are equal.
TEST(Bays, CuttingBaysForgetsTheirHeights) {
    Rack rack = makeRack(6);
    rack.setBayCount(8);
    EXPECT_EQ(heightsOf(rack), QList<int>(8, 6));
    rack.setUnits(9, 7);
    EXPECT_EQ(rack.units, 9);
    EXPECT_EQ(rack.bayUnits, (QList<int>{6, 6, 6, 6, 6, 6, 6, 9}));
    rack.setBayCount(5);
    EXPECT_EQ(rack.bays, 5);
    EXPECT_EQ(rack.units, 6);
    EXPECT_FALSE(rack.bayUnits);
}

// Growing a rack gives each added bay the height of bay 0, neither the tallest height nor that of
// the last bay: {10, 14} grown to three bays becomes {10, 14, 10}.
TEST(Bays, NewBaysCopyTheFirstBay) {
    struct Case {
        const char* name;
        // Units, bays and bayUnits describe the rack before the change.
        int units;
        int bays;
        std::optional<QList<int>> bayUnits;
        int newCount;
        // Heights are what unitsOf reports afterwards, while stored is the raw list. They part
        // when the bays are equal: heights {7, 7} go with no stored list.
        QList<int> heights;
        std::optional<QList<int>> stored;
        int unitsAfter;
    };
    // A bay the list does not reach reads the rack's units. With units 20, three bays and the list
    // {10}, the bays stand at 10, 20 and 20, and the fourth copies bay 0 to give {10, 20, 20, 10}.
    // An empty list therefore acts like none. Cutting {10, 10, 14} to two bays leaves equal ones,
    // so units drop from 14 to 10.
    const Case cases[] = {
        {"first bay lower than the last",
         14,
         2,
         QList<int>{10, 14},
         3,
         {10, 14, 10},
         QList<int>{10, 14, 10},
         14},
        {"first bay taller", 14, 2, QList<int>{14, 10}, 4, {14, 10, 14, 14}, QList<int>{14, 10, 14, 14}, 14},
        {"list shorter than the bays",
         20,
         3,
         QList<int>{10},
         4,
         {10, 20, 20, 10},
         QList<int>{10, 20, 20, 10},
         20},
        {"empty list", 7, 1, QList<int>{}, 2, {7, 7}, std::nullopt, 7},
        {"cut to the equal bays", 14, 3, QList<int>{10, 10, 14}, 2, {10, 10}, std::nullopt, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = makeRack(c.units, c.bays);
        // Written to the field directly, since the short and the empty list have to reach
        // setBayCount unchanged.
        rack.bayUnits = c.bayUnits;
        rack.setBayCount(c.newCount);
        EXPECT_EQ(heightsOf(rack), c.heights);
        EXPECT_EQ(rack.bayUnits, c.stored);
        EXPECT_EQ(rack.units, c.unitsAfter);
    }
}

// With no bay left there is no tallest or deepest one to derive values from, so units and depthMM
// keep their last values instead of falling to zero. The lists still go.
TEST(Bays, NoBayKeepsTheRackValues) {
    Rack rack = makeRack(12, 2);
    rack.bayUnits = QList<int>{12, 8};
    rack.bayDepths = QList<double>{600, 800};
    // Keeps the rack-wide depth equal to the deepest bay, as setDepth would have left it.
    rack.depthMM = 800;
    rack.setBayCount(0);
    EXPECT_EQ(rack.bays, 0);
    EXPECT_EQ(rack.units, 12);
    EXPECT_EQ(rack.depthMM, 800);
    EXPECT_FALSE(rack.bayUnits);
    EXPECT_FALSE(rack.bayDepths);
}

// Depth follows the same rules as height: the rack value is the deepest bay, 800 here, and the
// list exists only while bays differ.
TEST(Bays, DepthOfOneBay) {
    Rack rack = makeRack(12, 2, 600);
    rack.setDepth(800, 1);
    EXPECT_EQ(rack.depthOf(0), 600);
    EXPECT_EQ(rack.depthOf(1), 800);
    EXPECT_EQ(rack.depthMM, 800);
    EXPECT_EQ(rack.bayDepths, (QList<double>{600, 800}));
    rack.setBayCount(3); // the new bay copies bay 0's depth
    EXPECT_EQ(depthsOf(rack), (QList<double>{600, 800, 600}));
    // Dropping the third bay leaves {600, 800}; setting bay 1 to 600 then makes both equal, which
    // unsets the list and brings depthMM down from 800.
    rack.setBayCount(2);
    rack.setDepth(600, 1);
    EXPECT_FALSE(rack.bayDepths);
    EXPECT_EQ(rack.depthMM, 600);
}

// A refused call must change nothing at all, so the whole rack is compared with its starting
// state. In a rack of two bays the valid indexes are 0 and 1, which makes -1 and 2 the nearest
// wrong ones. A depth that is NaN or infinite is refused even for a valid bay.
TEST(Bays, RefusedChangesLeaveTheRackAlone) {
    Rack base = makeRack(12, 2);
    base.bayUnits = QList<int>{12, 8};
    base.devices.append(makeDevice(unitsSpec(1), {.bay = 1, .u = 8}));
    struct Case {
        const char* name;
        void (*change)(Rack&);
    };
    const Case cases[] = {
        {"height of bay -1", [](Rack& r) { r.setUnits(20, -1); }},
        {"height of bay 2", [](Rack& r) { r.setUnits(20, 2); }},
        {"depth of bay -1", [](Rack& r) { r.setDepth(900, -1); }},
        {"depth of bay 2", [](Rack& r) { r.setDepth(900, 2); }},
        {"depth not a number", [](Rack& r) { r.setDepth(std::nan(""), 0); }},
        {"infinite depth", [](Rack& r) { r.setDepth(std::numeric_limits<double>::infinity(), 1); }},
        {"negative bay count", [](Rack& r) { r.setBayCount(-1); }},
        {"more bays than a project holds", [](Rack& r) { r.setBayCount(std::numeric_limits<int>::max()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = base;
        c.change(rack);
        EXPECT_EQ(rack, base);
    }
}

// The device takes units 10 and 11 of bay 1. Its bay is first cut to 4 units and then removed, yet
// the device list must stay the same, so a rack can hold devices that lie outside its present
// bays.
TEST(Bays, ReshapingNeverTouchesDevices) {
    Rack rack = makeRack(12, 2);
    mount(rack, unitsSpec(2), {.bay = 1, .u = 10});
    const QList<Device> before = rack.devices;
    rack.setUnits(4, 1);
    rack.setBayCount(1);
    rack.setUnitsForAll(2);
    EXPECT_EQ(rack.devices, before);
}

// One common height replaces the per-bay list even where bays differed, but the depths are a
// separate matter and keep their own list.
TEST(Bays, OneHeightForAll) {
    Rack rack = makeRack(12, 3);
    rack.bayUnits = QList<int>{12, 8, 10};
    rack.bayDepths = QList<double>{600, 800, 700};
    rack.depthMM = 800;
    rack.setUnitsForAll(20);
    EXPECT_EQ(rack.units, 20);
    EXPECT_FALSE(rack.bayUnits);
    EXPECT_EQ(heightsOf(rack), (QList<int>{20, 20, 20}));
    EXPECT_EQ(rack.bayDepths, (QList<double>{600, 800, 700}));
}

// A device can conflict alone: 600 deep in a bay of 500 is reported, while the same depth in the
// bay of 600 fits exactly and is not. Deepening bay 1 to 700 clears it.
TEST(DepthConflicts, DeviceDeeperThanItsBay) {
    Rack rack = makeRack(12, 2, 600);
    rack.bayDepths = QList<double>{600, 500};
    const QUuid deep = mount(rack, makeSpec({.depthMM = 600}), {.bay = 1, .u = 1});
    mount(rack, makeSpec({.depthMM = 600}), {.bay = 0, .u = 1});
    EXPECT_EQ(rack.depthConflicts(), QSet<QUuid>{deep});
    rack.setDepth(700, 1);
    EXPECT_TRUE(rack.depthConflicts().isEmpty());
}

TEST(DepthConflicts, FrontAndRearTogether) {
    struct Case {
        const char* name;
        double bayDepth;
        SpecShape front, rear;
        Place frontPlace, rearPlace;
        bool conflict;
    };
    // A pair conflicts when it shares a bay, a third of a unit in height and some width, sits on
    // opposite faces, and its depths add up to more than the bay: 400 + 300 exceeds 600 but not
    // 700. Thirds count from zero as (u - 1) * 3 + hole, so u 5 with hole 2 starts at 14. Lanes
    // are mirrored between faces, which puts front lane 0 behind rear lane 1.
    const Case cases[] = {
        {"overlapping, too deep together",
         600,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5},
         {.u = 5, .rear = true},
         true},
        {"exactly the bay's depth",
         700,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5},
         {.u = 5, .rear = true},
         false},
        {"deep enough bay", 701, {.depthMM = 400}, {.depthMM = 300}, {.u = 5}, {.u = 5, .rear = true}, false},
        {"heights apart", 600, {.depthMM = 400}, {.depthMM = 300}, {.u = 5}, {.u = 6, .rear = true}, false},
        {"two thirds in common",
         600,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5, .hole = 2},
         {.u = 6, .rear = true},
         true},
        // Thirds 14 to 16 at the front, 16 to 18 at the rear: the 17th third is both's.
        {"exactly one third in common",
         600,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5, .hole = 2},
         {.u = 6, .rear = true, .hole = 1},
         true},
        {"the rear one starts on the third after the front one ends",
         600,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5, .hole = 2},
         {.u = 6, .rear = true, .hole = 2},
         false},
        {"the rear one ends on the third before the front one starts",
         600,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5, .hole = 2},
         {.u = 4, .rear = true, .hole = 2},
         false},
        {"the rear one ends on the front one's first third",
         600,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5, .hole = 2},
         {.u = 5, .rear = true},
         true},
        {"other bay",
         600,
         {.depthMM = 400},
         {.depthMM = 300},
         {.u = 5},
         {.bay = 1, .u = 5, .rear = true},
         false},
        {"same face", 600, {.depthMM = 400}, {.depthMM = 300}, {.u = 5}, {.u = 6}, false},
        {"half lane 0 front, rear lane 1: same half",
         600,
         {.half = true, .depthMM = 400},
         {.half = true, .depthMM = 300},
         {.u = 5, .side = 0},
         {.u = 5, .rear = true, .side = 1},
         true},
        {"half lane 0 on both faces: opposite halves",
         600,
         {.half = true, .depthMM = 400},
         {.half = true, .depthMM = 300},
         {.u = 5, .side = 0},
         {.u = 5, .rear = true, .side = 0},
         false},
        {"full width front, half rear",
         600,
         {.depthMM = 400},
         {.half = true, .depthMM = 300},
         {.u = 5},
         {.u = 5, .rear = true, .side = 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = makeRack(12, 2, c.bayDepth);
        const QUuid front = mount(rack, makeSpec(c.front), c.frontPlace);
        const QUuid rear = mount(rack, makeSpec(c.rear), c.rearPlace);
        // Neither device is deeper than the bay by itself, so a report can come only from the
        // pair, and then it names both.
        const QSet<QUuid> expected = c.conflict ? QSet<QUuid>{front, rear} : QSet<QUuid>{};
        EXPECT_EQ(rack.depthConflicts(), expected);
    }
}

TEST(DepthConflicts, EachDeviceOnceAndOnlyItsPartners) {
    // A tall front device meets two rear devices; a third rear device is shallow enough.
    Rack rack = makeRack(12, 1, 600);
    // Covers units 1 to 4. Against the rear devices at units 1 and 4 the sum is 400 + 250 = 650,
    // over 600; with the one at unit 2 it is exactly 600 and fits. Having two partners must not
    // list it twice.
    const QUuid tall = mount(rack, makeSpec({.units = 4, .depthMM = 400}), {.u = 1});
    const QUuid r1 = mount(rack, makeSpec({.depthMM = 250}), {.u = 1, .rear = true});
    const QUuid r2 = mount(rack, makeSpec({.depthMM = 250}), {.u = 4, .rear = true});
    mount(rack, makeSpec({.depthMM = 200}), {.u = 2, .rear = true});
    // Nearly fills the bay, but nothing stands behind it at unit 8.
    mount(rack, makeSpec({.depthMM = 590}), {.u = 8});
    EXPECT_EQ(rack.depthConflicts(), (QSet<QUuid>{tall, r1, r2}));
}

// Racks as a fuzzer makes them: devices piled over each other on both faces, full and half width in
// both lanes, tall and short, in few bays of different depths. The sweep finds exactly the devices
// the all-pairs check finds.
TEST(DepthConflicts, SameAsEveryPairOnPiledRacks) {
    // The fixed seed repeats the same racks on each run, so the round shown in a failure can be
    // run again.
    QRandomGenerator random(20261227);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Rack rack = makeRack(12, 1 + int(random.bounded(3)), 500 + 50 * int(random.bounded(6)));
        rack.bayDepths = QList<double>{};
        for (int b = 0; b < rack.bays; ++b) rack.bayDepths->append(400 + 50 * int(random.bounded(8)));
        // The first 30 rounds use 2 to 13 devices, which keeps a failing rack small enough to
        // read; later ones go up to 81 to pile them deeply.
        const int count = 2 + int(random.bounded(round < 30 ? 12 : 80));
        for (int i = 0; i < count; ++i) {
            const bool half = random.bounded(3) == 0;
            // Depths are steps of 50 up to 400, the same steps as the bays, so sums often land
            // exactly on the limit; the occasional extra 0.5 lands just past it.
            const DeviceSpec spec = makeSpec({.units = 1 + int(random.bounded(4)),
                                              .holes = random.bounded(4) == 0 ? std::optional<int>(1 + int(random.bounded(5)))
                                                                               : std::nullopt,
                                              .half = half,
                                              .depthMM = 50.0 * (1 + int(random.bounded(8))) + (random.bounded(5) == 0 ? 0.5 : 0.0)});
            // Positions are not checked against each other or the rack: a device of 4 units at u
            // 10 reaches unit 13 of 12.
            mount(rack, spec,
                  {.bay = int(random.bounded(rack.bays)),
                   .u = 1 + int(random.bounded(10)),
                   .rear = random.bounded(2) == 1,
                   .hole = random.bounded(3) == 0 ? std::optional<int>(int(random.bounded(3))) : std::nullopt,
                   .side = half ? std::optional<int>(int(random.bounded(2))) : std::nullopt});
        }
        EXPECT_EQ(rack.depthConflicts(), previous::depthConflicts(rack));
    }
}
