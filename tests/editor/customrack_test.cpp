/*
 * Checks how the choices for a made-to-measure rack turn into a Rack and into a sentence giving
 * the outer case size of the first bay. Each test fills a plain state object, then reads it
 * through result() and caseText(), which must agree on the same values. The state may hold
 * out-of-range numbers; they are brought into range when it is read, not when it is set. The
 * static clamps and the bay count text are checked alone at the end.
 */
#include "editor/customrack.h"

#include <gtest/gtest.h>

using zr::CustomRack;
using zr::Rack;

TEST(CustomRack, DefaultsGiveOneTwelveUnitBay) {
    const CustomRack state;
    const Rack r = state.result();
    EXPECT_EQ(r.name, QStringLiteral("Rack sur mesure"));
    EXPECT_EQ(r.bays, 1);
    EXPECT_EQ(r.units, 12);
    EXPECT_EQ(r.depthMM, 600);
    // The per-bay lists are unset here, not lists holding 12 and 600.
    EXPECT_FALSE(r.bayUnits || r.bayDepths);
    EXPECT_TRUE(r.devices.isEmpty() && r.cables.isEmpty() && r.groups.isEmpty() && r.notes.isEmpty());
    EXPECT_FALSE(r.zones || r.nodePos || r.synoptiqueRows || r.annotations || r.blanks || r.circuits);
    EXPECT_FALSE(state.favourite);
    EXPECT_EQ(state.caseText(),
              QStringLiteral("Caisse de la baie 1 : environ 790 × 548 × 563 mm hors tout (L × l × H)."));
    // Each rack is a new one.
    EXPECT_NE(state.result().id, r.id);
}

TEST(CustomRack, NameKeptAsTypedUnlessBlank) {
    struct Case {
        QString typed;
        QString name;
    };
    // Blankness only decides whether the default name is used. A name with any visible character
    // keeps its outer spaces, so "  Plateau " comes back untrimmed.
    const Case cases[] = {
        {QStringLiteral("Plateau"), QStringLiteral("Plateau")},
        {QStringLiteral("  Plateau "), QStringLiteral("  Plateau ")},
        {QStringLiteral("   "), QStringLiteral("Rack sur mesure")},
        {QStringLiteral("\t \t"), QStringLiteral("Rack sur mesure")},
        {QString(), QStringLiteral("Rack sur mesure")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CustomRack state;
        state.name = c.typed;
        EXPECT_EQ(state.result().name, c.name);
    }
}

TEST(CustomRack, ShapesAndFlightCase) {
    // The expected sizes follow from the first bay: L is its depth + 190, l stays 548, and H is
    // units × 44.45 + 30 with the decimals cut, not rounded. For 42 U that is 1896.9, shown as
    // 1896.
    struct Case {
        const char* name;
        CustomRack state;
        int bays;
        QList<int> units; // per bay
        QList<double> depths;
        QString caseSize; // "L × l × H"
    };
    CustomRack twoPerBay;
    twoPerBay.bays = 2;
    twoPerBay.perBay = true;
    twoPerBay.bayUnits[1] = 16;
    twoPerBay.bayDepths[1] = 800;
    // Per-bay stays on and index 0 still holds 12 U and 600 mm, yet with one bay the shared 20 U
    // and 450 mm must win.
    CustomRack perBayBackToOne = twoPerBay;
    perBayBackToOne.bays = 1;
    perBayBackToOne.units = 20;
    perBayBackToOne.depth = 450;
    CustomRack shared;
    shared.bays = 3;
    shared.units = 42;
    shared.depth = 1000;
    CustomRack tallest;
    tallest.units = 60;
    CustomRack firstBayOnly = twoPerBay;
    firstBayOnly.bayUnits[0] = 8;
    firstBayOnly.bayDepths[0] = 400;
    CustomRack outOfBounds;
    outOfBounds.units = 75;
    outOfBounds.depth = 100;
    // The 0 is read as 1 U, so H is 74.45, shown as 74. The 2000 becomes 1500 but belongs to the
    // second bay and leaves the sentence alone.
    CustomRack perBayOutOfBounds = twoPerBay;
    perBayOutOfBounds.bayUnits[0] = 0;
    perBayOutOfBounds.bayDepths[1] = 2000;
    const Case cases[] = {
        {"two bays per bay", twoPerBay, 2, {12, 16}, {600, 800}, QStringLiteral("790 × 548 × 563")},
        {"per bay switched on but one bay",
         perBayBackToOne,
         1,
         {20},
         {450},
         QStringLiteral("640 × 548 × 919")},
        {"shared dimensions",
         shared,
         3,
         {42, 42, 42},
         {1000, 1000, 1000},
         QStringLiteral("1190 × 548 × 1896")},
        {"60 U", tallest, 1, {60}, {600}, QStringLiteral("790 × 548 × 2697")},
        {"always the first bay", firstBayOnly, 2, {8, 16}, {400, 800}, QStringLiteral("590 × 548 × 385")},
        {"clamped shared values", outOfBounds, 1, {60}, {150}, QStringLiteral("340 × 548 × 2697")},
        {"clamped per-bay values",
         perBayOutOfBounds,
         2,
         {1, 16},
         {600, 1500},
         QStringLiteral("790 × 548 × 74")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rack r = c.state.result();
        // Stops here on a wrong count, before bays that may not exist are read.
        ASSERT_EQ(r.bays, c.bays);
        for (int i = 0; i < c.bays; ++i) {
            EXPECT_EQ(r.unitsOf(i), c.units[i]) << "bay " << i;
            EXPECT_EQ(r.depthOf(i), c.depths[i]) << "bay " << i;
        }
        EXPECT_EQ(c.state.caseText(), QStringLiteral("Caisse de la baie 1 : environ ") + c.caseSize +
                                          QStringLiteral(" mm hors tout (L × l × H)."));
    }
}

TEST(CustomRack, Bounds) {
    EXPECT_EQ(CustomRack::clampUnits(0), 1);
    EXPECT_EQ(CustomRack::clampUnits(75), 60);
    EXPECT_EQ(CustomRack::clampDepth(100), 150);
    EXPECT_EQ(CustomRack::clampDepth(2000), 1500);
    EXPECT_EQ(CustomRack::clampBays(0), 1);
    EXPECT_EQ(CustomRack::clampBays(9), 8);
    EXPECT_EQ(CustomRack::baysText(1), QStringLiteral("1 baie"));
    EXPECT_EQ(CustomRack::baysText(3), QStringLiteral("3 baies"));
}
