#pragma once

// The questions and messages the document windows put to the user. The controller holds one set;
// tests replace them so that nothing waits for a click.

#include <QString>
#include <functional>

class QWidget;

namespace zr {

enum class SaveChoice { save, discard, cancel };

struct Prompts {
    // A message with its short title, its sentence and the detail (the reason).
    std::function<void(QWidget* parent, const QString& title, const QString& text, const QString& detail)>
        alert;
    // Whether to save the changes of the document named `name` before it closes.
    std::function<SaveChoice(QWidget* parent, const QString& name)> askToSave;
    // A project file to open; empty when cancelled.
    std::function<QString(QWidget* parent)> openPath;
    // Where to save a project, starting from `suggested`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& suggested)> savePath;
    // Opens a file in the program the desktop gives for it; false when none opened it.
    std::function<bool(const QString& path)> openFile;

    // The program's own dialogs.
    static Prompts dialogs();

    // The folder the open and save dialogs start in: the last folder a project was opened from or
    // saved to in this session (the windows remember it), else the user's documents folder (the
    // home folder when that does not exist).
    static QString startFolder();
    static void rememberFolder(const QString& filePath);
};

} // namespace zr
