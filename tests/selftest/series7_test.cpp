#include "selftest/series7_fixture.h"

#include "app/archives.h"
#include "app/settings.h"
#include "photos/photostore.h"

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

const QStringList kLines = {
    QStringLiteral("ok  lisibilité : textes plus grands dans l'image du rack"),
    QStringLiteral("ok  lisibilité : textes plus grands dans le synoptique"),
    QStringLiteral("ok  lisibilité : contraste renforcé"),
    QStringLiteral("ok  lisibilité : exports image sur fond clair"),
    QStringLiteral("ok  lisibilité : page synoptique PDF sur fond clair"),
    QStringLiteral("ok  archives : première copie"),
    QStringLiteral("ok  archives : copie identique ignorée"),
    QStringLiteral("ok  archives : trop récente ignorée"),
    QStringLiteral("ok  archives : copie suivante"),
    QStringLiteral("ok  archives : trois copies gardées, la plus récente d'abord"),
    QStringLiteral("ok  archives : la plus ancienne est supprimée"),
    QStringLiteral("ok  archives : nom et taille relevés"),
    QStringLiteral("ok  archives : un dossier par projet"),
    QStringLiteral("ok  format de fichier : actuel ou ancien sans alerte"),
    QStringLiteral("ok  format de fichier : plus récent signalé"),
    QStringLiteral("ok  format de fichier : version écrite à l'enregistrement"),
    QStringLiteral("ok  archives : un nouveau projet reçoit un identifiant"),
    QStringLiteral("ok  fiches à vérifier : un produit entièrement relevé n'y figure pas"),
    QStringLiteral("ok  fiches à vérifier : génériques écartés, mesures listées"),
    QStringLiteral("ok  fiches à vérifier : pas de doublon"),
    QStringLiteral("ok  fiches à vérifier : filtre sur le matériel du projet"),
    QStringLiteral("ok  fiches à vérifier : export CSV"),
    QStringLiteral("ok  import par lot : doublons repérés"),
    QStringLiteral("ok  photos : ajout dans la banque 1"),
    QStringLiteral("ok  photos : archive exportée"),
    QStringLiteral("ok  photos : archive importée dans une autre banque"),
    QStringLiteral("ok  photos : photos existantes gardées"),
    QStringLiteral("ok  photos : remplacement à la demande"),
    QStringLiteral("ok  synoptique : deux rangées, schéma moins large et plus haut"),
    QStringLiteral("ok  synoptique : trois rangées"),
    QStringLiteral("ok  synoptique : rangées automatiques pour un schéma très large"),
    QStringLiteral("ok  synoptique : aucun appareil superposé sur deux rangées"),
};

const char* const kLegibilityKeys[] = {"zlr.labelScale", "zlr.highContrast", "zlr.lightExports"};

QVariant stored(const char* key) {
    return AppSettings::shared().store()->value(QLatin1String(key));
}

void keepForALook(const QString& folder, const QString& file) {
    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    QFile::remove(shown + QLatin1Char('/') + file);
    QFile::copy(QDir(folder).filePath(file), shown + QLatin1Char('/') + file);
}

} // namespace

// On the real catalogue, as the run leaves the zone rack: every check passes, in order; the settings
// are as they were; the copies and photos stay in the output folder; the two-row rack is left for
// series 8.
TEST(SelfTestSeries7, PassesOnTheRealCatalogue) {
    QTemporaryDir dir;
    Fixtures run = lateRun(dir.path());
    const int before = failures();
    const int photos = PhotoStore::shared().count();
    const bool userArchives = QDir(Archives::folder()).exists();
    {
        Lines out;
        series7(run);
        EXPECT_EQ(text(out.lines), text(kLines));
        EXPECT_TRUE(out.failed().isEmpty()) << out.failed().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(failures(), before);
    for (const char* key : kLegibilityKeys)
        EXPECT_FALSE(stored(key).isValid()) << key;
    EXPECT_EQ(AppSettings::shared().labelScale(), 1.0);
    EXPECT_FALSE(AppSettings::shared().highContrast());
    EXPECT_FALSE(AppSettings::shared().lightExports());
    // Nothing of the user's: no automatic copy outside the output folder, the bank as it was.
    EXPECT_EQ(QDir(Archives::folder()).exists(), userArchives);
    EXPECT_EQ(PhotoStore::shared().count(), photos);

    const QDir folder(dir.path());
    EXPECT_EQ(Archives::list(folder.filePath(QStringLiteral("archives-test"))).size(), 4);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("banque.zip"))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("banque2/") +
                                              PhotoStore::stem(run.catalogue.first().id) +
                                              QStringLiteral(".front.png"))));

    // The two light exports: white pictures with the rack and the diagram drawn on them.
    for (const char* name : {"export-clair-rack.png", "export-clair-synoptique.png"}) {
        SCOPED_TRACE(name);
        const QImage image(folder.filePath(QLatin1String(name)));
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(colours(image), 8);
        EXPECT_GT(qGray(image.pixel(2, 2)), 200);
        keepForALook(dir.path(), QLatin1String(name));
    }
    // The legend on black, 10 points of margin at 1.5 pixels a point.
    const QImage legend(folder.filePath(QStringLiteral("synoptique-legende.png")));
    ASSERT_FALSE(legend.isNull());
    EXPECT_GT(colours(legend), 4);
    EXPECT_EQ(legend.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(legend.pixel(legend.width() - 3, legend.height() - 3), qRgb(0, 0, 0));
    keepForALook(dir.path(), QStringLiteral("synoptique-legende.png"));

    EXPECT_EQ(run.twoRowRack.synoptiqueRows, 2);
    EXPECT_FALSE(run.twoRowRack.zones.has_value());
    EXPECT_FALSE(run.twoRowRack.nodePos.has_value());
    EXPECT_EQ(run.twoRowRack.devices, run.zoneRack.devices);
    EXPECT_EQ(run.twoRowRack.cables, run.zoneRack.cables);
}

// A second run in the same folder: the series clears its own copies and banks first, so the counts
// hold again; a file of someone else's in the folder stays.
TEST(SelfTestSeries7, ASecondRunInTheSameFolderPasses) {
    QTemporaryDir dir;
    {
        QFile other(QDir(dir.path()).filePath(QStringLiteral("a-moi.txt")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("garde-moi");
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Fixtures run = lateRun(dir.path());
        Lines out;
        series7(run);
        EXPECT_EQ(text(out.lines), text(kLines));
    }
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("a-moi.txt"))));
}

// Settings the user had chosen come back exactly as stored, and absent ones stay absent.
TEST(SelfTestSeries7, TheUsersLegibilitySettingsAreGivenBack) {
    struct Case {
        const char* name;
        QVariant scale, contrast, light; // invalid: not stored
    };
    const std::vector<Case> cases = {
        {"none stored", {}, {}, {}},
        {"larger text only", 1.25, {}, {}},
        {"all three", 0.9, true, true},
        {"written as text by another version", QStringLiteral("1.1"), QStringLiteral("false"), {}},
    };
    QSettings* store = AppSettings::shared().store();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant values[] = {c.scale, c.contrast, c.light};
        for (int i = 0; i < 3; ++i) {
            if (values[i].isValid())
                store->setValue(QLatin1String(kLegibilityKeys[i]), values[i]);
            else
                store->remove(QLatin1String(kLegibilityKeys[i]));
        }
        int told = 0;
        const QMetaObject::Connection seen =
            QObject::connect(&AppSettings::shared(), &AppSettings::changed, [&] { ++told; });
        QTemporaryDir dir;
        Fixtures run = lateRun(dir.path());
        {
            Lines out;
            series7(run);
        }
        QObject::disconnect(seen);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(stored(kLegibilityKeys[i]), values[i]) << kLegibilityKeys[i];
        EXPECT_GT(told, 0); // the views that follow the settings drew again with the user's own
    }
    for (const char* key : kLegibilityKeys)
        store->remove(QLatin1String(key));
}

// Without models a series cannot do without, it fails or skips the rows that need them and goes on.
TEST(SelfTestSeries7, AnEmptyCatalogueSkipsThePhotoRows) {
    QTemporaryDir dir;
    Fixtures run = lateRun(dir.path(), {});
    Lines out;
    series7(run);
    for (const QString& line : out.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("photos :"))) << line.toStdString();
    EXPECT_TRUE(out.lines.contains(QStringLiteral("ok  fiches à vérifier : pas de doublon")));
    EXPECT_FALSE(out.lines.contains(QStringLiteral("ok  fiches à vérifier : export CSV")));
    EXPECT_EQ(out.lines.last(), QStringLiteral("ok  synoptique : aucun appareil superposé sur deux rangées"));
}

// Series 5 left no zone rack (its own checks say so): the series runs on the cabled sample rack it
// is made from, and reports nothing twice.
TEST(SelfTestSeries7, WithoutAZoneRackTheSampleStandsIn) {
    QTemporaryDir dir;
    Fixtures run = lateRun(dir.path());
    run.zoneRack = Rack();
    Lines out;
    series7(run);
    EXPECT_EQ(text(out.lines), text(kLines));
    EXPECT_EQ(run.twoRowRack.devices, run.sample.devices);
}
