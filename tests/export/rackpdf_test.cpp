#include "export/rackpdf.h"
#include "export/synoptiqueexport.h"

#include "export/racktables.h"

#include "app/filewrite.h"
#include "cabling/autocable.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "export/pdfread.h"
#include "library/sample.h"
#include "power/circuits.h"
#include "power/power_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

Project demonstration() {
    Project project = Sample::project();
    autoCable(project.racks.front());
    distribute(project.racks.front());
    project.info = ProjectInfo{QStringLiteral("Gala des Lumières"), QStringLiteral("12 juin"),
                               QStringLiteral("Zénith de Lille"), QStringLiteral("Léa 06 12")};
    return project;
}

QString outputPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    return QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(name);
}

} // namespace

TEST(RackPdf, DemonstrationProjectPagesAndTexts) {
    const Project project = demonstration();
    const Rack& rack = project.racks.front();
    const QByteArray pdf = Export::pdfData(project);
    ASSERT_FALSE(pdf.isEmpty());
    QFile out(outputPath(QStringLiteral("racks.pdf")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();

    const auto sizes = testpdf::pageSizes(pdf);
    // Elevation, synoptic (the rack has cables), nomenclature (13 devices), power, cables (paged by 28).
    const size_t cablePages = (Export::cableRows(rack).size() + 27) / 28;
    ASSERT_EQ(sizes.size(), 4 + cablePages);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QSizeF expected = i == 1 ? SynoptiqueFormat::autoSize(rack) : QSizeF(842, 595);
        EXPECT_NEAR(sizes[i].width(), expected.width(), 0.5) << "page " << i + 1;
        EXPECT_NEAR(sizes[i].height(), expected.height(), 0.5) << "page " << i + 1;
    }
    EXPECT_TRUE(testpdf::pageText(pdf, 2).contains(QStringLiteral("Régie vidéo — Synoptique")));
    const QString elevation = testpdf::pageText(pdf, 1);
    EXPECT_TRUE(elevation.contains(QStringLiteral("Régie vidéo")));
    EXPECT_TRUE(elevation.contains(QStringLiteral("AVANT")));
    EXPECT_TRUE(elevation.contains(QStringLiteral("ARRIÈRE")));
    EXPECT_TRUE(elevation.contains(QStringLiteral("12 U × 2 baie(s), profondeur 600")));
    // pdftotext writes the footer's double spaces as single ones.
    EXPECT_TRUE(elevation.simplified().contains(QStringLiteral("Gala des Lumières · 12 juin · Zénith de Lille · Léa 06 12")));

    const QString nomenclature = testpdf::pageText(pdf, 3);
    EXPECT_TRUE(nomenclature.contains(QStringLiteral("Régie vidéo — Nomenclature")));
    // Every device on its line; long model names end with an ellipsis in their column.
    for (const Device& d : rack.devices) {
        EXPECT_TRUE(nomenclature.contains(d.name)) << d.name.toStdString();
        EXPECT_TRUE(nomenclature.contains(d.spec.displayName().left(20))) << d.spec.model.toStdString();
    }
    EXPECT_TRUE(nomenclature.contains(QStringLiteral("…")));
    EXPECT_TRUE(nomenclature.contains(QStringLiteral("Zénith de Lille")));

    const QString power = testpdf::pageText(pdf, 4);
    EXPECT_TRUE(power.contains(Export::powerTitle(rack)));
    EXPECT_TRUE(power.contains(QStringLiteral("Total (16 A)")));
    const QString cables = testpdf::pageText(pdf, 5);
    EXPECT_TRUE(cables.contains(QStringLiteral("Régie vidéo — Câbles")));
    EXPECT_TRUE(cables.contains(QStringLiteral("SDI")));

    // Pictures of each kind of page, for a person to look at.
    for (int page = 1; page <= 5; ++page) {
        const QImage image = testpdf::renderPage(pdf, page, 110);
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 1000);
        image.save(outputPath(QStringLiteral("racks_page_%1.png").arg(page)));
    }
    // The elevation page carries the photos or faces of the devices: much of it is not white.
    const QImage first = testpdf::renderPage(pdf, 1, 36);
    int ink = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) ink += qGray(first.pixel(x, y)) < 200;
    EXPECT_GT(ink, first.width() * first.height() / 10);
    // The information stays for the footers of later exports.
    ASSERT_TRUE(Export::info().has_value());
    EXPECT_EQ(Export::info()->venue, QStringLiteral("Zénith de Lille"));
}

TEST(RackPdf, EmptyRackHasOnlyItsElevationPage) {
    Project project;
    project.racks = {Rack()};
    const QByteArray pdf = Export::pdfData(project);
    EXPECT_EQ(testpdf::pageSizes(pdf).size(), 1u);
    EXPECT_FALSE(Export::info().has_value()); // set to the project's absent information
}

TEST(RackPdf, TablesArePagedAndRacksNotInterleaved) {
    QList<Device> devices;
    for (int i = 0; i < 30; ++i) devices << device(QStringLiteral("D%1").arg(i), 0, 1 + i);
    Rack first = rackOf(devices, 42);
    first.name = QStringLiteral("Premier");
    Rack second = rackOf({device(QStringLiteral("X"), 10)}, 12);
    second.name = QStringLiteral("Second");
    Project project;
    project.racks = {first, second};
    const QByteArray pdf = Export::pdfData(project);
    // First: elevation, 2 nomenclature pages; second: elevation, 1 nomenclature, 1 power.
    ASSERT_EQ(testpdf::pageSizes(pdf).size(), 6u);
    EXPECT_TRUE(testpdf::pageText(pdf, 2).contains(QStringLiteral("Premier — Nomenclature")));
    EXPECT_TRUE(testpdf::pageText(pdf, 3).contains(QStringLiteral("Premier — Nomenclature")));
    EXPECT_TRUE(testpdf::pageText(pdf, 3).contains(QStringLiteral("Baie")));
    EXPECT_TRUE(testpdf::pageText(pdf, 4).contains(QStringLiteral("Second")));
    EXPECT_TRUE(testpdf::pageText(pdf, 6).contains(QStringLiteral("Second — Bilan électrique (230 V) — 10 W")));
}

TEST(RackPdf, SummaryAndTitles) {
    Rack two;
    two.name = QStringLiteral("R");
    two.units = 12;
    two.bays = 2;
    two.depthMM = 800;
    two.bayDepths = QList<double>{600};
    Device a = device(QStringLiteral("A"), 950.6);
    a.spec.weightKG = 10.24;
    two.devices = {a};
    EXPECT_EQ(Export::rackPageSummary(two).toStdString(),
              QStringLiteral("12 U × 2 baie(s), profondeur 600 / 800 mm — 1 appareils — 10,2 kg — 950 W (4,1 A sous 230 V)")
                  .toStdString());
    EXPECT_EQ(Export::powerTitle(two), QStringLiteral("R — Bilan électrique (230 V) — 950 W"));
    Rack one;
    one.depthMM = 450.7;
    EXPECT_TRUE(Export::rackPageSummary(one).contains(QStringLiteral("profondeur 450 mm")));
}

TEST(RackPdf, PageScale) {
    struct Case {
        const char* name;
        int bays, units;
        double expected;
    };
    const Case cases[] = {
        {"12 U, 2 bays: width bound", 2, 12, 782.0 / (2 * (880 + 68 + 18) + 30)},
        {"42 U: height bound", 1, 42, 405.0 / (42 * 40.526315789473685 + 68)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack;
        rack.bays = c.bays;
        rack.units = c.units;
        EXPECT_DOUBLE_EQ(Export::rackPageScale(rack), c.expected);
    }
}

TEST(RackPdf, SavedThroughTheChooserOrNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    std::vector<SaveRequest> asked;
    std::vector<QString> alerts;
    ExportAlert::FakeGuard alert([&](const QString& sentence) { alerts.push_back(sentence); });
    {
        FileChooser::FakeGuard cancel([&](const SaveRequest& r) {
            asked.push_back(r);
            return QString();
        });
        Export::pdf(demonstration());
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].suggestedName, QStringLiteral("Racks vidéo.pdf"));
    EXPECT_EQ(asked[0].suffix, QStringLiteral("pdf"));
    EXPECT_FALSE(QFile::exists(path));

    FileChooser::FakeGuard choose([&](const SaveRequest&) { return path; });
    Export::pdf(demonstration());
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(alerts.empty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    EXPECT_TRUE(before.startsWith("%PDF-"));
    file.close();

    // A full disk: the previous file stays whole and the user is told.
    {
        writefault::Guard full(writefault::Fault{.at = writefault::At::Write, .afterBytes = 100, .error = 28});
        Export::pdf(demonstration());
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}
