/*
 * Checks how the ports on the back of a device are laid out and painted. RearLayout turns the port
 * groups of a spec and a plate size into cells, each with a rectangle and an id made of group and
 * port index. RearFace::paint draws them, filling those whose id is in the set of cabled ports.
 * The painting test computes the same layout again to know which pixels to look at, so layout and
 * paint must agree on the size.
 */
#include "elevation/rearface.h"

#include "support.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// Makes one SDI group per count, in the order given, so a count's position is the group number in
// the port ids. Zero and negative counts are passed through as they are.
DeviceSpec withGroups(std::initializer_list<int> counts) {
    DeviceSpec s = spec("Marque", "Modèle", FaceStyle::server, 1, 100);
    for (int n : counts)
        s.ports.append(ports(Signal::sdi, n));
    return s;
}

// Recovers the full cell from the drawn rectangle, which is inset by 8 % on each side: 18.48 /
// 0.84 = 22. It reads the first cell, so the layout must not be empty.
double cellSize(const RearLayout& l) {
    const auto& r = l.cells.front().rect;
    return r.width() / (1 - 2 * 0.08);
}

} // namespace

TEST(RearLayout, ChoosesTheLargestCellThatLetsEveryBlockFit) {
    struct Case {
        const char* name;
        std::initializer_list<int> counts;
        double height;
        double cell;
        int rows; // ports per column of the first group
    };
    // The widths can be checked by hand. 48 and 2 ports in two rows make 24 + 1 columns, 25 × 13
    // plus a gap of 5 = 330 points out of 440. In three rows they make 16 + 1 columns, 17 × 22 + 5
    // = 379, but 66 points of height are then needed.
    const Case cases[] = {
        {"two groups of 4 in one row", {4, 4}, 40, 22, 1},
        {"48 and 2 need two rows of 13", {48, 2}, 40, 13, 2},
        {"200 ports at 6.5 in four rows", {200}, 40, 6.5, 4},
        {"taller plate takes three rows of 22", {48, 2}, 80, 22, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RearLayout l(withGroups(c.counts), QSizeF(440, c.height));
        int total = 0;
        for (int n : c.counts)
            total += n;
        ASSERT_EQ(l.cells.size(), total);
        EXPECT_NEAR(cellSize(l), c.cell, 1e-9);
        // The first column of the first group holds `rows` ports, one under the other.
        int inFirstColumn = 0;
        // Lefts are compared with a tolerance because they are computed doubles, and the id prefix
        // keeps ports of other groups out of the count.
        for (const auto& cell : l.cells)
            if (std::abs(cell.rect.left() - l.cells.front().rect.left()) < 1e-9 &&
                cell.port.id.startsWith("0."))
                ++inFirstColumn;
        EXPECT_EQ(inFirstColumn, c.rows);
    }
}

TEST(RearLayout, PlacesBlocksSideBySideCentredOnTheArea) {
    const RearLayout l(withGroups({4, 4}), QSizeF(440, 40));
    // Before the 1.76 inset the first cells are at x = 26 and 26 + 5 + 4 × 22 = 119, y = 13.
    EXPECT_NEAR(l.cells[0].rect.left(), 26 + 1.76, 1e-9);
    EXPECT_NEAR(l.cells[4].rect.left(), 119 + 1.76, 1e-9);
    EXPECT_NEAR(l.cells[0].rect.top(), 14.76, 1e-9);
    EXPECT_NEAR(l.cells[0].rect.width(), 18.48, 1e-9);
    EXPECT_EQ(l.cells[4].port.id, QStringLiteral("1.0"));

    // An empty group first takes no room; the ids still count it.
    const RearLayout skipped(withGroups({0, 3}), QSizeF(440, 40));
    ASSERT_EQ(skipped.cells.size(), 3);
    // The row starts at x = 26 here as it did with two blocks, although it is much shorter: the
    // empty group adds neither a cell nor a gap of 5.
    const double lefts[] = {26, 48, 70};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(skipped.cells[i].rect.left(), lefts[i] + 1.76, 1e-9);
    EXPECT_EQ(skipped.cells[0].port.id, QStringLiteral("1.0"));
}

TEST(RearLayout, ACanvasWithoutWidthHasNoCellsInsteadOfDividingByZero) {
    const DeviceSpec s = withGroups({4, 4});
    for (QSizeF size : {QSizeF(0, 40), QSizeF(-10, 40), QSizeF(std::nan(""), 40), QSizeF(440, 0)}) {
        const RearLayout l(s, size);
        // NaN compares false with everything, so that width takes the same branch as zero and
        // negative ones and must give no cells.
        if (size.width() > 0)
            EXPECT_EQ(l.cells.size(), 8); // no height: one row, nothing divided by zero
        else
            EXPECT_TRUE(l.cells.isEmpty());
    }
    EXPECT_TRUE(RearLayout(withGroups({}), QSizeF(440, 40)).cells.isEmpty());
    // Groups without a positive count yield nothing, and a layout made only of them is as empty as
    // one with no group at all.
    EXPECT_TRUE(RearLayout(withGroups({0, -2}), QSizeF(440, 40)).cells.isEmpty());
}

TEST(RearFace, CabledPortsAreFilledAndFreeOnesStayDarkInside) {
    DeviceSpec s = spec("Générique", "Boîtier", FaceStyle::server, 1, 100);
    s.ports = {ports(Signal::ethernet, 2)};
    const QImage img = picture({440, 40}, 4, [&](QPainter& p) {
        RearFace::paint(p, QRectF(0, 0, 440, 40), s, QSet<QString>{QStringLiteral("0.1")});
    });
    // Same size as the painted rectangle, which starts at the origin, so the cell rectangles serve
    // directly as positions in the picture.
    const RearLayout l(s, QSizeF(440, 40));
    const QPointF free = l.cells[0].rect.center();
    const QPointF used = l.cells[1].rect.center();
    EXPECT_TRUE(isColour(img, free.x(), free.y(), Qt::black));
    EXPECT_TRUE(isColour(img, used.x(), used.y(), RearFace::colour(Signal::ethernet)));
    // The free port's outline is in its signal's colour.
    EXPECT_TRUE(
        isColour(img, l.cells[0].rect.left() + 0.3, free.y(), RearFace::colour(Signal::ethernet), 60));
    // The plate and the ears.
    EXPECT_TRUE(isColour(img, 220, 38, grey(0.13), 2));
    EXPECT_TRUE(isColour(img, 3, 20, grey(0.17), 2));
}

TEST(RearFace, EverySignalHasItsShapeAndColour) {
    DeviceSpec s = spec("Marque", "Toutes les prises", FaceStyle::server, 2, 100);
    QSet<QString> cabled;
    int g = 0;
    for (Signal sig : allCases<Signal>()) {
        // Two ports per signal, the second one cabled, show each shape both free and filled. The
        // counter g must advance once per appended group, since it becomes the group part of the
        // id.
        s.ports.append(ports(sig, 2));
        cabled.insert(QString::number(g++) + QStringLiteral(".1"));
    }
    const double unit = RackMetrics{1}.unitHeight();
    // Room for a 2 U plate at full width and, below it, a 3 U plate of half the width, where the
    // same ports must be packed into 220 points.
    QImage img = picture(
        {460, 2 * unit + 3 * unit + 40}, 2,
        [&](QPainter& p) {
            RearFace::paint(p, QRectF(10, 10, 440, 2 * unit - 2), s, cabled);
            RearFace::paint(p, QRectF(10, 20 + 2 * unit, 220, 3 * unit - 2), s, cabled);
        },
        QColor(30, 30, 30));
    save(img, QStringLiteral("faces-rear-signals"));
    EXPECT_EQ(RearFace::shape(Signal::sdi), RearFace::Shape::circle);
    EXPECT_EQ(RearFace::shape(Signal::hdmi), RearFace::Shape::flatBar);
    EXPECT_EQ(RearFace::shape(Signal::power), RearFace::Shape::roundedSquare);
    EXPECT_EQ(RearFace::shape(Signal::dmx), RearFace::Shape::square);
}
