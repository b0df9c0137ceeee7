/*
 * Exercises the note editor opened from a RackView, with the fixture acting as the owner of the
 * rack. An edit arrives at onNotes as a title and a function; the fixture records the title,
 * applies the function to its own rack and gives the result back with setRack(). The tests then
 * compare three things: the titles, the fixture's rack and what the open editor shows.
 */
#include "elevation/noteeditor.h"

#include "elevation/rackview.h"
#include "support.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

class NoteEditorTest : public ::testing::Test {
protected:
    PhotoBank bank;
    Rack rack;
    QStringList titles;
    std::unique_ptr<RackView> view;
    RackNote postit = RackNote::postit(false);
    RackNote arrow = RackNote::arrow(false);

    void SetUp() override {
        rack.units = 12;
        arrow.text = QStringLiteral("Sortie");
        // The order matters to the tests: the post-it is note 0, and a copy made later is note 2.
        rack.annotations = QList<RackNote>{postit, arrow};
        RackDrawing d;
        d.rack = rack;
        d.photos = &bank.pictures;
        d.onNotes = [this](const QString& title, std::function<void(Rack&)> change) {
            titles.append(title);
            // The drawing has its own copy of the rack, so the change is made here first and then
            // handed to the view. This happens while the editor is open, within the very keystroke
            // or click that caused it.
            change(rack);
            view->setRack(rack);
        };
        view = std::make_unique<RackView>(d);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Takes fractions of the drawing's size, so a place stays valid if the rack's dimensions
    // change.
    QPoint point(double fx, double fy) const {
        const QSizeF s = view->drawing().size();
        return QPointF(fx * s.width(), fy * s.height()).toPoint();
    }

    // The result may be null when no editor opened, so the tests assert on it before using it.
    NoteEditor* openOn(QPoint at) {
        QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, at);
        return view->noteEditor();
    }

    // Takes the first label found among the editor's children as its heading, and needs at least
    // one.
    static QString title(NoteEditor* e) { return e->findChild<QLabel*>()->text(); }
};

} // namespace

TEST_F(NoteEditorTest, ADoubleClickOpensTheEditorOfAPostitOrAnArrow) {
    NoteEditor* e = openOn(point(0.5, 0.45));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(view->editingNote(), postit.id);
    EXPECT_EQ(title(e), QStringLiteral("Post-it"));
    EXPECT_EQ(e->textField()->placeholderText(), QStringLiteral("Texte"));
    EXPECT_EQ(e->textField()->toPlainText(), QStringLiteral("Attention"));
    EXPECT_EQ(e->textField()->width(), 240);
    EXPECT_EQ(e->swatches().size(), 8);
    EXPECT_TRUE(e->swatches()[0]->chosen()); // the preset's yellow
    save(e->grab().toImage(), QStringLiteral("note-editor"));
    e->close();
    EXPECT_EQ(view->editingNote(), std::nullopt);

    // The arrow's caption opens the arrow's editor.
    const QSizeF size = view->drawing().size();
    const QRectF caption = Annotations::captionRect(arrow, size, 1, view.get());
    e = openOn(caption.center().toPoint());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(title(e), QString::fromUtf8("Flèche"));
    EXPECT_EQ(e->textField()->placeholderText(), QStringLiteral("Légende (facultative)"));
    e->close();
    // Opening and closing both editors without an edit reports no change.
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(NoteEditorTest, EveryKeystrokeAndEverySwatchIsAChangeOfItsOwn) {
    NoteEditor* e = openOn(point(0.5, 0.45));
    ASSERT_NE(e, nullptr);
    e->textField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(e->textField(), "abc");
    EXPECT_EQ(titles,
              (QStringList{"Texte de l'annotation", "Texte de l'annotation", "Texte de l'annotation"}));
    EXPECT_EQ((*rack.annotations)[0].text, QStringLiteral("Attentionabc"));
    // The text shown stays the one typed, the cursor where it was.
    EXPECT_EQ(e->textField()->toPlainText(), QStringLiteral("Attentionabc"));
    // "Attention" has 9 characters and 3 were typed, so the cursor stands at 12. It would be
    // elsewhere if giving the rack back reset the field.
    EXPECT_EQ(e->textField()->textCursor().position(), 12);

    titles.clear();
    // Choosing the current colour is still reported, hence two titles below for one visible
    // change.
    QTest::mouseClick(e->swatches()[0], Qt::LeftButton); // the colour it already has
    QTest::mouseClick(e->swatches()[4], Qt::LeftButton);
    EXPECT_EQ(titles, (QStringList{"Couleur de l'annotation", "Couleur de l'annotation"}));
    EXPECT_EQ((*rack.annotations)[0].hex, 0x32D974u);
    EXPECT_TRUE(e->swatches()[4]->chosen());
    EXPECT_FALSE(e->swatches()[0]->chosen());
}

TEST_F(NoteEditorTest, DuplicateKeepsTheEditorOpenAndDeleteClosesIt) {
    NoteEditor* e = openOn(point(0.5, 0.45));
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e->duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(titles, QStringList{"Dupliquer l'annotation"});
    ASSERT_EQ(rack.annotations->size(), 3);
    EXPECT_EQ((*rack.annotations)[2].text, QStringLiteral("Attention"));
    // The copy is set off from the original, lower than the 0.45 at which that one was
    // double-clicked.
    EXPECT_DOUBLE_EQ((*rack.annotations)[2].y, 0.49);
    EXPECT_TRUE(e->isVisible());

    // Deleting the note may destroy the editor, which would leave `e` dangling. The guard turns
    // null in that case, and the check below accepts a destroyed editor as well as a hidden one.
    QPointer<NoteEditor> guard(e);
    QTest::mouseClick(e->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(titles.last(), QStringLiteral("Supprimer l'annotation"));
    EXPECT_EQ(rack.annotations->size(), 2);
    EXPECT_EQ(view->editingNote(), std::nullopt);
    EXPECT_TRUE(!guard || !guard->isVisible());
}

TEST_F(NoteEditorTest, ANoteGoneMeanwhileShowsAnEmptyText) {
    NoteEditor* e = openOn(point(0.5, 0.45));
    ASSERT_NE(e, nullptr);
    // Removes the post-it being edited behind the editor's back, as a change made elsewhere would.
    rack.annotations->removeFirst();
    view->setRack(rack);
    EXPECT_TRUE(e->textField()->toPlainText().isEmpty());
    // The whole rack is compared, so a letter landing in the remaining arrow would show too.
    const Rack before = rack;
    QTest::keyClicks(e->textField(), "x");
    EXPECT_EQ(rack, before); // the change finds no note and does nothing
    e->close();
}
