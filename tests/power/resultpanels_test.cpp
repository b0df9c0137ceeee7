/*
 * Drives the audit, thermal, UPS and blank-panel widgets as a user would: a rack goes in, then
 * labels, bars and rows are read back and clicked. Clicks on a device's row arrive in m_selected
 * through selector(), while a change of the rack goes through recorder() and ends in m_rack and
 * m_titles. A panel takes a later state of the rack only through setRack(), and audit rows rebuilt
 * that way need a pass of the event loop before they are visible. The finding list is also tested
 * alone, without a panel around it.
 */
#include "power/audit.h"
#include "power/auditpanel.h"
#include "power/blankspanel.h"
#include "power/findinglist.h"
#include "power/panelparts.h"
#include "power/panels_fixture.h"
#include "power/power_fixtures.h"
#include "power/heat.h"
#include "power/thermalpanel.h"
#include "power/upspanel.h"

#include "app/foldpanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace zr;
using namespace zr::test;

namespace {

using AuditPanelTest = PanelFixture;
using ThermalPanelTest = PanelFixture;
using UPSPanelTest = PanelFixture;
using BlanksPanelTest = PanelFixture;

// Gives the panel a fixed size and waits until it is on screen, because isVisible(), the row
// rectangles and simulated clicks depend on a shown, laid-out widget. It returns void since
// ASSERT_TRUE needs that.
template <class Panel>
void showPanel(Panel& panel) {
    panel.resize(330, 700);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
}

// Adds a UPS and one mains load to the rack, joined by a cable. A port is written as group.index,
// so "1.0" is the first of the four outputs and "0.0" the load's input. The returned copy has the
// same id as the device in the rack, which lets a test compare it with a selection.
Device ups(const QString& name, double loadW, Rack& rack) {
    Device u = device(name, 0, 10,
                      {ports(Signal::power, PortDirection::input), ports(Signal::power, PortDirection::output, 4)},
                      Category::power);
    u.spec.model = QStringLiteral("Smart-UPS 1500 VA");
    Device load = mainsDevice(name + QStringLiteral(" charge"), loadW, 5);
    rack.devices << u << load;
    rack.cables << cable(u, QStringLiteral("1.0"), load, QStringLiteral("0.0"));
    return u;
}

} // namespace

TEST_F(AuditPanelTest, EmptyRackAndSummaries) {
    AuditPanel panel(Rack(), selector(), nullptr, m_folds.get());
    showPanel(panel);
    ASSERT_NE(panel.emptyLabel(), nullptr);
    EXPECT_EQ(panel.emptyLabel()->text(), QStringLiteral("Le rack est vide."));
    EXPECT_EQ(panel.section()->header()->symbol(), QStringLiteral("checkmark.shield.fill"));

    // A device without cables and with a missing power: errors or warnings, rows clickable.
    Rack rack = rackOf({mainsDevice(QStringLiteral("Seul"), 0)});
    panel.setRack(rack);
    QCoreApplication::processEvents(); // new rows are shown by a queued call
    ASSERT_NE(panel.summary(), nullptr);
    EXPECT_TRUE(panel.summary()->text().contains(QStringLiteral("erreur(s) · ")));
    ASSERT_GT(panel.list()->count(), 0);
    ASSERT_TRUE(panel.list()->isVisible());
    qsizetype withDevice = -1;
    // A finding need not name a device, and only a row that does can select one. The loop keeps
    // the last such row, and the assertion below stops the test if there is none.
    for (qsizetype i = 0; i < panel.list()->count(); ++i)
        if (panel.list()->finding(i).device) withDevice = i;
    ASSERT_GE(withDevice, 0);
    // Four pixels in from the corner, so that the click lands inside the row and not on its edge.
    QTest::mouseClick(panel.list(), Qt::LeftButton, {}, panel.list()->rowRect(withDevice).topLeft() + QPoint(4, 4));
    EXPECT_EQ(m_selected.size(), 1);
    EXPECT_EQ(m_selected.front(), rack.devices.front().id);
}

// A rack of many devices has hundreds of findings: the list keeps one widget, gives each row its
// own place under the one before, and a change of one finding's text keeps the other rows' places.
TEST_F(AuditPanelTest, ManyFindingsAreOneListWhoseRowsFollowEachOther) {
    QList<Device> devices;
    // The third argument runs from 1 to 40, so the last 20 devices repeat the values 1 to 20.
    for (int i = 0; i < 60; ++i) devices << mainsDevice(QStringLiteral("Appareil %1").arg(i), 0, 1 + i % 40);
    Rack rack = rackOf(devices);
    AuditPanel panel(rack, selector(), nullptr, m_folds.get());
    showPanel(panel);
    FindingList* list = panel.list();
    ASSERT_GT(list->count(), 30);
    for (qsizetype i = 1; i < list->count(); ++i) {
        SCOPED_TRACE(i);
        // QRect::bottom() is the last line inside the rectangle, so a strictly greater top means
        // that the rows do not overlap.
        EXPECT_GT(list->rowRect(i).top(), list->rowRect(i - 1).bottom());
        EXPECT_EQ(list->rowAt(list->rowRect(i).center()), i);
    }
    // The + 1 turns the inclusive bottom into a height. The list therefore asks for no space after
    // its last row.
    EXPECT_EQ(list->heightForWidth(list->width()), list->rowRect(list->count() - 1).bottom() + 1);
    const QRect last = list->rowRect(list->count() - 1);

    rack.devices[0].name = QStringLiteral("Un nom bien plus long que les autres, qui tient sur deux lignes ou plus");
    panel.setRack(rack);
    QCoreApplication::processEvents();
    // A longer text above may push the last row down or leave it where it was, but must not pull
    // it up.
    EXPECT_GE(list->rowRect(list->count() - 1).top(), last.top());
    // A click selects the row's own device, wherever it is.
    const qsizetype row = list->count() - 1;
    ASSERT_TRUE(list->finding(row).device.has_value());
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
    ASSERT_FALSE(m_selected.isEmpty());
    EXPECT_EQ(m_selected.back(), *list->finding(row).device);
}

// Rows are set apart by a gap that belongs to neither: a click there, or below the last row,
// selects nothing, and each row answers only inside its own rectangle.
TEST(FindingListRows, AClickInTheGapBetweenTwoFindingsSelectsNeither) {
    QList<Finding> findings;
    for (int i = 0; i < 4; ++i) {
        Finding f;
        f.level = Finding::Level::warning;
        f.title = QStringLiteral("Appareil %1 sans câble").arg(i + 1);
        f.detail = QStringLiteral("Aucun port n'est relié.");
        f.device = QUuid::createUuid();
        findings.append(f);
    }
    FindingList list;
    list.setSpacing(10);
    list.setFindings(findings);
    QList<QUuid> selected;
    list.onSelect = [&selected](const QUuid& id) { selected.append(id); };
    // The 40 extra pixels leave empty space below the last row, still inside the widget, for the
    // click further down.
    list.resize(300, list.heightForWidth(300) + 40);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    for (qsizetype i = 1; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        const QRect above = list.rowRect(i - 1);
        const QRect below = list.rowRect(i);
        ASSERT_GT(below.top() - above.bottom(), 2) << "the rows must have a gap between them";
        for (int y = above.bottom() + 1; y < below.top(); ++y) EXPECT_EQ(list.rowAt(QPoint(30, y)), -1) << y;
        EXPECT_EQ(list.rowAt(QPoint(30, above.bottom())), i - 1);
        EXPECT_EQ(list.rowAt(QPoint(30, below.top())), i);
        // The division rounds down but stays in the gap: with 10 and 13 it gives 11.
        QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(30, (above.bottom() + below.top()) / 2));
    }
    const QRect last = list.rowRect(list.count() - 1);
    EXPECT_EQ(list.rowAt(QPoint(30, last.bottom() + 5)), -1);
    QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(30, last.bottom() + 5));
    // Four clicks have been made by now, three in the gaps between the four rows and one below the
    // last.
    EXPECT_TRUE(selected.isEmpty());
    // Inside a row, the click is that row's.
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(2).center());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front(), *findings[2].device);
}

TEST_F(AuditPanelTest, InformationStartsClosed) {
    Rack rack = rackOf({device(QStringLiteral("Passif"), 0, 1, {}, Category::accessory)}, 4);
    AuditPanel panel(rack, selector(), nullptr, m_folds.get());
    showPanel(panel);
    if (panel.infoToggle()) {
        EXPECT_TRUE(panel.infoToggle()->text().startsWith(QStringLiteral("À savoir (")));
        // A child of a window that is not shown is never visible, so this means something only
        // because the panel was shown first.
        EXPECT_FALSE(panel.infoBox()->isVisible());
        panel.infoToggle()->click();
        EXPECT_TRUE(panel.infoBox()->isVisible());
    }
}

TEST_F(ThermalPanelTest, TotalsBaysAndColours) {
    EXPECT_TRUE(m_folds->folded(QStringLiteral("thermal"))); // folded the first time
    // Unfolded before the panel is built, so that the panel starts open.
    m_folds->setFolded(QStringLiteral("thermal"), false);
    ThermalPanel panel(rackOf({device(QStringLiteral("Rien"), 0)}), nullptr, m_folds.get());
    showPanel(panel);
    ASSERT_NE(panel.emptyLabel(), nullptr);
    EXPECT_EQ(panel.emptyLabel()->text(), QStringLiteral("Aucune puissance renseignée."));

    // One watt counts as 3.412 BTU/h and 0.3 m³/h of air: 1000 W gives 3412 and 300.
    panel.setRack(rackOf({device(QStringLiteral("Chaud"), 1000)}));
    ASSERT_EQ(panel.values().size(), 2);
    EXPECT_EQ(panel.values()[0]->text(), QStringLiteral("1000 W · 3412 BTU/h"));
    EXPECT_EQ(panel.values()[1]->text(), QStringLiteral("300 m³/h"));
    ASSERT_EQ(panel.bayNames().size(), 1);
    EXPECT_EQ(panel.bayNames()[0]->text(), QStringLiteral("Rack"));
    EXPECT_EQ(panel.bars()[0]->colour(), Theme::orange());
    // Bars are drawn relative to the hottest bay, so a single bay fills its own bar whatever its
    // power.
    EXPECT_DOUBLE_EQ(panel.bars()[0]->ratio(), 1);

    Rack two = rackOf({device(QStringLiteral("A"), 1200), device(QStringLiteral("B"), 300)});
    two.bays = 2;
    // Bays are numbered from 0 in the data and from 1 on screen; with a single bay the name is
    // "Rack" instead.
    two.devices[1].bay = 1;
    panel.setRack(two);
    ASSERT_EQ(panel.bars().size(), 2);
    // The heat and the air are the whole rack's: both bays, not the first one nor the last.
    ASSERT_EQ(panel.values().size(), 2);
    EXPECT_EQ(panel.values()[0]->text(), QStringLiteral("1500 W · 5118 BTU/h"));
    EXPECT_EQ(panel.values()[1]->text(), QStringLiteral("450 m³/h"));
    EXPECT_EQ(panel.bayNames()[0]->text(), QStringLiteral("Baie 1"));
    // 300 W against the 1200 W of the hottest bay.
    EXPECT_DOUBLE_EQ(panel.bars()[1]->ratio(), 0.25);
    EXPECT_EQ(panel.bars()[1]->colour(), panel::green());
    // A bar that has no width to fill stays at 0, whatever its ratio.
    EXPECT_DOUBLE_EQ(panel.bars()[0]->fillWidth(0), 0);
}

TEST(ThermalPanelColour, Thresholds) {
    struct Case {
        double watts;
        bool vented;
        QColor colour;
    };
    // Ventilation raises the limits: 2000 W is green in a vented bay and red in one without.
    // Without ventilation, orange begins somewhere above 799 W and no later than 1000 W.
    for (const Case& c : {Case{2500, true, Theme::red()}, Case{2000, true, panel::green()}, Case{2000, false, Theme::red()},
                          Case{1000, false, Theme::orange()}, Case{799, false, panel::green()}}) {
        SCOPED_TRACE(c.watts);
        EXPECT_EQ(ThermalPanel::colour(BayHeat{0, c.watts, c.vented}), c.colour);
    }
}

TEST_F(UPSPanelTest, LoadAutonomyAndSelection) {
    UPSPanel none(rackOf({}), selector(), nullptr, m_folds.get());
    EXPECT_TRUE(none.isHidden());

    struct Case {
        double load;
        QColor colour;
        QString autonomy;
    };
    // The model is rated at 975 W, so 800 W is 82 % (orange), 1000 W is over the rating (red) and
    // 700 W is 72 % (green). Minutes are 1500 × 0.13 × 0.8 / load × 60, rounded: 11.7 shows as 12,
    // 9.36 as 9 and 13.4 as 13. No load has no duration, hence a text of its own.
    for (const Case& c : {Case{800, Theme::orange(), "≈ 12 min"}, Case{1000, Theme::red(), "≈ 9 min"},
                          Case{700, panel::green(), "≈ 13 min"}, Case{0, panel::green(), "aucune charge"}}) {
        SCOPED_TRACE(c.load);
        Rack rack = rackOf({});
        const Device u = ups(QStringLiteral("Onduleur"), c.load, rack);
        UPSPanel panel(rack, selector(), nullptr, m_folds.get());
        showPanel(panel);
        ASSERT_EQ(panel.bars().size(), 1);
        EXPECT_EQ(panel.bars()[0]->colour(), c.colour);
        EXPECT_EQ(panel.loadLines()[0]->text(), QStringLiteral("%1 W sur ~975 W").arg(c.load));
        EXPECT_EQ(panel.autonomies()[0]->text(), c.autonomy);
        // The list belongs to the fixture and outlives the loop's panel, so the previous case's
        // selection has to go.
        m_selected.clear();
        QTest::mouseClick(panel.nameRows()[0], Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(m_selected.size(), 1);
        EXPECT_EQ(m_selected[0], u.id);
    }
}

TEST_F(BlanksPanelTest, RunsPanelsAndTheToggle) {
    m_folds->setFolded(QStringLiteral("blanks"), false);
    // Devices at units 3 and 8 of 12 leave three runs free: 1 to 2, 4 to 7 and 9 to 12. That makes
    // 2 + 4 + 4 = 10 U, covered by one panel of 2 U and two of 4 U.
    m_rack = rackOf({device(QStringLiteral("A"), 0, 3), device(QStringLiteral("B"), 0, 8)}, 12);
    BlanksPanel panel(m_rack, recorder(), nullptr, m_folds.get());
    showPanel(panel);
    ASSERT_NE(panel.totalLabel(), nullptr);
    EXPECT_EQ(panel.totalLabel()->text(), QStringLiteral("10 U"));
    ASSERT_EQ(panel.panelRows().size(), 2);
    EXPECT_EQ(panel.panelRows()[0].first->text(), QStringLiteral("Cache-vide 2 U"));
    EXPECT_EQ(panel.panelRows()[0].second->text(), QStringLiteral("× 1"));
    EXPECT_EQ(panel.panelRows()[1].first->text(), QStringLiteral("Cache-vide 4 U"));
    EXPECT_EQ(panel.panelRows()[1].second->text(), QStringLiteral("× 2"));
    QCheckBox* toggle = panel.toggle();
    toggle->click();
    EXPECT_EQ(m_titles.back(), QStringLiteral("Cache-vides"));
    EXPECT_EQ(m_rack.blanks, std::optional<bool>(true));
    // The click changed m_rack through the recorder; the panel gets the result back here, as it
    // would from the project.
    panel.setRack(m_rack);
    EXPECT_EQ(panel.toggle(), toggle); // kept in place
    toggle->click();
    EXPECT_FALSE(m_rack.blanks.has_value()); // removed, never false

    // One device in a rack of one unit leaves nothing to cover, so the toggle goes too, and the
    // pointer kept above must not be used from here on.
    Rack full = rackOf({device(QStringLiteral("Plein"), 0, 1)}, 1);
    panel.setRack(full);
    ASSERT_NE(panel.emptyLabel(), nullptr);
    EXPECT_EQ(panel.emptyLabel()->text(), QStringLiteral("Aucun U vide en façade"));
    EXPECT_EQ(panel.toggle(), nullptr);
}

// Past the longest list, the first findings are listed in the check's order and a last row counts
// the others; the summary counts them all.
TEST_F(AuditPanelTest, PastTheLongestListTheOthersAreCounted) {
    QList<Device> devices;
    for (int i = 0; i < 400; ++i) devices << mainsDevice(QStringLiteral("Appareil %1").arg(i), 0, 1 + i % 900);
    const Rack rack = rackOf(devices, 1000);
    // The list holds errors and warnings only, so information is filtered out while the order
    // given by audit() is kept.
    QList<Finding> errorsAndWarnings;
    for (const Finding& f : audit(rack))
        if (f.level != Finding::Level::info) errorsAndWarnings << f;
    ASSERT_GT(errorsAndWarnings.size(), AuditPanel::kMaxListed);
    AuditPanel panel(rack, selector(), nullptr, m_folds.get());
    showPanel(panel);
    FindingList* list = panel.list();
    ASSERT_EQ(list->count(), AuditPanel::kMaxListed + 1);
    // ASSERT instead of EXPECT stops at the first difference, since one shifted row would make all
    // those after it fail as well.
    for (qsizetype i = 0; i < AuditPanel::kMaxListed; ++i) ASSERT_EQ(list->finding(i).title, errorsAndWarnings[i].title) << i;
    const qsizetype more = errorsAndWarnings.size() - AuditPanel::kMaxListed;
    EXPECT_EQ(list->finding(AuditPanel::kMaxListed).title, QStringLiteral("… et %1 autres constats").arg(more));
    // The last row stands for many findings, so it has no device to select.
    EXPECT_FALSE(list->finding(AuditPanel::kMaxListed).device);
    // Warnings are counted over the whole filtered list, including those past the limit.
    EXPECT_TRUE(panel.summary()->text().contains(QStringLiteral("· %1 avertissement(s)").arg(
                    std::count_if(errorsAndWarnings.cbegin(), errorsAndWarnings.cend(),
                                  [](const Finding& f) { return f.level == Finding::Level::warning; }))));

    // A list of exactly the limit is shown whole, without a counting row.
    EXPECT_EQ(AuditPanel::listed(errorsAndWarnings.mid(0, AuditPanel::kMaxListed)).size(), AuditPanel::kMaxListed);
    // One finding too many is already replaced by the counting row, which then takes the singular.
    const QList<Finding> oneMore = AuditPanel::listed(errorsAndWarnings.mid(0, AuditPanel::kMaxListed + 1));
    EXPECT_EQ(oneMore.last().title, QStringLiteral("… et 1 autre constat"));
}
