/*
 * Drives the dialog for a made-to-measure rack through its real widgets, with simulated clicks and
 * keys. Each test passes in a callback that records what the dialog hands over, shows the dialog
 * without blocking, acts on its fields and buttons, then compares the recorded rack with what the
 * fields and labels show. A typed value counts once it is committed, by leaving the field or by
 * pressing Return. The record must outlive the dialog, because the callback keeps a reference to
 * it.
 */
#include "editor/customracksheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using zr::CustomRackSheet;
using zr::NumberField;
using zr::Rack;

namespace {

// Counts calls as well as keeping the last rack, so a test can tell no call from one call and one
// call from two.
struct Created {
    int calls = 0;
    Rack rack;
    bool favourite = false;
};

CustomRackSheet::Create recorder(Created& into) {
    // Captures the record by reference, so declare it before the sheet; locals are destroyed in
    // reverse order and the sheet then goes first.
    return [&into](const Rack& rack, bool favourite) {
        ++into.calls;
        into.rack = rack;
        into.favourite = favourite;
    };
}

// Types into a field and leaves it with Tab, as a user commits a value (Return would also press
// "Créer").
void type(NumberField* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    // Keyboard focus needs an active window, and activation comes from the window system some time
    // later, hence the wait before setFocus().
    edit->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window()));
    edit->setFocus();
    // With everything selected, the keys replace the old text; otherwise "16" would be added to
    // the "12" already there.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

} // namespace

TEST(CustomRackSheet, CreateWithTheDefaults) {
    Created made;
    CustomRackSheet sheet(recorder(made));
    sheet.show();
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral("Rack sur mesure"));
    EXPECT_EQ(sheet.baysLabel()->text(), QStringLiteral("1 baie"));
    // With a single bay there is nothing to set per bay, so the switch starts disabled.
    EXPECT_FALSE(sheet.perBaySwitch()->isEnabled());
    EXPECT_EQ(sheet.caseLabel()->text(),
              QStringLiteral("Caisse de la baie 1 : environ 790 × 548 × 563 mm hors tout (L × l × H)."));
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    EXPECT_EQ(made.calls, 1);
    EXPECT_EQ(made.rack.name, QStringLiteral("Rack sur mesure"));
    EXPECT_EQ(made.rack.units, 12);
    EXPECT_EQ(made.rack.bays, 1);
    EXPECT_FALSE(made.favourite);
    // show() returns at once, so the dialog is never run with exec(); the click alone sets this
    // result.
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(CustomRackSheet, CancelHandsNothing) {
    Created made;
    CustomRackSheet sheet(recorder(made));
    sheet.show();
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(made.calls, 0);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    // A second sheet shares the same record, so the count staying at 0 covers both the button and
    // Escape.
    CustomRackSheet escaped(recorder(made));
    escaped.show();
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_EQ(made.calls, 0);
}

TEST(CustomRackSheet, FieldsClampWhenCommitted) {
    struct Case {
        const char* name;
        bool depth;
        QString typed;
        int stored;
    };
    // Numbers out of range go to the nearest bound, even one too long for a 64-bit integer, which
    // becomes 60. Text that is no number leaves the former value, here the default 12.
    const Case cases[] = {
        {"height 0", false, QStringLiteral("0"), 1},
        {"height 75", false, QStringLiteral("75"), 60},
        {"height 42", false, QStringLiteral("42"), 42},
        {"depth 100", true, QStringLiteral("100"), 150},
        {"depth 2000", true, QStringLiteral("2000"), 1500},
        {"negative", true, QStringLiteral("-5"), 150},
        {"not a number", false, QStringLiteral("abc"), 12},
        {"huge", false, QStringLiteral("99999999999999999999"), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Created made;
        CustomRackSheet sheet(recorder(made));
        sheet.show();
        NumberField* field = c.depth ? sheet.depthField() : sheet.unitsField();
        type(field, c.typed);
        EXPECT_EQ(field->value(), c.stored);
        // The field, the sheet's state and the visible text must all agree after the commit; a
        // clamped field over an unclamped state would show one size and create another.
        EXPECT_EQ(c.depth ? sheet.state().depth : sheet.state().units, c.stored);
        EXPECT_EQ(field->lineEdit()->text(), QString::number(c.stored));
    }
}

TEST(CustomRackSheet, PerBayRowsKeepHiddenBays) {
    Created made;
    CustomRackSheet sheet(recorder(made));
    sheet.show();
    // Two clicks take the count from 1 to 3. The field indexes below start at 0, so
    // bayUnitsField(2) belongs to bay 3.
    QTest::mouseClick(sheet.moreBays(), Qt::LeftButton);
    QTest::mouseClick(sheet.moreBays(), Qt::LeftButton);
    EXPECT_EQ(sheet.baysLabel()->text(), QStringLiteral("3 baies"));
    ASSERT_TRUE(sheet.perBaySwitch()->isEnabled());
    sheet.perBaySwitch()->click();
    EXPECT_TRUE(sheet.perBayRowsShown());
    EXPECT_TRUE(sheet.unitsField()->isHidden() || !sheet.unitsField()->isVisible());
    type(sheet.bayUnitsField(2), QStringLiteral("16"));
    type(sheet.bayDepthField(2), QStringLiteral("800"));
    // The field of a fourth bay can be asked for although only three bays are in use; it is merely
    // not visible.
    EXPECT_FALSE(sheet.bayUnitsField(3)->isVisible());

    // Down to two bays and back: bay 3 has its values again.
    QTest::mouseClick(sheet.fewerBays(), Qt::LeftButton);
    EXPECT_FALSE(sheet.bayUnitsField(2)->isVisible());
    QTest::mouseClick(sheet.moreBays(), Qt::LeftButton);
    EXPECT_TRUE(sheet.bayUnitsField(2)->isVisible());
    EXPECT_EQ(sheet.bayUnitsField(2)->value(), 16);
    EXPECT_EQ(sheet.bayDepthField(2)->value(), 800);

    sheet.favouriteSwitch()->click();
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    ASSERT_EQ(made.calls, 1);
    EXPECT_TRUE(made.favourite);
    EXPECT_EQ(made.rack.bays, 3);
    EXPECT_EQ(made.rack.unitsOf(2), 16);
    EXPECT_EQ(made.rack.depthOf(2), 800);
    // Bay 1 was never typed into and keeps the default 12 U while bay 3 carries 16 U.
    EXPECT_EQ(made.rack.unitsOf(0), 12);
}

TEST(CustomRackSheet, OneBayDisablesButKeepsThePerBaySwitch) {
    Created made;
    CustomRackSheet sheet(recorder(made));
    sheet.show();
    QTest::mouseClick(sheet.moreBays(), Qt::LeftButton);
    sheet.perBaySwitch()->click();
    // This 30 U belongs to the per-bay values. Back at one bay it must not count: the case height
    // below is 20 × 44.45 + 30 = 919, where 30 U would give 1363.
    type(sheet.bayUnitsField(0), QStringLiteral("30"));
    QTest::mouseClick(sheet.fewerBays(), Qt::LeftButton);
    EXPECT_FALSE(sheet.perBaySwitch()->isEnabled());
    // The switch keeps its setting while disabled, so the row display depends on the bay count as
    // well as on the switch.
    EXPECT_TRUE(sheet.perBaySwitch()->isChecked());
    EXPECT_FALSE(sheet.perBayRowsShown());
    EXPECT_TRUE(sheet.unitsField()->isVisible());
    EXPECT_FALSE(sheet.fewerBays()->isEnabled());
    type(sheet.unitsField(), QStringLiteral("20"));
    EXPECT_EQ(sheet.caseLabel()->text(),
              QStringLiteral("Caisse de la baie 1 : environ 790 × 548 × 919 mm hors tout (L × l × H)."));
    QTest::mouseClick(sheet.createButton(), Qt::LeftButton);
    EXPECT_EQ(made.rack.bays, 1);
    EXPECT_EQ(made.rack.units, 20);
}

TEST(CustomRackSheet, ValueStillBeingTypedCountsOnCreate) {
    Created made;
    CustomRackSheet sheet(recorder(made));
    sheet.show();
    sheet.activateWindow();
    QLineEdit* edit = sheet.unitsField()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // No Tab follows, so the field still has the focus and 24 is not yet committed when Return
    // arrives.
    QTest::keyClicks(edit, QStringLiteral("24"));
    // Return in the field commits it and presses the default button.
    QTest::keyClick(edit, Qt::Key_Return);
    // Exactly one call: committing the field and pressing the button must not create the rack
    // twice.
    ASSERT_EQ(made.calls, 1);
    EXPECT_EQ(made.rack.units, 24);
}
