/*
 * Builds a style from a fixed scheme or the settings, then derives colours and text scale from its
 * fields at each call, so a changed field takes effect at once.
 */
#include "app/drawstyle.h"

#include "app/theme.h"

#include <QPaintDevice>
#include <cmath>

namespace zr {

DrawStyle DrawStyle::dark() {
    return DrawStyle{ColorScheme::dark, 1, false};
}

DrawStyle DrawStyle::light() {
    return DrawStyle{ColorScheme::light, 1, false};
}

DrawStyle DrawStyle::fromSettings(const AppSettings& settings, ColorScheme fallback) {
    // The label scale is kept as stored here; textScale() bounds it when it is used.
    return DrawStyle{settings.scheme().value_or(fallback), settings.labelScale(), settings.highContrast()};
}

double DrawStyle::textScale() const {
    // NaN fails both comparisons below, so without this test it would be returned as it is.
    if (std::isnan(labelScale)) return 1;
    if (labelScale <= 0.8) return 0.8;
    if (labelScale > 1.6) return 1.6;
    return labelScale;
}

QColor DrawStyle::background() const {
    return isDark() ? QColor(30, 30, 30) : QColor(236, 236, 236);
}

QColor DrawStyle::text() const {
    return isDark() ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QColor DrawStyle::secondaryText() const {
    return isDark() ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
}

QColor DrawStyle::grey() const {
    return QColor(142, 142, 147);
}

QColor DrawStyle::blue() {
    return Theme::blue();
}

QColor DrawStyle::red() {
    return Theme::red();
}

QFont DrawStyle::font(double size, QFont::Weight weight, const QPaintDevice* device) {
    QFont f;
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72.0;
    // A point is 1/72 inch: size 12 at 96 dpi gives 9 points, which is 12 device units again.
    // Without a usable device, points equal `size`.
    const double points = size * 72.0 / dpi;
    // Qt refuses point sizes of zero or less, so these and non-finite ones become 1.
    f.setPointSizeF(points > 0 && std::isfinite(points) ? points : 1.0);
    f.setWeight(weight);
    return f;
}

QColor grey(double level) {
    return QColor::fromRgbF(float(level), float(level), float(level));
}

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor colourOfHex(quint32 hex) {
    // For example, 0x8E8E93 gives 142, 142, 147.
    return QColor(int((hex >> 16) & 0xFF), int((hex >> 8) & 0xFF), int(hex & 0xFF));
}

} // namespace zr
