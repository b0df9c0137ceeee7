#include "panels/groupspanel.h"

#include "app/foldpanel.h"
#include "panels/grouprules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace zr;

namespace {

Device member(const QUuid& group) {
    Device d;
    d.id = QUuid::createUuid();
    d.name = QStringLiteral("Caméra");
    d.u = 3;
    d.groupID = group;
    return d;
}

} // namespace

TEST(GroupRules, AddNumbersFromTheCountAndCyclesThePalette) {
    struct Case {
        const char* name;
        int existing;
        QString expectedName;
        quint32 expectedHex;
    };
    const QList<Case> cases{
        {"first", 0, "Groupe 1", 0xFF6B1A},
        {"ninth", 8, "Groupe 9", 0xFF6B1A},
        {"tenth", 9, "Groupe 10", 0x1E90FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack;
        for (int i = 0; i < c.existing; ++i)
            Groups::add(rack);
        Groups::add(rack);
        ASSERT_EQ(rack.groups.size(), c.existing + 1);
        EXPECT_EQ(rack.groups.last().name, c.expectedName);
        EXPECT_EQ(rack.groups.last().hex, c.expectedHex);
        EXPECT_FALSE(rack.groups.last().id.isNull());
    }
    // Names follow the count, not the names already there.
    Rack rack;
    Groups::add(rack);
    Groups::add(rack);
    Groups::remove(rack, rack.groups[0].id);
    Groups::add(rack);
    EXPECT_EQ(rack.groups[0].name, "Groupe 2");
    EXPECT_EQ(rack.groups[1].name, "Groupe 2");
    EXPECT_EQ(rack.groups[1].hex, 0x1E90FFu);
    EXPECT_NE(rack.groups[0].id, rack.groups[1].id);
}

TEST(GroupRules, RemoveClearsMembersOnlyOfThatGroup) {
    Rack rack;
    Groups::add(rack);
    Groups::add(rack);
    const QUuid a = rack.groups[0].id, b = rack.groups[1].id;
    rack.devices = {member(a), member(b), member(a)};
    const Rack before = rack;
    EXPECT_EQ(Groups::memberCount(rack, a), 2);

    Groups::remove(rack, a);
    ASSERT_EQ(rack.groups.size(), 1);
    EXPECT_EQ(rack.groups[0].id, b);
    EXPECT_FALSE(rack.devices[0].groupID);
    EXPECT_EQ(rack.devices[1].groupID, b);
    Device placed = rack.devices[2];
    placed.groupID = a;
    EXPECT_EQ(placed, before.devices[2]); // only the group changed

    // A group the rack no longer holds: nothing removed, nothing cleared.
    Rack stale = before;
    stale.groups.removeFirst();
    const Rack staleBefore = stale;
    Groups::remove(stale, a);
    EXPECT_EQ(stale, staleBefore);
    Groups::change(stale, a, [](DeviceGroup& g) { g.name = "x"; });
    EXPECT_EQ(stale, staleBefore);
}

TEST(GroupRules, PaletteNamesAndColours) {
    QStringList names;
    QList<quint32> hexes;
    for (const Groups::PaletteEntry& e : Groups::palette()) {
        names.append(QString::fromUtf8(e.name));
        hexes.append(e.hex);
    }
    EXPECT_EQ(names, (QStringList{"Orange", "Bleu", "Vert", "Jaune", "Violet", "Rose", "Cyan", "Gris"}));
    EXPECT_EQ(hexes, (QList<quint32>{0xFF6B1A, 0x1E90FF, 0x1FD6A0, 0xF5C542, 0xB070FF, 0xFF5470, 0x35C8E8,
                                     0x9AA5B1}));
}

class GroupsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat);
        folds = std::make_unique<FoldStates>(settings.get());
        Groups::add(rack);
        rack.devices = {member(rack.groups[0].id)};
        panel = std::make_unique<GroupsPanel>(
            rack,
            [this](const QString& title, std::function<void(Rack&)> mutation) {
                titles.append(title);
                mutation(rack);
                panel->setRack(rack); // what the editor window does after each change
            },
            nullptr, folds.get());
        panel->resize(320, 200);
    }

    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<FoldStates> folds;
    Rack rack;
    QStringList titles;
    std::unique_ptr<GroupsPanel> panel;
};

TEST_F(GroupsPanelTest, EditsGoThroughTheCallbackWithTheirTitles) {
    EXPECT_EQ(panel->section()->header()->text(), QStringLiteral("Groupes"));
    EXPECT_EQ(panel->section()->key(), QStringLiteral("groups"));
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(panel->rows()[0]->members()->text(), "1");
    EXPECT_EQ(panel->rows()[0]->nameField()->text(), "Groupe 1");

    panel->addButton()->click();
    ASSERT_EQ(panel->rows().size(), 2);
    EXPECT_EQ(panel->rows()[1]->members()->text(), "0");
    EXPECT_EQ(panel->rows()[1]->hex(), 0x1E90FFu);

    GroupRow* first = panel->rows()[0];
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    first->nameField()->setFocus();
    first->nameField()->selectAll();
    QTest::keyClicks(first->nameField(), "Regie");
    EXPECT_EQ(rack.groups[0].name, QStringLiteral("Regie"));
    EXPECT_TRUE(first->nameField()->hasFocus());
    EXPECT_EQ(panel->rows()[0], first); // the same row, still being typed in
    QTest::keyClick(first->nameField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(first->nameField(), Qt::Key_Backspace);
    EXPECT_EQ(rack.groups[0].name, QString()); // an empty name is stored

    QMenu* colours = first->colorMenu()->menu();
    ASSERT_EQ(colours->actions().size(), 8);
    EXPECT_EQ(colours->actions()[6]->text(), "Cyan");
    colours->actions()[6]->trigger();
    EXPECT_EQ(rack.groups[0].hex, 0x35C8E8u);
    EXPECT_EQ(first->hex(), 0x35C8E8u);

    QDir().mkpath(ZR_TEST_OUTPUT);
    EXPECT_TRUE(panel->grab().save(QDir(ZR_TEST_OUTPUT).filePath("groups-panel.png")));

    const QUuid removed = rack.groups[0].id;
    first->removeButton()->click();
    ASSERT_EQ(rack.groups.size(), 1);
    EXPECT_FALSE(rack.devices[0].groupID);
    EXPECT_EQ(panel->rows().size(), 1);
    EXPECT_FALSE(panel->row(removed));

    QStringList expected{"Nouveau groupe"};
    for (int i = 0; i < 5 + 1; ++i)
        expected.append("Groupe"); // five letters, then the clearing
    expected.append("Groupe");     // the colour
    expected.append("Supprimer le groupe");
    EXPECT_EQ(titles, expected);
}
