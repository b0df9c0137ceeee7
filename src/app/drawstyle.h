#pragma once

// The look of every drawing of the program (rack elevations, side sections, synoptic), passed in
// explicitly so that a picture never depends on the desktop's palette: the same project gives the
// same PNG and PDF on every machine.

#include "app/settings.h"

#include <QColor>
#include <QFont>

class QPaintDevice;

namespace zr {

struct DrawStyle {
    ColorScheme scheme = ColorScheme::dark;
    double labelScale = 1; // as stored; see textScale()
    bool highContrast = false;

    static DrawStyle dark();
    static DrawStyle light();
    // The settings' text scale and contrast, in the settings' colour scheme, or in `fallback` when
    // the settings follow the system.
    static DrawStyle fromSettings(const AppSettings& settings, ColorScheme fallback);

    // The label scale the drawings use: 0.8 … 1.6; a value that is not a number counts as 1.
    double textScale() const;

    bool isDark() const { return scheme == ColorScheme::dark; }
    // The window background the drawings stand on.
    QColor background() const;
    // Primary and secondary texts over the background.
    QColor text() const;
    QColor secondaryText() const;
    // The neutral grey of captions (bay titles, unit numbers), the same in both schemes.
    QColor grey() const;
    // Captions standing on the background: the neutral grey, or, in high contrast, the primary
    // text colour (white on dark, black on light).
    QColor caption() const { return highContrast ? text() : grey(); }

    // The shared blue of selections and the red of errors.
    static QColor blue();
    static QColor red();

    // The system font at `size` units of the painter's coordinates on `device`, whatever the
    // device's resolution.
    static QFont font(double size, QFont::Weight weight, const QPaintDevice* device);

    friend bool operator==(const DrawStyle&, const DrawStyle&) = default;
};

// A grey level as an opaque colour, and a colour with an opacity.
QColor grey(double level);
QColor withAlpha(QColor colour, double alpha);
// A 0xRRGGBB value as an opaque colour; the top byte is ignored.
QColor colourOfHex(quint32 hex);

} // namespace zr
