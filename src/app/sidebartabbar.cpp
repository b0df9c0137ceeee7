/*
 * Draws a bar of tab buttons arranged in a grid that adapts to the bar's width. The bar holds the
 * selection: a click on a button goes through setSelection, which updates the buttons and then
 * emits the signal. One grid calculation serves both the height the bar asks for and the placing
 * of the buttons, so the two agree. Each button paints its own symbol and title, in a font size
 * chosen for its width.
 */
#include "app/sidebartabbar.h"

#include "app/symbols.h"
#include "app/theme.h"

#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace zr {

namespace {

// The bar's own fill: the panel colour over the sidebar.
constexpr float kBarOpacity = 0.6f;

} // namespace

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
    // The width ignores the title, since the bar sets the real width and labelFont shrinks the
    // text to suit it.
    return QSize(int(SidebarTabBar::kMinColumn), fm.height() + 12);
}

double SideTabButton::iconSide() const {
    return QFontMetrics(Theme::font(TextStyle::caption, font())).height() * 0.95;
}

// Starts from the callout size and goes down in quarter points until the widest of all the titles
// fits beside the icon.
QFont SideTabButton::labelFont() const {
    // The widest title in the selected weight decides, so that every button keeps one size and a
    // change of selection moves nothing. Worked out once for the buttons of one width and font.
    // (The sizes are kept, not the fonts: no font outlives the application.)
    static QHash<std::pair<QString, int>, double> fitted;
    // Both parts matter: a new font or a new width changes the size that fits.
    const std::pair<QString, int> key{font().key(), width()};
    QFont f = Theme::font(TextStyle::callout, font());
    f.setWeight(QFont::DemiBold);
    if (const auto it = fitted.constFind(key); it != fitted.constEnd()) {
        f.setPointSizeF(*it);
        return f;
    }
    if (fitted.size() >= 64) fitted.clear(); // widths seen while the window was resized
    const double room = width() - 2 * kPadding - iconSide() - kGap;
    // With a 13 point start the limit is 9.1, so the loop ends at 9.25 at the latest, as one more
    // step would give 9.0. With 8 points, 70 percent would be 5.6 and the limit of 6 applies.
    const double smallest = std::max(6.0, f.pointSizeF() * 0.7);
    while (f.pointSizeF() - 0.25 >= smallest) {
        const QFontMetricsF fm(f);
        double widest = 0;
        for (SideTab tab : allSideTabs())
            widest = std::max(widest, fm.horizontalAdvance(title(tab)));
        if (widest <= room) break;
        f.setPointSizeF(f.pointSizeF() - 0.25);
    }
    fitted.insert(key, f.pointSizeF());
    return f;
}

void SideTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color(m_tab);
    QColor fill = tint;
    QColor ink = tint;
    if (m_selected) {
        // The selected button is filled with the full tint, so its text is a nearly opaque black
        // instead of the tint.
        ink = QColor(0, 0, 0, int(0.85 * 255));
    } else {
        fill.setAlphaF(0.14f);
        // The tint as a text on its own pale fill, over the bar: darkened on a light bar.
        QColor bar = Theme::panel(palette());
        bar.setAlphaF(kBarOpacity);
        ink = Theme::legibleOn(tint, Theme::over(fill, Theme::over(bar, Theme::background(palette()))));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);

    QFont titleFont = labelFont();
    // The size was measured in DemiBold; an unselected title only gets lighter at that same size.
    titleFont.setWeight(m_selected ? QFont::DemiBold : QFont::Normal);
    const double icon = iconSide();
    // The whole title, always: the font above is chosen so that it fits.
    const double textWidth = QFontMetricsF(titleFont).horizontalAdvance(text());
    const double total = icon + kGap + textWidth;
    // Centres icon and title as one block, but never starts it left of the padding.
    const double x = std::max(kPadding, (width() - total) / 2);
    const double cy = height() / 2.0;
    paintSymbol(p, QRectF(x, cy - icon / 2, icon, icon), iconName(m_tab), ink);
    p.setFont(titleFont);
    p.setPen(ink);
    // The extra pixel leaves slack for rounding in the measured width.
    p.drawText(QRectF(x + icon + kGap, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());

    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        // Drawn inside the edge with a radius smaller by the same pixel, so the ring follows the
        // button's corners and is not clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}

// ---------------------------------------------------------------- SidebarTabBar

SidebarTabBar::SidebarTabBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (SideTab tab : allSideTabs()) {
        auto* b = new SideTabButton(tab, this);
        // Set directly on the button, so building the bar emits no signal.
        b->setSelected(tab == m_selection);
        connect(b, &QAbstractButton::clicked, this, [this, tab] { setSelection(tab); });
        m_buttons.append(b);
    }
}

// Choosing the current tab again does nothing and emits nothing. The selection and the buttons are
// updated before the signal, so a slot that queries the bar sees the new state.
void SidebarTabBar::setSelection(SideTab tab) {
    if (tab == m_selection) return;
    m_selection = tab;
    for (SideTabButton* b : m_buttons)
        b->setSelected(b->tab() == tab);
    emit selectionChanged(tab);
}

// Gives null when no button stands for the tab.
SideTabButton* SidebarTabBar::button(SideTab tab) const {
    for (SideTabButton* b : m_buttons)
        if (b->tab() == tab) return b;
    return nullptr;
}

SidebarTabBar::Grid SidebarTabBar::gridFor(double innerWidth, int items) {
    // n columns need n widths but only n - 1 gaps, hence the gap added to the inner width. With
    // columns of 80 and gaps of 10, for example, a width of 260 gives 270 / 90 = 3.
    const int fitting = int(std::floor((innerWidth + kSpacing) / (kMinColumn + kSpacing)));
    // At least one column, even for a very narrow bar or no items, which also keeps the divisions
    // by this count valid.
    const int columns = std::max(1, std::min(fitting, items));
    const double width = (innerWidth - (columns - 1) * kSpacing) / columns;
    // Under the minimum the column keeps its minimum width; over the maximum, room is left over,
    // which layoutButtons splits between the sides.
    return {columns, std::clamp(width, kMinColumn, kMaxColumn)};
}

int SidebarTabBar::rowHeight() const {
    return m_buttons.isEmpty() ? 0 : m_buttons.first()->sizeHint().height();
}

int SidebarTabBar::heightForWidth(int width) const {
    const Grid grid = gridFor(width - 2 * kMargin, int(m_buttons.size()));
    // Rounds up so that a partly filled last row counts: 7 buttons in 3 columns give (7 + 2) / 3 =
    // 3 rows.
    const int rows = (int(m_buttons.size()) + grid.columns - 1) / grid.columns;
    return 2 * kMargin + rows * rowHeight() + std::max(0, rows - 1) * kSpacing;
}

QSize SidebarTabBar::sizeHint() const {
    // Just wide enough for two columns side by side.
    const int w = int(2 * kMargin + 2 * kMinColumn + kSpacing);
    return QSize(w, heightForWidth(w));
}

QSize SidebarTabBar::minimumSizeHint() const {
    // One column is the narrowest grid, so the height here is that of all the buttons stacked.
    const int w = int(2 * kMargin + kMinColumn);
    return QSize(w, heightForWidth(w));
}

void SidebarTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void SidebarTabBar::layoutButtons() {
    const double inner = width() - 2 * kMargin;
    const Grid grid = gridFor(inner, int(m_buttons.size()));
    const double gridWidth = grid.columns * grid.columnWidth + (grid.columns - 1) * kSpacing;
    // Centres the grid in the spare room; a grid wider than the bar's inside starts at the margin
    // instead of left of it.
    const double left = kMargin + std::max(0.0, (inner - gridWidth) / 2);
    const int h = rowHeight();
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Fills row by row: with 3 columns, button 4 lands in row 1, column 1, counting from 0.
        const int row = i / grid.columns;
        const int column = i % grid.columns;
        const double x = left + column * (grid.columnWidth + kSpacing);
        // Each position is rounded from its exact value, so rounding errors do not add up along a
        // row.
        m_buttons[i]->setGeometry(
            QRect(int(std::round(x)), kMargin + row * (h + kSpacing), int(std::round(grid.columnWidth)), h));
    }
}

void SidebarTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::panel(palette());
    // SideTabButton mixes this same opacity into the background it picks its ink for, so a change
    // to the bar's fill here must be made there too.
    fill.setAlphaF(kBarOpacity);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
}

} // namespace zr
