#pragma once

// The command-line modes run instead of the editor.

#include "selftest/commandline.h"

#include <optional>

namespace zr::SelfTest {

// Runs the mode asked for and gives the process's exit status; nothing when that mode is not
// available in this build, so that the editor starts as if no option had been given.
std::optional<int> run(const Request& request);

} // namespace zr::SelfTest
