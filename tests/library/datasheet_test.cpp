/*
 * Checks how the text of a datasheet becomes measures, connector groups, a brand and a model name.
 * The first tests call the text rules directly, such as measures(), listedConnectors() and
 * connectorExcerpt(). The DatasheetModel tests drive askModel(), mostly with a FakeModel that
 * gives preset answers and records the questions. The DatasheetRead tests then run fromPages(),
 * which joins the text rules with the model's answers. In the tables, SCOPED_TRACE adds the name
 * of the failing case to the message.
 */
#include "library/datasheet.h"

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace,
// where QString is declared. It makes failed comparisons show readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zr;
using namespace zr::Datasheet;

namespace {

std::optional<double> mm(double v) { return v; }

// An empty optional is an expectation too: measures() must then leave that value unset. Each row
// therefore checks all five results, not only the one its name is about.
struct MeasureCase {
    const char* name;
    QString text;
    // Height in rack units, which the rules derive from millimetres when a size is given: 44 mm
    // gives 1, 88 mm gives 2 and 311 mm gives 7.
    std::optional<int> units;
    std::optional<double> depth;
    bool half;
    std::optional<double> weight;
    std::optional<double> power;
};

} // namespace

// Where several figures compete, the words near each one raise or lower its score; the highest
// score wins and the first one wins a tie. A lowered figure can still be used, as in the "box:"
// row, but a carton or gross weight figure is dropped even when it stands alone.
TEST(DatasheetMeasures, TriplesBlocksHeightsWeightsAndPowerFollowTheirScores) {
    // In the swap rows, 400 mm is 9 units of 44.45 mm and 311 mm is 7. The text's 9U matches the
    // last figure, so 400 is taken as the height and 311 as the depth; 12U does not match it, so
    // the order stands and gives 7 units and 400 mm. The kg/lb row accepts 2.0 and 4.4 because 2
    // kg is about 4.4 lb, which 5.0 is not. The dots after "Flight case 20 kg" and "Total" push
    // those words out of the 30 characters that are searched before a weight.
    const MeasureCase cases[] = {
        {"19-inch width in the triple", "Dimensions (W x H x D): 483 x 44 x 300 mm", 1, mm(300), false, {}, {}},
        {"shipping carton alone sets nothing", "Shipping carton: 700 x 300 x 600 mm", {}, {}, false, {}, {}},
        {"box: still applies at -2", "box: 483 x 88 x 420 mm", 2, mm(420), false, {}, {}},
        {"no mm and nothing in the window", "19 x 250 x 300", {}, {}, false, {}, {}},
        {"no mm but 482 in the window", "482 x 44 x 250", 1, mm(250), false, {}, {}},
        {"equal scores: the first wins", "483 x 44 x 300 mm\n483 x 88 x 400 mm", 1, mm(300), false, {}, {}},
        {"a higher score wins later", "Shipping: 483 x 88 x 600 mm\nDevice 483 x 44 x 300 mm", 1, mm(300), false, {},
         {}},
        {"implausible depth skipped", "483 x 44 x 1300 mm", {}, {}, false, {}, {}},
        {"swap rule: 9U and 311 x 400", "Size 483 x 311 x 400 mm, 9U", 9, mm(311), false, {}, {}},
        {"no swap when m is not the depth in U", "Size 483 x 311 x 400 mm, 12U", 7, mm(400), false, {}, {}},
        {"2RU alone", "A compact 2RU frame", 2, {}, false, {}, {}},
        {"only the first U mention", "fits 24U racks, itself 2U", {}, {}, false, {}, {}},
        {"labelled block overrides a triple", "483 x 88 x 400 mm\nW: 483 mm\nH: 44 mm\nD: 350 mm", 1, mm(350), false,
         {}, {}},
        {"half 19", "Half 19\" device", {}, {}, true, {}, {}},
        {"demi-largeur", "Boîtier demi-largeur", {}, {}, true, {}, {}},
        {"1/2 rack", "1/2 rack", {}, {}, true, {}, {}},
        {"net weight beats weight", "Weight: 6 kg\n..............................................................."
                                    "Net weight 4.2 kg",
         {}, {}, false, 4.2, {}},
        {"gross weight alone is never taken", "Gross weight 6 kg", {}, {}, false, {}, {}},
        {"weight unboxed", "Weight unboxed: 4 kg", {}, {}, false, 4.0, {}},
        {"weight table", "Mass (kg) weight 5.1", {}, {}, false, 5.1, {}},
        {"kg/lb pair", "Weight\n2.0 | 4.4", {}, {}, false, 2.0, {}},
        {"a pair that is not kg/lb", "Weight\n2.0 | 5.0", {}, {}, false, {}, {}},
        {"decimal comma", "Poids : 3,5 kg", {}, {}, false, 3.5, {}},
        {"a figure alone, no word before it", "Chassis\n3.5 kg", {}, {}, false, 3.5, {}},
        {"a figure at the very start of the text", "7 kg, fanless", {}, {}, false, 7.0, {}},
        {"a decimal comma at the very start", "2,5 kg", {}, {}, false, 2.5, {}},
        {"KG in capitals", "12 KG", {}, {}, false, 12.0, {}},
        {"a bare figure loses to a labelled one", "1.5 kg\nWeight: 6 kg", {}, {}, false, 6.0, {}},
        {"two bare figures: the first", "1.5 kg and 6 kg", {}, {}, false, 1.5, {}},
        {"a bare figure beats a lowered one", "Flight case 20 kg\n.................................4 kg", {}, {},
         false, 4.0, {}},
        {"a lowering word only counts in the last 30 characters",
         "Total ....................................... 4 kg", {}, {}, false, 4.0, {}},
        {"0 kg is no weight", "0 kg", {}, {}, false, {}, {}},
        {"three digits at most: the last three", "1234 kg", {}, {}, false, 234.0, {}},
        {"power consumption", "Power consumption: 45 W", {}, {}, false, {}, 45.0},
        {"max. power", "Max. power 120W", {}, {}, false, {}, 120.0},
        {"0 W is no power", "Power consumption: 0 W", {}, {}, false, {}, {}},
        {"Wh is not a power", "Power consumption 45 Wh", {}, {}, false, {}, {}},
        {"consommation", "Consommation max : 30 W", {}, {}, false, {}, 30.0},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new Result: measures() does not clear half, so a shared one would
        // carry it from the "half 19" row into the later ones.
        Result r;
        measures(c.text, r);
        EXPECT_EQ(r.units, c.units);
        EXPECT_EQ(r.depthMM, c.depth);
        EXPECT_EQ(r.half, c.half);
        EXPECT_EQ(r.weightKG, c.weight);
        EXPECT_EQ(r.powerW, c.power);
    }
}

// powerW is assigned even when the text gives no power, so an earlier 99 is lost, whereas half can
// only be raised. This matters to a caller that passes in a Result already partly filled.
TEST(DatasheetMeasures, PowerIsOverwrittenAndHalfIsNeverCleared) {
    Result r;
    r.powerW = 99;
    r.half = true;
    measures(QStringLiteral("nothing here"), r);
    EXPECT_FALSE(r.powerW);
    EXPECT_TRUE(r.half);
}

TEST(DatasheetMatches, GroupsPositionsInUtf16AndBadPatterns) {
    const QList<Match> m = matches(QStringLiteral(R"((\d+)(x)?)"), QStringLiteral("é😀 12 3x"));
    ASSERT_EQ(m.size(), 2);
    // Positions count UTF-16 units: é takes 1, the emoji 2 and the space 1, so "12" starts at 4.
    EXPECT_EQ(m[0].start, 4);
    // Group 0 is the whole match, and an optional group that took no part is an empty string, so
    // the list keeps its length.
    EXPECT_EQ(m[0].groups, (QStringList{"12", "12", ""}));
    EXPECT_EQ(m[1].groups, (QStringList{"3x", "3", "x"}));
    // An invalid pattern gives no matches instead of an error, so a typing mistake in a rule would
    // go unnoticed at run time.
    EXPECT_TRUE(matches(QStringLiteral("(unclosed"), QStringLiteral("unclosed")).isEmpty());
    // A comma is read as the decimal point, but the string must be a number from its first
    // character: a leading space already gives nullopt.
    EXPECT_EQ(number(QStringLiteral("1,5")), 1.5);
    EXPECT_FALSE(number(QStringLiteral(" 1")));
    EXPECT_FALSE(number(QStringLiteral("abc")));
}

namespace {

// An omitted rate stays nullopt, which is how an unrated group is expected, not an empty string.
PortGroup group(Signal s, PortDirection d, int count, const QString& label, std::optional<QString> rate = {}) {
    PortGroup g;
    g.signal = s;
    g.direction = d;
    g.count = count;
    g.label = label;
    g.rate = rate;
    return g;
}

} // namespace

// A heading sets the direction of the items below it until the next heading, and an item can also
// name its own direction. Groups come out ordered by signal and direction, then by rate in
// descending text order: "3G" precedes "12G" because the character 3 sorts after 1.
TEST(DatasheetConnectors, HeadingsItemsCountsAndVariants) {
    using S = Signal;
    using D = PortDirection;
    struct Case {
        const char* name;
        QString text;
        QList<PortGroup> groups;
    };
    // Items with the same name count once, so 4, 4 and 2 SDI give 4, while different names of one
    // signal add up, so 2 SDI and 1 SDI control give 3. "Network" ends the Inputs section, which
    // is why the last Ethernet port there is "both". Counts of 0 and 200 are rejected. In the
    // separator row the literal is split before "3 x DP", since the escape \x0c would otherwise
    // take the digit 3 as part of its hexadecimal value.
    const Case cases[] = {
        {"headings and rated variants",
         "Inputs\n3x HDMI 2.0\n2x 12G-SDI\n1x 3G-SDI\nOutputs\n4x HDMI 1.4",
         {group(S::sdi, D::input, 1, "SDI in 3G", "3G"), group(S::sdi, D::input, 2, "SDI in 12G", "12G"),
          group(S::hdmi, D::input, 3, "HDMI in 2.0", "2.0"), group(S::hdmi, D::output, 4, "HDMI out 1.4", "1.4")}},
        {"items on one line, descending variant text",
         "2 x 12G-SDI input, 2 x 3G-SDI input",
         {group(S::sdi, D::input, 2, "SDI in 3G", "3G"), group(S::sdi, D::input, 2, "SDI in 12G", "12G")}},
        {"outputs heading", "Outputs\n4 x HDMI 2.0", {group(S::hdmi, D::output, 4, "HDMI out 2.0", "2.0")}},
        {"inputs/outputs heading", "Inputs/Outputs\n4 x HDMI 2.0", {group(S::hdmi, D::both, 4, "HDMI 2.0", "2.0")}},
        {"repeated lists count once", "4 x SDI\n4 x SDI\n2 x SDI", {group(S::sdi, D::both, 4, "SDI")}},
        {"unrated variants are added up", "Inputs\n2 x SDI\n1 x SDI control", {group(S::sdi, D::input, 3, "SDI in")}},
        {"both dropped beside directed SDI, kept for Ethernet",
         "4 x SDI input\n2 x SDI output\n1 x SDI monitor\nInputs\n2 x Ethernet\nNetwork\n1 x Ethernet",
         {group(S::sdi, D::input, 4, "SDI in"), group(S::sdi, D::output, 2, "SDI out"),
          group(S::ethernet, D::input, 2, "RJ45 in"), group(S::ethernet, D::both, 1, "RJ45")}},
        {"fixed directions", "Inputs\n2 x Ethernet control port\nOutputs\n1 x Genlock\n2 x USB",
         {group(S::ethernet, D::both, 2, "RJ45"), group(S::ref, D::input, 1, "Référence in"),
          group(S::usb, D::both, 2, "USB")}},
        {"skipped names, part numbers and quantities",
         "2 x SFP cage slot\n1 x SDI option card\n1 x SDI module ABC-1234\n0 x SDI\n200 x SDI\n8 x BNC connectors",
         {}},
        {"part number check is case-sensitive", "1 x SDI module abc-1234", {group(S::sdi, D::both, 1, "SDI")}},
        {"a name with SDI and BNC", "8 x SDI BNC", {group(S::sdi, D::both, 8, "SDI")}},
        {"a long heading changes nothing",
         "Outputs\nThis device has many inputs for every kind of signal\n2 x HDMI",
         {group(S::hdmi, D::output, 2, "HDMI out")}},
        {"CRLF and other separators", "Inputs\r\n2 x SDI\u20281 x HDMI\x0bOutputs\x0c" "3 x DP",
         {group(S::sdi, D::input, 2, "SDI in"), group(S::hdmi, D::input, 1, "HDMI in"),
          group(S::dp, D::output, 3, "DisplayPort out")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listedConnectors(c.text), c.groups);
    }
}

// CR and LF each end a line, so a CRLF pair leaves an empty line between them. A heading must
// survive that empty line, as the CRLF row above requires. A null text still yields one line, not
// an empty list.
TEST(DatasheetConnectors, LinesKeepEmptyLinesBetweenCrAndLf) {
    EXPECT_EQ(lines(QStringLiteral("a\r\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(lines(QString()), QStringList{QString()});
}

TEST(DatasheetExcerpt, WindowsTakenByScoreWithinBudgetInDocumentOrder) {
    // Four windows of 8 lines with scores 4, 7, 9 and 7.
    const auto window = [](int quantities, int words, QChar fill) {
        // A quantity is worth 3 points and a connector word 1: one of each gives 4, two quantities
        // and a word give 7, three quantities give 9. Each line has exactly 10 characters, so a
        // window is 8 * 10 + 7 line feeds = 87 long.
        QStringList l;
        for (int i = 0; i < quantities; ++i)
            l << QStringLiteral("2 x thing1");
        for (int i = 0; i < words; ++i)
            l << QStringLiteral("HDMI______");
        // A different filler for each window keeps the two windows that score 7 distinguishable in
        // the results.
        while (l.size() < 8)
            l << QString(10, fill);
        return l.join(u'\n');
    };
    const QString w4 = window(1, 1, u'a'), w7 = window(2, 1, u'b'), w9 = window(3, 0, u'c'),
                  w7b = window(2, 1, u'd');
    const QString page = QStringList{w4, w7, w9, w7b}.join(u'\n');
    const qsizetype size = w4.size();
    // The budgets below are multiples of this size, so they only mean "two windows" or "one
    // window" while all windows are equally long.
    ASSERT_EQ(w9.size(), size);
    EXPECT_EQ(connectorExcerpt({page}, 10 * size), QStringList({w4, w7, w9, w7b}).join(u'\n'));
    // The window with 9 points is taken first, then the earlier of the two with 7. The output
    // returns to document order, so w7 stands before w9. The line feed that joins them is not
    // charged to the budget: the result has 175 characters for a budget of 174.
    EXPECT_EQ(connectorExcerpt({page}, 2 * size), QStringList({w7, w9}).join(u'\n'));
    EXPECT_EQ(connectorExcerpt({page}, size), w9);
    // A smaller later window still fits after a large one was passed over.
    const QString big = window(3, 0, u'z') + QString(500, u'z');
    // The big window scores 9 but has 587 characters against a budget of 97. It is skipped and the
    // search goes on to w4, which fits.
    EXPECT_EQ(connectorExcerpt({big, w4}, size + 10), w4);
    EXPECT_EQ(connectorExcerpt({QStringLiteral("nothing\nat all")}, 6000), QString());
    // Connector words without any quantity are enough for a window to be taken, and so is a lone
    // quantity without a connector word.
    EXPECT_EQ(connectorExcerpt({QStringLiteral("HDMI SDI USB audio RJ45")}, 6000),
              QStringLiteral("HDMI SDI USB audio RJ45"));
    EXPECT_EQ(connectorExcerpt({QStringLiteral("4 x thing")}, 6000), QStringLiteral("4 x thing"));
}

TEST(DatasheetResult, MissingNamesAndApply) {
    Result fresh;
    EXPECT_EQ(fresh.missing(),
              (QStringList{"modèle", "hauteur", "profondeur", "poids", "puissance", "connectique"}));
    // A mains input alone does not count as connectors, so "connectique" stays in the missing list
    // until another signal is present.
    Result mains;
    mains.ports = {group(Signal::power, PortDirection::input, 1, "Secteur")};
    EXPECT_TRUE(mains.missing().contains("connectique"));
    mains.ports << group(Signal::sdi, PortDirection::input, 1, "SDI in");
    EXPECT_FALSE(mains.missing().contains("connectique"));

    // Holds values that apply() must leave alone (id, holes, face) next to ones it may replace
    // (category, half).
    DeviceSpec spec;
    spec.id = "keep";
    spec.category = Category::router;
    spec.half = true;
    spec.holes = 2;
    spec.face = FaceStyle::server;
    struct Case {
        const char* name;
        std::optional<int> units;
        int expected;
    };
    // Units are limited to the range 1 to 20, and a missing height becomes 1, so the device always
    // gets a usable height.
    for (const Case& c : {Case{"25 U", 25, 20}, Case{"0 U", 0, 1}, Case{"none", {}, 1}, Case{"4 U", 4, 4}}) {
        SCOPED_TRACE(c.name);
        Result r;
        r.units = c.units;
        DeviceSpec s = spec;
        r.apply(s);
        EXPECT_EQ(s.units, c.expected);
    }
    Result r;
    r.weightKG = 2.5;
    r.powerW = 40;
    DeviceSpec s = spec;
    s.brand = "Old";
    s.model = "Old";
    r.apply(s);
    // A depth that was not found is written as 0, and only the absence of depth from checked tells
    // it from a measured value.
    EXPECT_EQ(s.depthMM, 0);
    EXPECT_EQ(s.checked, (QList<Measure>{Measure::weight, Measure::power}));
    // A Result with half false clears the true that the device had, and it does so with nullopt,
    // not with false.
    EXPECT_EQ(s.half, std::nullopt);
    // The category is kept because the Result has none, unlike brand and model, which are
    // overwritten even by empty strings.
    EXPECT_EQ(s.category, Category::router);
    EXPECT_EQ(s.brand, QString());
    EXPECT_EQ(s.model, QString());
    EXPECT_EQ(s.id, "keep");
    EXPECT_EQ(s.holes, 2);
    EXPECT_EQ(s.face, FaceStyle::server);
    Result none;
    none.half = true;
    none.category = Category::camera;
    // Applied to the device already filled above, so the earlier weight and power entries in
    // checked must disappear.
    none.apply(s);
    EXPECT_EQ(s.checked, QList<Measure>{});
    // An empty list is not the same as nullopt: the value must be present even when no measure was
    // found.
    EXPECT_TRUE(s.checked.has_value());
    EXPECT_EQ(s.half, true);
    EXPECT_EQ(s.category, Category::camera);
}

TEST(DatasheetBrand, WholeWordsLongestFirstInListOnTies) {
    struct Case {
        const char* name;
        QString text;
        QStringList brands;
        QString brand;
    };
    // In the tie row, "Sony" and "AJA " with its trailing space both have 4 characters, and Sony
    // is first in the list although AJA comes first in the text. In the last row the search must
    // go on past "Rossi", where Ross is only part of a word.
    const Case cases[] = {
        {"gross is not Ross", "Gross weight 4 kg", {"Ross"}, ""},
        {"latency is not ATEN", "low latency", {"ATEN"}, ""},
        {"barcode is not Barco", "barcode", {"Barco"}, ""},
        {"whole word, any case", "made by ross video", {"Ross"}, "Ross"},
        {"longest wins", "Blackmagic Design ATEM", {"Blackmagic", "Blackmagic Design"}, "Blackmagic Design"},
        {"first on equal length", "AJA and Sony", {"Sony", "AJA ", "AJA"}, "Sony"},
        {"empty names ignored", "text", {"", "text"}, "text"},
        {"a later whole occurrence counts", "Rossi Ross", {"Ross"}, "Ross"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(brandIn(c.text, c.brands), c.brand);
    }
}

namespace {

// A model that answers what it was told to, and records what it was asked.
struct FakeModel : LocalModel {
    // While this is empty the model counts as available; a text here is the reason why it is not.
    std::optional<QString> why;
    // nullopt stands for a question the model failed to answer, which differs from an Identity
    // with empty fields. The same holds for conn.
    std::optional<Identity> id;
    std::optional<Connectors> conn;
    // Grows in step with instructions, one entry per question: index 0 is the identity question
    // and index 1, if asked, the connector question.
    QStringList prompts;
    QStringList instructions;
    std::optional<QString> unavailable() const override { return why; }
    std::optional<Identity> identity(const QString& i, const QString& p) override {
        instructions << i;
        prompts << p;
        return id;
    }
    std::optional<Connectors> connectors(const QString& i, const QString& p) override {
        instructions << i;
        prompts << p;
        return conn;
    }
};

} // namespace

TEST(DatasheetModel, UnavailableChangesNothingButTheProblem) {
    NoLocalModel none;
    Result r;
    r.brand = "B";
    r.ports = {group(Signal::sdi, PortDirection::input, 1, "SDI in")};
    const Result before = r;
    // The page names connectors, so a connector question would be due if the model were available.
    // The brand and ports already found must survive.
    askModel(none, "f.pdf", {"HDMI 2 x SDI"}, r);
    EXPECT_EQ(r.aiProblem, QStringLiteral("L'IA locale n'est pas disponible sur ce système."));
    // Cleared so that the comparison with the earlier copy covers all the other fields.
    r.aiProblem.reset();
    EXPECT_EQ(r, before);
}

TEST(DatasheetModel, IdentityTrimmedBrandKeptCategoryMappedPromptShaped) {
    FakeModel m;
    m.id = Identity{"  Maker\t", " \tX1 Pro \t", "router"};
    Result r;
    askModel(m, "fiche.pdf", {"page one", "page two", "page three"}, r);
    EXPECT_EQ(r.brand, "Maker");
    EXPECT_EQ(r.model, "X1 Pro");
    EXPECT_EQ(r.category, Category::router);
    ASSERT_EQ(m.prompts.size(), 1); // no connector words: no second question
    // Only the first two pages go into the identity question; "page three" must not appear.
    EXPECT_EQ(m.prompts[0], "File name: fiche.pdf\n\nBeginning of the datasheet:\npage one\npage two");
    EXPECT_EQ(m.instructions[0], identityInstructions());

    Result known;
    // A brand already found in the text takes precedence over the one the model answers.
    known.brand = "Found";
    // An unknown category name is ignored and leaves the category unset.
    m.id = Identity{"Other", "", "nope"};
    askModel(m, "f.pdf", {QString(3000, u'a')}, known);
    EXPECT_EQ(known.brand, "Found");
    EXPECT_EQ(known.model, "");
    EXPECT_EQ(known.category, std::nullopt);
    // The 3000 characters of the page are cut to 2500, not counting the fixed opening of the
    // prompt.
    EXPECT_EQ(m.prompts.last().size(), QStringLiteral("File name: f.pdf\n\nBeginning of the datasheet:\n").size() + 2500);
}

TEST(DatasheetModel, ConnectorAnswersCheckedMergedAndLabelled) {
    struct Case {
        const char* name;
        QString page;
        QList<Connector> list;
        QList<PortGroup> groups;
    };
    using S = Signal;
    using D = PortDirection;
    // An answer needs support in the page. Fiber passes with "Optional" because it contains OPT,
    // while DP must be a word of its own, in any case, so "DPX" does not support it. Two answers
    // for the same signal and direction keep the larger count: 2 and 4 give 4, not 6.
    const Case cases[] = {
        {"same signal and direction keep the max", "2 x HDMI",
         {{"hdmi", "output", 2}, {"hdmi", "output", 4}}, {group(S::hdmi, D::output, 4, "HDMI out")}},
        {"labels", "4 x RJ45 SDI",
         {{"ethernet", "both", 4}, {"sdi", "input", 2}},
         {group(S::ethernet, D::both, 4, "RJ45"), group(S::sdi, D::input, 2, "SDI in")}},
        {"fiber dropped without its words", "2 x HDMI", {{"fiber", "input", 2}}, {}},
        {"Optional holds OPT", "2 x HDMI Optional", {{"fiber", "input", 2}}, {group(S::fiber, D::input, 2, "Fibre in")}},
        {"DP as a word", "2 x dp", {{"dp", "output", 1}}, {group(S::dp, D::output, 1, "DisplayPort out")}},
        {"DP only inside words", "2 x DPX HDMI", {{"dp", "output", 1}}, {}},
        {"unknown values dropped", "2 x HDMI", {{"vga", "input", 1}, {"hdmi", "sideways", 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModel m;
        // An empty Identity is still an answer, so it sets no problem.
        m.id = Identity{};
        m.conn = Connectors{c.list};
        Result r;
        // This old group must vanish in each case, including those where no answer passes the
        // checks: the model's list replaces the ports instead of adding to them.
        r.ports = {group(S::audio, D::input, 1, "old")};
        askModel(m, "f.pdf", {c.page}, r);
        EXPECT_EQ(r.ports, c.groups);
        EXPECT_EQ(r.aiProblem, std::nullopt);
        ASSERT_EQ(m.prompts.size(), 2);
        // A page this short is its own excerpt, so it reaches the model unchanged.
        EXPECT_EQ(m.prompts[1], c.page);
        EXPECT_EQ(m.instructions[1], connectorInstructions());
    }
}

// The answer records as the model is shown them, and their limits as askModel applies them to a
// model's answers.
TEST(DatasheetModel, TheAnswerRecordsDescribeAndBoundEachProperty) {
    const Record& identity = identityRecord();
    ASSERT_EQ(identity.fields.size(), 3);
    EXPECT_EQ(identity.fields[0].name, "brand");
    EXPECT_EQ(identity.fields[0].description, "Manufacturer name");
    EXPECT_EQ(identity.fields[1].description,
              "Product model name, without the manufacturer and without a generic description");
    // Only the two ends of this description are compared, so wording in the middle can change
    // without failing here.
    EXPECT_TRUE(identity.fields[2].description.startsWith("source = media server or computer or player, camera = "));
    EXPECT_TRUE(identity.fields[2].description.endsWith(", intercom, power = power distribution, accessory"));
    QStringList categories;
    for (Category c : allCases<Category>())
        categories << enumName(c);
    // The accepted names come from the enum in its own order, so a new category has to show up in
    // the record as well.
    EXPECT_EQ(identity.fields[2].oneOf, categories);

    const Record& connector = connectorRecord();
    ASSERT_EQ(connector.fields.size(), 3);
    EXPECT_EQ(connector.field("signal").description, QString());
    // Power is not among the signals a model may answer, which the last row of the table below
    // relies on.
    EXPECT_EQ(connector.field("signal").oneOf,
              (QStringList{"sdi", "hdmi", "dp", "ethernet", "fiber", "ref", "usb", "audio"}));
    EXPECT_EQ(connector.field("direction").oneOf, (QStringList{"input", "output", "both"}));
    EXPECT_EQ(connector.field("direction").description,
              "input, output, or both for network, USB and bidirectional ports");
    EXPECT_EQ(connector.field("count").description, "Number of connectors");
    EXPECT_EQ(connector.field("count").minimum, 1);
    EXPECT_EQ(connector.field("count").maximum, 128);
    EXPECT_EQ(connectorsRecord().field("list").description, "One entry per connector type and direction");
    EXPECT_EQ(connectorsRecord().field("list").maximumCount, 16);
    // Asking for an unknown property returns a field with an empty name, so a misspelt name does
    // not fail by itself.
    EXPECT_EQ(connector.field("no such property").name, QString());

    // What a model answers outside the limits is dropped, the rest is taken.
    struct Case {
        const char* name;
        QList<Connector> list;
        QList<int> counts; // the groups' counts, in order
    };
    QList<Connector> sixteen, seventeen;
    const char* kinds[] = {"sdi", "hdmi", "dp", "ethernet", "fiber", "ref", "usb", "audio"};
    // The first 16 entries are distinct pairs of signal and direction. The 17th repeats "sdi
    // output" with count 17, so if it were let through, the larger count would replace the 9 of
    // the ninth entry and the test would notice.
    for (int i = 0; i < 17; ++i) {
        const Connector c{kinds[i % 8], i < 8 ? "input" : "output", i + 1};
        if (i < 16) sixteen << c;
        seventeen << c;
    }
    QList<int> first16;
    // The counts are expected as 1 to 16 in sequence, so the groups must keep the order of the
    // model's answer.
    for (int i = 1; i <= 16; ++i)
        first16 << i;
    const Case cases[] = {
        {"0 connectors", {{"sdi", "input", 0}}, {}},
        {"1 connector", {{"sdi", "input", 1}}, {1}},
        {"128 connectors", {{"sdi", "input", 128}}, {128}},
        {"129 connectors", {{"sdi", "input", 129}}, {}},
        {"16 entries", sixteen, first16},
        {"17 entries: the 17th is dropped", seventeen, first16},
        {"a signal the record does not list", {{"power", "input", 1}, {"dmx", "input", 1}}, {}},
    };
    // Names every signal used in the cases, power and DMX included, so an answer is dropped for
    // breaking the record's limits and not for lack of support in the text.
    const QString excerpt = "2 x SDI HDMI DP Ethernet SFP genlock USB audio power DMX";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModel m;
        m.id = Identity{"Acme", "X1", "unknown category"};
        m.conn = Connectors{c.list};
        Result r;
        askModel(m, "f.pdf", {excerpt}, r);
        QList<int> counts;
        for (const PortGroup& g : r.ports)
            counts << g.count;
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(r.aiProblem, std::nullopt);
        EXPECT_EQ(r.category, std::nullopt);
    }
}

// The two questions fail independently: without an identity the connectors are still asked for and
// used. When both fail, the connector problem overwrites the identity problem.
TEST(DatasheetModel, FailuresSetTheLastSentence) {
    FakeModel m;
    m.conn = Connectors{{{"sdi", "input", 2}}};
    Result r;
    askModel(m, "f.pdf", {"2 x SDI"}, r);
    EXPECT_EQ(r.aiProblem, identityProblem());
    EXPECT_EQ(r.ports, (QList<PortGroup>{group(Signal::sdi, PortDirection::input, 2, "SDI in")}));
    m.conn.reset();
    Result both;
    askModel(m, "f.pdf", {"2 x SDI"}, both);
    EXPECT_EQ(both.aiProblem, connectorsProblem());
}

TEST(DatasheetRead, EmptyTextStopsAtOnce) {
    NoLocalModel none;
    QStringList progress;
    // With no pages the work ends before any progress is reported, and the problem names the
    // missing text although the model is unavailable as well.
    const Result r = fromPages({}, "x.pdf", {"X"}, none, [&](const QString& t) { progress << t; });
    Result expected;
    expected.aiProblem = noTextProblem();
    EXPECT_EQ(r, expected);
    EXPECT_TRUE(progress.isEmpty());
}

TEST(DatasheetRead, WithoutModelTheTextRulesBrandAndListsStillApply) {
    NoLocalModel none;
    QStringList progress;
    const QStringList pages{
        "Acme Switcher 4K\nDimensions: 483 x 44 x 300 mm\nPower consumption: 45 W\nInputs\n2 x 12G-SDI\n",
        "Outputs\n2 x HDMI 2.0"};
    const Result r = fromPages(pages, "Acme X1 Pro.pdf", {"Acme", "Acm"}, none,
                               [&](const QString& t) { progress << t; });
    // The progress message is sent once even when no model can answer.
    EXPECT_EQ(progress, QStringList{"L'IA locale lit la fiche…"});
    EXPECT_EQ(r.aiProblem, modelMissingProblem());
    EXPECT_EQ(r.brand, "Acme");
    EXPECT_EQ(r.model, "X1 Pro"); // file name, without its extension and the brand prefix
    EXPECT_EQ(r.units, 1);
    EXPECT_EQ(r.depthMM, 300);
    EXPECT_EQ(r.powerW, 45);
    // No line lists the "Secteur" input. It appears here, where the text gives 45 W, and is absent
    // from the merge test below, whose text gives no power.
    EXPECT_EQ(r.ports, (QList<PortGroup>{group(Signal::sdi, PortDirection::input, 2, "SDI in 12G", "12G"),
                                         group(Signal::hdmi, PortDirection::output, 2, "HDMI out 2.0", "2.0"),
                                         group(Signal::power, PortDirection::input, 1, "Secteur")}));
}

// Listed groups outrank the model's. With two of them, the model's 9 SDI inputs are ignored
// because SDI is already listed, but its HDMI output is added. With a third listed group, here
// USB, the model's HDMI is left out altogether. The bare word "HDMI" has no quantity, so it
// creates no listed group but supports the model's answer.
TEST(DatasheetRead, MergeOfListedAndModelGroups) {
    using S = Signal;
    using D = PortDirection;
    FakeModel m;
    m.id = Identity{"", "M", "source"};
    m.conn = Connectors{{{"sdi", "input", 9}, {"hdmi", "output", 1}}};
    const Result two = fromPages({"Inputs\n2 x SDI\nOutputs\n2 x SDI\nHDMI"}, "f.pdf", {}, m);
    EXPECT_EQ(two.ports, (QList<PortGroup>{group(S::sdi, D::input, 2, "SDI in"), group(S::sdi, D::output, 2, "SDI out"),
                                           group(S::hdmi, D::output, 1, "HDMI out")}));
    const Result three = fromPages({"Inputs\n2 x SDI\n1 x USB\nOutputs\n2 x SDI\nHDMI"}, "f.pdf", {}, m);
    EXPECT_EQ(three.ports.size(), 3);
    EXPECT_TRUE(std::none_of(three.ports.begin(), three.ports.end(),
                             [](const PortGroup& g) { return g.signal == Signal::hdmi; }));
}

// The weight rule reads the datasheet text, where a page's text follows the previous page's after
// one line feed: a figure at the very start of a page is scored by the end of the page before it.
TEST(DatasheetRead, AWeightAtTheStartOfAPageIsScoredByThePageBefore) {
    struct Case {
        const char* name;
        QStringList pages;
        std::optional<double> weight;
    };
    // The gross weight row gives no weight at all although 4 kg is the only figure. In the row
    // after it, "Gross weight" and "shipping" lie further back than 30 characters and no longer
    // count. In the last row the labelled 3 kg outscores the bare 4 kg before it.
    const Case cases[] = {
        {"first page, first characters", {"4 kg", "Other page"}, 4.0},
        {"no word before it on either page", {"Front panel", "4 kg"}, 4.0},
        {"the label ends the page before", {"Net weight", "4 kg"}, 4.0},
        {"a lowering word ends the page before", {"Gross weight", "4 kg"}, std::nullopt},
        {"a lowering word beyond the last 30 characters",
         {"Gross weight is the shipping figure; this page then goes on.", "4 kg"}, 4.0},
        {"a better score later in the text wins", {"4 kg", "Net weight 3 kg"}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoLocalModel none;
        EXPECT_EQ(fromPages(c.pages, "f.pdf", {}, none).weightKG, c.weight);
    }
}

TEST(DatasheetRead, BrandPrefixRules) {
    struct Case {
        const char* name;
        QString model;
        QString expected;
    };
    // The prefix is removed only when a space and more text follow it, so a model equal to the
    // brand does not become empty.
    const Case cases[] = {{"prefix in another case", "acme X1", "X1"},
                          {"equal to the brand", "Acme", "Acme"},
                          {"no space after", "AcmeX1", "AcmeX1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeModel m;
        // The model gives no brand here; the prefix to remove comes from "by Acme" in the page.
        m.id = Identity{"", c.model, ""};
        const Result r = fromPages({"by Acme"}, "f.pdf", {"Acme"}, m);
        EXPECT_EQ(r.model, c.expected);
    }
}

TEST(DatasheetText, GraphemesCountUserPerceivedCharacters) {
    // An e with a combining accent and an emoji made of two surrogates are one character each, so
    // these 6 UTF-16 units count as 4.
    const QString text = QStringLiteral("e\u0301😀ab");
    EXPECT_EQ(graphemeCount(text), 4);
    // Cutting after 2 characters keeps 4 units and splits neither the accent nor the surrogate
    // pair. A limit beyond the end returns the whole text.
    EXPECT_EQ(graphemePrefix(text, 2), QStringLiteral("e\u0301😀"));
    EXPECT_EQ(graphemePrefix(text, 10), text);
}

TEST(DatasheetRead, ALoneSurrogateDoesNotHideTheRules) {
    NoLocalModel none;
    // An unpaired surrogate makes the string invalid UTF-16, which a regular expression engine may
    // refuse as a whole. The power stands before it and the SDI item after it, so both sides must
    // still be read.
    const QString page = QStringLiteral("Power consumption: 45 W ") + QChar(0xD800) + QStringLiteral(" 2 x SDI");
    const Result r = fromPages({page}, "f.pdf", {}, none);
    EXPECT_EQ(r.powerW, 45);
    ASSERT_FALSE(r.ports.isEmpty());
    EXPECT_EQ(r.ports[0].signal, Signal::sdi);
}
