/*
 * Checks the rules behind a device's characteristics panel: functions that read or change a
 * DeviceSpec, a PictureChoice or a few plain values, with no window involved. Most tests run a
 * table of cases, build a new spec for each row and call one function, so no state passes between
 * rows and a failure prints the row's name. In several fields an absent optional stands for the
 * default, such as full height for holes, and the setters return to it instead of storing an equal
 * value.
 */
#include "panels/characteristicsrules.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

using namespace zr;
using namespace zr::SpecRules;

namespace {

// Brand and model are filled in so that saveBlock finds nothing to refuse until a test blanks
// them. Holes left absent read as the full height.
DeviceSpec spec(int units, std::optional<int> holes = std::nullopt) {
    DeviceSpec s;
    s.id = QStringLiteral("Marque|Modèle");
    s.brand = QStringLiteral("Marque");
    s.model = QStringLiteral("Modèle");
    s.units = units;
    s.holes = holes;
    return s;
}

// Output and a filled last field make these rows differ from the one addPort creates and from the
// portAt fallback.
PortGroup group(Signal signal, const QString& label, int count = 1) {
    return PortGroup{signal, PortDirection::output, count, label, QStringLiteral("3G")};
}

} // namespace

TEST(SpecRulesHeight, HoleRangeFollowsTheUnits) {
    struct Case {
        const char* name;
        int units;
        HoleRange range;
    };
    // Each unit counts for three holes, and the range covers the top unit's three: 20 U ends at 20
    // × 3 = 60 and starts at 58. The start never drops below 1, so 0 U gives 1 to 0, a range that
    // runs backwards and counts as empty.
    const Case cases[] = {
        {"1 U offers 1 to 3", 1, {1, 3}},         {"2 U offers 4 to 6", 2, {4, 6}},
        {"3 U offers 7 to 9", 3, {7, 9}},         {"20 U offers 58 to 60", 20, {58, 60}},
        {"0 U has no value to offer", 0, {1, 0}}, {"a negative height has none either", -2, {1, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holeRange(spec(c.units)), c.range);
    }
    EXPECT_TRUE(holeRange(spec(0)).isEmpty());
    EXPECT_FALSE(holeRange(spec(1)).isEmpty());
}

TEST(SpecRulesHeight, HeightChangeFillsTheUnitsAgain) {
    DeviceSpec s = spec(2, 5);
    EXPECT_EQ(holesText(s), QStringLiteral("Trous utilisés : 5 sur 6"));
    setUnits(s, 3);
    EXPECT_EQ(s.units, 3);
    // A count of 5 wouldn't fit the 7 to 9 of 3 U, so a new height drops it. The absent value then
    // reads as all 3 × 3 = 9 holes.
    EXPECT_FALSE(s.holes);
    EXPECT_EQ(heightText(s), QStringLiteral("Hauteur : 3 U"));
    EXPECT_EQ(holesText(s), QStringLiteral("Trous utilisés : 9 sur 9"));
    setHoles(s, 8);
    EXPECT_EQ(s.holes, 8);
    EXPECT_EQ(holesText(s), QStringLiteral("Trous utilisés : 8 sur 9"));
    setHoles(s, 9);
    // Choosing the top of the range clears the field instead of storing 9, so setHoles gives full
    // height one form only.
    EXPECT_FALSE(s.holes);
}

TEST(SpecRulesHeight, HolesOutsideTheRangeChangeNothing) {
    struct Case {
        const char* name;
        int units;
        std::optional<int> holes;
        qint64 chosen;
        std::optional<int> expected;
    };
    // For 2 U, 4 is stored, 6 clears the field, and 3 or 7 leave the earlier value alone. At 0 U
    // the range is empty, so the 2 already there stays.
    const Case cases[] = {
        {"lowest of 2 U", 2, std::nullopt, 4, 4},  {"below the range", 2, std::nullopt, 3, std::nullopt},
        {"above the range", 2, 5, 7, 5},           {"full height clears", 2, 5, 6, std::nullopt},
        {"1 U, one third", 1, std::nullopt, 1, 1}, {"zero thirds", 1, 2, 0, 2},
        {"no range at 0 U", 0, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s = spec(c.units, c.holes);
        setHoles(s, c.chosen);
        EXPECT_EQ(s.holes, c.expected);
        EXPECT_EQ(s.units, c.units);
    }
}

TEST(SpecRulesMeasures, CheckedIsRebuiltAndKeptAsAList) {
    struct Case {
        const char* name;
        std::optional<QList<Measure>> before;
        Measure measure;
        bool on;
        QList<Measure> after;
    };
    // Setting a tick takes out every copy of the measure, then appends it once if it is on.
    // Ticking depth in the list depth, power leaves power, then gives power, depth.
    const Case cases[] = {
        {"unticking the only one leaves an empty list",
         QList<Measure>{Measure::depth},
         Measure::depth,
         false,
         {}},
        {"ticking on an absent list", std::nullopt, Measure::power, true, {Measure::power}},
        {"unticking on an absent list", std::nullopt, Measure::weight, false, {}},
        {"ticking appends at the end",
         QList<Measure>{Measure::power},
         Measure::weight,
         true,
         {Measure::power, Measure::weight}},
        {"ticking again moves it to the end",
         QList<Measure>{Measure::depth, Measure::power},
         Measure::depth,
         true,
         {Measure::power, Measure::depth}},
        {"every occurrence goes",
         QList<Measure>{Measure::depth, Measure::weight, Measure::depth},
         Measure::depth,
         false,
         {Measure::weight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s = spec(1);
        s.checked = c.before;
        setChecked(s, c.measure, c.on);
        // The next line dereferences the optional, which is undefined when it is empty, so the
        // test has to stop here on failure. Even unticking on an absent list must create one.
        ASSERT_TRUE(s.checked.has_value());
        EXPECT_EQ(*s.checked, c.after);
    }
    DeviceSpec s = spec(1);
    setChecked(s, Measure::power, true);
    setChecked(s, Measure::weight, true);
    EXPECT_EQ(s.checked, (QList<Measure>{Measure::power, Measure::weight}));
}

TEST(SpecRulesMeasures, OnlyFiniteNumbersAreRead) {
    const QLocale fr(QLocale::French, QLocale::France);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char* name;
        QLocale locale;
        QString text;
        std::optional<double> value;
    };
    // French reads both 3,5 and 3.5, while English refuses 1,5 instead of taking it for 15. Text
    // such as inf or nan can parse as a double, and 1e400 exceeds the largest one, about 1.8e308,
    // so a successful parse alone isn't enough.
    const Case cases[] = {
        {"decimal comma", fr, "3,5", 3.5},
        {"a point is read too", fr, "3.5", 3.5},
        {"whole number", fr, "450", 450},
        {"surrounding spaces", fr, " 12 ", 12},
        {"negative", fr, "-2", -2},
        {"English point", en, "2.25", 2.25},
        {"no digit grouping guessed", en, "1,5", std::nullopt},
        {"empty", fr, "", std::nullopt},
        {"words", fr, "environ", std::nullopt},
        {"infinity", fr, "inf", std::nullopt},
        {"infinity, C form", en, "Infinity", std::nullopt},
        {"not a number", fr, "nan", std::nullopt},
        {"overflow", en, "1e400", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readNumber(c.text, c.locale), c.value);
    }
    EXPECT_EQ(numberText(3.5, fr), QStringLiteral("3,5"));
    EXPECT_EQ(numberText(1250, fr), QStringLiteral("1250"));
    EXPECT_EQ(numberText(0, fr), QStringLiteral("0"));

    DeviceSpec s = spec(1);
    s.powerW = 40;
    // Non-finite values are ignored, so 40 must survive both calls. setMeasure checks this itself
    // and doesn't rely on the value having come through readNumber.
    setMeasure(s, Measure::power, std::numeric_limits<double>::infinity());
    setMeasure(s, Measure::power, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.powerW, 40);
    setMeasure(s, Measure::depth, 310);
    setMeasure(s, Measure::weight, 4.2);
    setMeasure(s, Measure::power, 65);
    EXPECT_EQ(s.depthMM, 310);
    EXPECT_EQ(s.weightKG, 4.2);
    EXPECT_EQ(s.powerW, 65);
    EXPECT_EQ(measure(s, Measure::weight), 4.2);
}

TEST(SpecRulesFields, EmptyTextIsAbsentOtherTextKept) {
    struct Case {
        const char* name;
        QString typed;
        std::optional<QString> stored;
    };
    // Only a zero-length string becomes absent. Three spaces are stored as typed, unlike a model
    // name, which saveBlock treats as missing when it is blank.
    const Case cases[] = {
        {"cleared", "", std::nullopt},
        {"spaces kept as typed", "   ", QStringLiteral("   ")},
        {"text kept untrimmed", " 4K60 ", QStringLiteral(" 4K60 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s = spec(1);
        s.maxFormat = QStringLiteral("1080p50");
        setMaxFormat(s, c.typed);
        EXPECT_EQ(s.maxFormat, c.stored);
        EXPECT_EQ(optionalText(c.typed), c.stored);
    }
    DeviceSpec s = spec(1);
    setHalf(s, true);
    EXPECT_EQ(s.half, true);
    setHalf(s, false);
    // Off is stored as absence, not as false, so setHalf leaves the field either absent or true.
    EXPECT_FALSE(s.half.has_value());
}

TEST(SpecRulesPorts, RowsAreGuardedByPosition) {
    DeviceSpec s = spec(1);
    addPort(s);
    ASSERT_EQ(s.ports.size(), 1);
    EXPECT_EQ(s.ports[0],
              (PortGroup{Signal::sdi, PortDirection::input, 1, QStringLiteral("Port"), std::nullopt}));

    s.ports = {group(Signal::sdi, "A"), group(Signal::hdmi, "B"), group(Signal::ethernet, "C")};
    const PortGroup fallback{Signal::sdi, PortDirection::input, 1, QString(), std::nullopt};
    EXPECT_EQ(portAt(s, 1), group(Signal::hdmi, "B"));
    EXPECT_EQ(portAt(s, 3), fallback);
    EXPECT_EQ(portAt(s, -1), fallback);

    const QList<PortGroup> before = s.ports;
    // Valid positions are 0 to 2 here, and 3 is the first one past the end. Writing to it must not
    // append a row.
    setPort(s, 3, group(Signal::dmx, "X"));
    setPort(s, -1, group(Signal::dmx, "X"));
    removePort(s, 3);
    removePort(s, -1);
    EXPECT_EQ(s.ports, before);

    setPort(s, 2, group(Signal::fiber, "C2", 4));
    EXPECT_EQ(s.ports[2], group(Signal::fiber, "C2", 4));
    // Removal shifts the later rows down: B moves from 1 to 0 and C2 from 2 to 1, so positions
    // noted earlier no longer match.
    removePort(s, 0);
    EXPECT_EQ(s.ports, (QList<PortGroup>{group(Signal::hdmi, "B"), group(Signal::fiber, "C2", 4)}));

    EXPECT_EQ(directionLabel(PortDirection::input), QStringLiteral("Entrée"));
    EXPECT_EQ(directionLabel(PortDirection::output), QStringLiteral("Sortie"));
    EXPECT_EQ(directionLabel(PortDirection::both), QStringLiteral("Les deux"));
    EXPECT_EQ(countText(12), QStringLiteral("× 12"));
}

TEST(SpecRulesSave, ReasonsInOrder) {
    struct Case {
        const char* name;
        QString model;
        bool reading;
        std::optional<QString> refusal;
        std::optional<SaveBlock> block;
    };
    const QString refused = QStringLiteral("Pas la place pour 3 U dans ce rack.");
    // Reading wins over a blank model, and a blank model over the refusal; the second row has all
    // three and gives reading. Blank means horizontal whitespace only: spaces, tabs and the
    // no-break space block saving, but a lone line feed counts as content.
    const Case cases[] = {
        {"fine", "Modèle", false, std::nullopt, std::nullopt},
        {"reading comes first", "", true, refused, SaveBlock::reading},
        {"then a blank model", " \t ", false, refused, SaveBlock::blankModel},
        {"empty model", "", false, std::nullopt, SaveBlock::blankModel},
        {"no-break space is horizontal", QStringLiteral("\u00A0"), false, std::nullopt,
         SaveBlock::blankModel},
        {"a line break is not", "\n", false, std::nullopt, std::nullopt},
        {"model with spaces around", "  X  ", false, std::nullopt, std::nullopt},
        {"then the refusal", "X", false, refused, SaveBlock::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s = spec(1);
        s.model = c.model;
        EXPECT_EQ(saveBlock(s, c.reading, c.refusal), c.block);
    }
    DeviceSpec noBrand = spec(1);
    noBrand.brand.clear();
    EXPECT_FALSE(saveBlock(noBrand, false, std::nullopt));
}

TEST(SpecRulesDatasheet, DropTakesTheFirstPdf) {
    const QUrl text = QUrl::fromLocalFile("/tmp/notes.txt");
    const QUrl a = QUrl::fromLocalFile("/tmp/a.pdf");
    const QUrl b = QUrl::fromLocalFile("/tmp/b.pdf");
    const QUrl upper = QUrl::fromLocalFile("/tmp/FICHE.PDF");
    const QUrl remote(QStringLiteral("https://example.com/c.pdf"));
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool mounted;
        bool reading;
        std::optional<QString> target;
    };
    // The first local file with a pdf ending, in capitals or not, is taken in drop order, so b
    // before a gives b. A mounted device or a read in progress refuses a drop that would otherwise
    // be accepted.
    const Case cases[] = {
        {"text and PDF", {text, a}, false, false, QStringLiteral("/tmp/a.pdf")},
        {"two PDFs: the first", {b, a}, false, false, QStringLiteral("/tmp/b.pdf")},
        {"capitals", {upper}, false, false, QStringLiteral("/tmp/FICHE.PDF")},
        {"no PDF", {text}, false, false, std::nullopt},
        {"nothing dropped", {}, false, false, std::nullopt},
        {"not a local file", {remote}, false, false, std::nullopt},
        {"mounted device", {a}, true, false, std::nullopt},
        {"during a read", {a}, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dropTarget(c.urls, c.mounted, c.reading), c.target);
    }
}

TEST(SpecRulesDatasheet, BrandsAndMissingLine) {
    DeviceSpec a = spec(1);
    a.brand = "Blackmagic";
    DeviceSpec b = spec(1);
    b.brand = "AJA";
    DeviceSpec c = spec(1);
    c.brand = "Blackmagic";
    const QStringList brands = knownBrands({a, b}, {c, b});
    EXPECT_EQ(brands.size(), 2);
    EXPECT_TRUE(brands.contains("Blackmagic"));
    EXPECT_TRUE(brands.contains("AJA"));

    EXPECT_EQ(missingText({}), QString());
    EXPECT_EQ(missingText({"poids"}), QStringLiteral("Introuvable, à compléter : poids."));
    EXPECT_EQ(missingText({"poids", "puissance"}),
              QStringLiteral("Introuvable, à compléter : poids, puissance."));
}

TEST(SpecRulesDatasheet, PictureChoices) {
    PictureChoice choice;
    EXPECT_TRUE(photosToStore(choice, 3).isEmpty());

    // The third argument picks the side, false for front and true for rear, and the fourth sets or
    // clears it. One picture may serve both sides and is then listed twice, front first.
    choose(choice, 1, false, true);
    choose(choice, 1, true, true);
    EXPECT_EQ(photosToStore(choice, 3), (QList<std::pair<int, bool>>{{1, false}, {1, true}}));

    choose(choice, 2, false, true);
    EXPECT_EQ(choice.front, 2);
    EXPECT_EQ(choice.rear, 1);
    choose(choice, 1, false, false); // not the front one: nothing
    EXPECT_EQ(choice.front, 2);
    choose(choice, 2, false, false);
    EXPECT_FALSE(choice.front);
    EXPECT_EQ(photosToStore(choice, 3), (QList<std::pair<int, bool>>{{1, true}}));
    // A choice beyond the pictures held is not stored.
    EXPECT_TRUE(photosToStore(choice, 1).isEmpty());
}
