#pragma once

// The document system: new and opened projects each in their own window, the recent files, closing
// and quitting with unsaved changes, and the program's other windows.

#include "shell/prompts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>

namespace zr {

class AboutWindow;
class DocumentWindow;
class SettingsWindow;

class DocumentController : public QObject {
    Q_OBJECT
public:
    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    Prompts& prompts() { return m_prompts; }
    QSettings& settings() { return m_settings; }

    // A window for a new project: one default rack and a fresh identifier.
    DocumentWindow* newDocument();
    // A window for the file; the window that already shows it, if one does. When the file cannot be
    // read the user is told why, nothing opens and nullptr is returned.
    DocumentWindow* openFile(const QString& path);
    // Asks for a file and opens it.
    void open(QWidget* parent);

    // Closes every project window, each asking about its unsaved changes; false when one of them
    // was kept open.
    bool closeAll();
    // Closes everything and ends the program, unless a window was kept open.
    void quit();

    QList<DocumentWindow*> windows() const;

    // The most recently opened or saved files, newest first, at most kMaxRecent.
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    void clearRecentFiles();
    static constexpr int kMaxRecent = 10;

    // The program's single windows: made when none is open, else brought to the front; a new one
    // opens centred on the window it was asked from (on the screen when there is none).
    void showRecovery(QWidget* from = nullptr);
    void showAbout(QWidget* from = nullptr);
    void showSettings(QWidget* from = nullptr);
    // Opens the manual; when no program opens it (or it is missing), says so in the message line
    // of the window it was asked from.
    void showNotice(DocumentWindow* from = nullptr);

    // Reports a failed open or save.
    void alert(QWidget* parent, const QString& title, const QString& text, const QString& detail);

private:
    friend class DocumentWindow;
    DocumentWindow* show(DocumentWindow* window);
    QString nextUntitledName();

    Prompts m_prompts;
    QSettings m_settings;
    QList<QPointer<DocumentWindow>> m_windows;
    int m_untitled = 0;
    QPointer<AboutWindow> m_about;
    QPointer<SettingsWindow> m_settingsWindow;
};

} // namespace zr
