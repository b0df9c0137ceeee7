#include "app/sidebartabbar.h"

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
    QTest::mouseClick(bar.button(zr::SideTab::edit), Qt::LeftButton);
    EXPECT_EQ(seen, QList<zr::SideTab>{zr::SideTab::edit});
}

TEST(SidebarTabBar, ColumnsAreBetween84And140PointsWide) {
    struct Case {
        int width;
        int rows;
    };
    // inner width = width - 8; n columns need n × 84 + (n - 1) × 4
    const Case cases[] = {{92, 4}, {150, 4}, {180, 2}, {272, 2}, {360, 1}, {700, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        zr::SidebarTabBar bar;
        bar.resize(c.width, bar.heightForWidth(c.width));
        bar.show();
        QSet<int> rows;
        for (zr::SideTab tab : zr::allSideTabs()) {
            const QRect g = bar.button(tab)->geometry();
            EXPECT_GE(g.width(), 84);
            EXPECT_LE(g.width(), 140);
            EXPECT_GE(g.left(), 0);
            EXPECT_LE(g.right(), bar.width());
            EXPECT_LE(g.bottom(), bar.height());
            rows.insert(g.top());
        }
        EXPECT_EQ(rows.size(), c.rows);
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
        int columns;
        double width;
    };
    const Case cases[] = {{84, 1, 84},  {171, 1, 140},    {172, 2, 84},
                          {260, 3, 84}, {300, 3, 97.333}, {1000, 11, 87.2727}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        const auto grid = zr::SidebarTabBar::gridFor(c.inner);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_NEAR(grid.columnWidth, c.width, 0.001);
    }
}

} // namespace
