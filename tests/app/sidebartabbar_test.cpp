/*
 * Tests how the sidebar's tab bar lays out its buttons and reports the selected one. Layout starts
 * from a width: the number of columns follows from it, then the column width, and the number of
 * rows settles the height. The tests therefore resize a bar to heightForWidth() of the same width
 * before they read button geometry. gridFor() is checked alone as arithmetic, the rest on bars
 * that are shown.
 */
#include "app/sidebartabbar.h"

#include "app/theme.h"

#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(SidebarTabBar, ButtonsInOrderAndAClickSelectsAtOnce) {
    zr::SidebarTabBar bar;
    bar.resize(360, bar.heightForWidth(360));
    bar.show();
    EXPECT_EQ(bar.selection(), zr::SideTab::library);
    QStringList titles;
    for (zr::SideTab tab : zr::allSideTabs())
        titles << bar.button(tab)->text();
    EXPECT_EQ(titles, (QStringList{"Biblio", "Rack", "Édition", "Résultat"}));

    QList<zr::SideTab> seen;
    QObject::connect(&bar, &zr::SidebarTabBar::selectionChanged, [&](zr::SideTab t) { seen << t; });
    QTest::mouseClick(bar.button(zr::SideTab::edit), Qt::LeftButton);
    EXPECT_EQ(bar.selection(), zr::SideTab::edit);
    EXPECT_TRUE(bar.button(zr::SideTab::edit)->isSelected());
    EXPECT_FALSE(bar.button(zr::SideTab::library)->isSelected());
    // Clicking the selected tab again changes nothing and must not signal, so the list still holds
    // a single entry.
    QTest::mouseClick(bar.button(zr::SideTab::edit), Qt::LeftButton);
    EXPECT_EQ(seen, QList<zr::SideTab>{zr::SideTab::edit});
}

TEST(SidebarTabBar, ColumnsAreBetween64And140PointsWide) {
    struct Case {
        int width;
        int rows;
    };
    // inner width = width - 6; n columns need n × 64 + (n - 1) × 3
    const Case cases[] = {{70, 4},  {136, 4}, {137, 2}, {204, 2}, {270, 2},
                          {271, 1}, {280, 1}, {360, 1}, {700, 1}};
    // The row count changes where one more column fits. Width 136 leaves 130, one short of the 131
    // for two columns, so there are four rows. Width 270 leaves 264, one short of the 265 for four
    // columns, so there are still two rows, and 271 gives one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        zr::SidebarTabBar bar;
        bar.resize(c.width, bar.heightForWidth(c.width));
        bar.show();
        QSet<int> rows;
        for (zr::SideTab tab : zr::allSideTabs()) {
            const QRect g = bar.button(tab)->geometry();
            EXPECT_GE(g.width(), 64);
            EXPECT_LE(g.width(), 140);
            EXPECT_GE(g.left(), 0);
            EXPECT_LE(g.right(), bar.width());
            EXPECT_LE(g.bottom(), bar.height());
            // Buttons of one row share their top, so the number of different tops is the number of
            // rows.
            rows.insert(g.top());
        }
        EXPECT_EQ(rows.size(), c.rows);
        // the grid sits in the middle of the bar
        int left = bar.width(), right = 0;
        for (zr::SideTab tab : zr::allSideTabs()) {
            left = std::min(left, bar.button(tab)->geometry().left());
            // QRect::right() is the last pixel inside, hence the + 1 to get the outer edge.
            right = std::max(right, bar.button(tab)->geometry().right() + 1);
        }
        // An odd spare pixel can't be split, so the two sides may differ by one.
        EXPECT_NEAR(left, bar.width() - right, 1);
        // no two buttons overlap
        const auto tabs = zr::allSideTabs();
        for (int i = 0; i < tabs.size(); ++i)
            for (int j = i + 1; j < tabs.size(); ++j)
                EXPECT_FALSE(bar.button(tabs[i])->geometry().intersects(bar.button(tabs[j])->geometry()));
    }
}

TEST(SidebarTabBar, GridTable) {
    struct Case {
        double inner;
        int items;
        int columns;
        double width;
    };
    // The column count is the whole part of (inner + 3) / 67, limited to the number of items, and
    // the width shares what the gaps leave, up to 140. For 274 and 4 items, 277 / 67 gives 4 and
    // (274 - 9) / 4 = 66.25. For 1000 and 20 items, 1003 / 67 gives 14 and (1000 - 39) / 14 =
    // 68.64.
    const Case cases[] = {{64, 4, 1, 64},     {130, 4, 1, 130},   {131, 4, 2, 64},
                          {198, 4, 3, 64},    {274, 4, 4, 66.25}, {300, 4, 4, 72.75},
                          {400, 4, 4, 97.75}, {1000, 4, 4, 140},  {1000, 20, 14, 68.642857},
                          {1000, 1, 1, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 / %2").arg(c.inner).arg(c.items).toStdString());
        const auto grid = zr::SidebarTabBar::gridFor(c.inner, c.items);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_NEAR(grid.columnWidth, c.width, 0.001);
    }
}

// A sidebar at its narrowest leaves the bar 280 points: the four tabs share one row there, and
// every title is shown whole, in whichever weight, with a smaller font only where needed.
TEST(SidebarTabBar, FourTabsOnOneRowFrom280PointsWithWholeTitles) {
    struct Case {
        int width;
        // True where the font must have its full size; false asks only for the lower limit checked
        // at the end.
        bool fullSize;
    };
    const Case cases[] = {{280, false}, {290, false}, {310, false}, {360, true}, {500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        zr::SidebarTabBar bar;
        bar.resize(c.width, bar.heightForWidth(c.width));
        bar.show();
        const zr::SideTabButton* first = bar.button(zr::SideTab::library);
        // One row: a margin above and below the height of a single button.
        EXPECT_EQ(bar.height(), 2 * zr::SidebarTabBar::kMargin + first->sizeHint().height());
        const QFont font = first->labelFont();
        for (zr::SideTab tab : zr::allSideTabs()) {
            const zr::SideTabButton* b = bar.button(tab);
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_EQ(b->geometry().top(), first->geometry().top());
            EXPECT_LE(b->geometry().right(), bar.width() - zr::SidebarTabBar::kMargin);
            // One font for all four, so a title that is too long shrinks the others with it.
            EXPECT_EQ(b->labelFont(), font);
            for (QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
                QFont f = font;
                f.setWeight(weight);
                // Adds up everything across the button. Both weights are held against the same
                // width, because a title that fits in normal weight can be too wide in demi-bold.
                const double needed = 2 * zr::SideTabButton::kPadding + b->iconSide() +
                                      zr::SideTabButton::kGap + QFontMetricsF(f).horizontalAdvance(b->text());
                EXPECT_LE(needed, b->width());
            }
        }
        const double callout = zr::Theme::font(zr::TextStyle::callout, first->font()).pointSizeF();
        if (c.fullSize) {
            EXPECT_DOUBLE_EQ(font.pointSizeF(), callout);
        }
        // Shrinking stops at seven tenths: from a full size of 10 points, no lower than 7.
        EXPECT_GE(font.pointSizeF(), 0.7 * callout);
    }
}

} // namespace
