// Every export on racks made of what outside files can hold: no device, devices without values,
// 0 A circuits, absurd weights and powers, hostile names, the tallest and widest racks.

#include "export/bridge.h"
#include "export/pdfread.h"
#include "export/preparation.h"
#include "export/rackimage.h"
#include "export/rackpdf.h"
#include "export/racktables.h"
#include "power/power_fixtures.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// Gathers values that strain one export or another: text that breaks CSV lines or starts a
// formula, numbers near the top of a double's range, and references that lead nowhere.
Rack hostile() {
    // Holds a leading equals sign, quotes, semicolons and a line break, each of which means
    // something to a spreadsheet or a CSV reader.
    Device huge = mainsDevice(QStringLiteral("=HYPERLINK(\"x\";\"y\")\nligne; \"cité\""), 1e300, 1);
    huge.spec.weightKG = 1e300;
    huge.spec.depthMM = 1e300;
    huge.note = QStringLiteral("@note\t;");
    Device bare;
    bare.name = QString();
    Rack rack = rackOf({huge, bare}, 60);
    rack.name = QStringLiteral("R; \"1\"\n/2");
    rack.bays = 8;
    Circuit zero = circuit(QStringLiteral("-zéro"), 0);
    rack.circuits = QList<Circuit>{zero};
    // Set through `rack.devices`, as changing `huge` after the list was built would not reach the
    // rack.
    rack.devices[0].circuitID = zero.id;
    Cable dangling;
    // Both ends carry fresh random ids, which match no device in the rack.
    dangling.from = {QUuid::createUuid(), QStringLiteral("7.7")};
    dangling.to = {QUuid::createUuid(), QStringLiteral("x")};
    rack.cables = {dangling};
    return rack;
}

} // namespace

TEST(ExportsOnBadInput, SoundResultsNeverEmpty) {
    struct Case {
        const char* name;
        Rack rack;
    };
    const Case cases[] = {{"empty rack", Rack()}, {"hostile rack", hostile()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.racks = {c.rack};
        const QByteArray pdf = Export::pdfData(project);
        // Later checks read this data, so an empty result ends the test here.
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_GE(testpdf::pageSizes(pdf).size(), 1u);
        const QByteArray checklist = Export::checklistData(project);
        EXPECT_GE(testpdf::pageSizes(checklist).size(), 1u);
        const QImage image = QImage::fromData(Export::imageData(c.rack, {false, true}), "PNG");
        EXPECT_FALSE(image.isNull());
        const QString csv = Export::csvText(c.rack);
        EXPECT_TRUE(csv.startsWith(QChar(0xFEFF)));
        // A division by 0 A or an overflowing sum would print as "inf" or "nan" in the text.
        EXPECT_FALSE(csv.contains(QStringLiteral("inf")));
        EXPECT_FALSE(csv.contains(QStringLiteral("nan")));
        const QString catalogue = Bridge::pellodanCatalogCSV(project);
        const QString cases = Bridge::tovrinnCSV(project);
        // The final line break is cut first, or the split would end with an empty line of one
        // column. Quotes are not interpreted, so a semicolon left in the rack's name would raise
        // the count above 9.
        for (const QString& line : cases.chopped(1).split(QLatin1Char('\n')))
            EXPECT_EQ(line.split(QLatin1Char(';')).size(), 9) << line.toStdString();
        EXPECT_FALSE(catalogue.isEmpty());
    }
    // The 0 A circuit with a load reads "SURCHARGE", and nothing divides by zero.
    const auto rows = Export::powerRows(hostile());
    // Guards the indexing below. The first row belongs to the circuit of 0 A.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][6], QStringLiteral("SURCHARGE"));
    EXPECT_EQ(rows[0][1], QStringLiteral("Total (0 A)"));
}
