/*
 * Drives the power panel as a user would and checks what it shows and which edits it reports. The
 * panel never changes the rack itself: a click or a keystroke calls recorder(), which notes the
 * title and applies the edit to m_rack, and a click on a name calls selector(). The panel shows
 * the new state only after refresh() hands the rack back, so tests call it between an action and
 * the check of its display. Later tests make sure that refreshing keeps widgets, focus and row
 * order.
 */
#include "power/powerpanel.h"

#include "power/circuits.h"
#include "power/panelparts.h"
#include "power/panels_fixture.h"
#include "power/power_fixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

// m_panel is declared here, below the fixture's members, so it is destroyed before the fold states
// it holds a raw pointer to.
class PowerPanelTest : public PanelFixture {
protected:
    // Shows the panel and waits for it, because isVisible() is false for the children of a window
    // not yet shown. Calling it again replaces the panel with a fresh one for the current m_rack.
    void build() {
        m_panel = std::make_unique<PowerPanel>(m_rack, recorder(), selector(), nullptr, m_folds.get());
        m_panel->resize(330, 800);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    }
    void refresh() { m_panel->setRack(m_rack); }
    std::unique_ptr<PowerPanel> m_panel;
};

// One consumer plugged into one circuit: the device refers to the circuit by id, so both must come
// from the same Circuit object.
Rack loaded(double watts, double amps = 16) {
    Circuit c = circuit(QStringLiteral("Départ 1"), amps);
    Device d = mainsDevice(QStringLiteral("Charge"), watts);
    d.circuitID = c.id;
    Rack rack = rackOf({d});
    rack.circuits = QList<Circuit>{c};
    return rack;
}

} // namespace

// The current is watts over 230 V, with one decimal and no trailing zero: 3000 / 230 = 13.04 reads
// "13 A". The suffix follows the ratio to the capacity of 16 × 230 = 3680 W, and both limits
// belong to the lower level: 2944 W is exactly 0.8 and has no suffix, 3680 W is exactly 1 and is
// not yet an overload.
TEST(PowerPanelLoadLine, LevelsAndSuffixes) {
    struct Case {
        double watts;
        QString expected;
    };
    for (const Case& c : {Case{2000, "2000 W · 8,7 A sur 16 A"}, Case{3000, "3000 W · 13 A sur 16 A — plus de marge"},
                          Case{4000, "4000 W · 17,4 A sur 16 A — SURCHARGE"}, Case{2944, "2944 W · 12,8 A sur 16 A"},
                          Case{3680, "3680 W · 16 A sur 16 A — plus de marge"}}) {
        SCOPED_TRACE(c.watts);
        EXPECT_EQ(PowerPanel::loadLine(c.watts, 16, c.watts / 3680), c.expected);
    }
}

TEST_F(PowerPanelTest, NoConsumerShowsOnlyTheSentence) {
    m_rack = rackOf({device(QStringLiteral("Passif"), 0)});
    // A circuit is there on purpose: the lack of consumers alone must bring up the sentence and
    // hide the button.
    m_rack.circuits = QList<Circuit>{circuit(QStringLiteral("D"))};
    build();
    EXPECT_TRUE(m_panel->emptyLabel()->isVisible());
    EXPECT_EQ(m_panel->emptyLabel()->text(), QStringLiteral("Aucun appareil à alimenter."));
    EXPECT_FALSE(m_panel->distributeButton()->isVisible());
}

TEST_F(PowerPanelTest, BarsAndLinesFollowTheLoad) {
    struct Case {
        double watts;
        double amps;
        double ratio;
        QColor colour;
    };
    // 4000 / 3680 is about 1.09, but the bar stops at 1; only the colour tells an overload from a
    // full circuit.
    const Case cases[] = {{2000, 16, 2000.0 / 3680, panel::green()},
                          {3000, 16, 3000.0 / 3680, Theme::orange()},
                          {4000, 16, 1, Theme::red()},
                          {500, 25, 500.0 / 5750, panel::green()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watts);
        m_rack = loaded(c.watts, c.amps);
        build();
        ASSERT_EQ(m_panel->blocks().size(), 1u);
        const auto& block = m_panel->blocks()[0];
        EXPECT_NEAR(block.bar->ratio(), c.ratio, 1e-9);
        EXPECT_EQ(block.bar->colour(), c.colour);
        // 25 A is not among the offered ratings, so the box stays without a choice instead of
        // showing a wrong one. The ratio still uses the real 25 × 230 = 5750 W.
        if (c.amps == 25) EXPECT_EQ(block.rating->currentIndex(), -1); // no rating shown for 25 A
        else EXPECT_EQ(block.rating->currentText(), QStringLiteral("16 A"));
    }
}

// The three devices differ in one respect each: A has an estimated power, B none, C a confirmed
// one. That is why one power is missing and one is estimated out of 3. The steps build on each
// other, each starting from the rack the previous one left.
TEST_F(PowerPanelTest, ButtonsAndWarnings) {
    Device a = mainsDevice(QStringLiteral("A"), 500, 1);
    Device b = mainsDevice(QStringLiteral("B"), 0, 2); // missing power
    Device c = mainsDevice(QStringLiteral("C"), 900, 3);
    c.spec.checked = QList<Measure>{Measure::power};
    m_rack = rackOf({a, b, c});
    build();
    // Without circuits: no block, no circuit choice, no warning about unplugged consumers.
    EXPECT_TRUE(m_panel->blocks().empty());
    EXPECT_FALSE(m_panel->warnings()[0]->isVisible());
    EXPECT_TRUE(m_panel->warnings()[1]->isVisible());
    EXPECT_EQ(m_panel->warnings()[1]->text(), QStringLiteral("1 appareil(s) sans puissance : le total est sous-évalué"));
    EXPECT_EQ(m_panel->warnings()[2]->text(), QStringLiteral("1 puissance(s) estimée(s) sur 3 : à vérifier sur les fiches"));
    ASSERT_EQ(m_panel->consumers().size(), 3u);
    // Largest first.
    EXPECT_EQ(m_panel->consumers()[0].name->text(), QStringLiteral("C"));
    EXPECT_EQ(m_panel->consumers()[0].mark->property("symbol").toString(), QStringLiteral("checkmark.seal.fill"));
    EXPECT_EQ(m_panel->consumers()[2].mark->property("symbol").toString(), QStringLiteral("questionmark.circle.fill"));
    // Visible only once the rack has a circuit to choose.
    EXPECT_FALSE(m_panel->consumers()[0].circuit->isVisible());

    QTest::mouseClick(m_panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(m_titles.back(), QStringLiteral("Ajouter un départ"));
    // The click has changed m_rack but not the panel, which gets its first block here.
    refresh();
    ASSERT_EQ(m_panel->blocks().size(), 1u);
    EXPECT_TRUE(m_panel->warnings()[0]->isVisible());
    EXPECT_EQ(m_panel->warnings()[0]->text(), QStringLiteral("3 appareil(s) sur aucun départ"));
    EXPECT_TRUE(m_panel->consumers()[0].circuit->isVisible());
    // Two entries: "—" for unplugged, then the new circuit, which is at index 1 once the devices
    // are distributed.
    EXPECT_EQ(m_panel->consumers()[0].circuit->count(), 2);

    QTest::mouseClick(m_panel->distributeButton(), Qt::LeftButton);
    EXPECT_EQ(m_titles.back(), QStringLiteral("Répartir sur les départs"));
    refresh();
    EXPECT_FALSE(m_panel->warnings()[0]->isVisible());
    EXPECT_EQ(m_panel->consumers()[0].circuit->currentIndex(), 1);

    // "—" unplugs the consumer.
    QComboBox* choice = m_panel->consumers()[0].circuit;
    // Setting the index from code doesn't make Qt emit activated(), which is kept for choices by
    // the user, so the signal is sent by hand.
    choice->setCurrentIndex(0);
    emit choice->activated(0);
    EXPECT_EQ(m_titles.back(), QStringLiteral("Changer de départ"));
    EXPECT_FALSE(m_rack.device(c.id)->circuitID.has_value());

    // A click on a consumer's name selects it.
    refresh();
    QTest::mouseClick(m_panel->consumers()[0].names, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(m_selected.size(), 1);
    EXPECT_EQ(m_selected[0], c.id);
    // The mark doesn't select: the count stays at 1.
    QTest::mouseClick(m_panel->consumers()[0].mark, Qt::LeftButton);
    EXPECT_EQ(m_selected.size(), 1);

    // Removing the circuit.
    QTest::mouseClick(m_panel->blocks()[0].remove, Qt::LeftButton);
    EXPECT_EQ(m_titles.back(), QStringLiteral("Supprimer le départ"));
    // Read from m_rack, which the edit has already changed, so no refresh is needed.
    EXPECT_TRUE(feeds(m_rack).isEmpty());
}

TEST_F(PowerPanelTest, TypingANameKeepsTheFieldAndItsFocus) {
    m_rack = loaded(1000);
    build();
    m_panel->activateWindow();
    // A field has focus only while its window is the active one, so the hasFocus() checks below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_panel.get()));
    QLineEdit* field = m_panel->blocks()[0].name;
    field->setFocus();
    // The first key then replaces "Départ 1" instead of adding to it, which leaves five characters
    // at the end.
    field->selectAll();
    // Each keystroke is an edit "Départ"; the panel is refreshed after each, as the window does.
    for (const QChar c : QStringLiteral("Scene")) {
        QTest::keyClicks(field, QString(c));
        refresh();
        // Compares the pointer: a refresh that rebuilt the block would take the field away in the
        // middle of a word.
        ASSERT_EQ(m_panel->blocks()[0].name, field);
        ASSERT_TRUE(field->hasFocus());
    }
    EXPECT_EQ(m_titles.size(), 5);
    for (const QString& t : m_titles) EXPECT_EQ(t, QStringLiteral("Départ"));
    EXPECT_EQ(m_rack.circuits->front().name, field->text());
    EXPECT_EQ(field->text().size(), 5);
    // The rating choice.
    QComboBox* rating = m_panel->blocks()[0].rating;
    // The box itself still stands on 16 A, so the 32 A must come from the index carried by the
    // signal.
    emit rating->activated(2);
    EXPECT_EQ(m_rack.circuits->front().amps, 32);
}

// Each device keeps its row as powers change and devices come and go: the rows stand on screen in
// the panel's order (the most power first), each showing its own device.
TEST_F(PowerPanelTest, RowsFollowTheirDevicesThroughReorders) {
    QList<Device> devices;
    for (int i = 0; i < 12; ++i) devices << mainsDevice(QStringLiteral("D%1").arg(i), 10 + 10 * i, 1 + i);
    m_rack = rackOf(devices);
    build();
    // Works out the order afresh from the rack and compares it with the rows and with their places
    // in the layout, since a row could be right in the list and still stand elsewhere on screen.
    const auto check = [&] {
        const auto& rows = m_panel->consumers();
        QList<Device> expected = consumers(m_rack);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Device& a, const Device& b) { return a.spec.powerW > b.spec.powerW; });
        ASSERT_EQ(rows.size(), static_cast<size_t>(expected.size()));
        QLayout* layout = rows.front().widget->parentWidget()->layout();
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(layout->itemAt(static_cast<int>(i))->widget(), rows[i].widget);
            EXPECT_EQ(rows[i].id, expected[static_cast<qsizetype>(i)].id);
            EXPECT_EQ(rows[i].name->text(), expected[static_cast<qsizetype>(i)].name);
        }
    };
    check();
    // D11 with 120 W, the largest at the start. It drops to the last place at 1 W, returns to the
    // top when the powers are reversed (1000 - 1 = 999), and is not the one removed.
    const QWidget* firstRow = m_panel->consumers().front().widget;
    const QUuid first = m_panel->consumers().front().id;
    struct Step {
        const char* name;
        std::function<void(Rack&)> change;
    };
    // The steps add up, each changing the rack left by the one before. By the last, all the other
    // powers lie between 500 and 999 W, so the newcomer's 250 W puts it at the end.
    const Step steps[] = {
        {"the last goes first", [](Rack& r) { r.devices[0].spec.powerW = 500; }},
        {"the first goes last", [](Rack& r) { r.devices[11].spec.powerW = 1; }},
        {"two swap", [](Rack& r) { std::swap(r.devices[3].spec.powerW, r.devices[8].spec.powerW); }},
        {"the order reverses", [](Rack& r) { for (Device& d : r.devices) d.spec.powerW = 1000 - d.spec.powerW; }},
        {"one leaves, one comes", [](Rack& r) {
             r.devices.removeAt(5);
             r.devices << mainsDevice(QStringLiteral("Nouveau"), 250, 30);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(m_rack);
        refresh();
        check();
    }
    // The row made for the first device of all is still the one showing it.
    for (const auto& row : m_panel->consumers())
        if (row.id == first) {
            EXPECT_EQ(row.widget, firstRow);
        }
}

// A rack of more consumers than the list holds lists the largest ones, in the order of a full list
// (equal powers in the rack's order), and counts the others below; the totals count them all.
TEST_F(PowerPanelTest, PastTheLongestListTheOthersAreCounted) {
    // Taken from the panel's own limit, so exactly 7 devices are left over whatever that limit is.
    const int count = int(PowerPanel::kMaxConsumerRows) + 7;
    QList<Device> devices;
    for (int i = 0; i < count; ++i)
        devices << mainsDevice(QStringLiteral("D%1").arg(i), 10 + 5 * ((i * 37) % 90), 1 + i % 40);
    m_rack = rackOf(devices, 1000);
    build();
    // Expects the rows to be the start of the fully sorted list. The stable sort keeps equal
    // powers in rack order; the powers made above repeat every 90 devices, so a long enough list
    // has such ties.
    const auto check = [&](qsizetype hidden) {
        QList<Device> expected = consumers(m_rack);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Device& a, const Device& b) { return a.spec.powerW > b.spec.powerW; });
        const auto& rows = m_panel->consumers();
        ASSERT_EQ(rows.size(), static_cast<size_t>(expected.size() - hidden));
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i].id, expected[static_cast<qsizetype>(i)].id) << i;
        EXPECT_EQ(m_panel->moreConsumers()->isVisibleTo(m_panel.get()), hidden > 0);
        // A single leftover has a wording of its own, checked at the end of the test.
        if (hidden > 1) {
            EXPECT_EQ(m_panel->moreConsumers()->text(), QStringLiteral("… et %1 autres appareils").arg(hidden));
        }
        // The total counts every consumer, including those without a row.
        EXPECT_TRUE(m_panel->warnings()[2]->text().endsWith(QStringLiteral("sur %1 : à vérifier sur les fiches").arg(expected.size())))
            << m_panel->warnings()[2]->text().toStdString();
    };
    check(7);
    m_rack.devices.removeLast();
    // D0 had 10 W, the lowest value there is, and now exceeds the others, which reach 455 W at
    // most: it must move to the very top. With one device gone, 6 are left over.
    m_rack.devices[0].spec.powerW = 5000;
    refresh();
    check(6);
    // Lands exactly on the limit, where every device has a row and the line below must vanish.
    m_rack.devices.resize(m_rack.devices.size() - 6);
    refresh();
    check(0);
    m_rack.devices << mainsDevice(QStringLiteral("Un de plus"), 1);
    refresh();
    check(1);
    EXPECT_EQ(m_panel->moreConsumers()->text(), QStringLiteral("… et 1 autre appareil"));
}
