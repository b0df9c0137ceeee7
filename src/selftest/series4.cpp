#include "selftest/series.h"

#include "selftest/harness.h"

namespace zr::SelfTest {

void series4(Fixtures& run) {
    (void)run;
}

} // namespace zr::SelfTest
