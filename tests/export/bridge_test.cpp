/*
 * Checks what is handed to other applications: outer case sizes, the two CSV texts, the files
 * written from them and the pictures put on the clipboard. The CSV tests build small racks with
 * awkward names and compare whole lines, whose case sizes follow from the figures tested first.
 * The clipboard is shared by the whole process, so each of its tests begins by writing a known
 * text, which shows afterwards whether the call replaced it. The synoptic tests start a
 * `ProgressWatch` before the copy, since it has to act while that call is still running.
 */
#include "export/bridge.h"

#include "cabling/autocable.h"
#include "export/progresswatch.h"
#include "export/synoptiqueexport.h"

#include "../../bench/catalogue_rack.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace zr;

namespace {

// The rack's own 16 U and 800 mm equal the second bay's values but differ from the first's, so a
// size taken from the rack instead of the bay is caught on bay 0.
Rack twoBays() {
    Rack rack;
    rack.units = 16;
    rack.bays = 2;
    rack.depthMM = 800;
    rack.bayUnits = QList<int>{12, 16};
    rack.bayDepths = QList<double>{600, 800};
    return rack;
}

} // namespace

// Length is the depth plus 190 mm, width is fixed, and height is 44.45 mm per unit plus 30: 600 mm
// and 12 U give 790 and 533.4 + 30 = 563.4.
TEST(BridgeCaseSize, FromEachBaysOwnHeightAndDepth) {
    struct Case {
        const char* name;
        Rack rack;
        int bay;
        Bridge::CaseSize expected;
    };
    Rack plain;
    plain.units = 12;
    plain.depthMM = 600;
    const Case cases[] = {
        {"one 12 U bay of 600 mm", plain, 0, {790, 548.6, 12 * 44.45 + 4 + 26}},
        {"first of two bays", twoBays(), 0, {790, 548.6, 12 * 44.45 + 4 + 26}},
        {"second of two bays", twoBays(), 1, {990, 548.6, 16 * 44.45 + 4 + 26}},
        // Past the per-bay lists, a bay has the rack's own height and depth.
        {"bay past the lists", twoBays(), 2, {990, 548.6, 16 * 44.45 + 4 + 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bridge::CaseSize size = Bridge::caseSize(c.rack, c.bay);
        EXPECT_DOUBLE_EQ(size.l, c.expected.l);
        EXPECT_DOUBLE_EQ(size.w, c.expected.w);
        EXPECT_DOUBLE_EQ(size.h, c.expected.h);
    }
}

// States the relation without figures: depth alone moves the length and leaves the width as it is.
TEST(BridgeCaseSize, DeeperBayGivesLongerCase) {
    const Rack rack = twoBays();
    EXPECT_GT(Bridge::caseSize(rack, 1).l, Bridge::caseSize(rack, 0).l);
    EXPECT_EQ(Bridge::caseSize(rack, 0).w, Bridge::caseSize(rack, 1).w);
}

#include "export/filechooser.h"
#include "export/exportsave.h"
#include "power/power_fixtures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

// The id is rebuilt from brand and model after they are set, so that two calls with the same pair
// describe the same model.
Device modelled(const QString& brand, const QString& model, Category category = Category::converter) {
    Device d = zr::test::device(model, 0);
    d.spec.brand = brand;
    d.spec.model = model;
    d.spec.id = brand + QLatin1Char('|') + model;
    d.spec.category = category;
    return d;
}

} // namespace

TEST(BridgeNumbers, WholeOrOneDecimalWithAPoint) {
    struct Case {
        double value;
        const char* expected;
    };
    // A whole value loses its decimal, 0.25 gives "0.2", and -0.04 rounds to zero without keeping
    // a minus sign.
    for (const Case c : {Case{12, "12"}, Case{88.9, "88.9"}, Case{2 * 44.45, "88.9"}, Case{227.3, "227.3"},
                         Case{0.25, "0.2"}, Case{-0.04, "0.0"}, Case{1e300, "1" }}) {
        SCOPED_TRACE(c.value);
        const QString text = Bridge::n(c.value);
        // The exact digits of so large a double are not worth fixing, so only the start and the
        // absence of an exponent are checked. The "1" in the table is not compared.
        if (c.value == 1e300) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("1000")));
            EXPECT_FALSE(text.contains(QLatin1Char('e')));
        } else {
            EXPECT_EQ(text, QString::fromLatin1(c.expected));
        }
    }
    // 548.6 mm is 54.86 cm, which rounds up to 54.9.
    EXPECT_EQ(Bridge::oneDecimal(548.6 / 10), QStringLiteral("54.9"));
}

// Five lines are expected: a header and four models. `a` stands in both racks but is listed once.
TEST(BridgeCatalogue, OneLinePerModelFourteenColumns) {
    Device a = modelled(QStringLiteral("Black\"magic"), QStringLiteral("ATEM"), Category::switcher);
    a.spec.units = 2;
    a.spec.weightKG = 12;
    a.spec.depthMM = 227.3;
    PortGroup in = zr::test::ports(Signal::sdi, PortDirection::input, 4);
    in.label = QStringLiteral("SDI in");
    in.rate = QStringLiteral("12G");
    PortGroup out = zr::test::ports(Signal::hdmi, PortDirection::output, 1);
    out.label = QStringLiteral("Sortie");
    PortGroup both = zr::test::ports(Signal::ethernet, PortDirection::both, 2);
    both.label = QStringLiteral("LAN");
    a.spec.ports = {in, out, both};
    Device led = modelled(QStringLiteral("NovaStar"), QStringLiteral("MX40"), Category::processor);
    led.spec.half = true;
    Device other = modelled(QStringLiteral("Autre"), QStringLiteral("P"), Category::processor);
    Device strap = modelled(QStringLiteral("G"), QStringLiteral("Sangle"), Category::accessory);
    Project project;
    project.racks = {zr::test::rackOf({a, led}), zr::test::rackOf({a, other, strap})};
    const QString text = Bridge::pellodanCatalogCSV(project);
    ASSERT_TRUE(text.startsWith(QChar(0xFEFF)));
    ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
    // Drops the byte order mark in front and the last line break, which would otherwise yield an
    // empty sixth line.
    const QStringList lines = text.mid(1).chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    // Only the header is split to count columns, as quoted fields in the other lines contain
    // semicolons of their own.
    EXPECT_EQ(lines[0].split(QLatin1Char(';')).size(), 14);
    // The quote in the brand is doubled, as CSV requires. The LAN group works both ways, so it
    // appears among the inputs and again among the outputs; 88.9 is 2 U of 44.45 mm.
    EXPECT_EQ(lines[1], QStringLiteral("\"Black\"\"magic\";\"ATEM\";switcher;\"SDI in 12G x4; RJ45 LAN x2\";"
                                       "\"HDMI Sortie; RJ45 LAN x2\";\"\";482.6;88.9;227.3;12;0;\"Rack 2 U\";"
                                       "\"Zelvar - Rack\";non"));
    // Both this device and "Autre" are processors, yet one is written as ledProcessor and the
    // other as switcher: the category alone does not decide the word.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\"NovaStar\";\"MX40\";ledProcessor;")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\"Rack 1 U (½ rack)\"")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("\"Autre\";\"P\";switcher;\"\";\"\";")));
    // For an accessory the columns that hold 482.6 and 88.9 in the first line, width and height,
    // stay empty.
    EXPECT_TRUE(lines[4].contains(QStringLiteral(";\"\";;;")));
}

TEST(BridgeCases, ReferenceLineAndBays) {
    Device d = zr::test::device(QStringLiteral("X"), 0);
    d.spec.weightKG = 20;
    Rack rack = zr::test::rackOf({d}, 12);
    rack.name = QStringLiteral("Régie");
    rack.depthMM = 600;
    Rack two = rack;
    // The semicolon comes out as a comma and the line break as a space, while the quotes stay, so
    // the name needs no quoting and the line keeps its 9 columns.
    two.name = QStringLiteral("Grand; \"R\"\nx");
    two.bays = 2;
    // Only the depths differ per bay. With no list of heights, both bays take the rack's 12 U and
    // come out 56,3 cm high.
    two.bayDepths = QList<double>{600, 800};
    Project project;
    project.racks = {rack, two};
    const QString text = Bridge::tovrinnCSV(project);
    // Unlike the catalogue, this text has no byte order mark in front.
    EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Nom;Longueur (cm);Largeur (cm);Hauteur (cm);Poids (kg);Quantité;Groupe;Empilable;Debout"));
    // Sizes are in centimetres with a decimal comma: 790 mm is 79,0 and 563.4 mm is 56,3.
    EXPECT_EQ(lines[1], QStringLiteral("Régie;79,0;54,9;56,3;39,2;1;1;non;oui"));
    EXPECT_EQ(lines[2], QStringLiteral("Grand, \"R\" x — baie 1;79,0;54,9;56,3;39,2;1;1;non;oui"));
    // 20 kg lighter than the first bay, which holds the only device; 19,2 is what the case weighs
    // with nothing in it.
    EXPECT_EQ(lines[3], QStringLiteral("Grand, \"R\" x — baie 2;99,0;54,9;56,3;19,2;1;1;non;oui"));
    for (const QString& line : lines) EXPECT_EQ(line.split(QLatin1Char(';')).size(), 9);
}

TEST(BridgeSave, WrittenThroughTheChooser) {
    QTemporaryDir dir;
    QStringList proposed;
    // Answers each request with a path in the temporary folder and notes the suggested name, so no
    // dialog has to be shown. `dir` and `proposed` are captured by reference and are declared
    // first so that they outlive it.
    FileChooser::FakeGuard fake([&](const SaveRequest& r) {
        proposed << r.suggestedName;
        return dir.filePath(r.suggestedName);
    });
    Project project;
    Bridge::savePellodanCatalog(project);
    Bridge::saveTovrinn(project);
    EXPECT_EQ(proposed, (QStringList{"Catalogue pour Pellodan.csv", "Racks pour Tovrinn.csv"}));
    QFile cases(dir.filePath(QStringLiteral("Racks pour Tovrinn.csv")));
    ASSERT_TRUE(cases.open(QIODevice::ReadOnly));
    // Even a project without racks gives a file with its header, starting at the very first byte.
    EXPECT_TRUE(cases.readAll().startsWith("Nom;"));
}

TEST(BridgeClipboard, EmptyPictureLeavesTheClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    EXPECT_FALSE(Bridge::copyPNG({}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_TRUE(Bridge::copyPNG(png));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Compared byte for byte: the PNG is passed on as given, not encoded again.
    EXPECT_EQ(data->data(QStringLiteral("image/png")), png);
}

namespace {

// Cabled as well as filled, so that the synoptic has links to draw; `autoCable` changes the rack
// in place.
Rack showOf200() {
    Rack rack = bench::fullCatalogueRack(4);
    autoCable(rack);
    return rack;
}

QString outputFolder() {
    const QString dir = QStringLiteral(ZR_TEST_OUTPUT);
    QDir().mkpath(dir);
    return dir;
}

QImage decoded(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    // Zero lifts the reader's memory limit, without which a picture this large would come back
    // null. Both sides are then compared in RGB32, where alpha plays no part.
    reader.setAllocationLimit(0);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The synoptic of a show of 200 devices is made off the window's thread (a timer there ticks while
// the progress window shows) and gives the clipboard the very PNG of the synoptic export, with its
// pixels as the image however large (past what Qt's readers decode by default).
TEST(BridgeClipboard, SynoptiqueIsTheExportsPngWithItsPixels) {
    const Rack rack = showOf200();
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    // Made before the copy, because `copySynoptique` returns only when the work is over. With
    // `false` it watches without cancelling; the next test passes `true`.
    test::ProgressWatch watch(false, QDir(outputFolder()).filePath(QStringLiteral("presse-papiers-progression.png")));
    EXPECT_TRUE(Bridge::copySynoptique(rack));
    watch.timer.stop();
    // A tick can only be counted if this thread's event loop ran during the copy.
    EXPECT_GE(watch.ticks, 1);
    EXPECT_EQ(watch.title, QStringLiteral("Synoptique dans le presse-papiers"));
    EXPECT_EQ(watch.label, QStringLiteral("Copie du synoptique…"));
    EXPECT_EQ(watch.button, QStringLiteral("Annuler"));

    // Drawn a second time from the same rack, so the comparison also needs the export to give the
    // same bytes each time.
    const QByteArray png = Export::synoptiqueImageData(rack);
    ASSERT_FALSE(png.isEmpty());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("image/png")), png);
    ASSERT_TRUE(data->hasImage());
    const QImage image = qvariant_cast<QImage>(data->imageData());
    const QImage expected = decoded(png);
    ASSERT_EQ(image.size(), expected.size());
    // Makes sure the case is really tested: at 4 bytes a pixel the picture must exceed the
    // reader's default limit, which is in megabytes. A limit of 256 means more than 67,108,864
    // pixels.
    EXPECT_GT(qint64(image.width()) * image.height() * 4, qint64(QImageReader::allocationLimit()) << 20);
    EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB32) == expected);
}

// "Annuler" leaves the clipboard as it was.
TEST(BridgeClipboard, CancelledSynoptiqueLeavesTheClipboard) {
    const Rack rack = showOf200();
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    test::ProgressWatch watch(true, QDir(outputFolder()).filePath(QStringLiteral("presse-papiers-annuler.png")));
    EXPECT_FALSE(Bridge::copySynoptique(rack));
    watch.timer.stop();
    // Exactly one press, so the unchanged clipboard is due to the cancelling.
    EXPECT_EQ(watch.pressed, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasImage());
    EXPECT_FALSE(data->hasFormat(QStringLiteral("image/png")));
}
