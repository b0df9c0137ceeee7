#include "selftest/series.h"

#include "selftest/harness.h"

namespace zr::SelfTest {

bool series3(Fixtures& run) {
    (void)run;
    return true;
}

} // namespace zr::SelfTest
