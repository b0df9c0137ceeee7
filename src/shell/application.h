#pragma once

// Start-up of the editor: the command-line modes' chance first, then the program's names, French
// translations of Qt's own texts, the icon, and the first project windows.

#include "shell/documentcontroller.h"

#include <QIcon>
#include <QStringList>
#include <QTranslator>
#include <thread>
#include <memory>

namespace zr {

// The names under which the settings are kept and windows are titled.
void setApplicationNames(const QString& version);

// The program's icon, from the pictures built into it or the installed icon theme; a null icon
// when there is none.
QIcon appIcon();

class ZelvarRackApp {
public:
    // Needs the QApplication. Runs a command-line mode and ends the process when one is asked for.
    ZelvarRackApp();

    // Opens the files named on the command line, or a new project when none is named. False when
    // files were named and none of them could be opened (each failure was reported).
    bool start(const QStringList& files);

    DocumentController& documents() { return *m_documents; }

    // The files among the arguments (the program's name first): everything that is not an option,
    // and everything after "--".
    static QStringList filesFrom(const QStringList& arguments);

    // Before the application object is made: starts building the catalogue and reading the project
    // files named on the command line (RackDocument::readAhead) on threads of their own, so that both
    // are done while Qt starts; start() then takes what was read. Nothing is started for a
    // command-line mode (an option starting with "--").
    static void startEarly(int argc, char** argv);

private:
    QTranslator m_qtTexts;
    std::unique_ptr<DocumentController> m_documents;
    // The catalogue and the default company logo, read on a thread of their own (off the window's
    // processor) while the first window is built: the window takes each when it reaches it,
    // waiting if it is still under way. Waited for before the window's end.
    std::jthread m_warmUp;
};

} // namespace zr
