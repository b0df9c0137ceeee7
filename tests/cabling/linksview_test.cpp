/*
 * Drives LinksView as a user would, through taps, mouse drags, keys, menus and toolbar buttons,
 * and checks the rack that results. The view does not edit the rack itself: it hands a title and a
 * mutation to the fixture, which applies the mutation and shows the rack again with setRack. The
 * recorded titles therefore tell which edits took place and how many. Points are read from the
 * canvas layout and turned into widget positions with toWidget, so the tests depend on the layout
 * in force at that moment.
 */
#include "cabling/linksview.h"

#include "cabling/synoptiquelegend.h"
#include "cabling/zoneinspector.h"
#include "model/links_fixtures.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// A camera with two SDI outputs, a router with SDI inputs and outputs, a monitor with one SDI input.
// The view's edits are applied to the rack and shown again, as the editor does.
struct LinksFixture : ::testing::Test {
    // The model under test. The view is given it at construction and again through setRack, so a
    // test that changes it directly must call setRack itself.
    Rack rack;
    // One entry per edit, in order. Comparing the whole list also proves that a refused action
    // made no edit.
    QStringList titles;
    // Written by the view's callback and not handed back to it; a test that needs the view to know
    // its selection calls setSelection.
    std::optional<QUuid> selection;
    // Declared after the rack, the titles and the selection, so it is destroyed before them; its
    // callbacks write to those members.
    std::unique_ptr<LinksView> view;
    // Copies taken before the rack is filled. They serve for their identifiers and do not follow
    // later edits of the rack.
    Device camera, router, monitor;

    LinksFixture() {
        camera = makeDevice(QStringLiteral("Caméra 1"), {portGroup(Signal::sdi, PortDirection::output, 2, "SDI")});
        camera.spec.category = Category::camera;
        router = makeDevice(QStringLiteral("Grille"), {portGroup(Signal::sdi, PortDirection::input, 2, "In"),
                                                       portGroup(Signal::sdi, PortDirection::output, 2, "Out")});
        router.spec.category = Category::router;
        monitor = makeDevice(QStringLiteral("Moniteur"), {portGroup(Signal::sdi, PortDirection::input, 1, "SDI in")});
        monitor.spec.category = Category::monitor;
        rack.devices = {camera, router, monitor};
        // A fixed row count keeps the boxes in one row, so that positions do not depend on the
        // automatic choice.
        rack.synoptiqueRows = 1;
        view = std::make_unique<LinksView>(
            rack, selection, [this](const std::optional<QUuid>& s) { selection = s; },
            [this](const QString& title, std::function<void(Rack&)> mutation) {
                titles.append(title);
                // The mutation must come before setRack, or the view would go on showing the rack
                // as it was before the edit.
                mutation(rack);
                view->setRack(rack);
            },
            1.0);
        view->resize(1400, 800);
    }
    // The text is the group index, a dot, then the index in the group: the router's inputs are 0.0
    // and 0.1, its outputs 1.0 and 1.1.
    PortRef ref(const Device& d, const char* port) const { return PortRef{d.id, QString::fromLatin1(port)}; }
    // Reads the effect set on the chip, where 1.0 means the signal is shown and 0.35 that it is
    // filtered out. It needs a QGraphicsOpacityEffect on each chip, since the cast gives null for
    // anything else.
    double opacity(Signal s) const {
        return qobject_cast<QGraphicsOpacityEffect*>(view->chip(s)->graphicsEffect())->opacity();
    }
};

// The view is not shown in this test, so isVisible() would be false for everything; isHidden()
// tells whether the column itself was hidden.
TEST_F(LinksFixture, ANewTabShowsEverySignalButPowerAndTheHint) {
    for (Signal s : allCases<Signal>()) {
        SCOPED_TRACE(enumName(s).toStdString());
        EXPECT_EQ(opacity(s), s == Signal::power ? 0.35 : 1.0);
    }
    EXPECT_FALSE(view->legendShown());
    EXPECT_FALSE(view->allPorts());
    EXPECT_TRUE(view->inspector()->parentWidget()->isHidden());
    EXPECT_EQ(view->messageLabel()->text(), LinksView::hint());
    // Two clicks on the same chip switch the signal on and off again, and both the set and the
    // opacity must follow.
    view->chip(Signal::power)->click();
    EXPECT_TRUE(view->signalSet().contains(Signal::power));
    EXPECT_EQ(opacity(Signal::power), 1.0);
    view->chip(Signal::power)->click();
    EXPECT_FALSE(view->signalSet().contains(Signal::power));
    // Without a stored count the picker shows its automatic entry. After that entry the index
    // equals the number of rows, with the singular used for 1.
    rack.synoptiqueRows.reset();
    view->setRack(rack);
    EXPECT_EQ(view->rowsPicker()->currentText(), QStringLiteral("Rangées : auto"));
    EXPECT_EQ(view->rowsPicker()->itemText(2), QStringLiteral("2 rangées"));
    EXPECT_EQ(view->rowsPicker()->itemText(1), QStringLiteral("1 rangée"));
}

// The steps share one view and run in order: each starts from the pending port and the cables left
// by the one before, so they cannot be reordered.
TEST_F(LinksFixture, ClickWiring) {
    struct Step {
        const char* name;
        PortRef port;
        QString message;
        int cables;
        bool pending;
    };
    const QString start = QStringLiteral("Départ : SDI 1. Sélectionnez l'appareil d'arrivée puis son port.");
    // A refusal on the same device also drops the pending start, which is why the next step has to
    // start again. The last step meets a port cabled by the step before it: it names the other end
    // and starts nothing.
    const Step steps[] = {
        {"first click on a free port", ref(camera, "0.0"), start, 0, true},
        {"same device: refused", ref(camera, "0.1"), "Les deux ports sont sur le même appareil", 0, false},
        {"start again", ref(camera, "0.0"), start, 0, true},
        {"click the start again: cancelled", ref(camera, "0.0"), LinksView::hint(), 0, false},
        {"start again", ref(camera, "0.0"), start, 0, true},
        {"second click accepted", ref(router, "0.0"), LinksView::hint(), 1, false},
        {"a cabled port", ref(router, "0.0"),
         "Déjà relié à Caméra 1 (SDI 1). Débranchez-le dans l'inspecteur ou l'onglet Câbles.", 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        view->tap(s.port);
        EXPECT_EQ(view->messageLabel()->text(), s.message);
        EXPECT_EQ(rack.cables.size(), s.cables);
        EXPECT_EQ(view->pending().has_value(), s.pending);
    }
    // The later taps on the router leave the camera selected.
    EXPECT_EQ(selection, camera.id);
    // Seven taps, one edit: starting, cancelling and being refused do not touch the rack.
    EXPECT_EQ(titles, QStringList{"Câbler"});
}

TEST_F(LinksFixture, EscapeGivesUpAClickWiringAndItsMessage) {
    view->show();
    view->activateWindow();
    // Key events depend on the focus, so the test waits until the window is really active before
    // it presses Escape.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->tap(ref(camera, "0.0"));
    ASSERT_TRUE(view->pending());
    EXPECT_TRUE(view->messageLabel()->text().startsWith(QStringLiteral("Départ : SDI 1.")));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->pending());
    EXPECT_EQ(view->messageLabel()->text(), LinksView::hint());
    // The diagram holds its own copy of the pending state for drawing, and it has to be cleared
    // along with the view's.
    EXPECT_FALSE(view->canvas()->diagram().pending);
    // The next click starts a wiring again; nothing was cabled.
    view->tap(ref(router, "0.0"));
    // The port tapped just above is free and became a new start, not the second end of the
    // abandoned wiring.
    EXPECT_TRUE(view->pending());
    EXPECT_TRUE(rack.cables.isEmpty());
    // Without a wiring under way, Escape leaves the message line alone.
    view->tap(ref(router, "0.1"));
    // The second tap was on the same device, so the wiring is already over. The text is kept to
    // check that Escape does not replace it with the hint.
    const QString refusal = view->messageLabel()->text();
    EXPECT_EQ(refusal, QStringLiteral("Les deux ports sont sur le même appareil"));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(view->messageLabel()->text(), refusal);
}

TEST_F(LinksFixture, WireDropsAndUnplugging) {
    // Calls connectPorts directly, without the mouse; the drag itself is tested further down.
    view->connectPorts(ref(camera, "0.1"), ref(monitor, "0.0"));
    EXPECT_EQ(view->message(), QStringLiteral("Relié : Caméra 1 → Moniteur."));
    EXPECT_EQ(rack.cables.size(), 1);
    // The monitor's single input is taken by now. The refusal changes the message but adds no
    // title.
    view->connectPorts(ref(camera, "0.0"), ref(monitor, "0.0"));
    EXPECT_EQ(view->message(), QStringLiteral("Un des deux ports est déjà câblé"));
    EXPECT_EQ(titles, QStringList{"Câbler"});
    // The port's menu unplugs it.
    const LinkLayout l = view->canvas()->layout();
    QMenu* menu = view->canvas()->menuAt(l.ports.value(ref(monitor, "0.0")), view.get());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Débrancher"));
    menu->actions().first()->trigger();
    EXPECT_TRUE(rack.cables.isEmpty());
    EXPECT_EQ(titles.last(), QStringLiteral("Débrancher"));
    // Unplugging also removes the earlier refusal, so the line is back to the hint.
    EXPECT_EQ(view->messageLine(), LinksView::hint());
}

TEST_F(LinksFixture, DraggingABoxStoresItsPlaceAndItsMenuGivesItBack) {
    view->show();
    LinkCanvas* canvas = view->canvas();
    const QRectF box = canvas->layout().frames.value(router.id);
    EXPECT_EQ(canvas->menuAt(box.center(), view.get()), nullptr); // at its automatic place: no menu
    // Grabs the box at the middle of its 230 width and 6 below its top, clear of the port dots on
    // the side edges, where a press would begin a wire.
    const QPoint from = canvas->toWidget(box.topLeft() + QPointF(115, 6));
    const QPoint to = from + QPoint(33, 204);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    // The events are built by hand because QTest::mouseMove takes no buttons, and the canvas has
    // to see the left button held during the move. Button is NoButton, as for any move, while the
    // held button goes in the buttons argument.
    for (QPoint at : {from + QPoint(10, 10), to}) {
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    // Painting is what refreshes drawnLive, so the widget is grabbed to force a repaint. During
    // the drag the moved box alone is drawn live; after the release and a second grab, none is.
    canvas->grab();
    EXPECT_EQ(canvas->drawnLive(), QSet<QUuid>{router.id});
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    canvas->grab();
    EXPECT_TRUE(canvas->drawnLive().isEmpty());
    // The whole drag is one edit, made on release, and not one for each move.
    EXPECT_EQ(titles, QStringList{"Déplacer les appareils"});
    ASSERT_TRUE(rack.nodePos.has_value());
    // The pointer moved by 33 and 204 but the stored move is 30 and 200: places are rounded to a
    // coarser step.
    EXPECT_EQ(rack.nodePos->value(router.id), (Point{box.left() + 30, box.top() + 200}));
    const QRectF placed = canvas->layout().frames.value(router.id);
    QMenu* menu = canvas->menuAt(placed.center(), view.get());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Position automatique"));
    menu->actions().first()->trigger();
    // Giving back the last stored place removes the whole map instead of leaving an empty one.
    EXPECT_FALSE(rack.nodePos.has_value());
    EXPECT_EQ(canvas->layout().frames.value(router.id), box);
}

TEST_F(LinksFixture, DraggingAWireOnTheCanvas) {
    // Nothing is cabled yet, so without this the camera's ports would have no dot to start the
    // wire from.
    view->allPortsToggle()->click();
    view->show();
    LinkCanvas* canvas = view->canvas();
    const LinkLayout l = canvas->layout();
    const QPoint from = canvas->toWidget(l.ports.value(ref(camera, "0.0")));
    const QRectF target = l.frames.value(monitor.id);
    // The drop point is near the top of the box and not on a dot. The canvas must find the
    // monitor's free input by itself.
    const QPoint to = canvas->toWidget(QPointF(target.center().x(), target.top() + 4));
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 0), canvas->mapToGlobal(from + QPoint(30, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QMouseEvent move2(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move2);
    // The wire exists in the canvas state only between the press and the release.
    EXPECT_TRUE(canvas->state().wire.has_value());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    EXPECT_FALSE(canvas->state().wire.has_value());
    ASSERT_EQ(rack.cables.size(), 1);
    EXPECT_EQ(rack.cables.first().to, ref(monitor, "0.0"));
    EXPECT_EQ(view->message(), QStringLiteral("Relié : Caméra 1 → Moniteur."));
}

TEST_F(LinksFixture, AlignMenuFollowsTheMultipleSelection) {
    LinkCanvas* canvas = view->canvas();
    const LinkLayout l = canvas->layout();
    view->show();
    // The view is shown first, since isVisible() is false for any child of a hidden window and the
    // check would prove nothing.
    EXPECT_FALSE(view->alignButton()->isVisible());
    // Shift-clicks on two boxes, then a third.
    for (const Device* d : {&camera, &router}) {
        const QPoint at = canvas->toWidget(l.frames.value(d->id).topLeft() + QPointF(115, 6));
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, at);
    }
    EXPECT_EQ(view->multi().size(), 2);
    EXPECT_TRUE(view->alignButton()->isVisible());
    EXPECT_EQ(view->alignButton()->text(), QStringLiteral("Aligner (2)"));
    // The actions are collected once and checked again after the third click, so the menu has to
    // update its actions in place; rebuilding it would leave these pointers dangling.
    QList<QAction*> distribute;
    for (QAction* a : view->alignButton()->menu()->actions())
        if (a->text().startsWith(QStringLiteral("Répartir"))) distribute.append(a);
    ASSERT_EQ(distribute.size(), 2);
    // With two boxes there is a single gap and nothing to even out, so distributing needs a third.
    EXPECT_FALSE(distribute[0]->isEnabled());
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier,
                      canvas->toWidget(l.frames.value(monitor.id).topLeft() + QPointF(115, 6)));
    EXPECT_EQ(view->alignButton()->text(), QStringLiteral("Aligner (3)"));
    EXPECT_TRUE(distribute[0]->isEnabled());
    // Aligning the three boxes counts as one edit, under the same title as a drag.
    view->align(Align::top);
    EXPECT_EQ(titles, QStringList{"Déplacer les appareils"});
    // A click on the background empties the selection.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(5, canvas->height() - 5));
    EXPECT_TRUE(view->multi().isEmpty());
    EXPECT_FALSE(view->alignButton()->isVisible());
}

TEST_F(LinksFixture, ZonesThroughTheToolbarAndTheInspector) {
    view->zoneButton()->click();
    ASSERT_TRUE(rack.zones.has_value());
    ASSERT_EQ(rack.zones->size(), 1);
    // A new zone is selected at once, which is what opens the inspector column.
    EXPECT_EQ(view->zoneID(), rack.zones->first().id);
    EXPECT_FALSE(view->inspector()->parentWidget()->isHidden());
    EXPECT_EQ(view->inspector()->nameField()->text(), QStringLiteral("Zone 1"));
    view->inspector()->deviceToggle(camera.id)->click();
    EXPECT_EQ(rack.zones->first().deviceIDs, QList<QUuid>{camera.id});
    // Giving the zone a device makes its position automatic, and the heading has to say so.
    EXPECT_EQ(view->inspector()->positionHeading()->text(), QStringLiteral("POSITION (AUTOMATIQUE)"));
    view->inspector()->duplicateButton()->click();
    EXPECT_EQ(rack.zones->size(), 2);
    // The copy becomes the zone shown, so the delete below removes the copy and leaves the first
    // zone in place.
    EXPECT_EQ(view->zoneID(), rack.zones->at(1).id);
    view->inspector()->deleteButton()->click();
    EXPECT_EQ(rack.zones->size(), 1);
    EXPECT_FALSE(view->zoneID().has_value());
    EXPECT_TRUE(view->inspector()->parentWidget()->isHidden());
    EXPECT_EQ(titles, (QStringList{"Ajouter une zone", "Appareils de la zone", "Dupliquer la zone", "Supprimer la zone"}));
    // Undoing the addition of the zone shown removes the column; the identifier stays.
    view->zoneButton()->click();
    const QUuid shown = *view->zoneID();
    // Changes the rack without going through the edit callback, as an undo outside the view would,
    // then shows it again.
    rack.zones->removeLast();
    view->setRack(rack);
    EXPECT_TRUE(view->inspector()->parentWidget()->isHidden());
    EXPECT_EQ(view->zoneID(), shown);
}

// A show with hundreds of zones: every one is drawn where it lies, listed in the legend (which
// scrolls), and one added last is drawn too; past the cap the message line says what is left out.
TEST_F(LinksFixture, EveryZoneIsDrawnAndListedUpToTheCapThatTheTabNames) {
    // Twenty columns 70 apart and twenty rows 50 apart, with zones of 60 by 40, so no two overlap
    // and each pixel belongs to one zone at most.
    QList<SynoptiqueZone> zones;
    for (int i = 0; i < 400; ++i) {
        SynoptiqueZone z;
        z.name = QStringLiteral("Zone %1").arg(i + 1);
        z.x = 20 + 70 * (i % 20);
        z.y = 400 + 50 * (i / 20);
        z.w = 60;
        z.h = 40;
        // No border and full opacity, so that a pixel inside the zone has exactly the fill colour.
        z.border = SynoptiqueZone::Border::none;
        z.fillOpacity = 1;
        // Index 249 is column 9, row 12, so x = 20 + 630 = 650 and y = 400 + 600 = 1000. It is the
        // one zone with this colour.
        z.fillHex = i == 249 ? 0xFF00FF : 0x204060;
        zones.append(z);
    }
    rack.zones = zones;
    view->setRack(rack);
    view->resize(1400, 800);
    view->show();
    view->legendToggle()->click();
    // Lets the pending layout events run, so that the legend has its final geometry before it is
    // measured.
    QApplication::processEvents();
    LinkCanvas* canvas = view->canvas();
    ASSERT_EQ(canvas->layout().zoneFrames.size(), 400);
    // The 250th zone's fill, on screen.
    const SynoptiqueZone& late = rack.zones->at(249);
    view->scrollArea()->ensureVisible(canvas->toWidget(QPointF(late.x + 30, late.y + 20)).x(),
                                      canvas->toWidget(QPointF(late.x + 30, late.y + 20)).y());
    QApplication::processEvents();
    const QImage shown = canvas->grab().toImage();
    const QColor middle = shown.pixelColor(canvas->toWidget(QPointF(late.x + 30, late.y + 30)));
    EXPECT_EQ(middle, QColor(0xFF, 0x00, 0xFF)) << middle.name().toStdString();
    // Listed: every named zone, the legend scrolling within its column without cutting its last
    // lines.
    int listed = 0;
    // Legend items without a signal are the zones; the others explain the signal colours.
    for (const LegendItem& item : Legend::items(view->legend()->rack()))
        if (!item.signal) ++listed;
    EXPECT_EQ(listed, 400);
    EXPECT_GT(view->legendScroll()->verticalScrollBar()->maximum(), 0);
    // The legend is at least as tall as its text needs at this width, so what does not fit the
    // column is reached by scrolling and not cut off.
    EXPECT_GE(view->legend()->height(), view->legend()->heightForWidth(view->legend()->width()));
    EXPECT_LE(view->legendScroll()->geometry().bottom(), view->legendColumn()->height());
    EXPECT_EQ(view->messageLabel()->text(), LinksView::hint());
    // A zone added last is drawn on top of the others.
    view->zoneButton()->click();
    ASSERT_EQ(rack.zones->size(), 401);
    ASSERT_EQ(canvas->layout().zoneFrames.size(), 401);
    const QRectF added = canvas->layout().zoneFrames.last();
    // Hit testing returns the zone on top. A point 3 inside the corner avoids depending on how the
    // exact edge is treated.
    const Diagram::Hit hit =
        Diagram::hitTest(canvas->diagram(), canvas->layout(), canvas->state(), added.topLeft() + QPointF(3, 3));
    EXPECT_EQ(hit.id, rack.zones->last().id);
    // Beyond the cap, the tab names what it leaves out.
    while (rack.zones->size() <= LinkLayout::kMaxZonesDrawn) rack.zones->append(rack.zones->first());
    view->setRack(rack);
    // The rack keeps its zones; the cap limits only the frames. The message gives the full number,
    // taken from the rack.
    EXPECT_EQ(canvas->layout().zoneFrames.size(), LinkLayout::kMaxZonesDrawn);
    EXPECT_TRUE(view->messageLabel()->text().endsWith(LinksView::cappedText(int(rack.zones->size()))))
        << view->messageLabel()->text().toStdString();
    // Thousands are separated by U+202F, the narrow no-break space: it is inserted after the first
    // digit of 1001.
    EXPECT_TRUE(LinksView::cappedText(1001).contains(QStringLiteral("1001").insert(1, QChar(0x202F))));
}

TEST_F(LinksFixture, RowsAndSelectingTwiceDeselects) {
    view->rowsPicker()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand.
    emit view->rowsPicker()->activated(2);
    EXPECT_EQ(rack.synoptiqueRows, 2);
    EXPECT_EQ(titles.last(), QStringLiteral("Rangées du synoptique"));
    view->show();
    LinkCanvas* canvas = view->canvas();
    // The position is read after the change to two rows, as the boxes have moved.
    const QPoint at = canvas->toWidget(canvas->layout().frames.value(router.id).topLeft() + QPointF(115, 6));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    EXPECT_EQ(selection, router.id);
    // Hands the selection back as the editor would; the second click deselects only because the
    // view knows the router is selected.
    view->setSelection(selection);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(canvas->layout().frames.value(router.id).topLeft() +
                                                                   QPointF(115, 6)));
    EXPECT_FALSE(selection.has_value());
    // Another rack clears a pending click wiring.
    view->tap(ref(camera, "0.0"));
    ASSERT_TRUE(view->pending().has_value());
    Rack other = rack;
    // The contents are identical and only the identifier differs, which is enough for the view to
    // treat it as another rack.
    other.id = QUuid::createUuid();
    view->setRack(other);
    EXPECT_FALSE(view->pending().has_value());
}

} // namespace
} // namespace zr
