/*
 * Runs series 5 and 6 of the self-test on a prepared run and compares their printed lines, in
 * order, with the expected lists, then reads back the racks, files and pictures they leave. One
 * Fixtures value carries everything: series 1 prepares it, series 5 and 6 work on it in turn, and
 * what they store there feeds the later assertions. The other two tests cover the synoptic part
 * under bad conditions, first with a reduced catalogue, then with a monitor that has no free
 * input. Failure counts are compared as differences, because the counter is not reset between
 * runs.
 */
#include "selftest/series.h"

#include "app/rackformats.h"
#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "photos/photostore.h"
#include "selftest/drops.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "selftest/support.h"

using namespace zr;
using namespace zr::SelfTest;
using namespace zr::SelfTest::testing;

namespace {

// Series 1 has cabled the sample rack, as the whole run does before series 5.
Fixtures cabledRun(const QString& folder) {
    // This goes into the shared template store, not into the returned run, so it stays in force
    // after this function ends. It is done before series 1 runs.
    TemplateStore::setSharedBuiltins(&builtinTemplates);
    Fixtures run;
    run.folder = folder;
    run.sample = Sample::project().racks.first();
    run.catalogue = BuiltinLibrary::all();
    // The lines of series 1 are thrown away here and its result is not checked. Callers read
    // failures() only after this returns, so a failure in series 1 does not enter their
    // differences.
    setSink([](const QByteArray&) {});
    series1(run);
    // Puts back an empty sink, so the discarding one does not outlive the preparation. Callers
    // open their own Lines after this call.
    setSink({});
    return run;
}

// A shipped-photo folder of the test's own: a plain grey front of the E2 Gen 2 at its 4 U shape,
// written as the bank's shipped HEIC.
QString shippedFolder(const QTemporaryDir& dir, const DeviceSpec& e2) {
    const QString bundle = dir.filePath(QStringLiteral("bundle"));
    // A separate store with its own folders makes the bundle, so the shared bank, whose count the
    // first test compares, takes no part in it.
    PhotoStore maker(dir.filePath(QStringLiteral("maker")), dir.filePath(QStringLiteral("none")));
    // A 19-inch front is 482.6 mm wide and 4 U is 4 × 44.45 = 177.8 mm, so 482 × 178 pixels is
    // about one pixel per millimetre.
    QImage front(482, 178, QImage::Format_ARGB32);
    front.fill(QColor(90, 92, 96));
    EXPECT_TRUE(maker.set(front, e2, PhotoStore::Side::front));
    // Exactly one photo must come out, the front set just above. The width asked for, 482, is that
    // of the image itself. A failed expectation is recorded but the path is still returned.
    EXPECT_EQ(maker.exportBundle(bundle, 482, 0.8).count, 1);
    return bundle;
}

// Order counts: the list is joined into one text and compared with the whole output, so a missing,
// added, moved or reworded line fails the test. A check added to series 5 needs its line here, at
// its place.
const QStringList kSeries5 = {
    QStringLiteral("ok  rappel : valeurs estimées listées"),
    QStringLiteral("ok  rappel : rien à signaler quand tout est vérifié"),
    QStringLiteral("ok  filtre vide : toute la bibliothèque"),
    QStringLiteral("ok  recherche par mots"),
    QStringLiteral("ok  filtre par marque"),
    QStringLiteral("ok  filtre « 5 U et plus »"),
    QStringLiteral("ok  filtre favoris"),
    QStringLiteral("ok  préparation : tout le matériel"),
    QStringLiteral("ok  préparation : tous les câbles"),
    QStringLiteral("ok  préparation : cordons secteur oubliés comptés"),
    QStringLiteral("ok  aller-retour du fichier"),
    QStringLiteral("ok  photo reconnue : face arrière"),
    QStringLiteral("ok  photo reconnue : nom exact"),
    QStringLiteral("ok  photo inconnue ignorée"),
    QStringLiteral("ok  photo reconnue : C+ distinct de C"),
    QStringLiteral("ok  zones : création"),
    QStringLiteral("ok  zones : enregistrées dans le fichier"),
    QStringLiteral("ok  synoptique : appareil placé à la main"),
    QStringLiteral("ok  synoptique : position enregistrée"),
    QStringLiteral("ok  synoptique : image PNG exportée"),
    QStringLiteral("ok  synoptique : page PDF exportée"),
    QStringLiteral("ok  synoptique : page dans le PDF complet"),
    QStringLiteral("ok  photos intégrées : banque vide → photo du bundle"),
    QStringLiteral("ok  photos intégrées : la photo de l'utilisateur est prioritaire"),
    QStringLiteral("ok  photos intégrées : retrait → retour à la photo du bundle"),
};

// Same rule as for series 5, with the lines of the drop checks in the middle. The tests below also
// look for some of these texts one by one, so a changed wording must be followed there too.
const QStringList kSeries6 = {
    QStringLiteral("ok  annotations : sauvegarde et relecture"),
    QStringLiteral("ok  annotations : une liste par face"),
    QStringLiteral("ok  annotations : visibles dans l'image exportée"),
    QStringLiteral("ok  annotations : face arrière aussi"),
    QStringLiteral("ok  annotations : projet ancien sans annotations"),
    QStringLiteral("ok  pont Pellodan : une ligne par modèle"),
    QStringLiteral("ok  pont Pellodan : 14 colonnes"),
    QStringLiteral("ok  pont Tovrinn : une ligne par caisse, 9 colonnes"),
    QStringLiteral("ok  pont Tovrinn : dimensions de la caisse"),
    QStringLiteral("ok  pont Tovrinn : poids = matériel + caisse"),
    QStringLiteral("ok  synoptique : « Tous les ports » montre tous les ports"),
    QStringLiteral("ok  synoptique : lâcher sur un port le choisit"),
    QStringLiteral("ok  synoptique : lâcher sur un appareil prend un port libre compatible"),
    QStringLiteral("ok  synoptique : lâcher dans le vide ne fait rien"),
    QStringLiteral("ok  synoptique : aucune entrée libre → message"),
    QStringLiteral("ok  synoptique : la liaison tracée relie sortie → entrée"),
    QStringLiteral("ok  baies : 8 baies de même hauteur"),
    QStringLiteral("ok  baies : retour à 5 baies"),
    QStringLiteral("ok  baies : image PNG d'un rack à 8 baies"),
    QStringLiteral("ok  profondeur : une valeur par baie"),
    QStringLiteral("ok  profondeur : retour à une valeur commune"),
    QStringLiteral("ok  profondeur : conflit détecté sur la baie moins profonde"),
    QStringLiteral("ok  profondeur : pas de conflit sur la baie assez profonde"),
    QStringLiteral("ok  profondeur : caisse plus longue pour la baie plus profonde"),
    QStringLiteral("ok  format : applicable à un rack vide"),
    QStringLiteral("ok  format : dimensions appliquées"),
    QStringLiteral("ok  format : relevé depuis un rack"),
    QStringLiteral("ok  format : refusé si le matériel dépasse"),
    QStringLiteral("ok  format : refusé si une baie occupée disparaît"),
    QStringLiteral("ok  format : accepté si tout tient"),
    QStringLiteral("ok  favoris de rack : sauvegardés, le même nom remplace"),
    QStringLiteral("ok  favoris de rack : retrait"),
    QStringLiteral("ok  format : formats courants à identifiants stables"),
};

// A person looks at these.
void keep(const QString& folder, const QStringList& names) {
    // ZR_TEST_OUTPUT is glued to the text after it at compile time, so it must be defined as a
    // string literal.
    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    for (const QString& name : names) {
        // QFile::copy does not overwrite an existing file, so without this removal the pictures of
        // an earlier run would stay. Results are ignored: a failed copy does not fail the test.
        QFile::remove(shown + QLatin1Char('/') + name);
        QFile::copy(QDir(folder).filePath(name), shown + QLatin1Char('/') + name);
    }
}

} // namespace

// Series 5 and 6 on the real catalogue, as the run makes them after series 1: every check passes
// in its order, the pictures and samples are there, the fixtures of the later series are left, and
// the user's settings, palette and photo bank are as they were. A second run in the same folder
// passes too.
TEST(SelfTestSeries56, PassOnTheRealCatalogueWithTheirPicturesAndSamples) {
    QTemporaryDir dir;
    // The run gets a subfolder of its own, which keeps its output apart from the "bundle" and
    // "maker" folders created beside it.
    Fixtures run = cabledRun(dir.filePath(QStringLiteral("sortie")));
    QDir().mkpath(run.folder);
    const DeviceSpec* e2 = run.model(QStringLiteral("E2 Gen 2"));
    ASSERT_NE(e2, nullptr);
    // Set before series 5, whose last three checks are about the bundle's photo. It needs the E2
    // Gen 2 from the catalogue, hence the assertion before the pointer is followed.
    run.bundleFolder = shippedFolder(dir, *e2);
    const QPalette palette = QGuiApplication::palette();
    const int photos = PhotoStore::shared().count();
    const int userFormats = RackFormatStore::shared().user().size();

    // Both passes share the same run and folder, so the second one meets the files and fixtures
    // left by the first. Series 5 comes before series 6 each time.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Lines out;
        const int before = failures();
        series5(run);
        // Joined into one text each, so that a mismatch is reported as readable lines.
        EXPECT_EQ(out.lines.join(QLatin1Char('\n')).toStdString(), kSeries5.join(QLatin1Char('\n')).toStdString());
        // Without this, the lines of series 5 would still stand before those of series 6 and the
        // next comparison would fail.
        out.lines.clear();
        series6(run);
        EXPECT_EQ(out.lines.join(QLatin1Char('\n')).toStdString(), kSeries6.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(failures(), before);
    }
    EXPECT_EQ(QGuiApplication::palette(), palette);
    // The numbers were taken before the first pass, so a photo or a favourite format left behind
    // by either pass shows up here.
    EXPECT_EQ(PhotoStore::shared().count(), photos);
    EXPECT_EQ(RackFormatStore::shared().user().size(), userFormats);

    // The fixtures the later series read.
    ASSERT_TRUE(run.zoneRack.zones.has_value());
    // The sizes are asserted, not just expected, since at() on a missing element would stop the
    // whole program instead of failing this test.
    ASSERT_EQ(run.zoneRack.zones->size(), 2);
    EXPECT_EQ(run.zoneRack.zones->at(1).name, QStringLiteral("Régie"));
    ASSERT_TRUE(run.zoneRack.nodePos.has_value());
    EXPECT_EQ(run.zoneRack.nodePos->size(), 1);
    EXPECT_EQ(run.demo.racks.first(), run.sample);
    ASSERT_EQ(run.allPortsRack.devices.size(), 2);
    EXPECT_EQ(run.allPortsRack.units, 6);
    EXPECT_EQ(run.allPortsRack.devices.at(0).name, QStringLiteral("Source"));
    EXPECT_EQ(run.allPortsRack.devices.at(0).u, 5);
    EXPECT_EQ(run.allPortsRack.devices.at(1).name, QStringLiteral("Moniteur"));
    EXPECT_EQ(run.allPortsRack.devices.at(1).u, 2);
    EXPECT_TRUE(run.allPortsRack.cables.isEmpty());
    // The model and the source port must match the rack left with them: the saturated-monitor test
    // hands all three together to the drop checks.
    EXPECT_EQ(run.monitorModel, run.allPortsRack.devices.at(1).spec);
    EXPECT_EQ(run.sourcePort.device, run.allPortsRack.devices.at(0).id);
    const std::optional<Port> out = run.allPortsRack.port(run.sourcePort);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->signal, Signal::hdmi);
    // Only a pure input is ruled out, so a port that works both ways is accepted as a source.
    EXPECT_NE(out->direction, PortDirection::input);

    // The files, and the pictures at the harness's 1.5 pixels a point.
    const QDir folder(run.folder);
    for (const QString& name :
         {QStringLiteral("exemple.zlrack"), QStringLiteral("exemple.pdf"), QStringLiteral("preparation.pdf"),
          QStringLiteral("exemple.csv"), QStringLiteral("synoptique-export.png"),
          QStringLiteral("synoptique-export.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_GT(QFileInfo(folder.filePath(name)).size(), 1000);
    }
    QFile pdf(folder.filePath(QStringLiteral("exemple.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The store file of the favourites is the run's own, emptied by the removal.
    QFile formats(folder.filePath(QStringLiteral("formats-test.json")));
    ASSERT_TRUE(formats.open(QIODevice::ReadOnly));
    // The file remains and holds an empty JSON array; trimming makes a final line break harmless.
    EXPECT_EQ(formats.readAll().trimmed(), QByteArray("[]"));
    // The run's photo bank is empty again.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("banque-vide"))).entryList(QDir::Files).isEmpty());

    struct Picture {
        const char* name;
        int width; // pixels, 0 when it follows the view
    };
    const std::vector<Picture> pictures = {
        {"fenetre", 1500},   {"fenetre-rack", 1500}, {"fenetre-arriere", 1500},       {"electricite", 525},
        {"avant", 0},        {"arriere", 0},         {"cote", 0},                     {"liaisons", 0},
        {"annotations-avant", 0}, {"synoptique-tous-les-ports", 0},
    };
    QStringList kept;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const QString file = QString::fromLatin1(p.name) + QStringLiteral(".png");
        const QImage image(folder.filePath(file));
        // A missing picture ends the test here, so in that case nothing is copied for viewing.
        ASSERT_FALSE(image.isNull());
        if (p.width) {
            EXPECT_EQ(image.width(), p.width);
        }
        EXPECT_GT(colours(image), 8);
        kept << file;
    }
    const QImage window(folder.filePath(QStringLiteral("fenetre.png")));
    EXPECT_EQ(window.height(), 940);
    // The dark appearance: the window's corners are dark.
    EXPECT_LT(qGray(window.pixel(2, window.height() - 3)), 90);
    // Two equal pictures would mean that the change of view between them had no effect; the front
    // and rear faces are compared for the same reason.
    EXPECT_NE(window, QImage(folder.filePath(QStringLiteral("fenetre-rack.png"))));
    EXPECT_NE(QImage(folder.filePath(QStringLiteral("avant.png"))),
              QImage(folder.filePath(QStringLiteral("arriere.png"))));
    // The all-ports picture stands on its own background, 20 points all round.
    const QImage ports(folder.filePath(QStringLiteral("synoptique-tous-les-ports.png")));
    // 0.118 × 255 is 30.09, rounded to 30. Pixel (3, 3) lies well inside the margin, so no drawing
    // covers it.
    EXPECT_EQ(qRed(ports.pixel(3, 3)), qRound(0.118 * 255));
    keep(run.folder, kept << QStringLiteral("synoptique-export.png"));
}

// Without a model that takes hdmi in (monitor or other), the all-ports check fails alone and the
// picture and the drops are left out; the rest of series 6 goes on.
TEST(SelfTestSeries56, WithoutTheSynopticModelsTheAllPortsPartFailsAlone) {
    QTemporaryDir dir;
    Fixtures run = cabledRun(dir.path());
    // The models go after series 1 has cabled the sample rack, so only what series 6 looks up is
    // affected. One matching port group is enough to drop a model, but those of the source
    // category stay, even with an HDMI input.
    run.catalogue.removeIf([](const DeviceSpec& s) {
        for (const PortGroup& g : s.ports)
            if (g.signal == Signal::hdmi && g.direction == PortDirection::input && s.category != Category::source)
                return true;
        return false;
    });
    Lines out;
    const int before = failures();
    series6(run);
    // Comparing the complete list of failures proves that no other check failed with it.
    EXPECT_EQ(out.failed(), QStringList{QStringLiteral("KO  synoptique : appareils de test introuvables")});
    EXPECT_EQ(failures(), before + 1);
    EXPECT_FALSE(out.lines.contains(QStringLiteral("ok  synoptique : lâcher dans le vide ne fait rien")));
    // This line comes after the synoptic checks in the list, so its presence shows that the series
    // went on.
    EXPECT_TRUE(out.lines.contains(QStringLiteral("ok  baies : 8 baies de même hauteur")));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("synoptique-tous-les-ports.png"))));
}

// The drops on a monitor whose inputs are all taken already: the box gives a message and no port,
// and the last check, which needs a port, is left out.
TEST(SelfTestSeries56, DropsOnASaturatedMonitorGiveAMessage) {
    QTemporaryDir dir;
    Fixtures run = cabledRun(dir.path());
    {
        // These lines are collected only to keep them out of the way. The two series are run for
        // the rack, source port and monitor model they leave in the fixtures.
        Lines quiet;
        series5(run);
        series6(run);
    }
    // A copy takes the cables, so the rack in the fixtures stays uncabled. Only its cable list
    // changes below, which keeps the reference to the monitor valid.
    Rack full = run.allPortsRack;
    const Device& monitor = full.devices.at(1);
    for (const Port& p : monitor.spec.allPorts())
        if (p.signal == Signal::hdmi && p.canReceive())
            full.cables << Cable{QUuid::createUuid(), PortRef{full.devices.at(0).id, QStringLiteral("x.") + p.id},
                                 PortRef{monitor.id, p.id}, std::nullopt, QString(), std::nullopt};
    // Built after the cables are added, so that the layout is made from the saturated rack.
    const LinkLayout layout = LinkLayout::make(full, std::nullopt, SignalSet::all(), {}, 1, true);
    PortRef input{monitor.id, {}};
    // Takes the first HDMI port that is not a pure output as the target of the drop on a port.
    for (const Port& p : monitor.spec.allPorts())
        if (p.signal == Signal::hdmi && p.direction != PortDirection::output) {
            input.port = p.id;
            break;
        }
    Lines out;
    dropChecks(full, layout, run.sourcePort, input, run.monitorModel);
    // The KO is the expected result: this check wants a free compatible port, and there is none
    // left. The next line wants the opposite, a message because no input is free.
    EXPECT_TRUE(out.lines.contains(QStringLiteral("KO  synoptique : lâcher sur un appareil prend un port libre compatible")));
    EXPECT_TRUE(out.lines.contains(QStringLiteral("ok  synoptique : aucune entrée libre → message")));
    EXPECT_TRUE(out.lines.contains(QStringLiteral("ok  synoptique : lâcher dans le vide ne fait rien")));
    // Searching for part of the text finds the line whether it begins with ok or KO, so this shows
    // that the check did not run at all.
    EXPECT_FALSE(out.lines.filter(QStringLiteral("la liaison tracée")).size() > 0);
}
