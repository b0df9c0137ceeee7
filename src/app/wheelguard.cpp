#include "app/wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace zr {

bool isWheelField(const QWidget* widget) {
    if (!widget) return false;
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

namespace {

bool focused(const QWidget* field) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (field->hasFocus() || field->isAncestorOf(focus));
}

// Watches every widget inside one scroll area's viewport, those added later included.
class WheelGuard : public QObject {
public:
    explicit WheelGuard(QAbstractScrollArea* area) : QObject(area) { adopt(area->viewport()); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) adopt(child);
            break;
        case QEvent::Polish:
            // A widget's own constructor is over once it is polished: its kind and focus policy are
            // its own by then.
            tame(static_cast<QWidget*>(watched));
            break;
        case QEvent::Wheel: {
            auto* field = static_cast<QWidget*>(watched);
            if (isWheelField(field) && !focused(field)) return passOn(field, static_cast<QWheelEvent*>(event));
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void adopt(QWidget* widget) {
        widget->installEventFilter(this);
        tame(widget);
        for (QObject* child : widget->children())
            if (auto* w = qobject_cast<QWidget*>(child)) adopt(w);
    }

    // A notch over a field must not focus it (and so hand it the next notches).
    static void tame(QWidget* widget) {
        if (isWheelField(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }

    // Offers the notch to the field's containers, innermost first, as if the field had not been
    // there: the first one that scrolls takes it. The field itself never sees it.
    static bool passOn(QWidget* field, QWheelEvent* event) {
        for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
            QWheelEvent offered(w->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                                event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                                event->phase(), event->inverted(), event->source(), event->pointingDevice());
            offered.setTimestamp(event->timestamp());
            offered.accept();
            // As Qt's own delivery: taken when handled and left accepted.
            if (QCoreApplication::sendEvent(w, &offered) && offered.isAccepted()) break;
            if (w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation)) break;
        }
        event->accept();
        return true;
    }
};

} // namespace

void scrollPastFields(QAbstractScrollArea* area) {
    if (area) new WheelGuard(area);
}

} // namespace zr
