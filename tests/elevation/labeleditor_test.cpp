/*
 * Drives the device name editor through mouse and key events on a shown RackView and checks what
 * comes back through the drawing's callbacks. open() builds the view around the fixture's one
 * device, and has to run before the other helpers, which reach the editor through that view. The
 * callbacks only record into `labels` and `selected`; neither changes the device, so its stored
 * name stays the same however often an edit is committed.
 */
#include "elevation/labeleditor.h"

#include "elevation/rackview.h"
#include "support.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

struct Label {
    QUuid id;
    QString name;
    std::optional<quint32> hex;
};

class LabelEditorTest : public ::testing::Test {
protected:
    PhotoBank bank;
    QList<Label> labels;
    QList<std::optional<QUuid>> selected;
    Device device = mount(spec("Blackmagic", "ATEM", FaceStyle::switcher, 2, 300), "Mélangeur", 0, 3);
    std::unique_ptr<RackView> view;

    void open(bool withLabel = true, std::optional<quint32> hex = std::nullopt) {
        // Set before the device is copied into the drawing. The device keeps its id from one
        // open() to the next, so reports can be compared with device.id.
        device.labelHex = hex;
        RackDrawing d;
        d.rack.units = 6;
        d.rack.devices = {device};
        d.photos = &bank.pictures;
        d.onSelect = [this](const std::optional<QUuid>& id) { selected.append(id); };
        if (withLabel)
            d.onLabel = [this](const QUuid& id, const QString& name, const std::optional<quint32>& h) {
                labels.append(Label{id, name, h});
            };
        view = std::make_unique<RackView>(d);
        view->show();
        view->activateWindow();
        // The tests check keyboard focus, which Qt gives to a field only in the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }

    // Asks the layout for the label's place instead of fixing coordinates, so the clicks follow
    // the drawing's metrics and style. Needs at least one device in the rack.
    QPoint labelCentre() {
        const QList<DeviceLayout> l = Elevation::layout(view->drawing(), view->drawStyle(), view.get());
        return l.front().label.center().toPoint();
    }

    // The single click goes first, as with a real mouse, so a selection is reported before the
    // editor opens.
    void doubleClickLabel() {
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, labelCentre());
        QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, labelCentre());
    }

    LabelEditor* editor() { return view->labelEditor(); }
    // Typed key by key when it can be; texts with accents or tabs are inserted as typed.
    void type(const QString& text) {
        // Selecting everything makes the new text replace the draft. An empty `text` sends no key
        // and leaves the old draft in place.
        editor()->field()->selectAll();
        bool plain = true;
        for (QChar c : text)
            plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
        if (plain)
            QTest::keyClicks(editor()->field(), text);
        else
            editor()->field()->insert(text);
    }
    void key(Qt::Key k) { QTest::keyClick(editor()->field(), k); }
    // A value that no swatch has clicks nothing, and the test goes on without an error.
    void pick(quint32 hex) {
        for (SwatchButton* b : editor()->swatches())
            if (b->hex() == hex) QTest::mouseClick(b, Qt::LeftButton);
    }
};

} // namespace

TEST_F(LabelEditorTest, ADoubleClickOnTheNameOpensTheEditorWithTheNameAndFocus) {
    open();
    doubleClickLabel();
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->draft(), QStringLiteral("Mélangeur"));
    EXPECT_TRUE(editor()->field()->hasFocus());
    EXPECT_EQ(view->state().editing, device.id);
    EXPECT_EQ(selected.size(), 1); // the first click still selects
    // The white swatch stands for no colour and is the one marked.
    EXPECT_TRUE(editor()->swatches().front()->chosen());
    EXPECT_EQ(editor()->swatches().size(), 9);
    pick(0xFFD60A);
    save(view->grab().toImage(), QStringLiteral("label-editor-open"));
}

TEST_F(LabelEditorTest, ReturnCommitsTheTrimmedNameAndEscapeDropsIt) {
    open();
    doubleClickLabel();
    // The tab and the accent send this text through insert(), so the blanks at both ends reach the
    // field and the trimming happens on commit.
    type("  Mélangeur B \t");
    key(Qt::Key_Return);
    EXPECT_FALSE(editor()->isVisible());
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].id, device.id);
    EXPECT_EQ(labels[0].name, QStringLiteral("Mélangeur B"));
    EXPECT_EQ(labels[0].hex, std::nullopt);

    // The callback stored nothing, so this second edit starts from the device's first name, not
    // from "Mélangeur B".
    doubleClickLabel();
    type("Autre nom");
    pick(0xFF9F0A);
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_EQ(labels.size(), 1);
    // Reopening shows the stored name again.
    doubleClickLabel();
    EXPECT_EQ(editor()->draft(), QStringLiteral("Mélangeur"));
    key(Qt::Key_Escape);
}

TEST_F(LabelEditorTest, ColoursAreReportedAndNothingIsWhenNothingChanged) {
    struct Case {
        const char* name;
        std::optional<quint32> stored;
        // No value leaves the name alone; an empty string is a name that was wiped out.
        std::optional<QString> typed;
        std::optional<quint32> swatch;
        bool reported;
        std::optional<quint32> hex;
    };
    const Case cases[] = {
        {"orange without touching the name", std::nullopt, std::nullopt, 0xFF9F0A, true, 0xFF9F0A},
        {"white on a yellow label clears it", 0xFFD60A, std::nullopt, 0xFFFFFF, true, std::nullopt},
        {"nothing changed", 0xFFD60A, std::nullopt, std::nullopt, false, std::nullopt},
        {"an empty name reports nothing, not even the colour", std::nullopt, QString(), 0xFF453A, false,
         std::nullopt},
        {"blanks only count as empty", std::nullopt, QStringLiteral("   "), std::nullopt, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and outlives each view, so it is emptied for every row.
        labels.clear();
        open(true, c.stored);
        doubleClickLabel();
        if (c.typed) {
            // type() cannot empty the field by itself, since an empty text has no key to replace
            // the selection.
            editor()->field()->clear();
            type(*c.typed);
        }
        if (c.swatch) pick(*c.swatch);
        EXPECT_TRUE(editor()->field()->hasFocus()); // a swatch leaves the focus in the field
        key(Qt::Key_Return);
        EXPECT_FALSE(editor()->isVisible());
        ASSERT_EQ(labels.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(labels[0].hex, c.hex);
        }
    }
}

TEST_F(LabelEditorTest, AColourOutsideTheListMarksNoSwatch) {
    open(true, 0x123456);
    doubleClickLabel();
    for (SwatchButton* b : editor()->swatches())
        EXPECT_FALSE(b->chosen());
    pick(0x4DA3FF);
    // Counted from the white swatch at 0, this colour is the seventh.
    EXPECT_TRUE(editor()->swatches()[6]->chosen());
    key(Qt::Key_Escape);
}

TEST_F(LabelEditorTest, LosingTheFocusKeepsTheChange) {
    open();
    doubleClickLabel();
    type("Régie");
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    // Activation arrives through the event loop, so the result is read only after the other window
    // is active and pending events have run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QApplication::processEvents();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].name, QStringLiteral("Régie"));
    EXPECT_FALSE(editor()->isVisible());
}

TEST_F(LabelEditorTest, WithoutALabelCallbackTheNameIsJustPartOfTheDevice) {
    open(false);
    doubleClickLabel();
    EXPECT_FALSE(editor()->isVisible());
    EXPECT_FALSE(view->state().editing);
    // A lower bound, because the double click may report the selection again.
    EXPECT_GE(selected.size(), 1);
    EXPECT_EQ(selected.front(), device.id);
}

TEST_F(LabelEditorTest, TheDeviceGoingAwayClosesTheEditorSilently) {
    open();
    doubleClickLabel();
    type("Nouveau");
    view->setRack(Rack());
    EXPECT_FALSE(editor()->isVisible());
    // The edit ended with its device, so finishing it afterwards has nothing to report.
    view->finishEditing(true);
    EXPECT_TRUE(labels.isEmpty());
}
