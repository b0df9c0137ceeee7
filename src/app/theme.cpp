#include "app/theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>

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
    if (QGuiApplication::palette() != p) QGuiApplication::setPalette(p);
}

QColor secondaryText(const QPalette& palette) {
    QColor c = palette.color(QPalette::Active, QPalette::WindowText);
    c.setAlphaF(0.55f);
    return c;
}

QFont font(TextStyle style, const QFont& base) {
    QFont f = base;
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
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, mid);
    return p;
}

} // namespace zr::Theme
