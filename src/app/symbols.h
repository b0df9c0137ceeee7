#pragma once

// Small line pictures for buttons, tabs and section titles, named like the symbols the interface
// refers to ("bolt", "tray", "chevron.down", …). Drawn at any size in one colour; a name ending in
// ".fill" gives the filled form where one exists. An unknown name gives a neutral dot.

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace zr {

QIcon symbolIcon(const QString& name, const QColor& color);
// Draws the symbol centred in `rect`, as large as the rect's shorter side allows.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
// Whether the name has a picture of its own (otherwise the neutral dot is drawn).
bool hasSymbol(const QString& name);
QStringList symbolNames();

// The application's icon as one large picture (512 × 512 pixels), null when missing. Every size
// shipped is built in as ":/icons/zelvar-rack-<size>.png".
QImage appIconImage();

} // namespace zr
