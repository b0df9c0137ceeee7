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

QStringList names(const QList<Device>& list) {
    QStringList out;
    for (const Device& d : list)
        out.append(d.name);
    return out;
}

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

TEST(QuickFind, Matching) {
    const Rack rack = sampleRack();
    struct Case {
        const char* name;
        QString query;
        QStringList expected;
    };
    const QList<Case> cases{
        {"empty: bay by bay, highest first, ties in rack order",
         "",
         {"Enregistreur", "Caméra 1", "Convertisseur", "Régie A"}},
        {"spaces only behave as empty", "   ", {"Enregistreur", "Caméra 1", "Convertisseur", "Régie A"}},
        {"words keep the rack's order", "atem", {"Régie A", "Caméra 1", "Enregistreur", "Convertisseur"}},
        {"part of an IP address", "168.10", {"Régie A"}},
        {"word of the note, accents ignored", "PRETEE", {"Caméra 1"}},
        {"every word, in different fields", "camera blackmagic", {"Caméra 1"}},
        {"one word missing", "camera sony", {}},
        {"category label is not searched", label(Category::switcher), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(QuickFind::devices(rack, c.query)), c.expected);
    }
    EXPECT_TRUE(QuickFind::devices(Rack{}, "").isEmpty());
}

TEST(QuickFind, LibraryOfferAndCaption) {
    EXPECT_FALSE(QuickFind::offersLibrary(""));
    EXPECT_FALSE(QuickFind::offersLibrary(" \t "));
    EXPECT_TRUE(QuickFind::offersLibrary(" x "));
    const Device withIP = device("Régie", 0, 3, "10.0.0.1");
    EXPECT_EQ(QuickFind::resultCaption(withIP), QStringLiteral("Blackmagic ATEM Constellation · ") +
                                                    withIP.positionText() + QStringLiteral(" · 10.0.0.1"));
    const Device bare = device("Régie", 0, 3);
    EXPECT_EQ(QuickFind::resultCaption(bare),
              QStringLiteral("Blackmagic ATEM Constellation · ") + bare.positionText());
}

class QuickSearchTest : public ::testing::Test {
protected:
    std::unique_ptr<QuickSearch> open(const Rack& rack) {
        auto sheet = std::make_unique<QuickSearch>(
            rack, [this](const QUuid& id) { selected.append(id); },
            [this](const QString& text) { handed.append(text); });
        sheet->show();
        sheet->activateWindow();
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
    EXPECT_EQ(selected.size(), 1);
    EXPECT_TRUE(handed.isEmpty());
}
