/*
 * Exports racks to PDF and checks the result from outside: page counts and sizes, extracted text,
 * document information and the pixels of rendered pages. The usual path runs from a demonstration
 * project through Export::pdfData to the testpdf helpers, while some tests call a page painter or
 * a text function directly. The helpers number pages from 1, but the list of page sizes starts at
 * 0. Some state outlives an export: Export::info keeps what the last one set, and the settings,
 * photo bank, file chooser and write faults are shared, so tests change those four through guards
 * that undo the change on leaving their scope.
 */
#include "export/rackpdf.h"
#include "export/synoptiqueexport.h"

#include "export/rackimage.h"
#include "export/racktables.h"

#include "app/filewrite.h"
#include "app/settings.h"
#include "elevation/rackdrawing.h"
#include "export/preparation.h"
#include "export/rack3dpage.h"
#include "cabling/autocable.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "export/labelink.h"
#include "export/pdfread.h"
#include "library/sample.h"
#include "power/circuits.h"
#include "power/power_fixtures.h"

#include <QDir>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// The sample project with what the optional pages need: cables for the synoptic and cable pages,
// circuits for the totals on the power page, and project information for the footers and the
// document title. It is built afresh on each call, so a test may alter its copy.
Project demonstration() {
    Project project = Sample::project();
    autoCable(project.racks.front());
    distribute(project.racks.front());
    project.info = ProjectInfo{QStringLiteral("Gala des Lumières"), QStringLiteral("12 juin"),
                               QStringLiteral("Zénith de Lille"), QStringLiteral("Léa 06 12")};
    return project;
}

// Makes the folder on each call, so that whichever test runs first can open its file there.
QString outputPath(const QString& name) {
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    return QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(name);
}

// The settings an export reads, as wanted for one test, then as they were.
struct ExportSettings {
    // These initialisers run before the constructor's body, so both members hold the former
    // settings by the time the setters replace them. Moving the reads below the setters would make
    // the destructor restore the test's own values.
    bool light = AppSettings::shared().lightExports();
    QString company = AppSettings::shared().company();
    ExportSettings(bool lightExports, const QString& client) {
        AppSettings::shared().setLightExports(lightExports);
        AppSettings::shared().setCompany(client);
    }
    ~ExportSettings() {
        AppSettings::shared().setLightExports(light);
        AppSettings::shared().setCompany(company);
    }
};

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
        // Index 1 is page 2, the synoptic, whose size follows the rack. The other pages are A4
        // landscape, 842 by 595 points, and half a point is allowed for rounding.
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
        // Twenty characters are compared because the column cuts long models short; the full text
        // would not be found for those.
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
        // An A4 landscape page at 110 dpi is about 842 × 110 / 72 = 1286 pixels wide, so 1000
        // proves that the page was rendered at the size asked for.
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

namespace {

// Four bands of strong colour across each model's photos, front and rear, in the photo bank.
const QColor kBands[] = {QColor(220, 30, 30), QColor(30, 180, 60), QColor(40, 60, 210), QColor(230, 210, 30)};

// Fills the shared photo bank for a scope, so the exports under test must run while this object
// lives. Both sides of a device get the same picture, which makes the front and rear faces count
// alike.
struct BandedFaces {
    // Copies of the specs, kept so that the destructor can find the photos again without needing
    // the rack.
    QList<DeviceSpec> specs;
    explicit BandedFaces(const Rack& rack) {
        const RackMetrics metrics;
        for (const Device& d : rack.devices) {
            const QRectF r = metrics.deviceRect(rack, d, false);
            // Two pixels a point of the device's rectangle, less 2 points of height. The floor of
            // 1 point keeps the image at least 2 pixels high, because a painter cannot work on an
            // image without rows.
            QImage photo(QSize(int(r.width() * 2), int(std::max(r.height() - 2, 1.0) * 2)), QImage::Format_RGB32);
            QPainter p(&photo);
            // Each band runs one pixel into the next, so a width that four does not divide leaves
            // no unpainted seam. With 101 pixels, band 0 covers 0 to 26.25 and band 1, starting at
            // 25.25, paints over the overlap; the last band is clipped by the image.
            for (int i = 0; i < 4; ++i)
                p.fillRect(QRectF(photo.width() * i / 4.0, 0, photo.width() / 4.0 + 1, photo.height()), kBands[i]);
            // The painter is ended before the image is handed on, so that the bank receives
            // finished pixels and no painter is still active on them.
            p.end();
            for (const PhotoStore::Side side : {PhotoStore::Side::front, PhotoStore::Side::rear})
                PhotoStore::shared().set(photo, d.spec, side);
            specs.append(d.spec);
        }
    }
    ~BandedFaces() {
        for (const DeviceSpec& spec : specs)
            for (const PhotoStore::Side side : {PhotoStore::Side::front, PhotoStore::Side::rear})
                PhotoStore::shared().remove(spec, side);
    }
    // A copy would take the photos out of the bank when it is destroyed, while the original still
    // counts on them.
    BandedFaces(const BandedFaces&) = delete;
    BandedFaces& operator=(const BandedFaces&) = delete;
};

// The pixels of a picture nearest to each band's colour (among the bands, white, grey and black,
// and close enough to it): how many, and their mean colour.
struct BandPixels {
    qint64 count[4] = {};
    double sum[4][3] = {};
    explicit BandPixels(const QImage& image) {
        const QColor others[] = {Qt::white, Qt::black, QColor(128, 128, 128)};
        // Squared distance in RGB. It is at most 3 × 255² = 195,075, well inside int, and since it
        // is compared with other squares no root is needed.
        const auto distance = [](QRgb c, const QColor& k) {
            const int r = qRed(c) - k.red(), g = qGreen(c) - k.green(), b = qBlue(c) - k.blue();
            return r * r + g * g + b * b;
        };
        for (int y = 0; y < image.height(); ++y) {
            // Reads four bytes a pixel, so the picture has to be in a 32-bit format; this is why
            // the decoded PNG is converted before it is counted.
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                // A band must be less than 80 away to be a candidate at all, and best stays -1
                // when none is.
                int best = -1, bestDistance = 80 * 80;
                for (int i = 0; i < 4; ++i)
                    if (const int d = distance(c, kBands[i]); d < bestDistance) best = i, bestDistance = d;
                if (best < 0) continue;
                // The pixel (90, 98, 163) is 6153 from the blue band, under the limit of 6400, but
                // 3569 from the grey, so it is dropped.
                if (std::any_of(std::begin(others), std::end(others),
                                [&](const QColor& o) { return distance(c, o) < bestDistance; }))
                    continue;
                ++count[best];
                sum[best][0] += qRed(c), sum[best][1] += qGreen(c), sum[best][2] += qBlue(c);
            }
        }
    }
    // A band without pixels gives -1, which avoids a division by zero and lies below any real
    // channel value, so a comparison with a strong band fails clearly.
    double mean(int band, int channel) const { return count[band] ? sum[band][channel] / double(count[band]) : -1; }
};

} // namespace

// The racks PDF shows the device photos as the rack picture does: at full strength, whatever the
// device before them left on the painter.
TEST(RackPdf, PhotosKeepTheirColoursOnTheElevationPage) {
    Project project = demonstration();
    const Rack& rack = project.racks.front();
    // Has to stand before both exports, the PDF and the picture, and stay until they are done:
    // each takes the photos from the shared bank.
    const BandedFaces faces(rack);
    const QByteArray pdf = Export::pdfData(project);
    ASSERT_FALSE(pdf.isEmpty());
    QFile saved(outputPath(QStringLiteral("racks_photos.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.write(pdf);
    saved.close();
    int elevationPage = 0;
    // Finds the elevation page by a word it prints for the rear face, whatever its place among the
    // first three. Pages start at 1, so 0 still means not found.
    for (int page = 1; page <= 3 && !elevationPage; ++page)
        if (testpdf::pageText(pdf, page).contains(QStringLiteral("ARRIÈRE"))) elevationPage = page;
    ASSERT_GT(elevationPage, 0);
    const int dpi = 144;
    const QImage page = testpdf::renderPage(pdf, elevationPage, dpi);
    ASSERT_FALSE(page.isNull());
    page.save(outputPath(QStringLiteral("racks_photos_page.png")));

    QImage picture;
    ASSERT_TRUE(picture.loadFromData(Export::imageData(rack, {false, true}), "PNG"));
    picture = picture.convertToFormat(QImage::Format_RGB32);
    picture.save(outputPath(QStringLiteral("racks_photos_picture.png")));

    const BandPixels inPdf(page), inPicture(picture);
    // Both show the two faces; the areas compare at the pixels per point of each.
    const double pdfScale = Export::rackPageScale(rack) * dpi / 72.0;
    const double pictureScale = Export::rackImageScale(rack, 2);
    const double areaRatio = (pdfScale * pdfScale) / (pictureScale * pictureScale);
    for (int band = 0; band < 4; ++band) {
        SCOPED_TRACE(kBands[band].name().toStdString());
        ASSERT_GT(inPicture.count[band], 1000);
        const double expected = double(inPicture.count[band]) * areaRatio;
        // The range is wide because the smaller rendering loses a larger share of each band to
        // blended edges. A strongly faded photo falls below it, as its pixels no longer count for
        // any band.
        EXPECT_GT(double(inPdf.count[band]), 0.7 * expected);
        EXPECT_LT(double(inPdf.count[band]), 1.4 * expected);
        // Catches slight fading that the count lets through: at 90 % over white, a channel of 30
        // becomes 52.5, still near enough to count for its band but well over 12 off.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(inPdf.mean(band, channel), inPicture.mean(band, channel), 12) << "channel " << channel;
    }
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
    // Zero watts and no cables leave this rack without power, synoptic or cable pages, so its page
    // count depends on the paging of the devices alone. The second rack's single device draws 10 W
    // and so earns a power page.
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
    // One depth for two bays: the first bay has its own 600 and the second falls back on the
    // rack's 800, hence "600 / 800".
    two.bayDepths = QList<double>{600};
    Device a = device(QStringLiteral("A"), 950.6);
    a.spec.weightKG = 10.24;
    two.devices = {a};
    // Watts are cut, not rounded: 950.6 prints as 950. Weight and current keep one decimal: 10.24
    // gives 10,2 and 950.6 / 230 ≈ 4.13 gives 4,1.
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
    // The smaller of two ratios wins. Two bays give 782 / 1962 ≈ 0.399 across, while 12 U would
    // allow 405 / 554.3 ≈ 0.731 down. At 42 U the height decides: 405 / 1770.1 ≈ 0.229.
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
        // An empty path is how the chooser reports a cancel. The block removes this answer before
        // the next one is installed; the export must have asked once and written nothing.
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

    // Stays in force to the end of the test, so the export that meets the full disk aims at the
    // same path as the good one before it.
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
        // Writing fails after 100 bytes, when part of the new document has already gone out. The
        // guard ends with the block, before the old file is read back and compared byte for byte.
        writefault::Guard full(writefault::Fault{.at = writefault::At::Write, .afterBytes = 100, .error = 28});
        Export::pdf(demonstration());
    }
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Every name label of the elevation page is drawn inside its dark pill and centred in it, as on
// screen: the ink of each label and the pill around it are both found by their colours in the
// page as poppler renders it.
TEST(RackPdf, ElevationLabelsAreCentredInTheirPills) {
    Project project = demonstration();
    Rack rack = project.racks.front();
    const testlabels::GreyFaces faces(rack);
    // A document of one page made straight from the elevation painter, so page 1 is known to be
    // the one wanted and no table adds its own ink.
    const QByteArray pdf = pdfDocument([&](PageAdder& adder) {
        adder.add([&](QPainter& p, const QSizeF& size) { Export::paintRackPage(p, rack, size); }, pageA4Landscape());
    });
    constexpr int kDpi = 288; // 4 pixels a point
    const QImage page = testpdf::renderPage(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    page.save(outputPath(QStringLiteral("racks_elevation_labels.png")));

    std::vector<QRect> labels;
    // At 4 pixels a point, boxes under 3 points wide or 2 points high are taken for specks, not
    // labels.
    for (const QRect& box : testlabels::inkGroups(page, testlabels::magenta, 16, 3))
        if (box.width() >= 12 && box.height() >= 8) labels.push_back(box);
    // One label is expected for each device that the drawing shows on a face, so a device visible
    // from both sides counts twice.
    size_t expected = 0;
    for (const bool rear : {false, true}) {
        RackDrawing drawing;
        drawing.rack = rack;
        drawing.rearView = rear;
        expected += size_t(drawing.visible().size());
    }
    ASSERT_EQ(labels.size(), expected);
    for (const QRect& ink : labels) {
        SCOPED_TRACE(QStringLiteral("label at %1, %2").arg(ink.x()).arg(ink.y()).toStdString());
        const int left = testlabels::pillRun(page, ink, -1, 0);
        const int right = testlabels::pillRun(page, ink, 1, 0);
        const int up = testlabels::pillRun(page, ink, 0, -1);
        const int down = testlabels::pillRun(page, ink, 0, 1);
        EXPECT_GT(left, 4);
        EXPECT_GT(right, 4);
        EXPECT_GT(up, 0);
        EXPECT_GT(down, 0);
        // Centred across to a point.
        EXPECT_LE(std::abs(left - right), kDpi / 72) << left << " left, " << right << " right";
    }
}

// Every PDF the program writes names its document: the project's event, else its racks; the
// synoptic its rack. Its creator is the program, and it names no author.
TEST(RackPdf, EveryDocumentHasItsTitleAndCreator) {
    const Project demo = demonstration();
    Project unnamed = demonstration();
    // Without an event the title falls back on the rack names joined by a comma, hence the second
    // rack: one name would not show the joining.
    unnamed.info.reset();
    Rack second;
    second.name = QStringLiteral("Son");
    unnamed.racks.append(second);
    struct Case {
        const char* name;
        QByteArray pdf;
        QString title;
    };
    const Case cases[] = {
        {"racks PDF of a project with its event", Export::pdfData(demo), QStringLiteral("Gala des Lumières")},
        {"racks PDF without project information", Export::pdfData(unnamed), QStringLiteral("Régie vidéo, Son")},
        {"checklist", Export::checklistData(demo), QStringLiteral("Gala des Lumières")},
        {"synoptic", Export::synoptiquePDF(demo.racks.front(), SynoptiqueFormat{}), QStringLiteral("Régie vidéo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.pdf.isEmpty());
        const QMap<QString, QString> info = testpdf::documentInfo(c.pdf);
        EXPECT_EQ(info.value(QStringLiteral("Title")), c.title);
        EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Zelvar - Rack"));
        EXPECT_TRUE(info.value(QStringLiteral("Author")).isEmpty());
        // The XMP packet is looked at apart from the information dictionary because the same word
        // differs there: dc:creator names an author, while Creator in the dictionary names the
        // program.
        const QString xmp = testpdf::xmpMetadata(c.pdf);
        EXPECT_FALSE(xmp.contains(QStringLiteral("dc:creator"))) << xmp.toStdString();
    }
}

// No page of any PDF draws in the band at its bottom that the footer line stands in, whatever the
// settings: without project information that band is left blank.
TEST(RackPdf, TheFooterBandIsFreeOnEveryPageKind) {
    Project project = demonstration();
    project.info.reset();
    Export::info().reset(); // the cover page alone takes the information an earlier export left
    // A reference into the project, not a copy: the zones added below have to reach the racks PDF
    // and the checklist, which are given the whole project.
    Rack& rack = project.racks.front();
    rack.zones = QList<SynoptiqueZone>{};
    for (int i = 0; i < 6; ++i) {
        SynoptiqueZone zone;
        zone.name = QStringLiteral("Zone nommée %1").arg(i + 1);
        zone.x = 40 + 160 * i;
        zone.y = 40;
        rack.zones->append(zone);
    }
    struct Case {
        const char* name;
        bool light;
        QString company;
    };
    const Case cases[] = {{"light exports", true, QString()},
                          {"dark exports with a client name", false, QStringLiteral("Client du gala")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the documents of this pass, as they read the settings while being written,
        // and undone before the next case.
        ExportSettings settings(c.light, c.company);
        // The 3D cover page with pictures that need no OpenGL: light grey, up to their edges. Made
        // alone, it takes the project's information as the exports set it (none here), not what an
        // earlier export left.
        Export::info() = project.info;
        QImage snapshot(1400, 1000, QImage::Format_RGB32);
        snapshot.fill(QColor(200, 200, 200));
        const QByteArray cover = pdfDocument([&](PageAdder& adder) {
            adder.add([&](QPainter& p, const QSizeF& size) { paintRack3DPage(p, size, rack, snapshot, snapshot); },
                      pageA4Landscape());
        });
        const std::pair<const char*, QByteArray> documents[] = {
            {"3D cover page", cover},
            {"racks PDF", Export::pdfData(project)},
            {"checklist", Export::checklistData(project)},
            {"synoptic A4", Export::synoptiquePDF(rack, SynoptiqueFormat{SynoptiqueFormat::a4})},
            {"synoptic A3", Export::synoptiquePDF(rack, SynoptiqueFormat{SynoptiqueFormat::a3})},
        };
        for (const auto& [name, pdf] : documents) {
            SCOPED_TRACE(name);
            const auto sizes = testpdf::pageSizes(pdf);
            ASSERT_FALSE(sizes.empty());
            for (size_t i = 0; i < sizes.size(); ++i) {
                SCOPED_TRACE("page " + std::to_string(i + 1));
                const QImage page = testpdf::renderPage(pdf, int(i + 1), 72);
                ASSERT_FALSE(page.isNull());
                // The background is sampled inside the band itself, two pixels from the corner, so
                // the same test works on light and dark pages.
                const QRgb ground = page.pixel(page.width() - 2, page.height() - 2);
                int marked = 0;
                // At 72 dpi a pixel is a point, so the band's height can be taken off directly.
                // Rounding down includes a row that the band covers in part.
                for (int y = int(std::floor(page.height() - kFooterBand)); y < page.height(); ++y)
                    for (int x = 0; x < page.width(); ++x) {
                        const QRgb c = page.pixel(x, y);
                        // The three channel differences are added up, so a change of 4 levels in
                        // each, 12 in total, still passes as background.
                        if (std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) +
                                std::abs(qBlue(c) - qBlue(ground)) > 12)
                            ++marked;
                    }
                EXPECT_EQ(marked, 0);
            }
        }
    }
}
