/*
 * Pins down the heat rules of a rack, from single figures up to the findings shown to the user.
 * Watts are turned into air flow and BTU/h, summed per bay, and compared with limits that depend
 * on whether the bay is vented. Separately, hot devices that touch are paired. thermalFindings()
 * joins both results, bays first and pairs after, so the last test relies on the rules checked one
 * by one before it.
 */
#include "power/heat.h"
#include "power/power_fixtures.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;
using L = Finding::Level;

// The two figures are rounded differently. Flow goes to the nearest whole number, halves away from
// zero: 805 W × 0.3 = 241.5 gives 242, and -805 W gives -242. BTU/h is cut towards zero: 805 W ×
// 3.412 = 2746.66 gives 2746.
TEST(Heat, AirFlowAndBtuFigures) {
    struct Case {
        double watts;
        qint64 flow;
        qint64 btu;
    };
    const Case cases[] = {
        {1000, 300, 3412}, {1500, 450, 5118}, {1501, 450, 5121},   {805, 242, 2746},
        {2500, 750, 8530}, {0, 0, 0},         {-805, -242, -2746},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watts);
        EXPECT_EQ(airFlow(c.watts), c.flow);
        EXPECT_EQ(btuPerHour(c.watts), c.btu);
    }
    // Huge or undefined figures saturate instead of overflowing a cast.
    EXPECT_EQ(airFlow(std::nan("")), 0);
    // Casting a double beyond the range of qint64 is undefined in C++, so the test asks only for a
    // positive result, not for an exact limit.
    EXPECT_GT(btuPerHour(1e300), 0);
}

// Hot takes both enough power in total and enough per unit of height. 200 W in 2 U passes at 100 W
// per U, while 250 W in 3 U fails at about 83; 150 W in 1 U is dense enough but too weak overall.
// A height of 0 must still give an answer, so it can't simply be used as a divisor.
TEST(Heat, HotDevices) {
    struct Case {
        const char* name;
        double watts;
        int units;
        bool hot;
    };
    const Case cases[] = {
        {"300 W in 1 U", 300, 1, true},      {"250 W in 2 U", 250, 2, true},
        {"250 W in 3 U", 250, 3, false},     {"150 W in 1 U", 150, 1, false},
        {"200 W in 2 U", 200, 2, true},      {"200 W with no height", 200, 0, true},
        {"199.9 W in 1 U", 199.9, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s;
        s.powerW = c.watts;
        s.units = c.units;
        EXPECT_EQ(isHot(s), c.hot);
    }
}

TEST(Heat, BayHeatSumsEveryDeviceOfEachBay) {
    Rack r = rackOf({device(QStringLiteral("A"), 300), device(QStringLiteral("B"), -50, 2),
                     device(QStringLiteral("Arrière"), 100, 1), device(QStringLiteral("Baie 2"), 400, 1),
                     device(QStringLiteral("Ailleurs"), 999, 1)});
    r.bays = 3;
    // Rear devices heat the same bay as front ones, and negative power counts as it stands: 300 -
    // 50 + 100 = 350 W for bay 0.
    r.devices[2].rear = true;
    r.devices[3].bay = 1;
    r.devices[3].spec.face = FaceStyle::vent;
    r.devices[4].bay = 7; // outside the rack
    // Bay 2 is listed although it is empty, and the 999 W of bay 7 reach no entry, because the
    // rack has bays 0 to 2 only.
    const QList<BayHeat> expected{{0, 350, false}, {1, 400, true}, {2, 0, false}};
    EXPECT_EQ(bayHeat(r), expected);
    r.bays = 0;
    EXPECT_TRUE(bayHeat(r).isEmpty());
}

// Without a vent, a bay gets an info from 800 W and a warning from 1500 W. With one, 2000 W passes
// silently and 2500 W brings a milder title. Both limits are inclusive, and the watts in the text
// are cut, so 1499.9 W reads 1499. A level of nullopt means that no finding is expected, as for
// NaN.
TEST(Heat, BayFindings) {
    struct Case {
        const char* name;
        double watts;
        bool vented;
        int bays;
        std::optional<L> level;
        QString title;
        QString detail;
    };
    const Case cases[] = {
        {"799.9 W", 799.9, false, 1, std::nullopt, {}, {}},
        {"800 W", 800, false, 1, L::info, "Chaleur à surveiller",
         "Le rack : 800 W. Une ventilation est conseillée si la caisse reste fermée."},
        {"1000 W", 1000, false, 1, L::info, "Chaleur à surveiller",
         "Le rack : 1000 W. Une ventilation est conseillée si la caisse reste fermée."},
        {"1499.9 W, cut", 1499.9, false, 1, L::info, "Chaleur à surveiller",
         "Le rack : 1499 W. Une ventilation est conseillée si la caisse reste fermée."},
        {"1500 W", 1500, false, 1, L::warning, "Rack très chaud, sans ventilation",
         "Le rack : 1500 W (5118 BTU/h). Prévoir un panneau ventilé : environ 450 m³/h pour 10 K d'écart."},
        {"1501 W", 1501, false, 1, L::warning, "Rack très chaud, sans ventilation",
         "Le rack : 1501 W (5121 BTU/h). Prévoir un panneau ventilé : environ 450 m³/h pour 10 K d'écart."},
        {"2000 W vented", 2000, true, 1, std::nullopt, {}, {}},
        {"2500 W vented", 2500, true, 1, L::warning, "Ventilation à vérifier",
         "Le rack : 2500 W, soit environ 750 m³/h à évacuer. Un seul panneau suffit rarement."},
        {"second of two bays", 900, false, 2, L::info, "Chaleur à surveiller",
         "Baie 2 : 900 W. Une ventilation est conseillée si la caisse reste fermée."},
        {"undefined power", std::nan(""), false, 1, std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The heat goes into the last bay, split over two devices 2 U apart so that they are no pair.
        Rack r = rackOf(
            {device(QStringLiteral("A"), c.watts / 2, 1), device(QStringLiteral("B"), c.watts / 2, 4)});
        r.bays = c.bays;
        for (Device& d : r.devices)
            d.bay = c.bays - 1;
        // One vent face is enough to make the whole bay count as vented, even on a device that
        // carries half the heat itself.
        if (c.vented) r.devices[1].spec.face = FaceStyle::vent;
        const QList<Finding> found = thermalFindings(r);
        if (!c.level) {
            EXPECT_TRUE(found.isEmpty());
            continue;
        }
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].level, *c.level);
        EXPECT_EQ(found[0].title, c.title);
        EXPECT_EQ(found[0].detail, c.detail);
        // The finding concerns a bay, so there is no device to point at.
        EXPECT_FALSE(found[0].device.has_value());
    }
}

// Two hot devices form a pair when no gap is left between them in the same bay. A hole raises a
// device by thirds of a unit: with hole 1 on both they still touch, with it on the upper one alone
// a third of a unit stays free. Pairs name the lower device first and come from the bottom up,
// whatever the order in the rack.
TEST(Heat, HotNeighbours) {
    struct Placed {
        int u;
        std::optional<int> hole;
        int units;
        bool rear;
        bool half;
        int bay;
    };
    struct Case {
        const char* name;
        QList<Placed> devices; // 300 W each, named D0, D1, …
        QList<std::pair<int, int>> pairs;
    };
    const Case cases[] = {
        {"one on the other", {{1, {}, 1, false, false, 0}, {2, {}, 1, false, false, 0}}, {{0, 1}}},
        {"rack order does not matter", {{2, {}, 1, false, false, 0}, {1, {}, 1, false, false, 0}}, {{1, 0}}},
        {"one free unit between", {{1, {}, 1, false, false, 0}, {3, {}, 1, false, false, 0}}, {}},
        {"other bay", {{1, {}, 1, false, false, 0}, {2, {}, 1, false, false, 1}}, {}},
        {"raised by a hole, touching", {{1, 1, 1, false, false, 0}, {2, 1, 1, false, false, 0}}, {{0, 1}}},
        {"raised by a hole, one third apart", {{1, {}, 1, false, false, 0}, {2, 1, 1, false, false, 0}}, {}},
        {"half front under rear", {{1, {}, 1, false, true, 0}, {2, {}, 1, true, false, 0}}, {}},
        {"full front under rear", {{1, {}, 1, false, false, 0}, {2, {}, 1, true, false, 0}}, {{0, 1}}},
        {"full under two halves",
         {{1, {}, 1, false, false, 0}, {2, {}, 1, false, true, 0}, {2, {}, 1, false, true, 0}},
         {{0, 1}, {0, 2}}},
        {"a chain of three",
         {{3, {}, 1, false, false, 0}, {1, {}, 1, false, false, 0}, {2, {}, 1, false, false, 0}},
         {{1, 2}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r;
        r.bays = 2;
        for (qsizetype i = 0; i < c.devices.size(); ++i) {
            const Placed& p = c.devices[i];
            // Power grows with the height, so a taller device would stay at 300 W per U and still
            // be hot.
            Device d = device(QStringLiteral("D%1").arg(i), 300 * p.units, p.u);
            d.hole = p.hole;
            d.spec.units = p.units;
            d.rear = p.rear;
            if (p.half) d.spec.half = true;
            d.bay = p.bay;
            r.devices.append(d);
        }
        QList<std::pair<int, int>> pairs;
        for (const HotPair& p : hotNeighbours(r)) {
            // Turns a device of the pair back into its index in the rack; -1 matches no expected
            // pair, so an unknown device fails the comparison.
            const auto index = [&](const Device& d) {
                for (qsizetype i = 0; i < r.devices.size(); ++i)
                    if (r.devices[i].id == d.id) return int(i);
                return -1;
            };
            pairs.append({index(p.lower), index(p.upper)});
        }
        EXPECT_EQ(pairs, c.pairs);
    }
}

// The info on the bay comes before the warning on the pair, so findings are not sorted by level.
// Watts are cut in both texts: 450.7 + 400 reads 850, and 450.7 alone reads 450. The pair's
// finding points at the upper device.
TEST(Heat, FindingsListBaysThenPairs) {
    Rack r = rackOf(
        {device(QStringLiteral("Serveur bas"), 450.7, 1), device(QStringLiteral("Serveur haut"), 400, 2)});
    const QList<Finding> found = thermalFindings(r);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].title, QStringLiteral("Chaleur à surveiller"));
    EXPECT_EQ(found[0].detail,
              QStringLiteral("Le rack : 850 W. Une ventilation est conseillée si la caisse reste fermée."));
    EXPECT_EQ(found[1].level, L::warning);
    EXPECT_EQ(found[1].title, QStringLiteral("Appareils chauds collés"));
    EXPECT_EQ(found[1].detail,
              QStringLiteral("Serveur bas (450 W) et Serveur haut (400 W) sans U vide entre eux : "
                             "laisser 1U, ou un panneau ventilé."));
    EXPECT_EQ(found[1].device, r.devices[1].id);
}
