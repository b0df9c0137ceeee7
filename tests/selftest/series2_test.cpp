#include "selftest/series.h"

#include "cabling/autocable.h"
#include "export/gpu.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "selftest/support.h"

using namespace zr;
using namespace zr::SelfTest;
using namespace zr::SelfTest::testing;

namespace {

// The run as series 2 finds it: the sample rack cabled by series 1.
Fixtures cabledRun(const QString& folder, QList<DeviceSpec> catalogue = BuiltinLibrary::all()) {
    Fixtures run;
    run.folder = folder;
    run.sample = Sample::project().racks.first();
    autoCable(run.sample);
    run.catalogue = std::move(catalogue);
    return run;
}

const QStringList kChecks = {
    "liaison : mêmes débits, rien à signaler",
    "liaison : 12G vers 3G signalé",
    "liaison : débit inconnu, pas de fausse alerte",
    "liaison : HDMI 2.0 vers 1.4",
    "liaison : HDMI 2.0 à 7 m prévenu",
    "liaison : RJ45 à 120 m refusé",
    "liaison : 12G-SDI à 80 m refusé",
    "débits lus dans les noms",
    "débit SDI lu dans le modèle",
    "format : 4K60 et UHD 50 lus",
    "format : entrelacé et 59,94",
    "format : texte refusé",
    "format : 1080p60 passe en 3G",
    "format : 4K60 refusé en 3G",
    "format : 4K60 refusé en HDMI 1.4",
    "format : 4K60 passe en HDMI 2.0",
    "format : limite de l'appareil",
    "format : saisie invalide signalée",
    "fiche PDF : débits conservés",
    "versions : restauration et état actuel gardé",
    "versions : suppression",
    "ancien projet sans versions lisible",
    "image du rack : PNG haute résolution",
    "étiquette : couleur aller-retour",
    "étiquette : couleur enregistrée",
    "modèle 3D USDZ créé",
    "modèle 3D : un volume par appareil",
    "modèle 3D : les câbles sont tracés",
};

// The 3D view's camera: with OpenGL on a drawn view, without it on a blank one.
const QStringList kHandChecks = {
    "3D main : caméra et point visé se déplacent ensemble",
    "3D main : glisser à droite fait suivre l'objet",
    "3D main : avancer rapproche",
    "3D main : la rotation libre est coupée",
    "3D : retour à la rotation",
};

QStringList passed(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << QStringLiteral("ok  ") + n;
    return out;
}

} // namespace

// Every check passes on the real catalogue, the 3D view's camera checks too, with OpenGL (under Xvfb)
// or without it.
TEST(SelfTestSeries2, PassesOnTheRealCatalogueAndWritesTheRackPictureAndModel) {
    // Under Xvfb the view's checks must have run.
    if (qEnvironmentVariableIsSet("ZR_EXPECT_GPU")) {
        ASSERT_TRUE(Gpu::available());
    }
    QTemporaryDir dir;
    Lines out;
    Fixtures run = cabledRun(dir.path());
    const Rack before = run.sample;
    const int failed = failures();
    series2(run);
    EXPECT_EQ(out.lines, passed(kChecks + kHandChecks))
        << out.lines.join('\n').toStdString();
    EXPECT_EQ(failures(), failed);
    EXPECT_EQ(run.sample, before); // the sample is only read

    const QDir folder(dir.path());
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), (QStringList{"image-rack.png", "rack-3d.usdz"}));
    const QImage picture(folder.filePath("image-rack.png"));
    EXPECT_GT(picture.width(), 1500);
    // Front and rear side by side: wider than tall, and not one flat colour.
    EXPECT_GT(picture.width(), picture.height());
    QSet<QRgb> colours;
    for (int x = 0; x < picture.width(); x += 7)
        colours.insert(picture.pixel(x, picture.height() / 2));
    EXPECT_GT(colours.size(), 8);
    QFile usdz(folder.filePath("rack-3d.usdz"));
    ASSERT_TRUE(usdz.open(QIODevice::ReadOnly));
    const QByteArray model = usdz.readAll();
    EXPECT_GT(model.size(), 10000);
    EXPECT_TRUE(model.startsWith("PK\x03\x04"));
    EXPECT_TRUE(model.contains("scene.usda"));

    // For a person to look at.
    QDir().mkpath(ZR_TEST_OUTPUT);
    picture.save(QDir(ZR_TEST_OUTPUT).filePath("selftest-image-rack.png"));
}

// A second run in the same folder replaces its two files and passes again.
TEST(SelfTestSeries2, ASecondRunInTheSameFolderPasses) {
    QTemporaryDir dir;
    Lines out;
    Fixtures run = cabledRun(dir.path());
    series2(run);
    const qint64 size = QFileInfo(QDir(dir.path()).filePath("rack-3d.usdz")).size();
    out.lines.clear();
    series2(run);
    EXPECT_TRUE(out.failed().isEmpty()) << out.failed().join('\n').toStdString();
    EXPECT_EQ(QFileInfo(QDir(dir.path()).filePath("rack-3d.usdz")).size(), size);
}

// Without the MX40 Pro the link pairs cannot be made: the checks that expect a finding fail and are
// counted, the others still print, and the run reaches its end.
TEST(SelfTestSeries2, WithoutTheLinkModelTheFindingsFailAndTheRunGoesOn) {
    QTemporaryDir dir;
    Lines out;
    QList<DeviceSpec> catalogue = BuiltinLibrary::all();
    catalogue.removeIf([](const DeviceSpec& s) { return s.model == "MX40 Pro"; });
    Fixtures run = cabledRun(dir.path(), catalogue);
    const int failed = failures();
    series2(run);
    EXPECT_TRUE(out.failed().contains("KO  liaison : 12G vers 3G signalé"));
    EXPECT_TRUE(out.failed().contains("KO  format : limite de l'appareil"));
    EXPECT_TRUE(out.lines.contains("ok  débits lus dans les noms"));
    EXPECT_EQ(failures(), failed + out.failed().size());
    EXPECT_EQ(out.lines.size(), (kChecks + kHandChecks).size());
}

// Forced without OpenGL, the 3D view's camera checks still run and pass, on a view that draws nothing.
TEST(SelfTestSeries2, WithoutOpenGLTheViewChecksStillRun) {
    QTemporaryDir dir;
    Lines out;
    Fixtures run = cabledRun(dir.path());
    {
        Gpu::ForceOff off;
        series2(run);
    }
    EXPECT_EQ(out.lines, passed(kChecks + kHandChecks));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"image-rack.png", "rack-3d.usdz"}));
}
