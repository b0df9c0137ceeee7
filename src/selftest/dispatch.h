#pragma once

// The command-line modes run instead of the editor.

#include "selftest/commandline.h"


namespace zr::SelfTest {

// Runs the mode asked for to its end and gives the process's exit status.
int run(const Request& request);

} // namespace zr::SelfTest
