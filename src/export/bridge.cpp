#include "export/bridge.h"

namespace zr::Bridge {

namespace {
constexpr double kUnitMM = 44.45;
constexpr double kCaseWidthMM = 548.6;
constexpr double kExtraLengthMM = 190;
constexpr double kRailsMM = 4;
constexpr double kLidsMM = 26;
} // namespace

CaseSize caseSize(const Rack& rack, int bay) {
    CaseSize size;
    size.l = rack.depthOf(bay) + kExtraLengthMM;
    size.w = kCaseWidthMM;
    size.h = rack.unitsOf(bay) * kUnitMM + kRailsMM + kLidsMM;
    return size;
}

} // namespace zr::Bridge
