/*
 * Drives the cable list widget with real clicks and keys, then checks both the rack and what the
 * rows show. The fixture owns the rack; the view reports each edit as a title and a change
 * function, and the callback logs the title, applies the change and hands the rack back, so an
 * edit makes the full round trip. Tests adjust the rack first and call build() afterwards, since
 * later changes reach the view only through that callback. Rows are found by cable identifier and
 * their fields by object name. The view has to be shown before visibility is checked, and active
 * before focus is.
 */
#include "cabling/cableslist.h"

#include "cabling/cablerows.h"
#include "model/links_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// Drops level and detail, so the expected problems can be written as a plain list of strings.
QStringList titles(const QList<LinkProblem>& problems) {
    QStringList out;
    for (const LinkProblem& p : problems)
        out.append(p.title);
    return out;
}

// A small cabled rack: a media server feeding a monitor over HDMI and SDI, a switch on Ethernet,
// and a power strip. The view's edits are applied to the rack and shown again, as the editor does.
struct CablesFixture : ::testing::Test {
    Rack rack;
    QStringList steps;
    // Declared last so that it is destroyed first, while the rack and steps used by its callback
    // still exist.
    std::unique_ptr<CablesView> view;

    CablesFixture() {
        rack.name = QStringLiteral("Rack régie");
        // The order of the groups fixes the port references used below: HDMI is "0.0", the SDI
        // outputs "1.0" and "1.1", the network port "2.0" and power "3.0".
        Device server = makeDevice(QStringLiteral("Serveur média"),
                                   {portGroup(Signal::hdmi, PortDirection::output, 1, "HDMI"),
                                    portGroup(Signal::sdi, PortDirection::output, 2, "SDI out"),
                                    portGroup(Signal::ethernet, PortDirection::both, 1, "LAN"),
                                    portGroup(Signal::power, PortDirection::input, 1, "Secteur")},
                                   "Pixera Two");
        server.u = 6;
        Device monitor = makeDevice(QStringLiteral("Moniteur"),
                                    {portGroup(Signal::hdmi, PortDirection::input, 1, "HDMI"),
                                     portGroup(Signal::sdi, PortDirection::input, 2, "SDI in"),
                                     portGroup(Signal::power, PortDirection::input, 1, "Secteur")},
                                    "SmartScope Duo 4K");
        // This ceiling is what turns a 4K60 link to the monitor into a problem in the format test.
        monitor.spec.maxFormat = QStringLiteral("1080p60");
        monitor.u = 3;
        Device network = makeDevice(QStringLiteral("Switch"),
                                    {portGroup(Signal::ethernet, PortDirection::both, 8, "Port")}, "M4250");
        network.u = 9;
        Device strip = makeDevice(QStringLiteral("Multiprise"),
                                  {portGroup(Signal::power, PortDirection::output, 8, "PC")}, "PDU 8");
        strip.u = 1;
        rack.devices = {server, monitor, network, strip};
        // connect() gives nullopt when it accepts the link, so a refused one is reported here and
        // not as a puzzling index error later.
        const auto connect = [&](const Device& a, const char* pa, const Device& b, const char* pb) {
            EXPECT_EQ(rack.connect({a.id, pa}, {b.id, pb}), std::nullopt);
        };
        // The tests index these cables by position: 0 is power, 1 the first SDI link, 2 HDMI, 3
        // the second SDI link and 4 Ethernet. Reordering the calls changes what they test.
        connect(strip, "0.0", server, "3.0");
        connect(server, "1.0", monitor, "1.0");
        connect(server, "0.0", monitor, "0.0");
        connect(server, "1.1", monitor, "1.1");
        connect(server, "2.0", network, "0.0");
    }

    // Call it once the rack is ready. The view pointer is still empty while the constructor runs,
    // so the callback can only serve edits raised after that.
    void build() {
        view = std::make_unique<CablesView>(rack,
                                            [this](const QString& title, std::function<void(Rack&)> change) {
                                                steps.append(title);
                                                change(rack);
                                                // Runs while the edited field is still handling its
                                                // key or click. The view therefore has to refresh
                                                // the row in place: replacing the field here would
                                                // lose its focus and could destroy it in the middle
                                                // of its own signal.
                                                view->setRack(rack);
                                            });
        // A fixed size keeps the number of rows on screen and the size of the screenshot
        // predictable.
        view->resize(1100, 360);
    }
    // Needed by tests that type: a widget reports keyboard focus only while its window is active.
    void showActive() {
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // Gives the first cable that starts on this signal, so SDI means cables[1]. If there is none
    // it falls back to the first cable, which requires a list that isn't empty. Call it again
    // after an edit instead of keeping the reference, as the edit may change the list.
    const Cable& cableOf(Signal s) const {
        for (const Cable& c : rack.cables)
            if (rack.port(c.from) && rack.port(c.from)->signal == s) return c;
        return rack.cables.front();
    }
    QWidget* row(const Cable& c) const { return view->rowOf(c.id); }
    // Null when the cable has no row or the row has no such child of type W.
    template <class W>
    W* in(const Cable& c, const char* name) const {
        QWidget* r = row(c);
        return r ? r->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
};

TEST_F(CablesFixture, EmptyRackShowsOnlyTheHint) {
    rack.cables.clear();
    build();
    // isVisible() is false for any child of a hidden window, so the checks below mean something
    // only once the view is shown.
    view->show();
    EXPECT_TRUE(view->findChild<QLabel*>("empty")->isVisible());
    EXPECT_FALSE(view->findChild<QLabel*>("summary")->isVisible());
    EXPECT_FALSE(view->findChild<QPushButton*>("unplugAll")->isVisible());
    EXPECT_EQ(view->findChild<QLabel*>("empty")->text(),
              QStringLiteral("Aucun câble. Utilisez « Câblage auto » ou l'onglet Synoptique."));
}

TEST_F(CablesFixture, RowsFollowTheRackOrderWithSummaryAndEnds) {
    build();
    view->show();
    EXPECT_EQ(view->summary(), QStringLiteral("2 SDI · 1 HDMI · 1 RJ45 · 1 Secteur"));
    QWidget* first = row(rack.cables[0]);
    ASSERT_TRUE(first);
    QStringList texts;
    for (QLabel* l : first->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts.append(l->text());
    // Rows are numbered from 1, so cables[0] shows "1"; likewise port "0.0" of the strip reads "PC
    // 1".
    EXPECT_TRUE(texts.contains("1"));
    EXPECT_TRUE(texts.contains("Secteur"));
    EXPECT_TRUE(texts.contains("Multiprise"));
    EXPECT_TRUE(texts.contains("PC 1"));
    EXPECT_TRUE(texts.contains("Serveur média"));
    // Only video links have a format field; the others keep its place.
    EXPECT_FALSE(in<QLineEdit>(cableOf(Signal::power), "format")->isVisible());
    EXPECT_FALSE(in<QLineEdit>(cableOf(Signal::ethernet), "format")->isVisible());
    EXPECT_TRUE(in<QLineEdit>(cableOf(Signal::hdmi), "format")->isVisible());
    // Equal positions show that the hidden format field still takes up its width.
    EXPECT_EQ(in<QLineEdit>(cableOf(Signal::power), "note")->x(),
              in<QLineEdit>(cableOf(Signal::hdmi), "note")->x());
}

TEST_F(CablesFixture, LengthAndFormatEditsRaiseLinkProblems) {
    // A default-constructed QLocale copies the current default, which is put back at the end of
    // the test. The French one is set before build(), so the view and the expected texts read the
    // same locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    build();
    showActive();
    const QUuid hdmi = cableOf(Signal::hdmi).id;
    // Fetched once and used to the end of the test, which works only because the row's widgets
    // survive each refresh.
    auto* length = in<QLineEdit>(cableOf(Signal::hdmi), "length");
    auto* problem = in<QLabel>(cableOf(Signal::hdmi), "problem");
    EXPECT_EQ(length->text(), lengthText(rack.estimatedLength(cableOf(Signal::hdmi)), QLocale()));
    EXPECT_TRUE(length->text().contains(',') || !length->text().contains('.'));
    EXPECT_FALSE(problem->isVisible());

    // A length only counts once confirmed; the locale's "inf" is never stored.
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, "inf");
    QTest::keyClick(length, Qt::Key_Return);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(cableOf(Signal::hdmi).length, std::nullopt);
    // Rejected text doesn't stay in the field: it goes back to the estimate, as no length is
    // stored.
    EXPECT_EQ(length->text(), lengthText(rack.estimatedLength(cableOf(Signal::hdmi)), QLocale()));

    length->selectAll();
    // The comma is the French decimal sign, so this is stored as 20.5. Typing alone makes no step;
    // Return does.
    QTest::keyClicks(length, "20,5");
    EXPECT_TRUE(steps.isEmpty());
    QTest::keyClick(length, Qt::Key_Return);
    EXPECT_EQ(steps, QStringList{"Câble"});
    EXPECT_EQ(cableOf(Signal::hdmi).length, 20.5);
    EXPECT_EQ(titles(rack.linkProblems(cableOf(Signal::hdmi))), QStringList{"Câble trop long"});
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->property("symbol").toString(), QStringLiteral("xmark.octagon.fill"));
    EXPECT_EQ(problem->toolTip(), rack.linkProblems(cableOf(Signal::hdmi)).front().detail);
    EXPECT_EQ(view->rowOf(hdmi), row(cableOf(Signal::hdmi))); // refreshed in place

    length->selectAll();
    QTest::keyClicks(length, "-2");
    QTest::keyClick(length, Qt::Key_Return);
    // Zero is a stored length, not a missing one: the field shows "0" and not the estimate, and
    // the problem goes away.
    EXPECT_EQ(cableOf(Signal::hdmi).length, 0.0);
    EXPECT_EQ(length->text(), QStringLiteral("0"));
    EXPECT_FALSE(problem->isVisible());

    // Every keystroke in the format field is one step, stored as typed.
    steps.clear();
    auto* format = in<QLineEdit>(cableOf(Signal::hdmi), "format");
    format->setFocus();
    QTest::keyClicks(format, "4K60");
    // Four keys give four steps, so the unfinished texts "4", "4K" and "4K6" pass through the rack
    // as well.
    EXPECT_EQ(steps, QStringList(4, "Câble"));
    EXPECT_TRUE(format->hasFocus());
    EXPECT_EQ(cableOf(Signal::hdmi).format, QStringLiteral("4K60"));
    EXPECT_EQ(titles(rack.linkProblems(cableOf(Signal::hdmi))),
              QStringList{"Format trop élevé pour l'appareil"});
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->toolTip(),
              QStringLiteral("Moniteur accepte 1080p60 au maximum, la liaison est en 4K60"));

    format->selectAll();
    // With everything selected, one Backspace empties the field, and an empty field is stored as
    // no format.
    QTest::keyClick(format, Qt::Key_Backspace);
    EXPECT_EQ(cableOf(Signal::hdmi).format, std::nullopt);
    EXPECT_FALSE(problem->isVisible());

    // The marker note too, focus kept while the rows refresh.
    auto* note = in<QLineEdit>(cableOf(Signal::sdi), "note");
    note->setFocus();
    QTest::keyClicks(note, "V1");
    EXPECT_EQ(cableOf(Signal::sdi).note, QStringLiteral("V1"));
    EXPECT_TRUE(note->hasFocus());
    // Two keys caused two refreshes, and the cursor still stands behind the second letter.
    EXPECT_EQ(note->cursorPosition(), 2);
    // The default locale is shared by the whole process, so leaving it French would affect the
    // tests that run after this one.
    QLocale::setDefault(saved);
}

TEST_F(CablesFixture, HeaderMenuAndUnplugging) {
    rack.cables[4].format = QStringLiteral("1080p50"); // the Ethernet cable
    build();
    view->show();
    auto* menu = view->findChild<QToolButton*>("formatMenu")->menu();
    const auto action = [&](const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        // The cast gives both returns the type QAction*, which a lambda without a declared return
        // type needs.
        return static_cast<QAction*>(nullptr);
    };
    // QMenu counts separators as actions too, so adding one changes this number.
    ASSERT_EQ(menu->actions().size(), 14);
    action("4K60")->trigger();
    // One menu choice is one step, although it changes three cables: two SDI and one HDMI.
    EXPECT_EQ(steps, QStringList{"Format des liaisons"});
    for (const Cable& c : rack.cables)
        EXPECT_EQ(c.format, rack.isVideo(c) ? std::optional<QString>("4K60")
                                            : (c.id == rack.cables[4].id ? std::optional<QString>("1080p50")
                                                                         : std::nullopt));
    EXPECT_EQ(in<QLineEdit>(cableOf(Signal::sdi), "format")->text(), QStringLiteral("4K60"));
    // Clearing reaches further than setting: the Ethernet cable's 1080p50, untouched by the 4K60
    // choice, is removed as well.
    action("Aucun")->trigger();
    for (const Cable& c : rack.cables)
        EXPECT_EQ(c.format, std::nullopt);

    // Copied before the click, since the cable it belongs to is about to leave the list.
    const QUuid gone = rack.cables[1].id;
    QTest::mouseClick(in<QToolButton>(rack.cables[1], "unplug"), Qt::LeftButton);
    EXPECT_EQ(steps.last(), QStringLiteral("Débrancher"));
    EXPECT_EQ(rack.cables.size(), 4);
    EXPECT_EQ(view->rowOf(gone), nullptr);

    QTest::mouseClick(view->findChild<QPushButton*>("unplugAll"), Qt::LeftButton);
    EXPECT_EQ(steps.last(), QStringLiteral("Tout débrancher"));
    EXPECT_TRUE(rack.cables.isEmpty());
    EXPECT_TRUE(view->findChild<QLabel*>("empty")->isVisible());
}

// A row showing a problem mark keeps every field where the rows without one have it.
TEST_F(CablesFixture, RowsWithAProblemMarkStayInLine) {
    rack.cables[1].length = 500; // far too long for the HDMI or SDI link it is
    build();
    view->show();
    const Cable& marked = rack.cables[1];
    ASSERT_FALSE(rack.linkProblems(marked).isEmpty());
    const Cable& plain = cableOf(Signal::power);
    ASSERT_TRUE(rack.linkProblems(plain).isEmpty());
    EXPECT_TRUE(in<QLabel>(marked, "problem")->isVisible());
    EXPECT_FALSE(in<QLabel>(plain, "problem")->isVisible());
    // x() is measured within each field's parent, so this compares the layout inside one row with
    // that inside another.
    for (const char* name : {"length", "note"})
        EXPECT_EQ(in<QLineEdit>(marked, name)->x(), in<QLineEdit>(plain, name)->x()) << name;
    EXPECT_EQ(in<QToolButton>(marked, "unplug")->x(), in<QToolButton>(plain, "unplug")->x());
}

// A thousand cables: only the rows near the screen are built; any other one is there when asked
// for, numbered and filled in.
TEST_F(CablesFixture, ALongListBuildsTheRowsOnScreen) {
    // The copies share the ports of the first SDI link and differ in identifier and note. New
    // identifiers are essential, as rows are looked up by them.
    const Cable model = rack.cables[1];
    for (int k = 0; k < 1000; ++k) {
        Cable c = model;
        c.id = QUuid::createUuid();
        c.note = QStringLiteral("N%1").arg(k);
        rack.cables.append(c);
    }
    build();
    view->show();
    // Lets the events queued by showing the view run before the rows are counted.
    QCoreApplication::processEvents();
    // Counts the rows that exist by searching for their object names, the identifiers without
    // braces. It avoids rowOf(), which may build the row it is asked for, so the count has to come
    // before row(last) below.
    const auto rows = [&] {
        int n = 0;
        for (const Cable& c : rack.cables)
            if (view->findChild<QWidget*>(c.id.toString(QUuid::WithoutBraces))) ++n;
        return n;
    };
    // The rack holds 1005 cables, the five of the fixture and the thousand copies, so building
    // them all would fail by a wide margin.
    EXPECT_LT(rows(), 40);
    const Cable& last = rack.cables.last();
    ASSERT_TRUE(row(last));
    EXPECT_EQ(in<QLineEdit>(last, "note")->text(), QStringLiteral("N999"));
    QStringList texts;
    for (QLabel* l : row(last)->findChildren<QLabel*>())
        texts.append(l->text());
    // The last row must show 1005, its place in the whole list and not among the rows built.
    EXPECT_TRUE(texts.contains(QString::number(rack.cables.size())));
    EXPECT_EQ(view->summary(), cableSummary(rack));
}

TEST_F(CablesFixture, Screenshot) {
    // The three edits fall on the first SDI link, the HDMI link and the second SDI link, so the
    // picture shows a format, a stored length and a note in separate rows.
    rack.cables[1].format = QStringLiteral("4K60");
    rack.cables[2].length = 18;
    rack.cables[3].note = QStringLiteral("V2");
    build();
    view->show();
    // Creates the output folder if needed; otherwise save() below would return false.
    QDir().mkpath(ZR_TEST_OUTPUT);
    const QImage picture = view->grab().toImage();
    // The grabbed image is measured in device pixels, so this equals the widget's size at a pixel
    // ratio of 1.
    EXPECT_EQ(picture.size(), QSize(1100, 360));
    // Every row is drawn: each one's unplug button stands at the same place.
    const QToolButton* first = in<QToolButton>(rack.cables[0], "unplug");
    // mapTo() converts to the view's coordinates, so a row that is itself shifted sideways is
    // caught too.
    for (const Cable& c : rack.cables)
        EXPECT_EQ(in<QToolButton>(c, "unplug")->mapTo(view.get(), QPoint()).x(), first->mapTo(view.get(), QPoint()).x());
    EXPECT_TRUE(picture.save(QDir(ZR_TEST_OUTPUT).filePath("cableslist.png")));
}

} // namespace
} // namespace zr
