#include "selftest/dispatch.h"

namespace zr::SelfTest {

std::optional<int> run(const Request& request) {
    switch (request.mode) {
    case Mode::importPhotos:
    case Mode::exportBundlePhotos:
    case Mode::tidyPhotos:
    case Mode::photoReport:
    case Mode::photoSheets:
    case Mode::analyseFiche:
    case Mode::selfTest:
        // Not built yet: the editor starts.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace zr::SelfTest
