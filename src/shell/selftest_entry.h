#pragma once

#include <QStringList>

namespace zr::SelfTest {

// Looks at the command line for the self-test and maintenance modes; when one is asked for with its
// values, runs it and ends the process (so no window is ever made). Otherwise returns at once.
void runIfRequested();

// Called first of all, before the application object exists, when the command line asks for a mode:
// keeps everything but the mode's results and its own complaints off standard error from the very
// start, and, where there is no display at all (neither DISPLAY nor WAYLAND_DISPLAY) and no platform
// was chosen (QT_QPA_PLATFORM or -platform), runs the mode on the offscreen platform, since a mode
// shows no window. The editor itself is left to Qt's own choice.
void prepareIfRequested(int argc, char** argv);

// Whether a mode's run takes the offscreen platform: no display and no platform chosen.
bool wantsOffscreen(const QStringList& arguments, bool display, bool waylandDisplay, bool platformSet);

} // namespace zr::SelfTest
