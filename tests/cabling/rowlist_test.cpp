#include "cabling/rowlist.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace zr {
namespace {

// A list of rows of 20 pixels, 4 apart, in a scroll area 400 pixels high. Each row is a line edit
// showing "<position>:<text of its key>"; the fixture counts the rows built and refreshed.
struct RowListFixture : ::testing::Test {
    QScrollArea scroll;
    RowList* list = nullptr;
    QHash<QUuid, QString> texts;
    QList<QUuid> keys;
    int built = 0;
    int refreshed = 0;

    RowListFixture() {
        scroll.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        list = new RowList(
            [this](const QUuid& key, QWidget* parent) {
                ++built;
                auto* row = new QLineEdit(parent);
                row->setObjectName(key.toString());
                row->setFixedHeight(20);
                return row;
            },
            [this](QWidget* row, int position) {
                ++refreshed;
                static_cast<QLineEdit*>(row)->setText(QString::number(position) + QLatin1Char(':') +
                                                      texts.value(keys[position]));
            },
            4, page);
        column->addWidget(list);
        column->addStretch(1);
        scroll.setWidget(page);
        scroll.resize(300, 400);
    }

    void fill(int n) {
        keys.clear();
        for (int i = 0; i < n; ++i) {
            const QUuid key = QUuid::createUuid();
            keys.append(key);
            texts.insert(key, QStringLiteral("k%1").arg(i));
        }
        list->setKeys(keys);
    }
    void show() {
        scroll.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
        QCoreApplication::processEvents();
    }
    QLineEdit* rowAt(int position) { return static_cast<QLineEdit*>(list->row(keys[position])); }
};

TEST_F(RowListFixture, BuildsOnlyTheRowsNearTheScreen) {
    fill(1000);
    show();
    EXPECT_EQ(list->height(), 1000 * 24 - 4);
    // 400 pixels on screen and 300 ahead below: about 30 rows of 24 pixels, never the thousand.
    EXPECT_GE(built, 16);
    EXPECT_LE(built, 40);
    EXPECT_EQ(refreshed, built);

    // Scrolled to the end: the last rows are built, in their places, with their values.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_LE(list->builtCount(), 80);
    const int before = built;
    QLineEdit* last = rowAt(999);
    EXPECT_EQ(built, before); // already there
    EXPECT_EQ(last->text(), QStringLiteral("999:k999"));
    EXPECT_EQ(last->geometry(), QRect(0, 999 * 24, list->width(), 20));
    EXPECT_TRUE(last->isVisible());

    // A row far from the screen, asked for, is built at once.
    QLineEdit* middle = rowAt(500);
    EXPECT_EQ(middle->text(), QStringLiteral("500:k500"));
    EXPECT_EQ(middle->y(), 500 * 24);
}

TEST_F(RowListFixture, NewValuesReachTheRowsOnScreenAndTheOthersLater) {
    fill(300);
    show();
    QLineEdit* first = rowAt(0);
    const int before = refreshed;
    texts[keys[0]] = QStringLiteral("changed");
    texts[keys[299]] = QStringLiteral("changed too");
    list->setKeys(keys);
    EXPECT_EQ(first->text(), QStringLiteral("0:changed"));
    EXPECT_EQ(rowAt(0), first); // the same row, refreshed in place
    // Only the rows near the screen were refreshed.
    EXPECT_LE(refreshed - before, 40);
    // The last one shows its new value once it comes into view.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(rowAt(299)->text(), QStringLiteral("299:changed too"));
}

TEST_F(RowListFixture, GoneKeysLoseTheirRowsAndMovedRowsNeverOverlap) {
    fill(50);
    show();
    QLineEdit* second = rowAt(1);
    const QUuid gone = keys[0];
    keys.removeFirst();
    list->setKeys(keys);
    EXPECT_EQ(list->row(gone), nullptr);
    EXPECT_EQ(rowAt(0), second);
    EXPECT_EQ(second->text(), QStringLiteral("0:k1"));
    EXPECT_EQ(second->y(), 0);
    // Every row shown has a place of its own.
    QSet<int> places;
    for (QLineEdit* row : list->findChildren<QLineEdit*>()) {
        if (row->isHidden() || row->objectName() == gone.toString()) continue;
        EXPECT_FALSE(places.contains(row->y())) << row->y();
        places.insert(row->y());
    }

    // Fewer keys, a shorter list; none, an empty one.
    EXPECT_EQ(list->sizeHint().height(), 49 * 24 - 4);
    list->setKeys({});
    keys.clear();
    EXPECT_EQ(list->sizeHint().height(), 0);
}

TEST_F(RowListFixture, TheRowBeingTypedInFollowsEveryChangeWhereverItIs) {
    fill(400);
    show();
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    QLineEdit* first = rowAt(0);
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    // Scrolled far away, the field keeps the focus and still shows each new value.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    texts[keys[0]] = QStringLiteral("typed");
    list->setKeys(keys);
    EXPECT_EQ(first->text(), QStringLiteral("0:typed"));
    EXPECT_TRUE(first->hasFocus());

    // Back on screen, a row above it goes: the field moves up and keeps the focus.
    scroll.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QLineEdit* sixth = rowAt(5);
    sixth->setFocus();
    keys.removeAt(2);
    list->setKeys(keys);
    EXPECT_TRUE(sixth->hasFocus());
    EXPECT_EQ(sixth->y(), 4 * 24);
    EXPECT_EQ(sixth->text(), QStringLiteral("4:k5"));
}

} // namespace
} // namespace zr
