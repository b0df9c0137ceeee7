/*
 * Runs series 8 on the fixtures that series 7 leaves and compares what it reports with fixed lists
 * of lines. Each test gets its rack from afterSeries7, opens a Lines object to collect the output,
 * calls series8, then checks the lines or failures. The pictures in the temporary folder and the
 * heat panel's key in QSettings are checked too. That key outlives a test, so the tests that write
 * or depend on it clear it themselves.
 */
#include "selftest/series7_fixture.h"

#include "app/foldpanel.h"
#include "cabling/linklayout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "selftest/support.h"

using namespace zr;
using namespace zr::SelfTest;
using namespace zr::SelfTest::testing;

namespace {

// The expected lines are split by group so that a test can swap a whole group for one failure
// line. They are compared as one text, so the order within a list and the order of joining both
// count.
const QStringList kHeat = {
    QStringLiteral("ok  chaleur : deux appareils chauds collés détectés"),
    QStringLiteral("ok  chaleur : avertissement appareils collés"),
    QStringLiteral("ok  chaleur : un U vide sépare les appareils"),
    QStringLiteral("ok  chaleur : puissance de la baie"),
    QStringLiteral("ok  chaleur : débit d'air 300 m³/h pour 1000 W"),
    QStringLiteral("ok  chaleur : BTU/h"),
    QStringLiteral("ok  chaleur : rack très chaud sans ventilation"),
    QStringLiteral("ok  chaleur : la ventilation lève l'avertissement"),
    QStringLiteral("ok  chaleur : intégrée au contrôle avant départ"),
};
const QStringList kInformation = {
    QStringLiteral("ok  infos projet : ligne et vide"),
    QStringLiteral("ok  infos projet et notes : enregistrées dans le fichier"),
    QStringLiteral("ok  infos projet : sur les pages du PDF"),
    QStringLiteral("ok  notes : dans la nomenclature du PDF"),
    QStringLiteral("ok  notes : dans le CSV"),
    QStringLiteral("ok  notes : dans la fiche de préparation"),
};
// The runs of 2, 4 and 4 U add up to the 10 empty U of the line before.
const QStringList kBlanks = {
    QStringLiteral("ok  cache-vides : 10 U vides sur 12"),
    QStringLiteral("ok  cache-vides : séries 2, 4 et 4 U"),
    QStringLiteral("ok  cache-vides : regroupés par hauteur"),
    QStringLiteral("ok  cache-vides : absents de la fiche par défaut"),
    QStringLiteral("ok  cache-vides : ajoutés à la fiche de préparation"),
};
// Kept apart from kUps: these two readings are still expected when the catalogue lacks the UPS
// model, while the lines of kUps give way to one failure.
const QStringList kUpsNames = {
    QStringLiteral("ok  onduleur : 1500 VA lu dans le nom"),
    QStringLiteral("ok  onduleur : 2,2 kVA lu dans le nom"),
};
const QStringList kUps = {
    QStringLiteral("ok  onduleur : sans charge signalé"),
    QStringLiteral("ok  onduleur : charge et autonomie calculées"),
    QStringLiteral("ok  onduleur : surcharge signalée"),
};

const QString kFoldKey = QStringLiteral("zlrFold.thermal");

// Series 7 first, for its two-row rack, with its lines left out.
Fixtures afterSeries7(const QString& folder, QList<DeviceSpec> catalogue = BuiltinLibrary::all()) {
    Fixtures run = lateRun(folder, std::move(catalogue));
    // Must exist before series7 runs to take its lines; it is destroyed on return, before the
    // caller opens its own Lines.
    Lines quiet;
    series7(run);
    return run;
}

// Names come back in the order of this list, not of the folder, so expected lists must follow it.
QStringList pictures(const QString& folder) {
    QStringList names;
    for (const char* name : {"synoptique-2-rangees.png", "chaleur.png", "onduleurs.png"})
        if (QFile::exists(QDir(folder).filePath(QLatin1String(name)))) names << QLatin1String(name);
    return names;
}

} // namespace

// On the real catalogue: every check in order, the three pictures, and no fold state left behind.
TEST(SelfTestSeries8, PassesOnTheRealCatalogue) {
    // A value left by an earlier run would be given back by series8 and fail the check that the
    // key is absent.
    QSettings().remove(kFoldKey);
    QTemporaryDir dir;
    Fixtures run = afterSeries7(dir.path());
    // Read after series 7, so that only failures of series 8 count.
    const int before = failures();
    Lines out;
    series8(run);
    EXPECT_EQ(text(out.lines), text(kHeat + kInformation + kBlanks + kUpsNames + kUps));
    EXPECT_EQ(failures(), before);
    EXPECT_FALSE(QSettings().contains(kFoldKey));
    EXPECT_TRUE(FoldStates::shared().folded(QStringLiteral("thermal"))); // the panel's own first state

    const QDir folder(dir.path());
    const QImage diagram(folder.filePath(QStringLiteral("synoptique-2-rangees.png")));
    ASSERT_FALSE(diagram.isNull());
    // The expected size comes from a layout made here with 2 rows. At 1.5 pixels a point, a canvas
    // 801 points wide gives 1201.5, rounded to 1202.
    const QSizeF canvas = canvasSize(
        run.twoRowRack, LinkLayout::make(run.twoRowRack, std::nullopt, SignalSet::exported(), {}, 2, false));
    EXPECT_EQ(diagram.size(), QSize(qRound(canvas.width() * 1.5), qRound(canvas.height() * 1.5)));
    EXPECT_GT(colours(diagram), 8);
    // Two rows: narrower than the same diagram on one.
    const QSizeF oneRow = canvasSize(
        run.twoRowRack, LinkLayout::make(run.twoRowRack, std::nullopt, SignalSet::exported(), {}, 1, false));
    // Strictly less: were the row count ignored, both widths would be equal and this would fail.
    EXPECT_LT(canvas.width(), oneRow.width());

    // The panels: 330 points and 10 of margin on each side; the heat panel open, showing its bay.
    for (const char* name : {"chaleur.png", "onduleurs.png"}) {
        SCOPED_TRACE(name);
        const QImage panel(folder.filePath(QLatin1String(name)));
        ASSERT_FALSE(panel.isNull());
        // 330 + 2 × 10 = 350 points, times 1.5 is 525 pixels.
        EXPECT_EQ(panel.width(), 525);
        EXPECT_GT(panel.height(), 150);
        EXPECT_GT(colours(panel), 8);
    }
    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    for (const QString& name : pictures(dir.path())) {
        // QFile::copy does not overwrite, so the picture of an earlier run has to go first.
        QFile::remove(shown + QLatin1Char('/') + name);
        QFile::copy(folder.filePath(name), shown + QLatin1Char('/') + name);
    }
}

// The heat panel's fold state the user had is given back; with none, none is left.
TEST(SelfTestSeries8, TheHeatPanelsFoldStateIsGivenBack) {
    struct Case {
        const char* name;
        // Invalid means no stored key; QSettings returns an invalid value for an absent key, so
        // one comparison covers both situations.
        QVariant stored;
    };
    const std::vector<Case> cases = {
        {"none", {}},
        {"open", false},
        {"folded", true},
        {"as text", QStringLiteral("false")},
    };
    QTemporaryDir dir;
    // One run of series 7 serves all the cases, so series8 is repeated on the same fixtures and
    // folder.
    Fixtures run = afterSeries7(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.isValid())
            QSettings().setValue(kFoldKey, c.stored);
        else
            QSettings().remove(kFoldKey);
        Lines out;
        series8(run);
        EXPECT_TRUE(out.failed().isEmpty());
        EXPECT_EQ(QSettings().value(kFoldKey), c.stored);
    }
    // The last case leaves its text value stored, which would break the tests that expect no key.
    QSettings().remove(kFoldKey);
}

// A catalogue that lacks the models of one group: that group's single failure, the other groups
// still run.
TEST(SelfTestSeries8, MissingTestModelsFailTheirGroupOnly) {
    struct Case {
        const char* name;
        // True for the models to take out of the catalogue.
        std::function<bool(const DeviceSpec&)> drop;
        QStringList lines;
        QStringList pictures;
    };
    // A missing heat model costs the heat lines and chaleur.png; a missing UPS costs only the kUps
    // lines and onduleurs.png. The hot filter drops a 2 U device of 400 W but keeps one of 3 U.
    const std::vector<Case> cases = {
        {"no ventilation panel",
         [](const DeviceSpec& s) { return s.face == FaceStyle::vent; },
         QStringList{QStringLiteral("KO  chaleur : fiches de test introuvables")} + kInformation + kBlanks +
             kUpsNames + kUps,
         {QStringLiteral("synoptique-2-rangees.png"), QStringLiteral("onduleurs.png")}},
        {"no hot model",
         [](const DeviceSpec& s) { return s.powerW >= 400 && s.units <= 2 && s.face != FaceStyle::vent; },
         QStringList{QStringLiteral("KO  chaleur : fiches de test introuvables")} + kInformation + kBlanks +
             kUpsNames + kUps,
         {QStringLiteral("synoptique-2-rangees.png"), QStringLiteral("onduleurs.png")}},
        {"no UPS",
         [](const DeviceSpec& s) { return s.model == QStringLiteral("Smart-UPS SMT1500 1500VA Rack"); },
         kHeat + kInformation + kBlanks + kUpsNames +
             QStringList{QStringLiteral("KO  onduleur : fiches de test introuvables")},
         {QStringLiteral("synoptique-2-rangees.png"), QStringLiteral("chaleur.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that removals do not add up.
        QList<DeviceSpec> catalogue = BuiltinLibrary::all();
        catalogue.removeIf(c.drop);
        // A new folder too, or a picture from the case before would hide a missing one.
        QTemporaryDir dir;
        Fixtures run = afterSeries7(dir.path(), catalogue);
        const int before = failures();
        Lines out;
        series8(run);
        EXPECT_EQ(text(out.lines), text(c.lines));
        // One failure for the whole group, not one for each line it would have printed.
        EXPECT_EQ(failures(), before + 1);
        EXPECT_EQ(pictures(dir.path()), c.pictures);
        EXPECT_FALSE(QSettings().contains(kFoldKey));
    }
}
