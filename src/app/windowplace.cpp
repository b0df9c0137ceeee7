#include "app/windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zr {

QPoint centredPosition(const QSize& size, const QRect& over, const QRect& screen) {
    QPoint at(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
    if (screen.isValid()) {
        // Larger than the screen: its top-left corner stays on the screen.
        at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - size.width())));
        at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - size.height())));
    }
    return at;
}

void centreWindow(QWidget* window, const QWidget* opener) {
    if (!window) return;
    if (opener) opener = opener->window();
    QScreen* screen = opener && opener->screen() ? opener->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect over = opener && opener->isVisible() ? opener->frameGeometry() : available;
    if (!over.isValid()) return;
    if (!window->isVisible()) window->adjustSize();
    // The frame around the window is not known before it is shown: centre the window itself.
    const QSize size = window->size().expandedTo(window->minimumSizeHint());
    window->move(centredPosition(size, over, available));
}

} // namespace zr
