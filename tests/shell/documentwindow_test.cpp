/*
 * Follows one document window through its Edit menu, undo steps, modified marker, recent files
 * menu, single windows and the messages after a save. SetUp opens a new project and replaces the
 * document's clock with m_now, so the time between changes is set by the test and not by waiting.
 * Changes go through change(), and their effect is read from the menu actions, the editor's status
 * line, the window state or the file. The last test injects write faults to separate a failed save
 * from a failed automatic copy.
 */
#include "shell/documentwindow.h"

#include "app/aboutwindow.h"
#include "app/document.h"
#include "app/settingswindow.h"
#include "editor/editorview.h"
#include "shell_fixture.h"
#include "support/writefaults.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

using zr::DocumentWindow;
using zr::Project;
using namespace std::chrono_literals;

namespace {

class DocumentWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_window = m_controller->newDocument();
        m_window->document()->setClock([this] { return m_now; });
        // The actions are found by object name because their visible text changes with the undo
        // stack.
        m_undoAction = m_window->findChild<QAction*>(QStringLiteral("undo"));
        m_redoAction = m_window->findChild<QAction*>(QStringLiteral("redo"));
        // With Google Test a fatal failure in SetUp skips the test body, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(m_undoAction && m_redoAction);
    }
    void TearDown() override {
        // Tests may leave the window modified. The answer is set before the base class cleans up,
        // so a question asked there does not keep the window open.
        choice = zr::SaveChoice::discard;
        ShellTest::TearDown();
    }
    // The clock moves forward before the change is made, so "after" is the gap since the previous
    // change as the document sees it.
    void change(const QString& title, const QString& name, std::chrono::milliseconds after = 0ms) {
        m_now += after;
        m_window->document()->change(m_window->undoStack(), title,
                                     [name](Project& p) { p.racks.first().name = name; });
    }
    // The name of the rack the editor shows, as its status line gives it.
    QStringList shownRacks() const {
        // Without the label the list is empty, so a comparison fails with a readable message
        // instead of following a null pointer.
        const auto* name = m_window->editor()->findChild<QLabel*>(QStringLiteral("rackName"));
        return name ? QStringList{name->text()} : QStringList{};
    }

    DocumentWindow* m_window = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    // Starts at the clock's zero point and moves only through change(), so only differences
    // between times have a meaning.
    std::chrono::steady_clock::time_point m_now{};
};

TEST_F(DocumentWindowTest, TheEditMenuCarriesTheUndoTitles) {
    EXPECT_EQ(m_undoAction->text(), QStringLiteral("Annuler"));
    EXPECT_FALSE(m_undoAction->isEnabled());
    EXPECT_FALSE(m_redoAction->isEnabled());

    change(QStringLiteral("Ajouter Blackmagic ATEM"), QStringLiteral("Régie"));
    EXPECT_EQ(m_undoAction->text(), QStringLiteral("Annuler Ajouter Blackmagic ATEM"));
    EXPECT_TRUE(m_undoAction->isEnabled());
    EXPECT_EQ(shownRacks(), QStringList{QStringLiteral("Régie")});

    m_undoAction->trigger();
    // Undone, the title moves from one action to the other: "Annuler" stands bare again and
    // "Rétablir" carries the name of the change.
    EXPECT_EQ(m_undoAction->text(), QStringLiteral("Annuler"));
    EXPECT_EQ(m_redoAction->text(), QStringLiteral("Rétablir Ajouter Blackmagic ATEM"));
    EXPECT_TRUE(m_redoAction->isEnabled());
    EXPECT_EQ(shownRacks(), QStringList{QStringLiteral("Rack vidéo")});

    m_redoAction->trigger();
    EXPECT_EQ(shownRacks(), QStringList{QStringLiteral("Régie")});
    EXPECT_FALSE(m_redoAction->isEnabled());
}

TEST_F(DocumentWindowTest, FiveZoneTextChangesMakeOneStepAndAChangeAfterUndoIsUndoable) {
    // The changes fall at 0, 600, 1200, 1800 and 2400 ms. They share a title and are 600 ms apart,
    // so they merge into one step although the whole run lasts 2.4 s.
    for (int i = 1; i <= 5; ++i)
        change(QStringLiteral("Texte de la zone"), QStringLiteral("T%1").arg(i), i == 1 ? 0ms : 600ms);
    EXPECT_EQ(m_window->undoStack()->count(), 1);
    EXPECT_EQ(m_undoAction->text(), QStringLiteral("Annuler Texte de la zone"));
    m_undoAction->trigger();
    EXPECT_EQ(shownRacks(), QStringList{QStringLiteral("Rack vidéo")});
    // Same title and a gap of only 300 ms, yet this must be a step of its own: merged into the one
    // just undone, it could not be undone itself. It also removes the step that could be redone.
    change(QStringLiteral("Texte de la zone"), QStringLiteral("Après"), 300ms);
    EXPECT_TRUE(m_undoAction->isEnabled());
    EXPECT_FALSE(m_redoAction->isEnabled());
    m_undoAction->trigger();
    EXPECT_EQ(shownRacks(), QStringList{QStringLiteral("Rack vidéo")});
}

TEST_F(DocumentWindowTest, TheTitleShowsTheModifiedMarkerUntilSaved) {
    EXPECT_FALSE(m_window->isWindowModified());
    change(QStringLiteral("Renommer"), QStringLiteral("Régie"));
    EXPECT_TRUE(m_window->isWindowModified());
    ASSERT_TRUE(m_window->saveTo(path(QStringLiteral("Spectacle.zlrack"))));
    EXPECT_FALSE(m_window->isWindowModified());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Spectacle[*]"));
    // The saved state is a place in the undo history. Going back past it makes the window differ
    // from the file, and redoing to it makes the marker disappear again without a save.
    m_undoAction->trigger(); // back before the saved state
    EXPECT_TRUE(m_window->isWindowModified());
    m_redoAction->trigger();
    EXPECT_FALSE(m_window->isWindowModified());
}

TEST_F(DocumentWindowTest, TheRecentMenuListsFilesAndCanBeCleared) {
    QMenu* recent = m_window->menuBar()->findChild<QMenu*>(QStringLiteral("recent"));
    ASSERT_NE(recent, nullptr);
    // The list is filled when the menu is about to show, so the signal is emitted by hand. It has
    // to be emitted again after the save for the new file to appear.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions().first()->text(), QStringLiteral("Aucun fichier récent"));
    EXPECT_FALSE(recent->actions().first()->isEnabled());

    ASSERT_TRUE(m_window->saveTo(path(QStringLiteral("Spectacle.zlrack"))));
    emit recent->aboutToShow();
    QStringList texts;
    for (const QAction* a : recent->actions())
        if (!a->isSeparator()) texts.append(a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Spectacle.zlrack"), QStringLiteral("Effacer la liste")}));
    // The entry that clears the list comes last, as the comparison above has just shown.
    recent->actions().last()->trigger();
    EXPECT_TRUE(m_controller->recentFiles().isEmpty());
}

// Collects the visible top-level windows of one type, so a window that was closed but not yet
// deleted is not counted.
template <class W>
QList<W*> visible() {
    QList<W*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<W*>(w); typed && typed->isVisible()) list.append(typed);
    return list;
}

// Compares the full text of the entry, ellipsis included, and returns null when none matches. The
// caller asserts on that before triggering.
QAction* item(QMainWindow* w, const char* menu, const QString& text) {
    for (QAction* a : w->menuBar()->findChild<QMenu*>(QString::fromLatin1(menu))->actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST_F(DocumentWindowTest, AboutAndPreferencesOpenOneWindowEach) {
    QAction* about = item(m_window, "help", QStringLiteral("À propos de Zelvar - Rack"));
    QAction* preferences = item(m_window, "edit", QStringLiteral("Préférences…"));
    ASSERT_TRUE(about && preferences);
    about->trigger();
    about->trigger();
    preferences->trigger();
    preferences->trigger();
    ASSERT_EQ(visible<zr::AboutWindow>().size(), 1);
    ASSERT_EQ(visible<zr::SettingsWindow>().size(), 1);
    EXPECT_EQ(visible<zr::AboutWindow>().first()->windowTitle(), QStringLiteral("À propos"));
    visible<zr::AboutWindow>().first()->close();
    settle();
    // Once closed, the window must be able to come back: the controller may not hold on to the one
    // that has gone.
    about->trigger();
    EXPECT_EQ(visible<zr::AboutWindow>().size(), 1);
}

// A save whose automatic copy fails is a success that says so; a save that fails says only that.
TEST_F(DocumentWindowTest, AFailedCopyIsToldAfterASuccessfulSave) {
    const QString file = path(QStringLiteral("copie.zlrack"));
    change(QStringLiteral("Renommer"), QStringLiteral("Régie"));
    zr::writefault::Fault copyFails{zr::writefault::At::Write, 0};
    // The first write, that of the project, is let through and the next one, that of the copy,
    // fails. Without this setting the save itself would fail, as in the second half of the test.
    copyFails.sparedCalls = 1;
    {
        // The guard lives only inside these braces, so the fault no longer applies when the
        // results are checked.
        zr::writefault::Guard guard(copyFails);
        EXPECT_TRUE(m_window->saveTo(file));
    }
    EXPECT_FALSE(m_window->isWindowModified());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().title, QStringLiteral("Copie automatique impossible"));
    EXPECT_EQ(alerts.first().text,
              QStringLiteral("Le projet est enregistré, mais sa copie automatique n'a pas pu être écrite."));
    EXPECT_TRUE(alerts.first().detail.contains(QStringLiteral("plus de place")))
        << alerts.first().detail.toStdString();

    // Makes the window modified again, so the failed save has a marker to leave in place.
    change(QStringLiteral("Renommer"), QStringLiteral("Plateau"));
    const QByteArray before = contents(file);
    {
        zr::writefault::Guard guard(zr::writefault::Fault{zr::writefault::At::Write, 0});
        EXPECT_FALSE(m_window->saveTo(file));
    }
    // Just one more alert than before: the failed save is reported, and nothing is said about a
    // copy.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts.last().title, QStringLiteral("Enregistrement impossible"));
    EXPECT_TRUE(zr::testsupport::saysNoSpace(alerts.last().detail)) << alerts.last().detail.toStdString();
    EXPECT_TRUE(m_window->isWindowModified());
    EXPECT_EQ(contents(file), before);
}

} // namespace
