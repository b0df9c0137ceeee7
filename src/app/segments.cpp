/*
 * Writes style sheets from a palette's colours and keeps them up to date on the buttons that use
 * them. styleSegment() and styleLink() each attach a small helper object to the button; it sets
 * the sheet at once, then watches the button's events and rebuilds the sheet when a palette change
 * arrives. The sheets come from segmentSheet() and linkSheet(), which depend on nothing but their
 * arguments and the theme.
 */
#include "app/segments.h"

#include "app/theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <functional>

namespace zr {

namespace {

// Keeps a widget's style sheet made from the application's palette, as that palette changes.
class PaletteSheet : public QObject {
public:
    // The widget is the QObject parent, so the helper is deleted with it and m_widget cannot
    // outlive its target. That is why callers keep no pointer to it.
    PaletteSheet(QWidget* widget, std::function<QString(const QPalette&)> sheet)
        : QObject(widget), m_widget(widget), m_sheet(std::move(sheet)) {
        widget->installEventFilter(this);
        apply();
    }

protected:
    // Setting a style sheet can itself change the widget's palette; m_applying stops that event
    // from starting another round. Returning false lets the widget handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && !m_applying &&
            (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange))
            apply();
        return false;
    }

private:
    void apply() {
        const QString sheet = m_sheet(QGuiApplication::palette());
        // Setting a sheet makes the widget work out its style again, so an unchanged one is
        // skipped.
        if (m_widget->styleSheet() == sheet) return;
        m_applying = true;
        m_widget->setStyleSheet(sheet);
        m_applying = false;
    }
    QWidget* m_widget;
    std::function<QString(const QPalette&)> m_sheet;
    bool m_applying = false;
};

} // namespace

// Alpha is written on the 0 to 255 scale: black at 0.35 opacity gives "rgba(0, 0, 0, 89)".
QString cssColour(const QColor& colour) {
    const QColor c = colour.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Every colour comes from the Active group, so the look stays the same when the window loses
// focus. The rule for checked and disabled names both states and so wins over the two single-state
// rules before it.
QString segmentSheet(const QPalette& p) {
    const QColor onAccent = p.color(QPalette::Active, QPalette::HighlightedText);
    // The chosen segment's text reads on its fill: the accent is deepened as far as that needs.
    const QColor accent = Theme::legibleOn(p.color(QPalette::Active, QPalette::Highlight), onAccent);
    const QColor text = p.color(QPalette::Active, QPalette::ButtonText);
    const QColor button = p.color(QPalette::Active, QPalette::Button);
    const QColor border = p.color(QPalette::Active, QPalette::Mid);
    QColor disabled = p.color(QPalette::Active, QPalette::WindowText);
    disabled.setAlphaF(0.35f);
    QColor disabledFill = border;
    disabledFill.setAlphaF(0.45f);
    return QStringLiteral(
               "QAbstractButton { background: %1; color: %2; border: 1px solid %3; border-radius: 5px;"
               " padding: 3px 8px; }"
               "QAbstractButton:hover { border-color: %4; }"
               "QAbstractButton:checked { background: %4; color: %5; border-color: %4; font-weight: 600; }"
               "QAbstractButton:disabled { background: transparent; color: %6; border-style: dashed; }"
               "QAbstractButton:checked:disabled { background: %7; color: %6; border-style: solid; }")
        .arg(cssColour(button), cssColour(text), cssColour(border), cssColour(accent), cssColour(onAccent),
             cssColour(disabled), cssColour(disabledFill));
}

QString linkSheet(const QPalette& p, const QColor& link) {
    QColor disabled = p.color(QPalette::Active, QPalette::WindowText);
    disabled.setAlphaF(0.38f);
    return QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0; }"
                          "QPushButton:hover { text-decoration: underline; }"
                          "QPushButton:disabled { color: %2; text-decoration: none; }")
        .arg(cssColour(link), cssColour(disabled));
}

// Each call adds a helper that stays as long as the button does, so call it once per button.
void styleSegment(QAbstractButton* button) {
    if (!button) return;
    new PaletteSheet(button, [](const QPalette& p) { return segmentSheet(p); });
}

void styleLink(QPushButton* button, const QColor& link) {
    if (!button) return;
    // The colour is settled here and captured by value; a later palette change alters only the
    // disabled colour.
    const QColor colour = link.isValid() ? link : Theme::blue();
    new PaletteSheet(button, [colour](const QPalette& p) { return linkSheet(p, colour); });
}

} // namespace zr
