#include "export/bridge.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

Rack twoBays() {
    Rack rack;
    rack.units = 16;
    rack.bays = 2;
    rack.depthMM = 800;
    rack.bayUnits = QList<int>{12, 16};
    rack.bayDepths = QList<double>{600, 800};
    return rack;
}

} // namespace

TEST(BridgeCaseSize, FromEachBaysOwnHeightAndDepth) {
    struct Case {
        const char* name;
        Rack rack;
        int bay;
        Bridge::CaseSize expected;
    };
    Rack plain;
    plain.units = 12;
    plain.depthMM = 600;
    const Case cases[] = {
        {"one 12 U bay of 600 mm", plain, 0, {790, 548.6, 12 * 44.45 + 4 + 26}},
        {"first of two bays", twoBays(), 0, {790, 548.6, 12 * 44.45 + 4 + 26}},
        {"second of two bays", twoBays(), 1, {990, 548.6, 16 * 44.45 + 4 + 26}},
        // Past the per-bay lists, a bay has the rack's own height and depth.
        {"bay past the lists", twoBays(), 2, {990, 548.6, 16 * 44.45 + 4 + 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bridge::CaseSize size = Bridge::caseSize(c.rack, c.bay);
        EXPECT_DOUBLE_EQ(size.l, c.expected.l);
        EXPECT_DOUBLE_EQ(size.w, c.expected.w);
        EXPECT_DOUBLE_EQ(size.h, c.expected.h);
    }
}

TEST(BridgeCaseSize, DeeperBayGivesLongerCase) {
    const Rack rack = twoBays();
    EXPECT_GT(Bridge::caseSize(rack, 1).l, Bridge::caseSize(rack, 0).l);
    EXPECT_EQ(Bridge::caseSize(rack, 0).w, Bridge::caseSize(rack, 1).w);
}
