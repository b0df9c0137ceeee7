#include "panels/inspectorpanel.h"

#include "app/foldpanel.h"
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
#include <memory>

using namespace zr;

namespace {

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
        rack.devices = {at(product(1, true), 5, QStringLiteral("Conv gauche")),
                        at(product(1, true), 5, QStringLiteral("Conv droite"), false, 1),
                        at(product(1), 12, QStringLiteral("Haut"))};
        Cable c;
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
    EXPECT_FALSE(panel->help()->isHidden());
    EXPECT_TRUE(panel->details()->isHidden());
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
    EXPECT_TRUE(panel->powerLabel()->text().endsWith(QStringLiteral("Puissance estimée")));
    EXPECT_EQ(panel->nameField()->text(), QStringLiteral("Conv gauche"));
    EXPECT_TRUE(panel->positionLabel()->text().endsWith(QStringLiteral(", moitié gauche")));
    EXPECT_FALSE(panel->laneRow()->isHidden());
    EXPECT_EQ(panel->lanes()->checkedId(), 0);
    EXPECT_EQ(panel->groupPicker()->itemText(0), QStringLiteral("Aucun"));
    EXPECT_EQ(panel->groupPicker()->itemText(1), QStringLiteral("Régie"));
    EXPECT_EQ(panel->facePicker()->currentText(), QStringLiteral("Face avant"));
    EXPECT_TRUE(panel->whiteButton()->isHidden());
    QStringList cables;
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
    panel->offsets()->button(2)->click(); // top unit: the run would leave the bay
    EXPECT_FALSE(rack.devices[2].hole);
    EXPECT_EQ(panel->offsets()->checkedId(), 0);

    panel->facePicker()->setCurrentIndex(1);
    emit panel->facePicker()->activated(1);
    EXPECT_TRUE(rack.devices[2].rear);

    panel->noteField()->setPlainText(QStringLiteral("firmware 8.2"));
    EXPECT_EQ(rack.devices[2].note, QStringLiteral("firmware 8.2"));
    panel->noteField()->clear();
    EXPECT_FALSE(rack.devices[2].note);

    panel->chooseLabelColor(Qt::white);
    EXPECT_EQ(rack.devices[2].labelHex, 0xFFFFFFu);
    EXPECT_FALSE(panel->whiteButton()->isHidden());
    panel->whiteButton()->click();
    EXPECT_FALSE(rack.devices[2].labelHex);
    EXPECT_TRUE(panel->whiteButton()->isHidden());

    emit panel->groupPicker()->activated(1);
    EXPECT_EQ(rack.devices[2].groupID, rack.groups[0].id);

    EXPECT_EQ(titles, (QStringList{"Modifier l'appareil", "Décaler d'un trou", "Modifier l'appareil",
                                   "Note de l'appareil", "Note de l'appareil", "Couleur de l'étiquette",
                                   "Couleur de l'étiquette", "Modifier l'appareil"}));
}

TEST_F(InspectorPanelTest, UnplugAndReplace) {
    select(0);
    auto* unplug = panel->cablesBox()->findChild<QToolButton*>();
    ASSERT_TRUE(unplug);
    unplug->click();
    EXPECT_TRUE(rack.cables.isEmpty());
    EXPECT_EQ(titles.last(), QStringLiteral("Débrancher"));

    select(2);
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
    rack.devices[2].u = 10;
    Cable c;
    c.from = {rack.devices[2].id, "0.23"};
    c.to = {rack.devices[0].id, "0.0"};
    rack.cables.append(c);
    select(2);
    PatchEditor* editor = panel->patchEditor();
    editor->countStepper(0)->downButton()->click();
    EXPECT_EQ(rack.devices[2].spec.ports[0].count, 23);
    EXPECT_EQ(rack.cables.size(), 1); // the cable on the 24th connector went
    editor->addButton()->click();
    EXPECT_EQ(editor->rowCount(), 2);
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
    ASSERT_TRUE(store.set(photo, rack.devices[0].spec, PhotoStore::Side::front));
    EXPECT_EQ(texts(), always + QStringList{u"Retirer la photo de façade"_qs}); // built again on opening
    panel->photoMenu()->actions()[1]->trigger();
    EXPECT_EQ(opened, QList<PhotoStore::Side>{PhotoStore::Side::rear});
    EXPECT_TRUE(titles.isEmpty()); // the photo bank only, no change of the rack
}
