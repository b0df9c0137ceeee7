/*
 * Creates project windows, avoids opening a file twice, and keeps the recent files list and the
 * secondary windows. New and opened projects both pass through show(), which records each window
 * as a guarded pointer; windows() filters that record down to the visible ones, and openFile() and
 * closeAll() work from the result. The recent list has no copy in memory: it is read from the
 * settings and written back at each change. The recovery and settings windows lead back to
 * openFile() through callbacks.
 */
#include "shell/documentcontroller.h"

#include "app/aboutwindow.h"
#include "app/document.h"
#include "app/recoverywindow.h"
#include "app/settingswindow.h"
#include "app/windowplace.h"
#include "editor/editorcontroller.h"
#include "editor/editorview.h"
#include "shell/documentwindow.h"
#include "shell/notice.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace zr {

namespace {

constexpr auto kRecentKey = "zlr.recentFiles";

QString canonical(const QString& path) {
    // Resolves links, so two routes to one file compare equal. Qt returns an empty string for a
    // file that does not exist, hence the fallback to the absolute path.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

} // namespace

DocumentController::DocumentController(QObject* parent) : QObject(parent), m_prompts(Prompts::dialogs()) {}

DocumentController::~DocumentController() {
    for (const QPointer<DocumentWindow>& w : std::as_const(m_windows))
        delete w.data();
    // Either window may have deleted itself on closing; its guarded pointer is then null and the
    // delete does nothing.
    delete m_about.data();
    delete m_settingsWindow.data();
}

DocumentWindow* DocumentController::show(DocumentWindow* window) {
    m_windows.append(window);
    connect(window, &QObject::destroyed, this,
            [this] { m_windows.removeIf([](const QPointer<DocumentWindow>& w) { return w.isNull(); }); });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QString DocumentController::nextUntitledName() {
    ++m_untitled;
    // The names run "Sans titre", "Sans titre 2", "Sans titre 3"; the counter never goes down, so
    // closing a window does not free its number.
    return m_untitled == 1 ? QStringLiteral("Sans titre") : QStringLiteral("Sans titre %1").arg(m_untitled);
}

DocumentWindow* DocumentController::newDocument() {
    return show(new DocumentWindow(this, new RackDocument(), QString(), nextUntitledName()));
}

DocumentWindow* DocumentController::openFile(const QString& path) {
    const QString wanted = canonical(path);
    for (DocumentWindow* w : windows()) {
        if (!w->filePath().isEmpty() && canonical(w->filePath()) == wanted) {
            addRecentFile(w->filePath());
            w->raise();
            w->activateWindow();
            return w;
        }
    }
    QString error;
    RackDocument* document = RackDocument::open(path, &error);
    if (!document) {
        alert(nullptr, QStringLiteral("Ouverture impossible"),
              QStringLiteral("Le fichier « %1 » n'a pas pu être ouvert.").arg(QFileInfo(path).fileName()),
              error);
        return nullptr;
    }
    // Reached only after a successful read, so a file that fails to open does not enter the recent
    // list.
    addRecentFile(path);
    return show(new DocumentWindow(this, document, QFileInfo(path).absoluteFilePath(), QString()));
}

void DocumentController::open(QWidget* parent) {
    const QString path = m_prompts.openPath ? m_prompts.openPath(parent) : QString();
    if (!path.isEmpty() && openFile(path)) Prompts::rememberFolder(path);
}

bool DocumentController::closeAll() {
    // Goes through the separate list windows() returns, since a window destroyed meanwhile changes
    // m_windows. The first refusal stops the loop: if the second of three stays open, the first is
    // already closed and the third is not asked.
    for (DocumentWindow* w : windows())
        if (!w->close()) return false;
    return true;
}

void DocumentController::quit() {
    if (!closeAll()) return;
    // The program's other windows go too.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

QList<DocumentWindow*> DocumentController::windows() const {
    QList<DocumentWindow*> list;
    for (const QPointer<DocumentWindow>& w : m_windows)
        if (w && w->isVisible()) list.append(w.data());
    return list;
}

QStringList DocumentController::recentFiles() const {
    const QVariant v = m_settings.value(QLatin1String(kRecentKey));
    QStringList files = v.toStringList();
    files.removeAll(QString());
    return files.mid(0, kMaxRecent);
}

void DocumentController::addRecentFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = recentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice. With
    // ten other files stored, the list reaches eleven and the oldest is cut.
    files.removeAll(absolute);
    files.prepend(absolute);
    m_settings.setValue(QLatin1String(kRecentKey), files.mid(0, kMaxRecent));
}

void DocumentController::clearRecentFiles() {
    m_settings.remove(QLatin1String(kRecentKey));
}

void DocumentController::showRecovery(QWidget* from) {
    // The callback may run after this controller is gone; the guarded pointer then turns it into a
    // no-op.
    QPointer<DocumentController> self(this);
    RecoveryWindow::showShared(
        [self](const QString& path) {
            if (self) self->openFile(path);
        },
        from ? from : QApplication::activeWindow());
}

namespace {

// Brings a single window to the front.
void present(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void DocumentController::showAbout(QWidget* from) {
    // Closing the window deletes it and clears this pointer, so the next request builds a new one.
    if (!m_about) {
        m_about = new AboutWindow();
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        m_about->setObjectName(QStringLiteral("about"));
        centreWindow(m_about, from ? from : QApplication::activeWindow());
    }
    present(m_about);
}

void DocumentController::showSettings(QWidget* from) {
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow();
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<DocumentController> self(this);
        m_settingsWindow->setOpener([self](const QString& path) {
            if (self) self->openFile(path);
        });
        centreWindow(m_settingsWindow, from ? from : QApplication::activeWindow());
    }
    present(m_settingsWindow);
}

void DocumentController::showNotice(DocumentWindow* from) {
    const std::optional<QString> failure = openNotice(m_prompts.openFile);
    if (failure && from && from->editor()) from->editor()->controller()->setMessage(*failure);
}

void DocumentController::alert(QWidget* parent, const QString& title, const QString& text,
                               const QString& detail) {
    if (m_prompts.alert) m_prompts.alert(parent, title, text, detail);
}

} // namespace zr
