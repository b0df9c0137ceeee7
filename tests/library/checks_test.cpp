/*
 * Checks which devices are listed for having unconfirmed measures, how that list is written as
 * CSV, and when a device counts as a duplicate. spec() builds the devices and ids() reduces the
 * resulting rows to their ids, so comparisons cover order as well as content. The CSV test passes
 * the rows of unverified() to csv(), so its expected text depends on the sorting too.
 */
#include "library/checks.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::LibraryChecks;

namespace {

// Leaving checked out means that no measure is confirmed. The CSV test expects the depth 467.9 as
// 467 and the weight 17 as 17.0, so changing these defaults breaks its text.
DeviceSpec spec(const QString& id, const QString& brand, const QString& model,
                std::optional<QList<Measure>> checked = std::nullopt) {
    DeviceSpec s;
    s.id = id;
    s.brand = brand;
    s.model = model;
    s.checked = checked;
    s.units = 2;
    s.depthMM = 467.9;
    s.weightKG = 17;
    s.powerW = 0;
    return s;
}

QStringList ids(const QList<Row>& rows) {
    QStringList out;
    for (const Row& r : rows)
        out << r.spec.id;
    return out;
}

} // namespace

TEST(LibraryChecks, UnverifiedRowsFollowTheirRules) {
    const QList<Measure> all{Measure::depth, Measure::weight, Measure::power};
    struct Case {
        const char* name;
        QList<DeviceSpec> items;
        // nullopt leaves the list unrestricted, while an empty set lets no row through.
        std::optional<QSet<QString>> only;
        QStringList ids;
    };
    const Case cases[] = {
        {"empty list", {}, std::nullopt, {}},
        {"all confirmed never listed", {spec("a", "B", "M", all)}, std::nullopt, {}},
        {"none confirmed", {spec("a", "B", "M")}, std::nullopt, {"a"}},
        {"empty and Générique brands skipped, lower case kept",
         {spec("a", "", "M"), spec("b", "Générique", "M"), spec("c", "générique", "M")}, std::nullopt, {"c"}},
        {"empty only keeps nothing", {spec("a", "B", "M")}, QSet<QString>{}, {}},
        {"only restricts", {spec("a", "B", "M"), spec("b", "B", "N")}, QSet<QString>{"b"}, {"b"}},
        {"the first of an id wins even when not listed", {spec("a", "B", "M", all), spec("a", "B", "M")}, std::nullopt,
         {}},
        {"digit runs by value, case ignored",
         {spec("10", "acme", "X10"), spec("2", "Acme", "X2"), spec("b", "Beta", "A")}, std::nullopt, {"2", "10", "b"}},
        {"stable on equal keys", {spec("1", "Acme", "X"), spec("2", "ACME", "x")}, std::nullopt, {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(unverified(c.items, c.only)), c.ids);
    }
    // Only weight is confirmed, so the row stays listed with the other two measures as estimated.
    const QList<Row> partial = unverified({spec("a", "B", "M", QList<Measure>{Measure::weight})});
    ASSERT_EQ(partial.size(), 1);
    EXPECT_EQ(partial[0].estimated, (QList<Measure>{Measure::depth, Measure::power}));
}

TEST(LibraryChecks, CsvQuotesTextsAndWritesNumbersPlainly) {
    EXPECT_EQ(csv({}), QStringLiteral("\uFEFFmarque;modele;hauteur_U;profondeur_mm;poids_kg;puissance_W;a_verifier\n"));
    DeviceSpec quoted = spec("a", "Say \"hi\"", "A;B");
    DeviceSpec half = spec("b", "B", "M");
    half.weightKG = 2.5;
    // Both NaN and the huge 1e300 end up as empty CSV fields.
    half.depthMM = std::nan("");
    half.powerW = 1e300;
    const QString text = csv(unverified({quoted, half}));
    // B comes before Say although it was passed second, because unverified() sorts. Quotes inside
    // a text are doubled.
    EXPECT_EQ(text, QStringLiteral("\uFEFFmarque;modele;hauteur_U;profondeur_mm;poids_kg;puissance_W;a_verifier\n"
                                   "\"B\";\"M\";2;;2.5;;\"profondeur, poids, puissance\"\n"
                                   "\"Say \"\"hi\"\"\";\"A;B\";2;467;17.0;0;\"profondeur, poids, puissance\"\n"));
    EXPECT_FALSE(text.contains(u'\r'));
    EXPECT_TRUE(text.toUtf8().startsWith("\xEF\xBB\xBF"));
}

// Accents and a trailing space still tell two models apart.
TEST(LibraryChecks, DuplicatesIgnoreCaseOnly) {
    const QList<DeviceSpec> list{spec("a", "Acme", "Écran 1")};
    EXPECT_TRUE(isDuplicate(spec("x", "ACME", "écran 1"), list));
    EXPECT_FALSE(isDuplicate(spec("x", "Acme", "Ecran 1"), list));
    EXPECT_FALSE(isDuplicate(spec("x", "Acme", "Écran 1 "), list));
    EXPECT_FALSE(isDuplicate(spec("x", "Acme", "Écran 1"), {}));
}
