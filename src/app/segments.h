#pragma once

// Buttons whose states must be plain to see in both appearances: the segments of a segmented
// choice (the selected one filled with the accent) and text-only link buttons (grey and dimmed
// when they cannot be used). Their look follows the application's palette when it changes.

#include <QColor>
#include <QPalette>
#include <QString>

class QAbstractButton;
class QPushButton;

namespace zr {

// A colour as a style sheet writes it, its transparency kept.
QString cssColour(const QColor& colour);

// The style sheets, for a palette.
QString segmentSheet(const QPalette& palette);
QString linkSheet(const QPalette& palette, const QColor& link);

// Gives a checkable button the segment look, now and whenever the application's palette changes.
void styleSegment(QAbstractButton* button);
// Gives a flat button the link look in `link` (the accent blue by default).
void styleLink(QPushButton* button, const QColor& link = QColor());

} // namespace zr
