// The sidebar's rack tab on a real window: a triple rack reshaped with its guards, a built-in
// format, a template saved and used, a version saved and restored, and the saved file.

#include "app/rackformats.h"
#include "app/sidebartabbar.h"
#include "app/templates.h"
#include "editor/mainarea.h"
#include "editor/rackformatsmenu.h"
#include "editor/rackpanels.h"
#include "editor/rackshape.h"
#include "editor/versionspanel.h"
#include "library/catalogue.h"
#include "window_fixture.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

// Drives one window through a chain of rack edits with simulated clicks and keys, checking after
// the steps both the editor's model and what the panels show. Each stage feeds the next: the
// triple rack holds the device that blocks the shape changes, then takes the format and is saved
// as the template, and the rack made from that template is renamed and rolled back by the version.
// ASSERT stops the test where a later step would use a missing pointer or entry, while EXPECT lets
// it go on. Menu entries are found by exact text, with null when none matches.
QAction* actionNamed(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

class RackTabWindow : public WindowFixture {};

TEST_F(RackTabWindow, ShapeFormatsTemplatesAndVersions) {
    DocumentWindow* window = openWindow();
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    QUndoStack* undo = window->undoStack();
    QTest::mouseClick(view->sidebar()->tabBar()->button(SideTab::rack), Qt::LeftButton);
    settle();
    auto* panels = view->sidebar()->currentPage()->findChild<RackPanels*>();
    // findChild searches descendants only, so when the page is itself the RackPanels the search
    // misses it and the cast picks it up.
    if (!panels) panels = qobject_cast<RackPanels*>(view->sidebar()->currentPage());
    ASSERT_TRUE(panels);

    // A triple rack, current, with a device at the top of its last bay.
    QAction* triple = actionNamed(panels->newMenu(), QStringLiteral("Triple rack"));
    ASSERT_TRUE(triple);
    triple->trigger();
    settle();
    // The window starts with one rack, so the new one makes two and becomes current at index 1.
    ASSERT_EQ(window->document()->project().racks.size(), 2);
    EXPECT_EQ(editor.rackIndex(), 1);
    EXPECT_EQ(editor.rack().name, QStringLiteral("Rack 2"));
    EXPECT_EQ(editor.rack().bays, 3);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Nouveau rack"));
    ASSERT_EQ(panels->rackRows().size(), 2);
    EXPECT_TRUE(panels->rackRows()[1]->isCurrent());
    std::optional<DeviceSpec> spec;
    // Without a break the loop runs to the end, but the !spec test keeps the first match. An unset
    // half counts as false, so such a model qualifies.
    for (const DeviceSpec& s : BuiltinLibrary::all())
        if (!spec && s.units == 1 && !s.half.value_or(false)) spec = s;
    ASSERT_TRUE(spec);
    // Bays count from 0 and units from 1: bay 2 is the last of three, and U12 is the top unit of a
    // 12 U bay. A one-unit device there blocks both removing that bay and lowering it by a single
    // unit.
    editor.add(*spec, 2, 12);
    ASSERT_EQ(editor.rack().devices.size(), 1);
    ASSERT_EQ(editor.rack().devices.first().bay, 2);

    // Fewer bays, or a lower last bay, would strand it: refused with the sentences.
    RackShapePanel* shape = panels->shape();
    QTest::mouseClick(shape->baysStepper()->downButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(editor.rack().bays, 3);
    EXPECT_EQ(editor.message(), QStringLiteral("Videz d'abord les baies à retirer."));
    // The refusal is checked twice, in the controller and in the label of the main area, so a
    // message that is set but not displayed fails here.
    EXPECT_EQ(view->mainArea()->messageLabel()->text(), *editor.message());
    ASSERT_TRUE(shape->bayStepper(2));
    QTest::mouseClick(shape->bayStepper(2)->downButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(editor.message(),
              QStringLiteral("Un appareil occupe le U12 : déplacez-le avant de réduire le rack."));
    // The first bay is free: it goes down to 8 U, and the rack's row says so.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(shape->bayStepper(0)->downButton(), Qt::LeftButton);
    settle();
    // Four clicks take one unit each from the 12 U bay, 12 - 4 = 8. The other two bays keep their
    // 12 U, which gives the row text checked below.
    EXPECT_EQ(editor.rack().unitsOf(0), 8);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Hauteur"));
    EXPECT_EQ(panels->rackRows()[1]->heightsLabel()->text(), QStringLiteral("8 + 12 + 12 U"));

    // A built-in format the rack can take, once the device sits at the bottom of the first bay.
    editor.move(editor.rack().devices.first().id, 0, 0);
    // The move asked for unit 0 of bay 0, and the device must land on U1, the lowest unit.
    ASSERT_EQ(editor.rack().devices.first().bay, 0);
    ASSERT_EQ(editor.rack().devices.first().u, 1);
    // A copy of the rack as it stands after the move; the formats are tested against it, so the
    // device has to be moved first.
    const Rack before = editor.rack();
    std::optional<RackFormat> format;
    for (const RackFormat& f : RackFormat::builtin())
        if (!format && !problem(before, f)) format = f;
    // An empty result from problem() means the format fits. With the device still at U12 of the
    // third bay, fewer formats could qualify.
    ASSERT_TRUE(format);
    QAction* apply =
        actionNamed(panels->formats()->applyMenu(), format->name + QStringLiteral(" — ") + format->summary());
    // The menu text joins name and summary with a spaced long dash; actionNamed compares whole
    // strings, so any difference in wording ends the test here.
    ASSERT_TRUE(apply);
    apply->trigger();
    settle();
    EXPECT_EQ(editor.message(), QStringLiteral("Format « ") + format->name + QStringLiteral(" » appliqué."));
    EXPECT_EQ(undo->undoText(), QStringLiteral("Format de rack"));
    // Applying a format reshapes the rack around its content, so the device must still be there.
    EXPECT_EQ(editor.rack().devices.size(), 1);

    // Saved as a template, then a new rack from it.
    QTest::mouseClick(panels->templateButton(), Qt::LeftButton);
    NameDialog* name = view->templateDialog();
    ASSERT_TRUE(name);
    name->field()->setText(QStringLiteral("Plateau trois baies"));
    QTest::mouseClick(name->saveButton(), Qt::LeftButton);
    settle();
    QAction* use = nullptr;
    for (QAction* a : panels->templates()->fromTemplateMenu()->actions())
        if (a->text() == QStringLiteral("Plateau trois baies")) use = a;
    // The menu may not list the new template yet; rebuild() refills it, and the action is looked
    // up again because the first search found nothing.
    if (!use) {
        panels->templates()->rebuild();
        use = actionNamed(panels->templates()->fromTemplateMenu(), QStringLiteral("Plateau trois baies"));
    }
    ASSERT_TRUE(use);
    use->trigger();
    settle();
    ASSERT_EQ(window->document()->project().racks.size(), 3);
    EXPECT_EQ(editor.rackIndex(), 2);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Nouveau rack depuis un modèle"));
    // The template carries the device as well as the shape: one device, and as many bays as the
    // format has entries in bayUnits.
    EXPECT_EQ(editor.rack().devices.size(), 1);
    EXPECT_EQ(editor.rack().bays, int(format->bayUnits.size()));

    // A version, a change, and the version brought back.
    VersionsPanel* versions = panels->versions();
    QTest::mouseClick(versions->nameField(), Qt::LeftButton);
    QTest::keyClicks(versions->nameField(), QStringLiteral("Avant la tournee"));
    QTest::mouseClick(versions->saveButton(), Qt::LeftButton);
    settle();
    // Saving empties the name field, ready for another version.
    EXPECT_TRUE(versions->nameField()->text().isEmpty());
    ASSERT_EQ(versions->rows().size(), 1);
    EXPECT_EQ(versions->rows().first()->name()->text(), QStringLiteral("Avant la tournee"));
    QLineEdit* rackName = shape->nameField();
    QTest::mouseClick(rackName, Qt::LeftButton);
    // Selecting the old name first makes the typed text replace it instead of being added to it.
    rackName->selectAll();
    QTest::keyClicks(rackName, QStringLiteral("Regie B"));
    settle();
    // The rack name changes in the model while the field is being typed in; the focus must survive
    // the panel's updates, or later letters would be lost.
    EXPECT_TRUE(rackName->hasFocus());
    EXPECT_EQ(editor.rack().name, QStringLiteral("Regie B"));
    EXPECT_EQ(undo->undoText(), QStringLiteral("Renommer"));
    QTest::mouseClick(versions->rows().first()->restoreButton(), Qt::LeftButton);
    settle();
    const Project& restored = window->document()->project();
    ASSERT_EQ(restored.racks.size(), 3);
    EXPECT_NE(restored.racks.last().name, QStringLiteral("Regie B"));
    // Restoring first keeps the current state as a version of its own, placed at the top, so one
    // row becomes two and the rename is not lost.
    ASSERT_EQ(versions->rows().size(), 2);
    EXPECT_EQ(versions->rows().first()->name()->text(), QStringLiteral("Avant « Avant la tournee »"));
    // The restore also resets the view to the first rack with nothing selected, as the earlier
    // index and selection belong to the replaced project.
    EXPECT_EQ(editor.rackIndex(), 0);
    EXPECT_FALSE(editor.selection());

    // Saved: three racks and the two versions.
    ASSERT_TRUE(window->save());
    const QJsonObject saved = savedJson();
    const QJsonArray racks = saved.value(QStringLiteral("racks")).toArray();
    ASSERT_EQ(racks.size(), 3);
    // Index 1 is the rack that took the format, index 2 the one made from the template.
    EXPECT_EQ(racks[1].toObject().value(QStringLiteral("bays")).toInt(), int(format->bayUnits.size()));
    EXPECT_EQ(racks[2].toObject().value(QStringLiteral("devices")).toArray().size(), 1);
    const QJsonArray savedVersions = saved.value(QStringLiteral("versions")).toArray();
    ASSERT_EQ(savedVersions.size(), 2);
    QStringList names;
    for (const QJsonValue v : savedVersions)
        names.append(v.toObject().value(QStringLiteral("name")).toString());
    // Membership is tested rather than position, so the order of versions in the file is left
    // free.
    EXPECT_TRUE(names.contains(QStringLiteral("Avant la tournee")));
    EXPECT_TRUE(names.contains(QStringLiteral("Avant « Avant la tournee »")));
}

} // namespace
