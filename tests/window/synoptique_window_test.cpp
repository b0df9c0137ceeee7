// The "Synoptique" tab on a real window with the demonstration project cabled automatically:
// wiring by dragging and by two clicks, a zone that follows two devices while a box moves,
// aligning and distributing three boxes, the rows, and undoing each step.

#include "cabling/linksview.h"
#include "cabling/zoneinspector.h"
#include "editor/mainarea.h"
#include "library/sample.h"
#include "model/coding.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

// Drives the links tab with mouse events and checks each result in the editor's rack, on the undo
// stack and in the view. Targets are taken from the canvas layout, in diagram coordinates, and
// turned into widget points with toWidget. The layout is read again after a change, because an
// older copy may no longer match what is drawn. The steps build on each other: wiring, a zone,
// moving, aligning, spreading and rows each leave entries on the stack, and the table at the end
// takes them back in exactly the reverse order. A step added or removed in between needs the same
// change in that table.
class SynoptiqueWindow : public WindowFixture {
protected:
    static void move(QWidget* w, QPoint at) {
        // Built by hand so that the left button counts as held during the move. The first button
        // argument is NoButton because a move is not caused by a press.
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    static void drag(QWidget* w, QPoint from, QPoint to) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        // A short move away from the press point, then the midway point, then the end: the canvas
        // sees a movement in stages and not one jump.
        move(w, from + QPoint(10, 10));
        move(w, (from + to) / 2);
        move(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        settle();
    }

    // A free port of `direction` whose signal has a free port of the other direction on another
    // device, with that device; walked in layout order.
    static bool freePair(const Rack& rack, const LinkLayout& l, PortRef& from, QUuid& target, PortRef& to) {
        // Only ports present in the layout are walked, so a free port that is not laid out can't
        // be picked. The result is an output paired with an input of the same signal on another
        // device, neither with a cable. When false is returned, the three out parameters are left
        // as they were.
        for (const PortRef& a : l.portOrder) {
            const std::optional<Port> pa = rack.port(a);
            if (!pa || pa->direction != PortDirection::output || rack.cableAt(a)) continue;
            for (const PortRef& b : l.portOrder) {
                const std::optional<Port> pb = rack.port(b);
                if (!pb || b.device == a.device || pb->direction != PortDirection::input || pb->signal != pa->signal ||
                    rack.cableAt(b))
                    continue;
                from = a;
                target = b.device;
                to = b;
                return true;
            }
        }
        return false;
    }
};

TEST_F(SynoptiqueWindow, WiringZonesAlignmentRowsAndUndo) {
    DocumentWindow* window = openSample();
    ASSERT_TRUE(window);
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    QUndoStack* undo = editor.undoStack();
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    settle();
    const Rack cabled = editor.rack();
    ASSERT_FALSE(cabled.cables.isEmpty());
    const qsizetype cablesBefore = cabled.cables.size();

    QTest::mouseClick(view->mainArea()->tabButton(Tab::links), Qt::LeftButton);
    settle();
    LinksView* links = view->linksView();
    ASSERT_EQ(view->mainArea()->content()->currentWidget(), links);
    EXPECT_EQ(links->rack().cables.size(), cablesBefore);
    QTest::mouseClick(links->allPortsToggle(), Qt::LeftButton);
    settle();
    LinkCanvas* canvas = links->canvas();

    // Drag from a free output onto the body of a box with a free input of that signal.
    PortRef from, expected;
    QUuid target;
    ASSERT_TRUE(freePair(links->rack(), canvas->layout(), from, target, expected));
    LinkLayout l = canvas->layout();
    const QRectF box = l.frames.value(target);
    // Four units below the top edge, halfway across: on the box itself, not aimed at a port.
    // dropTarget tells which port such a drop chooses, and the cable is compared with that answer
    // and not with the input freePair found.
    const QPointF dropAt(box.center().x(), box.top() + 4);
    const Diagram::Drop drop = Diagram::dropTarget(links->rack(), l, dropAt, from);
    ASSERT_TRUE(drop.ref.has_value());
    drag(canvas, canvas->toWidget(l.ports.value(from)), canvas->toWidget(dropAt));
    EXPECT_EQ(undo->undoText(), QStringLiteral("Câbler"));
    ASSERT_EQ(editor.rack().cables.size(), cablesBefore + 1);
    EXPECT_EQ(editor.rack().cables.last().from, from);
    EXPECT_EQ(editor.rack().cables.last().to, *drop.ref);
    EXPECT_TRUE(links->message().startsWith(QStringLiteral("Relié : ")));
    EXPECT_TRUE(canvas->layout().ports.contains(*drop.ref));

    // Click wiring: a free output's row, then a free input's row.
    l = canvas->layout();
    // The ports cabled by the drag now have a cable, so freePair skips them and finds another
    // pair.
    ASSERT_TRUE(freePair(links->rack(), l, from, target, expected));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(l.ports.value(from)));
    settle();
    EXPECT_EQ(links->pending(), from);
    EXPECT_EQ(editor.selection(), from.device);
    // The first click changed the selection and the pending port, so the second is aimed with a
    // fresh layout.
    l = canvas->layout();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(l.ports.value(expected)));
    settle();
    EXPECT_EQ(undo->undoText(), QStringLiteral("Câbler"));
    EXPECT_EQ(editor.rack().cables.size(), cablesBefore + 2);
    EXPECT_FALSE(links->pending().has_value());
    EXPECT_EQ(links->messageLine(), LinksView::hint());

    // A zone that follows two devices.
    QTest::mouseClick(links->zoneButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(undo->undoText(), QStringLiteral("Ajouter une zone"));
    ZoneInspector* inspector = links->inspector();
    ASSERT_TRUE(inspector->isVisible());
    l = canvas->layout();
    // These three identifiers serve to the end of the test, also inside the undo checks, so the
    // layout must hold at least three devices.
    const QUuid a = l.deviceOrder.at(0), b = l.deviceOrder.at(1), c = l.deviceOrder.at(2);
    QTest::mouseClick(inspector->deviceToggle(a), Qt::LeftButton);
    // Each toggle is an undo step of its own: undoing the second leaves only a in the zone,
    // undoing the first leaves it empty.
    QTest::mouseClick(inspector->deviceToggle(b), Qt::LeftButton);
    settle();
    EXPECT_EQ(undo->undoText(), QStringLiteral("Appareils de la zone"));
    const SynoptiqueZone zone = editor.rack().zones->first();
    EXPECT_EQ(zone.deviceIDs, (QList<QUuid>{a, b}));

    // Move box a; the zone follows it.
    l = canvas->layout();
    const QRectF before = l.frames.value(a);
    // The box is gripped 115 to the right of its left edge and 8 below its top, then carried 200
    // right and 300 down.
    drag(canvas, canvas->toWidget(before.topLeft() + QPointF(115, 8)),
         canvas->toWidget(before.topLeft() + QPointF(115 + 200, 8 + 300)));
    EXPECT_EQ(undo->undoText(), QStringLiteral("Déplacer les appareils"));
    ASSERT_TRUE(editor.rack().nodePos.has_value());
    l = canvas->layout();
    const QRectF after = l.frames.value(a);
    EXPECT_NE(after.topLeft(), before.topLeft());
    EXPECT_TRUE(liveFrame(editor.rack().zones->first(), l).contains(after));

    // Three boxes with Shift-clicks, aligned at the top, then distributed.
    // A plain click selects a; Shift-clicks then start from it.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(canvas->layout().frames.value(a).topLeft() + QPointF(115, 8)));
    settle();
    EXPECT_EQ(editor.selection(), a);
    for (const QUuid& id : {b, c})
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier,
                          canvas->toWidget(canvas->layout().frames.value(id).topLeft() + QPointF(115, 8)));
    settle();
    ASSERT_EQ(links->multi().size(), 3);
    EXPECT_TRUE(links->alignButton()->isVisible());
    QAction* top = nullptr;
    QAction* spread = nullptr;
    for (QAction* act : links->alignButton()->menu()->actions()) {
        if (act->text() == QStringLiteral("Aligner en haut")) top = act;
        if (act->text() == QStringLiteral("Répartir horizontalement")) spread = act;
    }
    ASSERT_TRUE(top && spread);
    top->trigger();
    settle();
    EXPECT_EQ(undo->undoText(), QStringLiteral("Déplacer les appareils"));
    l = canvas->layout();
    EXPECT_EQ(l.frames.value(a).top(), l.frames.value(b).top());
    EXPECT_EQ(l.frames.value(b).top(), l.frames.value(c).top());
    ASSERT_TRUE(spread->isEnabled());
    spread->trigger();
    settle();
    l = canvas->layout();
    QList<QRectF> row{l.frames.value(a), l.frames.value(b), l.frames.value(c)};
    // Distribution is judged between neighbours, and a, b, c need not stand in that order from
    // left to right. Boxes spanning 0 to 100, 150 to 250 and 300 to 400, for example, have two
    // equal gaps of 50.
    std::sort(row.begin(), row.end(), [](const QRectF& x, const QRectF& y) { return x.left() < y.left(); });
    EXPECT_NEAR(row[1].left() - row[0].right(), row[2].left() - row[1].right(), 1e-6);

    // Rows: two rows, every box back at its automatic place.
    const int index = links->rowsPicker()->findData(2);
    links->rowsPicker()->setCurrentIndex(index);
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is emitted here.
    emit links->rowsPicker()->activated(index);
    settle();
    EXPECT_EQ(undo->undoText(), QStringLiteral("Rangées du synoptique"));
    EXPECT_EQ(editor.rack().synoptiqueRows, 2);
    EXPECT_FALSE(editor.rack().nodePos.has_value());
    // The window with the legend column and the zone inspector.
    QTest::mouseClick(links->legendToggle(), Qt::LeftButton);
    // Three units inside the zone's top left corner, to hit the zone and not a box within it.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(liveFrame(editor.rack().zones->first(), canvas->layout()).topLeft() + QPointF(3, 3)));
    settle();
    EXPECT_TRUE(links->legendColumn()->isVisible());
    EXPECT_TRUE(inspector->isVisible());
    const QImage shot = links->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    shot.save(QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("synoptique-fenetre.png")));
    const QImage column = inspector->grab().toImage();
    // The grabbed image is measured in device pixels: a column 290 wide gives 580 at a pixel ratio
    // of 2.
    EXPECT_EQ(column.width(), int(290 * column.devicePixelRatio()));
    column.save(QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("synoptique-inspecteur.png")));

    // Undo, step by step.
    struct Step {
        const char* undone;
        std::function<bool(const Rack&)> check;
    };
    // Latest step first. The text is the one expected on the stack before undoing, the check
    // describes the rack afterwards. The three moves are, in this order, the distribution, the
    // alignment and the drag of a; with the alignment undone only a has a stored position, hence
    // the size of 1.
    const Step steps[] = {
        {"Rangées du synoptique", [](const Rack& r) { return !r.synoptiqueRows && r.nodePos.has_value(); }},
        {"Déplacer les appareils", [](const Rack& r) { return r.nodePos.has_value(); }},
        {"Déplacer les appareils", [](const Rack& r) { return r.nodePos.has_value() && r.nodePos->size() == 1; }},
        {"Déplacer les appareils", [](const Rack& r) { return !r.nodePos.has_value(); }},
        {"Appareils de la zone", [&](const Rack& r) { return r.zones->first().deviceIDs == QList<QUuid>{a}; }},
        {"Appareils de la zone", [](const Rack& r) { return r.zones->first().deviceIDs.isEmpty(); }},
        {"Ajouter une zone", [](const Rack& r) { return !r.zones || r.zones->isEmpty(); }},
        {"Câbler", [&](const Rack& r) { return r.cables.size() == cablesBefore + 1; }},
        {"Câbler", [&](const Rack& r) { return r.cables.size() == cablesBefore; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.undone);
        EXPECT_EQ(undo->undoText(), QString::fromUtf8(s.undone));
        undo->undo();
        settle();
        EXPECT_TRUE(s.check(editor.rack()));
        // The view must follow each undo, not just the editor.
        EXPECT_EQ(links->rack(), editor.rack());
    }
    EXPECT_FALSE(inspector->isVisible()); // the zone shown is gone
}

} // namespace
