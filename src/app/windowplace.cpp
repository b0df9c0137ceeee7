#include "app/windowplace.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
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

int titleBarWidth(const QString& title) {
    // Title bars usually write in a bold font a little larger than the application's.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.1 : 11);
    // The window's icon on the left, three buttons on the right, and margins.
    return QFontMetrics(font).horizontalAdvance(title) + 160;
}

void keepTitleWhole(QMessageBox* box, int atLeast) {
    if (!box) return;
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid) return;
    const int width = std::min(720, std::max(atLeast, titleBarWidth(box->windowTitle())));
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace zr
