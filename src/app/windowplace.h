#pragma once

// Where the program's single windows (about, preferences, recovery) open: centred on the window
// that opened them, or on the screen when none is open, and always whole on that screen. And how
// wide an alert is, so that the desktop's title bar shows its whole title.

#include <QRect>
#include <QString>

class QMessageBox;
class QWidget;

namespace zr {

// The top-left corner that centres a frame of `size` on `over`, moved inside `screen` as far as
// it fits.
QPoint centredPosition(const QSize& size, const QRect& over, const QRect& screen);

// Moves a window that is about to be shown so that it is centred on `opener` (its frame), or on
// the available area of the primary screen when there is no opener.
void centreWindow(QWidget* window, const QWidget* opener);

// The width a title bar needs to show `title` whole, with its icon and buttons.
int titleBarWidth(const QString& title);

// Makes an alert at least as wide as its title bar needs (within 720 pixels), so that a long title
// such as "Projet plus récent que cette version" is not cut, and at least `atLeast` pixels wide, so
// that a long text reads in lines of a usual length rather than in a narrow column.
void keepTitleWhole(QMessageBox* box, int atLeast = 0);

} // namespace zr
