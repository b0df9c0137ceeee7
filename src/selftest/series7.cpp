#include "selftest/series.h"

#include "selftest/harness.h"

namespace zr::SelfTest {

void series7(Fixtures& run) {
    (void)run;
}

} // namespace zr::SelfTest
