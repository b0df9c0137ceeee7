#include "app/labels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>

namespace zr {

SecondaryLabel::SecondaryLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    recolour();
}

void SecondaryLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_recolouring) recolour();
}

void SecondaryLabel::recolour() {
    m_recolouring = true;
    // Only the text colour is our own: everything else keeps following the window.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Theme::secondaryText(inherited));
    setPalette(p);
    m_recolouring = false;
}

QLabel* styledLabel(const QString& text, QWidget* parent, TextStyle style, const QColor& colour, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(style));
    label->setWordWrap(wrap);
    if (colour.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    return label;
}

SecondaryLabel* secondaryLabel(const QString& text, QWidget* parent, TextStyle style, bool wrap) {
    auto* label = new SecondaryLabel(text, parent);
    label->setFont(Theme::font(style));
    label->setWordWrap(wrap);
    return label;
}

void setSecondary(QWidget* widget) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, Theme::secondaryText(p));
    widget->setPalette(p);
}

void showText(QLineEdit* field, const QString& text) {
    if (field->text() == text) return;
    const QSignalBlocker block(field);
    field->setText(text);
}

} // namespace zr
