/*
 * Checks the two overviews of the photo bank: a semicolon-separated report with one row per model,
 * and numbered contact sheets as PNG files. Both read their photos from a PhotoStore and return a
 * Written, the line to print together with whether the writing worked. The line is the same after
 * a failure, so only the flag and the error sink tell the difference.
 */
#include "selftest/photoreport.h"

#include "library/catalogue.h"
#include "selftest/harness.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::SelfTest;

namespace {

// The category is left at its default, which the report prints as "source".
DeviceSpec model(const char* brand, const char* name, int units, std::optional<bool> half = std::nullopt) {
    DeviceSpec s;
    s.id = QStringLiteral("Test|%1|%2").arg(QString::fromUtf8(brand), QString::fromUtf8(name));
    s.brand = QString::fromUtf8(brand);
    s.model = QString::fromUtf8(name);
    s.units = units;
    s.half = half;
    return s;
}

// The order of the members matters: the store's paths are built from dir, so dir must be declared
// first.
struct Bank {
    QTemporaryDir dir;
    PhotoStore store{QDir(dir.path()).filePath(QStringLiteral("Photos")), QDir(dir.path()).filePath(QStringLiteral("none"))};
};

} // namespace

TEST(PhotoReport, OneRowPerModelWithItsPhotosAndExpectedProportion) {
    Bank bank;
    DeviceSpec withPorts = model("Blackmagic", "Mini", 2);
    // The report counts 4 ports for this model: the power input is left out.
    withPorts.ports = {PortGroup{Signal::sdi, PortDirection::input, 4}, PortGroup{Signal::power, PortDirection::input, 1}};
    ASSERT_TRUE(bank.store.set(QImage(1086, 100, QImage::Format_RGB32), withPorts, PhotoStore::Side::front));
    const QList<DeviceSpec> models{withPorts, model("Lightware", "Demi", 1, true), model("Lightware", "Quatre", 4, true),
                                   model("X", "Zéro", 0, false)};
    const QStringList lines = photoReport(models, bank.store).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("marque;modele;categorie;U;demi;avant;avant_px;avant_ratio;ratio_attendu;arriere;"
                                       "arriere_px;arriere_ratio;ports"));
    // The expected proportion is 10.86 for one full-width unit, divided by the units and halved
    // for a half-width model: 5.43 for 2 U, and 10.86 / 8 = 1.36 for a half-width 4 U. Zero units
    // count as one, so nothing is divided by zero.
    EXPECT_EQ(lines[1], QStringLiteral("Blackmagic;Mini;source;2;0;1;1086x100;10.86;5.43;0;;;4"));
    EXPECT_EQ(lines[2], QStringLiteral("Lightware;Demi;source;1;1;0;;;5.43;0;;;0"));
    EXPECT_EQ(lines[3], QStringLiteral("Lightware;Quatre;source;4;1;0;;;1.36;0;;;0"));
    EXPECT_EQ(lines[4], QStringLiteral("X;Zéro;source;0;0;0;;;10.86;0;;;0"));
}

TEST(PhotoReport, TheWholeCatalogueAndTheLineToPrint) {
    Bank bank;
    const QString path = QDir(bank.dir.path()).filePath(QStringLiteral("report.csv"));
    const QList<DeviceSpec> models = BuiltinLibrary::all();
    EXPECT_EQ(writePhotoReport(path, models, bank.store), (Written{QStringLiteral("300 produits"), true}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.endsWith('\n'));
    // Line breaks stand only between lines: a header and 300 rows make 301 lines and 300 breaks.
    EXPECT_EQ(bytes.count('\n'), 300);
    // A folder that does not exist: nothing written, and the reason is said.
    QStringList complaints;
    SelfTest::setErrorSink([&](const QByteArray& line) { complaints << QString::fromUtf8(line); });
    EXPECT_EQ(writePhotoReport(QStringLiteral("/nonexistent/dir/r.csv"), models, bank.store),
              (Written{QStringLiteral("300 produits"), false}));
    // Set back before the assertions, since a failed ASSERT leaves the test at once and the sink
    // would keep a reference to a list that is gone.
    SelfTest::setErrorSink({});
    ASSERT_EQ(complaints.size(), 1);
    EXPECT_TRUE(complaints[0].contains(QStringLiteral("n'existe pas"))) << complaints[0].toStdString();
}

TEST(PhotoSheets, SortedByUnicodeScalarsCaseCountingAndStable) {
    const QList<DeviceSpec> sorted = sortedForSheets({model("sony", "A", 1), model("Élan", "A", 1), model("Sony", "B", 1),
                                                      model("Zeta", "A", 1), model("Sony", "A", 1),
                                                      model("Sony", "B", 2)});
    QStringList order;
    for (const DeviceSpec& s : sorted) order << s.brand + QLatin1Char('/') + s.model + QString::number(s.units);
    // Scalar values decide: S is U+0053, Z is U+005A, s is U+0073 and É is U+00C9, so "sony" comes
    // after "Zeta" and "Élan" last. The two "Sony/B" tie, and keep the order they came in.
    EXPECT_EQ(order, (QStringList{"Sony/A1", "Sony/B1", "Sony/B2", "Zeta/A1", "sony/A1", "Élan/A1"}));
}

TEST(PhotoSheets, TheCatalogueMakesThirteenSheetsOf2580Pixels) {
    Bank bank;
    // Neither of the two nested folders exists yet: writing the sheets has to create them.
    const QString folder = QDir(bank.dir.path()).filePath(QStringLiteral("planches/neuves"));
    SelfTest::setSink([](const QByteArray&) {});
    const Written written = writePhotoSheets(folder, BuiltinLibrary::all(), bank.store);
    SelfTest::setSink({});
    EXPECT_EQ(written, (Written{QStringLiteral("300 produits en 13 planches"), true}));
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // At 24 models a sheet, 300 models fill twelve sheets and leave 12 for the thirteenth.
    ASSERT_EQ(files.size(), 13);
    EXPECT_EQ(files.first(), QStringLiteral("planche-01.png"));
    EXPECT_EQ(files.last(), QStringLiteral("planche-13.png"));
    const QImage first(QDir(folder).filePath(files.first()));
    const QImage last(QDir(folder).filePath(files.last()));
    EXPECT_EQ(first.width(), 2580);
    EXPECT_EQ(last.width(), 2580);
    EXPECT_LT(last.height(), first.height()); // 12 models: three rows of six
    // Numbers are padded to two digits, so names sort in sheet order up to 99. From 100 on they
    // simply grow longer.
    EXPECT_EQ(sheetName(100), QStringLiteral("planche-100"));
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    first.save(QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("selftest-planche-01.png")));
}
