/*
 * Sends synthetic mouse, context-menu and tooltip events to a RackView and checks what comes back
 * through the callbacks of its RackDrawing. The fixture builds one rack with three devices, copies
 * it into each drawing, and gathers the reports in two lists, selected and moves, which every view
 * of the same test shares. Moves are recorded but not applied to the rack, so successive drags in
 * a test all begin from the original places. Gestures are aimed with the metrics held by the view
 * itself, so the view has to exist before a point can be computed.
 */
#include "elevation/rackview.h"

#include "app/settings.h"

#include "support.h"

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// One onMove report. The start counts thirds of a unit from the bottom of the bay, beginning at 0,
// so the foot of U5 is (5 − 1) × 3 = 12. Lane 0 is the left half of the bay and also what a
// full-width device reports; lane 1 is the right half.
struct Moved {
    QUuid id;
    int bay;
    qint64 start;
    int lane;
};

// A view over a three-bay rack recording everything it reports.
class RackViewTest : public ::testing::Test {
protected:
    PhotoBank bank;
    QList<std::optional<QUuid>> selected;
    QList<Moved> moves;
    Rack rack;
    // The last argument raises the device by one third, so it starts at 12 + 1 = 13. The two
    // devices below sit on whole units: U8 gives 21 and U10 gives 27. The drag tests rely on these
    // starts.
    Device full =
        mount(spec("Marque", "Boîtier", FaceStyle::compact, 1, 200), "Boîtier", 0, 5, false, std::nullopt, 1);
    Device half = mount(spec("AJA", "Mini", FaceStyle::converter, 1, 100, {}, true), "Mini", 1, 8, false, 0);
    Device back = mount(spec("APC", "Bandeau", FaceStyle::power, 1, 60), "Bandeau", 0, 10, true);

    void SetUp() override {
        rack.bays = 3;
        rack.units = 12;
        rack.devices = {full, half, back};
    }

    RackDrawing drawing(bool rear = false, bool withMove = true) {
        RackDrawing d;
        // The drawing takes a copy, so a view already built does not see later edits of the
        // fixture's rack; setRack is the way to change it.
        d.rack = rack;
        d.rearView = rear;
        // Only a pointer is handed over. The bank is a fixture member and the views are locals of
        // the test bodies, so the pictures outlive every view that refers to them.
        d.photos = &bank.pictures;
        d.onSelect = [this](const std::optional<QUuid>& id) { selected.append(id); };
        if (withMove)
            d.onMove = [this](const QUuid& id, int bay, qint64 start, int lane) {
                moves.append(Moved{id, bay, start, lane});
            };
        return d;
    }

    // Passes on the side being viewed, because the same bay lies in another column from behind. A
    // centre computed for one face would miss the device on the other.
    QPoint centreOf(const RackView& view, const Device& d) {
        const QRectF r = view.drawing().metrics.deviceRect(view.drawing().rack, d, view.drawing().rearView);
        return r.center().toPoint();
    }

    // A press, moves in small steps and a release.
    static void drag(QWidget* w, QPoint from, QPoint by, Qt::KeyboardModifiers atRelease = Qt::NoModifier) {
        // The press and the moves carry no modifier; only the release does. A test that passes Alt
        // therefore shows that its state at the release is enough to choose the finer step.
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        const int steps = 5;
        // Multiplying before dividing makes the last step land exactly on from + by, the point
        // where the button is then released.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(w, from + by * i / steps);
        QTest::mouseRelease(w, Qt::LeftButton, atRelease, from + by);
    }
};

} // namespace

TEST_F(RackViewTest, ClicksSelectADeviceOrNothing) {
    RackView view(drawing());
    EXPECT_EQ(view.size(), QSize(68 + 3 * 440 + 2 * 18, 68 + 487)); // 12 U = 486.3 points, rounded up
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centreOf(view, full));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(600, 100)); // an empty unit
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));   // the margin
    ASSERT_EQ(selected.size(), 3);
    EXPECT_EQ(selected[0], full.id);
    EXPECT_EQ(selected[1], std::nullopt);
    EXPECT_EQ(selected[2], std::nullopt);
    EXPECT_TRUE(moves.isEmpty());
}

TEST_F(RackViewTest, DraggingMovesByUnitsOrByThirdsWithAlt) {
    RackView view(drawing());
    const double unit = RackMetrics().unitHeight();
    // 1.6 units falls between two steps, so the rounding shows: to whole units it gives 2, that is
    // 6 thirds, and to thirds it gives 4.8, rounded to 5. From 13 the starts are then 7 and 8.
    const QPoint down(0, int(std::lround(1.6 * unit)));
    drag(&view, centreOf(view, full), down);
    drag(&view, centreOf(view, full), down, Qt::AltModifier);
    // One bay step is 458 points, the 440 of a bay plus the gap of 18. Going up one unit adds
    // three thirds, 13 + 3 = 16.
    drag(&view, centreOf(view, full), QPoint(458, -int(std::lround(unit))));
    ASSERT_EQ(moves.size(), 3);
    EXPECT_EQ(moves[0].id, full.id);
    EXPECT_EQ(moves[0].start, 7); // from U5 +1 (13) two units down: U3 +1
    EXPECT_EQ(moves[1].start, 8); // five thirds down
    EXPECT_EQ(moves[2].bay, 1);
    EXPECT_EQ(moves[2].start, 16);
    EXPECT_EQ(moves[2].lane, 0);
    EXPECT_TRUE(selected.isEmpty()); // a drag is not a click
    EXPECT_FALSE(view.state().dragging);
}

TEST_F(RackViewTest, DraggingAHalfWidthDeviceChangesLanesAndBays) {
    RackView view(drawing());
    // 220 is half of a 440-point bay, so the pointer's travel alone moves the device from lane 0
    // to lane 1 without leaving bay 1.
    drag(&view, centreOf(view, half), QPoint(220, 0));  // into the right half of its bay
    drag(&view, centreOf(view, half), QPoint(-458, 0)); // into the first bay, same half
    // One bay step and half a bay together: bay 1 becomes 2 and lane 0 becomes 1, both in a single
    // report.
    drag(&view, centreOf(view, half), QPoint(458 + 220, 0));
    ASSERT_EQ(moves.size(), 3);
    EXPECT_EQ((std::pair{moves[0].bay, moves[0].lane}), (std::pair{1, 1}));
    EXPECT_EQ((std::pair{moves[1].bay, moves[1].lane}), (std::pair{0, 0}));
    EXPECT_EQ((std::pair{moves[2].bay, moves[2].lane}), (std::pair{2, 1}));
    for (const Moved& m : moves)
        EXPECT_EQ(m.start, 21);
}

TEST_F(RackViewTest, OnTheRearFaceBaysAreMirrored) {
    RackView view(drawing(true));
    // Bay 0 is the rightmost column from behind; one bay step to the left is bay 1.
    EXPECT_GT(centreOf(view, back).x(), 2 * 458);
    drag(&view, centreOf(view, back), QPoint(-458, 0));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].bay, 1);
    EXPECT_EQ(moves[0].start, 27);
}

TEST_F(RackViewTest, TheDraggedDeviceFollowsThePointerUntilRelease) {
    RackView view(drawing());
    const QPoint from = centreOf(view, full);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, from + QPoint(2, 2));
    EXPECT_FALSE(view.state().dragging); // under 4 points: not yet a drag
    QTest::mouseMove(&view, from + QPoint(30, 17));
    ASSERT_TRUE(view.state().dragging);
    EXPECT_EQ(*view.state().dragging, full.id);
    EXPECT_EQ(view.state().dragOffset, QPointF(30, 17));
    // Taken before the release, while the device is still drawn 30 points right and 17 down. The
    // view's own rack is unchanged by the move, so the later grab shows the device back in its old
    // place and the two pictures differ.
    const QImage during = view.grab().toImage();
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 17));
    EXPECT_FALSE(view.state().dragging);
    EXPECT_NE(during, view.grab().toImage());
    EXPECT_EQ(moves.size(), 1);
}

TEST_F(RackViewTest, ATinyMoveIsAClickAndWithoutMovesNothingIsDragged) {
    RackView view(drawing());
    drag(&view, centreOf(view, full), QPoint(3, 0));
    EXPECT_TRUE(moves.isEmpty());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0], full.id);

    // Without onMove the view has nobody to report a move to, so it must not enter the drag state.
    // The 60 points travelled still rule out a click, which leaves the shared list at the single
    // entry from the first view.
    RackView exported(drawing(false, false));
    const QPoint from = centreOf(exported, full);
    QTest::mousePress(&exported, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&exported, from + QPoint(0, 60));
    EXPECT_FALSE(exported.state().dragging);
    QTest::mouseRelease(&exported, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 60));
    EXPECT_EQ(selected.size(), 1); // the drag selected nothing either
}

TEST_F(RackViewTest, ARightClickOpensTheDeviceMenuOnlyWhenTheWindowGivesOne) {
    QList<std::pair<QString, QUuid>> calls;
    RackDrawing d = drawing(true);
    RackView plain(d);
    QContextMenuEvent none(QContextMenuEvent::Mouse, centreOf(plain, full),
                           plain.mapToGlobal(centreOf(plain, full)));
    // With no menu in the drawing the event must not create a QMenu, not even an empty one.
    QApplication::sendEvent(&plain, &none);
    EXPECT_EQ(plain.findChild<QMenu*>(), nullptr);

    d.menu = DeviceMenu{[&](const QUuid& id) {
                            calls.append({"dupliquer", id});
                        },
                        [&](const QUuid& id) {
                            calls.append({"modifier", id});
                        },
                        [&](const QUuid& id) {
                            calls.append({"supprimer", id});
                        }};
    RackView view(d);
    // The back of a front device on the rear face has the same menu.
    const QPoint at = centreOf(view, full);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &event);
    // The menu is looked up as a child of the view once sendEvent has returned. This needs a menu
    // that opens without blocking; one run in its own event loop would hold the test inside
    // sendEvent.
    QMenu* menu = view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(texts, (QStringList{"Dupliquer", QString::fromUtf8("Modifier les caractéristiques…"), "—",
                                  "Supprimer"}));
    menu->actions().last()->trigger();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (std::pair<QString, QUuid>{"supprimer", full.id}));
    menu->close();
}

TEST_F(RackViewTest, FollowsTheSettingsTextScaleAndContrast) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("s.ini"), QSettings::IniFormat);
    AppSettings settings(&store, dir.path());
    RackView view(drawing());
    // The setters come after this call, so their values reach the view only if it keeps listening
    // to the settings. The dark scheme given here applies until an explicit appearance replaces
    // it.
    view.followSettings(settings, ColorScheme::dark);
    EXPECT_EQ(view.drawStyle(), DrawStyle::dark());
    settings.setLabelScale(1.4);
    settings.setHighContrast(true);
    settings.setAppearance("light");
    EXPECT_EQ(view.drawStyle(), (DrawStyle{ColorScheme::light, 1.4, true}));
}

TEST_F(RackViewTest, ARackChangedDuringADragKeepsTheDrag) {
    RackView view(drawing());
    const QPoint from = centreOf(view, full);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&view, from + QPoint(0, 50));
    Rack changed = rack;
    changed.name = QStringLiteral("Autre");
    // Only the name differs and the dragged device keeps its id, so the gesture must survive the
    // new rack and still end in one move.
    view.setRack(changed);
    EXPECT_EQ(view.state().dragging, full.id);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 50));
    EXPECT_EQ(moves.size(), 1);
}

TEST_F(RackViewTest, TooltipsNameTheDeviceOrTheRenameGesture) {
    auto tipAt = [](RackView& view, QPoint at) {
        // QToolTip serves the whole application with one tip, so the previous one is dismissed
        // before this event asks for its own.
        QToolTip::hideText();
        QHelpEvent event(QEvent::ToolTip, at, view.mapToGlobal(at));
        QApplication::sendEvent(&view, &event);
        return QToolTip::text();
    };
    RackView view(drawing());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRectF box = view.drawing().metrics.deviceRect(rack, full, false);
    // The device fills thirds 13, 14 and 15. Unit 5 holds 12 to 14 and unit 6 holds 15 to 17,
    // hence a range from one hole above the foot of U5 up to U6.
    EXPECT_EQ(tipAt(view, (box.topLeft() + QPointF(10, 10)).toPoint()),
              QString::fromUtf8("Marque Boîtier — 1 U, U5 +1 trou à U6"));

    RackDrawing d = drawing();
    // Setting onLabel is what makes the label editable. The centre of the device, where the label
    // is, then announces the gesture instead of the device.
    d.onLabel = [](const QUuid&, const QString&, const std::optional<quint32>&) {};
    RackView editable(d);
    editable.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editable));
    EXPECT_EQ(tipAt(editable, box.center().toPoint()),
              QStringLiteral("Double-clic : renommer et choisir la couleur"));
    QToolTip::hideText();
}
