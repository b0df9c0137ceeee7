#pragma once

// Mouse-wheel notches delivered as Qt delivers those of the window system (a test cannot send a
// spontaneous event itself): the first widget under the pointer, going outwards, whose focus policy
// takes the wheel is focused; then the notch goes to the deepest widget under the pointer and on to
// its parents until one accepts it.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace zr::test {

// `notches` notches over the middle of `over` (negative: towards the user, which scrolls down).
inline void wheelOver(QWidget* over, int notches) {
    const QPointF global = QPointF(over->mapToGlobal(over->rect().center()));
    QWidget* window = over->window();
    QWidget* target = window->childAt(window->mapFromGlobal(global).toPoint());
    if (!target) target = window;
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
            w->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (w->isWindow() || w->hasFocus()) break;
    }
    for (QWidget* w = target; w; w = w->parentWidget()) {
        QWheelEvent event(w->mapFromGlobal(global), global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        if (QApplication::sendEvent(w, &event) && event.isAccepted()) break;
        if (w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation)) break;
    }
}

} // namespace zr::test
