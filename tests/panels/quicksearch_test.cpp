/*
 * Drives the quick search window with real key and mouse events and checks which of its two
 * callbacks runs. The fixture opens the window on a rack, waits until it is active so that typed
 * keys reach it, and gathers chosen device ids in `selected` and text handed to the library in
 * `handed`. Picking a row or pressing the library button calls one callback and closes the window;
 * Escape closes it and calls neither; Return with no row leaves it open.
 */
#include "panels/quicksearch.h"

#include "panels/quicksearchrules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zr;

namespace {

// A fresh id is made on each call, so devices with equal names can still be told apart by id.
// Brand, model and category are the same for all of them.
Device device(const QString& name, int bay, int u, const QString& ip = {}, std::optional<QString> note = {}) {
    Device d;
    d.id = QUuid::createUuid();
    d.name = name;
    d.bay = bay;
    d.u = u;
    d.ip = ip;
    d.note = note;
    d.spec.id = QStringLiteral("Blackmagic|ATEM");
    d.spec.brand = QStringLiteral("Blackmagic");
    d.spec.model = QStringLiteral("ATEM Constellation");
    d.spec.category = Category::switcher;
    return d;
}

// The list is deliberately not in display order: bay 0 comes before bay 1 and higher units come
// first, so index 2 (bay 0, unit 8) leads.
Rack sampleRack() {
    Rack rack;
    rack.bays = 2;
    rack.devices = {
        device("Régie A", 1, 4, "192.168.10.5"),
        device("Caméra 1", 0, 2, {}, QStringLiteral("prêtée par le loueur")),
        device("Enregistreur", 0, 8),
        device("Convertisseur", 0, 2),
    };
    return rack;
}

} // namespace

class QuickSearchTest : public ::testing::Test {
protected:
    // The callbacks write into the fixture through `this`, so a window must not outlive the test
    // that opened it.
    std::unique_ptr<QuickSearch> open(const Rack& rack) {
        auto sheet = std::make_unique<QuickSearch>(
            rack, [this](const QUuid& id) { selected.append(id); },
            [this](const QString& text) { handed.append(text); });
        sheet->show();
        sheet->activateWindow();
        // An ASSERT macro needs a function returning void; here a window that stays inactive is
        // reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        return sheet;
    }
    QList<QUuid> selected;
    QStringList handed;
};

TEST_F(QuickSearchTest, EmptyQueryListsTheRackAndReturnPicksTheFirstRow) {
    const Rack rack = sampleRack();
    auto sheet = open(rack);
    EXPECT_TRUE(sheet->searchField()->hasFocus());
    EXPECT_EQ(sheet->searchField()->placeholderText(),
              QStringLiteral("Rechercher un appareil du rack, une IP, une note…"));
    ASSERT_EQ(sheet->rows().size(), 4);
    EXPECT_EQ(sheet->rows()[0]->deviceID(), rack.devices[2].id);
    EXPECT_TRUE(sheet->noResult()->isHidden());
    EXPECT_TRUE(sheet->libraryButton()->isHidden());

    QDir().mkpath(ZR_TEST_OUTPUT);
    // The letter is there for the saved picture and is deleted afterwards, so that Return acts on
    // the empty query again.
    QTest::keyClicks(sheet->searchField(), "a");
    EXPECT_TRUE(sheet->grab().save(QDir(ZR_TEST_OUTPUT).filePath("quick-search.png")));
    QTest::keyClick(sheet->searchField(), Qt::Key_Backspace);

    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    EXPECT_EQ(selected, QList<QUuid>{rack.devices[2].id});
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(QuickSearchTest, NoResultKeepsTheSheetAndOffersTheLibrary) {
    auto sheet = open(sampleRack());
    // The spaces around the word are kept: they show up as doubled spaces in the button's text and
    // come back unchanged in `handed`.
    QTest::keyClicks(sheet->searchField(), " zzz ");
    EXPECT_TRUE(sheet->rows().isEmpty());
    EXPECT_EQ(sheet->noResult()->text(), QStringLiteral("Aucun appareil"));
    EXPECT_FALSE(sheet->noResult()->isHidden());
    QTest::keyClick(sheet->searchField(), Qt::Key_Return);
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_FALSE(sheet->libraryButton()->isHidden());
    EXPECT_EQ(sheet->libraryButton()->text(), QStringLiteral("Chercher «  zzz  » dans la bibliothèque"));
    sheet->libraryButton()->click();
    EXPECT_EQ(handed, QStringList{" zzz "});
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(QuickSearchTest, AtMostFortyRowsAndEscapeCallsNothing) {
    Rack rack;
    // Five devices more than the window lists. All sit at bay 0, unit 1, so ties keep the rack's
    // order and row 3 is devices[3].
    for (int i = 0; i < 45; ++i)
        rack.devices.append(device(QStringLiteral("Écran %1").arg(i), 0, 1));
    auto sheet = open(rack);
    QTest::keyClicks(sheet->searchField(), "ecran");
    EXPECT_EQ(sheet->rows().size(), 40);
    QTest::mouseClick(sheet->rows()[3], Qt::LeftButton);
    EXPECT_EQ(selected, QList<QUuid>{rack.devices[3].id});

    auto other = open(rack);
    QTest::keyClick(other->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(other->isVisible());
    // Both windows share the fixture's lists, so the one id left is the row clicked in the first
    // window.
    EXPECT_EQ(selected.size(), 1);
    EXPECT_TRUE(handed.isEmpty());
}
