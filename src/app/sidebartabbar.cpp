#include "app/sidebartabbar.h"

#include "app/symbols.h"
#include "app/theme.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace zr {

// ---------------------------------------------------------------- SideTabButton

SideTabButton::SideTabButton(SideTab tab, QWidget* parent) : QAbstractButton(parent), m_tab(tab) {
    setText(title(tab));
    setObjectName(rawValue(tab));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SideTabButton::setSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

QSize SideTabButton::sizeHint() const {
    QFont f = Theme::font(TextStyle::callout, font());
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    return QSize(int(SidebarTabBar::kMinColumn), fm.height() + 12);
}

void SideTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color(m_tab);
    QColor fill = tint;
    QColor ink = tint;
    if (m_selected) {
        ink = QColor(0, 0, 0, int(0.85 * 255));
    } else {
        fill.setAlphaF(0.14f);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);

    QFont titleFont = Theme::font(TextStyle::callout, font());
    titleFont.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    const QFont iconFont = Theme::font(TextStyle::caption, font());
    const double iconSide = QFontMetrics(iconFont).height() * 0.95;
    const double gap = 5;
    const double available = width() - 8 - iconSide - gap;

    // one line, shrinking to 80 % of its size before it is cut
    QFontMetricsF fm(titleFont);
    const double full = fm.horizontalAdvance(text());
    if (full > available && available > 0) {
        const double factor = std::max(0.8, available / full);
        titleFont.setPointSizeF(titleFont.pointSizeF() * factor);
        fm = QFontMetricsF(titleFont);
    }
    const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max(0.0, available));
    const double textWidth = fm.horizontalAdvance(shown);
    const double total = iconSide + gap + textWidth;
    const double x = (width() - total) / 2;
    const double cy = height() / 2.0;
    paintSymbol(p, QRectF(x, cy - iconSide / 2, iconSide, iconSide), iconName(m_tab), ink);
    p.setFont(titleFont);
    p.setPen(ink);
    p.drawText(QRectF(x + iconSide + gap, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
               shown);

    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}

// ---------------------------------------------------------------- SidebarTabBar

SidebarTabBar::SidebarTabBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (SideTab tab : allSideTabs()) {
        auto* b = new SideTabButton(tab, this);
        b->setSelected(tab == m_selection);
        connect(b, &QAbstractButton::clicked, this, [this, tab] { setSelection(tab); });
        m_buttons.append(b);
    }
}

void SidebarTabBar::setSelection(SideTab tab) {
    if (tab == m_selection) return;
    m_selection = tab;
    for (SideTabButton* b : m_buttons)
        b->setSelected(b->tab() == tab);
    emit selectionChanged(tab);
}

SideTabButton* SidebarTabBar::button(SideTab tab) const {
    for (SideTabButton* b : m_buttons)
        if (b->tab() == tab) return b;
    return nullptr;
}

SidebarTabBar::Grid SidebarTabBar::gridFor(double innerWidth) {
    const int columns = std::max(1, int(std::floor((innerWidth + kSpacing) / (kMinColumn + kSpacing))));
    const double width = (innerWidth - (columns - 1) * kSpacing) / columns;
    return {columns, std::clamp(width, kMinColumn, kMaxColumn)};
}

int SidebarTabBar::rowHeight() const {
    return m_buttons.isEmpty() ? 0 : m_buttons.first()->sizeHint().height();
}

int SidebarTabBar::heightForWidth(int width) const {
    const Grid grid = gridFor(width - 2 * kMargin);
    const int rows = (int(m_buttons.size()) + grid.columns - 1) / grid.columns;
    return 2 * kMargin + rows * rowHeight() + std::max(0, rows - 1) * kSpacing;
}

QSize SidebarTabBar::sizeHint() const {
    const int w = int(2 * kMargin + 2 * kMinColumn + kSpacing);
    return QSize(w, heightForWidth(w));
}

QSize SidebarTabBar::minimumSizeHint() const {
    const int w = int(2 * kMargin + kMinColumn);
    return QSize(w, heightForWidth(w));
}

void SidebarTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void SidebarTabBar::layoutButtons() {
    const double inner = width() - 2 * kMargin;
    const Grid grid = gridFor(inner);
    const double gridWidth = grid.columns * grid.columnWidth + (grid.columns - 1) * kSpacing;
    const double left = kMargin + std::max(0.0, (inner - gridWidth) / 2);
    const int h = rowHeight();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const int row = i / grid.columns;
        const int column = i % grid.columns;
        const double x = left + column * (grid.columnWidth + kSpacing);
        m_buttons[i]->setGeometry(
            QRect(int(std::round(x)), kMargin + row * (h + kSpacing), int(std::round(grid.columnWidth)), h));
    }
}

void SidebarTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::panel(palette());
    fill.setAlphaF(0.6f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace zr
