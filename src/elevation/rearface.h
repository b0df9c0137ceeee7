#pragma once

// The generated back of a rack device: a dark plate with ears and screws, one symbol per port
// coloured by its signal and shaped by its connector family (filled when cabled), and the display
// name at the top left. Every length is a multiple of s = width / 440.

#include "model/model.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>

class QPainter;

namespace zr {

// Where the port symbols of a device's back go: one square cell per port, the ports of a group as
// a block of columns, blocks side by side, with the largest cell size that lets them all fit.
struct RearLayout {
    struct Cell {
        Port port;
        QRectF rect;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    QList<Cell> cells;

    // A canvas without width (or not a number) has no cells.
    RearLayout(const DeviceSpec& spec, const QSizeF& size);
};

namespace RearFace {

enum class Shape { circle, square, flatBar, roundedSquare };

QColor colour(Signal signal);
Shape shape(Signal signal);

// Paints the back of `spec` filling `rect`; `cabled` holds the ids of its ports that carry a cable.
void paint(QPainter& painter, const QRectF& rect, const DeviceSpec& spec, const QSet<QString>& cabled);

} // namespace RearFace

} // namespace zr
