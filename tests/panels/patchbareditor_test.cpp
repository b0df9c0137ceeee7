/*
 * Drives the patch bar editor through its widgets and checks what reaches the rack. An accepted
 * click or picker choice makes the editor call the callback set up by the fixture, with a title
 * and a mutation; the callback applies the mutation to the rack and hands that rack back through
 * setBar. Results can therefore be read in two places, the rack and the redrawn widgets. A test
 * that alters the rack by hand has to call setBar itself before it uses the widgets.
 */
#include "panels/patchbareditor.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace zr;

namespace {

DeviceSpec patchBar(QList<PortGroup> ports) {
    DeviceSpec s;
    s.id = QStringLiteral("Générique|Barre de patch 1U");
    s.brand = QStringLiteral("Générique");
    s.model = QStringLiteral("Barre de patch 1U");
    s.units = 1;
    s.ports = std::move(ports);
    return s;
}

PortGroup group(const QString& label, Signal signal, int count) {
    return PortGroup{signal, PortDirection::both, count, label, std::nullopt};
}

// The half-width flag goes on the device's own copy of the specification, so one spec can serve
// for full and half-width devices in the same table.
Device at(const DeviceSpec& spec, int u, bool rear = false, bool half = false) {
    Device d;
    d.spec = spec;
    if (half) d.spec.half = true;
    d.name = spec.model;
    d.u = u;
    d.rear = rear;
    return d;
}

Cable cable(const PortRef& from, const PortRef& to) {
    Cable c;
    c.from = from;
    c.to = to;
    return c;
}

// A bar of 8 BNC at U10 of a 12 U rack, cabled to a converter; the edit callback applies each change
// and draws the editor again, as the editor window does.
class PatchEditorTest : public ::testing::Test {
protected:
    // Port identifiers are "group.connector", both counted from 0: "0.5" is the sixth BNC. The bar
    // is the from end of two cables and the to end of the middle one, so an edit that looked at
    // one end only would be caught.
    void SetUp() override {
        rack.units = 12;
        DeviceSpec conv;
        conv.id = QStringLiteral("AJA|Conv");
        conv.model = QStringLiteral("Conv");
        conv.ports = {group(QStringLiteral("SDI"), Signal::sdi, 8)};
        rack.devices = {at(patchBar({group(QStringLiteral("BNC (SDI)"), Signal::sdi, 8)}), 10), at(conv, 2)};
        const QUuid b = rack.devices[0].id;
        const QUuid x = rack.devices[1].id;
        rack.cables = {cable({b, "0.5"}, {x, "0.0"}), cable({x, "0.1"}, {b, "0.6"}),
                       cable({b, "0.7"}, {x, "0.2"})};
        // This copy is never updated. It carries the id by which the editor finds the bar, while
        // the edits land in the rack's own device.
        shown = rack.devices[0];
        editor = std::make_unique<PatchEditor>(shown, rack, [this](const QString& title, auto mutation) {
            // Recorded before the mutation runs, so titles counts the calls of the callback, even
            // those whose mutation finds nothing to change.
            titles.append(title);
            mutation(rack);
            // Must follow the mutation, or the widgets would show the state before the edit.
            editor->setBar(shown, rack);
        });
        editor->resize(320, 300);
    }

    // Reads the rack's device, not the shown copy, and relies on the bar staying first in the
    // list.
    const DeviceSpec& spec() const { return rack.devices[0].spec; }
    QStringList barPorts() const {
        QStringList out;
        for (const Cable& c : rack.cables)
            out.append(c.from.device == shown.id ? c.from.port : c.to.port);
        return out;
    }
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the signal is emitted by hand. A failed ASSERT here leaves only this helper; the calling
    // test goes on.
    void choose(int row, const QString& label) {
        QComboBox* picker = editor->typePicker(row);
        const int index = picker->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }

    Rack rack;
    Device shown;
    QStringList titles;
    std::unique_ptr<PatchEditor> editor;
};

} // namespace

TEST_F(PatchEditorTest, ShowsTheGroupsTheHeightAndTheTotal) {
    ASSERT_EQ(editor->rowCount(), 1);
    QComboBox* picker = editor->typePicker(0);
    ASSERT_EQ(picker->count(), 13);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("XLR 3 broches"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("BNC (SDI)"));
    EXPECT_EQ(editor->countStepper(0)->label()->text(), QStringLiteral("8"));
    // With a single group there is nothing that may be removed, so its button is off.
    EXPECT_FALSE(editor->removeButton(0)->isEnabled());
    EXPECT_EQ(editor->heightStepper()->label()->text(), QStringLiteral("1 U"));
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("Total : 8 connecteurs."));
    EXPECT_EQ(editor->addButton()->text(), QStringLiteral("Ajouter un type"));
    bool caption = false;
    // The caption is looked for among all child labels, by its text.
    for (QLabel* l : editor->findChildren<QLabel*>())
        caption |= l->text() == QStringLiteral("Connecteurs de la barre");
    EXPECT_TRUE(caption);
}

// The count is raised to 24 first, so the total must become 24 + 8 = 32. The new group goes last,
// which leaves the positions of the earlier groups, and so the three cables, as they were.
TEST_F(PatchEditorTest, AddingATypeAppendsEightXlr) {
    rack.devices[0].spec.ports[0].count = 24;
    editor->setBar(shown, rack);
    editor->addButton()->click();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Ajouter des connecteurs")});
    ASSERT_EQ(editor->rowCount(), 2);
    EXPECT_EQ(editor->typePicker(1)->currentText(), QStringLiteral("XLR 3 broches"));
    EXPECT_EQ(editor->countStepper(1)->label()->text(), QStringLiteral("8"));
    EXPECT_EQ(spec().ports[1],
              (PortGroup{Signal::audio, PortDirection::both, 8, "XLR 3 broches", std::nullopt}));
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("Total : 32 connecteurs."));
    EXPECT_TRUE(editor->removeButton(0)->isEnabled());
    EXPECT_TRUE(editor->removeButton(1)->isEnabled());
    EXPECT_EQ(rack.cables.size(), 3);
}

// Two steps take the count from 8 to 6. The first removes connector 7 with its cable "0.7", the
// second connector 6 with "0.6"; "0.5" stays because index 5 is still below 6.
TEST_F(PatchEditorTest, CountStepsDropTheCablesBeyondTheNewCount) {
    editor->countStepper(0)->downButton()->click();
    // The stepper is fetched again because the first click has already made the callback redraw
    // the editor.
    editor->countStepper(0)->downButton()->click();
    EXPECT_EQ(spec().ports[0].count, 6);
    EXPECT_EQ(barPorts(), QStringList{"0.5"});
    EXPECT_EQ(titles, (QStringList{"Nombre de connecteurs", "Nombre de connecteurs"}));
    EXPECT_EQ(editor->countStepper(0)->label()->text(), QStringLiteral("6"));
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("Total : 6 connecteurs."));

    struct Case {
        const char* name;
        int count;
        bool down, up;
    };
    const Case cases[] = {
        {"floor", 1, false, true}, {"ceiling", 48, true, false}, {"inside", 12, true, true}};
    // Each button is off only at its own end of the range 1 to 48; the count is written straight
    // into the rack to get there without clicking.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rack.devices[0].spec.ports[0].count = c.count;
        editor->setBar(shown, rack);
        EXPECT_EQ(editor->countStepper(0)->downButton()->isEnabled(), c.down);
        EXPECT_EQ(editor->countStepper(0)->upButton()->isEnabled(), c.up);
    }
}

// Signal and label change together, while count and direction stay. The cables stay too, although
// their far ends are still SDI.
TEST_F(PatchEditorTest, TypeChangeKeepsCountAndCables) {
    choose(0, QStringLiteral("HDMI"));
    EXPECT_EQ(spec().ports[0], (PortGroup{Signal::hdmi, PortDirection::both, 8, "HDMI", std::nullopt}));
    EXPECT_EQ(barPorts(), (QStringList{"0.5", "0.6", "0.7"}));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Type de connecteur")});

    // The type it already has: no change, no undo step.
    emit editor->typePicker(0)->activated(editor->typePicker(0)->currentIndex());
    EXPECT_EQ(titles.size(), 1);
}

// A label outside the 13 known kinds is added in front of them, giving 14 entries, so that the
// picker can show what the bar really has. Once a known kind replaces it, the extra entry is gone
// from the next drawing.
TEST_F(PatchEditorTest, AForeignLabelIsOfferedFirstAndCanBeReplaced) {
    rack.devices[0].spec.ports[0] = group(QStringLiteral("Multipaire 12"), Signal::audio, 2);
    editor->setBar(shown, rack);
    QComboBox* picker = editor->typePicker(0);
    ASSERT_EQ(picker->count(), 14);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Multipaire 12"));
    EXPECT_EQ(picker->currentIndex(), 0);
    choose(0, QStringLiteral("Fibre LC"));
    EXPECT_EQ(spec().ports[0].label, QStringLiteral("Fibre LC"));
    EXPECT_EQ(spec().ports[0].signal, Signal::fiber);
    EXPECT_EQ(editor->typePicker(0)->count(), 13);
    EXPECT_EQ(editor->typePicker(0)->currentText(), QStringLiteral("Fibre LC"));
}

TEST_F(PatchEditorTest, RemovingAGroupKeepsTheLaterCablesOnTheirConnectors) {
    // A group put in front moves the BNC group from position 0 to 1, so the first character of
    // each bar port is rewritten to match: "0.5" becomes "1.5".
    rack.devices[0].spec.ports.prepend(group(QStringLiteral("RJ45"), Signal::ethernet, 4));
    for (Cable& c : rack.cables)
        (c.from.device == shown.id ? c.from : c.to).port.replace(0, 1, "1");
    // This cable sits on the RJ45 group and has to disappear with it, while the three others
    // return from "1.x" to "0.x".
    rack.cables.append(cable({shown.id, "0.2"}, {rack.devices[1].id, "0.7"}));
    editor->setBar(shown, rack);
    ASSERT_EQ(editor->rowCount(), 2);
    editor->removeButton(0)->click();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Retirer des connecteurs")});
    ASSERT_EQ(editor->rowCount(), 1);
    EXPECT_EQ(editor->typePicker(0)->currentText(), QStringLiteral("BNC (SDI)"));
    EXPECT_EQ(barPorts(), (QStringList{"0.5", "0.6", "0.7"}));
    EXPECT_FALSE(editor->removeButton(0)->isEnabled());
    QTest::qWait(0); // the removed row goes
    // The count must hold once pending events are handled, not only right after the click.
    EXPECT_EQ(editor->rowCount(), 1);
}

TEST_F(PatchEditorTest, HeightGrowsOnlyIntoFreeThirds) {
    struct Case {
        const char* name;
        QList<Device> others;
        int u;
        std::optional<int> hole;
        int units; // after one step up
    };
    DeviceSpec box;
    box.id = QStringLiteral("Marque|Boîte");
    box.units = 1;
    const Case cases[] = {
        {"free above", {}, 10, {}, 2},
        {"half-width device above", {at(box, 11, false, true)}, 10, {}, 1},
        {"device above on the other face", {at(box, 11, true)}, 10, {}, 2},
        {"top unit of the bay", {}, 12, {}, 1},
        {"offset bar under a device", {at(box, 12)}, 10, 2, 1},
    };
    // Each case starts from this copy. It keeps the device ids, so shown still matches the bar
    // after the rack is restored.
    const Rack start = rack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rack = start;
        rack.devices[0].u = c.u;
        rack.devices[0].hole = c.hole;
        // Serves as a marker: an accepted height change clears it, a refused one leaves it.
        rack.devices[0].spec.holes = 2;
        rack.devices += c.others;
        titles.clear();
        editor->setBar(shown, rack);
        editor->heightStepper()->upButton()->click();
        EXPECT_EQ(spec().units, c.units);
        // An empty list means that the callback was not even called, so a refused step leaves no
        // trace in the undo history.
        EXPECT_EQ(titles, c.units == 2 ? QStringList{"Hauteur de la barre"} : QStringList{});
        EXPECT_EQ(spec().holes.has_value(), c.units == 1); // unchanged when refused
        // The offset inside the unit is the device's own and survives the change. In the last case
        // the bar starts two thirds into U10, so a second unit would reach into U12, where the box
        // is.
        EXPECT_EQ(rack.devices[0].hole, c.hole);
        EXPECT_EQ(editor->heightStepper()->label()->text(), QString::number(c.units) + QStringLiteral(" U"));
    }
}

TEST_F(PatchEditorTest, HeightStepperStaysBetweenOneAndFour) {
    // At U7 a bar of 4 units ends at U10 and U11 above it is free, so it is the limit of four that
    // turns the up button off, not a lack of room.
    rack.devices[0].u = 7;
    rack.devices[0].spec.units = 4;
    editor->setBar(shown, rack);
    EXPECT_FALSE(editor->heightStepper()->upButton()->isEnabled());
    editor->heightStepper()->downButton()->click();
    EXPECT_EQ(spec().units, 3);
    rack.devices[0].spec.units = 1;
    editor->setBar(shown, rack);
    EXPECT_FALSE(editor->heightStepper()->downButton()->isEnabled());
}

TEST_F(PatchEditorTest, AnEditThatChangesNothingLeavesNoUndoStep) {
    rack.devices[0].spec.ports[0].count = 8192;
    editor->setBar(shown, rack);
    editor->addButton()->click(); // a file could not hold one more group
    EXPECT_EQ(editor->rowCount(), 1);
    // The refusal comes before the callback, as no title was recorded.
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(PatchEditorTest, AVanishedBarIsLeftAlone) {
    const Rack copy = rack;
    rack.devices.removeFirst();
    const Rack without = rack;
    editor->setBar(shown, copy); // drawn before the bar went
    editor->addButton()->click();
    // After the first click the editor was redrawn from a rack without the bar. The row is still
    // there because the editor then falls back on the shown copy.
    editor->countStepper(0)->downButton()->click();
    EXPECT_EQ(rack, without);
    // Both edits did reach the callback; it is the mutations that leave a rack without this bar as
    // it is.
    EXPECT_EQ(titles.size(), 2);
}
