/*
 * Checks where a window is placed over its opener and how wide an alert must be for its title.
 * centredPosition is tried as plain arithmetic on rectangles, centreWindow on real widgets, and
 * keepTitleWhole against the width titleBarWidth gives.
 */
#include "app/windowplace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zr;

TEST(WindowPlace, CentredOnTheOpenerAndKeptOnTheScreen) {
    struct Case {
        const char* name;
        QSize size;
        QRect over;
        QRect screen;
        QPoint at;
    };
    const QRect screen(0, 0, 1920, 1080);
    // Centre first, then clamp. Near the right edge, x is 1500 + (400 - 600) / 2 = 1400, pulled
    // back to 1920 - 600 = 1320. When the window is larger than the screen the top left corner
    // wins, giving 0, 0. A null screen rectangle means no clamping.
    const Case cases[] = {
        {"on a window", {400, 300}, {100, 100, 1000, 700}, screen, {400, 300}},
        {"on the screen", {400, 300}, screen, screen, {760, 390}},
        {"a window near the right edge", {600, 400}, {1500, 100, 400, 300}, screen, {1320, 50}},
        {"a window near the top left corner", {600, 400}, {-50, -20, 300, 200}, screen, {0, 0}},
        {"larger than the screen", {2400, 1300}, {100, 100, 800, 600}, screen, {0, 0}},
        {"a second screen", {400, 300}, {2000, 100, 800, 600}, {1920, 0, 1280, 1024}, {2200, 250}},
        {"no screen known", {400, 300}, {100, 100, 1000, 700}, QRect(), {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centredPosition(c.size, c.over, c.screen), c.at);
    }
}

TEST(WindowPlace, AWindowOpensOverTheOneThatAskedForIt) {
    QWidget opener;
    opener.setGeometry(200, 150, 900, 600);
    opener.show();
    QWidget window;
    window.resize(300, 200);
    centreWindow(&window, &opener);
    const QRect frame = opener.frameGeometry();
    // One pixel of slack, because QRect::center() rounds to whole pixels.
    EXPECT_LE(std::abs(window.geometry().center().x() - frame.center().x()), 1);
    EXPECT_LE(std::abs(window.geometry().center().y() - frame.center().y()), 1);

    // Without an opener, on the middle of the screen.
    QWidget alone;
    alone.resize(300, 200);
    centreWindow(&alone, nullptr);
    // The available geometry leaves out space reserved by the desktop, such as a task bar.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(alone.geometry().center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(alone.geometry().center().y() - available.center().y()), 1);
}

// The alert a newer file opens with: its box is wide enough for its whole title in the title bar.
TEST(WindowPlace, AnAlertIsAsWideAsItsTitleNeeds) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Projet plus récent que cette version"),
                    QStringLiteral("Projet plus récent que cette version"));
    // Kept short, so that this text is not what makes the box wide.
    box.setInformativeText(QStringLiteral("Court."));
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    keepTitleWhole(&box);
    box.show();
    QApplication::processEvents();
    EXPECT_GE(box.width(), titleBarWidth(box.windowTitle()));
    // An upper bound too, so that the width cannot pass simply by being huge.
    EXPECT_LE(titleBarWidth(QStringLiteral("Projet plus récent que cette version")), 720);
    EXPECT_GT(titleBarWidth(QStringLiteral("Projet plus récent que cette version")),
              titleBarWidth(QStringLiteral("Projet")));
}
