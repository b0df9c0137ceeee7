/*
 * Checks the fixed list of editor tabs, the two-way mapping between a tab and its French title,
 * and which tabs show a face of the rack.
 */
#include "editor/tab.h"

#include <QSet>
#include <gtest/gtest.h>

using zr::Tab;

TEST(Tab, SevenTabsInOrderWithTheirTitles) {
    const QList<Tab> tabs = zr::allTabs();
    const QStringList titles{QStringLiteral("Avant"),      QStringLiteral("Arrière"),
                             QStringLiteral("3D"),         QStringLiteral("Coupe de côté"),
                             QStringLiteral("Synoptique"), QStringLiteral("Câbles"),
                             QStringLiteral("Réseau IP")};
    // Must stop the test on a mismatch, because the loop indexes `titles` and `tabs` together.
    ASSERT_EQ(tabs.size(), 7);
    EXPECT_EQ(tabs.first(), Tab::front);
    EXPECT_EQ(tabs.last(), Tab::network);
    for (int i = 0; i < tabs.size(); ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        EXPECT_EQ(zr::title(tabs[i]), titles[i]);
        EXPECT_EQ(zr::tabFromTitle(titles[i]), tabs[i]);
    }
    // Identity and hash follow the title: seven distinct entries.
    QSet<Tab> set(tabs.begin(), tabs.end());
    EXPECT_EQ(set.size(), 7);
}

TEST(Tab, OnlyTheExactTitleGivesATab) {
    EXPECT_EQ(zr::tabFromTitle(QStringLiteral("Synoptique")), Tab::links);
    // Case, accents and spaces all count, an empty text gives nothing, and the enumerator's name
    // "front" is not a title.
    for (const QString& text :
         {QString(), QStringLiteral("synoptique"), QStringLiteral("Arriere"), QStringLiteral("avant"),
          QStringLiteral(" Avant"), QStringLiteral("front"), QStringLiteral("Reseau IP")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(zr::tabFromTitle(text).has_value());
    }
}

TEST(Tab, OnlyTheRearElevationWorksOnTheRearFace) {
    for (Tab t : zr::allTabs()) {
        SCOPED_TRACE(zr::title(t).toStdString());
        // The front tab is an elevation without being the rear face; the other five tabs are
        // neither.
        EXPECT_EQ(zr::isRearFace(t), t == Tab::rear);
        EXPECT_EQ(zr::isElevation(t), t == Tab::front || t == Tab::rear);
    }
}
