#include "shell/selftest_entry.h"

namespace zr::SelfTest {

void runIfRequested() {
    // No command-line mode is built in yet: the program always starts as the editor.
}

} // namespace zr::SelfTest
