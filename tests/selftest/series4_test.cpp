#include "selftest/series.h"

#include "app/drawstyle.h"
#include "app/settings.h"
#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "elevation/rackdrawing.h"
#include "export/gpu.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "selftest/support.h"

using namespace zr;
using namespace zr::SelfTest;
using namespace zr::SelfTest::testing;

namespace {

// Series 1 cables the sample rack and series 3 leaves the rack "Demi"; series 2 changes neither.
Fixtures beforeSeries4(const QString& folder, QList<DeviceSpec> catalogue = BuiltinLibrary::all()) {
    Fixtures run = freshRun(folder, std::move(catalogue));
    Lines quiet;
    series1(run);
    EXPECT_TRUE(series3(run));
    return run;
}

const QStringList kLines = {
    QStringLiteral("ok  demi-largeur : U complet à deux"),
    QStringLiteral("ok  demi-largeur : le suivant va ailleurs"),
    QStringLiteral("ok  demi-largeur : deux moitiés = 1 U"),
    QStringLiteral("ok  demi-largeur : pas de conflit entre moitiés"),
    QStringLiteral("ok  demi-largeur : enregistrée dans le fichier"),
    QStringLiteral("ok  Luminex : 21 produits, identifiants uniques"),
    QStringLiteral("ok  LumiNode 12 : 12 ports DMX"),
    QStringLiteral("ok  GigaCore 16t : profondeur d'après la fiche"),
    QStringLiteral("ok  double rack : deux baies de 12 U"),
    QStringLiteral("ok  hauteur individuelle d'une baie"),
    QStringLiteral("ok  baie courte : le U8 est libre"),
    QStringLiteral("ok  baie courte : pas de place au-dessus du U8"),
    QStringLiteral("ok  baie haute : le U12 reste utilisable"),
    QStringLiteral("ok  premier emplacement libre dans la baie haute"),
    QStringLiteral("ok  hauteurs par baie : aller-retour JSON"),
    QStringLiteral("ok  même hauteur pour toutes les baies"),
    QStringLiteral("ok  retour à une baie"),
    QStringLiteral("ok  vue explosée : un appareil avant sort de la caisse"),
    QStringLiteral("ok  vue explosée : mêmes éléments"),
    QStringLiteral("ok  vue explosée : caméra reculée"),
    QStringLiteral("ok  trous : 3 trous par U"),
    QStringLiteral("ok  trous : chevauchement d'un trou refusé"),
    QStringLiteral("ok  trous : U libre accepté"),
    QStringLiteral("ok  trous : décalage d'un trou"),
    QStringLiteral("ok  trous : un trou laissé libre entre deux appareils"),
    QStringLiteral("ok  trous : deux trous ne passent pas"),
    QStringLiteral("ok  trous : appareil plus court qu'un U"),
    QStringLiteral("ok  trous : position enregistrée"),
};

// The elevation picture the series takes, of any rack.
QImage elevation(const Rack& rack, bool rear, const QString& folder, const QString& name) {
    RackDrawing drawing;
    drawing.rack = rack;
    drawing.rearView = rear;
    drawing.options = DisplayOptions{true, true, true};
    DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::dark);
    style.scheme = ColorScheme::dark;
    shot([&](QPainter& p) { Elevation::paint(p, drawing, style); }, drawing.size(), folder, name);
    return QImage(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// How many of the pixels of a rectangle (in points, pictured at 1.5) differ between two pictures.
int differing(const QImage& a, const QImage& b, const QRectF& points) {
    const QRect r = QRectF(points.topLeft() * 1.5, points.size() * 1.5).toAlignedRect().adjusted(2, 2, -2, -2);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

const QStringList k3DPictures = {
    QStringLiteral("demi-largeur-3d.png"), QStringLiteral("vue-3d-hauteurs.png"),
    QStringLiteral("vue-3d-explosee.png"), QStringLiteral("vue-3d.png"), QStringLiteral("vue-3d-couvercles.png"),
};

} // namespace

// After series 1 and 3, on the real catalogue: every check passes in order, "RX" fills lane 1 of U5
// beside "TX", and the two elevations and the bay-height image are written. Without OpenGL (the
// offscreen platform) the five 3D pictures are simply absent.
TEST(SelfTestSeries4, PassesAfterTheEarlierSeriesAndWritesItsPictures) {
    ASSERT_FALSE(Gpu::available());
    QTemporaryDir dir;
    Fixtures run = beforeSeries4(dir.path());
    const Rack sampleBefore = run.sample;
    const QDir folder(dir.path());
    const QStringList earlier = folder.entryList(QDir::Files, QDir::Name);
    const int before = failures();
    Lines out;
    series4(run);
    EXPECT_EQ(out.lines, kLines);
    EXPECT_EQ(failures(), before);

    // "Demi" keeps "RX" for whoever comes next; the sample rack is only read.
    ASSERT_EQ(run.demi.devices.size(), 2);
    const Device& rx = run.demi.devices.last();
    EXPECT_EQ(rx.name, QStringLiteral("RX"));
    EXPECT_EQ(rx.spec.model, QStringLiteral("HDMI20-OPTC-RX220-Pro"));
    EXPECT_EQ(rx.u, 5);
    EXPECT_EQ(rx.lane(), 1);
    EXPECT_EQ(run.demi.devices.first().lane(), 0);
    EXPECT_EQ(run.sample, sampleBefore);

    QStringList written = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& name : earlier) written.removeOne(name);
    EXPECT_EQ(written, (QStringList{QStringLiteral("demi-largeur-arriere.png"), QStringLiteral("demi-largeur-avant.png"),
                                    QStringLiteral("image-hauteurs.png")}));
    for (const QString& name : k3DPictures) EXPECT_FALSE(folder.exists(name)) << name.toStdString();

    const QImage front(folder.filePath(QStringLiteral("demi-largeur-avant.png")));
    const QImage rear(folder.filePath(QStringLiteral("demi-largeur-arriere.png")));
    const QSizeF points = RackMetrics().elevationSize(run.demi);
    const QSize pixels(qRound(points.width() * 1.5), qRound(points.height() * 1.5));
    EXPECT_EQ(front.size(), pixels);
    EXPECT_EQ(rear.size(), pixels);
    EXPECT_GT(colours(front), 8);
    EXPECT_NE(front, rear);
    // "RX" is drawn in its own lane on both faces, and "TX" as it was: against "TX" alone, only
    // the receiver's half of U5 changes.
    QTemporaryDir scratch;
    Rack alone = run.demi;
    alone.devices.removeLast();
    const RackMetrics metrics;
    const Device& tx = run.demi.devices.first();
    for (bool face : {false, true}) {
        SCOPED_TRACE(face ? "rear" : "front");
        const QImage& pair = face ? rear : front;
        const QImage single = elevation(alone, face, scratch.path(), QStringLiteral("seul"));
        ASSERT_EQ(single.size(), pair.size());
        const QRectF rxRect = metrics.deviceRect(run.demi, rx, face);
        const QRectF txRect = metrics.deviceRect(run.demi, tx, face);
        EXPECT_FALSE(rxRect.intersects(txRect));
        EXPECT_GT(differing(pair, single, rxRect), rxRect.width() * rxRect.height());
        EXPECT_EQ(differing(pair, single, txRect), 0);
    }

    // The bay-height image: the rack "Mixte" of two bays, 12 U and 7 U, front face only.
    const QImage heights(folder.filePath(QStringLiteral("image-hauteurs.png")));
    ASSERT_FALSE(heights.isNull());
    EXPECT_GT(heights.width(), heights.height());
    EXPECT_GT(colours(heights), 8);

    // A person looks at these.
    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    for (const QString& name : written) {
        QFile::remove(shown + QLatin1Char('/') + name);
        QFile::copy(folder.filePath(name), shown + QLatin1Char('/') + name);
    }
}

// The same series on the rack "Demi" built here as series 3 leaves it, on a sample rack that was
// never cabled: the checks do not depend on anything else of the earlier series.
TEST(SelfTestSeries4, PassesOnTheHalfWidthRackRebuiltAsTheThirdSeriesLeavesIt) {
    QTemporaryDir dir;
    Fixtures run = freshRun(dir.path());
    run.demi = demiAsSeries3Leaves(run);
    Lines out;
    series4(run);
    EXPECT_EQ(out.lines, kLines);
}

// Each failure is the check's own line, counted, and the run goes on with every later check.
TEST(SelfTestSeries4, AChangedCatalogueFailsItsOwnChecksOnly) {
    struct Case {
        const char* name;
        std::function<void(QList<DeviceSpec>&)> change;
        QStringList failed;
    };
    const auto model = [](const char* m) {
        return [m](const DeviceSpec& s) { return s.model == QString::fromUtf8(m); };
    };
    const std::vector<Case> cases = {
        {"a Luminex model less",
         [&](QList<DeviceSpec>& c) { c.removeIf(model("LumiSplit 1.6")); },
         {QStringLiteral("Luminex : 21 produits, identifiants uniques")}},
        {"two Luminex models of one identifier",
         [&](QList<DeviceSpec>& c) {
             auto gigacore = std::find_if(c.begin(), c.end(), model("GigaCore 16t"));
             auto other = std::find_if(c.begin(), c.end(), [](const DeviceSpec& s) {
                 return s.brand == QStringLiteral("Luminex") && s.model != QStringLiteral("GigaCore 16t");
             });
             other->id = gigacore->id;
         },
         {QStringLiteral("Luminex : 21 produits, identifiants uniques")}},
        {"no LumiNode 12",
         [&](QList<DeviceSpec>& c) {
             for (DeviceSpec& s : c)
                 if (s.model == QStringLiteral("LumiNode 12")) s.model = QStringLiteral("LumiNode 12 bis");
         },
         {QStringLiteral("LumiNode 12 : 12 ports DMX")}},
        {"a LumiNode 12 of 11 DMX ports",
         [&](QList<DeviceSpec>& c) {
             for (DeviceSpec& s : c)
                 if (s.model == QStringLiteral("LumiNode 12"))
                     for (PortGroup& g : s.ports)
                         if (g.signal == Signal::dmx) {
                             g.count -= 1;
                             break;
                         }
         },
         {QStringLiteral("LumiNode 12 : 12 ports DMX")}},
        {"a GigaCore 16t of no confirmed depth",
         [&](QList<DeviceSpec>& c) {
             for (DeviceSpec& s : c)
                 if (s.model == QStringLiteral("GigaCore 16t") && s.checked) s.checked->removeAll(Measure::depth);
         },
         {QStringLiteral("GigaCore 16t : profondeur d'après la fiche")}},
        {"a GigaCore 16t of another brand",
         [&](QList<DeviceSpec>& c) {
             for (DeviceSpec& s : c)
                 if (s.model == QStringLiteral("GigaCore 16t")) s.brand = QStringLiteral("Lumineux");
         },
         {QStringLiteral("Luminex : 21 produits, identifiants uniques"),
          QStringLiteral("GigaCore 16t : profondeur d'après la fiche")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<DeviceSpec> catalogue = BuiltinLibrary::all();
        c.change(catalogue);
        QTemporaryDir dir;
        Fixtures run = beforeSeries4(dir.path(), catalogue);
        const int before = failures();
        Lines out;
        series4(run);
        QStringList expected = kLines;
        for (const QString& name : c.failed)
            expected[expected.indexOf(QStringLiteral("ok  ") + name)] = QStringLiteral("KO  ") + name;
        EXPECT_EQ(out.lines, expected);
        EXPECT_EQ(failures(), before + c.failed.size());
    }
}

// The exploded-view check needs a front device and its node in both scenes: a sample rack whose
// devices are all on the rear, or one without devices, prints no line for it; the other two run.
TEST(SelfTestSeries4, TheExplodedCheckIsLeftOutWithoutAFrontDevice) {
    struct Case {
        const char* name;
        std::function<void(Rack&)> change;
    };
    const std::vector<Case> cases = {
        {"every device on the rear", [](Rack& r) {
             for (Device& d : r.devices) d.rear = true;
         }},
        {"no device", [](Rack& r) {
             r.devices.clear();
             r.cables.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Fixtures run = beforeSeries4(dir.path());
        c.change(run.sample);
        Lines out;
        series4(run);
        QStringList expected = kLines;
        expected.removeOne(QStringLiteral("ok  vue explosée : un appareil avant sort de la caisse"));
        EXPECT_EQ(out.lines, expected);
    }
}
