/*
 * Tests notes on the rack at three levels: the pure functions that copy, change and measure them,
 * the rendered picture, and mouse and menu gestures on a live view. The Annotations functions
 * return a change that is then applied to a rack, and the view hands such changes to the onNotes
 * callback. The fixture plays the window's part: it applies the change to its own rack and gives
 * that rack back to the view, so a gesture can be judged by the stored note and the recorded
 * titles.
 */
#include "elevation/annotations.h"

#include "elevation/rackview.h"
#include "support.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// Coordinates are fractions of the drawing's size. (x, y) is the centre of a post-it or the tail
// of an arrow, and (x2, y2) is the arrow's tip.
RackNote note(RackNote::Kind kind, double x, double y, double x2 = 0.7, double y2 = 0.5,
              QString text = "Note") {
    RackNote n;
    n.kind = kind;
    n.x = x;
    n.y = y;
    n.x2 = x2;
    n.y2 = y2;
    n.text = std::move(text);
    return n;
}

// The editor window in miniature: applies each edit to its rack and hands the rack back to the view.
class NotesTest : public ::testing::Test {
protected:
    PhotoBank bank;
    Rack rack;
    // One title is appended per edit, so the list's size tells how many edits a gesture made.
    QStringList titles;
    QList<std::optional<QUuid>> selected;
    // Declared after the bank because the drawing keeps a pointer to the bank's pictures: members
    // are destroyed in reverse order, so the view goes first.
    std::unique_ptr<RackView> view;
    Device device = mount(spec("Marque", "Boîtier", FaceStyle::server, 4, 300), "Serveur", 0, 5);

    // No note list is created here. A test fills rack.annotations before calling show(), which
    // hands the rack to the drawing.
    void SetUp() override {
        rack.units = 12;
        rack.devices = {device};
    }

    void show(bool editable = true, bool rear = false) {
        RackDrawing d;
        d.rack = rack;
        d.rearView = rear;
        d.photos = &bank.pictures;
        d.onSelect = [this](const std::optional<QUuid>& id) { selected.append(id); };
        // The presence of onNotes is what makes the notes editable; without it the same view is
        // read only.
        if (editable)
            d.onNotes = [this](const QString& title, std::function<void(Rack&)> change) {
                titles.append(title);
                // The rack is changed before it is handed to the view, so stored() and the view
                // hold the same notes once the callback returns.
                change(rack);
                view->setRack(rack);
            };
        view = std::make_unique<RackView>(d);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    QSizeF size() const { return view->drawing().size(); }
    // toPoint() rounds to whole pixels. Tests that compare a dropped position therefore start from
    // the rounded point and not from the fraction.
    QPoint point(double fx, double fy) const {
        return QPointF(fx * size().width(), fy * size().height()).toPoint();
    }
    // Dereferences the optional list, so the rack must have one with more than `i` notes.
    const RackNote& stored(int i = 0) const { return (*rack.annotations)[i]; }

    // Sends the moves in quarters of the way, each rounded to a whole pixel: a distance of 5 gives
    // offsets 1, 3, 4 and 5. The last move always lies on `to`, where the button is released.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(view.get(), from + (to - from) * i / 4);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
    }
};

} // namespace

TEST(Annotations, DuplicatesLieFurtherRightAndLowerCappedAtTheEdge) {
    struct Case {
        double x;
        double expected;
    };
    // The shift is 0.04 and the cap works on the upper side alone: 0.98 becomes 1.02 and is cut to
    // 1, while -0.3 becomes -0.26 and stays outside the drawing.
    for (const Case& c : {Case{0.5, 0.54}, Case{0.98, 1}, Case{1.5, 1}, Case{-0.3, -0.26}}) {
        SCOPED_TRACE(c.x);
        const RackNote n = note(RackNote::Kind::arrow, c.x, c.x, c.x, c.x);
        const RackNote copy = Annotations::duplicate(n);
        EXPECT_NE(copy.id, n.id);
        EXPECT_DOUBLE_EQ(copy.x, c.expected);
        EXPECT_DOUBLE_EQ(copy.y, c.expected);
        EXPECT_DOUBLE_EQ(copy.x2, c.expected);
        EXPECT_DOUBLE_EQ(copy.y2, c.expected);
        EXPECT_EQ(copy.kind, n.kind);
        EXPECT_EQ(copy.text, n.text);
    }
    EXPECT_EQ(Annotations::clampUnit(-0.2), 0);
    EXPECT_EQ(Annotations::clampUnit(1.4), 1);
    EXPECT_EQ(Annotations::clampUnit(0.3), 0.3);
}

TEST(Annotations, ChangesActOnTheFirstNoteWithTheIdAndNeverCreateTheList) {
    RackNote a = note(RackNote::Kind::postit, 0.1, 0.1);
    // A second note with the same id shows whether a change stops at the first match; `other` sits
    // between them so that the two are not neighbours.
    RackNote twin = note(RackNote::Kind::postit, 0.9, 0.9);
    twin.id = a.id;
    const RackNote other = note(RackNote::Kind::arrow, 0.2, 0.2);
    Rack rack;
    rack.annotations = QList<RackNote>{a, other, twin};

    RackNote moved = a;
    moved.x = 0.5;
    Annotations::replacing(moved)(rack);
    EXPECT_EQ((*rack.annotations)[0].x, 0.5);
    EXPECT_EQ((*rack.annotations)[2].x, 0.9);
    Annotations::settingText(a.id, "Fragile")(rack);
    Annotations::settingColour(a.id, 0x32D974)(rack);
    EXPECT_EQ((*rack.annotations)[0].text, QStringLiteral("Fragile"));
    EXPECT_EQ((*rack.annotations)[0].hex, 0x32D974u);
    EXPECT_EQ((*rack.annotations)[2].text, QStringLiteral("Note"));

    // Neither a fresh id nor a new note is in the list, and both changes must then leave the whole
    // rack equal to this copy.
    const Rack before = rack;
    Annotations::settingText(QUuid::createUuid(), "x")(rack);
    Annotations::replacing(note(RackNote::Kind::postit, 0, 0))(rack);
    EXPECT_EQ(rack, before);

    // Deletion differs from the changes above: it removes every note with the id. Both `a` and
    // `twin` go, and `other` alone is left.
    Annotations::deleting(a.id)(rack);
    EXPECT_EQ(*rack.annotations, QList<RackNote>{other});

    // This rack's optional list is unset. Appending does not create it, so a caller that wants to
    // add a first note has to set the list beforehand.
    Rack none;
    Annotations::appending(RackNote::postit(false))(none);
    Annotations::deleting(a.id)(none);
    EXPECT_FALSE(none.annotations);
}

TEST(Annotations, APostitIsAFixedWidthAndGrowsWithItsWrappedText) {
    // Handed to the measuring functions as their device; nothing is painted on it in this test.
    QImage device(10, 10, QImage::Format_ARGB32);
    const QSizeF size(1000, 500);
    const RackNote empty = note(RackNote::Kind::postit, 0.5, 0.5, 0, 0, QString());
    const RackNote word = note(RackNote::Kind::postit, 0.5, 0.5, 0, 0, "Attention");
    const RackNote longText =
        note(RackNote::Kind::postit, 0.5, 0.5, 0, 0,
             "Ne pas couper le bandeau secteur pendant le spectacle, il alimente la régie.");
    const QRectF e = Annotations::postitRect(empty, size, 1, &device);
    const QRectF w = Annotations::postitRect(word, size, 1, &device);
    const QRectF l = Annotations::postitRect(longText, size, 1, &device);
    // The width ignores the text and follows the scale alone: 190 at scale 1, 380 at scale 2.
    EXPECT_DOUBLE_EQ(e.width(), 190);
    EXPECT_DOUBLE_EQ(l.width(), 190);
    EXPECT_DOUBLE_EQ(e.height(), w.height()); // an empty note keeps one line
    EXPECT_GT(l.height(), 2.5 * w.height() - 16);
    EXPECT_EQ(l.center(), QPointF(500, 250)); // grows both ways from its centre
    EXPECT_DOUBLE_EQ(Annotations::postitRect(word, size, 2, &device).width(), 380);

    // A caption sits above the tail; an empty caption is no caption, a space is one.
    const RackNote arrow = note(RackNote::Kind::arrow, 0.2, 0.4, 0.5, 0.5, " ");
    const QRectF c = Annotations::captionRect(arrow, size, 1, &device);
    EXPECT_FALSE(c.isEmpty());
    EXPECT_DOUBLE_EQ(c.center().x(), 200);
    // The tail lies at (0.2 × 1000, 0.4 × 500) = (200, 200), and the caption's centre is 14 above
    // it at scale 1.
    EXPECT_DOUBLE_EQ(c.center().y(), 200 - 14);
    EXPECT_TRUE(
        Annotations::captionRect(note(RackNote::Kind::arrow, 0.2, 0.4, 0.5, 0.5, ""), size, 1, &device)
            .isEmpty());
}

TEST(Annotations, PostitsAndArrowsOnBothFacesAreInTheExportedPicture) {
    const Rack base = demoRack();
    Rack rack = base;
    RackNote warn = RackNote::postit(false);
    RackNote tip = RackNote::arrow(false);
    tip.text = QStringLiteral("Sortie programme");
    RackNote longNote = note(RackNote::Kind::postit, 0.78, 0.78, 0, 0,
                             "Câbles fibre à enrouler avant fermeture du flight-case");
    longNote.hex = 0x2AD4F5;
    RackNote back = RackNote::postit(true);
    back.text = QStringLiteral("Secteur 32 A");
    back.x = 0.75;
    back.y = 0.12;
    RackNote backArrow = RackNote::arrow(true);
    backArrow.x = 0.62;
    backArrow.y = 0.2;
    backArrow.x2 = 0.7;
    backArrow.y2 = 0.08;
    // With both ends at (0.1, 0.9) the arrow has no direction to point its head in, a case the
    // drawing code has to get through.
    RackNote zero = note(RackNote::Kind::arrow, 0.1, 0.9, 0.1, 0.9, QString()); // tip on its tail
    rack.annotations = QList<RackNote>{warn, tip, longNote, back, backArrow, zero};

    PhotoBank bank;
    for (bool rear : {false, true}) {
        SCOPED_TRACE(rear);
        RackDrawing with;
        with.rack = rack;
        with.rearView = rear;
        with.photos = &bank.pictures;
        // Copied from the other drawing so that the rack is the one difference, and any change in
        // the picture comes from the notes.
        RackDrawing without = with;
        without.rack = base;
        const QImage a = render(with, DrawStyle::dark(), 2);
        // One differing pixel is enough to pass, so this does not tell which notes were drawn; the
        // saved pictures show that.
        EXPECT_NE(a, render(without, DrawStyle::dark(), 2));
        save(a, rear ? QStringLiteral("notes-rear") : QStringLiteral("notes-front"));
    }
    // The editor's drawing adds the arrows' end handles.
    RackDrawing editing;
    editing.rack = rack;
    editing.photos = &bank.pictures;
    // The callback does nothing, as being set is all it takes for the drawing to count as
    // editable.
    editing.onNotes = [](const QString&, std::function<void(Rack&)>) {};
    save(render(editing, DrawStyle::light(), 2), QStringLiteral("notes-front-editable-light"));
}

TEST_F(NotesTest, AReadOnlyLayerLetsClicksThroughToTheDevice) {
    rack.annotations = QList<RackNote>{note(RackNote::Kind::postit, 0.5, 0.45, 0, 0, "Attention")};
    show(false);
    const QPoint centre = point(0.5, 0.45);
    // Makes sure the device really lies under the note's centre; otherwise the click below would
    // have nothing to select.
    ASSERT_TRUE(view->drawing().metrics.deviceRect(rack, device, false).contains(centre));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0], device.id);
    // The same gesture that moves a note in an editable view must leave no title and no new
    // position here.
    drag(centre, centre + QPoint(60, 0));
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_EQ(stored().x, 0.5);
}

TEST_F(NotesTest, DraggingAPostitMovesItsCentreUnderThePointerInOneStep) {
    rack.annotations = QList<RackNote>{note(RackNote::Kind::postit, 0.5, 0.45, 0, 0, "Attention")};
    show();
    // Grabbed near its corner and moved by 5 points: its centre jumps under the pointer.
    const QRectF r = Annotations::postitRect(stored(), size(), 1, view.get());
    // The offset within the note is not kept during a drag. With the left edge at L and a width of
    // 190, the grab is at L + 4 and the centre goes from L + 95 to L + 9, so a move of 5 to the
    // right shifts the note about 86 to the left.
    const QPoint corner = (r.topLeft() + QPointF(4, 4)).toPoint();
    drag(corner, corner + QPoint(5, 0));
    // Four move events give one title: the edit is made once, on release, and the note under way
    // is held in liveNotes, which must be empty again afterwards.
    ASSERT_EQ(titles, QStringList{"Déplacer l'annotation"});
    EXPECT_NEAR(stored().x * size().width(), corner.x() + 5, 0.01);
    EXPECT_NEAR(stored().y * size().height(), corner.y(), 0.01);
    EXPECT_TRUE(view->state().liveNotes.isEmpty());

    // Beyond the right edge and the top edge: kept on the edge.
    drag(point(stored().x, stored().y), QPoint(int(size().width()) + 80, -40));
    // The pointer ended 80 past the right edge and 40 above the top, so both fractions are
    // clamped, to 1 and to 0.
    EXPECT_EQ(stored().x, 1);
    EXPECT_EQ(stored().y, 0);
    EXPECT_EQ(titles.size(), 2);

    // Under 3 points it is no drag, and nothing reaches the device below.
    const RackNote before = stored();
    // The note now sits at (1, 0), so the first gesture has neither travel nor the note's centre
    // under it. The second starts 10 points in from that centre and travels 2, which is below the
    // threshold.
    drag(point(0.5, 0.45), point(0.5, 0.45));
    drag(point(1, 0) + QPoint(-10, 10), point(1, 0) + QPoint(-8, 10));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(titles.size(), 2);
}

TEST_F(NotesTest, DraggingAnEndHandleMovesThatEndOnly) {
    rack.annotations = QList<RackNote>{note(RackNote::Kind::arrow, 0.3, 0.3, 0.6, 0.4, QString())};
    show();
    const QPoint tip = point(0.6, 0.4);
    // Grabbed a little outside the handle's disc.
    drag(tip + QPoint(11, 0), point(0.3, 0.3) + QPoint(11, 0));
    ASSERT_EQ(titles, QStringList{"Déplacer la flèche"});
    EXPECT_EQ(stored().x, 0.3);
    EXPECT_EQ(stored().y, 0.3);
    // The tip takes the pointer's position, not the pointer's less the grab offset: grabbed 11 to
    // the right of the handle's centre, it ends 11 to the right of the tail.
    EXPECT_NEAR(stored().x2 * size().width(), point(0.3, 0.3).x() + 11, 0.01);
    // A 1-point move of a handle is no drag.
    drag(point(0.3, 0.3), point(0.3, 0.3) + QPoint(1, 0));
    EXPECT_EQ(titles.size(), 1);
}

TEST_F(NotesTest, TheContextMenuEditsDuplicatesAndDeletes) {
    RackNote n = note(RackNote::Kind::postit, 0.5, 0.3, 0, 0, "Attention");
    rack.annotations = QList<RackNote>{n};
    show();
    // The event is sent straight to the view, and the menu is then looked up as its child.
    // findChild returns a single match, so each menu must be deleted before the next is opened, or
    // the old one could be found again.
    auto menuAt = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view.get(), &event);
        QMenu* menu = view->findChild<QMenu*>();
        return menu;
    };
    QMenu* menu = menuAt(point(0.5, 0.3));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("Modifier…"), "Dupliquer", "—", "Supprimer"}));
    menu->actions()[1]->trigger();
    delete menu;
    ASSERT_EQ(rack.annotations->size(), 2);
    EXPECT_EQ(titles, QStringList{"Dupliquer l'annotation"});
    // The duplicate's centre is 0.04 on from (0.5, 0.3) both ways, at (0.54, 0.34), where the last
    // menu is opened.
    EXPECT_DOUBLE_EQ(stored(1).x, 0.54);

    menu = menuAt(point(0.5, 0.3));
    menu->actions()[0]->trigger();
    delete menu;
    ASSERT_NE(view->noteEditor(), nullptr);
    EXPECT_EQ(view->editingNote(), n.id);

    // Deleting the other note from its menu also closes the open editor.
    menu = menuAt(point(0.54, 0.34));
    menu->actions()[3]->trigger();
    delete menu;
    EXPECT_EQ(titles.last(), QStringLiteral("Supprimer l'annotation"));
    EXPECT_EQ(rack.annotations->size(), 1);
    EXPECT_EQ(view->editingNote(), std::nullopt);
}
