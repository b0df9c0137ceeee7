#include "app/panel.h"

#include "app/theme.h"

#include <QPainter>
#include <QPainterPath>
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
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor outline = Theme::separator(palette());
    outline.setAlphaF(0.55f);
    p.setPen(QPen(outline, 1));
    p.setBrush(Theme::panel(palette()));
    p.drawRoundedRect(r, kRadius, kRadius);
}

} // namespace zr
