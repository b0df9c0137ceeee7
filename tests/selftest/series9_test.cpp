#include "selftest/series.h"

#include "app/templates.h"
#include "cabling/autocable.h"
#include "cabling/builtintemplates.h"
#include "cabling/linkdiagram.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "model/zone_fixtures.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "selftest/support.h"

using namespace zr;
using namespace zr::SelfTest;
using namespace zr::SelfTest::testing;

namespace {

// The zone rack as the fifth series leaves it: the sample rack cabled automatically, with the zone
// "Scène" following the first device that has a port and the free zone "Régie", and that device's
// box placed by hand at (520, 330).
Rack zoneRack(Rack sample) {
    autoCable(sample);
    return test::zoneRackOf(sample);
}

Fixtures zoneRun(const QString& folder, QList<DeviceSpec> catalogue = BuiltinLibrary::all()) {
    Fixtures run = freshRun(folder, std::move(catalogue));
    run.zoneRack = zoneRack(run.sample);
    return run;
}

const QStringList kReplacement = {
    QStringLiteral("ok  remplacer : appareil remplacé"),
    QStringLiteral("ok  remplacer : câble reconduit sur un port équivalent et étiquette suivie"),
};

const QStringList kRest = {
    QStringLiteral("ok  synoptique : formats A4 / A3"),
    QStringLiteral("ok  synoptique : A3 automatique pour un schéma sur une seule rangée"),
    QStringLiteral("ok  synoptique : A4 pour un schéma simple"),
    QStringLiteral("ok  synoptique : page PDF réellement en A3"),
    QStringLiteral("ok  annuler : déplacement appliqué"),
    QStringLiteral("ok  annuler : déplacement annulé"),
    QStringLiteral("ok  annuler : déplacement rétabli"),
    QStringLiteral("ok  annuler : curseur appliqué"),
    QStringLiteral("ok  annuler : toute la série du curseur en une fois"),
    QStringLiteral("ok  annuler : zone ajoutée puis supprimée"),
    QStringLiteral("ok  annuler : suppression puis ajout de zone annulés"),
};

// A 1 U model of one ethernet port, of that port name and direction.
DeviceSpec switchModel(const QString& id, const QString& port, PortDirection direction) {
    DeviceSpec s;
    s.id = QStringLiteral("Test|") + id;
    s.brand = QStringLiteral("Test");
    s.model = id;
    s.category = Category::network;
    s.units = 1;
    s.ports = {PortGroup{Signal::ethernet, direction, 1, port, std::nullopt}};
    return s;
}

} // namespace

// The real catalogue: every check passes, in order, the zone rack is left as it was for nobody
// after, and the two pictures are written.
TEST(SelfTestSeries9, PassesOnTheRealCatalogueAndPicturesTheZones) {
    QTemporaryDir dir;
    Fixtures run = zoneRun(dir.path());
    const Rack zones = run.zoneRack;
    const QPalette palette = QGuiApplication::palette();
    const int before = failures();
    Lines out;
    series9(run);
    EXPECT_EQ(out.lines, kReplacement + kRest);
    EXPECT_EQ(failures(), before);
    EXPECT_EQ(run.zoneRack, zones);
    EXPECT_EQ(QGuiApplication::palette(), palette);

    const QDir folder(dir.path());
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("synoptique-zones.png"), QStringLiteral("zone-reglages.png")}));
    // The synoptic at its canvas size, 1.5 pixels a point.
    const QImage synoptic(folder.filePath(QStringLiteral("synoptique-zones.png")));
    const LinkDiagram diagram = LinkDiagram::readOnly(zones);
    const QSizeF canvas = canvasSize(zones, Diagram::layout(diagram));
    EXPECT_EQ(synoptic.size(), QSize(qRound(canvas.width() * 1.5), qRound(canvas.height() * 1.5)));
    EXPECT_GT(colours(synoptic), 8);
    // The free zone "Régie" is where it is stored: its green tint inside (500…800, 300…480), off
    // the boxes, near its bottom edge left of its title.
    const QRgb inside = synoptic.pixel(qRound(520 * 1.5), qRound(470 * 1.5));
    EXPECT_GT(qGreen(inside), qRed(inside) + 10);
    EXPECT_GT(qGreen(inside), qBlue(inside));

    // The zone settings, 290 points wide and 700 high, dark.
    const QImage settings(folder.filePath(QStringLiteral("zone-reglages.png")));
    EXPECT_EQ(settings.size(), QSize(435, 1050));
    EXPECT_GT(colours(settings), 8);
    EXPECT_LT(qGray(settings.pixel(4, settings.height() - 4)), 90);

    // A person looks at these.
    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    for (const QString& name : {QStringLiteral("synoptique-zones.png"), QStringLiteral("zone-reglages.png")}) {
        QFile::remove(shown + QLatin1Char('/') + name);
        QFile::copy(folder.filePath(name), shown + QLatin1Char('/') + name);
    }
}

// Catalogues that lack one of the two replacement models: the two replacement checks are left out
// without a line, and the series goes on.
TEST(SelfTestSeries9, WithoutTheTwoReplacementModelsTheirChecksAreLeftOut) {
    struct Case {
        const char* name;
        QList<DeviceSpec> catalogue;
    };
    QList<DeviceSpec> noEthernet = BuiltinLibrary::all();
    noEthernet.removeIf([](const DeviceSpec& s) {
        for (const Port& p : s.allPorts())
            if (p.signal == Signal::ethernet) return true;
        return false;
    });
    const std::vector<Case> cases = {
        {"no 1 U model with ethernet", noEthernet},
        {"every first ethernet port of the same name",
         {switchModel(QStringLiteral("A"), QStringLiteral("RJ45"), PortDirection::both),
          switchModel(QStringLiteral("B"), QStringLiteral("RJ45"), PortDirection::both)}},
        {"a single model", {switchModel(QStringLiteral("A"), QStringLiteral("RJ45"), PortDirection::both)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Fixtures run = zoneRun(dir.path(), c.catalogue);
        Lines out;
        series9(run);
        EXPECT_EQ(out.lines, kRest);
    }
}

// The replacement checks themselves: a cable carried over to a port of another name passes, and a
// cable that no port of the new model can take fails the second check.
TEST(SelfTestSeries9, TheReplacementChecksCatchALostCable) {
    struct Case {
        const char* name;
        QList<DeviceSpec> catalogue;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"an equivalent port of another name",
         {switchModel(QStringLiteral("A"), QStringLiteral("RJ45"), PortDirection::both),
          switchModel(QStringLiteral("B"), QStringLiteral("Port 1"), PortDirection::both)},
         kReplacement},
        {"an input port cannot take the outgoing end",
         {switchModel(QStringLiteral("A"), QStringLiteral("RJ45"), PortDirection::output),
          switchModel(QStringLiteral("B"), QStringLiteral("Port 1"), PortDirection::input)},
         {kReplacement[0],
          QStringLiteral("KO  remplacer : câble reconduit sur un port équivalent et étiquette suivie")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Fixtures run = zoneRun(dir.path(), c.catalogue);
        Lines out;
        const int before = failures();
        series9(run);
        EXPECT_EQ(out.lines, c.lines + kRest);
        EXPECT_EQ(failures(), before + int(out.failed().size()));
    }
}

// A zone rack with no zone, no device, or none at all: the checks that need them fail with their
// own names, nothing breaks, and the pictures are still made.
TEST(SelfTestSeries9, AZoneRackWithoutItsZonesFailsTheUndoChecksOnly) {
    struct Case {
        const char* name;
        std::function<void(Rack&)> spoil;
        QStringList failed;
    };
    const std::vector<Case> cases = {
        {"no zone",
         [](Rack& r) { r.zones.reset(); },
         {QStringLiteral("KO  annuler : curseur appliqué"),
          QStringLiteral("KO  annuler : toute la série du curseur en une fois"),
          QStringLiteral("KO  annuler : zone ajoutée puis supprimée"),
          QStringLiteral("KO  annuler : suppression puis ajout de zone annulés")}},
        {"no device",
         [](Rack& r) {
             r.devices.clear();
             r.cables.clear();
             r.nodePos.reset();
         },
         // An empty synoptic on one row fits A4, and no box was placed by hand.
         {QStringLiteral("KO  synoptique : A3 automatique pour un schéma sur une seule rangée"),
          QStringLiteral("KO  annuler : déplacement appliqué"), QStringLiteral("KO  annuler : déplacement annulé"),
          QStringLiteral("KO  annuler : déplacement rétabli")}},
        {"the default rack, when no zone rack was built",
         [](Rack& r) { r = Rack(); },
         {QStringLiteral("KO  synoptique : A3 automatique pour un schéma sur une seule rangée"),
          QStringLiteral("KO  annuler : déplacement appliqué"), QStringLiteral("KO  annuler : déplacement annulé"),
          QStringLiteral("KO  annuler : déplacement rétabli"), QStringLiteral("KO  annuler : curseur appliqué"),
          QStringLiteral("KO  annuler : toute la série du curseur en une fois"),
          QStringLiteral("KO  annuler : zone ajoutée puis supprimée"),
          QStringLiteral("KO  annuler : suppression puis ajout de zone annulés")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Fixtures run = zoneRun(dir.path());
        c.spoil(run.zoneRack);
        Lines out;
        series9(run);
        EXPECT_EQ(out.failed(), c.failed);
        EXPECT_EQ(out.lines.size(), kReplacement.size() + kRest.size());
        // Both pictures, the empty synoptic too (a point each way at least, as on screen).
        for (const QString& name : {QStringLiteral("synoptique-zones.png"), QStringLiteral("zone-reglages.png")})
            EXPECT_FALSE(QImage(QDir(dir.path()).filePath(name)).isNull()) << name.toStdString();
    }
}
