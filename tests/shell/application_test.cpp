/*
 * Drives a ZelvarRackApp from the outside and checks what is there once it has started: the files
 * taken from the command line, the first window with its French menus, the icon, and the outcome
 * for readable, unreadable and newer files. The tests that need a running program build it with
 * startApp, which sets the fixture's answers before start is called, then look at
 * documents().windows() and the recorded alerts. In the read-ahead test, startEarly runs before
 * the application object exists. The last test saves pictures of the window, its menus and the
 * screen.
 */
#include "shell/application.h"

#include "app/document.h"
#include "app/symbols.h"
#include "editor/editorview.h"
#include "shell_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <vector>

using zr::DocumentWindow;
using zr::ZelvarRackApp;

namespace {

// One menu entry reduced to the two strings the menu test compares. An entry without a shortcut
// gives an empty string, which equals the QString() written in the expected lists.
struct Item {
    QString text;
    QString shortcut;
};

// Separators are left out, so moving or adding one does not break the comparison. A submenu counts
// as a single entry under its title. QKeySequence::toString() gives the portable form by default,
// such as "Ctrl+Shift+S", and not the platform's own symbols.
QList<Item> items(const QMenu* menu) {
    QList<Item> list;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) list.append({a->text(), a->shortcut().toString()});
    return list;
}

// Looks the menu up by object name, which does not depend on the French title or its mnemonic. The
// result is null when no menu has that name, so the menu test asserts on it before reading the
// actions.
QMenu* menuNamed(QMainWindow* w, const char* name) {
    return w->menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
}

class ApplicationTest : public ShellTest {
protected:
    // The program as it starts, with the test's answers in place of the dialogs.
    std::unique_ptr<ZelvarRackApp> startApp() {
        // The answers must be in place before start() is called, because start() can already raise
        // an alert, as it does for an unreadable file.
        auto app = std::make_unique<ZelvarRackApp>();
        answer(app->documents().prompts());
        return app;
    }
};

TEST_F(ApplicationTest, FilesAreTheArgumentsThatAreNotOptions) {
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList files;
    };
    // The program's own name never counts as a file. In the last case the first "--" ends the
    // options, so "-odd.zlrack" is a file in spite of its dash, and so is the second "--".
    const Case cases[] = {
        {"none", {"zelvar-rack"}, {}},
        {"two files", {"zelvar-rack", "a.zlrack", "b/c.zlrack"}, {"a.zlrack", "b/c.zlrack"}},
        {"options skipped", {"zelvar-rack", "--verbose", "a.zlrack", "-x"}, {"a.zlrack"}},
        {"after the double dash", {"zelvar-rack", "--", "-odd.zlrack", "--"}, {"-odd.zlrack", "--"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZelvarRackApp::filesFrom(c.arguments), c.files);
    }
}

TEST_F(ApplicationTest, WithoutFilesANewProjectWindowOpensWithTheFrenchMenus) {
    auto app = startApp();
    // The asserts here are fatal because first() below needs a list that is not empty.
    ASSERT_TRUE(app->start({}));
    ASSERT_EQ(app->documents().windows().size(), 1);
    DocumentWindow* w = app->documents().windows().first();
    EXPECT_EQ(w->size(), QSize(1500, 940));
    // windowTitle() returns the title with Qt's [*] placeholder still in it. Qt draws a marker
    // there only while the window is modified, so the text compared is the same in both states.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sans titre[*]"));
    EXPECT_FALSE(w->isWindowModified());
    EXPECT_EQ(w->document()->project().racks.first().name, QStringLiteral("Rack vidéo"));

    QStringList titles;
    // The ampersands mark the keyboard mnemonics. They are removed from the returned copy of the
    // text, so the menu itself keeps them.
    for (const QAction* a : w->menuBar()->actions())
        titles.append(a->text().remove(QLatin1Char('&')));
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Fichier"), QStringLiteral("Édition"), QStringLiteral("Aide")}));

    struct MenuCase {
        const char* menu;
        QList<Item> items;
    };
    // Order matters: entries are compared by position, so a new menu entry has to be added here at
    // the same place.
    const MenuCase menus[] = {
        {"file",
         {{QStringLiteral("Nouveau"), QStringLiteral("Ctrl+N")},
          {QStringLiteral("Récupérer une sauvegarde automatique…"), QString()},
          {QStringLiteral("Ouvrir…"), QStringLiteral("Ctrl+O")},
          {QStringLiteral("Ouvrir un fichier récent"), QString()},
          {QStringLiteral("Fermer"), QStringLiteral("Ctrl+W")},
          {QStringLiteral("Enregistrer"), QStringLiteral("Ctrl+S")},
          {QStringLiteral("Enregistrer sous…"), QStringLiteral("Ctrl+Shift+S")},
          {QStringLiteral("Quitter"), QStringLiteral("Ctrl+Q")}}},
        {"edit",
         {{QStringLiteral("Annuler"), QStringLiteral("Ctrl+Z")},
          {QStringLiteral("Rétablir"), QStringLiteral("Ctrl+Shift+Z")},
          {QStringLiteral("Préférences…"), QStringLiteral("Ctrl+,")}}},
        {"help",
         {{QStringLiteral("Notice de Zelvar - Rack"), QStringLiteral("F1")},
          {QStringLiteral("À propos de Zelvar - Rack"), QString()}}},
    };
    for (const MenuCase& m : menus) {
        SCOPED_TRACE(m.menu);
        const QMenu* menu = menuNamed(w, m.menu);
        ASSERT_NE(menu, nullptr);
        const QList<Item> got = items(menu);
        // A fatal check, since the loop below indexes both lists with the same i and would run
        // past the shorter one.
        ASSERT_EQ(got.size(), m.items.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, m.items[i].text);
            EXPECT_EQ(got[i].shortcut, m.items[i].shortcut) << m.items[i].text.toStdString();
        }
    }
}

TEST_F(ApplicationTest, StartUpSetsTheProgramIcon) {
    auto app = startApp();
    // The window icon belongs to the QApplication and not to app, so it is read from the class
    // after the application object has been built.
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    // Each size is drawn from the nearest picture built in, the largest one included, and is not
    // blank.
    for (const int size : {16, 32, 40, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage picture = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(picture.size(), QSize(size, size));
        // The middle pixel stands for the whole picture: for size 16 it is the one at (8, 8), and
        // an alpha above 0 means something was drawn there.
        EXPECT_GT(qAlpha(picture.pixel(size / 2, size / 2)), 0);
    }
    // At 512 the icon must give back the source picture itself, pixel for pixel. Both sides are
    // converted to one format first, because QImage does not treat images in different formats as
    // equal.
    EXPECT_EQ(icon.pixmap(QSize(512, 512)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              zr::appIconImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(ApplicationTest, AFileThatCannotBeReadOpensNothingAndIsLeftAlone) {
    // This is well-formed JSON, so the refusal comes from what the rack lacks and not from a
    // syntax error.
    const QByteArray bytes = R"({"racks": [{"name": "incomplet"}]})";
    const QString bad = write(QStringLiteral("abîmé.zlrack"), bytes);
    auto app = startApp();
    // start() returns false when no file could be opened, and no untitled window takes its place.
    EXPECT_FALSE(app->start({bad}));
    EXPECT_TRUE(app->documents().windows().isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().title, QStringLiteral("Ouverture impossible"));
    EXPECT_TRUE(alerts.first().text.contains(QStringLiteral("« abîmé.zlrack »")));
    EXPECT_TRUE(alerts.first().detail.startsWith(QStringLiteral("Fichier illisible")));
    // Compares the bytes on disk with those written, to show that the failed opening did not
    // rewrite the file.
    EXPECT_EQ(contents(bad), bytes);
}

TEST_F(ApplicationTest, FilesNamedOnTheCommandLineOpenAsDocuments) {
    const QString good = write(QStringLiteral("Régie.zlrack"), R"({"racks": []})");
    const QString bad = write(QStringLiteral("vide.zlrack"), "");
    auto app = startApp();
    // The bad file comes first on purpose: its failure must not keep the next one from opening.
    // One window is enough for start() to return true, and the single alert is for the empty file.
    EXPECT_TRUE(app->start({bad, good}));
    ASSERT_EQ(app->documents().windows().size(), 1);
    EXPECT_EQ(app->documents().windows().first()->windowTitle(), QStringLiteral("Régie[*]"));
    EXPECT_EQ(alerts.size(), 1);
}

// The file is rewritten between the early read and the normal start, so the rack name in the
// window tells which reading was used: "Avant" for the early one, "Après" for the later one.
TEST_F(ApplicationTest, TheFilesNamedAreReadAheadOfTheApplicationUnlessAModeIsAsked) {
    struct Case {
        const char* name;
        QStringList options; // before the file
        bool readAhead;
    };
    const QList<Case> cases{
        {"a file alone", {}, true},
        {"after a Qt option", {QStringLiteral("-style"), QStringLiteral("Fusion")}, true},
        {"after the end of the options", {QStringLiteral("--")}, true},
        {"after a mode", {QStringLiteral("--photo-report")}, false},
    };
    // Encodes a project whose first rack has the given name, giving two valid contents for the
    // same path.
    const auto named = [](const QString& name) {
        zr::Project p;
        p.racks.first().name = name;
        return zr::RackDocument::encode(p).value();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QStringLiteral("Régie.zlrack"), named(QStringLiteral("Avant")));
        // These arrays own the characters that argv points into, so the list must stay alive and
        // unchanged while argv is in use.
        QList<QByteArray> arguments{"zelvar-rack"};
        for (const QString& o : c.options)
            arguments.append(o.toLocal8Bit());
        arguments.append(file.toLocal8Bit());
        std::vector<char*> argv;
        // The loop takes the arrays by non-const reference because startEarly needs writable char
        // pointers, as main() receives them.
        for (QByteArray& a : arguments)
            argv.push_back(a.data());
        ZelvarRackApp::startEarly(int(argv.size()), argv.data());
        // The read ahead is over; the file changes after it.
        zr::RackDocument::waitForReadsAhead();
        // This must come after waitForReadsAhead(). Written sooner, the new contents could be what
        // the early read picks up, and the result would depend on timing.
        write(QStringLiteral("Régie.zlrack"), named(QStringLiteral("Après")));
        auto app = startApp();
        ASSERT_TRUE(app->start({file}));
        ASSERT_EQ(app->documents().windows().size(), 1);
        DocumentWindow* w = app->documents().windows().first();
        EXPECT_EQ(w->document()->project().racks.first().name,
                  c.readAhead ? QStringLiteral("Avant") : QStringLiteral("Après"));
        // The window is closed before the second application opens the same path.
        w->close();
        // What was read ahead served that start only: the file opened again is read again.
        auto again = startApp();
        ASSERT_TRUE(again->start({file}));
        ASSERT_EQ(again->documents().windows().size(), 1);
        EXPECT_EQ(again->documents().windows().first()->document()->project().racks.first().name,
                  QStringLiteral("Après"));
    }
}

TEST_F(ApplicationTest, ANewerFormatFileShowsItsWarningOnce) {
    // An empty rack list is accepted, so the higher format version is the only thing to warn
    // about.
    const QString newer = write(QStringLiteral("futur.zlrack"), R"({"formatVersion": 4, "racks": []})");
    auto app = startApp();
    ASSERT_TRUE(app->start({newer}));
    DocumentWindow* w = app->documents().windows().first();
    // The warning box is looked for only after pending events have run, since it need not exist as
    // soon as start() returns.
    QCoreApplication::processEvents();
    const QList<QMessageBox*> boxes = w->findChildren<QMessageBox*>(QStringLiteral("openWarning"));
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* box = boxes.first();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Projet plus récent que cette version"));
    EXPECT_EQ(box->informativeText(), zr::RackDocument::warning(4).value());
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("Compris"));
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    box->grab().save(QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("newer-format.png")));
    box->buttons().first()->click();
    settle();
    // Dismissing the box also clears the warning held by the document. Hiding and showing the
    // window again then proves that a later show does not bring the box back.
    EXPECT_FALSE(w->document()->openWarning());
    w->hide();
    w->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->findChildren<QMessageBox*>(QStringLiteral("openWarning")).isEmpty());
}

TEST_F(ApplicationTest, ScreenshotsOfTheWindowAndItsMenus) {
    auto app = startApp();
    ASSERT_TRUE(app->start({}));
    DocumentWindow* w = app->documents().windows().first();
    // Renaming the rack leaves an unsaved change, so the pictures show a project that has been
    // edited.
    w->document()->change(w->undoStack(), QStringLiteral("Renommer le rack"),
                          [](zr::Project& p) { p.racks.first().name = QStringLiteral("Régie plateau"); });
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    const QDir out(QStringLiteral(ZR_TEST_OUTPUT));
    QCoreApplication::processEvents();
    w->grab().save(out.filePath(QStringLiteral("window.png")));
    for (const char* name : {"file", "edit", "help"}) {
        QMenu* menu = menuNamed(w, name);
        // popup() returns at once, where exec() would block the test until the menu closed. Events
        // then have to run before the menu is checked and grabbed.
        menu->popup(w->mapToGlobal(QPoint(10, 30)));
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu->isVisible());
        menu->grab().save(out.filePath(QStringLiteral("menu-%1.png").arg(QLatin1String(name))));
        // The whole screen too, with the menu open over the window (under X, what a person sees).
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            out.filePath(QStringLiteral("screen-menu-%1.png").arg(QLatin1String(name))));
        // Hidden before the next turn, so that the following screen picture holds one open menu
        // and not two.
        menu->hide();
    }
}

} // namespace
