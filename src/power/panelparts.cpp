/*
 * Builds the small widgets of the panels: labels, symbols, value rows, load bars, clickable rows
 * and foldable sections. Colours are tied to the palette where they are set, either through the
 * label classes or through a followPalette callback that draws the icon again. Panels put their
 * rows into the body returned by addSection() and empty it with clear(), which defers deletion so
 * that a ClickRow can be replaced from its own onClick.
 */
#include "power/panelparts.h"

#include "app/foldpanel.h"
#include "app/labels.h"
#include "app/symbols.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zr::panel {

QColor green() {
    return QColor::fromRgbF(0.12f, 0.84f, 0.63f);
}
QColor sectionTint() {
    return QColor::fromRgbF(0.4f, 0.85f, 0.45f);
}

void setColour(QLabel* label, const QColor& colour) {
    // The secondary colour is recognised by its value, so callers must pass exactly
    // Theme::secondaryText() to get the one that follows the palette.
    const bool secondary = colour.isValid() && colour == Theme::secondaryText();
    if (auto* ink = qobject_cast<InkLabel*>(label)) {
        ink->setInk(secondary ? QColor() : colour, secondary);
        return;
    }
    if (!colour.isValid()) return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, secondary ? colour : Theme::legible(colour, p));
    label->setPalette(p);
}

QLabel* label(const QString& text, TextStyle style, const QColor& colour, bool semibold, QWidget* parent) {
    // The secondary colour follows the scheme when the palette changes.
    const bool secondary = colour.isValid() && colour == Theme::secondaryText();
    QLabel* l = nullptr;
    if (secondary) {
        l = new SecondaryLabel(text, parent);
    } else {
        auto* ink = new InkLabel(text, parent);
        if (colour.isValid()) ink->setInk(colour);
        l = ink;
    }
    // QLabel would otherwise detect rich text by itself and interpret names that contain markup.
    l->setTextFormat(Qt::PlainText);
    QFont font = Theme::font(style);
    if (semibold) font.setWeight(QFont::DemiBold);
    l->setFont(font);
    return l;
}

QLabel* symbol(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedWidth(size + 2);
    l->setAlignment(Qt::AlignCenter);
    l->setProperty("symbol", name);
    // The colour is baked into the pixmap, so a new palette needs a new rendering. The captures
    // are copies because the parameters are gone by the time a later change arrives.
    followPalette(l, QStringLiteral("symbol"), [l, name, colour, size] {
        l->setPixmap(symbolIcon(name, Theme::legible(colour, l->palette())).pixmap(size, size));
    });
    return l;
}

QToolButton* symbolButton(const QString& name, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    followPalette(b, QStringLiteral("icon"),
                  [b, name] { b->setIcon(symbolIcon(name, Theme::secondaryText(inheritedPalette(b)))); });
    return b;
}

QWidget* valueRow(const QString& text, const QString& value, TextStyle style, QWidget* parent,
                  QLabel** valueLabel) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(label(text, style, Theme::secondaryText(), false, row));
    h->addStretch(1);
    QLabel* v = label(value, style, QColor(), true, row);
    v->setObjectName(QStringLiteral("value"));
    h->addWidget(v);
    // Hands out the inner label so that a caller can update the value without rebuilding the row;
    // it belongs to the row.
    if (valueLabel) *valueLabel = v;
    return row;
}

LoadBar::LoadBar(int height, bool track, QWidget* parent)
    : QWidget(parent), m_height(height), m_track(track) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LoadBar::setLoad(double ratio, const QColor& colour, double minimum, double opacity) {
    // Not a number and negative ratios become 0, and positive infinity becomes 1: loadRatio()
    // gives infinity for a circuit rated 0 A that holds power, and its bar must look full.
    if (!std::isfinite(ratio) || ratio < 0) ratio = std::isnan(ratio) || ratio < 0 ? 0 : 1;
    m_ratio = std::min(ratio, 1.0);
    m_colour = colour;
    m_minimum = minimum;
    m_opacity = opacity;
    update();
}

// The minimum applies even at ratio 0, and the bar's width caps it. With a minimum of 6, a ratio
// of 0.02 on a width of 100 gives 6, not 2; on a width of 4 it gives 4.
double LoadBar::fillWidth(double width) const {
    return std::min(width, std::max(m_minimum, width * m_ratio));
}

void LoadBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double radius = r.height() / 2;
    if (m_track) {
        QColor track = Theme::secondaryText(palette());
        track.setAlphaF(track.alphaF() * 0.25f);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(r, radius, radius);
    }
    const double w = fillWidth(r.width());
    if (w <= 0) return;
    QColor c = m_colour;
    // Scales the colour's own alpha, so a translucent colour stays translucent at opacity 1.
    c.setAlphaF(c.alphaF() * static_cast<float>(m_opacity));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(r.left(), r.top(), w, r.height()), radius, radius);
}

ClickRow::ClickRow(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // the position is checked: dragging off the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) {
        const auto call = onClick; // the call may replace this row
        call();
    }
    // Runs after the callback, so the row must still exist here. Rows removed through clear() do,
    // because deleteLater() waits for the event loop.
    QWidget::mouseReleaseEvent(event);
}

void clear(QBoxLayout* layout) {
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once, since the widget lives on until the event loop deletes it and would
            // show among the new rows.
            w->hide();
            w->deleteLater();
        } else if (auto* box = qobject_cast<QBoxLayout*>(item->layout())) {
            clear(box);
        }
        delete item; // a nested layout is its own item
    }
}

// The owner must not have a layout yet, because a widget accepts only one. The fold and the body
// belong to the owner's widget tree and go with it, so callers don't delete them.
Section addSection(QWidget* owner, const QString& title, const QString& symbol, const QColor& tint,
                   const QString& key, FoldStates* folds, int spacing) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* fold = new FoldPanel(title, symbol, tint, key, owner, folds);
    auto* content = new QWidget(fold);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(spacing);
    fold->setContent(content);
    outer->addWidget(fold);
    return {fold, body};
}

} // namespace zr::panel
