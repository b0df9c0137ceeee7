/*
 * Exercises the controller that owns the set of open document windows: creating, opening, saving,
 * closing and recovering projects, the recent list, the starting folder and the single windows.
 * Tests steer the dialogs through the fixture's choice, saveAnswer and openAnswer, which have to
 * be set before the call that asks, and then read what was recorded in asked, suggestions and
 * alerts. Two tests replace a prompt with their own function to count calls or to fake a failure.
 * Results are checked both in the windows and in the files on disk.
 */
#include "shell/documentcontroller.h"

#include "app/archives.h"
#include "app/document.h"
#include "app/recoverywindow.h"
#include "app/windowplace.h"
#include "editor/editorcontroller.h"
#include "editor/editorview.h"
#include "shell/notice.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QUndoStack>

using zr::Archives;
using zr::DocumentWindow;
using zr::Project;
using zr::SaveChoice;

namespace {

// Adds two ways to prepare a project: edit() dirties an open window, and project() puts a readable
// file on disk.
class DocumentControllerTest : public ShellTest {
protected:
    // A change in the window, so that it has something to save.
    static void edit(DocumentWindow* w, const QString& name = QStringLiteral("Régie")) {
        // The change goes through the window's undo stack, which is what marks the window as
        // modified. The name is captured by value, so the stored function does not depend on the
        // caller's string.
        w->document()->change(w->undoStack(), QStringLiteral("Renommer le rack"),
                              [name](Project& p) { p.racks.first().name = name; });
    }
    // The contents come from the real encoder, so the file can be opened again. The returned path
    // is the one to give to openFile.
    QString project(const QString& name, const QString& rack = QStringLiteral("Plateau")) {
        Project p;
        p.racks.first().name = rack;
        return write(name, zr::RackDocument::encode(p).value());
    }
};

TEST_F(DocumentControllerTest, NewProjectsAreNumberedUntilSaved) {
    DocumentWindow* a = m_controller->newDocument();
    DocumentWindow* b = m_controller->newDocument();
    EXPECT_EQ(a->displayName(), QStringLiteral("Sans titre"));
    EXPECT_EQ(b->displayName(), QStringLiteral("Sans titre 2"));
    // Two untitled projects differ by more than their number: each has its own uid from the start.
    EXPECT_NE(a->document()->project().uid, b->document()->project().uid);
    EXPECT_EQ(m_controller->windows().size(), 2);
}

TEST_F(DocumentControllerTest, AFileOpensOnceAndBecomesRecent) {
    const QString first = project(QStringLiteral("Un.zlrack"));
    const QString second = project(QStringLiteral("Deux.zlrack"));
    DocumentWindow* w = m_controller->openFile(first);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Un[*]"));
    // The same file is given with a "./" in its path. It must be recognised as already open, so
    // the existing window comes back and the count stays at 1.
    EXPECT_EQ(m_controller->openFile(QDir(m_dir.path()).filePath(QStringLiteral("./Un.zlrack"))), w);
    EXPECT_EQ(m_controller->windows().size(), 1);
    ASSERT_NE(m_controller->openFile(second), nullptr);
    // The most recent file comes first. Opening the first file again below moves it to the front
    // without listing it twice, although no new window is made.
    EXPECT_EQ(m_controller->recentFiles(), (QStringList{second, first}));
    m_controller->openFile(first);
    EXPECT_EQ(m_controller->recentFiles(), (QStringList{first, second}));
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(DocumentControllerTest, TheRecentListKeepsTenFiles) {
    // Twelve paths go in, f0 to f11. With room for ten and the newest first, f11 leads and the two
    // oldest, f0 and f1, are the ones to drop out. None of these files is created, so the list
    // does not depend on their being there.
    for (int i = 0; i < 12; ++i)
        m_controller->addRecentFile(path(QStringLiteral("f%1.zlrack").arg(i)));
    const QStringList files = m_controller->recentFiles();
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), path(QStringLiteral("f11.zlrack")));
    m_controller->clearRecentFiles();
    EXPECT_TRUE(m_controller->recentFiles().isEmpty());
}

TEST_F(DocumentControllerTest, UnreadableFilesAreReportedAndOpenNothing) {
    // A folder whose name ends like a project file: the extension alone must not make it openable.
    QDir().mkpath(path(QStringLiteral("dossier.zlrack")));
    // The first 40 bytes of a valid project, so the text breaks off before the JSON is complete.
    const QByteArray truncated = zr::RackDocument::encode(Project()).value().left(40);
    struct Case {
        const char* name;
        QString file;
        const char* detail;
    };
    const Case cases[] = {
        {"truncated", write(QStringLiteral("coupé.zlrack"), truncated), "Fichier illisible"},
        {"not JSON", write(QStringLiteral("texte.zlrack"), "<html>"), "Fichier illisible"},
        {"a folder", path(QStringLiteral("dossier.zlrack")), "dossier"},
        {"missing", path(QStringLiteral("absent.zlrack")), "n'existe pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts pile up across the cases, so they are cleared to make the count of 1 below belong
        // to this file.
        alerts.clear();
        EXPECT_EQ(m_controller->openFile(c.file), nullptr);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first().title, QStringLiteral("Ouverture impossible"));
        EXPECT_TRUE(alerts.first().text.contains(QFileInfo(c.file).fileName()));
        EXPECT_TRUE(alerts.first().detail.contains(QString::fromUtf8(c.detail)))
            << alerts.first().detail.toStdString();
    }
    EXPECT_TRUE(m_controller->windows().isEmpty());
    // A file that failed to open must not reach the recent list either.
    EXPECT_TRUE(m_controller->recentFiles().isEmpty());
    EXPECT_EQ(contents(path(QStringLiteral("coupé.zlrack"))), truncated);
}

TEST_F(DocumentControllerTest, ClosingWithUnsavedChangesAsks) {
    const QString file = project(QStringLiteral("Régie.zlrack"));
    const QByteArray before = contents(file);
    struct Case {
        const char* name;
        SaveChoice choice;
        bool closed;
        bool saved;
    };
    // The saving case has to stay last: it changes the file, while the other cases are compared
    // with the contents read at the start.
    const Case cases[] = {
        {"cancel", SaveChoice::cancel, false, false},
        {"don't save", SaveChoice::discard, true, false},
        {"save", SaveChoice::save, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentWindow* w = m_controller->openFile(file);
        ASSERT_NE(w, nullptr);
        // The window is then opened afresh and the record of questions emptied, so that the one
        // question expected below comes from the modified window.
        EXPECT_TRUE(w->close()); // unchanged: closes without a question
        settle();
        asked.clear();
        w = m_controller->openFile(file);
        edit(w, QStringLiteral("Changé"));
        EXPECT_TRUE(w->isWindowModified());
        choice = c.choice;
        // close() returns false when the answer is cancel, and the window must then still be
        // listed.
        EXPECT_EQ(w->close(), c.closed);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Régie")});
        settle();
        EXPECT_EQ(m_controller->windows().size(), c.closed ? 0 : 1);
        EXPECT_EQ(contents(file) != before, c.saved);
        // After the cancelled close the modified window is still open. It is discarded here, or
        // the next case would get that same window back from openFile instead of a clean one.
        if (!c.closed) {
            choice = SaveChoice::discard;
            m_controller->windows().first()->close();
            settle();
        }
    }
}

TEST_F(DocumentControllerTest, SavingANewProjectAsksWhereAndCancellingKeepsItOpen) {
    DocumentWindow* w = m_controller->newDocument();
    edit(w);
    choice = SaveChoice::save;
    saveAnswer.clear(); // the save dialog is cancelled
    // The person chose to save, but no place was given, so nothing was written. The close has to
    // be refused or the work would be lost.
    EXPECT_FALSE(w->close());
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_TRUE(suggestions.first().endsWith(QStringLiteral("Sans titre.zlrack")));
    saveAnswer = path(QStringLiteral("Nouveau.zlrack"));
    // The project still has no path, so save() asks again and this time receives one. From then on
    // the title comes from the file name and the file counts as recent.
    EXPECT_TRUE(w->save());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nouveau[*]"));
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_EQ(m_controller->recentFiles(), QStringList{saveAnswer});
    EXPECT_TRUE(zr::RackDocument::read(saveAnswer));
    EXPECT_TRUE(w->close());
}

TEST_F(DocumentControllerTest, AFailedSaveIsReportedAndTheDocumentStaysModified) {
    const QString file = project(QStringLiteral("Régie.zlrack"));
    const QByteArray before = contents(file);
    DocumentWindow* w = m_controller->openFile(file);
    // JSON has no way to write infinity, so this value makes the encoding fail. The file must keep
    // its old bytes, which means the failure may not leave it emptied or half written.
    w->document()->change(w->undoStack(), QStringLiteral("Profondeur"), [](Project& p) {
        p.racks.first().depthMM = std::numeric_limits<double>::infinity();
    });
    EXPECT_FALSE(w->save());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().title, QStringLiteral("Enregistrement impossible"));
    EXPECT_TRUE(alerts.first().text.contains(QStringLiteral("« Régie.zlrack »")));
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_EQ(contents(file), before);

    // Takes the infinite depth out again, so that the next failure can only come from the target
    // path.
    w->undoStack()->undo();
    edit(w);
    // A folder already holds the name to save under, so the write cannot succeed.
    QDir().mkpath(path(QStringLiteral("pris.zlrack")));
    EXPECT_FALSE(w->saveTo(path(QStringLiteral("pris.zlrack"))));
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts.last().detail.contains(QStringLiteral("dossier")));
    EXPECT_TRUE(w->isWindowModified());
    // After a failed save elsewhere the window keeps its former path, and a later plain save still
    // goes to the original file.
    EXPECT_EQ(w->filePath(), file);
    // The window is still modified, so whichever close comes next is answered with discard.
    choice = SaveChoice::discard;
}

TEST_F(DocumentControllerTest, QuittingStopsAtTheFirstWindowKeptOpen) {
    DocumentWindow* a = m_controller->newDocument();
    DocumentWindow* b = m_controller->newDocument();
    DocumentWindow* c = m_controller->newDocument();
    edit(b);
    edit(c);
    int n = 0;
    // Answers the first question with discard and the later ones with cancel, counting them in n.
    // The untouched window a closes without a question, b is asked about first and goes, and c is
    // asked about second and stays, which gives n = 2.
    m_controller->prompts().askToSave = [&](QWidget*, const QString&) {
        return ++n == 1 ? SaveChoice::discard : SaveChoice::cancel;
    };
    EXPECT_FALSE(m_controller->closeAll());
    settle();
    EXPECT_EQ(m_controller->windows(), QList<DocumentWindow*>{c});
    EXPECT_EQ(n, 2);
    (void)a;
    // The earlier function refers to the local n, so it is replaced before the test ends and n
    // goes out of scope.
    m_controller->prompts().askToSave = [](QWidget*, const QString&) { return SaveChoice::discard; };
    EXPECT_TRUE(m_controller->closeAll());
}

TEST_F(DocumentControllerTest, SavesLeaveAutomaticCopiesThatTheRecoveryWindowReopens) {
    const QString file = path(QStringLiteral("Tournée.zlrack"));
    saveAnswer = file;
    DocumentWindow* w = m_controller->newDocument();
    edit(w, QStringLiteral("Régie"));
    ASSERT_TRUE(w->save());
    edit(w, QStringLiteral("Régie 2"));
    ASSERT_TRUE(w->save()); // within 120 s: no second copy
    const QList<Archives::Entry> copies = Archives::list();
    ASSERT_EQ(copies.size(), 1);
    // The copy bears the rack name it had at the first save, "Régie". It is neither the file's
    // name, "Tournée", nor the later "Régie 2".
    EXPECT_EQ(copies.first().name, QStringLiteral("Régie"));

    // Asked for twice, yet only one visible recovery window may be found below.
    m_controller->showRecovery();
    m_controller->showRecovery();
    const QList<zr::RecoveryWindow*> windows = [] {
        QList<zr::RecoveryWindow*> list;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<zr::RecoveryWindow*>(t); r && r->isVisible()) list.append(r);
        return list;
    }();
    ASSERT_EQ(windows.size(), 1);
    QPushButton* open = nullptr;
    for (QPushButton* b : windows.first()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Ouvrir")) open = b;
    // Stays null if no button has that label, so this must stop the test before the click.
    ASSERT_NE(open, nullptr);
    open->click();
    settle();
    ASSERT_EQ(m_controller->windows().size(), 2);
    DocumentWindow* recovered = m_controller->windows().last();
    // The recovered project gets a file of its own in the recovered folder, so saving it does not
    // overwrite the project it came from.
    EXPECT_EQ(QFileInfo(recovered->filePath()).absolutePath(),
              QFileInfo(Archives::recoveredFolder()).absoluteFilePath());
    EXPECT_TRUE(recovered->windowTitle().startsWith(QStringLiteral("Régie (récupéré ")));
    // The copy keeps the identity of its project, while its rack name is that of the first save
    // and not of the edit made since.
    EXPECT_EQ(recovered->document()->project().uid, w->document()->project().uid);
    EXPECT_EQ(recovered->document()->project().racks.first().name, QStringLiteral("Régie"));
    EXPECT_TRUE(alerts.isEmpty());
}

} // namespace

namespace {

// "Enregistrer sous…" for an untitled project and "Ouvrir" start in the last folder used, else in
// the documents folder (the home folder without one), never in the program's working folder.
TEST_F(DocumentControllerTest, SaveAndOpenStartInTheLastFolderUsed) {
    // Read before anything is saved or opened, this is the fallback folder that the end of the
    // test expects to get back.
    const QString start = zr::Prompts::startFolder();
    EXPECT_TRUE(QFileInfo(start).isDir()) << start.toStdString();
    DocumentWindow* first = m_controller->newDocument();
    saveAnswer.clear();
    // The dialog is cancelled, but the path it proposed has been recorded, and that path is what
    // the test looks at.
    EXPECT_FALSE(first->saveAs());
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(QFileInfo(suggestions.last()).absolutePath(), QFileInfo(start).absoluteFilePath());

    QDir().mkpath(path(QStringLiteral("Tournée")));
    saveAnswer = path(QStringLiteral("Tournée/Plateau.zlrack"));
    ASSERT_TRUE(first->saveAs());
    EXPECT_EQ(zr::Prompts::startFolder(), path(QStringLiteral("Tournée")));
    DocumentWindow* second = m_controller->newDocument();
    saveAnswer.clear();
    EXPECT_FALSE(second->saveAs());
    // The folder comes from the first window's save and the name from the second window's own
    // number, so the two parts of the suggestion have different sources.
    EXPECT_EQ(suggestions.last(), path(QStringLiteral("Tournée/Sans titre 2.zlrack")));

    // A project opened from elsewhere moves the starting folder there.
    openAnswer = project(QStringLiteral("Autre.zlrack"));
    m_controller->open(nullptr);
    EXPECT_EQ(zr::Prompts::startFolder(), m_dir.path());
    // A folder that has gone gives the documents folder back.
    QDir(path(QStringLiteral("Tournée"))).removeRecursively();
    // Records a folder that no longer exists. startFolder() must notice this when it is asked and
    // fall back, rather than hand a dead path to a dialog.
    zr::Prompts::rememberFolder(path(QStringLiteral("Tournée/Plateau.zlrack")));
    EXPECT_EQ(zr::Prompts::startFolder(), start);
}

// F1 with no program to open the manual: the window's message line says where the manual is.
TEST_F(DocumentControllerTest, TheManualUnopenedIsReportedInTheMessageLine) {
    DocumentWindow* w = m_controller->newDocument();
    QStringList opened;
    m_controller->prompts().openFile = [&](const QString& file) {
        opened.append(file);
        // Returning false plays the part of a system that found no program for the file.
        return false;
    };
    m_controller->showNotice(w);
    const std::optional<QString>& message = w->editor()->controller()->message();
    ASSERT_TRUE(message.has_value());
    // Both outcomes are valid, depending on whether the manual is found where the test runs.
    // Without it the message says so; with it one attempt is made to open it, and the message ends
    // with its path in the platform's separators.
    if (zr::noticePath().isEmpty()) {
        EXPECT_TRUE(message->startsWith(QStringLiteral("La notice est introuvable")));
    } else {
        EXPECT_EQ(opened, QStringList{zr::noticePath()});
        EXPECT_TRUE(message->endsWith(QDir::toNativeSeparators(zr::noticePath())));
    }
}

// "À propos", "Préférences" and the recovery window open over the window they were asked from.
TEST_F(DocumentControllerTest, TheSingleWindowsOpenCentredOnTheirOpener) {
    DocumentWindow* w = m_controller->newDocument();
    w->setGeometry(300, 200, 1100, 700);
    settle();
    // Read after the geometry has settled, since a window manager may move or resize what was
    // asked for. frameGeometry() includes the title bar and borders.
    const QPoint centre = w->frameGeometry().center();
    m_controller->showAbout(w);
    m_controller->showSettings(w);
    m_controller->showRecovery(w);
    settle();
    int seen = 0;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (!t->isVisible() || t == w) continue;
        // The three windows are told apart in different ways: by object name, by title and by
        // type. Other visible top-level widgets are skipped.
        const bool single = t->objectName() == QStringLiteral("about") ||
                            t->windowTitle() == QStringLiteral("Préférences") ||
                            qobject_cast<zr::RecoveryWindow*>(t);
        if (!single) continue;
        ++seen;
        SCOPED_TRACE(t->windowTitle().toStdString());
        // Centred on the window, as far as the screen allows (the test screen may be small).
        const QRect screen = w->screen()->availableGeometry();
        EXPECT_EQ(t->pos(), zr::centredPosition(t->size(), w->frameGeometry(), screen));
        // True centring can only be expected when the opener lies wholly on the screen; otherwise
        // the position is pushed back inside. The 2 pixels allow for halves rounded to whole
        // pixels and for the frame, which geometry() leaves out.
        if (screen.contains(w->frameGeometry())) {
            EXPECT_LE(std::abs(t->geometry().center().x() - centre.x()), 2);
            EXPECT_LE(std::abs(t->geometry().center().y() - centre.y()), 2);
        }
        t->close();
    }
    // Without this count the test would pass even if no window had opened, because the loop would
    // have checked nothing.
    EXPECT_EQ(seen, 3);
}

} // namespace
