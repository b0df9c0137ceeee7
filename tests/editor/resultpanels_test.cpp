/*
 * Drives the result panels through their widgets and checks what comes out: label texts, undo
 * steps, files on disk. Each fixture test first puts a rack in the document with setRack, then
 * calls build, which creates and shows the panel over the fixture's editor. Where an export is
 * run, the save dialog is replaced by a fake that answers with a path in a temporary folder, so
 * the files are really written. The setting that skips the estimate reminder is shared between
 * tests, so the fixture clears it before and after each one.
 */
#include "editor/resultpanels.h"

#include "app/settings.h"
#include "editor/editor_fixture.h"
#include "editor/estimatereminder.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "library/sample.h"
#include "power/powerpanel.h"
#include "app/foldpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

// The spec's id is built from the name, so devices with different names count as different models.
// Without `mains` the helper adds no port.
Device device(const QString& name, double watts, int u, bool mains = false) {
    Device d;
    d.name = name;
    d.spec.brand = QStringLiteral("Zelvar");
    d.spec.model = name;
    d.spec.id = QStringLiteral("Zelvar|") + name;
    d.spec.category = Category::converter;
    d.spec.powerW = watts;
    d.u = u;
    if (mains) d.spec.ports = {PortGroup{Signal::power, PortDirection::input, 1, QStringLiteral("Secteur"), {}}};
    return d;
}
Device mainsDevice(const QString& name, double watts, int u) { return device(name, watts, u, true); }
Rack rackOf(QList<Device> devices, int units) {
    Rack r;
    r.units = units;
    r.devices = std::move(devices);
    return r;
}

class ResultPanelsTest : public EditorFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.isValid());
        // A value left by another test would keep the reminder from showing, and the reminder test
        // would then fail for a reason outside itself.
        AppSettings::shared().store()->remove(skipEstimateReminderKey());
    }
    void TearDown() override { AppSettings::shared().store()->remove(skipEstimateReminderKey()); }

    // Call it after setRack. The window has to be really exposed because tests read isVisible(),
    // which is false for the children of a hidden panel.
    void build() {
        m_panels = std::make_unique<ResultPanels>(&editor());
        m_panels->resize(360, 1600);
        m_panels->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panels.get()));
    }
    // Maps the name an export suggests to a path in the temporary folder, which is deleted with
    // the fixture.
    QString file(const QString& name) const { return m_files.filePath(name); }

    QTemporaryDir m_files;
    std::unique_ptr<ResultPanels> m_panels;
};

// Has no power port, yet its watts still count in the totals: the first test expects 100 W from
// two such devices.
Device sized(const QString& name, double watts, double kg, double depth, int u) {
    Device d = device(name, watts, u);
    d.spec.weightKG = kg;
    d.spec.depthMM = depth;
    return d;
}

} // namespace

TEST_F(ResultPanelsTest, TotalsOfTheCurrentRack) {
    Rack rack = rackOf({sized("A", 99.9, 1.25, 300, 1), sized("B", 0.2, 2, 300, 2)}, 12);
    rack.bays = 2;
    // The bays differ in height, but the expected total is 2 bays × 24 units = 48, not 12 + 24 =
    // 36.
    rack.bayUnits = QList<int>{12, 24};
    rack.units = 24;
    setRack(rack);
    build();
    QStringList values;
    for (QLabel* l : m_panels->totals()) values << l->text();
    // Sums are rounded for display: 1.25 + 2 = 3.25 kg reads "3,3 kg", and 99.9 + 0.2 = 100.1 W
    // reads "100 W". Other tests rely on this order when they read totals()[0] as the device count
    // and totals()[3] as the power.
    EXPECT_EQ(values, (QStringList{"2", ResultPanels::totalUnitsText(editor_rack()), "3,3 kg", "100 W", "0,4 A", "0"}));
    EXPECT_TRUE(ResultPanels::totalUnitsText(editor_rack()).endsWith(QStringLiteral(" / 48")));
    EXPECT_FALSE(m_panels->conflictsSection()->isVisible());

    // A device deeper than its bay shows the conflicts section.
    Rack deep = rackOf({sized("Profond", 10, 1, 700, 1)}, 12);
    // 700 mm of device against 600 mm of rack gives exactly one conflict line.
    deep.depthMM = 600;
    setRack(deep);
    m_panels->refresh();
    ASSERT_EQ(m_panels->conflictLines().size(), 1);
    EXPECT_EQ(m_panels->conflictLines()[0]->text(), QStringLiteral("Profond — 700 mm"));
    EXPECT_TRUE(m_panels->conflictsSection()->isVisible());
}

TEST_F(ResultPanelsTest, PowerEditsGoThroughTheDocument) {
    setRack(rackOf({mainsDevice("A", 500, 1), mainsDevice("B", 300, 2)}, 12));
    build();
    QTest::mouseClick(m_panels->power()->addButton(), Qt::LeftButton);
    EXPECT_EQ(lastStep(), QStringLiteral("Ajouter un départ"));
    ASSERT_EQ(m_panels->power()->blocks().size(), 1u);
    QTest::mouseClick(m_panels->power()->distributeButton(), Qt::LeftButton);
    EXPECT_EQ(lastStep(), QStringLiteral("Répartir sur les départs"));
    // Adding and distributing are separate steps: one undo takes back the distribution and leaves
    // the added circuit.
    m_undo.undo();
    EXPECT_EQ(lastStep(), QStringLiteral("Ajouter un départ"));
}

TEST_F(ResultPanelsTest, EveryExportControlWritesItsFile) {
    setRack(Sample::project().racks.front());
    build();
    QStringList asked;
    // Records the suggested name and accepts it at once, so `asked` ends up listing the exports in
    // the order they ran.
    FileChooser::FakeGuard fake([&](const SaveRequest& r) {
        asked << r.suggestedName;
        return file(r.suggestedName);
    });
    QStringList alerts;
    ExportAlert::FakeGuard alert([&](const QString& s) { alerts << s; });
    // The sample's models carry estimates, so without this the PDF would wait behind the reminder
    // and no file would be asked for.
    AppSettings::shared().store()->setValue(skipEstimateReminderKey(), true);
    m_panels->pdfButton()->click();
    for (QAction* a : m_panels->imageMenu()->actions()) a->trigger();
    for (QAction* a : m_panels->siblingMenu()->actions())
        if (a->isEnabled() && !a->isSeparator()) a->trigger();
    m_panels->checklistButton()->click();
    m_panels->csvButton()->click();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    // Same order as the triggers above: the PDF, three images, two sibling exports, the checklist,
    // then the CSV.
    const QStringList expected{"Racks vidéo.pdf",
                               "Régie vidéo — avant.png",
                               "Régie vidéo — arrière.png",
                               "Régie vidéo — avant et arrière.png",
                               "Catalogue pour Pellodan.csv",
                               "Racks pour Tovrinn.csv",
                               "Préparation.pdf",
                               "Régie vidéo.csv"};
    EXPECT_EQ(asked, expected);
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A file that was created but left empty must fail too.
        EXPECT_GT(f.size(), 20);
    }
    // Exports change neither the project nor its history.
    EXPECT_EQ(steps(), 0);
    // Entries that other exports provide stay disabled until they are given.
    EXPECT_FALSE(m_panels->usdzButton()->isEnabled());
    EXPECT_FALSE(m_panels->synoptiqueMenuButton()->isEnabled());
    int usdz = 0;
    // Only the fourth hook is filled in; giving it is enough to enable the button, since click()
    // does nothing on a disabled one.
    m_panels->setHooks({{}, {}, {}, [&](const Rack&, QWidget*) { ++usdz; }});
    m_panels->usdzButton()->click();
    EXPECT_EQ(usdz, 1);
}

TEST_F(ResultPanelsTest, TheReminderComesBeforeThePdfUntilSwitchedOff) {
    setRack(Sample::project().racks.front()); // the sample's models carry estimates
    build();
    int asked = 0;
    FileChooser::FakeGuard fake([&](const SaveRequest& r) {
        ++asked;
        return file(r.suggestedName);
    });
    m_panels->requestPDF();
    EstimateReminder* reminder = m_panels->reminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_FALSE(reminder->skipToggle()->isChecked());
    // requestPDF returns while the reminder is still open, and the file chooser has not been
    // reached yet.
    EXPECT_EQ(asked, 0);
    // "Annuler" writes nothing.
    reminder->cancelButton()->click();
    // processEvents alone does not run deleteLater deletions from here, so they are flushed
    // explicitly. The old pointer must not be used afterwards; it is read again after the next
    // request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    // Tests for the key itself rather than its value: cancelling must not even store a false.
    EXPECT_FALSE(AppSettings::shared().store()->contains(skipEstimateReminderKey()));

    m_panels->requestPDF();
    reminder = m_panels->reminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_FALSE(reminder->skipToggle()->isChecked()); // off again each time
    reminder->skipToggle()->setChecked(true);
    reminder->proceedButton()->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("Racks vidéo.pdf"))));
    EXPECT_TRUE(AppSettings::shared().store()->value(skipEstimateReminderKey()).toBool());

    // With the setting stored, the request goes straight to the chooser, which raises the count to
    // 2.
    m_panels->requestPDF();
    EXPECT_EQ(m_panels->reminder(), nullptr);
    EXPECT_EQ(asked, 2);
}

TEST(EstimateReminderSheet, ListHeightAndNames) {
    EXPECT_EQ(EstimateReminder::listHeight(2), 68);
    // Five times as many lines as above would be 340 in proportion; the height stays at 240.
    EXPECT_EQ(EstimateReminder::listHeight(10), 240);
    EXPECT_EQ(EstimateReminder::lineName({QStringLiteral("x"), QStringLiteral("NovaStar VX1000 Pro"), 3, {}}),
              QStringLiteral("3 × NovaStar VX1000 Pro"));
    EXPECT_EQ(EstimateReminder::lineName({QStringLiteral("x"), QStringLiteral("Seul"), 1, {}}), QStringLiteral("Seul"));
    const QList<EstimateLine> lines{{QStringLiteral("a"), QStringLiteral("A"), 1, QStringLiteral("250 W estimés")},
                                    {QStringLiteral("b"), QStringLiteral("B"), 2, QStringLiteral("4 kg estimés")}};
    EstimateReminder sheet(lines);
    EXPECT_EQ(sheet.width(), 520);
    // Height follows the number of lines, not of devices: "B" stands for two devices but takes one
    // line, so this equals listHeight(2).
    EXPECT_EQ(sheet.list()->parentWidget()->height(), 68);
    EXPECT_TRUE(sheet.proceedButton()->isDefault());
}

TEST_F(ResultPanelsTest, AHiddenTabCatchesUpWhenShown) {
    setRack(rackOf({mainsDevice("A", 100, 1)}, 12));
    build();
    m_panels->hide();
    editor().edit(QStringLiteral("Ajouter"), [](Rack& rack) { rack.devices << mainsDevice("B", 50, 2); });
    EXPECT_EQ(m_panels->totals()[0]->text(), QStringLiteral("1")); // not refreshed while hidden
    m_panels->show();
    // No events are processed in between, so show() itself must bring the labels up to date: 100 +
    // 50 = 150 W.
    EXPECT_EQ(m_panels->totals()[0]->text(), QStringLiteral("2"));
    EXPECT_EQ(m_panels->totals()[3]->text(), QStringLiteral("150 W"));
}

// A rack of more depth conflicts than the section lists names the first devices in the rack's order
// and counts the others on its last line.
TEST_F(ResultPanelsTest, PastTheLongestConflictListTheOthersAreCounted) {
    // Derived from the limit, so the four left over stay four if the limit changes.
    const int count = int(ResultPanels::kMaxConflictLines) + 4;
    QList<Device> devices;
    // The modulo keeps positions between 1 and 900, inside the 1000-unit rack, however large the
    // limit is.
    for (int i = 0; i < count; ++i) devices << sized(QStringLiteral("Profond %1").arg(i), 10, 1, 700, 1 + i % 900);
    Rack deep = rackOf(devices, 1000);
    deep.depthMM = 600;
    setRack(deep);
    build();
    const QList<QLabel*> lines = m_panels->conflictLines();
    ASSERT_EQ(lines.size(), ResultPanels::kMaxConflictLines + 1);
    EXPECT_EQ(lines.first()->text(), QStringLiteral("Profond 0 — 700 mm"));
    // Names count from 0, so the last device named is the limit minus one, just above the line
    // that counts the rest.
    EXPECT_EQ(lines[lines.size() - 2]->text(), QStringLiteral("Profond %1 — 700 mm").arg(ResultPanels::kMaxConflictLines - 1));
    EXPECT_EQ(lines.last()->text(), QStringLiteral("… et 4 autres appareils"));
}
