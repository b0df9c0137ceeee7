/*
 * Checks two sets of rules on values built in memory: searching library rows, and turning
 * datasheet results into specs to import. For an import, usable and problemOf judge a Result,
 * specFrom builds a DeviceSpec from it, and summary describes that spec. The French wording is
 * compared exactly.
 */
#include "panels/datasheetrules.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace zr;

namespace {

LibraryChecks::Row row(const QString& brand, const QString& model) {
    LibraryChecks::Row r;
    r.spec.brand = brand;
    r.spec.model = model;
    r.estimated = {Measure::depth};
    return r;
}

} // namespace

TEST(VerifyRules, SearchIsOnePieceIgnoringCaseWithAccents) {
    const QList<LibraryChecks::Row> rows{row("Blackmagic", "ATEM Mini"), row("Sony", "Écran 55"), row("Aja", "Ki Pro")};
    struct Case {
        const char* name;
        QString search;
        qsizetype count;
    };
    // The search text is matched whole against brand, one space and model, so the doubled space
    // finds nothing while a single space is in every row. Case is folded even for É, but accents
    // are not removed.
    const Case cases[] = {{"empty keeps all", "", 3},       {"brand and model start", "blackmagic ATEM", 1},
                          {"two spaces", "blackmagic  ATEM", 0}, {"capitals find lower case", "SONY", 1},
                          {"accents count", "ecran", 0},      {"accented", "écran", 1},
                          {"a single space keeps all", " ", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VerifyRules::searched(rows, c.search).size(), c.count);
    }
    EXPECT_EQ(VerifyRules::countText(0), "0 produit");
    EXPECT_EQ(VerifyRules::countText(1), "1 produit");
    EXPECT_EQ(VerifyRules::countText(2), "2 produits");
}

TEST(BatchRules, UsableResultsNewModelsAndTexts) {
    Datasheet::Result none;
    EXPECT_FALSE(BatchRules::usable(none));
    EXPECT_EQ(BatchRules::problemOf(none), "Fiche illisible.");
    none.aiProblem = "Aucun texte lisible dans ce PDF.";
    EXPECT_EQ(BatchRules::problemOf(none), "Aucun texte lisible dans ce PDF.");
    Datasheet::Result height;
    height.units = 2;
    EXPECT_TRUE(BatchRules::usable(height));
    Datasheet::Result ports;
    ports.ports = {PortGroup{}};
    EXPECT_TRUE(BatchRules::usable(ports));

    Datasheet::Result r;
    r.brand = "Acme";
    r.model = "X1";
    r.units = 2;
    r.depthMM = 350;
    r.weightKG = 4.2;
    const DeviceSpec a = BatchRules::specFrom(r), b = BatchRules::specFrom(r);
    // Each call makes a fresh id, so the same result converted twice gives two distinct devices.
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(QUuid::fromString(a.id).isNull());
    EXPECT_EQ(a.category, Category::source);
    EXPECT_EQ(a.face, FaceStyle::panel);
    // Power wasn't read, so it becomes 0 and stays out of checked.
    EXPECT_EQ(a.powerW, 0);
    EXPECT_EQ(a.checked, (QList<Measure>{Measure::depth, Measure::weight}));

    DeviceSpec s = a;
    s.ports = {PortGroup{Signal::sdi, PortDirection::input, 4, "SDI", {}},
               PortGroup{Signal::power, PortDirection::input, 1, "Secteur", {}}};
    s.powerW = 45.9;
    // Ports are summed by count, 4 + 1 = 5, and 45.9 W is cut to 45, not rounded.
    EXPECT_EQ(BatchRules::summary(s), "2 U · 350 mm · 4,2 kg · 45 W · 5 ports");
    s.depthMM = std::nan("");
    s.powerW = 1e300;
    // NaN and a finite value too large for an integer both show a dash.
    EXPECT_EQ(BatchRules::summary(s), "2 U · – mm · 4,2 kg · – W · 5 ports");

    EXPECT_EQ(BatchRules::importText(0), "Importer 0 fiche");
    EXPECT_EQ(BatchRules::importText(1), "Importer 1 fiche");
    EXPECT_EQ(BatchRules::importText(2), "Importer 2 fiches");
    // While the first argument is false, the count of 3 is ignored.
    EXPECT_EQ(BatchRules::statusText(false, 3), "Lecture en cours…");
    EXPECT_EQ(BatchRules::statusText(true, 1), "1 fiche à importer");
    EXPECT_EQ(BatchRules::statusText(true, 2), "2 fiches à importer");
}
