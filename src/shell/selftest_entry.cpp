#include "shell/selftest_entry.h"

#include "selftest/dispatch.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace zr::SelfTest {

void runIfRequested() {
    const std::optional<Request> request = match(QCoreApplication::arguments());
    if (!request) return;
    const std::optional<int> status = run(*request);
    if (!status) return;
    std::fflush(stdout);
    std::exit(*status);
}

} // namespace zr::SelfTest
