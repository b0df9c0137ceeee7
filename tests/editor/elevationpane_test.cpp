/*
 * Tests the front and rear elevations and the side section as ways of editing the rack. Each test
 * starts from the same small project opened in a full window, then sends clicks, keys, drops or
 * menu actions to a pane. The pane turns them into controller commands, the controller changes the
 * project and records an undo step, and the refreshed drawing shows the result. Positions are
 * taken from the drawing's own geometry, so the tests still hold when the scale changes.
 */
#include "editor/elevationpane.h"
#include "panels/characteristicseditor.h"

#include "editor/sidepane.h"
#include "elevation/annotatemenu.h"
#include "elevation/rackview.h"
#include "elevation/sidedrawing.h"
#include "library/catalogue.h"
#include "model/placement_fixtures.h"
#include "view_fixture.h"

#include <QLabel>
#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

using namespace zr;
using namespace zr::test;

namespace {

class ElevationPaneTest : public ViewFixture {
protected:
    // A 12 U rack of three bays with two front devices and one rear device.
    void SetUp() override {
        Project p;
        Rack& r = p.racks.first();
        r.bays = 3;
        // Each id is kept because the tests look devices up by id after moving or removing them.
        low = mount(r, unitsSpec(1), {.bay = 0, .u = 2});
        high = mount(r, unitsSpec(1), {.bay = 0, .u = 5});
        back = mount(r, unitsSpec(1), {.bay = 2, .u = 3, .rear = true});
        open(p);
    }

    QPoint centre(ElevationPane* pane, const QUuid& id) {
        const RackDrawing& d = pane->rackView()->drawing();
        // Uses the metrics and the side of the drawing on screen, so the point is also right on
        // the rear view, where the bays run the other way. The device must be in the drawn rack,
        // because the lookup is dereferenced.
        return d.metrics.deviceRect(d.rack, *d.rack.device(id), d.rearView).center().toPoint();
    }
    // Returns null once the device is gone. Called again for each check, since an edit can
    // invalidate an earlier pointer into the rack's list.
    const Device* device(const QUuid& id) { return project().racks.first().device(id); }

    // Offers text to the pane's drop area at a point of the elevation; answers whether it was taken.
    bool dropText(ElevationPane* pane, const std::optional<QString>& text, QPointF at,
                  bool* entered = nullptr) {
        // Outlives both events below, which keep only a pointer to it. Without text it carries
        // plain bytes, to stand for a drag of something else.
        QMimeData data;
        if (text)
            data.setText(*text);
        else
            data.setData(QStringLiteral("application/octet-stream"), "x");
        // The point is given in the elevation's coordinates, but the drop area receives the
        // events, so it is converted first.
        const QPoint p = pane->rackView()->mapTo(pane->dropArea(), at.toPoint());
        QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(pane->dropArea(), &enter);
        if (entered) *entered = enter.isAccepted();
        // As in a real drag, a refused entry is never followed by a drop. Through entered, the
        // caller can tell this refusal from one made at the drop itself.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(pane->dropArea(), &drop);
        return drop.isAccepted();
    }

    QUuid low, high, back;
};

} // namespace

TEST_F(ElevationPaneTest, ClickSelectsFocusesAndShowsTheInspector) {
    ElevationPane* front = view().frontPane();
    QTest::mouseClick(front->rackView(), Qt::LeftButton, {}, centre(front, high));
    EXPECT_EQ(editor().selection(), high);
    // The pane takes the focus, not the view inside it, because the pane is what handles the arrow
    // and delete keys.
    EXPECT_TRUE(front->hasFocus());
    EXPECT_EQ(editor().side(), SideTab::edit);
    EXPECT_EQ(front->rackView()->drawing().selection, high);
    // The empty part: nothing selected, the sidebar stays where it is.
    editor().setSide(SideTab::rack);
    // A point in the margin at the corner, away from any device.
    QTest::mouseClick(front->rackView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(editor().side(), SideTab::rack);
}

TEST_F(ElevationPaneTest, ArrowsNudgeAndDeleteRemoves) {
    ElevationPane* front = view().frontPane();
    QTest::mouseClick(front->rackView(), Qt::LeftButton, {}, centre(front, low));
    ASSERT_TRUE(front->hasFocus());
    // One unit up, to unit 3.
    QTest::keyClick(front, Qt::Key_Up);
    EXPECT_EQ(device(low)->u, 3);
    QTest::keyClick(front, Qt::Key_Up);
    QTest::keyClick(front, Qt::Key_Up); // unit 5 is taken: it jumps to 6
    // The three presses go 2 to 3, 3 to 4, then over the device at unit 5 to unit 6.
    EXPECT_EQ(device(low)->u, 6);
    // With Alt, thirds: down past every third of the device at unit 5, to unit 4.
    QTest::keyClick(front, Qt::Key_Down, Qt::AltModifier);
    // start() counts thirds from the bottom: unit 6 starts at 15 and the device at unit 5 fills 12
    // to 14. Starts 14 down to 10 would overlap it, so the first free one is 9, the bottom of unit
    // 4.
    EXPECT_EQ(device(low)->start(), 9);
    QTest::keyClick(front, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(device(low)->start(), 8);
    // Start 8 is two thirds above the bottom of unit 3: (3 - 1) * 3 + 2.
    EXPECT_EQ(device(low)->hole, 2);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Déplacer"));
    QTest::keyClick(front, Qt::Key_Delete);
    EXPECT_FALSE(device(low));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Retirer l'appareil"));
    // Selected through the controller this time; the pane still has the focus, so Backspace
    // reaches it.
    editor().setSelection(high);
    QTest::keyClick(front, Qt::Key_Backspace);
    EXPECT_FALSE(device(high));
}

TEST_F(ElevationPaneTest, ArrowWithoutSelectionGoesToTheScrollArea) {
    ElevationPane* front = view().frontPane();
    front->setFocus();
    const int steps = undo().count();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(front, &up);
    EXPECT_EQ(undo().count(), steps);
    // A nudge that cannot move (top of the bay) is still taken.
    editor().setSelection(high);
    // Bay 0, start 33 in thirds, which is (12 - 1) * 3: the top unit of the 12 U rack.
    editor().move(high, 0, 33);
    ASSERT_EQ(device(high)->u, 12);
    // Built by hand rather than with keyClick, so that the test can read whether the pane accepted
    // it.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(front, &again);
    // An unaccepted key would pass on to the parent widgets and scroll the elevation while a
    // device is selected.
    EXPECT_TRUE(again.isAccepted());
    EXPECT_EQ(device(high)->u, 12);
}

TEST_F(ElevationPaneTest, OutsideTheElevationsKeysAndDropsDoNothing) {
    // Something must be selected, or the keys would have nothing to act on and the test would pass
    // for the wrong reason.
    editor().setSelection(high);
    QTest::mouseClick(main().tabButton(Tab::side), Qt::LeftButton);
    SidePane* side = view().sidePane();
    ASSERT_TRUE(side->isVisible());
    EXPECT_EQ(side->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(side->acceptDrops() || side->sideView()->acceptDrops());
    // The keys are sent straight to the pane although it cannot take the focus, which shows that
    // it does not act on them either.
    QTest::keyClick(side, Qt::Key_Up);
    QTest::keyClick(side, Qt::Key_Delete);
    EXPECT_EQ(device(high)->u, 5);
    EXPECT_EQ(undo().count(), 0);
}

TEST_F(ElevationPaneTest, SideSectionClickSelectsWithoutTakingTheKeyboard) {
    QTest::mouseClick(main().tabButton(Tab::side), Qt::LeftButton);
    SideView* section = view().sidePane()->sideView();
    // Runs the drawing's own layout to find where the device's bar lies, instead of assuming a
    // position in pixels.
    const QList<Side::Column> columns = Side::layout(section->drawing(), section);
    QRectF bar;
    for (const Side::Column& c : columns)
        for (const Side::Bar& b : c.bars)
            if (b.device == high) bar = b.rect;
    // An empty rectangle means that no bar was found, and the click below would prove nothing.
    ASSERT_FALSE(bar.isEmpty());
    QWidget* before = QApplication::focusWidget();
    QTest::mouseClick(section, Qt::LeftButton, {}, bar.center().toPoint());
    EXPECT_EQ(editor().selection(), high);
    EXPECT_EQ(editor().side(), SideTab::edit);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(ElevationPaneTest, DropsOfTextOnly) {
    ElevationPane* front = view().frontPane();
    const RackMetrics m = front->metrics();
    const DeviceSpec& model = BuiltinLibrary::all().first();
    bool entered = false;
    // Data without text is refused on entry, before any drop is sent.
    EXPECT_FALSE(dropText(front, std::nullopt, {m.margin() + 10, m.margin() + 10}, &entered));
    EXPECT_FALSE(entered);
    // This is text but matches no model: the drop fails quietly, with no undo step and no message.
    EXPECT_FALSE(dropText(front, QStringLiteral("Rien|Inconnu"), {m.margin() + 10, m.margin() + 10}));
    EXPECT_EQ(undo().count(), 0);
    EXPECT_FALSE(editor().message());

    // On the rear view the leftmost drawn column is bay 2, and the device is a rear one.
    QTest::mouseClick(main().tabButton(Tab::rear), Qt::LeftButton);
    ElevationPane* rear = view().rearPane();
    const RackMetrics rm = rear->metrics();
    // Aims 20 pixels into the leftmost column and at half the height of the top unit.
    ASSERT_TRUE(dropText(rear, model.id, {rm.margin() + 20, rm.margin() + rm.unitHeight() * 0.5}));
    const Device& placed = project().racks.first().devices.last();
    EXPECT_EQ(placed.spec.id, model.id);
    EXPECT_TRUE(placed.rear);
    EXPECT_EQ(placed.bay, 2);
    // The device hangs from the top unit while u names its lowest one: a 1 U model gives 12, a 2 U
    // model 11.
    EXPECT_EQ(placed.u, 12 - model.units + 1);
}

TEST_F(ElevationPaneTest, RearAnnotationsAreCountedAndClearedAlone) {
    // One note on the front and two on the rear, so the two counts differ and a menu counting the
    // wrong face would show.
    editor().addNote(RackNote::postit(false));
    editor().addNote(RackNote::postit(true));
    editor().addNote(RackNote::arrow(true));
    QTest::mouseClick(main().tabButton(Tab::rear), Qt::LeftButton);
    QCoreApplication::processEvents();
    AnnotateMenu* menu = view().rearPane()->annotateMenu();
    EXPECT_TRUE(menu->rear());
    EXPECT_EQ(menu->count(), 2);
    EXPECT_EQ(view().frontPane()->annotateMenu()->count(), 1);
    QAction* clear = nullptr;
    for (QAction* a : menu->items()->actions())
        if (a->text().startsWith(QStringLiteral("Effacer"))) clear = a;
    ASSERT_TRUE(clear);
    clear->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(undo().undoText(), QStringLiteral("Effacer les annotations"));
    ASSERT_TRUE(project().racks.first().annotations);
    ASSERT_EQ(project().racks.first().annotations->size(), 1);
    // Clearing from the rear view must spare the front note, which is the one left.
    EXPECT_FALSE(project().racks.first().annotations->first().rear);
    EXPECT_EQ(menu->count(), 0);
    // "Post-it" adds on the face shown.
    QAction* postit = nullptr;
    for (QAction* a : menu->items()->actions())
        if (a->text() == QStringLiteral("Post-it")) postit = a;
    ASSERT_TRUE(postit);
    postit->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(menu->count(), 1);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Annotation"));
    EXPECT_TRUE(project().racks.first().annotations->last().rear);
}

TEST_F(ElevationPaneTest, ScaleAndSwitchesReachTheDrawing) {
    RackView* front = view().frontPane()->rackView();
    const double fitted = front->drawing().metrics.zoom;
    EXPECT_NEAR(fitted, EditorController::fittedScale(editor().rack(), main().contentSize()), 1e-9);
    QTest::mouseClick(main().zoomInButton(), Qt::LeftButton);
    // One click goes from 100 % to 110 %, and that factor multiplies the scale that fits the rack
    // in the window.
    EXPECT_NEAR(front->drawing().metrics.zoom, fitted * 1.1, 1e-9);
    main().namesSwitch()->click();
    EXPECT_FALSE(editor().options().names);
    EXPECT_FALSE(front->drawing().options.names);
    // Each switch must change its own option and leave the others as they were.
    EXPECT_TRUE(front->drawing().options.groupColors);
    main().unitNumbersSwitch()->click();
    EXPECT_FALSE(front->drawing().options.unitNumbers);
    // A bigger window gives a bigger scale.
    view().resize(1900, 1150);
    QCoreApplication::processEvents();
    // The 110 % zoom is still in force, so exceeding the earlier scale shows that the fitted part
    // grew with the window.
    EXPECT_GT(front->drawing().metrics.zoom, fitted * 1.1);
}

TEST_F(ElevationPaneTest, ProjectChangesRefreshTheSameView) {
    RackView* before = view().frontPane()->rackView();
    editor().edit(QStringLiteral("Renommer"),
                  [](Rack& r) { r.devices.first().name = QStringLiteral("Grille"); });
    EXPECT_EQ(view().frontPane()->rackView(), before);
    EXPECT_EQ(before->drawing().rack.devices.first().name, QStringLiteral("Grille"));
    undo().undo();
    // Compares the whole rack, so anything that the undo restored in the project but not in the
    // drawing would show.
    EXPECT_EQ(before->drawing().rack, project().racks.first());
}

TEST_F(ElevationPaneTest, DeviceMenuEntriesReachTheCommands) {
    const RackDrawing& drawing = view().frontPane()->rackView()->drawing();
    ASSERT_TRUE(drawing.menu);
    // Calls the menu's callbacks directly, without opening a popup, which would wait for input.
    drawing.menu->duplicate(high);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Dupliquer"));
    EXPECT_EQ(project().racks.first().devices.size(), 4);
    drawing.menu->modify(low);
    EXPECT_EQ(editor().selection(), low);
    SpecEditor* sheet = view().characteristicsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isMounted());
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Caractéristiques de l'appareil"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view().characteristicsSheet());
    EXPECT_FALSE(editor().modified());
    // Only the duplication is on the stack: opening the sheet and cancelling it records nothing.
    EXPECT_EQ(undo().count(), 1);
    view().frontPane()->rackView()->drawing().menu->remove(low);
    EXPECT_FALSE(device(low));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Retirer l'appareil"));
    // Inline renaming: name and colour in one step.
    view().frontPane()->rackView()->drawing().onLabel(high, QStringLiteral("Grille"), 0x00FF00);
    EXPECT_EQ(device(high)->name, QStringLiteral("Grille"));
    EXPECT_EQ(device(high)->labelHex, 0x00FF00u);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Étiquette"));
}
