/*
 * Drives the rack panels by clicks, keys and menu actions, then checks both the project and what
 * the widgets show. Input goes from a widget to the editor controller, which changes the document,
 * and the panels refresh from there; edits and undos made outside the panels must therefore show
 * in them too. Settings, formats and templates are stored in a temporary directory, so a test
 * starts without folds or favourites. Tests that need particular racks install them before
 * `build()`, which creates and shows the panels. The last test opens the whole window and checks
 * how the sidebar hosts them.
 */
#include "editor/rackpanels.h"

#include "editor_fixture.h"

#include "app/foldpanel.h"
#include "app/rackformats.h"
#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "editor/rackformatsmenu.h"
#include "editor/rackshape.h"
#include "editor/versionspanel.h"
#include "panels/groupspanel.h"
#include "power/projectinfopanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

// Lists a menu in order, with a dash before separators so that a heading can't be taken for an
// action: a heading reads "—Formats courants", a bare separator "—".
QStringList texts(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("—") + a->text() : a->text());
    return out;
}

// Gives the first action with exactly this text, or null when the menu has none.
QAction* action(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

} // namespace

class RackPanelsTest : public EditorFixture {
protected:
    // Without a usable directory the stores would have nowhere to write, so the test stops here.
    // The settings come before the fold states, which keep a pointer to them.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_settings =
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("folds.ini")), QSettings::IniFormat);
        m_folds = std::make_unique<FoldStates>(m_settings.get());
        m_formatStore =
            std::make_unique<RackFormatStore>(m_dir.filePath(QStringLiteral("formats-rack.json")));
        m_templateStore = std::make_unique<TemplateStore>(m_dir.filePath(QStringLiteral("modeles.json")),
                                                          &builtinTemplates);
    }
    void TearDown() override {
        // The panels hold pointers to the stores and to the editor, so they go first, while those
        // still exist. Widgets handed to `deleteLater` wait for an event loop that won't run
        // again; sending the deferred deletions frees them now.
        m_panels.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void build() {
        m_panels = std::make_unique<RackPanels>(&editor(), nullptr, m_formatStore.get(),
                                                m_templateStore.get(), m_folds.get());
        m_panels->resize(360, 1600);
        m_panels->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panels.get()));
        m_panels->activateWindow();
        // Keyboard focus exists only in the active window. Without this wait, the checks with
        // `hasFocus()` and the tests that act on a field losing focus would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_panels.get()));
    }
    RackPanels& panels() { return *m_panels; }
    RackShapePanel& shape() { return *m_panels->shape(); }

    // Types into a field that has the focus and presses Return.
    static void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        // With the old text selected, the first key replaces it; otherwise 725 typed over 600
        // would be added to its digits.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so the directory, declared first, goes after the
    // stores that keep their files in it.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<FoldStates> m_folds;
    std::unique_ptr<RackFormatStore> m_formatStore;
    std::unique_ptr<TemplateStore> m_templateStore;
    std::unique_ptr<RackPanels> m_panels;
};

// The keys are part of what is saved, so changing one would lose the folds remembered under it.
// With new settings the sections start unfolded.
TEST_F(RackPanelsTest, SectionsAndTheirKeys) {
    build();
    struct Case {
        FoldPanel* section;
        const char* key;
    };
    const Case cases[] = {
        {panels().projectInfo()->section(), "projectInfo"},
        {panels().rackSection(), "rack"},
        {panels().racksSection(), "racks"},
        {panels().versionsSection(), "versions"},
        {panels().groups()->section(), "groups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.section->key(), QString::fromUtf8(c.key));
        EXPECT_FALSE(c.section->folded());
    }
    // Folding is remembered under the section's key.
    QTest::mouseClick(panels().racksSection()->header(), Qt::LeftButton);
    // The setting's name is the prefix "zlrFold." followed by the section's key.
    EXPECT_EQ(m_settings->value(QStringLiteral("zlrFold.racks")).toBool(), true);
}

// Bays of equal height are shown as one number, so two bays of 12 U read "12 U", while 12 and 8
// read "12 + 8 U". An id that names no rack marks the first row as current, in line with the
// controller's own fallback.
TEST_F(RackPanelsTest, RackRowsShowNamesHeightsAndTheCurrentRack) {
    Rack plain = makeRack(12), twoEqual = makeRack(12, 2), twoDiffer = makeRack(12, 2);
    plain.name = QStringLiteral("Plateau");
    twoEqual.name = QStringLiteral("Régie");
    twoDiffer.name = QStringLiteral("Mur");
    twoDiffer.setUnits(8, 1);
    setRacks({plain, twoEqual, twoDiffer});
    editor().setRackID(QUuid::createUuid()); // names no rack
    build();

    const QList<RackRow*> rows = panels().rackRows();
    ASSERT_EQ(rows.size(), 3);
    const QString heights[] = {QStringLiteral("12 U"), QStringLiteral("12 U"), QStringLiteral("12 + 8 U")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->nameLabel()->text(), project().racks[i].name);
        EXPECT_EQ(rows[i]->heightsLabel()->text(), heights[i]);
        EXPECT_EQ(rows[i]->isCurrent(), i == 0);
    }

    const QUuid device = QUuid::createUuid();
    editor().setSelection(device);
    // The rows read before the click are checked after it: changing the current rack updates these
    // widgets and doesn't build new ones. The click also clears the selection and fills the name
    // field with the new rack's name.
    QTest::mouseClick(rows[2], Qt::LeftButton);
    EXPECT_EQ(editor().rackIndex(), 2);
    EXPECT_FALSE(editor().selection());
    EXPECT_TRUE(rows[2]->isCurrent());
    EXPECT_FALSE(rows[0]->isCurrent());
    EXPECT_EQ(shape().nameField()->text(), QStringLiteral("Mur"));
}

// The trash is enabled only while a second rack exists. The menu's entries stand for one, two and
// three bays.
TEST_F(RackPanelsTest, NewDuplicateAndTrash) {
    build();
    EXPECT_EQ(texts(panels().newMenu()),
              (QStringList{QStringLiteral("Rack simple"), QStringLiteral("Double rack"),
                           QStringLiteral("Triple rack")}));
    EXPECT_FALSE(panels().deleteRackButton()->isEnabled());

    action(panels().newMenu(), QStringLiteral("Triple rack"))->trigger();
    ASSERT_EQ(project().racks.size(), 2);
    EXPECT_EQ(project().racks[1].bays, 3);
    ASSERT_EQ(panels().rackRows().size(), 2);
    EXPECT_TRUE(panels().rackRows()[1]->isCurrent());
    EXPECT_TRUE(panels().deleteRackButton()->isEnabled());

    QTest::mouseClick(panels().duplicateButton(), Qt::LeftButton);
    ASSERT_EQ(project().racks.size(), 3);
    // The new rack was the second, hence "Rack 2", and it was current, so it is the one
    // duplicated.
    EXPECT_EQ(panels().rackRows()[2]->nameLabel()->text(), QStringLiteral("Rack 2 (copie)"));

    // The button only emits a request and leaves the deletion to whoever receives it. The three
    // racks are still there afterwards, which is why two undos end with one row.
    QSignalSpy asked(&panels(), &RackPanels::deleteRackRequested);
    QTest::mouseClick(panels().deleteRackButton(), Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);

    // Undoing the additions hides their rows and the trash again.
    m_undo.undo();
    m_undo.undo();
    EXPECT_EQ(panels().rackRows().size(), 1);
    EXPECT_TRUE(panels().rackRows()[0]->isCurrent());
    EXPECT_FALSE(panels().deleteRackButton()->isEnabled());
}

TEST_F(RackPanelsTest, TypingTheNameKeepsTheFocus) {
    build();
    QLineEdit* name = shape().nameField();
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Nom du rack"));
    name->setFocus();
    // Puts the cursor at the end without selecting, so the keys add to "Rack vidéo".
    name->end(false);
    QTest::keyClicks(name, QStringLiteral(" B"));
    EXPECT_EQ(firstRack().name, QStringLiteral("Rack vidéo B"));
    EXPECT_EQ(steps(), 1); // the keystrokes are one step
    EXPECT_EQ(lastStep(), QStringLiteral("Renommer"));
    EXPECT_TRUE(name->hasFocus());
    // The panel refreshes after each key. If that refresh wrote the text again, the cursor or the
    // focus could move and the next key would land elsewhere.
    EXPECT_EQ(name->cursorPosition(), name->text().size());
    EXPECT_EQ(panels().rackRows()[0]->nameLabel()->text(), QStringLiteral("Rack vidéo B"));
    // Undo shows the project's name again.
    m_undo.undo();
    EXPECT_EQ(name->text(), QStringLiteral("Rack vidéo"));
}

// With one bay a single stepper sets the height; from two bays on there is a stepper per bay,
// numbered from 0 in the code and from 1 in its label. The button for the bay count already in
// place is disabled.
TEST_F(RackPanelsTest, BaysAndHeights) {
    build();
    EXPECT_EQ(shape().baysStepper()->label()->text(), QStringLiteral("1 baie (simple)"));
    EXPECT_FALSE(shape().simpleButton()->isEnabled());
    EXPECT_TRUE(shape().doubleButton()->isEnabled());
    ASSERT_TRUE(shape().heightStepper()->isVisible());
    EXPECT_EQ(shape().heightStepper()->label()->text(), QStringLiteral("Hauteur : 12 U"));

    QTest::mouseClick(shape().baysStepper()->upButton(), Qt::LeftButton);
    EXPECT_EQ(firstRack().bays, 2);
    EXPECT_EQ(shape().baysStepper()->label()->text(), QStringLiteral("2 baies"));
    EXPECT_FALSE(shape().heightStepper()->isVisible());
    ASSERT_TRUE(shape().bayStepper(1));
    EXPECT_EQ(shape().bayStepper(1)->label()->text(), QStringLiteral("Baie 2 : 12 U"));
    // The two bays are both 12 U, so there is nothing to make equal yet.
    EXPECT_FALSE(shape().sameHeightButton()->isEnabled());
    EXPECT_EQ(shape().sameDepthButton()->text(), QStringLiteral("Même profondeur partout (600 mm)"));

    QTest::mouseClick(shape().bayStepper(1)->downButton(), Qt::LeftButton);
    EXPECT_EQ(shape().bayStepper(1)->label()->text(), QStringLiteral("Baie 2 : 11 U"));
    EXPECT_EQ(panels().rackRows()[0]->heightsLabel()->text(), QStringLiteral("12 + 11 U"));
    ASSERT_TRUE(shape().sameHeightButton()->isEnabled());
    // The button announces the height it will set: the rack's common height, still 12 although the
    // second bay went down to 11.
    EXPECT_EQ(shape().sameHeightButton()->text(), QStringLiteral("Même hauteur partout (12 U)"));
    QTest::mouseClick(shape().sameHeightButton(), Qt::LeftButton);
    EXPECT_FALSE(firstRack().bayUnits);
    EXPECT_FALSE(shape().sameHeightButton()->isEnabled());

    // A refused change leaves the controls on the rack's values.
    editor().edit(QStringLiteral("test"), [](Rack& r) { mount(r, unitsSpec(1), {.bay = 1, .u = 1}); });
    // Asks for one bay while the second now holds a device, so the controller refuses.
    QTest::mouseClick(shape().simpleButton(), Qt::LeftButton);
    EXPECT_EQ(editor().message(), QStringLiteral("Videz d'abord les baies à retirer."));
    EXPECT_EQ(shape().baysStepper()->label()->text(), QStringLiteral("2 baies"));
}

// Typing is followed by Return, which applies it. Text that isn't a finite number changes nothing
// and the field goes back to the rack's depth; a number out of range is limited, and the field
// then shows the stored value, 150 for a typed 100.
TEST_F(RackPanelsTest, DepthField) {
    build();
    DepthRow* row = shape().depthRow(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->field()->text(), QStringLiteral("600"));
    EXPECT_EQ(row->field()->placeholderText(), QStringLiteral("mm"));
    struct Case {
        const char* typed;
        double stored;
        // Counted since the start of the test, because the cases follow one another on the same
        // rack: the three refused ones leave 0, the three accepted ones make 1, 2 and 3.
        int steps;
        const char* shown;
    };
    const Case cases[] = {
        {"inf", 600, 0, "600"}, {"nan", 600, 0, "600"},    {"abc", 600, 0, "600"},
        {"100", 150, 1, "150"}, {"2000", 1500, 2, "1500"}, {"725", 725, 3, "725"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(row->field(), QString::fromUtf8(c.typed));
        EXPECT_EQ(firstRack().depthMM, c.stored);
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(row->field()->text(), QString::fromUtf8(c.shown));
    }
    // Leaving the field without typing records nothing.
    row->field()->setFocus();
    // Moving the focus away is the other way to leave the depth field, so it must not store a
    // depth that nobody changed.
    shape().nameField()->setFocus();
    EXPECT_EQ(steps(), 3);

    // A preset is a step even when it is the depth already there.
    QMenu* presets = row->presets()->menu();
    EXPECT_EQ(presets->actions().size(), 10);
    EXPECT_EQ(presets->actions().first()->text(), QStringLiteral("300 mm"));
    EXPECT_EQ(row->presets()->toolTip(),
              QStringLiteral("Profondeurs courantes ; la valeur se tape aussi librement (150 à 1500 mm)"));
    action(presets, QStringLiteral("450 mm"))->trigger();
    action(presets, QStringLiteral("450 mm"))->trigger();
    EXPECT_EQ(firstRack().depthMM, 450);
    // Three typed depths and two choices of the same preset.
    EXPECT_EQ(steps(), 5);
    EXPECT_EQ(lastStep(), QStringLiteral("Profondeur"));
}

// The depth is typed without Return, so it is still waiting in the field when the current rack
// changes. Applied at that point, 450 mm would go to a rack it wasn't meant for.
TEST_F(RackPanelsTest, DepthTypedForOneRackNeverReachesAnother) {
    Rack a = makeRack(12, 1, 600), b = makeRack(12, 1, 800);
    setRacks({a, b});
    build();
    QLineEdit* field = shape().depthRow(0)->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("450"));
    // A change elsewhere leaves the typing alone.
    editor().setSelection(QUuid::createUuid());
    // This changes the rack being typed for, so the panel refreshes, yet the field keeps its
    // unfinished text.
    editor().edit(QStringLiteral("Autre"), [](Rack& r) { r.notes = QStringLiteral("x"); });
    EXPECT_EQ(field->text(), QStringLiteral("450"));
    // Another rack shows its own depth, and leaving the field changes nothing.
    editor().chooseRack(b.id);
    EXPECT_EQ(field->text(), QStringLiteral("800"));
    // The field loses the focus here, the moment when waiting text could still be applied. Since
    // it now shows 800, both racks keep their depths.
    shape().nameField()->setFocus();
    EXPECT_EQ(project().racks[0].depthMM, 600);
    EXPECT_EQ(project().racks[1].depthMM, 800);
    // The one step is the change of the notes.
    EXPECT_EQ(steps(), 1);
}

// Without favourites the menu starts with the common formats. With one, the favourites come first
// under a heading of their own. An entry is the format's name followed by a summary of its bays,
// heights and depths.
TEST_F(RackPanelsTest, FormatMenuFollowsTheFavourites) {
    build();
    QMenu* menu = panels().formats()->applyMenu();
    QStringList expected{QStringLiteral("—Formats courants")};
    for (const RackFormat& f : RackFormat::builtin())
        expected.append(f.name + QStringLiteral(" — ") + f.summary());
    EXPECT_EQ(texts(menu), expected);

    m_formatStore->add(RackFormat{QUuid::createUuid(), QStringLiteral("Le mien"), {10, 16}, {500, 900}});
    // The menu follows the store through the event loop, so it is read once the waiting events are
    // handled.
    QCoreApplication::processEvents();
    const QStringList withFavourite = texts(menu);
    // The checks below read the first three entries, so a shorter list must stop the test here.
    ASSERT_GE(withFavourite.size(), 3);
    EXPECT_EQ(withFavourite[0], QStringLiteral("—Mes favoris"));
    EXPECT_EQ(withFavourite[1], QStringLiteral("Le mien — 2 baies · 10 + 16 U · 500 / 900 mm"));
    EXPECT_EQ(withFavourite[2], QStringLiteral("—Formats courants"));

    // Entry 0 is the heading of the favourites, so entry 1 is the favourite itself.
    menu->actions()[1]->trigger();
    EXPECT_EQ(firstRack().bays, 2);
    EXPECT_EQ(editor().message(), QStringLiteral("Format « Le mien » appliqué."));
}

// The user's templates come after the built-in ones, followed by a separator and the submenu that
// deletes them; with no user template, both are absent. Saving the rack as a template is possible
// only while it holds a device.
TEST_F(RackPanelsTest, TemplateMenuAndItsDeletions) {
    build();
    TemplateControls* controls = panels().templates();
    QStringList builtins;
    for (const RackTemplate& t : m_templateStore->builtin())
        builtins.append(t.name);
    ASSERT_EQ(builtins.size(), 2);
    EXPECT_EQ(texts(controls->fromTemplateMenu()), builtins);
    EXPECT_FALSE(controls->saveButton()->isEnabled());

    Rack mine = makeRack(8);
    mount(mine, unitsSpec(2), {.u = 3});
    m_templateStore->add(mine, QStringLiteral("Mon plateau"));
    QCoreApplication::processEvents();
    QStringList expected = builtins;
    expected << QStringLiteral("Mon plateau") << QStringLiteral("—") << QStringLiteral("Supprimer un modèle");
    EXPECT_EQ(texts(controls->fromTemplateMenu()), expected);
    EXPECT_EQ(texts(controls->removeMenu()), QStringList{QStringLiteral("Mon plateau")});

    // The current rack is empty: it becomes the template's rack.
    action(controls->fromTemplateMenu(), QStringLiteral("Mon plateau"))->trigger();
    EXPECT_EQ(project().racks.size(), 1);
    EXPECT_EQ(firstRack().name, QStringLiteral("Mon plateau"));
    EXPECT_TRUE(controls->saveButton()->isEnabled());

    // Templates are kept in their own store, outside the project: the deletion adds no undo step,
    // and the single step at the end is the use of the template.
    controls->removeMenu()->actions().first()->trigger();
    EXPECT_TRUE(m_templateStore->user().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(controls->fromTemplateMenu()), builtins);
    EXPECT_EQ(steps(), 1);
}

// Rows go from newest to oldest, and saving empties the name field so that the next version
// doesn't take the same name. The sentence at the bottom changes once there is a version to
// restore.
TEST_F(RackPanelsTest, Versions) {
    build();
    VersionsPanel* versions = panels().versions();
    EXPECT_EQ(versions->nameField()->placeholderText(), QStringLiteral("Nom de la version (facultatif)"));
    EXPECT_EQ(versions->closing()->text(),
              QStringLiteral("Aucune version. Enregistrez-en une avant une grosse modification."));
    EXPECT_TRUE(versions->rows().isEmpty());
    EXPECT_TRUE(versions->saveButton()->isEnabled());

    for (const char* name : {"A", "B", "C"}) {
        versions->nameField()->setText(QString::fromUtf8(name));
        QTest::mouseClick(versions->saveButton(), Qt::LeftButton);
        EXPECT_TRUE(versions->nameField()->text().isEmpty());
    }
    QStringList shown;
    for (VersionRow* row : versions->rows())
        shown.append(row->name()->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // The caption starts with the time of saving, which differs from run to run, so only its end
    // is compared.
    EXPECT_TRUE(versions->rows()[0]->caption()->text().endsWith(
        QStringLiteral(" · 1 rack(s) · 0 appareils · 0 câbles · 0 W")));
    EXPECT_EQ(versions->closing()->text(),
              QStringLiteral("Restaurer garde d'abord l'état actuel dans une nouvelle version."));

    // Row 2 is A, the oldest of the three. The restore saves the current state first, so a fourth
    // row appears at the top.
    QTest::mouseClick(versions->rows()[2]->restoreButton(), Qt::LeftButton);
    ASSERT_EQ(versions->rows().size(), 4);
    EXPECT_EQ(versions->rows()[0]->name()->text(), QStringLiteral("Avant « A »"));

    // The rows are now « Avant « A » », C, B and A, so this deletes C.
    QTest::mouseClick(versions->rows()[1]->deleteButton(), Qt::LeftButton);
    // Removes the widgets that wait for deletion before the rows are read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shown.clear();
    for (VersionRow* row : versions->rows())
        shown.append(row->name()->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Avant « A »"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(lastStep(), QStringLiteral("Supprimer la version"));
}

// The date is stored as a number of seconds and shown in local time; it is also built from local
// time here, so the text doesn't depend on the time zone. The month is shortened and the hour has
// two digits: 7:05 reads "07:05".
TEST(VersionCaption, FrenchDateThenSummary) {
    Version v;
    v.date = secondsSince2001(QDateTime(QDate(2026, 12, 19), QTime(7, 5), Qt::LocalTime));
    v.racks = {Rack()};
    EXPECT_EQ(VersionsPanel::captionText(v),
              QStringLiteral("19 déc. 2026 à 07:05 · 1 rack(s) · 0 appareils · 0 câbles · 0 W"));
}

// The first key creates the project's information and the following ones update it, while the
// field keeps the focus. Backspace on the selected text empties the one field filled in, so the
// information is removed as a whole.
TEST_F(RackPanelsTest, ProjectInformationKeepsTheFocus) {
    build();
    QLineEdit* venue = panels().projectInfo()->venueField();
    venue->setFocus();
    QTest::keyClicks(venue, QStringLiteral("Olympia"));
    ASSERT_TRUE(project().info);
    EXPECT_EQ(project().info->venue, QStringLiteral("Olympia"));
    EXPECT_TRUE(venue->hasFocus());
    EXPECT_EQ(lastStep(), QStringLiteral("Infos du projet"));
    // Cleared, the information goes away and the fields are empty.
    venue->selectAll();
    QTest::keyClick(venue, Qt::Key_Backspace);
    EXPECT_FALSE(project().info);
    EXPECT_TRUE(venue->text().isEmpty());
}

// Typing in any field of the project information is one undo step per burst: the panel's title is one
// of the document's continuous names.
TEST_F(RackPanelsTest, TypingInEachProjectFieldIsOneUndoStep) {
    build();
    // Each field is typed in well apart from the one before.
    auto now = std::chrono::steady_clock::now();
    m_document.setClock([&now] { return now; });
    ProjectInfoPanel* info = panels().projectInfo();
    // The fields are looked up once and stay in use while the project changes, so the panel must
    // keep its widgets when it refreshes.
    const struct {
        const char* name;
        QLineEdit* field;
    } fields[] = {{"event", info->eventField()}, {"date", info->dateField()}, {"venue", info->venueField()},
                  {"contact", info->contactField()}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        // The four fields share one step name, so only the time between them keeps their steps
        // apart: five seconds is past the one-second limit. While a field is being typed in the
        // clock stands still, so its six keys merge.
        now += std::chrono::seconds(5);
        const int before = steps();
        f.field->setFocus();
        QTest::keyClicks(f.field, QStringLiteral("12 mai"));
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(lastStep(), QStringLiteral("Infos du projet"));
        // Steps merge only when their name is in this list. A panel title that no longer matched
        // it would turn each key into a step.
        EXPECT_TRUE(RackDocument::continuous().contains(lastStep()));
    }
}

// ---------------------------------------------------------------- inside the window

#include "view_fixture.h"

class RackTabInWindow : public ViewFixture {};

// The project starts with one rack, which gets two bays before the second one's height is set; a
// second rack is then added so that there is another row to click.
TEST_F(RackTabInWindow, TheSidebarShowsTheRackPanels) {
    Project p;
    p.racks.first().name = QStringLiteral("Régie");
    p.racks.first().bays = 2;
    p.racks.first().setUnits(8, 1);
    Rack second;
    second.name = QStringLiteral("Plateau");
    p.racks.append(second);
    open(p);
    editor().setSide(SideTab::rack);
    // Null when the page shown isn't the rack panels, which stops the test before the pointer is
    // used.
    auto* panels = qobject_cast<RackPanels*>(sidebar().currentPage());
    ASSERT_TRUE(panels);
    // These compare pointers: the sidebar must hand out the very buttons of the page, not others
    // that look the same.
    EXPECT_EQ(sidebar().deleteRackButton(), panels->deleteRackButton());
    EXPECT_EQ(sidebar().customRackButton(), panels->customRackButton());
    EXPECT_EQ(sidebar().favouriteButton(), panels->favouriteButton());
    EXPECT_EQ(sidebar().templateButton(), panels->templateButton());
    QTest::mouseClick(panels->rackRows()[1], Qt::LeftButton);
    EXPECT_EQ(editor().rackIndex(), 1);
    // The click goes through the controller to the main view, which shows the name of the rack
    // just chosen.
    EXPECT_EQ(main().rackName()->text(), QStringLiteral("Plateau"));
    QTest::qWait(50); // the layouts settle over a few passes of the event loop
    shot(QStringLiteral("rack-tab"));
}
