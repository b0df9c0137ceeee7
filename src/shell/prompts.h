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

    // The program's own dialogs.
    static Prompts dialogs();
};

} // namespace zr
