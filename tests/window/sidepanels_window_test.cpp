// The side panels on a real window: the library search, a drag into the rack, the inspector's
// name, label colour and group, the product replacement with its cables, the quick search and the
// saved file.

#include "library/store.h"
#include "panels/groupspanel.h"
#include "panels/inspectorpanel.h"
#include "panels/quicksearch.h"
#include "panels/replacesheet.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zr;
using namespace zr::test;

namespace {

const QString kSwitcher = QStringLiteral("Blackmagic|ATEM 2 M/E Constellation HD");
const QString kBigRouter = QStringLiteral("Blackmagic|Videohub 40x40 12G");

class SidePanelsWindow : public WindowFixture {};

TEST_F(SidePanelsWindow, FindPlaceEditReplaceSearchAndSave) {
    DocumentWindow* window = openWindow();
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    QUndoStack* undo = window->undoStack();
    const RackMetrics m = view->frontPane()->metrics();
    const double unit = m.unitHeight();
    const double x = m.margin() + 100 * m.zoom;

    // A switcher at the bottom, for the router to be cabled to.
    const std::optional<DeviceSpec> switcher = editor.services().findModel(kSwitcher);
    ASSERT_TRUE(switcher);
    dragModel(view, *switcher, {x, m.margin() + 10.5 * unit});

    // The library, searched as a person types.
    ASSERT_EQ(editor.side(), SideTab::library);
    LibraryPanel* library = view->sidebar()->library();
    ASSERT_TRUE(library);
    library->searchField()->setFocus();
    QTest::keyClicks(library->searchField(), QStringLiteral("videohub 12g"));
    settle();
    EXPECT_TRUE(library->searchField()->hasFocus());
    const QList<DeviceSpec> found = library->filtered();
    ASSERT_FALSE(found.isEmpty());
    for (const DeviceSpec& s : found) {
        EXPECT_TRUE(s.model.contains(QStringLiteral("Videohub"), Qt::CaseInsensitive)) << s.id.toStdString();
        EXPECT_TRUE(s.model.contains(QStringLiteral("12G"), Qt::CaseInsensitive)) << s.id.toStdString();
    }
    const DeviceSpec first = found.first();
    ASSERT_NE(first.id, kBigRouter);
    dragModel(view, first, {x, m.margin() + 0.5 * unit});
    const Device* placed = byModel(editor.rack(), first.id);
    ASSERT_TRUE(placed);
    const QUuid router = placed->id;

    // Cabled automatically: the router gets links to the switcher.
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    settle();
    const int routerCables = cablesOf(editor.rack(), router);
    ASSERT_GT(routerCables, 0);

    // A click on the router shows it in the inspector.
    QTest::mouseClick(view->frontPane()->rackView(), Qt::LeftButton, {}, centre(view, router));
    settle();
    EXPECT_EQ(editor.selection(), router);
    EXPECT_EQ(editor.side(), SideTab::edit);
    InspectorPanel* inspector = view->sidebar()->inspector();
    ASSERT_TRUE(inspector);
    ASSERT_EQ(view->sidebar()->currentPage(), inspector);
    EXPECT_EQ(inspector->titleLabel()->text(), first.displayName());

    // Renamed in the inspector: the field keeps the keyboard through every change, one step each.
    QLineEdit* name = inspector->nameField();
    QTest::mouseClick(name, Qt::LeftButton);
    name->selectAll();
    const int before = undo->count();
    const QString newName = QStringLiteral("Grille plateau");
    QTest::keyClicks(name, newName);
    settle();
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->text(), newName);
    EXPECT_EQ(editor.rack().device(router)->name, newName);
    EXPECT_EQ(undo->count(), before + newName.size());
    EXPECT_EQ(undo->undoText(), QStringLiteral("Modifier l'appareil"));

    // A label colour.
    inspector->chooseLabelColor(QColor(0xFF, 0x3B, 0x30));
    settle();
    ASSERT_TRUE(editor.rack().device(router)->labelHex);
    EXPECT_EQ(*editor.rack().device(router)->labelHex, 0xFF3B30u);

    // A group made in the rack tab, then chosen in the inspector.
    editor.setSide(SideTab::rack);
    settle();
    auto* groups = view->sidebar()->page(SideTab::rack)->findChild<GroupsPanel*>();
    ASSERT_TRUE(groups);
    QTest::mouseClick(groups->addButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(editor.rack().groups.size(), 1);
    const QUuid group = editor.rack().groups.first().id;
    EXPECT_EQ(editor.rack().groups.first().name, QStringLiteral("Groupe 1"));
    editor.setSide(SideTab::edit);
    settle();
    QComboBox* picker = inspector->groupPicker();
    const int index = picker->findData(group);
    ASSERT_GE(index, 0);
    picker->setFocus();
    while (picker->currentIndex() < index)
        QTest::keyClick(picker, Qt::Key_Down);
    settle();
    EXPECT_EQ(editor.rack().device(router)->groupID, group);

    // Replaced by a bigger router from the replacement sheet: same place, name and cables.
    QPushButton* replace = nullptr;
    for (QPushButton* b : inspector->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Remplacer par un autre produit…")) replace = b;
    ASSERT_TRUE(replace);
    bool picked = false;
    whenShown<ReplaceSheet>([&picked](ReplaceSheet* sheet) {
        QTest::keyClicks(sheet->searchField(), QStringLiteral("40x40"));
        for (ReplaceCandidateRow* row : sheet->rows())
            if (row->spec().id == kBigRouter) {
                picked = true;
                QTest::mouseClick(row, Qt::LeftButton);
                return;
            }
        sheet->reject();
    });
    QTest::mouseClick(replace, Qt::LeftButton);
    settle();
    ASSERT_TRUE(picked);
    const Device* replaced = editor.rack().device(router);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->spec.id, kBigRouter);
    EXPECT_EQ(replaced->name, newName);
    EXPECT_EQ(replaced->groupID, group);
    EXPECT_EQ(cablesOf(editor.rack(), router), routerCables);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Remplacer le produit"));
    EXPECT_TRUE(m_alerts.isEmpty());

    // Found again with the quick search: Return picks it and shows the inspector.
    editor.setSelection(std::nullopt);
    editor.setSide(SideTab::library);
    // The window's shortcuts answer once the window is active again, after the sheet.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    settle();
    QuickSearch* search = view->sidebar()->quickSearch();
    ASSERT_TRUE(search);
    QTest::keyClicks(search->searchField(), QStringLiteral("grille"));
    ASSERT_EQ(search->rows().size(), 1);
    EXPECT_EQ(search->rows().first()->deviceID(), router);
    QTest::keyClick(search->searchField(), Qt::Key_Return);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view->sidebar()->quickSearch());
    EXPECT_EQ(editor.selection(), router);
    EXPECT_EQ(editor.side(), SideTab::edit);

    // The quick search hands a text to the library instead: the library tab shows it searched.
    // (Without a window manager the closed sheet hands the activation back to nobody.)
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    settle();
    search = view->sidebar()->quickSearch();
    ASSERT_TRUE(search);
    QTest::keyClicks(search->searchField(), QStringLiteral("hyperdeck"));
    ASSERT_TRUE(search->libraryButton()->isVisible());
    QTest::mouseClick(search->libraryButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(editor.side(), SideTab::library);
    EXPECT_EQ(library->searchField()->text(), QStringLiteral("hyperdeck"));
    EXPECT_FALSE(library->filtered().isEmpty());
    for (const DeviceSpec& s : library->filtered())
        EXPECT_TRUE(s.model.contains(QStringLiteral("HyperDeck"), Qt::CaseInsensitive)) << s.id.toStdString();

    // Saved: the file holds what the panels did.
    ASSERT_TRUE(window->save());
    const QJsonObject rack = savedJson().value(QStringLiteral("racks")).toArray().first().toObject();
    const QString routerText = router.toString(QUuid::WithoutBraces).toUpper();
    QJsonObject saved;
    for (const QJsonValue v : rack.value(QStringLiteral("devices")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toString().toUpper() == routerText) saved = v.toObject();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.value(QStringLiteral("name")).toString(), newName);
    EXPECT_EQ(saved.value(QStringLiteral("spec")).toObject().value(QStringLiteral("id")).toString(),
              kBigRouter);
    EXPECT_EQ(saved.value(QStringLiteral("groupID")).toString().toUpper(),
              group.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(saved.contains(QStringLiteral("labelHex")));
    int savedCables = 0;
    for (const QJsonValue v : rack.value(QStringLiteral("cables")).toArray()) {
        const QJsonObject c = v.toObject();
        for (const char* end : {"from", "to"})
            if (c.value(QLatin1String(end)).toObject().value(QStringLiteral("device")).toString().toUpper() ==
                routerText)
                ++savedCables;
    }
    EXPECT_EQ(savedCables, routerCables);
}

} // namespace
