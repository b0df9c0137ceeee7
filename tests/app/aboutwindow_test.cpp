/*
 * Checks the about window's texts, sizes, layout without an icon, and its colours under a light
 * palette. The tests change the application's global version and palette, so they share a fixture
 * that puts both back. Expected texts are gathered from the window's labels rather than from named
 * members.
 */
#include "app/aboutwindow.h"
#include "app/symbols.h"
#include "app/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Empty labels are skipped, so two windows compare equal when they show the same texts in the same
// order.
QStringList texts(const QWidget& w) {
    QStringList out;
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// Restores the application's version and palette after a test.
class AboutWindowTest : public ::testing::Test {
protected:
    // Both members are read as the fixture is built, before the test body changes anything.
    QString version = QCoreApplication::applicationVersion();
    QPalette palette = QApplication::palette();
    ~AboutWindowTest() override {
        QCoreApplication::setApplicationVersion(version);
        QApplication::setPalette(palette);
    }
};

TEST_F(AboutWindowTest, ShowsTheNameTaglineAndVersion) {
    QCoreApplication::setApplicationVersion("2.3.1");
    zr::AboutWindow about;
    EXPECT_EQ(about.size(), QSize(460, 600));
    const QStringList shown = texts(about);
    EXPECT_TRUE(shown.contains("ZELVAR RACK"));
    EXPECT_TRUE(shown.contains("Vos racks vidéo, câblés"));
    EXPECT_TRUE(shown.contains("Version 2.3.1"));
    ASSERT_TRUE(about.iconLabel());
    EXPECT_EQ(about.iconLabel()->size(), QSize(260, 260));
    EXPECT_EQ(about.titleLabel()->font().pixelSize(), 26);
    EXPECT_EQ(about.titleLabel()->font().letterSpacing(), 4);
}

TEST_F(AboutWindowTest, WithoutAVersionItReads1Point0) {
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(zr::AboutWindow::versionText(), "Version 1.0");
}

TEST_F(AboutWindowTest, WithoutTheIconTheTextsMoveUp) {
    zr::AboutWindow with(zr::appIconImage());
    zr::AboutWindow without{QImage()};
    // Shown first so that the layout has placed the titles before their positions are compared.
    with.show();
    without.show();
    EXPECT_EQ(without.iconLabel(), nullptr);
    EXPECT_LT(without.titleLabel()->y(), with.titleLabel()->y());
    EXPECT_EQ(texts(with), texts(without));
}

TEST_F(AboutWindowTest, StaysBlackWithWhiteTextsInTheLightScheme) {
    // Set before the window is built, so a window that took its colours from the application would
    // come out light.
    QApplication::setPalette(zr::Theme::palette(zr::ColorScheme::light));
    QCoreApplication::setApplicationVersion("1.0.0");
    zr::AboutWindow about;
    about.show();
    const QImage shot = about.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), QColor(Qt::black));
    // the title is drawn in white
    const QRect title = about.titleLabel()->geometry();
    // Antialiased edges are darker than 240, so this counts the solid parts of the letters; more
    // than 100 such pixels means the title really is drawn.
    int white = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            white += shot.pixelColor(x, y).lightness() > 240;
    EXPECT_GT(white, 100);
    QDir().mkpath(ZR_TEST_OUTPUT);
    EXPECT_TRUE(shot.save(QDir(ZR_TEST_OUTPUT).filePath("about.png")));
}

} // namespace
