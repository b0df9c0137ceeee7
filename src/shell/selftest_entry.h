#pragma once

namespace zr::SelfTest {

// Looks at the command line for the self-test and maintenance modes; when one is asked for with its
// values, runs it and ends the process (so no window is ever made). Otherwise returns at once.
void runIfRequested();

} // namespace zr::SelfTest
