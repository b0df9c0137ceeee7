/*
 * Checks the export of the synoptic diagram to PDF and PNG by reading the results back: page sizes
 * and text from the PDF, pixels from rendered pages and decoded images. The racks come from the
 * sample project or the benchmark catalogue, or are built by hand. Export settings and the
 * footer's project information are shared by the whole process: SettingsGuard restores the
 * settings, while Export::info() is outside its care and has to be reset by hand. The tests that
 * save replace the file dialog with a fake chooser, so the way from the question to the written
 * file runs without a user. Several tests also leave their pictures in the output folder.
 */
#include "export/synoptiqueexport.h"

#include "app/filewrite.h"
#include "app/settings.h"
#include "cabling/autocable.h"
#include "cabling/synoptiquelegend.h"
#include "export/filechooser.h"
#include "export/pdfpages.h"
#include "export/pdfread.h"
#include "library/sample.h"
#include "model/links_fixtures.h"
#include "model/zone_fixtures.h"

#include "../../bench/catalogue_rack.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// The demonstration rack, cabled automatically, with a zone around two devices and a free one.
Rack demoRack(bool zones = true) {
    // Works on a copy, so the cables and zones added here do not reach the sample.
    Rack rack = Sample::project().racks.first();
    autoCable(rack);
    if (zones) {
        QList<QUuid> members;
        // Takes the first two cameras that have ports. When there are none, the first device is
        // used so that the zone still has a member; the rack must then have at least one device.
        for (const Device& d : rack.devices)
            if (!d.spec.allPorts().isEmpty() && members.size() < 2 && d.spec.category == Category::camera)
                members.append(d.id);
        if (members.isEmpty()) members.append(rack.devices.first().id);
        // Giving the optional list a value here is what makes a later rack.zones->append() valid.
        // With zones false, the sample's own value is kept.
        rack.zones = QList<SynoptiqueZone>{test::sceneZone(members), test::regieZone()};
    }
    return rack;
}

QString outputFolder() {
    // mkpath() also succeeds when the folder is already there, so callers can ask for it
    // repeatedly.
    const QString dir = QStringLiteral(ZR_TEST_OUTPUT);
    QDir().mkpath(dir);
    return dir;
}

// Reads the settings as it is built and puts them back when it goes out of scope, also when an
// ASSERT leaves the test early. It has to be declared before the first change, or it would save
// the changed values.
struct SettingsGuard {
    bool light = AppSettings::shared().lightExports();
    QString company = AppSettings::shared().company();
    ~SettingsGuard() {
        AppSettings::shared().setLightExports(light);
        AppSettings::shared().setCompany(company);
    }
};

TEST(SynoptiqueFormat, CasesLabelsAndPageSizes) {
    const QList<SynoptiqueFormat> all = SynoptiqueFormat::all();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].label(), QStringLiteral("Format automatique"));
    EXPECT_EQ(all[1].label(), QStringLiteral("A4"));
    EXPECT_EQ(all[2].label(), QStringLiteral("A3"));
    EXPECT_EQ(SynoptiqueFormat::fromRaw(u"auto"), all[0]);
    // The raw value is not the label: "A4" is the text shown to the user, and fromRaw() refuses it
    // instead of falling back to a default.
    EXPECT_FALSE(SynoptiqueFormat::fromRaw(u"A4").has_value());
    const Rack rack = demoRack();
    // Landscape pages in points, 72 to the inch: 297 mm gives 842, which is the width of A4 and
    // the height of A3.
    EXPECT_EQ(all[1].size(rack), QSizeF(842, 595));
    EXPECT_EQ(all[2].size(rack), QSizeF(1191, 842));

    // Auto: A4 while the diagram fits 802 × 445 at 60 % or more.
    struct Case {
        const char* name;
        int columns;
        QSizeF page;
    };
    // At 60 % the A4 area takes a diagram of up to about 1336 × 741 points. Nine columns side by
    // side are expected to be wider than that and so to move to A3.
    const Case cases[] = {{"empty rack", 0, {842, 595}}, {"three columns", 3, {842, 595}},
                          {"nine columns on one row", 9, {1191, 842}}};
    // Nine different categories, so that each device opens a column of its own. A case with more
    // columns than entries here would read past the end of the array.
    const Category categories[] = {Category::power,     Category::network,   Category::source,
                                   Category::router,    Category::switcher,  Category::converter,
                                   Category::processor, Category::monitor,   Category::intercom};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r;
        // Holds the columns on a single row, so the diagram grows in width with their number.
        r.synoptiqueRows = 1;
        for (int i = 0; i < c.columns; ++i) {
            Device d = makeDevice("X", {portGroup(Signal::sdi, PortDirection::input, 1, "In")});
            d.spec.category = categories[i];
            r.devices.append(d);
        }
        EXPECT_EQ(SynoptiqueFormat::autoSize(r), c.page);
    }
}

TEST(SynoptiqueLegend, SignalsInOrderThenNamedZonesInRows) {
    Rack rack;
    Device a = makeDevice("A", {portGroup(Signal::power, PortDirection::output, 1, "PC"),
                                portGroup(Signal::hdmi, PortDirection::output, 1, "HDMI"),
                                portGroup(Signal::sdi, PortDirection::output, 1, "SDI")});
    Device b = makeDevice("B", {portGroup(Signal::power, PortDirection::input, 1, "Secteur"),
                                portGroup(Signal::hdmi, PortDirection::input, 1, "HDMI"),
                                portGroup(Signal::sdi, PortDirection::input, 1, "SDI")});
    rack.devices = {a, b};
    // The cables are added as HDMI, power, SDI, while the legend is expected to give SDI, HDMI,
    // power. Its order comes from the signals and not from the order of cabling.
    for (const char* port : {"1.0", "0.0", "2.0"}) {
        Cable c;
        c.from = {a.id, port};
        c.to = {b.id, port};
        rack.cables.append(c);
    }
    // Leaves from a device that is not in the rack, so no signal can be found for it and the
    // legend must not gain an entry.
    Cable dangling;
    dangling.from = {QUuid::createUuid(), "0.0"};
    rack.cables.append(dangling);
    QList<SynoptiqueZone> zones;
    for (int i = 0; i < 7; ++i) {
        SynoptiqueZone z;
        // Zone 3 has no name and is expected to be left out, so seven zones give six entries.
        z.name = i == 3 ? QString() : QStringLiteral("Z%1").arg(i);
        zones.append(z);
    }
    rack.zones = zones;
    QStringList texts;
    for (const LegendItem& item : Legend::items(rack))
        texts.append(item.text);
    EXPECT_EQ(texts, (QStringList{"SDI", "HDMI", "Secteur", "Z0", "Z1", "Z2", "Z4", "Z5", "Z6"}));
    // Three signals and six zones make nine items: eight in the first row and one in the second.
    // The compact layout spreads the same nine over three rows, again with a single one in the
    // last.
    EXPECT_EQ(Legend::rows(rack, false).size(), 2);
    EXPECT_EQ(Legend::rows(rack, false)[1].size(), 1);
    const auto compact = Legend::rows(rack, true);
    ASSERT_EQ(compact.size(), 3);
    EXPECT_EQ(compact[2].size(), 1);
    // An empty rack gives no rows at all, not one empty row.
    EXPECT_TRUE(Legend::rows(Rack(), true).isEmpty());
}

TEST(SynoptiqueExport, PdfPageReadsBackWithItsSizeTitleAndLegend) {
    SettingsGuard guard;
    AppSettings::shared().setLightExports(true);
    const Rack rack = demoRack();
    // A default format is the automatic one, so the page has to come out at the size autoSize()
    // gives for the same rack.
    const QByteArray pdf = Export::synoptiquePDF(rack, SynoptiqueFormat{});
    ASSERT_GT(pdf.size(), 2000);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    const std::vector<QSizeF> sizes = testpdf::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1u);
    const QSizeF expected = SynoptiqueFormat::autoSize(rack);
    EXPECT_NEAR(sizes[0].width(), expected.width(), 1);
    EXPECT_NEAR(sizes[0].height(), expected.height(), 1);
    const QString text = testpdf::pageText(pdf);
    EXPECT_TRUE(text.contains(rack.name + QStringLiteral(" — Synoptique"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LÉGENDE")));
    EXPECT_TRUE(text.contains(QStringLiteral("Régie")));
    EXPECT_TRUE(text.contains(QStringLiteral("SCÈNE")));
    const QByteArray a3 = Export::synoptiquePDF(rack, SynoptiqueFormat{SynoptiqueFormat::a3});
    // at() throws on an empty list, so a PDF without pages fails the test instead of reading out
    // of bounds.
    EXPECT_NEAR(testpdf::pageSizes(a3).at(0).width(), 1191, 1);
    QFile out(QDir(outputFolder()).filePath(QStringLiteral("synoptique-export.pdf")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
}

// On a dark synoptic page the legend's box is its own grey; the footer's ink (what the page gains
// when it has project information) stays out of it, with a legend of several rows and a client
// name above the diagram.
TEST(SynoptiqueExport, TheFooterStaysOutOfTheLegendBox) {
    SettingsGuard guard;
    AppSettings::shared().setLightExports(false);
    AppSettings::shared().setCompany(QStringLiteral("Client du gala"));
    Rack rack = demoRack();
    // These zones come on top of the two from demoRack() and lengthen the legend. The assertion
    // below makes sure it reaches three compact rows, since a short legend would put the footer to
    // no real test.
    for (int i = 0; i < 6; ++i) {
        SynoptiqueZone zone;
        zone.name = QStringLiteral("Plateau %1").arg(i + 1);
        zone.x = 40 + 160 * i;
        zone.y = 40;
        rack.zones->append(zone);
    }
    ASSERT_GE(Legend::rows(rack, true).size(), 3);
    const ProjectInfo info{QStringLiteral("Gala des Lumières"), QStringLiteral("12 juin"), QStringLiteral("Zénith de Lille"),
                           QStringLiteral("Léa 06 12")};
    for (const SynoptiqueFormat& format : SynoptiqueFormat::all()) {
        SCOPED_TRACE(format.raw().toStdString());
        // Export::info() gives a reference to shared state that the PDF export reads. The two
        // exports differ in nothing else, so a pixel that changes between them belongs to the
        // footer. It is cleared again before the first assertion in the loop, so an early return
        // leaves nothing behind for other tests.
        Export::info() = std::nullopt;
        // 144 dots per inch make two pixels a point.
        const QImage bare = testpdf::renderPage(Export::synoptiquePDF(rack, format), 1, 144);
        Export::info() = info;
        const QImage page = testpdf::renderPage(Export::synoptiquePDF(rack, format), 1, 144);
        Export::info() = std::nullopt;
        ASSERT_FALSE(page.isNull());
        ASSERT_EQ(page.size(), bare.size());
        page.save(QDir(outputFolder()).filePath(QStringLiteral("synoptique-footer-%1.png").arg(format.raw())));

        // The legend's box: white at 6 % over the page's grey 0.118, in long runs across.
        const auto boxGrey = [](QRgb c) {
            // 0.118 + 0.06 × (1 − 0.118) is about 0.171, and times 255 about 43.6. The margin of 3
            // takes in rounding by the renderer.
            return std::abs(qRed(c) - 43) <= 3 && std::abs(qGreen(c) - 43) <= 3 && std::abs(qBlue(c) - 43) <= 3;
        };
        QRect legend;
        for (int y = page.height() / 2; y < page.height(); ++y) {
            int runLength = 0;
            for (int x = 0; x < page.width(); ++x) {
                runLength = boxGrey(page.pixel(x, y)) ? runLength + 1 : 0;
                // Testing for exactly 120 adds a run once, when it reaches 60 points; x − 119 is
                // where it began. Letters break up the runs in some rows, but the united rectangle
                // still covers every row between the first and the last one found.
                if (runLength == 120) legend |= QRect(x - 119, y, 120, 1);
            }
        }
        ASSERT_FALSE(legend.isEmpty());
        // The lowest row of the box bounds it below; widen it to the page: nothing of the footer
        // may stand beside the legend either.
        const QRect legendRows(0, legend.top(), page.width(), legend.height());
        QRect footer;
        int inside = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != bare.pixel(x, y)) {
                    footer |= QRect(x, y, 1, 1);
                    // Counted apart from the bounds, because a footer rectangle alone could not
                    // tell how much ink lies level with the legend.
                    if (legendRows.contains(x, y)) ++inside;
                }
        ASSERT_FALSE(footer.isEmpty());
        EXPECT_EQ(inside, 0) << "legend rows " << legend.top() << "–" << legend.bottom() << ", footer from "
                             << footer.top();
        // QRect::bottom() is the last row of the box itself and not the one after it, so the
        // footer has to begin strictly below.
        EXPECT_GT(footer.top(), legend.bottom());
    }
}

// A long rack name gave a title that ran over the logos and off the page: on every format, light
// and dark, the title's ink ends before the logos, takes at most two lines, and still begins with
// the rack's name.
TEST(SynoptiqueExport, ALongTitleStaysLeftOfTheLogosOnThePage) {
    SettingsGuard guard;
    AppSettings::shared().setCompany(QString());
    for (const bool light : {true, false}) {
        AppSettings::shared().setLightExports(light);
        Rack shortName = demoRack(false);
        shortName.name = QStringLiteral("R");
        // The two racks differ in nothing but the name, so comparing their pages leaves the
        // title's ink while the logos cancel out.
        Rack longName = shortName;
        longName.name = QStringLiteral("Régie de diffusion principale du plateau B et des écrans de la salle ").repeated(3);
        for (const SynoptiqueFormat& format : SynoptiqueFormat::all()) {
            SCOPED_TRACE(format.raw().toStdString() + (light ? " light" : " dark"));
            const QByteArray pdf = Export::synoptiquePDF(longName, format);
            // At 72 dots per inch a pixel is a point, so pixel columns can be compared directly
            // with the position pageLogosLeft() returns.
            const QImage bare = testpdf::renderPage(Export::synoptiquePDF(shortName, format), 1, 72);
            const QImage page = testpdf::renderPage(pdf, 1, 72);
            ASSERT_FALSE(page.isNull());
            ASSERT_EQ(page.size(), bare.size());
            page.save(QDir(outputFolder())
                          .filePath(QStringLiteral("synoptique-long-title-%1-%2.png")
                                        .arg(format.raw(), light ? QStringLiteral("light") : QStringLiteral("dark"))));
            // What the long name adds in the band of the logos, above the diagram (which moves down
            // under a title of two lines).
            QRect title;
            for (int y = 0; y < 56 && y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (page.pixel(x, y) != bare.pixel(x, y)) title |= QRect(x, y, 1, 1);
            ASSERT_FALSE(title.isEmpty());
            const double logos = pageLogosLeft(page.width(), !light);
            // A limit at the margin of 28 points would mean that no logo is drawn, and the next
            // check would then show nothing about keeping clear of one.
            ASSERT_LT(logos, page.width() - 28) << "the page must show a logo";
            EXPECT_LT(title.right(), logos) << "title to " << title.right() << ", logos from " << logos;
            // The page's text begins with the name, and ends the title whole or cut with "…".
            const QString text = testpdf::pageText(pdf).simplified();
            // simplified() has turned line breaks into single spaces, so a title broken over two
            // lines reads as one string.
            EXPECT_TRUE(text.startsWith(QStringLiteral("Régie de di"))) << text.left(200).toStdString();
            // The name is 207 characters long, so 300 reach past the end of a title that is shown
            // whole.
            const QString top = text.left(300);
            EXPECT_TRUE(top.contains(QStringLiteral("…")) || top.contains(QStringLiteral("— Synoptique")))
                << top.toStdString();
        }
    }
}

TEST(SynoptiqueExport, PngAtTwicePointsLightAndDark) {
    SettingsGuard guard;
    AppSettings::shared().setCompany(QString());
    const Rack rack = demoRack();
    // 2835 dots per metre are 72 per inch, so a size measured against this one-pixel image comes
    // out in points.
    QImage probe(1, 1, QImage::Format_ARGB32);
    probe.setDotsPerMeterX(2835);
    probe.setDotsPerMeterY(2835);
    const QSizeF points = SynoptiqueImage{rack, std::nullopt}.size(&probe);
    QImage shots[2];
    for (bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        AppSettings::shared().setLightExports(light);
        const QByteArray png = Export::synoptiqueImageData(rack);
        ASSERT_GT(png.size(), 5000);
        QImage img = QImage::fromData(png, "PNG");
        ASSERT_FALSE(img.isNull());
        // A part of a pixel still needs a whole one: a width of 600.3 points makes 1200.6 and so
        // 1201 pixels. Rounding down would cut the last column.
        EXPECT_EQ(img.width(), int(std::ceil(points.width() * 2)));
        EXPECT_EQ(img.height(), int(std::ceil(points.height() * 2)));
        // Nothing but background is expected this close to the corner, so the pixel shows which of
        // the two themes was used.
        EXPECT_EQ(img.pixelColor(2, 2), light ? QColor(Qt::white) : DrawStyle::dark().background());
        img.save(QDir(outputFolder()).filePath(light ? QStringLiteral("synoptique-zones-clair.png")
                                                     : QStringLiteral("synoptique-zones-sombre.png")));
        shots[light ? 0 : 1] = img;
    }
    EXPECT_NE(shots[0], shots[1]);
}

// Two pixels a point, or whatever keeps the picture's side and its pixels within the guards.
TEST(SynoptiqueExport, PngScaleIsTwoPixelsAPointWithinTheGuards) {
    struct Case {
        const char* name;
        QSizeF points;
        double scale;
    };
    // The pixel guard is 64 × 1024 × 1024 = 67,108,864. At scale 2, 2980 × 5616 points make
    // 66,942,720 pixels and pass, while 3000 × 5600 make 67,200,000 and drop to about 1.9986. The
    // side guard of 16384 decides for the long row, at 0.4096. For 100000 × 100000 the pixels
    // allow 0.08192 and the side 0.16384, and the smaller wins. A size that is empty, infinite or
    // not a number gives 0.
    const Case cases[] = {
        {"a small rack", {1200, 900}, 2},
        {"just within the budget", {2000, 2000}, 2},
        {"36 million pixels", {3000, 3000}, 2},
        {"200 devices", {2980, 5616}, 2},
        {"just past the pixels", {3000, 5600}, std::sqrt(64.0 * 1024 * 1024 / (3000.0 * 5600))},
        {"a long row", {40000, 400}, 16384.0 / 40000},
        {"beyond every limit", {100000, 100000}, std::sqrt(64.0 * 1024 * 1024 / 1e10)},
        {"no size", {0, 0}, 0},
        {"not a number", {NAN, 100}, 0},
        {"infinite", {INFINITY, 100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double k = Export::synoptiqueImageScale(c.points);
        EXPECT_NEAR(k, c.scale, 1e-9);
        // Skipped for a scale of 0, where the size may be NaN and any such comparison would fail.
        if (k > 0) {
            // The factor absorbs the rounding of the square root, which can put the product a hair
            // over the limit.
            EXPECT_LE(c.points.width() * k * c.points.height() * k, double(Export::kMaxImagePixels) * 1.000001);
            EXPECT_LE(std::max(c.points.width(), c.points.height()) * k, Export::kMaxImageSide);
        }
    }
}

// The PNG holds the painted picture's pixels exactly, whatever its compression; the PNG painted and
// encoded in bands holds the pixels of the picture painted whole, but for the dots of dotted lines.
TEST(SynoptiqueExport, PngDecodesToThePaintedPixels) {
    SettingsGuard guard;
    for (bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        AppSettings::shared().setLightExports(light);
        const QImage painted = Export::synoptiqueImage(demoRack());
        ASSERT_FALSE(painted.isNull());
        const QImage decoded = QImage::fromData(Export::synoptiquePNG(painted), "PNG");
        ASSERT_EQ(decoded.size(), painted.size());
        // Both pictures are brought to RGB32, so the comparison is about colours and not about the
        // format in which each was stored.
        const QImage whole = painted.convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), whole);

        // Thin bands, so that their edges cross titles, names and boxes.
        Export::SynoptiquePng job(demoRack(), qint64(painted.width()) * 37);
        // The budget passed above is in pixels: 37 rows of full width, or 18.5 points a band.
        // Forty bands or more mean a picture of over 39 × 37 = 1443 rows. The rack is built anew
        // for this job, so the comparison also needs demoRack() to give the same drawing each
        // time.
        EXPECT_GE(job.bands(), 40);
        const QImage banded = QImage::fromData(job.run(), "PNG");
        ASSERT_EQ(banded.size(), painted.size());
        const QImage got = banded.convertToFormat(QImage::Format_RGB32);
        QRect wrong;
        int count = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                if (got.pixel(x, y) != whole.pixel(x, y)) {
                    wrong |= QRect(x, y, 1, 1);
                    ++count;
                }
        // A dotted line that leaves a band is dashed from a phase of its own there (the rasteriser skips
        // the dashes off the band): its dots may land a pixel apart. Nothing else differs.
        EXPECT_LE(count, got.width() * got.height() / 1000) << "differing pixels from (" << wrong.left() << ", " << wrong.top() << ") to ("
                            << wrong.right() << ", " << wrong.bottom() << ") of " << got.width() << " × "
                            << got.height() << ", bands of 37 rows";
        got.save(QDir(outputFolder()).filePath(light ? QStringLiteral("synoptique-bandes-clair.png")
                                                     : QStringLiteral("synoptique-bandes-sombre.png")));
    }
}

// A real show of 200 devices is written at two pixels a point: far past the sixteen million pixels
// that once halved it, within the guards, and whole to its last row.
TEST(SynoptiqueExport, PngOfTwoHundredDevicesAtTwoPixelsAPoint) {
    SettingsGuard guard;
    AppSettings::shared().setLightExports(true);
    AppSettings::shared().setCompany(QString());
    Rack rack = bench::fullCatalogueRack(4);
    autoCable(rack);
    ASSERT_EQ(rack.devices.size(), 200);
    QImage probe(1, 1, QImage::Format_ARGB32);
    probe.setDotsPerMeterX(2835);
    probe.setDotsPerMeterY(2835);
    const QSizeF points = SynoptiqueImage{rack, std::nullopt}.size(&probe);
    const QSize expected(int(std::ceil(points.width() * 2)), int(std::ceil(points.height() * 2)));
    // The lower bound makes sure the rack really gives a large picture; the upper one shows that
    // two pixels a point still fit the guard, so the expected size needs no reduction.
    EXPECT_GT(qint64(expected.width()) * expected.height(), 32'000'000);
    EXPECT_LE(qint64(expected.width()) * expected.height(), Export::kMaxImagePixels);

    const QByteArray png = Export::synoptiqueImageData(rack);
    ASSERT_FALSE(png.isEmpty());
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    // Zero lifts the reader's own memory limit. At four bytes a pixel, a picture at the guard of
    // 67 million pixels takes 256 MiB, which the default limit could refuse although the PNG is
    // sound.
    reader.setAllocationLimit(0);
    EXPECT_EQ(reader.size(), expected);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), expected);
    // The diagram reaches the lower half: the bands below the first were painted, not left blank.
    qint64 ink = 0;
    // One pixel in 49 is enough on a picture of this size. The comparison is evaluated before the
    // addition, so each pixel that is not white adds 1; white is the background because light
    // exports are on.
    for (int y = image.height() / 2; y < image.height() - 1; y += 7)
        for (int x = 0; x < image.width(); x += 7) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, 1000);
    // copy() fills whatever lies outside the picture with blank pixels, so the crop is limited to
    // the picture's own size.
    image.copy(0, 0, std::min(image.width(), 3000), std::min(image.height(), 2000))
        .save(QDir(outputFolder()).filePath(QStringLiteral("synoptique-200-coin.png")));
}

// "Annuler" in the progress window stops the PNG: nothing written, nothing said; the window's thread
// ran (it pressed the button) while the picture was made.
TEST(SynoptiqueExport, CancelledPngLeavesNoFile) {
    SettingsGuard guard;
    Rack rack = bench::fullCatalogueRack(4);
    autoCable(rack);
    QTemporaryDir dir;
    const QString answer = dir.filePath(QStringLiteral("annulé.png"));
    // Takes the place of the save dialog for as long as it lives and answers with a path, so the
    // export goes on to make the picture.
    FileChooser::FakeGuard chooser([&](const SaveRequest&) { return answer; });
    QStringList alerts;
    int pressed = 0;
    // Export::synoptique() does not return until the export has ended, so the click has to come
    // from a timer that runs while the progress window is up. The rack of 200 devices gives a tick
    // of 5 ms time to find that window; with a tiny rack it might be gone before, and pressed
    // would stay 0.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The export hands out no pointer to its window, so it is looked for among the top-level
        // widgets. The test on pressed limits this to one click although the timer goes on
        // ticking.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible() && !pressed) {
                EXPECT_EQ(progress->labelText(), QStringLiteral("Enregistrement de l'image du synoptique…"));
                progress->grab().save(QDir(outputFolder()).filePath(QStringLiteral("synoptique-progression.png")));
                auto* button = progress->findChild<QPushButton*>();
                // A failing ASSERT returns from the lambda and not from the test; the check on
                // pressed after the export then fails as well.
                ASSERT_TRUE(button);
                EXPECT_EQ(button->text(), QStringLiteral("Annuler"));
                button->click();
                ++pressed;
            }
    });
    watch.start();
    const std::optional<QString> error = Export::synoptique(
        nullptr, rack, false, SynoptiqueFormat{}, std::nullopt, [&](const QString& s) { alerts.append(s); });
    // Stopped once the export is back, so that no later event loop runs the lambda again.
    watch.stop();
    EXPECT_EQ(pressed, 1);
    // Cancelling is not an error: the result is empty just as after a success, so the missing file
    // is what tells the two apart.
    EXPECT_FALSE(error.has_value());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(QFile::exists(answer));
    // Hidden files are listed too, so a temporary file left by the interrupted export would show
    // up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

TEST(SynoptiqueExport, AHugeDiagramIsScaledDownNotLost) {
    Rack rack;
    Device d = makeDevice("Loin", {portGroup(Signal::sdi, PortDirection::input, 1, "In")});
    rack.devices = {d};
    SynoptiqueZone far;
    // A zone a million points to the right stretches the diagram to about that width. With the
    // longest side held to 16384 pixels, the scale has to fall to about 0.016 instead of 2.
    far.x = 1e6;
    far.y = 10;
    rack.zones = QList<SynoptiqueZone>{far};
    const QByteArray png = Export::synoptiqueImageData(rack);
    ASSERT_FALSE(png.isEmpty());
    const QImage img = QImage::fromData(png, "PNG");
    ASSERT_FALSE(img.isNull());
    EXPECT_LE(std::max(img.width(), img.height()), Export::kMaxImageSide);
    EXPECT_LE(qint64(img.width()) * img.height(), Export::kMaxImagePixels);
}

TEST(SynoptiqueExport, SavingAsksWritesSafelyAndSetsTheFooterInfo) {
    QTemporaryDir dir;
    Rack rack = demoRack(false);
    rack.name = QStringLiteral("A/B");
    // A slash would be read as a folder separator, so it becomes a hyphen in the proposed name.
    EXPECT_EQ(Export::synoptiqueFileName(rack, true), QStringLiteral("A-B — Synoptique.pdf"));
    QList<SaveRequest> asked;
    QString answer = dir.filePath(QStringLiteral("s.pdf"));
    // Holds answer by reference, so assigning to it before an export decides what the next dialog
    // returns. The requests are kept to check what was asked.
    FileChooser::FakeGuard chooser([&](const SaveRequest& r) {
        asked.append(r);
        return answer;
    });
    QStringList alerts;
    const auto alert = [&](const QString& s) { alerts.append(s); };
    ProjectInfo info;
    info.venue = QStringLiteral("Olympia");
    // The result holds the error text, so false means that the export went through.
    EXPECT_FALSE(Export::synoptique(nullptr, rack, true, SynoptiqueFormat{}, info, alert));
    // The information stays in the shared state after the export has returned; it is not put back
    // to what it was.
    EXPECT_EQ(Export::info(), info);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].suffix, QStringLiteral("pdf"));
    QFile written(answer);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));

    answer = dir.filePath(QStringLiteral("s.png"));
    EXPECT_FALSE(Export::synoptique(nullptr, rack, false, SynoptiqueFormat{}, std::nullopt, alert));
    EXPECT_FALSE(Export::info().has_value()); // a PNG export clears it
    EXPECT_TRUE(QFile::exists(answer));

    {
        // The fault lasts to the end of this block, so the export after it runs without one.
        writefault::Guard full(writefault::Fault{writefault::At::Write, 100});
        answer = dir.filePath(QStringLiteral("plein.png"));
        const std::optional<QString> error = Export::synoptique(nullptr, rack, false, SynoptiqueFormat{}, info, alert);
        ASSERT_TRUE(error.has_value());
        // The caller gets back the same text that the alert showed, and it was shown once.
        EXPECT_EQ(alerts, QStringList{*error});
        // A write that fails part of the way must leave nothing under the chosen name.
        EXPECT_FALSE(QFile::exists(answer));
    }
    answer.clear(); // cancelled: nothing happens
    // Drops the message of the failed write above, or the check for no alerts would fail on it.
    alerts.clear();
    // An empty path from the chooser stands for a dismissed dialog, and the export returns without
    // an error.
    EXPECT_FALSE(Export::synoptique(nullptr, rack, false, SynoptiqueFormat{}, info, alert));
    EXPECT_TRUE(alerts.isEmpty());
}

} // namespace
} // namespace zr
