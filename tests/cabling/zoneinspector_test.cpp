/*
 * Exercises the inspector panel of a zone, from its value texts up to its place in the undo
 * history. The inspector does not change a zone itself: each control hands a title and a function
 * to the change callback, whose owner applies the function and calls setZone() so the panel shows
 * the result. The fixture's callback applies it to a plain zone and notes the titles. The document
 * tests apply it through RackDocument and a QUndoStack instead, where the title decides whether
 * successive changes merge into one step.
 */
#include "cabling/zoneinspector.h"

#include "app/document.h"
#include "app/theme.h"
#include "model/links_fixtures.h"
#include "support/wheel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QComboBox>
#include <QTest>
#include <QUndoStack>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace zr {
namespace {

// Percentages are cut, not rounded: 0.146 gives 14, and 0.29 gives 28 because 0.29 * 100 comes out
// just under 29 in binary floating point. Whole numbers stop at 9007199254740992, which is 2 to
// the power 53, so a huge value from a file still has a text.
TEST(ZoneTexts, ValueTexts) {
    struct Case {
        const char* name;
        QString got;
        QString expected;
    };
    const Case cases[] = {
        {"opacity 0.14", ZoneTexts::opacity(0.14), "14 %"},
        {"opacity 0.146", ZoneTexts::opacity(0.146), "14 %"},
        {"opacity 0.29 (the rule truncates)", ZoneTexts::opacity(0.29), "28 %"},
        {"opacity 1", ZoneTexts::opacity(1), "100 %"},
        {"width 2", ZoneTexts::width(2), "2.0"},
        {"width 0.5", ZoneTexts::width(0.5), "0.5"},
        {"corners 14.7", ZoneTexts::whole(14.7), "14"},
        {"huge from a file", ZoneTexts::whole(1e300), "9007199254740992"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
    // The second argument is a floor: 10 is raised to 40, while 500 passes unchanged. Text that is
    // no number gives no value, and neither do "inf" and "nan", which Qt can read as doubles but
    // which are not finite.
    EXPECT_EQ(ZoneTexts::cell("10", 40), 40);
    EXPECT_EQ(ZoneTexts::cell("-5000", -2000), -2000);
    EXPECT_EQ(ZoneTexts::cell("500", 40), 500);
    EXPECT_FALSE(ZoneTexts::cell("abc", 40));
    EXPECT_FALSE(ZoneTexts::cell("inf", 40));
    EXPECT_FALSE(ZoneTexts::cell("nan", 40));
}

// Plays the owner of the inspector: it holds the zone, applies the changes and records what each
// callback received.
struct InspectorFixture : ::testing::Test {
    Rack rack;
    SynoptiqueZone zone;
    QStringList titles;
    QList<bool> reorders;
    bool closed = false;
    // Declared last so that it is destroyed before the zone and the lists its callbacks refer to.
    std::unique_ptr<ZoneInspector> inspector;

    InspectorFixture() {
        // The first two devices have the same name and ports and differ by id, so the toggles have
        // to go by id.
        rack.devices = {test::makeDevice("Caméra", {test::portGroup(Signal::sdi, PortDirection::output, 1, "SDI")}),
                        test::makeDevice("Caméra", {test::portGroup(Signal::sdi, PortDirection::output, 1, "SDI")}),
                        test::makeDevice("Tablette", {})};
        inspector = std::make_unique<ZoneInspector>(
            [this](const QString& title, std::function<void(SynoptiqueZone&)> m) {
                // The zone is changed before setZone() hands it back; without that call the panel
                // would go on showing the old values. The callback reaches the inspector through
                // the member pointer, which is set only once construction is over.
                titles.append(title);
                m(zone);
                inspector->setZone(rack, zone);
            },
            [] {}, [] {}, [this](bool f) { reorders.append(f); }, [this] { closed = true; });
        inspector->setZone(rack, zone);
        inspector->show();
    }
};

TEST_F(InspectorFixture, SectionsFollowTheZone) {
    EXPECT_EQ(inspector->width(), 290);
    EXPECT_TRUE(inspector->styleButton(SynoptiqueZone::Border::dashed)->isChecked());
    EXPECT_EQ(inspector->positionHeading()->text(), QStringLiteral("POSITION ET TAILLE"));
    // isHidden() tells whether the section itself was hidden, whatever the state of its parents,
    // so it also works for parts scrolled out of view.
    EXPECT_FALSE(inspector->freeSection()->isHidden());
    EXPECT_TRUE(inspector->automaticSection()->isHidden());
    EXPECT_EQ(inspector->deviceToggleCount(), 2); // the device without ports is not listed, twins are
    EXPECT_EQ(inspector->opacityText()->text(), QStringLiteral("14 %"));
    EXPECT_EQ(inspector->widthText()->text(), QStringLiteral("2.0"));
    EXPECT_TRUE(inspector->likeFillButton()->isHidden());
    // The zone has no border colour of its own yet, so the well shows the fill colour, and there
    // is nothing for the "like fill" button to reset.
    EXPECT_EQ(inspector->borderWell()->colour(), QColor(0x1F, 0x94, 0xFF));
    EXPECT_EQ(inspector->textWell()->colour(), QColor(Qt::white));
    EXPECT_TRUE(inspector->whiteButton()->isHidden());

    inspector->styleButton(SynoptiqueZone::Border::none)->click();
    EXPECT_EQ(zone.border, SynoptiqueZone::Border::none);
    EXPECT_TRUE(inspector->widthRow()->isHidden());
    // isVisible() also counts hidden parents, so it does not matter whether the well or something
    // around it was hidden. The corner slider stays, border or not.
    EXPECT_FALSE(inspector->borderWell()->isVisible());
    EXPECT_FALSE(inspector->radiusSlider()->isHidden());

    inspector->styleButton(SynoptiqueZone::Border::solid)->click();
    inspector->borderWell()->choose(QColor(0xFF, 0x45, 0x3A));
    EXPECT_EQ(zone.borderHex, 0xFF453Au);
    EXPECT_FALSE(inspector->likeFillButton()->isHidden());
    // Going back to the fill colour empties the optional instead of copying the fill into it, so
    // the border follows later changes of the fill again.
    inspector->likeFillButton()->click();
    EXPECT_FALSE(zone.borderHex.has_value());

    inspector->textWell()->choose(QColor(0, 0, 0));
    EXPECT_FALSE(inspector->whiteButton()->isHidden());
    // White works the same way: it is what the text shows when no colour is stored, so the button
    // clears the value.
    inspector->whiteButton()->click();
    EXPECT_FALSE(zone.textHex.has_value());

    inspector->positionCell(SynoptiqueZone::TextPosition::center)->click();
    EXPECT_EQ(zone.textPosition, SynoptiqueZone::TextPosition::center);
    // Seven actions, seven titles. The reset buttons use the title of their section, border or
    // text, while the wells use the colour title.
    EXPECT_EQ(titles, (QStringList{"Bordure de la zone", "Bordure de la zone", "Couleur de la zone",
                                   "Bordure de la zone", "Couleur de la zone", "Texte de la zone", "Texte de la zone"}));
}

// Scrolling down the inspector passes over its sliders and menus: nothing of the zone changes.
TEST_F(InspectorFixture, TheWheelScrollsPastTheSlidersAndTheIconMenu) {
    // Low enough for the content to overflow; without a scroll range the wheel would have nothing
    // to move and the test would prove nothing.
    inspector->resize(inspector->width(), 320);
    inspector->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(inspector.get()));
    auto* scroll = inspector->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const SynoptiqueZone before = zone;
    for (QWidget* field : QList<QWidget*>{inspector->opacitySlider(), inspector->sizeSlider(),
                                          inspector->paddingSlider(), inspector->iconMenu()}) {
        ASSERT_TRUE(field);
        SCOPED_TRACE(field->metaObject()->className());
        // Brings the field into view with some room around it, since the wheel has to turn over
        // the field itself.
        scroll->ensureWidgetVisible(field, 0, 60);
        const int at = bar->value();
        // At the bottom of the range the wheel turns the other way, so the bar can move in either
        // case.
        zr::test::wheelOver(field, at == bar->maximum() ? 1 : -1);
        EXPECT_NE(bar->value(), at);
    }
    // Both checks are needed: an empty list shows that no change was asked for, and the comparison
    // that the zone is as it was.
    EXPECT_TRUE(titles.isEmpty()) << titles.join(", ").toStdString();
    EXPECT_EQ(zone, before);
}

TEST_F(InspectorFixture, CellsStoreFiniteNumbersAboveTheirFloor) {
    struct Case {
        int cell;
        const char* typed;
        double expected;
    };
    // The cases build on each other: the height typed as 500 is what the two refused texts after
    // it must leave in place. Width has a floor of 40, so 10 becomes 40; x has one of -2000.
    const Case cases[] = {{2, "10", 40}, {0, "-5000", -2000}, {3, "500", 500}, {3, "inf", 500}, {3, "n'importe", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* field = inspector->cell(c.cell);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        // Return ends the editing, which is when a cell hands its number on.
        QTest::keyClick(field, Qt::Key_Return);
        // Cells 0 to 3 are x, y, width and height, in this order.
        const double values[4] = {zone.x, zone.y, zone.w, zone.h};
        EXPECT_EQ(values[c.cell], c.expected);
    }
}

TEST_F(InspectorFixture, DevicesLockAndOrder) {
    const QUuid a = rack.devices[0].id, b = rack.devices[1].id;
    inspector->deviceToggle(a)->click();
    inspector->deviceToggle(b)->click();
    // Devices are kept in the order they were ticked.
    EXPECT_EQ(zone.deviceIDs, (QList<QUuid>{a, b}));
    // As soon as the zone follows a device its position is automatic, and the free fields give way
    // to the other section. Unticking the last device brings them back.
    EXPECT_EQ(inspector->positionHeading()->text(), QStringLiteral("POSITION (AUTOMATIQUE)"));
    EXPECT_FALSE(inspector->automaticSection()->isHidden());
    inspector->deviceToggle(a)->click();
    EXPECT_EQ(zone.deviceIDs, QList<QUuid>{b});
    inspector->deviceToggle(b)->click();
    EXPECT_FALSE(inspector->freeSection()->isHidden());
    inspector->lockToggle()->click();
    EXPECT_TRUE(zone.locked);
    inspector->frontButton()->click();
    inspector->backButton()->click();
    EXPECT_EQ(reorders, (QList<bool>{true, false}));
    inspector->closeButton()->click();
    EXPECT_TRUE(closed);
    // Ordering and closing have callbacks of their own and add no title, so the lock is still the
    // last change recorded.
    EXPECT_EQ(titles.last(), QStringLiteral("Verrouiller la zone"));
    // The swatch of the fill colour has the ring; a colour outside the palette leaves none.
    inspector->swatches()[1]->click();
    EXPECT_EQ(zone.fillHex, 0x32D974u);
    // The slider counts in thousandths, so 290 stands for 0.29. The text then reads 28 % because
    // it cuts the decimals.
    inspector->opacitySlider()->setValue(290);
    EXPECT_NEAR(zone.fillOpacity, 0.29, 1e-12);
    EXPECT_EQ(inspector->opacityText()->text(), QStringLiteral("28 %"));
}

// The colour chooser a well opened.
QColorDialog* openChooser(ColourWell* well) {
    // The click returns while the dialog is still open, which lets the test go on and choose
    // colours in it.
    well->click();
    QColorDialog* dialog = nullptr;
    // A well can keep an earlier, closed dialog among its children, so only a visible one counts.
    // The result is null when there is none, and callers assert on it.
    for (QColorDialog* d : well->findChildren<QColorDialog*>())
        if (d->isVisible()) dialog = d;
    return dialog;
}

// Each well hands its colour on while it is being chosen; OK adds nothing, and cancelling gives the
// zone back what it had, an absent colour included.
TEST_F(InspectorFixture, ColourWellsApplyWhileChoosing) {
    // The well is a pointer to a member function, and the colour is read as an optional so that
    // "no colour" stays distinct from any real one.
    struct Case {
        const char* name;
        ColourWell* (ZoneInspector::*well)() const;
        std::function<std::optional<quint32>(const SynoptiqueZone&)> field;
        bool accept;
    };
    // The fill always has a colour; wrapping it in an optional lets the three fields share one
    // check.
    const auto fill = [](const SynoptiqueZone& z) { return std::optional<quint32>(z.fillHex); };
    const auto border = [](const SynoptiqueZone& z) { return z.borderHex; };
    const auto text = [](const SynoptiqueZone& z) { return z.textHex; };
    const Case cases[] = {
        {"fill, kept", &ZoneInspector::fillWell, fill, true},
        {"fill, cancelled", &ZoneInspector::fillWell, fill, false},
        {"border, kept", &ZoneInspector::borderWell, border, true},
        {"border, cancelled: absent again", &ZoneInspector::borderWell, border, false},
        {"text, kept", &ZoneInspector::textWell, text, true},
        {"text, cancelled: absent again", &ZoneInspector::textWell, text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh zone and an empty list of titles, so the counts below
        // belong to that case alone.
        zone = SynoptiqueZone();
        zone.border = SynoptiqueZone::Border::solid;
        inspector->setZone(rack, zone);
        titles.clear();
        const std::optional<quint32> before = c.field(zone);
        QColorDialog* dialog = openChooser((inspector.get()->*c.well)());
        ASSERT_TRUE(dialog);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        // The zone has the colour before the dialog is closed, and the second one tried replaces
        // it in turn.
        EXPECT_EQ(c.field(zone), 0x123456u);
        dialog->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
        EXPECT_EQ(c.field(zone), 0xABCDEFu);
        if (c.accept) {
            dialog->accept();
            EXPECT_EQ(c.field(zone), 0xABCDEFu);
            // Two titles for two colours: OK comes after the last one was applied and asks for no
            // further change.
            EXPECT_EQ(titles, QStringList(2, ZoneTitles::colour()));
        } else {
            dialog->reject();
            // Cancelling is itself a change, the third, which puts the earlier value back. For
            // border and text that value is no colour at all.
            EXPECT_EQ(c.field(zone), before);
            EXPECT_EQ(titles, QStringList(3, ZoneTitles::colour()));
        }
    }
    // OK without trying a colour stores the one shown: the border then stops following the fill.
    zone = SynoptiqueZone();
    zone.border = SynoptiqueZone::Border::solid;
    inspector->setZone(rack, zone);
    QColorDialog* dialog = openChooser(inspector->borderWell());
    ASSERT_TRUE(dialog);
    dialog->accept();
    // The colours look the same as before, but the border now holds a value of its own where it
    // had none.
    EXPECT_EQ(zone.borderHex, zone.fillHex);
}

// Through the document, the colours tried one after another are one undo step.
TEST(ZoneInspectorDocument, ColoursTriedInTheChooserAreOneUndoStep) {
    Project project;
    project.racks.first().zones = QList<SynoptiqueZone>{SynoptiqueZone()};
    RackDocument document(project);
    // The document reads its time from this variable, so the gaps between changes do not depend on
    // the speed of the machine.
    auto now = std::chrono::steady_clock::time_point();
    document.setClock([&] { return now; });
    QUndoStack undo;
    std::unique_ptr<ZoneInspector> inspector;
    inspector = std::make_unique<ZoneInspector>(
        [&](const QString& title, std::function<void(SynoptiqueZone&)> m) {
            // Here the zone lives in the document. The inspector is given the zone read back after
            // the change, so it shows what was really stored.
            document.change(&undo, title, [m](Project& p) { m(p.racks.first().zones->first()); });
            inspector->setZone(document.project().racks.first(), document.project().racks.first().zones->first());
        },
        [] {}, [] {}, [](bool) {}, [] {});
    inspector->setZone(document.project().racks.first(), document.project().racks.first().zones->first());
    inspector->show();
    const quint32 original = SynoptiqueZone().fillHex;

    QColorDialog* dialog = openChooser(inspector->fillWell());
    ASSERT_TRUE(dialog);
    // Three colours, 200 milliseconds apart on the test's clock, as when someone drags across the
    // chooser.
    for (const QColor& c : {QColor(0x11, 0x22, 0x33), QColor(0x44, 0x55, 0x66), QColor(0x77, 0x88, 0x99)}) {
        now += std::chrono::milliseconds(200);
        dialog->setCurrentColor(c);
    }
    dialog->accept();
    EXPECT_EQ(document.project().racks.first().zones->first().fillHex, 0x778899u);
    // Checked with an ASSERT because the undo below makes sense only if there is exactly one step.
    ASSERT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), ZoneTitles::colour());
    undo.undo();
    // A single undo skips the two colours tried on the way and lands on the one from before the
    // dialog.
    EXPECT_EQ(document.project().racks.first().zones->first().fillHex, original);
}

// The value texts keep their width as the digits change, and "Supprimer" is drawn as a destructive
// action.
TEST_F(InspectorFixture, ValueTextsUseDigitsOfOneWidthAndDeleteIsRed) {
    const QList<std::pair<const char*, QLabel*>> texts{{"opacity", inspector->opacityText()},
                                                       {"width", inspector->widthText()},
                                                       {"corners", inspector->radiusText()},
                                                       {"size", inspector->sizeText()},
                                                       {"margin", inspector->paddingText()}};
    for (const auto& [name, label] : texts) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(label);
        const QFontMetricsF metrics(label->font());
        // The advance of "0" is the yardstick: if every other digit has the same one, a text such
        // as "14 %" cannot shift when its digits change.
        const double zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit)
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit;
        EXPECT_EQ(label->font(), Theme::monospacedDigits(label->font()));
    }
    // The colour group is named because a palette holds separate colours for active, inactive and
    // disabled widgets. The duplicate button shows that the red is not common to all buttons.
    EXPECT_EQ(inspector->deleteButton()->palette().color(QPalette::Active, QPalette::ButtonText), Theme::red());
    EXPECT_NE(inspector->duplicateButton()->palette().color(QPalette::Active, QPalette::ButtonText), Theme::red());
}

// Every continuous control of the inspector, moved twice in a row as a drag or typing does, through
// a real document: its title is one of the document's continuous names, so the two moves are one
// undo step under that title, and that one step takes the zone back as it was.
TEST(ZoneInspectorUndo, EachContinuousControlIsOneUndoStep) {
    // The move function is called with step 0 and then 1, and must produce a different value each
    // time: a control that does not change reports nothing.
    struct Control {
        const char* name;
        QString title;
        bool followsDevices; // the margin only shows for a zone that follows devices
        std::function<void(ZoneInspector&, int step)> move;
    };
    // Turns the getter of a slider into a move function. The slider is looked up at each call, in
    // the inspector of the case being run.
    const auto slide = [](QSlider* (ZoneInspector::*slider)() const) {
        return [slider](ZoneInspector& inspector, int step) {
            QSlider* s = (inspector.*slider)();
            // Goes to one third and then two thirds of the range: for a slider from 0 to 90, to 30
            // and then 60.
            s->setValue(s->minimum() + (s->maximum() - s->minimum()) * (step + 1) / 3);
        };
    };
    // The icon menu's signal is emitted by hand, since QComboBox sends activated() for a choice
    // made by the user and not for an index set from code.
    const Control controls[] = {
        {"fill opacity slider", ZoneTitles::opacity(), false, slide(&ZoneInspector::opacitySlider)},
        {"border width slider", ZoneTitles::border(), false, slide(&ZoneInspector::widthSlider)},
        {"corner slider", ZoneTitles::corners(), false, slide(&ZoneInspector::radiusSlider)},
        {"text size slider", ZoneTitles::text(), false, slide(&ZoneInspector::sizeSlider)},
        {"margin slider", ZoneTitles::padding(), true, slide(&ZoneInspector::paddingSlider)},
        {"name typed", ZoneTitles::rename(), false,
         [](ZoneInspector& inspector, int step) {
             // Types "a" and then "b" into the name, two changes in a row as in ordinary typing.
             inspector.nameField()->setFocus();
             QTest::keyClick(inspector.nameField(), step == 0 ? Qt::Key_A : Qt::Key_B);
         }},
        {"icon menu", ZoneTitles::icon(), false,
         [](ZoneInspector& inspector, int step) { emit inspector.iconMenu()->activated(step + 1); }},
        {"fill colour", ZoneTitles::colour(), false,
         [](ZoneInspector& inspector, int step) { inspector.fillWell()->choose(QColor(10 * step, 100, 200)); }},
        {"text colour", ZoneTitles::colour(), false,
         [](ZoneInspector& inspector, int step) { inspector.textWell()->choose(QColor(200, 10 * step, 100)); }},
        {"width cell", ZoneTitles::frame(), false,
         [](ZoneInspector& inspector, int step) {
             // The width goes to 300 and then 310, both above its floor of 40. setText() alone
             // does not end the editing, so the signal that does is emitted here.
             QLineEdit* cell = inspector.cell(2);
             cell->setText(QString::number(300 + 10 * step));
             emit cell->editingFinished();
         }},
    };
    // Each control gets its own document, undo stack and inspector; otherwise a step could merge
    // with one left by the control before it.
    for (const Control& control : controls) {
        SCOPED_TRACE(control.name);
        // Checked first because a title missing from this list would explain two steps where one
        // is expected.
        EXPECT_TRUE(RackDocument::continuous().contains(control.title)) << control.title.toStdString();
        Rack rack;
        rack.devices = {test::makeDevice("Caméra", {test::portGroup(Signal::sdi, PortDirection::output, 1, "SDI")})};
        SynoptiqueZone zone;
        // Put in before the inspector sees the zone, so that the section with the margin slider is
        // there from the start.
        if (control.followsDevices) zone.deviceIDs = {rack.devices[0].id};
        rack.zones = QList<SynoptiqueZone>{zone};
        Project project;
        project.racks = {rack};
        RackDocument document(project);
        QUndoStack undo;
        // A copy taken before any move, compared with the document after the moves and again after
        // the undo.
        const Project before = document.project();
        QStringList titles;
        std::unique_ptr<ZoneInspector> inspector;
        inspector = std::make_unique<ZoneInspector>(
            [&](const QString& title, std::function<void(SynoptiqueZone&)> m) {
                titles << title;
                document.change(&undo, title, [&m](Project& p) { m((*p.racks[0].zones)[0]); });
                // The second move has to start from the result of the first, so the inspector is
                // given the zone as the document now holds it.
                inspector->setZone(document.project().racks[0], (*document.project().racks[0].zones)[0]);
            },
            [] {}, [] {}, [](bool) {}, [] {});
        inspector->setZone(rack, zone);
        inspector->show();
        control.move(*inspector, 0);
        control.move(*inspector, 1);
        // The callback ran twice but the stack holds one step: the merging happens in the
        // document, not in the inspector.
        EXPECT_EQ(titles, QStringList(2, control.title));
        EXPECT_EQ(undo.count(), 1);
        EXPECT_EQ(undo.undoText(), control.title);
        // Guards against an empty success: if the moves changed nothing, the comparison after the
        // undo would hold anyway.
        EXPECT_NE(document.project().racks, before.racks);
        undo.undo();
        EXPECT_EQ(document.project().racks, before.racks);
    }
}

} // namespace
} // namespace zr
