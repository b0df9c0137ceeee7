/*
 * Checks that collapsible side-panel sections remember whether they are folded. Each panel has a
 * key and looks its state up in a shared FoldStates, which reads and writes a QSettings store. A
 * click on a header goes through that shared object, so panels with the same key change together
 * and the choice outlives them. The last test saves pictures of the assembled side panel.
 */
#include "app/foldpanel.h"
#include "app/panel.h"
#include "app/sidebartabbar.h"
#include "app/theme.h"

#include <QDir>
#include <QVBoxLayout>

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FoldPanelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The order of these members matters: each is built from the one before, and destruction runs
    // backwards, so the states go before the store and the store before its folder.
    QString iniPath = dir.filePath("fold.ini");
    QSettings store{iniPath, QSettings::IniFormat};
    zr::FoldStates states{&store};

    // The panels a test makes share the fixture's states, as sections in several windows would.
    std::unique_ptr<zr::FoldPanel> panel(const QString& key) {
        auto p = std::make_unique<zr::FoldPanel>("Titre", "bolt", Qt::yellow, key, nullptr, &states);
        p->setContent(new QLabel("contenu"));
        return p;
    }
};

TEST_F(FoldPanelTest, AFreshStoreOpensEverySectionButBlanksAndThermal) {
    const QStringList keys = {"audit",       "rack",    "versions",   "totals", "conflicts",
                              "libSearch",   "formats", "cat.camera", "device", "groups",
                              "projectInfo", "power",   "ups",        "blanks", "thermal"};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const bool folded = key == "blanks" || key == "thermal";
        EXPECT_EQ(states.folded(key), folded);
        auto p = panel(key);
        EXPECT_EQ(p->folded(), folded);
        // isHidden() tells whether the content itself was hidden. isVisible() would be false for
        // every panel here, since none is shown.
        EXPECT_EQ(p->content()->isHidden(), folded);
    }
    // Ties the list above to the table: a key added to the table fails here until its default is
    // considered.
    EXPECT_EQ(zr::FoldStates::keyTable().size(), 15);
    // Asking for a state or building a panel must not write defaults into the store.
    EXPECT_TRUE(store.allKeys().isEmpty());
}

TEST_F(FoldPanelTest, ClickingTheHeaderFoldsEverySectionWithTheSameKey) {
    auto inFirstWindow = panel("power");
    auto inSecondWindow = panel("power");
    auto other = panel("groups");
    QTest::mouseClick(inFirstWindow->header(), Qt::LeftButton);
    EXPECT_TRUE(inFirstWindow->folded());
    EXPECT_TRUE(inSecondWindow->folded());
    EXPECT_TRUE(inSecondWindow->content()->isHidden());
    EXPECT_FALSE(other->folded());
    EXPECT_EQ(store.value("zlrFold.power"), QVariant(true));

    // Clicking the other panel shows that the link works both ways.
    QTest::mouseClick(inSecondWindow->header(), Qt::LeftButton);
    EXPECT_FALSE(inFirstWindow->folded());
    EXPECT_FALSE(inFirstWindow->content()->isHidden());
    // Opening stores false and does not remove the entry. A section folded by default, such as
    // "thermal", could not stay open otherwise.
    EXPECT_EQ(store.value("zlrFold.power"), QVariant(false));
}

TEST_F(FoldPanelTest, CategorySectionsFoldOneByOne) {
    auto cameras = panel("cat.camera");
    auto routers = panel("cat.router");
    QTest::mouseClick(cameras->header(), Qt::LeftButton);
    EXPECT_TRUE(cameras->folded());
    EXPECT_FALSE(routers->folded());
    EXPECT_FALSE(store.contains("zlrFold.cat.router"));
}

TEST_F(FoldPanelTest, TheStateSurvivesARestart) {
    {
        auto p = panel("thermal");
        QTest::mouseClick(p->header(), Qt::LeftButton); // folded by default: now open
        auto q = panel("audit");
        QTest::mouseClick(q->header(), Qt::LeftButton);
    }
    // Sends pending values to the ini file, so the second FoldStates has only the store to go by.
    store.sync();
    QSettings reread(iniPath, QSettings::IniFormat);
    zr::FoldStates later(&reread);
    EXPECT_FALSE(later.folded("thermal"));
    EXPECT_TRUE(later.folded("audit"));
    // Never clicked, so it still follows its default.
    EXPECT_TRUE(later.folded("blanks"));
}

// Each unusable value falls back to its own key's default: folded for "blanks", open for "audit".
TEST_F(FoldPanelTest, AStoredValueThatIsNoBooleanGivesTheDefault) {
    store.setValue("zlrFold.blanks", "peut-être");
    store.setValue("zlrFold.audit", QStringList{"a", "b"});
    EXPECT_TRUE(states.folded("blanks"));
    EXPECT_FALSE(states.folded("audit"));
}

} // namespace

namespace {

// The side-panel pieces together, in both schemes, for a person to look at.
TEST_F(FoldPanelTest, Screenshot) {
    QDir().mkpath(ZR_TEST_OUTPUT);
    // Each pass builds its own sidebar, which deletes its child widgets when the pass ends.
    for (auto scheme : {zr::ColorScheme::dark, zr::ColorScheme::light}) {
        QWidget sidebar;
        sidebar.setPalette(zr::Theme::palette(scheme));
        sidebar.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&sidebar);
        auto* bar = new zr::SidebarTabBar(&sidebar);
        bar->setSelection(zr::SideTab::rack);
        column->addWidget(bar);
        // "power" is open and "blanks" folded by default, so one picture shows both states without
        // a click.
        auto* open = new zr::FoldPanel("Départs", "bolt", zr::Theme::orange(), "power", &sidebar, &states);
        open->setContent(new zr::Panel(new QLabel("2 départs · 16 A")));
        column->addWidget(open);
        auto* folded = new zr::FoldPanel("Obturateurs", "square.grid.3x3", zr::Theme::green(), "blanks",
                                         &sidebar, &states);
        folded->setContent(new QLabel("caché"));
        column->addWidget(folded);
        // Takes up the spare height, keeping the sections together at the top.
        column->addStretch(1);
        sidebar.resize(320, 300);
        sidebar.show();
        const QString name = scheme == zr::ColorScheme::dark ? "sidepanel-dark.png" : "sidepanel-light.png";
        // Only the saving is checked; the picture is not compared with another.
        EXPECT_TRUE(sidebar.grab().save(QDir(ZR_TEST_OUTPUT).filePath(name)));
        EXPECT_TRUE(folded->content()->isHidden());
    }
}

} // namespace
