/*
 * Checks how a drawing's look is worked out: the text scale read from a style, the style built
 * from stored settings and a colour scheme, and fonts sized for the device they are drawn on. The
 * settings live in an ini file in a temporary folder, so each run starts from the defaults.
 */
#include "app/drawstyle.h"

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace zr;

TEST(DrawStyle, TheTextScaleIsKeptWithinItsRange) {
    struct Case {
        double stored;
        double used;
    };
    // Finite and infinite values are pulled to the nearer bound, 0.5 to 0.8 and 2 to 1.6. NaN has
    // no nearer bound and gives 1.
    for (const Case& c : {Case{0.5, 0.8}, Case{0.8, 0.8}, Case{1.25, 1.25}, Case{1.6, 1.6}, Case{2, 1.6},
                          Case{std::nan(""), 1}, Case{-INFINITY, 0.8}, Case{INFINITY, 1.6}}) {
        SCOPED_TRACE(c.stored);
        DrawStyle s;
        s.labelScale = c.stored;
        EXPECT_EQ(s.textScale(), c.used);
    }
}

TEST(DrawStyle, ComesFromTheSettingsNotFromThePalette) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("s.ini"), QSettings::IniFormat);
    AppSettings settings(&store, dir.path());
    EXPECT_EQ(DrawStyle::fromSettings(settings, ColorScheme::light), DrawStyle::dark()); // the default
    settings.setAppearance("system");
    EXPECT_EQ(DrawStyle::fromSettings(settings, ColorScheme::light), DrawStyle::light());
    settings.setAppearance("dark");
    settings.setLabelScale(1.2);
    settings.setHighContrast(true);
    // The stored "dark" wins over the light scheme passed in, which counted above only under
    // "system".
    EXPECT_EQ(DrawStyle::fromSettings(settings, ColorScheme::light),
              (DrawStyle{ColorScheme::dark, 1.2, true}));

    // Captions on the background: grey, or the strongest text colour of the scheme in high contrast.
    DrawStyle light = DrawStyle::light();
    EXPECT_EQ(light.caption(), light.grey());
    light.highContrast = true;
    EXPECT_EQ(light.caption(), QColor(Qt::black));
    DrawStyle dark = DrawStyle::dark();
    dark.highContrast = true;
    EXPECT_EQ(dark.caption(), QColor(Qt::white));
}

TEST(DrawStyle, FontsAreSizedInTheDrawingsUnitsOnEveryDevice) {
    QImage screen(10, 10, QImage::Format_ARGB32);
    QImage print(10, 10, QImage::Format_ARGB32);
    print.setDotsPerMeterX(47244); // 1200 dpi
    print.setDotsPerMeterY(47244);
    for (const QImage* device : {&screen, &print}) {
        const QFont f = DrawStyle::font(24, QFont::Bold, device);
        // Converts points back to device dots: at 1200 dpi a size of 24 needs 1.44 pt, as 1.44 *
        // 1200 / 72 = 24.
        EXPECT_NEAR(f.pointSizeF() * device->logicalDpiY() / 72.0, 24, 0.05);
        EXPECT_EQ(f.weight(), QFont::Bold);
    }
    EXPECT_EQ(colourOfHex(0xFF12AB34), QColor(0x12, 0xAB, 0x34));
}
