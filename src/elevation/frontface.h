#pragma once

// The generated front panel of a rack device, drawn from its specification alone: a grey plate
// with ears and screws, a picture typical of its face style, and the brand at the top left. Vector
// paths only, at any size; every length is a multiple of s = width / 440.

#include "model/model.h"

#include <QRectF>

class QPainter;

namespace zr {

namespace FrontFace {

// Paints the face of `spec` filling `rect`.
void paint(QPainter& painter, const QRectF& rect, const DeviceSpec& spec);

// The area the style pictures are placed in, for a face of that size (origin at its top-left).
QRectF innerArea(double width, double height);
// How many screens a `screen` face shows: 3 for a "Triple", 2 for a "Duo", else 1.
int screenCount(const QString& model);
// Whether a `computer` face shows two machines.
bool isTwin(const QString& model);
// Whether the brand is written on the face.
bool showsBrand(const DeviceSpec& spec);

} // namespace FrontFace

// The platform's named colours the artwork uses.
namespace FaceColours {
QColor green();
QColor blue();
QColor red();
QColor orange();
} // namespace FaceColours

} // namespace zr
