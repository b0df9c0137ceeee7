/*
 * Checks that zr::scrollPastFields lets the wheel scroll an area when the pointer is over an
 * unfocused field, instead of changing the field's value. The tests put fields in a Column, call
 * finish() to show and activate its window, send notches with wheelOver, and then compare the
 * field's value with the position of the scroll bar. One test leaves the guard out, to prove that
 * the notch sent would otherwise change the field.
 */
#include "app/wheelguard.h"

#include "support/wheel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Field {
    const char* name;
    // A maker rather than a widget, so that each test gets a fresh field, which the column then
    // owns through its layout.
    std::function<QWidget*()> make;
    // Read as a double, so one comparison serves a combo box's index and the numbers of the other
    // fields.
    std::function<double(QWidget*)> value;
};

const QList<Field>& fields() {
    static const QList<Field> table = {
        {"combo box",
         [] {
             auto* c = new QComboBox;
             c->addItems({"Face avant", "Face arrière", "Autre"});
             // Starts in the middle, as the other fields do at 5 of 0 to 10, so that a notch in
             // either direction has room to change the value.
             c->setCurrentIndex(1);
             return c;
         },
         [](QWidget* w) { return double(static_cast<QComboBox*>(w)->currentIndex()); }},
        {"spin box",
         [] {
             auto* s = new QSpinBox;
             s->setRange(0, 10);
             s->setValue(5);
             return s;
         },
         [](QWidget* w) { return double(static_cast<QSpinBox*>(w)->value()); }},
        {"double spin box",
         [] {
             auto* s = new QDoubleSpinBox;
             s->setRange(0, 10);
             s->setValue(5);
             return s;
         },
         [](QWidget* w) { return static_cast<QDoubleSpinBox*>(w)->value(); }},
        {"slider",
         [] {
             auto* s = new QSlider(Qt::Horizontal);
             s->setRange(0, 10);
             s->setValue(5);
             return s;
         },
         [](QWidget* w) { return double(static_cast<QSlider*>(w)->value()); }},
    };
    return table;
}

// A window of 300 × 300 whose scrolling column holds `field` 100 points down, with far more below.
struct Column {
    QWidget window;
    QScrollArea* area = new QScrollArea(&window);
    // Has no parent until finish() gives it to the area, which then owns it. A test that does not
    // call finish() would leak it.
    QWidget* page = new QWidget;
    QVBoxLayout* layout = new QVBoxLayout(page);

    Column() {
        window.resize(300, 300);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(area);
        area->setWidgetResizable(true);
        layout->addSpacing(100);
    }
    void finish() {
        // Makes the page at least 2100 high in a window of 300, so there is always room to scroll
        // down.
        layout->addSpacing(2000);
        area->setWidget(page);
        window.show();
        window.activateWindow();
        // A widget has the focus only while its window is active, so the focus checks depend on
        // this wait. A failure here returns from finish() alone.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    int scrolled() const { return area->verticalScrollBar()->value(); }
};

TEST(WheelGuard, ANotchOverAnUnfocusedFieldScrollsTheColumnAndAFocusedFieldTakesIt) {
    for (const Field& f : fields()) {
        SCOPED_TRACE(f.name);
        Column column;
        zr::scrollPastFields(column.area);
        QWidget* field = f.make();
        column.layout->addWidget(field);
        column.finish();
        const double before = f.value(field);

        zr::test::wheelOver(field, -1);
        EXPECT_EQ(f.value(field), before);
        EXPECT_GT(column.scrolled(), 0);
        // Some fields accept focus from the wheel by default; if the first notch focused the
        // field, the next one would change its value.
        EXPECT_FALSE(field->hasFocus()) << "a notch must not focus the field";

        // Focused by a click or Tab, the field takes the wheel and the column stays.
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        // Read again here because the first notch has already moved the column.
        const int scrolled = column.scrolled();
        zr::test::wheelOver(field, -1);
        EXPECT_NE(f.value(field), before);
        EXPECT_EQ(column.scrolled(), scrolled);
    }
}

TEST(WheelGuard, WithoutTheGuardTheFieldTakesTheNotch) {
    // The fixture shows the fault the guard mends: Qt alone gives the notch to the field.
    for (const Field& f : fields()) {
        SCOPED_TRACE(f.name);
        Column column;
        QWidget* field = f.make();
        column.layout->addWidget(field);
        column.finish();
        const double before = f.value(field);
        zr::test::wheelOver(field, -1);
        EXPECT_NE(f.value(field), before);
    }
}

TEST(WheelGuard, FieldsAddedLaterAndPagesSwappedInAreCoveredToo) {
    Column column;
    zr::scrollPastFields(column.area);
    column.finish();
    // A row rebuilt after the guard was set.
    auto* late = new QComboBox;
    late->addItems({"Départ 1", "Départ 2", "Départ 3"});
    // Index 1 is just after the 100 points of space at the top; adding at the end would put the
    // row below the 2000 points that finish() appended.
    column.layout->insertWidget(1, late);
    // A field created inside a row that is itself added later.
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    // The spin box is already inside the row when the row joins the column, so the guard has to
    // look into what is added, not just at the row itself.
    auto* spin = new QSpinBox(row);
    spin->setRange(0, 10);
    spin->setValue(5);
    rowLayout->addWidget(spin);
    column.layout->insertWidget(2, row);
    // Layout requests are posted events: they must be handled before the new fields have the
    // places the wheel is aimed at.
    QTest::qWait(0);
    QApplication::processEvents();

    zr::test::wheelOver(late, -1);
    // The combo box starts at index 0 and a downward notch would take it to 1, so 0 means
    // untouched.
    EXPECT_EQ(late->currentIndex(), 0);
    zr::test::wheelOver(spin, -1);
    EXPECT_EQ(spin->value(), 5);
    EXPECT_GT(column.scrolled(), 0);

    // Another page put in the area, as the sidebar does when its tab changes.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addSpacing(100);
    auto* slider = new QSlider(Qt::Horizontal, page);
    slider->setRange(0, 10);
    slider->setValue(5);
    pageLayout->addWidget(slider);
    pageLayout->addSpacing(2000);
    // takeWidget() hands the page back to the caller, who must delete it. From here on column.page
    // and column.layout point to deleted objects and must not be used.
    delete column.area->takeWidget();
    column.area->setWidget(page);
    QApplication::processEvents();
    // Back to the top, so that a position above 0 below can only come from the notch over the
    // slider.
    column.area->verticalScrollBar()->setValue(0);
    zr::test::wheelOver(slider, -1);
    EXPECT_EQ(slider->value(), 5);
    EXPECT_GT(column.scrolled(), 0);
}

TEST(WheelGuard, AnInnerListAtItsEndPassesTheNotchToTheColumn) {
    // A field in a short list of its own (a sheet's list of ports): once that list is at its end,
    // the notch scrolls the column around it.
    Column column;
    auto* inner = new QScrollArea;
    inner->setFixedHeight(120);
    inner->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    auto* combo = new QComboBox(list);
    combo->addItems({"HDMI", "SDI", "Réseau"});
    listLayout->addWidget(combo);
    listLayout->addSpacing(40);
    inner->setWidget(list);
    column.layout->addWidget(inner);
    zr::scrollPastFields(column.area);
    zr::scrollPastFields(inner);
    column.finish();
    // Holds even if the short list fits and its range is zero: either way it can go no further
    // down.
    inner->verticalScrollBar()->setValue(inner->verticalScrollBar()->maximum());

    zr::test::wheelOver(combo, -1);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_GT(column.scrolled(), 0);
}

} // namespace
