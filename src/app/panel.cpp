/*
 * Paints a rounded background in palette colours behind a padded vertical layout, and builds a
 * scroll area whose inner page callers fill.
 */
#include "app/panel.h"

#include "app/theme.h"
#include "app/wheelguard.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zr {

Panel::Panel(QWidget* content, QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_layout->setSpacing(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (content) m_layout->addWidget(content);
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel pen is centred on the path, so half a pixel is taken off each side: a width of
    // 100 runs from 0.5 to 99.5 and its stroke covers 0 to 100 unclipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor outline = Theme::separator(palette());
    outline.setAlphaF(0.55f);
    p.setPen(QPen(outline, 1));
    p.setBrush(Theme::panel(palette()));
    p.drawRoundedRect(r, kRadius, kRadius);
}

QWidget* scrollingPage(QWidget* owner) {
    // `owner` must not have a layout yet, as Qt refuses a second one.
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollPastFields(scroll);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    return page;
}

} // namespace zr
