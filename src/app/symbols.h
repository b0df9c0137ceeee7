#pragma once

// Small line pictures for buttons, tabs and section titles, named like the symbols the interface
// refers to ("bolt", "tray", "chevron.down", …). Drawn at any size in one colour; a name ending in
// ".fill" gives the filled form where one exists. An unknown name gives a neutral dot.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

namespace zr {

QIcon symbolIcon(const QString& name, const QColor& color);
// An icon of a picture of the caller's own, drawn by `draw` in the rect given at each size asked
// for (and kept once drawn); `name` tells it apart from every other picture, symbols included.
using IconDrawing = std::function<void(QPainter&, const QRectF&, const QColor&)>;
QIcon drawnIcon(const QString& name, const QColor& color, IconDrawing draw);
// Draws the symbol centred in `rect`, as large as the rect's shorter side allows.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
// Whether the name has a picture of its own (otherwise the neutral dot is drawn).
bool hasSymbol(const QString& name);
QStringList symbolNames();

// The application's icon as one large picture (512 × 512 pixels), null when missing. Every size
// shipped is built in as ":/icons/zelvar-rack-<size>.png".
QImage appIconImage();

} // namespace zr
