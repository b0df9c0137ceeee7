/*
 * Lays devices out in bays and checks which front units stay empty, how they group into runs, and
 * which blank panels would cover them. One table drives all three functions, with the expected
 * unit total derived from the expected runs. A run is written as bay, first unit and height, a
 * panel line as height and count.
 */
#include "power/blanks.h"
#include "power/power_fixtures.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

TEST(Blanks, RunsUnitsAndPanels) {
    // A unit is three holes high. hole shifts the device up from the bottom of its unit, counted
    // from zero, and holes replaces its height: hole 1 with 1 U covers two thirds of unit 4 and
    // one third of unit 5, so both are taken.
    struct Placed {
        int bay;
        int u;
        int units;
        std::optional<int> hole = std::nullopt;
        std::optional<int> holes = std::nullopt;
        bool rear = false;
        bool half = false;
    };
    struct Case {
        const char* name;
        QList<int> bayHeights;
        QList<Placed> devices;
        QList<EmptyRun> runs;
        QList<BlankPanelLine> panels;
    };
    // Panels are grouped by height in ascending order: runs of 2, 4 and 4 units give one panel of
    // 2 and two of 4. Devices are clipped to their bay, so 3 U placed at unit 5 of 5 take only
    // that unit.
    const Case cases[] = {
        {"1 U at 3 and 8 of 12 U",
         {12},
         {{0, 3, 1}, {0, 8, 1}},
         {{0, 1, 2}, {0, 4, 4}, {0, 9, 4}},
         {{2, 1}, {4, 2}}},
        {"empty bay", {12}, {}, {{0, 1, 12}}, {{12, 1}}},
        {"full bay", {4}, {{0, 1, 4}}, {}, {}},
        {"raised by one hole covers two units",
         {6},
         {{0, 4, 1, 1}},
         {{0, 1, 3}, {0, 6, 1}},
         {{1, 1}, {3, 1}}},
        {"one third at the bottom of unit 6", {6}, {{0, 6, 1, std::nullopt, 1}}, {{0, 1, 5}}, {{5, 1}}},
        {"one third at the top of unit 6", {7}, {{0, 6, 1, 2, 1}}, {{0, 1, 5}, {0, 7, 1}}, {{1, 1}, {5, 1}}},
        {"half width alone takes the unit",
         {8},
         {{0, 7, 1, {}, {}, false, true}},
         {{0, 1, 6}, {0, 8, 1}},
         {{1, 1}, {6, 1}}},
        {"rear alone leaves the unit empty", {8}, {{0, 7, 1, {}, {}, true}}, {{0, 1, 8}}, {{8, 1}}},
        {"overlapping devices",
         {10},
         {{0, 2, 3}, {0, 3, 1}, {0, 4, 2}},
         {{0, 1, 1}, {0, 6, 5}},
         {{1, 1}, {5, 1}}},
        {"bays to their own heights",
         {8, 12},
         {{1, 5, 1}},
         {{0, 1, 8}, {1, 1, 4}, {1, 6, 7}},
         {{4, 1}, {7, 1}, {8, 1}}},
        {"devices outside the bay",
         {5},
         {{0, 5, 3}, {0, -3, 2}, {0, 40, 1}, {3, 1, 1}},
         {{0, 1, 4}},
         {{4, 1}}},
        {"a device reaching up from below unit 1", {5}, {{0, 0, 2}}, {{0, 2, 4}}, {{4, 1}}},
        {"bay of no height", {0}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r;
        r.bays = int(c.bayHeights.size());
        // Each case needs at least one bay height, since max_element on an empty list has nothing
        // to point to.
        r.units = *std::max_element(c.bayHeights.begin(), c.bayHeights.end());
        r.bayUnits = c.bayHeights;
        for (const Placed& p : c.devices) {
            Device d = device(QStringLiteral("D"), 0, p.u);
            d.bay = p.bay;
            d.spec.units = p.units;
            d.hole = p.hole;
            d.spec.holes = p.holes;
            d.rear = p.rear;
            if (p.half) d.spec.half = true;
            r.devices.append(d);
        }
        EXPECT_EQ(emptyRuns(r), c.runs);
        qint64 units = 0;
        for (const EmptyRun& run : c.runs)
            units += run.height;
        EXPECT_EQ(emptyUnits(r), units);
        EXPECT_EQ(blankPanels(r), c.panels);
    }
}

TEST(Blanks, FollowsTheBayHeightNotAFixedBound) {
    // Heights far above what a file may hold stay cheap: the work follows the devices.
    Rack r;
    r.bays = 2;
    // Close to the largest 32-bit int, and two such bays add up beyond it, which is why the total
    // is a qint64: 999999999 + 1000000000 + 2000000000 = 3999999999.
    r.units = 2000000000;
    r.devices.append(device(QStringLiteral("D"), 0, 1000000000));
    const QList<EmptyRun> expected{{0, 1, 999999999}, {0, 1000000001, 1000000000}, {1, 1, 2000000000}};
    EXPECT_EQ(emptyRuns(r), expected);
    EXPECT_EQ(emptyUnits(r), qint64(3999999999));
    r.bays = 0;
    EXPECT_TRUE(emptyRuns(r).isEmpty());
}
