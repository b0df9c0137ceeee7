/*
 * Checks the packing checklist from its pieces up to the finished PDF. The first tests group gear,
 * cables and loose mains cords on small hand-built racks, the next ones check the rows and the
 * title made for a rack, and the last exports the sample project and reads it back. Each test
 * builds its own rack or project, so they can run in any order. The last one needs poppler's
 * pdfinfo, pdftotext and pdftoppm, because a tool that cannot run reads as an empty result.
 */
#include "export/preparation.h"

#include "cabling/autocable.h"
#include "export/pdfread.h"
#include "library/sample.h"
#include "power/circuits.h"
#include "power/power_fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// Units of one model fall into one group whatever their names; the name and the note only show in
// the group's labels.
Device unit(const QString& model, const QString& name, std::optional<QString> note = std::nullopt) {
    Device d = device(model, 10);
    d.name = name;
    d.note = std::move(note);
    return d;
}

} // namespace

TEST(PreparationGear, GroupsByDisplayNameAndSortsNaturally) {
    Rack rack = rackOf({unit("Cam 10", "x"), unit("Cam", "Cam 10"), unit("Cam", "Cam 2"), unit("Cam 2", "y"),
                        unit("Cam", "Cam 3", QStringLiteral("spare"))});
    rack.devices[1].spec.id = QStringLiteral("other id"); // same display name, other identifier
    const auto groups = Preparation::gear(rack);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, QStringLiteral("Zelvar Cam"));
    EXPECT_EQ(groups[0].count, 3);
    // Groups are sorted with numbers compared as numbers (Cam 2 before Cam 10), but labels keep
    // the order of the rack's devices, so Cam 10 stays first here.
    EXPECT_EQ(groups[0].labels, (QStringList{"Cam 10", "Cam 2", "Cam 3 (spare)"}));
    EXPECT_EQ(groups[1].name, QStringLiteral("Zelvar Cam 2"));
    EXPECT_EQ(groups[2].name, QStringLiteral("Zelvar Cam 10"));
}

TEST(PreparationCables, GroupedBySignalThenExactLength) {
    Device a = device("A", 0, 1, {ports(Signal::sdi, PortDirection::output, 4), ports(Signal::hdmi, PortDirection::output)});
    Device b = device("B", 0, 2, {ports(Signal::sdi, PortDirection::input, 4), ports(Signal::hdmi, PortDirection::input)});
    Rack rack = rackOf({a, b});
    const auto lengthOf = [](Cable c, double m) {
        c.length = m;
        return c;
    };
    // Its source is a fresh identifier that no device in the rack has, while its other end is a
    // real SDI input of b. It must still be counted, not dropped.
    Cable gone;
    gone.from = {QUuid::createUuid(), QStringLiteral("0.0")};
    gone.to = {b.id, QStringLiteral("0.3")};
    gone.length = 1;
    rack.cables = {lengthOf(cable(a, "1.0", b, "1.0"), 2), lengthOf(cable(a, "0.0", b, "0.0"), 3),
                   lengthOf(cable(a, "0.1", b, "0.1"), 1), lengthOf(cable(a, "0.2", b, "0.2"), 1.05), gone};
    const auto groups = Preparation::cables(rack);
    ASSERT_EQ(groups.size(), 4);
    // The 1 m cable and the lost one make 2. The 1.05 m cable stays apart because lengths are not
    // rounded, and HDMI comes last although its 2 m is shorter than the 3 m SDI.
    EXPECT_EQ(groups[0], (Preparation::CableGroup{2, {Signal::sdi, 1}})); // the lost end counts as SDI
    EXPECT_EQ(groups[1], (Preparation::CableGroup{1, {Signal::sdi, 1.05}}));
    EXPECT_EQ(groups[2], (Preparation::CableGroup{1, {Signal::sdi, 3}}));
    EXPECT_EQ(groups[3], (Preparation::CableGroup{1, {Signal::hdmi, 2}}));
}

TEST(PreparationLooseCords, MainsInputsNoCableUses) {
    Device strip = device("Strip", 0, 1,
                          {ports(Signal::power, PortDirection::input), ports(Signal::power, PortDirection::output, 4)},
                          Category::power);
    Device cabled = mainsDevice("Cabled", 10, 2);
    Device loose = mainsDevice("Loose", 10, 3);
    Device both = device("Both", 10, 4, {ports(Signal::power, PortDirection::both)});
    Rack rack = rackOf({strip, cabled, loose, both});
    // The two are cabled and loose; the strip's own input and the port that goes both ways are not
    // counted.
    EXPECT_EQ(Preparation::looseCords(rack), 2);
    rack.cables = {cable(strip, "1.0", cabled, "0.0")};
    EXPECT_EQ(Preparation::looseCords(rack), 1);
}

TEST(PreparationRows, SectionsInOrder) {
    Circuit c = circuit(QStringLiteral("Départ 1"), 16);
    Device a = device("A", 987.6, 1);
    a.circuitID = c.id;
    Rack rack = rackOf({a}, 4);
    rack.circuits = QList<Circuit>{c};
    auto rows = Preparation::rows(rack);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (QStringList{"", "", "MATÉRIEL", ""}));
    EXPECT_EQ(rows[1], (QStringList{"☐", "1", "Zelvar A", "A"}));
    EXPECT_EQ(rows[2], (QStringList{"", "", "ARRIVÉES SECTEUR", ""}));
    // Watts are cut, not rounded: 987.6 gives 987.
    EXPECT_EQ(rows[3], (QStringList{"☐", "1", "Départ 1 — 16 A", "987 W"}));
    // Two uncabled mains inputs: the cable section holds only the cords.
    Rack cords = rackOf({mainsDevice("A", 1, 1), mainsDevice("B", 1, 2)}, 4);
    rows = Preparation::rows(cords);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], (QStringList{"", "", "CÂBLES", ""}));
    EXPECT_EQ(rows[4], (QStringList{"☐", "2", "Cordon secteur", "Appareils non câblés sur le plan"}));
    // Blanking panels only when asked for, with the gear and without a title.
    cords.blanks = true;
    // The devices leave 2 of the 4 units free, covered by one 2 U panel. Its row follows the two
    // gear rows, so the cable section moves down by one.
    rows = Preparation::rows(cords);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[3], (QStringList{"☐", "1", "Cache-vide 2 U", "U vides en façade"}));
}

TEST(PreparationTitle, CountAndWeight) {
    EXPECT_EQ(Preparation::title(rackOf({})), QStringLiteral("Rack vidéo — Préparation — 0 appareils, 0 kg"));
}

TEST(Checklist, DemonstrationProjectReadBack) {
    Project project = Sample::project();
    // Both calls change the rack, so they must precede the export and the rows() call below, which
    // have to see the same cables and circuits.
    autoCable(project.racks.front());
    distribute(project.racks.front());
    project.info = ProjectInfo{QStringLiteral("Gala"), {}, QStringLiteral("Zénith"), {}};
    Rack second = rackOf({});
    second.name = QStringLiteral("Vide");
    project.racks << second;
    const QByteArray pdf = Export::checklistData(project);
    ASSERT_FALSE(pdf.isEmpty());
    const auto sizes = testpdf::pageSizes(pdf);
    // Rounds up at 28 rows a page: 28 rows give 1 page, 29 give 2. The empty second rack still
    // takes a page of its own, hence the + 1 below.
    const size_t firstPages = (Preparation::rows(project.racks.front()).size() + 27) / 28;
    ASSERT_EQ(sizes.size(), firstPages + 1);
    const QString text = testpdf::pageText(pdf, 1);
    EXPECT_TRUE(text.contains(Preparation::title(project.racks.front())));
    for (const char* section : {"MATÉRIEL", "CÂBLES", "ARRIVÉES SECTEUR", "Fait", "Désignation", "☐"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(section))) << section;
    EXPECT_TRUE(text.contains(QStringLiteral("Gala")));
    EXPECT_TRUE(testpdf::pageText(pdf, static_cast<int>(firstPages) + 1)
                    .contains(QStringLiteral("Vide — Préparation — 0 appareils, 0 kg")));
    // Saving an image does not create missing folders.
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    const QImage page = testpdf::renderPage(pdf, 1, 110);
    ASSERT_FALSE(page.isNull());
    page.save(QStringLiteral(ZR_TEST_OUTPUT "/checklist_page_1.png"));
}
