#pragma once

// The colours shared by the windows and the side panels.

#include "app/settings.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <optional>

namespace zr {

enum class TextStyle { caption, callout, body, headline, title3, title2 };

namespace Theme {

// Taken from the palette, so that they follow the colour scheme in use.
QColor background(const QPalette& palette = QGuiApplication::palette()); // window background
QColor panel(const QPalette& palette = QGuiApplication::palette());      // control background
QColor separator(const QPalette& palette = QGuiApplication::palette());

// Fixed sRGB colours.
QColor blue();
QColor green();
QColor orange();
QColor red();

// The secondary colour of texts: notes, summaries, captions. Legible (see below) on the window and
// panel backgrounds of both of the program's schemes.
QColor secondaryText(const QPalette& palette = QGuiApplication::palette());

// The contrast ratio of a text colour (over `background` when it is translucent) on an opaque
// background, from 1 to 21, as the accessibility guidelines measure it.
double contrast(const QColor& text, const QColor& background);
// The least contrast of a text on its background.
constexpr double kLegibleContrast = 4.5;
// A translucent colour laid over an opaque one.
QColor over(const QColor& top, const QColor& bottom);
// `colour`, darkened on a light background or lightened on a dark one as far as needed for a text
// of that colour to be legible on `background`.
QColor legibleOn(const QColor& colour, const QColor& background);
// The same on both the window and the panel backgrounds of `palette`.
QColor legible(const QColor& colour, const QPalette& palette = QGuiApplication::palette());
// The same on a push button's face: the palette's button colour, and the lighter face a style draws
// over it on a dark scheme (or the slightly darker one on a light scheme).
QColor legibleOnButton(const QColor& colour, const QPalette& palette = QGuiApplication::palette());

// Text styles, relative to the application's font so that they follow the desktop's text size.
QFont font(TextStyle style, const QFont& base = QGuiApplication::font());
// `base` with digits that all have one width, so that a changing figure does not shift: `base`
// itself when its digits already do (as most interface fonts' do), else the fixed-pitch family in
// its size and weight.
QFont monospacedDigits(const QFont& base);

// The program's palette for a colour scheme, with the accent as the highlight.
QPalette palette(ColorScheme scheme, const QColor& accent = blue());
// The palette of the chosen appearance: a scheme of the program's own, or the system's palette as
// it was before the program changed anything (none), with the accent as the highlight.
QPalette appearancePalette(const std::optional<ColorScheme>& scheme, const QColor& accent);
// Makes the appearance the whole application's, so that every window, sheet and menu (and the
// colours taken from the application palette, such as `secondaryText()`) follows it.
void applyAppearance(const std::optional<ColorScheme>& scheme, const QColor& accent);

} // namespace Theme
} // namespace zr
