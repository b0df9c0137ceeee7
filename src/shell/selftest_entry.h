#pragma once

namespace zr::SelfTest {

// Looks at the command line for the self-test and maintenance modes; when one is asked for with its
// values, runs it and ends the process (so no window is ever made). Otherwise returns at once.
void runIfRequested();

// Called first of all, before the application object exists: when the command line asks for a mode,
// keeps everything but the mode's results off standard error from the very start.
void silenceIfRequested(int argc, char** argv);

} // namespace zr::SelfTest
