/*
 * Binds one project to a window: the document, the undo stack and the editor belong to the window,
 * while questions, alerts, settings and recent files go through the controller. The undo stack's
 * clean mark is the measure of unsaved changes; it drives the title and the question asked on
 * closing, and saveTo() sets it after a successful write. Saving runs from save(), by way of
 * saveAs() when there is no path yet, into saveTo(). Closing runs through closeEvent() and
 * mayClose(), which may itself save.
 */
#include "shell/documentwindow.h"

#include "app/document.h"
#include "editor/editorview.h"
#include "shell/documentcontroller.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QUndoStack>

namespace zr {

DocumentWindow::DocumentWindow(DocumentController* controller, RackDocument* document, const QString& path,
                               const QString& untitledName)
    : m_controller(controller), m_document(document), m_undo(new QUndoStack(this)), m_path(path),
      m_untitledName(untitledName) {
    // An accepted close deletes the window, and the document too once it is reparented below, so
    // the window has to be allocated with new.
    setAttribute(Qt::WA_DeleteOnClose);
    m_document->setParent(this);
    m_editor = new EditorView(m_document, Tab::front, SideTab::library, m_undo, this);
    setCentralWidget(m_editor);
    // The smallest window, menu bar included.
    setMinimumSize(EditorView::kMinimumWidth, EditorView::kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);
    buildMenus();
    // Undoing back to the saved step makes the stack clean again, so the mark can disappear
    // without a save.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    updateTitle();
}

// The disconnect drops all the stack's connections to this window, the modified mark's as well as
// the refreshers', because each was made with the window as receiver. The document and the stack
// are still alive when the editor goes; they follow later with the remaining children.
DocumentWindow::~DocumentWindow() {
    // Children go in the order they were made, the undo stack first: the menus' refreshers and the
    // editor, which use it and the document, must not outlive them.
    m_undo->disconnect(this);
    delete m_editor;
    m_editor = nullptr;
}

// Only the last extension is dropped: "plateau.v2.zlrack" reads "plateau.v2".
QString DocumentWindow::displayName() const {
    return m_path.isEmpty() ? m_untitledName : QFileInfo(m_path).completeBaseName();
}

// A new stack is clean, so an untitled project without edits counts as unmodified and closes
// without a question.
bool DocumentWindow::isModified() const {
    return !m_undo->isClean();
}

void DocumentWindow::updateTitle() {
    // Qt shows "[*]" as an asterisk while the window is marked modified and hides it otherwise, so
    // the title has to contain it before the mark is set.
    setWindowTitle(displayName() + QStringLiteral("[*]"));
    setWindowFilePath(m_path);
    setWindowModified(isModified());
}

bool DocumentWindow::save() {
    return m_path.isEmpty() ? saveAs() : saveTo(m_path);
}

bool DocumentWindow::saveAs() {
    // An untitled project called "Projet" is proposed as "Projet.zlrack" in the start folder; a
    // saved one is proposed under its present path.
    const QString suggested =
        m_path.isEmpty() ? QDir(Prompts::startFolder()).filePath(displayName() + QStringLiteral(".zlrack"))
                         : m_path;
    // Without a savePath callback the path stays empty, which counts as a cancelled dialog.
    const QString path =
        m_controller->prompts().savePath ? m_controller->prompts().savePath(this, suggested) : QString();
    if (path.isEmpty()) return false;
    return saveTo(path);
}

// The write comes first: when it fails, the path, the clean mark and the recent files stay as they
// were, so the window still shows its changes as unsaved.
bool DocumentWindow::saveTo(const QString& path) {
    const std::optional<QString> failure = m_document->save(path, m_controller->settings());
    if (failure) {
        m_controller->alert(this, QStringLiteral("Enregistrement impossible"),
                            QStringLiteral("Le projet n'a pas pu être enregistré dans « %1 ».")
                                .arg(QFileInfo(path).fileName()),
                            *failure);
        return false;
    }
    // Made absolute so that a later save() does not depend on the working directory.
    m_path = QFileInfo(path).absoluteFilePath();
    m_undo->setClean();
    m_controller->addRecentFile(m_path);
    Prompts::rememberFolder(m_path);
    // Needed even though setClean() signals: saving an already clean project under another name
    // changes no clean state, yet the title must follow the new path.
    updateTitle();
    // The project itself is written by now, so a failed automatic copy is reported but the result
    // stays true, and a close waiting on it goes ahead.
    if (const std::optional<QString>& copy = m_document->copyWarning())
        m_controller->alert(this, QStringLiteral("Copie automatique impossible"),
                            QStringLiteral("Le projet est enregistré, mais sa copie automatique n'a pas "
                                           "pu être écrite."),
                            *copy);
    return true;
}

bool DocumentWindow::mayClose() {
    if (!isModified()) return true;
    // Without an askToSave callback the answer is cancel, so unsaved changes are not dropped
    // unasked.
    const SaveChoice choice = m_controller->prompts().askToSave
                                  ? m_controller->prompts().askToSave(this, displayName())
                                  : SaveChoice::cancel;
    switch (choice) {
    case SaveChoice::save:
        // A failed write or a cancelled file dialog returns false here and keeps the window open.
        return save();
    case SaveChoice::discard:
        return true;
    case SaveChoice::cancel:
        return false;
    }
    return false;
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

void DocumentWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("file"));
    // The controller is the receiver and the lambda holds only its pointer, so the call reads
    // nothing from this window; Quit and clearing the recent list do the same.
    file->addAction(QStringLiteral("Nouveau"), QKeySequence(Qt::CTRL | Qt::Key_N), m_controller,
                    [c = m_controller] { c->newDocument(); });
    file->addAction(QStringLiteral("Récupérer une sauvegarde automatique…"), this,
                    [this] { m_controller->showRecovery(this); });
    file->addAction(QStringLiteral("Ouvrir…"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                    [this] { m_controller->open(this); });
    QMenu* recent = file->addMenu(QStringLiteral("Ouvrir un fichier récent"));
    recent->setObjectName(QStringLiteral("recent"));
    // The list belongs to the controller and can change between two openings, so the submenu is
    // rebuilt each time it is about to show.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentMenu(recent); });
    fillRecentMenu(recent);
    file->addSeparator();
    file->addAction(QStringLiteral("Fermer"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &QWidget::close);
    file->addAction(QStringLiteral("Enregistrer"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                    [this] { save(); });
    file->addAction(QStringLiteral("Enregistrer sous…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                    [this] { saveAs(); });
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("Quitter"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                                    m_controller, [c = m_controller] { c->quit(); });
    // Explicit roles let macOS move the entry to the application menu without Qt guessing from its
    // text.
    quit->setMenuRole(QAction::QuitRole);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("É&dition"));
    edit->setObjectName(QStringLiteral("edit"));
    QAction* undo = edit->addAction(QStringLiteral("Annuler"), QKeySequence(Qt::CTRL | Qt::Key_Z), m_undo,
                                    &QUndoStack::undo);
    QAction* redo =
        edit->addAction(QStringLiteral("Rétablir"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), m_undo,
                        &QUndoStack::redo);
    // setShortcuts() replaces the whole list, so the first shortcut has to be repeated beside
    // Ctrl+Y.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    undo->setObjectName(QStringLiteral("undo"));
    redo->setObjectName(QStringLiteral("redo"));
    // A command titled "Déplacer" gives "Annuler Déplacer"; an empty title leaves the verb alone.
    const auto titled = [](const QString& verb, const QString& title) {
        return title.isEmpty() ? verb : verb + QLatin1Char(' ') + title;
    };
    const auto refresh = [this, undo, redo, titled] {
        undo->setText(titled(QStringLiteral("Annuler"), m_undo->undoText()));
        undo->setEnabled(m_undo->canUndo());
        redo->setText(titled(QStringLiteral("Rétablir"), m_undo->redoText()));
        redo->setEnabled(m_undo->canRedo());
    };
    connect(m_undo, &QUndoStack::indexChanged, this, refresh);
    connect(m_undo, &QUndoStack::undoTextChanged, this, refresh);
    connect(m_undo, &QUndoStack::redoTextChanged, this, refresh);
    // No signal has been sent yet, so this first call sets the initial texts and disables what
    // cannot be done.
    refresh();
    edit->addSeparator();
    QAction* preferences =
        edit->addAction(QStringLiteral("Préférences…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this,
                        [this] { m_controller->showSettings(this); });
    preferences->setMenuRole(QAction::PreferencesRole);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Aide"));
    help->setObjectName(QStringLiteral("help"));
    help->addAction(QStringLiteral("Notice de Zelvar - Rack"), QKeySequence(Qt::Key_F1), this,
                    [this] { m_controller->showNotice(this); });
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("À propos de Zelvar - Rack"), this,
                                     [this] { m_controller->showAbout(this); });
    about->setMenuRole(QAction::AboutRole);
}

void DocumentWindow::fillRecentMenu(QMenu* menu) {
    menu->clear();
    const QStringList files = m_controller->recentFiles();
    // The lambda copies the path, since the list is gone when the entry is chosen.
    for (const QString& path : files) {
        QAction* a =
            menu->addAction(QFileInfo(path).fileName(), this, [this, path] { m_controller->openFile(path); });
        a->setToolTip(QDir::toNativeSeparators(path));
        a->setStatusTip(QDir::toNativeSeparators(path));
    }
    if (files.isEmpty()) {
        menu->addAction(QStringLiteral("Aucun fichier récent"))->setEnabled(false);
        return;
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Effacer la liste"), m_controller,
                    [c = m_controller] { c->clearRecentFiles(); });
}

} // namespace zr
