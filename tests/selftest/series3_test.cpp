#include "selftest/series.h"

#include "app/drawstyle.h"
#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "elevation/rackdrawing.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "photos/photostore.h"
#include "selftest/harness.h"

#include <QDir>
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

QList<DeviceSpec> without(QList<DeviceSpec> models, const std::function<bool(const DeviceSpec&)>& drop) {
    models.removeIf(drop);
    return models;
}

const QStringList kLines = {
    QStringLiteral("ok  barre de patch : 14 connecteurs distincts"),
    QStringLiteral("ok  barre de patch : XLR, HDMI et opticalCON"),
    QStringLiteral("ok  barre de patch : 2 U occupés"),
    QStringLiteral("ok  retouche photo : fond supprimé, sujet conservé"),
    QStringLiteral("ok  retouche photo : marges transparentes rognées"),
    QStringLiteral("ok  retouche photo : rognage"),
    QStringLiteral("ok  retouche photo : rotation"),
    QStringLiteral("ok  retouche photo : redimensionnement"),
    QStringLiteral("ok  demi-largeur : extendeurs reconnus, matrice non"),
    QStringLiteral("ok  demi-largeur : HyperDeck Studio Mini"),
    QStringLiteral("ok  demi-largeur : même côté refusé"),
    QStringLiteral("ok  demi-largeur : l'autre côté libre"),
    QStringLiteral("ok  demi-largeur : pleine largeur refusée à côté"),
};

} // namespace

// With an empty photo bank (the tests' own data folder): every check passes, the real-photo check is
// left out, and the run goes on with the rack "Demi" for series 4.
TEST(SelfTestSeries3, PassesOnTheRealCatalogueAndLeavesTheHalfWidthRack) {
    QTemporaryDir dir;
    Lines out;
    Fixtures run = freshRun(dir.path());
    const QPalette palette = QGuiApplication::palette();
    const int before = failures();
    const int photos = PhotoStore::shared().count();
    EXPECT_TRUE(series3(run));
    EXPECT_EQ(out.lines, kLines);
    EXPECT_EQ(failures(), before);
    // The dark appearance of the photo editor's picture is given back, and the bank was only read.
    EXPECT_EQ(QGuiApplication::palette(), palette);
    EXPECT_EQ(PhotoStore::shared().count(), photos);

    ASSERT_EQ(run.demi.devices.size(), 1);
    const Device& tx = run.demi.devices.first();
    EXPECT_EQ(run.demi.name, QStringLiteral("Demi"));
    EXPECT_EQ(run.demi.units, 12);
    EXPECT_EQ(run.demi.bays, 1);
    EXPECT_EQ(tx.name, QStringLiteral("TX"));
    EXPECT_EQ(tx.spec.model, QStringLiteral("HDMI20-OPTC-TX220-Pro"));
    EXPECT_EQ(tx.u, 5);
    EXPECT_FALSE(tx.rear);
    EXPECT_EQ(tx.side, 0);
    EXPECT_TRUE(run.demi.cables.isEmpty());

    // The screenshot and the editor's picture, and nothing of the real photo without one.
    const QDir folder(dir.path());
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("barre-patch.png"), QStringLiteral("editeur-photo.png")}));
    const QImage bar(folder.filePath(QStringLiteral("barre-patch.png")));
    const QSizeF points = RackMetrics().elevationSize(run.demi); // the same 12 U frame
    EXPECT_EQ(bar.size(), QSize(qRound(points.width() * 1.5), qRound(points.height() * 1.5)));
    EXPECT_GT(colours(bar), 8);
    const QImage editor(folder.filePath(QStringLiteral("editeur-photo.png")));
    EXPECT_EQ(editor.size(), QSize(980, 720));
    EXPECT_GT(colours(editor), 8);
    // Dark: the window's margin left of the picture area.
    EXPECT_LT(qGray(editor.pixel(4, editor.height() / 2)), 80);

    // A person looks at these: Demi as series 4 pictures it, with "RX" beside "TX".
    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    QFile::copy(folder.filePath(QStringLiteral("barre-patch.png")),
                shown + QStringLiteral("/barre-patch.png"));
    QFile::remove(shown + QStringLiteral("/editeur-photo.png"));
    QFile::copy(folder.filePath(QStringLiteral("editeur-photo.png")),
                shown + QStringLiteral("/editeur-photo.png"));
    Rack demi = run.demi;
    Device rx;
    rx.spec = *run.model(QStringLiteral("HDMI20-OPTC-RX220-Pro"));
    rx.name = QStringLiteral("RX");
    rx.u = 5;
    rx.side = 1;
    demi.devices << rx;
    QList<QImage> faces;
    for (bool rear : {false, true}) {
        RackDrawing drawing;
        drawing.rack = demi;
        drawing.rearView = rear;
        const QString name =
            rear ? QStringLiteral("demi-largeur-arriere") : QStringLiteral("demi-largeur-avant");
        shot([&](QPainter& p) { Elevation::paint(p, drawing, DrawStyle::dark()); }, drawing.size(), shown,
             name);
        faces << QImage(shown + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    EXPECT_FALSE(faces[0].isNull());
    EXPECT_NE(faces[0], faces[1]);
}

// A real front photo of the GigaCore 16t in the bank: its background is cleared, the cut-out is
// tried, and the two pictures are written; the photo stays as it was.
TEST(SelfTestSeries3, AReadPhotoOfTheGigaCoreIsRetouched) {
    QTemporaryDir dir;
    Fixtures run = freshRun(dir.path());
    const DeviceSpec* gigacore = run.model(QStringLiteral("GigaCore 16t"));
    ASSERT_NE(gigacore, nullptr);
    // A grey switch on a white table.
    QImage photo(320, 120, QImage::Format_RGB32);
    photo.fill(Qt::white);
    {
        QPainter p(&photo);
        p.fillRect(40, 30, 240, 60, QColor(60, 64, 70));
        p.fillRect(60, 50, 20, 20, QColor(30, 200, 80));
    }
    ASSERT_TRUE(PhotoStore::shared().set(photo, *gigacore, PhotoStore::Side::front));
    const QString userFile =
        PhotoStore::shared().userFile(*gigacore, PhotoStore::Side::front).value_or(QString());
    QByteArray stored;
    {
        QFile file(userFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        stored = file.readAll();
    }

    Lines out;
    EXPECT_TRUE(series3(run));
    EXPECT_TRUE(out.failed().isEmpty()) << out.failed().join(QLatin1Char('\n')).toStdString();
    const qsizetype at = out.lines.indexOf(QStringLiteral("ok  retouche photo : fond uni d'une vraie photo"));
    EXPECT_EQ(at, kLines.indexOf(QStringLiteral("ok  retouche photo : redimensionnement")) + 1);
    EXPECT_EQ(out.lines.size(), kLines.size() + 1);

    const QImage cleared(QDir(dir.path()).filePath(QStringLiteral("photo-sans-fond.png")));
    ASSERT_FALSE(cleared.isNull());
    EXPECT_EQ(cleared.size(), photo.size());
    EXPECT_EQ(qAlpha(cleared.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(cleared.pixel(160, 60)), 255);
    const QImage cutout(QDir(dir.path()).filePath(QStringLiteral("photo-detouree.png")));
    if (!cutout.isNull()) {
        EXPECT_EQ(qAlpha(cutout.pixel(0, 0)), 0);
    }
    // The editor's picture is still made, and the photo is as it was.
    EXPECT_FALSE(QImage(QDir(dir.path()).filePath(QStringLiteral("editeur-photo.png"))).isNull());
    QFile file(userFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), stored);
    // For a person to look at.
    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    for (const QString& name : {QStringLiteral("photo-sans-fond"), QStringLiteral("photo-detouree"),
                                QStringLiteral("editeur-photo")}) {
        const QString target = shown + QLatin1Char('/') + name + QStringLiteral("-vraie-photo.png");
        QFile::remove(target);
        QFile::copy(QDir(dir.path()).filePath(name + QStringLiteral(".png")), target);
    }
    PhotoStore::shared().remove(*gigacore, PhotoStore::Side::front);
}

// Each guard prints its failure alone and ends the series; the whole run then stops there.
TEST(SelfTestSeries3, AMissingModelOfAGuardEndsTheRun) {
    struct Case {
        const char* name;
        std::function<bool(const DeviceSpec&)> drop;
        QString guard;
        qsizetype linesBefore; // the series' lines before the guard's
    };
    const std::vector<Case> cases = {
        {"no patch bar",
         [](const DeviceSpec& s) { return s.id.startsWith(QStringLiteral("Générique|Barre de patch")); },
         QStringLiteral("KO  barre de patch dans la bibliothèque"), 0},
        {"no Lightware matrix",
         [](const DeviceSpec& s) { return s.model == QStringLiteral("MX2-8x8-HDMI20-L"); },
         QStringLiteral("KO  demi-largeur : fiches Lightware"), 8},
        {"no Lightware receiver",
         [](const DeviceSpec& s) { return s.model == QStringLiteral("HDMI20-OPTC-RX220-Pro"); },
         QStringLiteral("KO  demi-largeur : fiches Lightware"), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DeviceSpec> catalogue = without(BuiltinLibrary::all(), c.drop);
        {
            QTemporaryDir dir;
            Lines out;
            Fixtures run = freshRun(dir.path(), catalogue);
            const int before = failures();
            EXPECT_FALSE(series3(run));
            ASSERT_EQ(out.lines.size(), c.linesBefore + 1);
            EXPECT_EQ(out.lines.mid(0, c.linesBefore), kLines.mid(0, c.linesBefore));
            EXPECT_EQ(out.lines.last(), c.guard);
            EXPECT_EQ(failures(), before + 1);
            EXPECT_TRUE(run.demi.devices.isEmpty());
        }
        {
            // The whole run: the guard's line is the last one printed.
            QTemporaryDir dir;
            Lines out;
            runAll(dir.path(), catalogue);
            ASSERT_FALSE(out.lines.isEmpty());
            EXPECT_EQ(out.lines.last(), c.guard);
            EXPECT_EQ(out.lines.count(c.guard), 1);
        }
    }
}
