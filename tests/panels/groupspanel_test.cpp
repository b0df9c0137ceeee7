/*
 * Drives the groups panel through its real widgets and checks both the Rack and the titles of the
 * edits. The panel never owns the data: a click or key makes it call the edit callback with a
 * title and a mutation, the fixture applies the mutation to its rack, and setRack hands the result
 * back. That refresh happens while the widget's own signal is still being handled, so rows must
 * survive it. A second test checks the layout at several heights.
 */
#include "panels/groupspanel.h"

#include "app/foldpanel.h"
#include "panels/grouprules.h"

#include <gtest/gtest.h>

#include <QApplication>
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

    // Members are destroyed in reverse order, so the panel goes before the fold states and
    // settings it was given as raw pointers, and the temporary directory goes last.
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
    // The selected "Groupe 1" is replaced by the first key. Each key is an edit of its own and
    // triggers a setRack, which must neither rebuild this row nor take its focus.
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

    // Copied beforehand, because the click removes the group that holds this id.
    const QUuid removed = rack.groups[0].id;
    first->removeButton()->click();
    ASSERT_EQ(rack.groups.size(), 1);
    EXPECT_FALSE(rack.devices[0].groupID);
    EXPECT_EQ(panel->rows().size(), 1);
    EXPECT_FALSE(panel->row(removed));

    // Nine edits in all: one addition, six name changes, one colour and one removal.
    QStringList expected{"Nouveau groupe"};
    for (int i = 0; i < 5 + 1; ++i)
        expected.append("Groupe"); // five letters, then the clearing
    expected.append("Groupe");     // the colour
    expected.append("Supprimer le groupe");
    EXPECT_EQ(titles, expected);
}

// Given more height than it needs (a tall column without a stretch below it), the rows stay
// together at the top instead of spreading the spare height between them.
TEST_F(GroupsPanelTest, RowsStayTogetherWhateverTheHeight) {
    Groups::add(rack);
    Groups::add(rack);
    // The two groups were added straight to the rack, not through the callback, so the panel has
    // to be told.
    panel->setRack(rack);
    for (int height : {200, 600, 1200}) {
        SCOPED_TRACE(height);
        panel->resize(320, height);
        panel->show();
        QApplication::processEvents();
        const QList<GroupRow*> rows = panel->rows();
        ASSERT_EQ(rows.size(), 3);
        // QRect::bottom() is top + height - 1, so touching rows differ by 1 and the limit of 10
        // allows nine empty pixels.
        for (qsizetype i = 1; i < rows.size(); ++i)
            EXPECT_LE(rows[i]->geometry().top() - rows[i - 1]->geometry().bottom(), 10);
    }
}
