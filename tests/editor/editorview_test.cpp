/*
 * Drives a whole editor window and checks that its parts stay in step: sidebar, main area,
 * controller, undo stack and project. Most tests call open() to build the window around a project,
 * act on it with a simulated click or key, a panel's callback or a direct controller call, then
 * read the result from the widgets and the model. Dialogs and sheets are fetched from the view
 * while they are open; once closed, their deferred deletion has to be delivered before the view is
 * asked about them again. The library store, template store and settings are shared by the
 * process, so tests that touch them either put them back or compare with the state found at the
 * start.
 */
#include "editor/editorview.h"

#include "app/settings.h"
#include "app/sidebartabbar.h"
#include "app/templates.h"
#include "cabling/cableslist.h"
#include "cabling/linksview.h"
#include "cabling/networktable.h"
#include "export/rack3dview.h"
#include "editor/customracksheet.h"
#include "editor/editordialogs.h"
#include "editor/elevationpane.h"
#include "elevation/rackview.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "library/store.h"
#include "model/placement_fixtures.h"
#include "panels/librarypanel.h"
#include "panels/characteristicseditor.h"
#include "panels/inspectorpanel.h"
#include "app/labels.h"
#include "editor/rackpanels.h"
#include "editor/sidebar.h"
#include "view_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

// Converts through UTF-8, which keeps the accents of the French labels. The function is local to
// this file, so maybe_unused stops the compiler from warning when nothing here calls it.
[[maybe_unused]] void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, to filter by and to
// read in reports.
class EditorViewTest : public ViewFixture {};


} // namespace

// Checks the opening state: the room given to each part, then the tab, the page and the rack name
// shown before any action.
TEST_F(EditorViewTest, LaysOutTheSidebarBesideTheMainArea) {
    open();
    EXPECT_GE(view().minimumWidth(), 1100);
    // The window holding the view is at least 700 high with its menu bar: the view's content fits
    // in what is left.
    EXPECT_EQ(EditorView::kMinimumHeight, 700);
    // The 40 pixels are the share left to the menu bar, so the view itself may ask for 660 at
    // most.
    EXPECT_LE(view().minimumSizeHint().height(), EditorView::kMinimumHeight - 40);
    // Index 0 is the sidebar and index 1 the main area. The count is asserted first because the
    // checks below index the list.
    const QList<int> sizes = view().splitter()->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GE(sizes[0], 300);
    EXPECT_LE(sizes[0], 420);
    EXPECT_GE(sizes[1], 700);
    EXPECT_EQ(sidebar().tabBar()->selection(), SideTab::library);
    EXPECT_TRUE(main().tabButton(Tab::front)->isChecked());
    EXPECT_EQ(main().rackName()->text(), QStringLiteral("Rack vidéo"));
}

// Clicks go from button to page, and the last step goes the other way, from controller to button.
TEST_F(EditorViewTest, EveryViewTabShowsItsRealView) {
    open();
    // The synoptic is the real one.
    QTest::mouseClick(main().tabButton(Tab::links), Qt::LeftButton);
    EXPECT_EQ(main().content()->currentWidget(), static_cast<QWidget*>(view().linksView()));
    // The 3D view is the real one; without a GPU (offscreen) it says so in a sentence.
    QTest::mouseClick(main().tabButton(Tab::view3D), Qt::LeftButton);
    EXPECT_EQ(main().content()->currentWidget(), view().view3D());
    ASSERT_TRUE(view().view3D()->unavailableLabel());
    EXPECT_EQ(view().view3D()->unavailableLabel()->text(), Rack3DView::unavailableText());
    // The sentence takes the place of the viewer: where 3D is unavailable, none is created.
    EXPECT_FALSE(view().view3D()->viewer());
    // The tables are the real ones.
    QTest::mouseClick(main().tabButton(Tab::cables), Qt::LeftButton);
    EXPECT_EQ(main().content()->currentWidget(), view().cablesView());
    QTest::mouseClick(main().tabButton(Tab::network), Qt::LeftButton);
    EXPECT_EQ(main().content()->currentWidget(), view().networkView());
    // The controller's tab drives the buttons too.
    editor().setTab(Tab::rear);
    EXPECT_TRUE(main().tabButton(Tab::rear)->isChecked());
    // The network tab was the last one clicked, so this shows that the buttons stay exclusive when
    // the change comes from the controller.
    EXPECT_FALSE(main().tabButton(Tab::network)->isChecked());
}

// The first half follows one step through add, undo and redo and reads its title in the tooltips;
// the second half takes the zoom to its upper limit and one step back.
TEST_F(EditorViewTest, ToolbarFollowsTheUndoStackAndTheZoom) {
    open();
    EXPECT_FALSE(main().undoButton()->isEnabled());
    EXPECT_EQ(main().undoButton()->toolTip(), QStringLiteral("Rien à annuler"));
    EXPECT_EQ(main().redoButton()->toolTip(), QStringLiteral("Rien à rétablir"));
    // Adding a device pushes a single undo step whose title, "Ajouter " and the model, is what the
    // tooltip must show.
    editor().add(BuiltinLibrary::all().first());
    EXPECT_TRUE(main().undoButton()->isEnabled());
    EXPECT_EQ(main().undoButton()->toolTip(),
              QStringLiteral("Ajouter ") + BuiltinLibrary::all().first().model);
    // Undone from elsewhere (the menu, a shortcut): the buttons follow.
    undo().undo();
    EXPECT_FALSE(main().undoButton()->isEnabled());
    EXPECT_TRUE(main().redoButton()->isEnabled());
    EXPECT_EQ(main().redoButton()->toolTip(),
              QStringLiteral("Ajouter ") + BuiltinLibrary::all().first().model);
    // Goes through the button this time, and the device must be back in the project, not just the
    // button states changed.
    QTest::mouseClick(main().redoButton(), Qt::LeftButton);
    EXPECT_EQ(project().racks.first().devices.size(), 1);

    EXPECT_EQ(main().zoomLabel()->text(), QStringLiteral("100 %"));
    // Two clicks more than needed: ten steps of 10 points lead from 100 % to 200 %, where the
    // button is disabled, and the last two must not go past it.
    for (int i = 0; i < 12; ++i)
        QTest::mouseClick(main().zoomInButton(), Qt::LeftButton);
    EXPECT_EQ(main().zoomLabel()->text(), QStringLiteral("200 %"));
    EXPECT_FALSE(main().zoomInButton()->isEnabled());
    QTest::mouseClick(main().zoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(main().zoomLabel()->text(), QStringLiteral("190 %"));
}

// Opens a rack that raises both badges and has two legend entries, then removes the causes in one
// edit and checks that the existing widgets are updated rather than replaced.
TEST_F(EditorViewTest, StatusLineAndLegendUpdateInPlace) {
    Project p;
    Rack& r = p.racks.first();
    r.name = QStringLiteral("Plateau");
    r.groups = {{QUuid::createUuid(), QStringLiteral("Vidéo"), 0x1E90FF},
                {QUuid::createUuid(), QStringLiteral("Réseau"), 0x1FD6A0}};
    // One device triggers both warnings: its 900 mm depth raises the conflict badge, and its 4000
    // W on a circuit of 16 raises the overload badge.
    DeviceSpec deep = unitsSpec(2);
    deep.depthMM = 900;
    deep.powerW = 4000;
    deep.weightKG = 10;
    mount(r, deep, {.u = 1});
    r.circuits = QList<Circuit>{Circuit{QUuid::createUuid(), QStringLiteral("Départ 1"), 16}};
    // The link is made by id, so the circuit has to exist first. A device tied to no circuit would
    // put no load on this one.
    r.devices.first().circuitID = r.circuits->first().id;
    open(p);
    EXPECT_EQ(main().rackName()->text(), QStringLiteral("Plateau"));
    EXPECT_EQ(main().figureValue(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(main().figureCaption(0)->text(), QStringLiteral("appareils"));
    // Units taken over units available: the single device is 2 U high in a 12 U rack.
    EXPECT_EQ(main().figureValue(1)->text(), QStringLiteral("2 / 12 U"));
    EXPECT_EQ(main().figureValue(3)->text(), QStringLiteral("4000 W"));
    EXPECT_FALSE(main().overloadBadge()->isHidden());
    EXPECT_FALSE(main().conflictBadge()->isHidden());
    EXPECT_EQ(main().overloadBadge()->toolTip(),
              QStringLiteral("Départ secteur en surcharge : voir l'onglet Résultat"));
    EXPECT_EQ(main().conflictBadge()->toolTip(),
              QStringLiteral("Conflits de profondeur : voir l'onglet Résultat"));
    ASSERT_EQ(main().legendCount(), 2);

    // The id, the legend entry and the figure label are kept from before the edit, so that the
    // same pointers can be compared after it.
    const QUuid video = r.groups[0].id;
    QWidget* entry = main().legendEntry(video);
    QLabel* value = main().figureValue(0);
    // Three changes in one edit: the first group is renamed, the second removed, and all devices
    // go, which leaves nothing to overload a circuit or conflict in depth.
    editor().edit(QStringLiteral("Renommer"), [](Rack& rack) {
        rack.groups[0].name = QStringLiteral("Vidéo 2");
        rack.groups.removeAt(1);
        rack.devices.clear();
    });
    // The same widgets, refreshed.
    EXPECT_EQ(main().legendEntry(video), entry);
    EXPECT_EQ(main().figureValue(0), value);
    EXPECT_EQ(value->text(), QStringLiteral("0"));
    EXPECT_EQ(main().legendCount(), 1);
    EXPECT_TRUE(main().overloadBadge()->isHidden());
    EXPECT_TRUE(main().conflictBadge()->isHidden());
    // The kept entry must carry the new name: an entry that survived without being refreshed would
    // pass the pointer check above and fail here.
    EXPECT_TRUE(entry->findChild<QLabel*>()->text() == QStringLiteral("Vidéo 2"));
}

// With no message the label is hidden, not just emptied; std::nullopt is how the controller is
// told that there is none.
TEST_F(EditorViewTest, MessageLineShowsTheLastSentence) {
    open();
    EXPECT_TRUE(main().messageLabel()->isHidden());
    editor().setMessage(QStringLiteral("Emplacement occupé."));
    EXPECT_FALSE(main().messageLabel()->isHidden());
    EXPECT_EQ(main().messageLabel()->text(), QStringLiteral("Emplacement occupé."));
    editor().setMessage(std::nullopt);
    EXPECT_TRUE(main().messageLabel()->isHidden());
}

// A message is true of the action that set it: the next action the user starts in the window (a
// click, a key or shortcut) takes it away, and may leave its own. Nothing outside the window does.
TEST_F(EditorViewTest, AMessageGoesWhenTheNextActionStarts) {
    open();
    const QString refusal = QStringLiteral("Décalage impossible : la place est occupée.");
    // One row per way of acting: the name used in failure traces, the action, and whether the
    // message must be gone afterwards. The last three rows are the ones that must leave it in
    // place.
    struct Case {
        const char* name;
        std::function<void()> act;
        bool gone;
    };
    // Has no parent, so it is a top-level window of its own, and a click in it is an action
    // outside the editor.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    const Case cases[] = {
        {"a click on the zoom", [this] { QTest::mouseClick(main().zoomInButton(), Qt::LeftButton); }, true},
        {"a click on a sidebar tab", [this] { QTest::mouseClick(sidebar().tabBar(), Qt::LeftButton); }, true},
        {"a shortcut", [this] { QTest::keyClick(&view(), Qt::Key_K, Qt::ControlModifier); }, true},
        {"a key in a field", [this] {
             auto* field = sidebar().findChild<QLineEdit*>();
             // A failed assertion returns from this lambda only; the checks in the loop below
             // still run for the case.
             ASSERT_TRUE(field);
             QTest::keyClick(field, Qt::Key_A);
         }, true},
        {"a modifier alone", [this] { QTest::keyPress(&view(), Qt::Key_Shift); QTest::keyRelease(&view(), Qt::Key_Shift); }, false},
        {"a click in another window", [&elsewhere] { QTest::mouseClick(&elsewhere, Qt::LeftButton); }, false},
        {"the project changed by the program", [this] { editor().zoomIn(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, so that a case never depends on whether the one before it
        // cleared the message.
        editor().setMessage(refusal);
        c.act();
        // Ctrl+K can leave the quick search open. It is closed here so that the next case starts
        // from the plain window.
        if (QWidget* search = sidebar().quickSearch()) search->close();
        // The controller's message and the label are checked separately: a label hidden while the
        // message stays set, or the reverse, fails.
        EXPECT_EQ(editor().message().has_value(), !c.gone);
        EXPECT_EQ(main().messageLabel()->isHidden(), c.gone);
    }
}

// A long rack name is cut with "…" where it does not fit: in the header above the rack and in the
// sidebar's list of racks; the labels keep the whole name (and the tooltip shows it).
TEST_F(EditorViewTest, LongRackNamesEndInAnEllipsisWhereTheyAreCut) {
    Project project;
    Rack rack;
    // Six repeats make the name far too long for either place, and the different ending "fin" is
    // the part that gets cut away.
    rack.name = QStringLiteral("Régie vidéo principale du plateau B — ").repeated(6) + QStringLiteral("fin");
    // The long name belongs to the first rack, which is both the one in the header and the first
    // row of the list.
    project.racks = {rack, Rack()};
    open(project);
    // The rack page must be shown and laid out before its labels have the width that decides where
    // the name is cut; processing events lets that happen.
    editor().setSide(SideTab::rack);
    QCoreApplication::processEvents();
    auto* panels = qobject_cast<RackPanels*>(sidebar().page(SideTab::rack));
    ASSERT_TRUE(panels);
    ASSERT_FALSE(panels->rackRows().isEmpty());
    const QList<ElidedLabel*> labels{qobject_cast<ElidedLabel*>(main().rackName()),
                                     qobject_cast<ElidedLabel*>(panels->rackRows().first()->nameLabel())};
    for (ElidedLabel* label : labels) {
        ASSERT_TRUE(label);
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->text(), rack.name);
        const QString shown = label->shownText();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        // Without its last character, the ellipsis, the shown text must be an unchanged beginning
        // of the full name.
        EXPECT_TRUE(rack.name.startsWith(shown.chopped(1)));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
        // The ellipsis is drawn: the label's right end has ink, as its left end does.
        const QImage picture = label->grab().toImage();
        // Takes the top right corner as the background colour, since text does not reach that far
        // up; pixels with another grey level count as ink.
        const QColor background = picture.pixelColor(picture.width() - 1, 0);
        // Stays at -1 when nothing is drawn, which then fails the check after the loops.
        int lastInk = -1;
        for (int x = 0; x < picture.width(); ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (qGray(picture.pixel(x, y)) != qGray(background.rgb())) lastInk = std::max(lastInk, x);
        // The last ink must lie within the width of two ellipses from the right edge. A label that
        // computed its ellipsis but painted the text clipped or too short would miss that band.
        EXPECT_GT(lastInk, label->contentsRect().right() - label->fontMetrics().horizontalAdvance(QStringLiteral("……")));
    }
    EXPECT_EQ(panels->rackRows().first()->nameLabel()->toolTip(), rack.name);
    shot(QStringLiteral("long-rack-name"));
}

// Replaces the cabling routine with a counter, so that the test covers when the command runs and
// what it reports, not which cables it makes.
TEST_F(EditorViewTest, AutomaticCablingNeedsADeviceAndAnswersCtrlR) {
    open();
    int runs = 0;
    // The result serves twice: as the number of calls so far and as the number of cables reported
    // as added. The first run therefore reports 1 and the second 2, which exercises both the
    // singular and the plural message.
    m_autoCable = [&runs](Rack&) { return ++runs; };
    EXPECT_FALSE(sidebar().autoCableButton()->isEnabled());
    QTest::keyClick(&view(), Qt::Key_R, Qt::ControlModifier);
    // With an empty rack the shortcut must be as inactive as the button; otherwise it would be a
    // way round the disabled state.
    EXPECT_EQ(runs, 0);
    editor().add(BuiltinLibrary::all().first());
    EXPECT_TRUE(sidebar().autoCableButton()->isEnabled());
    QTest::keyClick(&view(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(editor().message(), QStringLiteral("1 câble ajouté."));
    EXPECT_EQ(main().messageLabel()->text(), QStringLiteral("1 câble ajouté."));
    QTest::mouseClick(sidebar().autoCableButton(), Qt::LeftButton);
    EXPECT_EQ(editor().message(), QStringLiteral("2 câbles ajoutés."));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Câblage auto"));
}

// No selection is set here, so add() has to leave the new device as the one that Ctrl+D acts on.
TEST_F(EditorViewTest, CtrlDDuplicatesTheSelection) {
    open();
    editor().add(BuiltinLibrary::all().first());
    QTest::keyClick(&view(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(project().racks.first().devices.size(), 2);
    EXPECT_EQ(undo().undoText(), QStringLiteral("Dupliquer"));
}

TEST_F(EditorViewTest, LibraryPanelAddsToTheFirstFreeSlot) {
    open();
    LibraryPanel* library = sidebar().library();
    ASSERT_TRUE(library);
    EXPECT_EQ(sidebar().currentPage(), library);
    const DeviceSpec& spec = BuiltinLibrary::all().at(3);
    // The panel reports through this callback, called here as the panel would call it. It is
    // checked first because calling an empty function object is an error.
    ASSERT_TRUE(library->onAdd);
    library->onAdd(spec);
    ASSERT_EQ(project().racks.first().devices.size(), 1);
    EXPECT_EQ(project().racks.first().devices.first().spec.id, spec.id);
    EXPECT_EQ(undo().undoText(), EditorController::addTitle(spec));
}

// A 1 U device in a 12 U bay whose other units are all taken: its sheet refuses 2 U until another
// device leaves, then saves the new height and name in one step.
TEST_F(EditorViewTest, CharacteristicsSheetRefusesAHeightWithoutRoom) {
    Project p;
    Rack& r = p.racks.first();
    ASSERT_EQ(r.units, 12);
    QList<QUuid> ids;
    // Fills units 1 to 12 in order, so ids[n] is the device at unit n + 1: the target ids[5] sits
    // at unit 6 and its upper neighbour ids[6] at unit 7.
    for (int u = 1; u <= 12; ++u)
        ids.append(mount(r, unitsSpec(1), {.bay = 0, .u = u}));
    open(p);
    const QUuid target = ids[5];
    editor().menuModify(target);
    SpecEditor* sheet = view().characteristicsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    // Going from 1 U to 2 U would need unit 7, which is taken. The height is kept in the sheet,
    // but it is refused and saving is blocked.
    QTest::mouseClick(sheet->heightStepper()->plusButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->spec().units, 2);
    EXPECT_EQ(sheet->refusalLabel()->text(), QStringLiteral("Pas la place pour 2 U dans ce rack."));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());

    // The device above leaves (the sheet is modal for a person, not for the test).
    editor().edit(QStringLiteral("Retirer l'appareil"), [id = ids[6]](Rack& rack) { rack.remove(id); });
    // Selecting everything first makes the typed name replace the current one instead of being
    // added to it.
    sheet->nameField()->selectAll();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("Lecteur"));
    // The refusal dates from before unit 7 was freed. Stepping from 2 U to 1 U and back to 2 U
    // makes the sheet check the room again.
    QTest::mouseClick(sheet->heightStepper()->minusButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->heightStepper()->plusButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet->saveButton()->isEnabled());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Carries out pending deleteLater() calls. No event loop runs in a test body, so without this
    // the closed sheet could still be alive when the view is asked for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view().characteristicsSheet());
    // Looked up again by id after the save, so that the values come from the project and not from
    // the sheet.
    const Device* d = project().racks.first().device(target);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->spec.units, 2);
    EXPECT_EQ(d->name, QStringLiteral("Lecteur"));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Modifier les caractéristiques"));
}

// The sheet used for mounted devices also edits library models, but saving must then reach the
// library store and leave the rack alone.
TEST_F(EditorViewTest, LibraryModelsAreEditedInTheSameSheet) {
    open();
    LibraryPanel* library = sidebar().library();
    ASSERT_TRUE(library->onEdit);
    DeviceSpec model = BuiltinLibrary::all().first();
    // The id and name differ from the built-in model copied above, so the saved entry can be
    // recognised in the store and removed at the end.
    model.id = QStringLiteral("Essai|Modèle du test");
    model.model = QStringLiteral("Modèle du test");
    library->onEdit(model);
    SpecEditor* sheet = view().modelSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isMounted());
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Fiche matériel"));
    EXPECT_TRUE(sheet->datasheetBox());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view().modelSheet());
    ASSERT_FALSE(LibraryStore::shared().userItems().isEmpty());
    EXPECT_EQ(LibraryStore::shared().userItems().first().id, model.id);
    EXPECT_TRUE(project().racks.first().devices.isEmpty());
    // The store outlives this test; the model would otherwise still be there for tests that run
    // later in the same process.
    LibraryStore::shared().remove(model.id);
}

// The window opens with the library's page only; the inspector and the rack's page are built the
// first time they are shown or asked for, and then show the current rack and selection.
TEST_F(EditorViewTest, HiddenSidebarPagesAreBuiltWhenFirstNeeded) {
    open();
    // Searches the widget tree instead of using the sidebar's accessors, because asking an
    // accessor for a page is one of the things that builds it.
    EXPECT_EQ(sidebar().findChild<InspectorPanel*>(), nullptr);
    EXPECT_EQ(sidebar().findChild<RackPanels*>(), nullptr);
    editor().setSide(SideTab::edit);
    EXPECT_EQ(sidebar().currentPage(), sidebar().inspector());
    EXPECT_EQ(sidebar().findChildren<InspectorPanel*>().size(), 1);
    // The edit page is the one showing, but asking for a button of the rack page builds that page
    // too, as the count of one below confirms.
    ASSERT_TRUE(sidebar().deleteRackButton());
    EXPECT_EQ(sidebar().deleteRackButton()->isEnabled(), editor().canDeleteRack());
    EXPECT_EQ(sidebar().findChildren<RackPanels*>().size(), 1);
    editor().setSide(SideTab::rack);
    EXPECT_EQ(sidebar().currentPage(), sidebar().page(SideTab::rack));
    // Showing the page afterwards must reuse the one already built, not add a second.
    EXPECT_EQ(sidebar().findChildren<RackPanels*>().size(), 1);
}

// Follows the selection both ways, from a click on the tab bar to the controller and from the
// controller to the tab bar, and then checks the scroll range of two pages.
TEST_F(EditorViewTest, SidebarTabsFollowTheController) {
    open();
    QTest::mouseClick(sidebar().tabBar()->button(SideTab::result), Qt::LeftButton);
    EXPECT_EQ(editor().side(), SideTab::result);
    EXPECT_EQ(sidebar().currentPage(), sidebar().page(SideTab::result));
    editor().setSide(SideTab::edit);
    EXPECT_EQ(sidebar().tabBar()->selection(), SideTab::edit);
    EXPECT_EQ(sidebar().currentPage(), sidebar().page(SideTab::edit));
    // The column scrolls over the page shown, not over the library's long list.
    QCoreApplication::processEvents();
    auto* scroll = sidebar().findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
    ASSERT_TRUE(scroll);
    // A maximum of 0 means that there is nothing to scroll. If the column were still sized for the
    // library, the inspector would scroll over empty space.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    editor().setSide(SideTab::library);
    QCoreApplication::processEvents();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(EditorViewTest, CustomRackSheetAddsACurrentRack) {
    open();
    editor().setSide(SideTab::rack);
    QTest::mouseClick(sidebar().customRackButton(), Qt::LeftButton);
    CustomRackSheet* sheet = view().customRackSheet();
    ASSERT_TRUE(sheet);
    sheet->nameField()->setText(QStringLiteral("Plateau B"));
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view().customRackSheet());
    ASSERT_EQ(project().racks.size(), 2);
    // The new rack is appended at index 1 and becomes the current one at once.
    EXPECT_EQ(editor().rackIndex(), 1);
    EXPECT_EQ(main().rackName()->text(), QStringLiteral("Plateau B"));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Rack sur mesure"));
    // Deleting becomes possible because there are now two racks; the next test ends with one rack
    // and the button disabled.
    EXPECT_TRUE(sidebar().deleteRackButton()->isEnabled());
}

TEST_F(EditorViewTest, RackDeletionIsConfirmed) {
    Project p;
    // The rack has its id before it is copied into the project, so second.id can still be used
    // below to select the copy.
    Rack second;
    second.name = QStringLiteral("Second");
    p.racks.append(second);
    open(p);
    editor().setRackID(second.id);
    editor().setSide(SideTab::rack);
    QTest::mouseClick(sidebar().deleteRackButton(), Qt::LeftButton);
    QMessageBox* box = view().deleteConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Supprimer le rack « Second » ?"));
    // Cancelling keeps everything.
    box->button(QMessageBox::NoButton);
    // Finds the cancel button by its visible text; the delete button further down is found by its
    // object name.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("Annuler")) b->click();
    EXPECT_EQ(project().racks.size(), 2);
    // Gets rid of the cancelled box, so that the next request for the confirmation returns the new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QTest::mouseClick(sidebar().deleteRackButton(), Qt::LeftButton);
    box = view().deleteConfirmation();
    ASSERT_TRUE(box);
    box->findChild<QPushButton*>(QStringLiteral("delete"))->click();
    ASSERT_EQ(project().racks.size(), 1);
    // After the current rack is deleted, the remaining one takes its place in the header.
    EXPECT_EQ(main().rackName()->text(), QStringLiteral("Rack vidéo"));
    EXPECT_EQ(undo().undoText(), QStringLiteral("Supprimer le rack"));
    EXPECT_FALSE(sidebar().deleteRackButton()->isEnabled());
}

TEST_F(EditorViewTest, FavouriteFormatNamedAfterTheRack) {
    open();
    editor().setSide(SideTab::rack);
    QTest::mouseClick(sidebar().favouriteButton(), Qt::LeftButton);
    NameDialog* dialog = view().favouriteDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Rack vidéo"));
    EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("Nom du favori"));
    // The spaces around the name must be trimmed: the message below quotes "Mon 12 U" without
    // them.
    dialog->field()->setText(QStringLiteral("  Mon 12 U  "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(editor().message(),
              QStringLiteral("Favori « Mon 12 U » ajouté à la bibliothèque (Formats de rack)."));
    // The favourite goes to the library, not into the project, so there is nothing to undo.
    EXPECT_EQ(undo().count(), 0);
}

TEST_F(EditorViewTest, TemplateWithAnEmptyNameTakesTheRackName) {
    Project p;
    p.racks.first().name = QStringLiteral("Régie plateau");
    // Only a rack with a device can be kept as a template.
    p.racks.first().devices.append(Device{});
    open(p);
    // The store is shared and may already hold templates, so the test counts from what it finds
    // rather than from zero.
    const qsizetype before = TemplateStore::shared().user().size();
    editor().setSide(SideTab::rack);
    QTest::mouseClick(sidebar().templateButton(), Qt::LeftButton);
    NameDialog* dialog = view().templateDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Régie plateau"));
    EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("Nom du modèle"));
    // A name made only of spaces counts as empty, and the rack's name offered at the start is used
    // instead.
    dialog->field()->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    ASSERT_EQ(TemplateStore::shared().user().size(), before + 1);
    EXPECT_EQ(TemplateStore::shared().user().last().name, QStringLiteral("Régie plateau"));
    EXPECT_EQ(undo().count(), 0);
    EXPECT_FALSE(editor().message());
}

// Builds its own view instead of calling open(), because the warning comes from a document read
// from a file.
TEST_F(EditorViewTest, NewerFormatWarningShownOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("futur.zlrack"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"formatVersion": 5, "racks": []})");
    }
    QString error;
    std::unique_ptr<RackDocument> opened(RackDocument::open(path, &error));
    ASSERT_TRUE(opened);
    // Declared after the document and before the view: locals are destroyed in reverse order, so
    // the view goes first, while the stack and the document it uses still exist.
    QUndoStack stack;
    EditorView view(opened.get(), Tab::front, SideTab::library, &stack);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QMessageBox* box = view.openWarningBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Projet plus récent que cette version"));
    EXPECT_EQ(box->informativeText(), RackDocument::warning(5).value());
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("Compris"));
    box->buttons().first()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view.controller()->openWarning());
    // Showing the window a second time must not bring the warning back, now that the controller
    // has dropped it.
    view.hide();
    view.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.openWarningBox());
}

// The elevation inside the window shows what it shows on its own: nothing of it depends on where
// the window puts it. Disabled while the elevation's copied pictures (faces and photos) are placed
// with the painter's device offset twice: inside a window they land shifted by the view's position.
TEST_F(EditorViewTest, ElevationPaintsTheSameInsideTheWindow) {
    open(Sample::project());
    RackView* rackView = view().frontPane()->rackView();
    // Grabs the elevation by itself, painted from its own origin. Both pictures are put in the
    // same pixel format so that their pixels can be compared directly.
    const QImage alone = rackView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = rackView->mapTo(&view(), QPoint(0, 0));
    const QImage inWindow =
        view().grab().toImage().copy(QRect(at, rackView->size())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(alone.size(), inWindow.size());
    int differing = 0;
    for (int y = 0; y < alone.height(); y += 3)
        for (int x = 0; x < alone.width(); x += 3)
            if (alone.pixel(x, y) != inWindow.pixel(x, y)) ++differing;
    // Looking at every third pixel both ways samples about a ninth of them, and 1 % of the samples
    // may differ. For a 900 by 600 picture that is 60000 samples and fewer than 600 differences.
    EXPECT_LT(differing, alone.width() * alone.height() / 9 / 100) << "pixels that differ: " << differing;
}

TEST_F(EditorViewTest, ScreenshotsOfTheDemonstrationProject) {
    AppSettings& settings = AppSettings::shared();
    // The appearance is a shared setting; the value found is kept and put back at the end, so that
    // later tests run with the look they expect.
    const QString appearance = settings.appearance();
    for (const QString& scheme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        SCOPED_TRACE(scheme.toStdString());
        // Set before open(), so that the view is built with the scheme it is pictured in.
        settings.setAppearance(scheme);
        open(Sample::project());
        const Rack& rack = project().racks.first();
        ASSERT_GE(rack.devices.size(), 10);
        // Selects a device so that the pictures include the selection and a filled inspector.
        editor().setSelection(rack.devices[2].id);
        for (Tab tab : {Tab::front, Tab::rear, Tab::side}) {
            QTest::mouseClick(main().tabButton(tab), Qt::LeftButton);
            // The picture's name joins the scheme and the tab, for example "editor-dark-front",
            // which gives six distinct names.
            shot(QStringLiteral("editor-") + scheme + QStringLiteral("-") +
                 QString::fromLatin1(tab == Tab::front  ? "front"
                                     : tab == Tab::rear ? "rear"
                                                        : "side"));
        }
    }
    settings.setAppearance(appearance);
}
