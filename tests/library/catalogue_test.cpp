/*
 * Checks the built-in device catalogue against tables of expected rows and literal totals, and
 * reports a mismatch by row number, key or position. Two lists are involved: listed() gives the
 * rows as first written, and all() gives the same rows, in the same order, with datasheet values
 * written over depth, weight and power. Row numbers in the expected tables start at 1 and tie them
 * to list positions, so reordering the catalogue breaks the tests as surely as changing a value
 * does. The helpers at the top turn Qt values, enums and optionals into plain text, which is then
 * compared and printed. Tests that index by row number first assert the list size, since a short
 * list would make the index invalid.
 */
#include "library/catalogue.h"
#include "library/catalogue_rows.h"
#include "library/listed.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace zr;
using namespace zr::test;

namespace {

using Tally = std::map<std::string, int>;

// Converts to UTF-8, which the failure streams and the std::map keys of the tallies can use
// directly.
std::string str(const QString& text) {
    return text.toStdString();
}

// Reads the literal as UTF-8, so that accented names such as "Générique" compare equal to the
// catalogue's QString values.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives found minus wanted with an explicit sign: 12 found against 10 wanted gives "+2", 9 against
// 10 gives "-1", and equal values give "+0". The long long parameters take both int and qsizetype
// counts without narrowing.
std::string signedDiff(long long found, long long wanted) {
    const long long d = found - wanted;
    std::ostringstream out;
    out << std::showpos << d;
    return out.str();
}

// One failure per key whose count is off, naming the total, the key and the difference.
void expectTally(const std::string& what, const Tally& found, const Tally& wanted) {
    // The union of both key sets is walked, so a key present on one side alone is still reported.
    // With found {b: 1} and wanted {a: 2}, the failures are a: 0, wanted 2 (off by -2) and b: 1,
    // wanted 0 (off by +1).
    std::set<std::string> keys;
    for (const auto& [k, n] : found)
        keys.insert(k);
    for (const auto& [k, n] : wanted)
        keys.insert(k);
    for (const std::string& key : keys) {
        // Lookup goes through find because both maps are const and operator[] would need to
        // insert. A key that is absent counts as 0, so a wanted entry of 0 would mean the same as
        // leaving it out.
        const auto f = found.find(key);
        const auto w = wanted.find(key);
        const int nf = f == found.end() ? 0 : f->second;
        const int nw = w == wanted.end() ? 0 : w->second;
        if (nf != nw)
            ADD_FAILURE() << what << " « " << key << " »: " << nf << ", wanted " << nw << " (off by "
                          << signedDiff(nf, nw) << ")";
    }
}

// The failure is non-fatal: the calling test goes on, and one run lists all the totals that have
// moved.
void expectCount(const std::string& what, long long found, long long wanted) {
    if (found != wanted)
        ADD_FAILURE() << what << ": " << found << ", wanted " << wanted << " (off by "
                      << signedDiff(found, wanted) << ")";
}

// Computes the two set differences instead of comparing sizes, since one row can replace another
// without changing the total. For found {44, 45} and wanted {44, 122}, the sizes differ by +0, yet
// 45 is in excess and 122 is missing. The std::set order makes the numbers print in ascending
// order.
void expectPositions(const std::string& what, const std::set<int>& found, const std::set<int>& wanted) {
    std::ostringstream extra;
    std::ostringstream missing;
    for (const int n : found)
        if (!wanted.count(n)) extra << ' ' << n;
    for (const int n : wanted)
        if (!found.count(n)) missing << ' ' << n;
    if (!extra.str().empty() || !missing.str().empty())
        ADD_FAILURE() << what << ": " << found.size() << " rows, wanted " << wanted.size() << " (off by "
                      << signedDiff(qsizetype(found.size()), qsizetype(wanted.size()))
                      << "); rows in excess:" << (extra.str().empty() ? " none" : extra.str())
                      << "; rows missing:" << (missing.str().empty() ? " none" : missing.str());
}

// Flattens the groups into one line that is compared with the text stored in the expected table,
// so separators and spacing are part of the contract. A group with count 2, label "LAN", names
// "ethernet" and "both" and rate "1G" becomes "2 × LAN (ethernet, both, 1G)". An empty list
// becomes "none".
std::string portsText(const QList<PortGroup>& groups) {
    if (groups.isEmpty()) return "none";
    QStringList parts;
    for (const PortGroup& g : groups) {
        // The parenthesis stays open until the optional rate has been added. The three strings go
        // through a single arg call, which substitutes them in one pass, so a percent sign
        // followed by a digit inside a label would not be taken for a marker.
        QString part = QStringLiteral("%1 × %2 (%3, %4")
                           .arg(g.count)
                           .arg(g.label, enumName(g.signal), enumName(g.direction));
        if (g.rate) part += QStringLiteral(", ") + *g.rate;
        parts.append(part + QLatin1Char(')'));
    }
    return str(parts.join(QStringLiteral("; ")));
}

// An absent list gives "-", while a list that is present but empty gives no text, which keeps the
// two states apart. The stored order is kept, so the same companies in another order give a
// different text and a different tally key.
std::string loueursText(const std::optional<QList<Loueur>>& loueurs) {
    if (!loueurs) return "-";
    QStringList names;
    for (const Loueur l : *loueurs)
        names.append(enumName(l));
    return str(names.join(QStringLiteral(", ")));
}

// Writes "absent" for no list and "[]" for an empty one. Since the list order is preserved,
// comparing two of these texts also checks the order of the marks.
std::string measuresText(const std::optional<QList<Measure>>& checked) {
    if (!checked) return "absent";
    QStringList names;
    for (const Measure m : *checked)
        names.append(enumName(m));
    return str(QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

// Returns the first match, or null when there is none. The pointer refers into the given list, so
// it must not outlive that list or be kept across a change to it.
const DeviceSpec* byModel(const QList<DeviceSpec>& rows, const QString& model) {
    const auto it =
        std::find_if(rows.cbegin(), rows.cend(), [&](const DeviceSpec& s) { return s.model == model; });
    return it == rows.cend() ? nullptr : &*it;
}

// Never fails: an unknown id yields a default-constructed spec, so a caller that needs a real row
// has to compare the returned id with the one it asked for. A match is a reference into the given
// list and lives no longer than its element.
const DeviceSpec& byId(const QList<DeviceSpec>& rows, const QString& id) {
    // Static, because the function returns a reference and a local object would be gone by the
    // time the caller reads it.
    static const DeviceSpec none;
    const auto it = std::find_if(rows.cbegin(), rows.cend(), [&](const DeviceSpec& s) { return s.id == id; });
    return it == rows.cend() ? none : *it;
}

// Builds the key shared by the rows and the datasheet table, for example "NovaStar|H20". With an
// empty brand the bar remains, so the key starts with "|".
QString idOf(const char* brand, const char* model) {
    return text(brand) + QLatin1Char('|') + text(model);
}

// The values of `listed` that a datasheet entry changes, worded like the table's last column.
std::string replacedText(const DeviceSpec& listed, const SheetValues& sheet) {
    // A value counts as replaced when the sheet gives it and it differs from the listed one. With
    // a listed depth of 100 and weight of 2, a sheet giving depth 250.5 and weight 2 yields "depth
    // 100": the old value is named, and the equal weight is left out. The fixed order of depth,
    // weight, power matters because callers compare the whole text.
    QStringList parts;
    if (sheet.depth && listed.depthMM != *sheet.depth)
        parts.append(QStringLiteral("depth ") + QString::number(listed.depthMM));
    if (sheet.kg && listed.weightKG != *sheet.kg)
        parts.append(QStringLiteral("weight ") + QString::number(listed.weightKG));
    if (sheet.watts && listed.powerW != *sheet.watts)
        parts.append(QStringLiteral("power ") + QString::number(listed.powerW));
    return parts.isEmpty() ? "-" : str(parts.join(QStringLiteral(", ")));
}

} // namespace

// ---------------------------------------------------------------- the rows as first written

TEST(Catalogue, EveryRowHasItsPositionBrandAndModel) {
    const QList<DeviceSpec>& rows = BuiltinLibrary::listed();
    expectCount("rows", rows.size(), 300);
    // Stops the test on a mismatch, because the loop below indexes the list by the numbers in the
    // expected table.
    ASSERT_EQ(rows.size(), qsizetype(std::size(kIndexRows)));
    QSet<QString> ids;
    QSet<QString> models;
    int emptyBrandBars = 0;
    for (const IndexRow& r : kIndexRows) {
        // Expected row numbers start at 1 while the list starts at 0, so row 1 is rows.at(0).
        const DeviceSpec& s = rows.at(r.no - 1);
        if (s.brand != text(r.brand) || s.model != text(r.model))
            ADD_FAILURE() << "row " << r.no << ": « " << str(s.brand) << " » « " << str(s.model)
                          << " », wanted « " << r.brand << " » « " << r.model << " »";
        EXPECT_EQ(str(s.id), str(idOf(r.brand, r.model))) << "identifier of row " << r.no;
        if (s.brand.isEmpty() && s.id.startsWith(QLatin1Char('|'))) ++emptyBrandBars;
        ids.insert(s.id);
        // Model names are collected without their brand. Requiring 300 distinct ones is stricter
        // than requiring distinct identifiers, and it is what makes a lookup by model name alone
        // unambiguous elsewhere in these tests.
        models.insert(s.model);
    }
    // A set drops duplicates, so a single repeated identifier among the 300 rows would bring this
    // down to 299.
    expectCount("distinct identifiers", ids.size(), 300);
    expectCount("distinct model names", models.size(), 300);
    expectCount("empty-brand identifiers beginning with \"|\"", emptyBrandBars, 8);
}

TEST(Catalogue, RowsGivenInFullAreExactlyAsWritten) {
    const QList<DeviceSpec>& rows = BuiltinLibrary::listed();
    ASSERT_EQ(rows.size(), 300);
    for (const FullRow& r : kFullRows) {
        const DeviceSpec& s = rows.at(r.no - 1);
        const std::string row = "row " + std::to_string(r.no) + " « " + r.model + " »";
        // A generic lambda, so text, integer and floating-point columns share one check; both
        // arguments must be comparable and streamable. The failure is non-fatal, which lets a row
        // with several wrong columns report them all, each under the row's number and model.
        auto field = [&](const char* name, const auto& found, const auto& wanted) {
            if (!(found == wanted))
                ADD_FAILURE() << row << ", " << name << ": " << found << ", wanted " << wanted;
        };
        field("brand", str(s.brand), std::string(r.brand));
        field("model", str(s.model), std::string(r.model));
        field("category", str(enumName(s.category)), std::string(r.category));
        field("units", s.units, r.units);
        field("depthMM", s.depthMM, r.depthMM);
        field("weightKG", s.weightKG, r.weightKG);
        field("powerW", s.powerW, r.powerW);
        field("face", str(enumName(s.face)), std::string(r.face));
        field("rental companies", loueursText(s.loueurs), std::string(r.loueurs));
        field("half", s.half.has_value() ? (*s.half ? "true" : "false") : "absent",
              r.half ? "true" : "absent");
        // One text comparison covers the number of groups, their order, and the count, label,
        // signal, direction and rate of each.
        field("port groups", portsText(s.ports), std::string(r.ports));
    }
}

TEST(Catalogue, TotalsPerColumn) {
    const QList<DeviceSpec>& rows = BuiltinLibrary::listed();
    ASSERT_EQ(rows.size(), 300);
    // A single pass over the rows fills these tallies and position sets, and the expectations
    // follow it. Editing one row usually moves several of them: adding a port group, for instance,
    // changes the group total and the label, signal and direction tallies together.
    Tally brands, categories, units, faces, labels, bySignal, directions, rates, loueurs, loueurLists;
    std::set<int> noPorts, half, powerZero;
    QSet<QString> brandNames;
    int groups = 0, byRule = 0, bothByRule = 0, withLoueurs = 0, emptyLoueurs = 0, halfFalse = 0;
    int checked = 0, maxFormat = 0, holes = 0, generique = 0, emptyBrand = 0;
    // The running extremes start far outside the expected values, so the first row replaces them.
    // If the list were empty they would stay there, but the size assertion above rules that out.
    double minDepth = 1e9, maxDepth = -1e9, minWeight = 1e9, maxWeight = -1e9, minPower = 1e9,
           maxPower = -1e9;
    int minCount = 1 << 30, maxCount = -(1 << 30);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DeviceSpec& s = rows[i];
        const int no = int(i) + 1;
        ++brands[str(s.brand)];
        brandNames.insert(s.brand);
        if (s.brand == QStringLiteral("Générique")) ++generique;
        if (s.brand.isEmpty()) ++emptyBrand;
        ++categories[str(enumName(s.category))];
        ++units[std::to_string(s.units)];
        ++faces[str(enumName(s.face))];
        minDepth = std::min(minDepth, s.depthMM);
        maxDepth = std::max(maxDepth, s.depthMM);
        minWeight = std::min(minWeight, s.weightKG);
        maxWeight = std::max(maxWeight, s.weightKG);
        minPower = std::min(minPower, s.powerW);
        maxPower = std::max(maxPower, s.powerW);
        if (s.powerW == 0) powerZero.insert(no);
        if (s.ports.isEmpty()) noPorts.insert(no);
        // The optional flag has three states. True is recorded by position, false is counted
        // separately, and absent touches neither, which lets the test require that an ordinary row
        // leaves the flag out instead of storing false.
        if (s.half && *s.half) half.insert(no);
        if (s.half && !*s.half) ++halfFalse;
        if (s.checked) ++checked;
        if (s.maxFormat) ++maxFormat;
        if (s.holes) ++holes;
        // Three views of the same column: a row listing two companies adds 1 to the row count, 1
        // to each company's tally and 1 to the tally of its combined list. That is why the company
        // tallies add up to 129 although 95 rows have a list.
        if (s.loueurs) {
            ++withLoueurs;
            if (s.loueurs->isEmpty()) ++emptyLoueurs;
            for (const Loueur l : *s.loueurs)
                ++loueurs[str(enumName(l))];
            ++loueurLists[loueursText(s.loueurs)];
        }
        for (const PortGroup& g : s.ports) {
            ++groups;
            ++labels[str(g.label)];
            ++bySignal[str(enumName(g.signal))];
            ++directions[str(enumName(g.direction))];
            minCount = std::min(minCount, g.count);
            maxCount = std::max(maxCount, g.count);
            // The key joins brand, signal and rate, as in "Lightware hdmi 2.0", so a rate that
            // moves to another brand or signal shows up even when the number of rates stays the
            // same.
            if (g.rate)
                ++rates[str(s.brand + QLatin1Char(' ') + enumName(g.signal) + QLatin1Char(' ') + *g.rate)];
            // A label follows the rule when its suffix also agrees with the group's direction: a
            // group labelled like an input but directed as an output is not counted. Groups of
            // direction both are tracked in their own counter, which is expected to stay at 0.
            const QString in = label(g.signal) + QStringLiteral(" in");
            const QString out = label(g.signal) + QStringLiteral(" out");
            if ((g.direction == PortDirection::input && g.label == in) ||
                (g.direction == PortDirection::output && g.label == out))
                ++byRule;
            if (g.direction == PortDirection::both && (g.label == in || g.label == out)) ++bothByRule;
        }
    }

    // These counts add up to 300, one brand per row, so giving a row another brand shows as two
    // failures, one key going down and one going up. The empty key holds the rows without a brand.
    expectTally("rows of brand", brands,
                {{"disguise", 2},    {"Green Hippo", 1}, {"Modulo Pi", 3},  {"Analog Way", 28},
                 {"Dataton", 1},     {"Resolume", 1},    {"Générique", 10}, {"Apple", 3},
                 {"BrightSign", 3},  {"ID-AL", 1},       {"Theatrixx", 4},  {"Pioneer", 1},
                 {"Blackmagic", 60}, {"Sony", 2},        {"Ross", 3},       {"Riedel", 1},
                 {"Lightware", 18},  {"Kramer", 4},      {"WyreStorm", 1},  {"Barco", 3},
                 {"PixelHue", 6},    {"Roland", 5},      {"Panasonic", 1},  {"Folsom", 1},
                 {"Extron", 1},      {"Datapath", 1},    {"Décimator", 2},  {"ATEN", 1},
                 {"Kiloview", 3},    {"NewTek", 1},      {"AJA", 4},        {"NovaStar", 31},
                 {"Brompton", 8},    {"Atomos", 1},      {"Epiphan", 1},    {"Marshall", 1},
                 {"Luminex", 21},    {"Netgear", 4},     {"TP-Link", 1},    {"Linksys", 2},
                 {"Ubiquiti", 1},    {"Clear-Com", 1},   {"Green-GO", 1},   {"APC", 17},
                 {"Eurocase", 22},   {"Focusrite", 3},   {"", 8},           {"Megapixel", 1}});
    expectCount("distinct brands (the empty one included)", brandNames.size(), 48);
    expectCount("rows of brand \"Générique\"", generique, 10);
    expectCount("rows with an empty brand", emptyBrand, 8);

    expectTally("rows of category", categories,
                {{"source", 27},
                 {"camera", 2},
                 {"router", 28},
                 {"switcher", 49},
                 {"converter", 56},
                 {"processor", 41},
                 {"recorder", 17},
                 {"monitor", 5},
                 {"network", 22},
                 {"intercom", 2},
                 {"power", 24},
                 {"accessory", 27}});
    // The heights are turned into text to fit the Tally key type, so the map sorts them as
    // strings, with "15" before "2". The comparison does not depend on that order.
    expectTally("rows of height (U)", units,
                {{"1", 152},
                 {"2", 73},
                 {"3", 34},
                 {"4", 27},
                 {"5", 4},
                 {"6", 6},
                 {"8", 1},
                 {"9", 1},
                 {"15", 1},
                 {"20", 1}});
    expectTally("rows of face style", faces,
                {{"compact", 31},
                 {"server", 16},
                 {"switcher", 18},
                 {"router", 29},
                 {"screen", 6},
                 {"converter", 55},
                 {"recorder", 16},
                 {"multiscreen", 49},
                 {"network", 21},
                 {"power", 6},
                 {"panel", 31},
                 {"shelf", 2},
                 {"drawer", 8},
                 {"vent", 6},
                 {"computer", 4},
                 {"intercom", 2}});

    // The extremes are compared exactly, which works for 0.2 because nothing is computed: the
    // value is carried unchanged from the row to the comparison. The largest power is the
    // exception below, where an upper bound alone is checked.
    EXPECT_EQ(minDepth, 11) << "smallest depth";
    EXPECT_EQ(maxDepth, 695) << "largest depth";
    EXPECT_EQ(minWeight, 0.2) << "smallest weight";
    EXPECT_EQ(maxWeight, 53) << "largest weight";
    EXPECT_EQ(minPower, 0) << "smallest power";
    EXPECT_LE(maxPower, 2000) << "largest power";
    expectCount("rows drawing 0 W", qsizetype(powerZero.size()), 51);
    // The UPS units, power strips and distribution, the fuse holder, the passive panels, drawers and
    // shelves, the fibre patch panel, the patch bar and the three Focusrite audio interfaces.
    expectPositions("rows drawing 0 W", powerZero,
                    {161, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179,
                     181, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198,
                     199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 214, 215, 216});

    expectCount("port groups", groups, 1271);
    // These 23 rows all appear among the 51 rows at 0 W as well. The other 28 draw no power but do
    // have ports, so neither set can be derived from the other.
    expectPositions("rows without ports", noPorts,
                    {170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 181, 183,
                     184, 185, 186, 187, 188, 201, 208, 209, 210, 211, 212});
    EXPECT_EQ(minCount, 1) << "smallest group count";
    EXPECT_EQ(maxCount, 128) << "largest group count";
    // A row may also give such a text as its own label, so only a floor can be checked.
    EXPECT_GE(byRule, 539) << "groups labelled by the signal's label and \" in\" / \" out\"";
    expectCount("groups of direction both labelled \" in\" / \" out\" by signal", bothByRule, 0);
    expectCount("distinct label texts", qsizetype(labels.size()), 65);
    // Labels are matched to the letter: "EtherCon" and "EtherCON" are separate entries, as are
    // "DisplayPort in" and "DP in". The counts add up to the 1271 groups, so relabelling one group
    // changes two entries, and the number of distinct labels too if a text appears or disappears.
    expectTally("groups labelled", labels,
                {{"Secteur", 252},
                 {"LAN", 171},
                 {"SDI in", 132},
                 {"SDI out", 103},
                 {"HDMI in", 102},
                 {"HDMI out", 100},
                 {"Référence in", 49},
                 {"DisplayPort in", 42},
                 {"LED", 34},
                 {"Fibre out", 21},
                 {"RJ45", 19},
                 {"DisplayPort out", 18},
                 {"mini USB", 17},
                 {"Arrivée", 16},
                 {"C13", 15},
                 {"Audio out", 11},
                 {"10G", 8},
                 {"Audio", 8},
                 {"EtherCon", 8},
                 {"Fibre", 8},
                 {"SFP+", 8},
                 {"USB", 8},
                 {"Audio in", 7},
                 {"C19", 7},
                 {"Fibre in", 7},
                 {"QSFP", 7},
                 {"ADAT", 6},
                 {"Entrée vidéo", 6},
                 {"S/PDIF", 6},
                 {"Arrivée 16 A", 5},
                 {"PC", 5},
                 {"DMX XLR 5 broches", 4},
                 {"DP in", 4},
                 {"SFP", 4},
                 {"USB-C", 4},
                 {"Boucle SDI", 3},
                 {"Casque", 3},
                 {"Combo XLR/Jack", 3},
                 {"DMX in", 3},
                 {"Fibre robuste", 3},
                 {"Ligne", 3},
                 {"Thunderbolt", 3},
                 {"EtherCON", 2},
                 {"EtherCon IP65", 2},
                 {"Retour", 2},
                 {"Référence out", 2},
                 {"opticalCON DUO", 2},
                 {"BNC", 1},
                 {"Caméra", 1},
                 {"DMX RJ45", 1},
                 {"DMX XLR 5 broches IP65", 1},
                 {"DMX out", 1},
                 {"DMX out EtherCon", 1},
                 {"DMX out XLR 5 broches", 1},
                 {"DP out", 1},
                 {"DVI in", 1},
                 {"DVI out", 1},
                 {"HDBaseT", 1},
                 {"HDMI out 9G", 1},
                 {"Monitoring", 1},
                 {"Party-line", 1},
                 {"RCP", 1},
                 {"Secouru", 1},
                 {"Sortie vidéo", 1},
                 {"USB 2.0", 1}});
    // The ten signal counts add up to 1271, and so do the three direction counts below, as each
    // group has one signal and one direction.
    expectTally("groups of signal", bySignal,
                {{"sdi", 241},
                 {"hdmi", 213},
                 {"dp", 65},
                 {"ethernet", 246},
                 {"fiber", 61},
                 {"ref", 51},
                 {"usb", 33},
                 {"audio", 48},
                 {"power", 301},
                 {"dmx", 12}});
    expectTally("groups of direction", directions, {{"input", 638}, {"output", 343}, {"both", 290}});
    // Every rate, by brand, signal and rate text; no other group carries one.
    expectTally("groups with the rate", rates,
                {{"Lightware hdmi 2.0", 32},
                 {"Lightware dp 1.2", 5},
                 {"Luminex ethernet 1G", 13},
                 {"Luminex fiber 1G", 1},
                 {"Luminex fiber 10G", 8}});

    expectCount("rows with rental companies", withLoueurs, 95);
    expectCount("rows whose rental list is empty rather than absent", emptyLoueurs, 0);
    expectTally("rows stocked by", loueurs,
                {{"impact", 46}, {"novelty", 34}, {"bigbang", 24}, {"aloc", 21}, {"alabama", 4}});
    // The key keeps the order in which a row lists its companies. Writing "novelty, impact" in a
    // row would therefore fail here while the per-company tally above stayed correct. The counts
    // add up to the 95 rows that have a list.
    expectTally("rows with the rental list", loueurLists,
                {{"impact", 31},
                 {"novelty", 20},
                 {"bigbang", 10},
                 {"aloc", 9},
                 {"alabama", 1},
                 {"impact, novelty", 4},
                 {"aloc, bigbang", 3},
                 {"novelty, aloc", 3},
                 {"impact, alabama", 2},
                 {"impact, bigbang", 2},
                 {"novelty, bigbang", 2},
                 {"impact, aloc, bigbang", 2},
                 {"impact, novelty, aloc, bigbang", 2},
                 {"impact, bigbang, alabama", 1},
                 {"impact, novelty, bigbang", 1},
                 {"impact, novelty, aloc", 1},
                 {"novelty, aloc, bigbang", 1}});

    expectPositions("half-width rows", half, {44, 45, 122, 265});
    expectCount("rows with half false rather than absent", halfFalse, 0);
    // The rows as first written carry no marks. These appear in all(), on the rows that have a
    // datasheet entry.
    expectCount("rows with checked", checked, 0);
    expectCount("rows with maxFormat", maxFormat, 0);
    expectCount("rows with holes", holes, 0);
}

TEST(Catalogue, ModelsLookedUpByNameAreUnique) {
    const QList<DeviceSpec>& rows = BuiltinLibrary::all();
    for (const char* model :
         {"MX40 Pro", "EX 3+", "Tiroir 2U", "M4250-26G4XF PoE+", "Multiprise 8 PC + disjoncteur",
          "HDMI20-OPTC-TX220-Pro", "Smart-UPS SMT1500 1500VA Rack", "MX2-8x8-HDMI20-L"}) {
        // Counts the matches instead of stopping at the first, so a duplicated name fails as well
        // as a missing one.
        const auto n = std::count_if(rows.cbegin(), rows.cend(),
                                     [&](const DeviceSpec& s) { return s.model == text(model); });
        EXPECT_EQ(n, 1) << "rows named « " << model << " »";
    }
    const DeviceSpec* node = byModel(rows, QStringLiteral("LumiNode 12"));
    // Fatal, because the pointer is dereferenced on the next line. Of the 15 ports expected there,
    // 12 are dmx, which leaves three of other signals.
    ASSERT_NE(node, nullptr);
    const QList<Port> ports = node->allPorts();
    EXPECT_EQ(ports.size(), 15);
    EXPECT_EQ(
        std::count_if(ports.cbegin(), ports.cend(), [](const Port& p) { return p.signal == Signal::dmx; }),
        12);
}

// ---------------------------------------------------------------- datasheet values

// Every SDI group of the catalogue is labelled "SDI in", "SDI out" or a word without a rate: the
// rate of its ports comes from a 12G, 6G or 3G in the model name, and is absent otherwise.
TEST(Catalogue, SdiRatesComeFromTheModelName) {
    struct Case {
        const char* model;
        std::optional<QString> rate;
    };
    // The names cover the rate at the end, at the start ("12G-CROSS") and after a multiplier
    // ("8x12G", "3x3G"). "8K" is a number with a letter that must not be read as a rate, and the
    // empty braces mean that the rate must be absent, not an empty text.
    const Case cases[] = {
        {"Videohub 40x40 12G", "12G"},
        {"Videohub 20x20 12G", "12G"},
        {"12G-CROSS (tablette)", "12G"},
        {"SDI Expander 8x12G", "12G"},
        {"Pulse2 3G", "3G"},
        {"2110 IP Converter 3x3G", "3G"},
        {"ATEM 2 M/E Constellation HD", {}},
        {"HyperDeck Studio HD Plus", {}},
        {"ATEM Constellation 8K", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The kept pointer refers into the shared list returned by all(), so it stays valid after
        // the loop.
        const DeviceSpec* spec = nullptr;
        for (const DeviceSpec& s : BuiltinLibrary::all())
            if (s.model == text(c.model)) spec = &s;
        ASSERT_NE(spec, nullptr);
        // Counts the ports that were really compared. Without the check after the loop, a model
        // that had lost its SDI ports would pass with nothing tested.
        int sdi = 0;
        for (const Port& p : spec->allPorts()) {
            if (p.signal != Signal::sdi) continue;
            ++sdi;
            EXPECT_EQ(p.rate, c.rate) << str(p.name);
        }
        EXPECT_GT(sdi, 0);
    }
    // No model of the catalogue reads as standard definition.
    for (const DeviceSpec& s : BuiltinLibrary::all()) {
        for (const Port& p : s.allPorts()) {
            if (p.signal == Signal::sdi && p.rate) {
                // Ports without a rate are skipped above. A rate for which no level is found
                // becomes 0 and so fails the floor of 3, which means that an unrecognised rate
                // text is caught along with one that is too low.
                EXPECT_GE(Rate::level(p.signal, p.rate).value_or(0), 3) << str(s.model) << " " << str(p.name);
            }
        }
    }
}

TEST(DatasheetValues, TableHoldsEveryEntryAndNothingElse) {
    const SheetTable& table = BuiltinLibrary::fromSheets();
    const QList<DeviceSpec>& listed = BuiltinLibrary::listed();
    ASSERT_EQ(listed.size(), 300);
    // Equal sizes, together with the lookup of each expected entry below, leave no room for an
    // extra key in the table as long as the expected keys are distinct.
    expectCount("datasheet entries", table.size(), qsizetype(std::size(kSheetRows)));
    Tally byBrand, byValues;
    int withDepth = 0, withWeight = 0, withPower = 0, replacing = 0;
    for (const SheetRow& r : kSheetRows) {
        const QString id = idOf(r.brand, r.model);
        const std::string row = "entry of row " + std::to_string(r.no) + " « " + str(id) + " »";
        // Ties the entry's row number to its key. The replaced values below are read from the row
        // with that number, so a wrong number would compare the sheet with another device.
        EXPECT_EQ(str(listed.at(r.no - 1).id), str(id)) << row << " names another row";
        const auto it = table.constFind(id);
        if (it == table.cend()) {
            ADD_FAILURE() << row << " is missing";
            // The end iterator must not be dereferenced, so a missing entry is reported and
            // skipped while the remaining ones are still checked.
            continue;
        }
        const SheetValues& v = it.value();
        // Optionals are compared as such: a measure that the sheet does not give differs from one
        // given as 0.
        EXPECT_EQ(v.depth, r.depth) << row << ", depth";
        EXPECT_EQ(v.kg, r.kg) << row << ", weight";
        EXPECT_EQ(v.watts, r.watts) << row << ", power";
        EXPECT_EQ(replacedText(listed.at(r.no - 1), v), std::string(r.replaced))
            << row << ": first-written values it replaces";
    }
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const SheetValues& v = it.value();
        // This second pass starts from the table itself, so its tallies also include keys that the
        // expected rows do not name. Such a key is counted under the brand of a default spec when
        // it matches no listed row.
        const DeviceSpec& spec = byId(listed, it.key());
        ++byBrand[str(spec.brand)];
        // Names are added in the order depth, weight, power, which fixes the spelling of keys such
        // as "depth+weight+power".
        QStringList given;
        if (v.depth) {
            given.append(QStringLiteral("depth"));
            ++withDepth;
        }
        if (v.kg) {
            given.append(QStringLiteral("weight"));
            ++withWeight;
        }
        if (v.watts) {
            given.append(QStringLiteral("power"));
            ++withPower;
        }
        ++byValues[str(given.join(QLatin1Char('+')))];
        if (replacedText(spec, v) != "-") ++replacing;
    }
    // The five combinations add up to 106 entries. The totals below follow from them: depth
    // 48+46+5+4 = 103, weight 48+46+3 = 97, power 46+4+3 = 53.
    expectTally("entries giving", byValues,
                {{"depth+weight", 48},
                 {"depth+weight+power", 46},
                 {"depth", 5},
                 {"depth+power", 4},
                 {"weight+power", 3}});
    expectCount("entries with a depth", withDepth, 103);
    expectCount("entries with a weight", withWeight, 97);
    expectCount("entries with a power", withPower, 53);
    expectTally("entries of brand", byBrand,
                {{"NovaStar", 26},
                 {"Eurocase", 22},
                 {"Luminex", 21},
                 {"APC", 16},
                 {"Brompton", 8},
                 {"Lightware", 6},
                 {"Focusrite", 3},
                 {"PixelHue", 3},
                 {"Megapixel", 1}});
    // An entry counts once however many values it changes. The other 84 of the 106 give values
    // equal to the first-written ones.
    expectCount("entries replacing a first-written value", replacing, 22);
    EXPECT_TRUE(BuiltinLibrary::unknownSheetIDs().isEmpty())
        << "keys naming no row: " << str(BuiltinLibrary::unknownSheetIDs().join(QStringLiteral(", ")));
}

TEST(DatasheetValues, AllIsListedWithTheDatasheetValuesWrittenOver) {
    const QList<DeviceSpec>& all = BuiltinLibrary::all();
    const QList<DeviceSpec>& listed = BuiltinLibrary::listed();
    ASSERT_EQ(all.size(), 300);
    ASSERT_EQ(listed.size(), 300);
    // Indexes the expected entries by row number. The pointers refer into the expected table, and
    // value() returns a null pointer for a row without an entry, which the loop below uses to
    // leave that row as listed.
    QHash<int, const SheetRow*> entries;
    for (const SheetRow& r : kSheetRows)
        entries.insert(r.no, &r);
    int marked = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // A copy of the listed row, on which the expected result is built independently of the
        // library's own merging.
        DeviceSpec wanted = listed[i];
        if (const SheetRow* r = entries.value(int(i) + 1)) {
            QList<Measure> marks;
            if (r->depth) {
                wanted.depthMM = *r->depth;
                marks.append(Measure::depth);
            }
            if (r->kg) {
                wanted.weightKG = *r->kg;
                marks.append(Measure::weight);
            }
            if (r->watts) {
                wanted.powerW = *r->watts;
                marks.append(Measure::power);
            }
            // The marks are set even when the sheet repeats the listed value: they record which
            // measures the sheet gives, not which ones changed. Rows without an entry never get
            // here and keep the state they have in listed().
            wanted.checked = marks;
        }
        if (all[i].checked) ++marked;
        EXPECT_TRUE(all[i] == wanted)
            << "row " << i + 1 << " « " << str(listed[i].id) << " »: depth " << all[i].depthMM << ", weight "
            << all[i].weightKG << ", power " << all[i].powerW << ", checked " << measuresText(all[i].checked)
            << "; wanted " << wanted.depthMM << ", " << wanted.weightKG << ", " << wanted.powerW << ", "
            << measuresText(wanted.checked);
    }
    // Matches the 106 datasheet entries: one marked row per entry.
    expectCount("rows with checked in all", marked, 106);
    // Built once: every reader shares the one list.
    EXPECT_EQ(BuiltinLibrary::all().constData(), all.constData());
}

TEST(DatasheetValues, ConfirmedModels) {
    using M = Measure;
    struct Case {
        const char* id;
        double depth, kg, watts;
        std::optional<QList<Measure>> checked;
    };
    // The cases differ in what the sheet supplies. "GigaCore 10i" has weight and power but no
    // depth mark, so its 200 is the first-written depth; the 750 VA unit has no power mark; the
    // last one has no entry, so its marks are absent.
    const Case cases[] = {
        {"Luminex|GigaCore 10i", 200, 2.2, 208, QList<M>{M::weight, M::power}},
        {"NovaStar|H20", 533, 52.7, 1800, QList<M>{M::depth, M::weight, M::power}},
        {"APC|Smart-UPS SMT750 750VA Rack", 409, 16.6, 0, QList<M>{M::depth, M::weight}},
        {"Luminex|GigaCore 16t", 204.1, 4, 510, QList<M>{M::depth, M::weight, M::power}},
        {"NovaStar|VX1000 Pro", 302, 3.9, 44, QList<M>{M::depth, M::weight, M::power}},
        {"APC|Onduleur 1500 VA 2U", 460, 25, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const DeviceSpec& s = byId(BuiltinLibrary::all(), text(c.id));
        // Needed because byId returns a default spec for an unknown id; without it, a renamed
        // device would show up as a series of wrong measures.
        ASSERT_EQ(s.id, text(c.id));
        EXPECT_EQ(s.depthMM, c.depth);
        EXPECT_EQ(s.weightKG, c.kg);
        EXPECT_EQ(s.powerW, c.watts);
        EXPECT_EQ(measuresText(s.checked), measuresText(c.checked));
    }
}

TEST(DatasheetValues, AnEntryReplacesEarlierMarks) {
    DeviceSpec spec;
    spec.id = QStringLiteral("Marque|Modèle");
    spec.depthMM = 100;
    spec.weightKG = 2;
    spec.powerW = 30;
    // Deliberately out of measure order and without weight, so that marks kept as they were can be
    // told from marks rebuilt by an entry.
    spec.checked = QList<Measure>{Measure::power, Measure::depth};
    struct Case {
        const char* name;
        SheetTable table;
        double depth, kg, watts;
        std::optional<QList<Measure>> checked;
    };
    // In the first case the depth goes from 100 to 250.5, weight 2 and power 30 stay, and the
    // marks become depth alone: an entry replaces the whole list instead of adding to it. In the
    // second, 3.5 and 12 are written and the old depth mark goes, although the depth itself stays
    // at 100. The last two tables hold no matching key, so values and marks pass through
    // unchanged.
    const Case cases[] = {
        {"depth only: the power mark goes",
         {{spec.id, {250.5, {}, {}}}},
         250.5,
         2,
         30,
         QList{Measure::depth}},
        {"weight and power, in measure order",
         {{spec.id, {{}, 3.5, 12}}},
         100,
         3.5,
         12,
         QList{Measure::weight, Measure::power}},
        {"no entry: marks kept",
         {{QStringLiteral("Marque|Autre"), {1, 1, 1}}},
         100,
         2,
         30,
         QList{Measure::power, Measure::depth}},
        {"a key differing in case is another key",
         {{QStringLiteral("marque|modèle"), {1, 1, 1}}},
         100,
         2,
         30,
         QList{Measure::power, Measure::depth}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceSpec out = BuiltinLibrary::checkedAgainstSheet(spec, c.table);
        EXPECT_EQ(out.depthMM, c.depth);
        EXPECT_EQ(out.weightKG, c.kg);
        EXPECT_EQ(out.powerW, c.watts);
        EXPECT_EQ(measuresText(out.checked), measuresText(c.checked));
        // Puts the four fields that may change back to their input values. If the result then
        // equals the input spec, nothing else was touched.
        DeviceSpec rest = out;
        rest.depthMM = spec.depthMM;
        rest.weightKG = spec.weightKG;
        rest.powerW = spec.powerW;
        rest.checked = spec.checked;
        EXPECT_TRUE(rest == spec) << "only the measures and their marks change";
    }
}

TEST(DatasheetValues, UnknownKeysComeBackSorted) {
    // Held by value, so the insertions below change a local table and not the one shared by the
    // library.
    SheetTable table = BuiltinLibrary::fromSheets();
    EXPECT_TRUE(BuiltinLibrary::unknownSheetIDs(table, BuiltinLibrary::all()).isEmpty());
    table.insert(QStringLiteral("Zeta|Rien"), {1, {}, {}});
    EXPECT_EQ(BuiltinLibrary::unknownSheetIDs(table, BuiltinLibrary::all()), QStringList{"Zeta|Rien"});
    table.insert(QStringLiteral("Alpha|Rien"), {{}, 1, {}});
    // "NovaStar|H20" is a known row, but keys are compared with case, so this spelling is unknown.
    // It also shows the sort order: the keys were inserted as Zeta, Alpha, novastar and come back
    // as Alpha, Zeta, novastar, with upper-case letters before lower-case ones.
    table.insert(QStringLiteral("novastar|H20"), {{}, {}, 1});
    EXPECT_EQ(BuiltinLibrary::unknownSheetIDs(table, BuiltinLibrary::all()),
              (QStringList{"Alpha|Rien", "Zeta|Rien", "novastar|H20"}));
}
