/*
 * Checks the theme's colours, contrast and fonts, and the table of side tabs, partly against fixed
 * values and partly against properties such as legibility in both schemes. The theme functions
 * take the palette or font they work from as an argument, so the tests build their own and need no
 * window. The colour tests of both suites share expectRgb, which allows for the rounding of colour
 * channels.
 */
#include "app/sidetab.h"
#include "app/theme.h"

#include <QFontMetricsF>
#include <QPalette>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

void expectRgb(const QColor& c, double r, double g, double b) {
    // Half a step of an 8-bit channel. For example 0.58 is 147.9 steps, kept as 148, which reads
    // back as 0.5804 and passes; a value cut down to 147 reads as 0.5765 and fails.
    EXPECT_NEAR(c.redF(), r, 0.5 / 255);
    EXPECT_NEAR(c.greenF(), g, 0.5 / 255);
    EXPECT_NEAR(c.blueF(), b, 0.5 / 255);
    EXPECT_EQ(c.alpha(), 255);
}

TEST(Theme, FixedColours) {
    expectRgb(zr::Theme::blue(), 0.12, 0.58, 1.0);
    expectRgb(zr::Theme::green(), 0.2, 0.82, 0.52);
    expectRgb(zr::Theme::orange(), 1.0, 0.62, 0.18);
    expectRgb(zr::Theme::red(), 1.0, 0.28, 0.32);
}

TEST(Theme, PaletteColoursFollowThePaletteAndAreOpaque) {
    QPalette p;
    // Each role gets a partly or fully transparent colour. QColor's equality compares alpha too,
    // so the opaque colours expected below fail if any of that transparency comes through.
    p.setColor(QPalette::Window, QColor(10, 20, 30, 100));
    p.setColor(QPalette::Base, QColor(40, 50, 60, 0));
    p.setColor(QPalette::Mid, QColor(70, 80, 90, 200));
    EXPECT_EQ(zr::Theme::background(p), QColor(10, 20, 30));
    EXPECT_EQ(zr::Theme::panel(p), QColor(40, 50, 60));
    EXPECT_EQ(zr::Theme::separator(p), QColor(70, 80, 90));
}

TEST(Theme, SchemesGiveDarkAndLightPalettesWithTheAccent) {
    const QColor accent(255, 0, 128);
    const QPalette dark = zr::Theme::palette(zr::ColorScheme::dark, accent);
    const QPalette light = zr::Theme::palette(zr::ColorScheme::light, accent);
    // Lightness runs from 0 to 255, so these bounds keep window and text more than 140 apart in
    // each scheme, whatever the exact shades.
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 60);
    EXPECT_GT(dark.color(QPalette::WindowText).lightness(), 200);
    EXPECT_GT(light.color(QPalette::Window).lightness(), 200);
    EXPECT_LT(light.color(QPalette::WindowText).lightness(), 60);
    EXPECT_EQ(dark.color(QPalette::Highlight), accent);
    EXPECT_EQ(light.color(QPalette::Highlight), accent);
}

TEST(Theme, ContrastRatiosAsTheGuidelinesMeasureThem) {
    struct Case {
        const char* name;
        QColor text, background;
        double ratio;
    };
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so black on white
    // gives 1.05 / 0.05 = 21, in either order. Text with alpha is first blended over its
    // background: black at 128 over white becomes grey 127, of luminance about 0.212, and 1.05 /
    // 0.262 is about 4.0.
    const Case cases[] = {
        {"black on white", Qt::black, Qt::white, 21},
        {"white on white", Qt::white, Qt::white, 1},
        {"either way round", Qt::white, Qt::black, 21},
        {"mid grey on white", QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
        {"half-transparent black on white is mid grey", QColor(0, 0, 0, 128), Qt::white, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(zr::Theme::contrast(c.text, c.background), c.ratio, 0.02);
    }
}

TEST(Theme, EveryTextColourIsLegibleOnItsBackgroundInBothSchemes) {
    using zr::Theme::contrast;
    for (const zr::ColorScheme scheme : {zr::ColorScheme::dark, zr::ColorScheme::light}) {
        const QPalette p = zr::Theme::palette(scheme);
        SCOPED_TRACE(scheme == zr::ColorScheme::dark ? "dark" : "light");
        struct Pair {
            const char* name;
            QColor text, background;
        };
        const QColor window = zr::Theme::background(p), panel = zr::Theme::panel(p);
        // legible() is given the palette but not the background, so its one answer has to pass on
        // the window and on the panel alike; green, orange and red are therefore tried on both.
        const Pair pairs[] = {
            {"text on the window", p.color(QPalette::WindowText), window},
            {"text in a field", p.color(QPalette::Text), p.color(QPalette::Base)},
            {"text on a button", p.color(QPalette::ButtonText), p.color(QPalette::Button)},
            {"text in a list's other rows", p.color(QPalette::Text), p.color(QPalette::AlternateBase)},
            {"a tooltip", p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)},
            {"secondary text on the window", zr::Theme::secondaryText(p), window},
            {"secondary text on a panel", zr::Theme::secondaryText(p), panel},
            {"secondary text on a button", zr::Theme::secondaryText(p), p.color(QPalette::Button)},
            {"green made legible, on the window", zr::Theme::legible(zr::Theme::green(), p), window},
            {"green made legible, on a panel", zr::Theme::legible(zr::Theme::green(), p), panel},
            {"orange made legible, on the window", zr::Theme::legible(zr::Theme::orange(), p), window},
            {"orange made legible, on a panel", zr::Theme::legible(zr::Theme::orange(), p), panel},
            {"red made legible, on the window", zr::Theme::legible(zr::Theme::red(), p), window},
            {"red made legible, on a panel", zr::Theme::legible(zr::Theme::red(), p), panel},
            {"blue made legible, on a panel", zr::Theme::legible(zr::Theme::blue(), p), panel},
            {"white made legible, on a panel", zr::Theme::legible(Qt::white, p), panel},
        };
        for (const Pair& pair : pairs) {
            SCOPED_TRACE(pair.name);
            EXPECT_GE(contrast(pair.text, pair.background), zr::Theme::kLegibleContrast);
        }
    }
    // A colour legible already is left as it is; one that is not keeps its hue.
    const QPalette light = zr::Theme::palette(zr::ColorScheme::light);
    EXPECT_EQ(zr::Theme::legible(QColor(0x1C, 0x1C, 0x1E), light), QColor(0x1C, 0x1C, 0x1E));
    const QColor orange = zr::Theme::legible(zr::Theme::orange(), light);
    EXPECT_NE(orange, zr::Theme::orange());
    // Hue runs from 0 to 1 around the colour circle, so 0.02 allows about 7 degrees of drift while
    // the colour is darkened.
    EXPECT_NEAR(orange.hueF(), zr::Theme::orange().hueF(), 0.02);
    const QPalette dark = zr::Theme::palette(zr::ColorScheme::dark);
    // The same orange already passes on the dark palette, so whether a colour changes depends on
    // the palette given.
    EXPECT_EQ(zr::Theme::legible(zr::Theme::orange(), dark), zr::Theme::orange());
}

TEST(Theme, TextStylesGrowFromCaptionToTitle) {
    QFont base;
    // A size in points, because pointSizeF() returns -1 for a font sized in pixels and the
    // comparisons below would mean nothing.
    base.setPointSizeF(10);
    const double caption = zr::Theme::font(zr::TextStyle::caption, base).pointSizeF();
    const double callout = zr::Theme::font(zr::TextStyle::callout, base).pointSizeF();
    const double body = zr::Theme::font(zr::TextStyle::body, base).pointSizeF();
    const double title3 = zr::Theme::font(zr::TextStyle::title3, base).pointSizeF();
    const double title2 = zr::Theme::font(zr::TextStyle::title2, base).pointSizeF();
    EXPECT_LT(caption, callout);
    EXPECT_LT(callout, body);
    EXPECT_LT(body, title3);
    EXPECT_LT(title3, title2);
    // Headline is told apart by its weight; its size has no place in the order checked above.
    EXPECT_GT(zr::Theme::font(zr::TextStyle::headline, base).weight(), base.weight());
}

// Figures that change (a zoom, a count) keep their place: every digit of the font given has one
// width, in the size and weight asked for, and a font whose digits already share one is kept.
TEST(Theme, MonospacedDigitsShareOneWidthInTheSizeAndWeightAsked) {
    // Measures the advance of each digit, the distance to the next character, since that is what
    // makes neighbouring text move when a figure changes.
    const auto digitWidths = [](const QFont& font) {
        const QFontMetricsF metrics(font);
        QList<qreal> widths;
        for (char d = '0'; d <= '9'; ++d)
            widths.append(metrics.horizontalAdvance(QLatin1Char(d)));
        return widths;
    };
    QFont bold = zr::Theme::font(zr::TextStyle::caption);
    // A weight set by the caller on top of the style, to show that it is carried over to the
    // digits' font.
    bold.setBold(true);
    for (const QFont& base :
         {zr::Theme::font(zr::TextStyle::body), zr::Theme::font(zr::TextStyle::title3), bold}) {
        SCOPED_TRACE(base.toString().toStdString());
        const QFont digits = zr::Theme::monospacedDigits(base);
        const QList<qreal> widths = digitWidths(digits);
        for (qreal w : widths)
            EXPECT_DOUBLE_EQ(w, widths.first());
        EXPECT_DOUBLE_EQ(digits.pointSizeF(), base.pointSizeF());
        EXPECT_EQ(digits.weight(), base.weight());
        const QList<qreal> own = digitWidths(base);
        // The installed fonts decide whether this condition holds for a given base. Where it does,
        // the font must come back equal, family included; where it does not, the width, size and
        // weight checks above are the whole requirement.
        if (std::all_of(own.begin(), own.end(), [&](qreal w) { return qFuzzyCompare(w, own.first()); }))
            EXPECT_EQ(digits, base);
    }
}

TEST(SideTab, TableInOrderWithTitlesIconsAndColours) {
    struct Case {
        zr::SideTab tab;
        QString raw, title, icon;
        double r, g, b;
    };
    // The order of the rows is part of the test: row i is compared with the tab at position i.
    const Case cases[] = {
        {zr::SideTab::library, "library", "Biblio", "books.vertical", 0.85, 0.5, 1.0},
        {zr::SideTab::rack, "rack", "Rack", "server.rack", 0.25, 0.85, 0.95},
        {zr::SideTab::edit, "edit", "Édition", "hand.point.up.left", 1.0, 0.8, 0.25},
        {zr::SideTab::result, "result", "Résultat", "chart.bar.doc.horizontal", 0.4, 0.85, 0.45},
    };
    // An ASSERT, because the loop reads four entries and would run past the end of a shorter list.
    ASSERT_EQ(zr::allSideTabs().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(zr::allSideTabs()[i], c.tab);
        EXPECT_EQ(zr::rawValue(c.tab), c.raw);
        // The way back from the raw value must give the same tab, so no two tabs can share one.
        EXPECT_EQ(zr::sideTabFromRaw(c.raw), c.tab);
        EXPECT_EQ(zr::title(c.tab), c.title);
        EXPECT_EQ(zr::iconName(c.tab), c.icon);
        expectRgb(zr::color(c.tab), c.r, c.g, c.b);
    }
}

TEST(SideTab, OnlyTheExactRawValuesBuildATab) {
    // Covers other capitals, spaces at either end, the empty text, a near miss and a displayed
    // title: raw values are matched without trimming or case folding, and titles are not accepted.
    for (const char* text : {"Rack", "RACK", " rack", "rack ", "", "libraries", "Biblio"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(zr::sideTabFromRaw(QString::fromUtf8(text)));
    }
}

} // namespace
