/*
 * Supplies the interface's colours and fonts: it builds the light and dark palettes, applies one
 * to the whole application, and adjusts text colours until they can be read. The colour lookups
 * read the active group of the palette they are given, so their answer does not change when a
 * window loses focus. The legibility functions share one search, which measures contrast from
 * relative luminance and mixes the colour towards black or white until it stands out on the
 * backgrounds listed.
 */
#include "app/theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace zr::Theme {

namespace {

QColor opaque(QColor c) {
    c.setAlpha(255);
    return c;
}

} // namespace

QColor background(const QPalette& palette) {
    return opaque(palette.color(QPalette::Active, QPalette::Window));
}

QColor panel(const QPalette& palette) {
    return opaque(palette.color(QPalette::Active, QPalette::Base));
}

QColor separator(const QPalette& palette) {
    return opaque(palette.color(QPalette::Active, QPalette::Mid));
}

// This and the next three colours are the same in both schemes; legible() and its variants shift
// them where the background calls for it.
QColor blue() {
    static const QColor c = QColor::fromRgbF(0.12f, 0.58f, 1.0f);
    return c;
}

QColor green() {
    static const QColor c = QColor::fromRgbF(0.2f, 0.82f, 0.52f);
    return c;
}

QColor orange() {
    static const QColor c = QColor::fromRgbF(1.0f, 0.62f, 0.18f);
    return c;
}

QColor red() {
    static const QColor c = QColor::fromRgbF(1.0f, 0.28f, 0.32f);
    return c;
}

QPalette appearancePalette(const std::optional<ColorScheme>& scheme, const QColor& accent) {
    if (scheme) return palette(*scheme, accent);
    // Taken once, before the program sets its own.
    static const QPalette system = QGuiApplication::palette();
    QPalette p = system;
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::Link, accent);
    return p;
}

void applyAppearance(const std::optional<ColorScheme>& scheme, const QColor& accent) {
    const QPalette p = appearancePalette(scheme, accent);
    // Setting a palette notifies the whole application, so an equal one is not set again.
    if (QGuiApplication::palette() != p) QGuiApplication::setPalette(p);
}

// The text colour at 66 % opacity, so it takes on some of whatever lies behind it; contrast()
// blends it with the background before measuring.
QColor secondaryText(const QPalette& palette) {
    QColor c = palette.color(QPalette::Active, QPalette::WindowText);
    c.setAlphaF(0.66f);
    return c;
}

namespace {

// Undoes the sRGB transfer curve, giving linear light; luminance weights are only meaningful on
// linear values.
double channel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance, from 0 for black to 1 for white. Alpha is ignored, so translucent colours
// must be blended with over() first.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Alpha moves towards 1 along with the colour: at t = 0.5 an alpha of 0.66 becomes 0.83, and at t
// = 1 the result is `to`, fully opaque.
QColor mixed(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (1 - from.alphaF()) * t));
}

} // namespace

QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

double contrast(const QColor& text, const QColor& background) {
    const QColor bottom = opaque(background);
    const double a = luminance(over(text, bottom));
    const double b = luminance(bottom);
    // The ratio runs from 1 for equal luminances to 21 for black on white: (1 + 0.05) / (0 +
    // 0.05). Taking the larger on top makes the order of the two irrelevant.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

namespace {

// Judges a colour by its worst contrast over all the grounds and returns it untouched if that
// suffices. `grounds` must hold at least one colour, and the first alone decides whether to go
// darker or lighter, so the grounds passed together should be of similar lightness.
QColor legibleOnAll(const QColor& colour, std::initializer_list<QColor> grounds) {
    if (!colour.isValid()) return colour;
    const auto least = [&grounds](const QColor& c) {
        double worst = 21;
        for (const QColor& g : grounds) worst = std::min(worst, contrast(c, g));
        return worst;
    };
    if (least(colour) >= kLegibleContrast) return colour;
    // A little beyond the least, so that the text's edges, blended with the background, read too.
    const double aim = kLegibleContrast + 0.3;
    // Towards black on a light background, towards white on a dark one, in small steps: the
    // colour keeps as much of its hue as legibility allows.
    const bool light = luminance(opaque(*grounds.begin())) > 0.18;
    // Black and white contrast equally with a background of luminance about 0.18, where (L + 0.05)
    // / 0.05 equals 1.05 / (L + 0.05); above it black has more room, below it white.
    const QColor end = light ? QColor(Qt::black) : QColor(Qt::white);
    QColor c = colour;
    // Each step mixes from the original colour, not from the previous result, so step 5 is exactly
    // 25 % of the way. Step 20 is `end` itself, returned even if it falls short of the aim.
    for (int step = 1; step <= 20 && least(c) < aim; ++step)
        c = mixed(colour, end, step / 20.0);
    return c;
}

} // namespace

QColor legibleOn(const QColor& colour, const QColor& background) {
    return legibleOnAll(colour, {background});
}

QColor legible(const QColor& colour, const QPalette& palette) {
    return legibleOnAll(colour, {background(palette), panel(palette)});
}

QColor legibleOnButton(const QColor& colour, const QPalette& palette) {
    const QColor button = opaque(palette.color(QPalette::Active, QPalette::Button));
    // The colour must also read on a shifted shade of the button: value divided by 1.06 when
    // light, multiplied by 1.5 when dark.
    const QColor face = luminance(button) > 0.18 ? button.darker(106) : button.lighter(150);
    return legibleOnAll(colour, {button, face});
}

QFont font(TextStyle style, const QFont& base) {
    QFont f = base;
    // pointSizeF() is -1 for a font sized in pixels, so 10 stands in. With a base of 10, a caption
    // is 8.5 and a title2 is 16; with a base of 8, a caption would be 6.5 and is held at 7.
    const double size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    switch (style) {
    case TextStyle::caption:
        f.setPointSizeF(std::max(7.0, size - 1.5));
        break;
    case TextStyle::callout:
        f.setPointSizeF(std::max(7.5, size - 0.5));
        break;
    case TextStyle::body:
        break;
    case TextStyle::headline:
        f.setPointSizeF(size + 0.5);
        f.setWeight(QFont::DemiBold);
        break;
    case TextStyle::title3:
        f.setPointSizeF(size * 1.35);
        break;
    case TextStyle::title2:
        f.setPointSizeF(size * 1.6);
        break;
    }
    return f;
}

QFont monospacedDigits(const QFont& base) {
    const QFontMetricsF metrics(base);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    bool tabular = true;
    // Stops at the first digit whose width differs from that of zero; if none does, the base font
    // already keeps columns of figures aligned and is returned as is.
    for (char digit = '1'; digit <= '9' && tabular; ++digit)
        tabular = qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero);
    if (tabular) return base;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(base.pointSizeF());
    fixed.setWeight(base.weight());
    return fixed;
}

QPalette palette(ColorScheme scheme, const QColor& accent) {
    const bool dark = scheme == ColorScheme::dark;
    const QColor window = dark ? QColor(0x1E, 0x1F, 0x22) : QColor(0xEC, 0xEC, 0xEE);
    const QColor base = dark ? QColor(0x2A, 0x2B, 0x30) : QColor(0xFF, 0xFF, 0xFF);
    const QColor alternate = dark ? QColor(0x25, 0x26, 0x2A) : QColor(0xF5, 0xF5, 0xF7);
    const QColor button = dark ? QColor(0x34, 0x35, 0x3A) : QColor(0xF9, 0xF9, 0xFB);
    const QColor text = dark ? QColor(0xEC, 0xEC, 0xEE) : QColor(0x1C, 0x1C, 0x1E);
    const QColor mid = dark ? QColor(0x46, 0x47, 0x4D) : QColor(0xC6, 0xC6, 0xCC);
    QColor disabled = text;
    disabled.setAlphaF(0.38f);
    QColor placeholder = text;
    placeholder.setAlphaF(0.45f);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, placeholder);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, dark ? QColor(0x5A, 0x5B, 0x62) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, dark ? QColor(0x4C, 0x4D, 0x54) : QColor(0xE0, 0xE0, 0xE4));
    p.setColor(QPalette::Mid, mid);
    p.setColor(QPalette::Dark, dark ? QColor(0x16, 0x17, 0x19) : QColor(0xA0, 0xA0, 0xA6));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::LinkVisited, accent.darker(120));
    // The calls above set a role for all groups at once, so these disabled colours must come after
    // them or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mid);
    return p;
}

} // namespace zr::Theme
