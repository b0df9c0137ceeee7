/*
 * Tests the inspector panel, which shows the selected device of a rack and turns each widget
 * action into a titled mutation. In the first fixture the callback applies the mutation to a plain
 * Rack, records the title and calls setRack again, so a test can check the data, the refreshed
 * widgets and the list of edits together. Refused edits, and picks that change nothing, must leave
 * that list as it was. The second fixture puts a RackDocument and an undo stack behind the same
 * callback and moves the clock by hand, to check how typing is split into undo steps. Photos,
 * duplication and removal go through separate hooks and add no title.
 */
#include "panels/inspectorpanel.h"

#include "app/document.h"
#include "app/foldpanel.h"
#include "app/labels.h"
#include "panels/patchbareditor.h"
#include "photos/photostore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <chrono>
#include <memory>

using namespace zr;

namespace {

// The fractions are deliberate: the summary cuts them off, so 450.9 shows as 450 mm and 99.6 as 99
// W, where rounding would give 451 and 100. The half flag is left unset, not false, for a
// full-width device.
DeviceSpec product(int units, bool half = false) {
    DeviceSpec s;
    s.id = QStringLiteral("Blackmagic|Convertisseur");
    s.brand = QStringLiteral("Blackmagic");
    s.model = QStringLiteral("Convertisseur");
    s.units = units;
    s.depthMM = 450.9;
    s.weightKG = 1.5;
    s.powerW = 99.6;
    if (half) s.half = true;
    s.ports = {{Signal::sdi, PortDirection::both, 2, QStringLiteral("SDI"), std::nullopt}};
    return s;
}

// The id is not set here, so tests read it back from the built device when they need it for a
// cable or the selection. An empty side on a half-width device counts as the left lane.
Device at(const DeviceSpec& spec, int u, const QString& name, bool rear = false,
          std::optional<int> side = {}) {
    Device d;
    d.spec = spec;
    d.name = name;
    d.u = u;
    d.rear = rear;
    d.side = side;
    return d;
}

class InspectorPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat);
        folds = std::make_unique<FoldStates>(settings.get());
        DeviceGroup g;
        g.name = QStringLiteral("Régie");
        g.hex = 0xFF6B1A;
        rack.groups = {g};
        // The first two share U5, one in each lane, so neither can change lanes. The third is full
        // width in the top unit, with no cable, which leaves no room for an upward offset.
        rack.devices = {at(product(1, true), 5, QStringLiteral("Conv gauche")),
                        at(product(1, true), 5, QStringLiteral("Conv droite"), false, 1),
                        at(product(1), 12, QStringLiteral("Haut"))};
        Cable c;
        // An endpoint names a port entry and a connector in it, both counted from zero: "0.0" and
        // "0.1" are the two SDI connectors of the only entry.
        c.from = {rack.devices[0].id, "0.0"};
        c.to = {rack.devices[1].id, "0.1"};
        rack.cables = {c};
        panel = std::make_unique<InspectorPanel>(
            [this](const QString& title, std::function<void(Rack&)> mutation) {
                titles.append(title);
                mutation(rack);
                panel->setRack(rack, selection); // the editor window draws the panel again
            },
            nullptr, folds.get());
        panel->resize(340, 900);
    }

    // Every call draws the panel anew from the current rack, so tests that change the rack
    // directly call this afterwards.
    void select(int index) {
        selection = rack.devices[index].id;
        panel->setRack(rack, selection);
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<FoldStates> folds;
    Rack rack;
    std::optional<QUuid> selection;
    QStringList titles;
    std::unique_ptr<InspectorPanel> panel;
};

TEST_F(InspectorPanelTest, HelpWithoutSelection) {
    panel->setRack(rack, std::nullopt);
    EXPECT_EQ(panel->section()->header()->text(), QStringLiteral("Appareil"));
    // isHidden() reads the widget's own hide flag, so it works although this test never shows the
    // panel; isVisible() would be false for everything here.
    EXPECT_FALSE(panel->help()->isHidden());
    EXPECT_TRUE(panel->details()->isHidden());
    // An id that no device in the rack has must fall back to the help, just like no selection.
    panel->setRack(rack, QUuid::createUuid());
    EXPECT_FALSE(panel->help()->isHidden());
    bool found = false;
    for (QLabel* l : panel->help()->findChildren<QLabel*>())
        found |= l->text() == QStringLiteral("Ajoutez un appareil");
    EXPECT_TRUE(found);
}

TEST_F(InspectorPanelTest, RowsShowTheDevice) {
    select(0);
    EXPECT_TRUE(panel->help()->isHidden());
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Blackmagic Convertisseur"));
    EXPECT_EQ(panel->summaryLabel()->text(), QStringLiteral("1 U · 450 mm · 1,5 kg · 99 W"));
    EXPECT_FALSE(panel->powerLabel()->isHidden());
    // The product's list of checked measures is empty, so its power is presented as an estimate.
    EXPECT_EQ(panel->powerLabel()->text(), QStringLiteral("Puissance estimée"));
    EXPECT_EQ(panel->powerLabel()->mark(), QStringLiteral("circle.dashed"));
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Conv gauche"));
    EXPECT_TRUE(panel->positionLabel()->text().endsWith(QStringLiteral(", moitié gauche")));
    EXPECT_FALSE(panel->laneRow()->isHidden());
    EXPECT_EQ(panel->lanes()->checkedId(), 0);
    // "Aucun" takes index 0, so the group at index i of the rack is item i + 1 in the picker.
    EXPECT_EQ(panel->groupPicker()->itemText(0), QStringLiteral("Aucun"));
    EXPECT_EQ(panel->groupPicker()->itemText(1), QStringLiteral("Régie"));
    EXPECT_EQ(panel->facePicker()->currentText(), QStringLiteral("Face avant"));
    EXPECT_TRUE(panel->whiteButton()->isHidden());
    QStringList cables;
    // Only labels with the object name "cable" are collected, which leaves out the caption of the
    // box.
    for (QLabel* l : panel->cablesBox()->findChildren<QLabel*>("cable"))
        cables.append(l->text());
    ASSERT_EQ(cables.size(), 1);
    EXPECT_TRUE(cables[0].endsWith(QStringLiteral(" → Conv droite")));

    panel->show();
    QTest::qWait(10);
    QDir().mkpath(ZR_TEST_OUTPUT);
    EXPECT_TRUE(
        panel->grab(QRect(0, 0, 340, 900)).save(QDir(ZR_TEST_OUTPUT).filePath("inspector-panel.png")));

    select(2); // full width: no lane row
    EXPECT_TRUE(panel->laneRow()->isHidden());
    EXPECT_TRUE(panel->cablesBox()->isHidden());
}

TEST_F(InspectorPanelTest, EditsAndRefusals) {
    select(0);
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    panel->nameField()->setFocus();
    QTest::keyClicks(panel->nameField(), "!");
    EXPECT_EQ(rack.devices[0].name, QStringLiteral("Conv gauche!"));
    EXPECT_TRUE(panel->nameField()->hasFocus());

    // The right lane holds the other converter: refused, nothing committed.
    panel->lanes()->button(1)->click();
    EXPECT_EQ(rack.devices[0].side, std::nullopt);
    EXPECT_EQ(panel->lanes()->checkedId(), 0);

    panel->offsets()->button(1)->click();
    EXPECT_EQ(rack.devices[0].hole, 1);
    select(2);
    QStringList refusals;
    panel->onRefusal = [&refusals](const QString& text) { refusals.append(text); };
    // The device sits at U12, the top of the bay, so two holes more would push it out. The offset
    // stays unset, the buttons return to 0 and the handler gets the reason.
    panel->offsets()->button(2)->click(); // top unit: the run would leave the bay
    EXPECT_FALSE(rack.devices[2].hole);
    EXPECT_EQ(panel->offsets()->checkedId(), 0);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Décalage impossible : l'appareil dépasserait le haut de la baie.")});
    // The handler refers to a local list, while the panel belongs to the fixture and outlives this
    // function.
    panel->onRefusal = nullptr;

    panel->facePicker()->setCurrentIndex(1);
    // QComboBox sends activated only for a choice made by the user, so setCurrentIndex alone would
    // not start the edit.
    emit panel->facePicker()->activated(1);
    EXPECT_TRUE(rack.devices[2].rear);

    panel->noteField()->setPlainText(QStringLiteral("firmware 8.2"));
    EXPECT_EQ(rack.devices[2].note, QStringLiteral("firmware 8.2"));
    panel->noteField()->clear();
    // Clearing the text removes the note altogether; an empty string would still count as a note
    // here.
    EXPECT_FALSE(rack.devices[2].note);

    panel->chooseLabelColor(Qt::white);
    EXPECT_EQ(rack.devices[2].labelHex, 0xFFFFFFu);
    EXPECT_FALSE(panel->whiteButton()->isHidden());
    // White picked by hand is a stored colour, while this button goes back to no colour at all and
    // then hides itself.
    panel->whiteButton()->click();
    EXPECT_FALSE(rack.devices[2].labelHex);
    EXPECT_TRUE(panel->whiteButton()->isHidden());

    emit panel->groupPicker()->activated(1);
    EXPECT_EQ(rack.devices[2].groupID, rack.groups[0].id);

    // Eight accepted edits in order: name, offset, face, note twice, colour twice, group. The two
    // refusals, lane and offset, left no title.
    EXPECT_EQ(titles, (QStringList{"Modifier l'appareil", "Décaler d'un trou", "Modifier l'appareil",
                                   "Note de l'appareil", "Note de l'appareil", "Couleur de l'étiquette",
                                   "Couleur de l'étiquette", "Modifier l'appareil"}));
}

TEST_F(InspectorPanelTest, UnplugAndReplace) {
    select(0);
    auto* unplug = panel->cablesBox()->findChild<QToolButton*>();
    ASSERT_TRUE(unplug);
    // The click commits an edit and so redraws the panel, after which this button pointer must not
    // be relied on.
    unplug->click();
    EXPECT_TRUE(rack.cables.isEmpty());
    EXPECT_EQ(titles.last(), QStringLiteral("Débrancher"));

    select(2);
    // replaceWith returns the reason when it refuses and nullopt when it has committed. Eleven
    // units cannot fit from U12 of this bay.
    EXPECT_EQ(panel->replaceWith(product(11), true), QStringLiteral("Pas la place pour 11 U à cet endroit."));
    EXPECT_EQ(titles.last(), QStringLiteral("Débrancher")); // nothing committed
    DeviceSpec other = product(1);
    other.id = QStringLiteral("AJA|Autre");
    EXPECT_EQ(panel->replaceWith(other, true), std::nullopt);
    EXPECT_EQ(titles.last(), QStringLiteral("Remplacer le produit"));
    EXPECT_EQ(rack.devices[2].spec.id, QStringLiteral("AJA|Autre"));
}

} // namespace

namespace {

// One entry of 24 connectors, numbered "0.0" to "0.23". Weight and power are not set, so the
// summary built from this product shows 0 kg.
DeviceSpec patchBar(const QString& id) {
    DeviceSpec s;
    s.id = id;
    s.brand = QStringLiteral("Générique");
    s.model = QStringLiteral("Barre de patch");
    s.units = 1;
    s.ports = {{Signal::ethernet, PortDirection::both, 24, QStringLiteral("RJ45"), std::nullopt}};
    return s;
}

} // namespace

TEST_F(InspectorPanelTest, PatchBarEditorOnlyForTheGenericBar) {
    struct Case {
        const char* name;
        QString id;
        bool shown;
    };
    // The editor depends on the start of the product id, so brand, model and ports are the same in
    // every case and only the id differs. An id that stops in the middle of the expected prefix
    // must not match.
    const Case cases[] = {
        {"generic bar", u"Générique|Barre de patch 1U"_qs, true},
        {"part of the prefix", u"Générique|Barre de pa"_qs, false},
        {"another product", u"Blackmagic|Convertisseur"_qs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rack.devices[2].spec = patchBar(c.id);
        select(2);
        EXPECT_EQ(!panel->patchEditor()->isHidden(), c.shown);
    }
}

TEST_F(InspectorPanelTest, PatchBarEditsGoThroughTheEditCallback) {
    rack.devices[2].spec = patchBar(u"Générique|Barre de patch 1U"_qs);
    // Moved down from U12, the top unit, so that the bar has room to grow to 2 U further on.
    rack.devices[2].u = 10;
    Cable c;
    c.from = {rack.devices[2].id, "0.23"};
    c.to = {rack.devices[0].id, "0.0"};
    rack.cables.append(c);
    select(2);
    PatchEditor* editor = panel->patchEditor();
    // Going from 24 to 23 connectors removes "0.23", and the cable plugged into it goes in the
    // same edit. The cable from SetUp is on other devices and stays.
    editor->countStepper(0)->downButton()->click();
    EXPECT_EQ(rack.devices[2].spec.ports[0].count, 23);
    EXPECT_EQ(rack.cables.size(), 1); // the cable on the 24th connector went
    editor->addButton()->click();
    EXPECT_EQ(editor->rowCount(), 2);
    // The added entry brings eight connectors: 23 + 8 = 31.
    EXPECT_EQ(editor->totalLabel()->text(), QStringLiteral("Total : 31 connecteurs."));
    editor->heightStepper()->upButton()->click();
    EXPECT_EQ(rack.devices[2].spec.units, 2);
    EXPECT_EQ(panel->summaryLabel()->text().left(4), QStringLiteral("2 U "));
    EXPECT_EQ(titles,
              (QStringList{"Nombre de connecteurs", "Ajouter des connecteurs", "Hauteur de la barre"}));

    panel->show();
    QTest::qWait(10);
    QDir().mkpath(ZR_TEST_OUTPUT);
    EXPECT_TRUE(
        panel->grab(QRect(0, 0, 340, 900)).save(QDir(ZR_TEST_OUTPUT).filePath("inspector-patch-bar.png")));
}

TEST_F(InspectorPanelTest, PhotoMenuOfTheProduct) {
    PhotoStore store(dir.filePath("Photos"), dir.filePath("Bundled"));
    panel->photoStore = &store;
    QList<PhotoStore::Side> opened;
    panel->openPhotoEditor = [&](const DeviceSpec& s, PhotoStore::Side side) {
        EXPECT_EQ(s.id, rack.devices[0].spec.id);
        opened.append(side);
    };
    select(0);
    EXPECT_EQ(panel->photoButton()->text(), QStringLiteral("Photos du produit"));
    // The menu is filled when it is about to open. Emitting the signal by hand triggers that
    // without showing a popup, and separators are written as a dash so that their place is checked
    // too.
    const auto texts = [this] {
        emit panel->photoMenu()->aboutToShow();
        QStringList out;
        for (QAction* a : panel->photoMenu()->actions())
            out.append(a->isSeparator() ? QStringLiteral("—") : a->text());
        return out;
    };
    const QStringList always{u"Éditer la photo…"_qs, u"Éditer la photo arrière…"_qs, u"—"_qs,
                             u"Photo de façade…"_qs, u"Photo arrière…"_qs};
    EXPECT_EQ(texts(), always);
    QImage photo(40, 20, QImage::Format_ARGB32);
    photo.fill(Qt::red);
    // A front photo now exists for this product, so the next opening must add the entry that
    // removes it.
    ASSERT_TRUE(store.set(photo, rack.devices[0].spec, PhotoStore::Side::front));
    EXPECT_EQ(texts(), always + QStringList{u"Retirer la photo de façade"_qs}); // built again on opening
    // Index 1 is the entry for the rear photo, so the hook must receive the rear side.
    panel->photoMenu()->actions()[1]->trigger();
    EXPECT_EQ(opened, QList<PhotoStore::Side>{PhotoStore::Side::rear});
    EXPECT_TRUE(titles.isEmpty()); // the photo bank only, no change of the rack
}

namespace {

// A rack whose first device shows every row of the inspector: a half-width patch bar with a
// confirmed power, too deep for its bay, in a rack of two bays, with a cable.
struct AllRows {
    Rack rack;
    QUuid shown;

    AllRows() {
        rack.bays = 2;
        DeviceSpec bar = patchBar(u"Générique|Barre de patch 1U"_qs);
        bar.half = true;
        bar.powerW = 12;
        // With power among the checked measures, the label says the value comes from the data
        // sheet and carries a check mark, not the dashed circle of an estimate.
        bar.checked = QList<Measure>{Measure::power};
        // Too deep for the bay at 900 mm; the case with 400 mm makes the warning go away.
        bar.depthMM = 900;
        Device d = at(bar, 5, QStringLiteral("Patch régie"));
        Device other = at(product(1), 8, QStringLiteral("Régie"));
        Cable c;
        c.from = {d.id, "0.3"};
        c.to = {other.id, "0.0"};
        rack.devices = {d, other};
        rack.cables = {c};
        shown = d.id;
    }
    Device& device() { return rack.devices[0]; }
};

} // namespace

TEST_F(InspectorPanelTest, TheNineteenRowsInTheirOrder) {
    // Built again after each setRack, so the pointers are current even if a refresh replaced a
    // widget.
    const auto rowsOf = [this] {
        return QList<QWidget*>{
            panel->titleLabel(),    panel->summaryLabel(),    panel->powerLabel(),  panel->depthWarning(),
            panel->labelCaption(),  panel->nameField(),       panel->colorButton(), panel->tipLabel(),
            panel->noteField(),     panel->groupPicker(),     panel->facePicker(),  panel->positionLabel(),
            panel->laneRow(),       panel->offsetRow(),       panel->patchEditor(), panel->photoButton(),
            panel->replaceButton(), panel->duplicateButton(), panel->cablesBox()};
    };
    // Each case takes one condition away from the device that shows them all: only that row goes.
    struct Case {
        const char* name;
        std::function<void(AllRows&)> change;
        int hiddenRow; // 1 to 19; 0 for none
    };
    const Case cases[] = {
        {"every condition met", [](AllRows&) {}, 0},
        {"no power", [](AllRows& a) { a.device().spec.powerW = 0; }, 3},
        {"deep enough bay", [](AllRows& a) { a.device().spec.depthMM = 400; }, 4},
        {"full width", [](AllRows& a) { a.device().spec.half.reset(); }, 13},
        {"not a patch bar", [](AllRows& a) { a.device().spec.id = u"Générique|Barre"_qs; }, 15},
        {"no cable", [](AllRows& a) { a.rack.cables.clear(); }, 19},
    };
    panel->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AllRows all;
        c.change(all);
        rack = all.rack;
        selection = all.shown;
        panel->setRack(rack, selection);
        // Positions are only right once the event loop has run the layout after setRack.
        QTest::qWait(1); // lay the rows out
        const QList<QWidget*> rows = rowsOf();
        ASSERT_EQ(rows.size(), 19);
        // Starts at -1 so that a first row at y = 0 still counts as below it.
        int previous = -1;
        for (int i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i + 1);
            ASSERT_TRUE(rows[i]);
            const bool hidden = i + 1 == c.hiddenRow;
            // isVisibleTo covers hidden parents between the row and the panel as well as the row
            // itself.
            EXPECT_EQ(rows[i]->isVisibleTo(panel.get()), !hidden);
            // A hidden row has no useful position. Skipping it keeps previous at the last visible
            // row, which the next one is compared with.
            if (hidden) continue;
            // The rows may have different parents, so each position is converted to the panel's
            // coordinates. The comparison is strict: two listed rows starting at the same height
            // would fail.
            const int y = rows[i]->mapTo(panel.get(), QPoint(0, 0)).y();
            EXPECT_GT(y, previous); // below the row before it
            previous = y;
        }
    }
}

TEST_F(InspectorPanelTest, TheTextsOfTheRows) {
    AllRows all;
    rack = all.rack;
    selection = all.shown;
    panel->setRack(rack, selection);
    // Joins what the labels of a container say. Button texts are not QLabels, so the lane and
    // offset cases append them by hand.
    const auto labelsIn = [](QWidget* w) {
        QStringList out;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) out.append(l->text());
        return out;
    };
    struct Case {
        const char* name;
        QString shown;
        QString expected;
    };
    // All the texts are read while this array is built, from one single setRack; the loop only
    // compares strings.
    const Case cases[] = {
        {"title", panel->titleLabel()->text(), u"Générique Barre de patch"_qs},
        {"summary", panel->summaryLabel()->text(), u"1 U · 900 mm · 0 kg · 12 W"_qs},
        {"power", panel->powerLabel()->text(), u"Puissance d'après la fiche"_qs},
        {"power mark", panel->powerLabel()->mark(), u"checkmark"_qs},
        {"depth", panel->depthWarning()->text(), u"Trop profond pour cet emplacement"_qs},
        {"depth mark", panel->depthWarning()->mark(), u"exclamationmark.triangle"_qs},
        {"caption", panel->labelCaption()->text(), u"Étiquette"_qs},
        {"name", panel->nameField()->placeholderText(), u"Nom dans le rack"_qs},
        {"colour", panel->colorButton()->text(), u"Couleur du texte"_qs},
        {"tip", panel->tipLabel()->text(),
         u"Astuce : double-clic sur l'étiquette dans le rack pour la modifier directement."_qs},
        {"note", panel->noteField()->placeholderText(), u"Note (à vérifier, firmware…)"_qs},
        {"note help", panel->noteField()->toolTip(),
         u"Reprise dans la nomenclature et la fiche de préparation"_qs},
        {"no group", panel->groupPicker()->itemText(0), u"Aucun"_qs},
        {"front", panel->facePicker()->itemText(0), u"Face avant"_qs},
        {"rear", panel->facePicker()->itemText(1), u"Face arrière"_qs},
        {"position", panel->positionLabel()->text(), u"Position : baie 1, U5, moitié gauche"_qs},
        {"lanes",
         labelsIn(panel->laneRow()).join('|') + '|' + panel->lanes()->button(0)->text() + '|' +
             panel->lanes()->button(1)->text(),
         u"Côté|Gauche|Droite"_qs},
        {"lane help", panel->laneRow()->toolTip(),
         u"Demi-largeur : deux appareils se partagent le même U"_qs},
        {"offsets",
         labelsIn(panel->offsetRow()).join('|') + '|' + panel->offsets()->button(0)->text() + '|' +
             panel->offsets()->button(1)->text() + '|' + panel->offsets()->button(2)->text(),
         u"Trous au-dessus du U|0|+1 trou|+2 trous"_qs},
        {"offset help", panel->offsetRow()->toolTip(),
         u"Laisse un ou deux trous libres sous l'appareil. Glisser avec Alt ou Alt + flèches déplace aussi "
         u"au trou près."_qs},
        {"photos", panel->photoButton()->text(), u"Photos du produit"_qs},
        {"replace", panel->replaceButton()->text(), u"Remplacer par un autre produit…"_qs},
        {"replace help", panel->replaceButton()->toolTip(),
         u"Change le modèle en gardant la place, l'étiquette et les câbles dont le port existe encore"_qs},
        {"duplicate", panel->duplicateButton()->text(), u"Dupliquer"_qs},
        {"remove", panel->removeButton()->text(), u"Retirer"_qs},
        {"cables", labelsIn(panel->cablesBox()).join('|'), u"Liaisons|RJ45 4 → Régie"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, c.expected);
    }

    int duplicated = 0, deleted = 0;
    panel->onDuplicate = [&] { ++duplicated; };
    panel->onDelete = [&] { ++deleted; };
    panel->duplicateButton()->click();
    panel->removeButton()->click();
    EXPECT_EQ(duplicated, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(titles.isEmpty()); // the window's own commands, not the panel's
}

TEST_F(InspectorPanelTest, PickingTheValueShownLeavesNoUndoStep) {
    // The first converter: left lane, no offset, no group, on the front.
    struct Case {
        const char* name;
        std::function<void()> pick;
    };
    const Case cases[] = {
        {"the lane shown", [this] { panel->lanes()->button(0)->click(); }},
        {"the offset shown", [this] { panel->offsets()->button(0)->click(); }},
        {"the group shown", [this] { emit panel->groupPicker()->activated(0); }},
        {"the face shown", [this] { emit panel->facePicker()->activated(0); }},
    };
    select(0);
    const Rack before = rack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.pick();
        EXPECT_TRUE(titles.isEmpty());
        // The cases share one rack, so each must leave it equal to the copy for the next one to
        // start from the same state.
        EXPECT_EQ(rack, before);
    }
    // A real change of each still goes through.
    panel->offsets()->button(1)->click();
    emit panel->groupPicker()->activated(1);
    EXPECT_EQ(titles, (QStringList{"Décaler d'un trou", "Modifier l'appareil"}));
}

TEST_F(InspectorPanelTest, TheNoteGrowsFromOneLineToFour) {
    select(2);
    // Wrapping depends on the width of the field, so the panel is shown and laid out before any
    // height is measured.
    panel->show();
    QTest::qWait(1);
    QPlainTextEdit* note = panel->noteField();
    // The height is read right after the text is set, with no event loop in between, so the field
    // has to resize at once. Each text is also committed as a note and comes back through setRack.
    const auto heightFor = [&](const QString& text) {
        note->setPlainText(text);
        return note->height();
    };
    const int one = heightFor(QString());
    EXPECT_EQ(heightFor(QStringLiteral("firmware")), one);
    const int two = heightFor(QStringLiteral("a\nb"));
    const int four = heightFor(QStringLiteral("a\nb\nc\nd"));
    EXPECT_GT(two, one);
    EXPECT_GT(four, two);
    // Six lines give the same height as four, which is the upper limit.
    EXPECT_EQ(heightFor(QStringLiteral("a\nb\nc\nd\ne\nf")), four); // then it scrolls
    EXPECT_GT(heightFor(QString(200, QLatin1Char('x'))), one);      // a long line wraps
    EXPECT_EQ(heightFor(QString()), one);
}

namespace {

// The inspector on a real document and undo stack, refreshed after every change as the editor
// window does, with a clock the test moves.
class InspectorTypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat);
        folds = std::make_unique<FoldStates>(settings.get());
        Project project;
        project.racks = {Rack()};
        project.racks[0].devices = {at(product(1), 5, QStringLiteral("Conv"))};
        shown = project.racks[0].devices[0].id;
        document = std::make_unique<RackDocument>(project);
        // The document asks this function for the time, so pauses between keys are exact and the
        // tests need no real waiting.
        document->setClock([this] { return now; });
        panel = std::make_unique<InspectorPanel>(
            [this](const QString& title, std::function<void(Rack&)> mutation) {
                // Project-wide changes are narrowed to the first rack, the only one here. The
                // title becomes the text of the undo step.
                document->change(&undo, title, [&](Project& p) { mutation(p.racks[0]); });
            },
            nullptr, folds.get());
        // Undoing also emits changed, so the widgets follow the document in both directions. With
        // the panel as context, the connection ends when the panel is destroyed.
        QObject::connect(document.get(), &RackDocument::changed, panel.get(),
                         [this] { panel->setRack(rack(), shown); });
        // Nothing has changed yet, so no signal has drawn the panel; the first drawing is done by
        // hand.
        panel->setRack(rack(), shown);
        panel->resize(340, 900);
        panel->show();
        panel->activateWindow();
        // A fatal failure here keeps the test body from running, since typing and focus checks
        // need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    }

    const Rack& rack() const { return document->project().racks[0]; }
    const Device& shownDevice() const { return rack().devices[0]; }
    // Lists the texts on the stack from oldest to newest. Edits merged into one step appear once,
    // which is how the tests tell merging from separate steps.
    QStringList steps() const {
        QStringList out;
        for (int i = 0; i < undo.count(); ++i)
            out.append(undo.text(i));
        return out;
    }
    // Types one key at a time, the clock moving on by `gap` before each.
    void type(QWidget* field, const QString& keys, std::chrono::milliseconds gap) {
        for (const QChar c : keys) {
            now += gap;
            QTest::keyClicks(field, QString(c));
        }
    }

    // Destruction runs from the bottom up: the panel goes first, then the document, then the undo
    // stack and the clock value that the callbacks refer to.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<FoldStates> folds;
    std::chrono::steady_clock::time_point now{};
    QUndoStack undo;
    std::unique_ptr<RackDocument> document;
    QUuid shown;
    std::unique_ptr<InspectorPanel> panel;
};

} // namespace

TEST_F(InspectorTypingTest, TenKeysInTheNameAreTenStepsAndKeepTheFocus) {
    QLineEdit* name = panel->nameField();
    name->setFocus();
    // Moves the cursor behind "Conv" without selecting, so the keys append to the name.
    name->end(false);
    type(name, QStringLiteral("-Regie 123"), std::chrono::milliseconds(100));
    EXPECT_EQ(shownDevice().name, QStringLiteral("Conv-Regie 123"));
    EXPECT_EQ(name->text(), QStringLiteral("Conv-Regie 123"));
    EXPECT_TRUE(name->hasFocus());
    // Each key causes a refresh from the document. Setting the text again without care would move
    // the cursor and scramble what is typed next.
    EXPECT_EQ(name->cursorPosition(), name->text().size());
    // Even at 100 ms apart, name edits are not merged: ten keys, ten steps.
    EXPECT_EQ(steps(), QStringList(10, QStringLiteral("Modifier l'appareil")));

    undo.undo();
    EXPECT_EQ(shownDevice().name, QStringLiteral("Conv-Regie 12"));
    EXPECT_EQ(name->text(), QStringLiteral("Conv-Regie 12"));
}

TEST_F(InspectorTypingTest, TypingANoteWithShortPausesIsOneStep) {
    QPlainTextEdit* note = panel->noteField();
    note->setFocus();
    // Ten keys at 400 ms take four seconds in all and still make one step, so the pause is
    // measured from the previous key and not from the start of the step.
    type(note, QStringLiteral("firmware 8"), std::chrono::milliseconds(400));
    EXPECT_EQ(shownDevice().note, QStringLiteral("firmware 8"));
    EXPECT_TRUE(note->hasFocus());
    EXPECT_EQ(note->textCursor().position(), 10);
    EXPECT_EQ(steps(), QStringList{QStringLiteral("Note de l'appareil")});

    // A pause of a second starts a new step.
    type(note, QStringLiteral(".2"), std::chrono::milliseconds(1000));
    EXPECT_EQ(shownDevice().note, QStringLiteral("firmware 8.2"));
    // Both keys come a second after the one before, so each opens its own step: 1 + 2 = 3.
    EXPECT_EQ(steps(),
              (QStringList{QStringLiteral("Note de l'appareil"), QStringLiteral("Note de l'appareil"),
                           QStringLiteral("Note de l'appareil")}));

    while (undo.canUndo())
        undo.undo();
    EXPECT_FALSE(shownDevice().note); // no note at all, not an empty one
    EXPECT_TRUE(note->toPlainText().isEmpty());
}
