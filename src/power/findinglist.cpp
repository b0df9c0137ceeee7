/*
 * Paints findings as a column of wrapped rows and measures each text once per width. setFindings
 * replaces the rows; tops() turns their cached heights into offsets for one width, and sizing,
 * painting and hit testing read those offsets. A change to the rows, the spacing or the fonts has
 * to set m_topsWidth back to -1, or all three would work from stale positions. A left press
 * remembers its row, and a release on that same row passes the finding's device to onSelect.
 */
#include "power/findinglist.h"

#include "app/symbols.h"
#include "app/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace zr {

namespace {

constexpr int kMarkSize = 14;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QColor levelColour(Finding::Level level, const QPalette& palette) {
    switch (Finding::tint(level)) {
    case Finding::Tint::red: return Theme::legible(Theme::red(), palette);
    case Finding::Tint::orange: return Theme::legible(Theme::orange(), palette);
    default: return Theme::secondaryText(palette);
    }
}

// Leaves out the id, which makeFinding draws afresh for every finding: two runs of a check with
// the same outcome must compare equal here.
bool sameShown(const Finding& a, const Finding& b) {
    return a.level == b.level && a.title == b.title && a.detail == b.detail && a.device == b.device;
}

// The rectangle is practically endless in height, so the text wraps at the width and is not cut.
// An empty text counts as 0, not as one blank line, so a row without a detail is as tall as its
// title.
int textHeight(const QFont& font, const QString& text, int width) {
    if (text.isEmpty()) return 0;
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4), kTextFlags, text).height();
}

} // namespace

FindingList::FindingList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("findingList"));
    // Without tracking, Qt sends move events only while a button is down, and the cursor could not
    // change on hover.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts to ask heightForWidth(), since wrapping makes the height depend on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_titleFont = Theme::font(TextStyle::callout);
    m_titleFont.setWeight(QFont::DemiBold);
    m_detailFont = Theme::font(TextStyle::caption);
}

void FindingList::setFindings(const QList<Finding>& findings) {
    const bool same = static_cast<size_t>(findings.size()) == m_rows.size() &&
                      std::equal(m_rows.begin(), m_rows.end(), findings.begin(),
                                 [](const Row& row, const Finding& f) { return sameShown(row.finding, f); });
    // The early return also keeps m_pressed, so a refresh with the same content between press and
    // release does not lose the click.
    if (same) return;
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(findings.size()));
    for (qsizetype i = 0; i < findings.size(); ++i) {
        Row row{findings[i], {}};
        // A row whose texts did not change keeps its measures.
        if (static_cast<size_t>(i) < m_rows.size() && m_rows[static_cast<size_t>(i)].finding.title == findings[i].title &&
            m_rows[static_cast<size_t>(i)].finding.detail == findings[i].detail)
            row.heights = std::move(m_rows[static_cast<size_t>(i)].heights);
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    m_topsWidth = -1;
    // The remembered index could now point at a different finding, so a click begun before the
    // change is dropped.
    m_pressed = -1;
    updateGeometry();
    update();
}

void FindingList::setSpacing(int spacing) {
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    m_topsWidth = -1;
    updateGeometry();
    update();
}

// Returns the pair by value because a later call may clear or rehash the cache that holds it. The
// cache is mutable, so const callers such as sizeHint() can fill it.
std::pair<int, int> FindingList::textHeights(const Row& row, int textWidth) const {
    const auto found = row.heights.constFind(textWidth);
    if (found != row.heights.constEnd()) return *found;
    const std::pair<int, int> h{textHeight(m_titleFont, row.finding.title, textWidth),
                                textHeight(m_detailFont, row.finding.detail, textWidth)};
    // The test runs before the insertion, so up to nine widths are held and the tenth empties the
    // cache first.
    if (row.heights.size() > 8) row.heights.clear(); // a few widths at a time: those of the sidebar
    row.heights.insert(textWidth, h);
    return h;
}

// The text gets what the mark column and the gap leave: a width of 200 gives 200 - 16 - 6 = 178.
// The row is at least as tall as its mark.
int FindingList::rowHeight(const Row& row, int width) const {
    const auto [title, detail] = textHeights(row, width - kMarkWidth - kGap);
    return std::max(kMarkSize, title + detail);
}

// Rows 30 and 14 high with a spacing of 6 give 0, 36 and the total 50. The reference points to the
// shared m_tops, which a call with another width rebuilds, so don't hold it across such a call.
const std::vector<int>& FindingList::tops(int width) const {
    if (m_topsWidth == width) return m_tops;
    m_tops.clear();
    m_tops.reserve(m_rows.size() + 1);
    int y = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0) y += m_spacing;
        m_tops.push_back(y);
        y += rowHeight(m_rows[i], width);
    }
    m_tops.push_back(y);
    m_topsWidth = width;
    return m_tops;
}

// Without rows tops() still holds one entry, 0, so back() is valid.
int FindingList::heightForWidth(int width) const {
    return tops(width).back();
}

QSize FindingList::sizeHint() const {
    // A widget narrower than 200 is measured as if it were 200 wide, which keeps a narrow starting
    // width from asking for a very tall column.
    const int width = std::max(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize FindingList::minimumSizeHint() const {
    return {kMarkWidth + kGap + 40, m_rows.empty() ? 0 : kMarkSize};
}

// An index out of range gives an empty rectangle, which contains no point.
QRect FindingList::rowRect(qsizetype row) const {
    if (row < 0 || row >= count()) return {};
    const std::vector<int>& t = tops(width());
    const size_t i = static_cast<size_t>(row);
    return QRect(0, t[i], width(), rowHeight(m_rows[i], width()));
}

qsizetype FindingList::rowAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= width() || m_rows.empty()) return -1;
    const std::vector<int>& t = tops(width());
    // Searches the row tops without the final total. With tops 0 and 36 and a first row 30 high, y
    // = 33 finds row 0, but its rectangle ends at 29, so the point lies in the gap and the result
    // is -1. The same check rejects points below the last row.
    const auto after = std::upper_bound(t.begin(), t.end() - 1, point.y());
    if (after == t.begin()) return -1;
    const qsizetype row = (after - t.begin()) - 1;
    return rowRect(row).contains(point) ? row : -1;
}

void FindingList::paintEvent(QPaintEvent* event) {
    if (m_rows.empty()) return;
    QPainter p(this);
    const std::vector<int>& t = tops(width());
    const QRect exposed = event->rect();
    const int textLeft = kMarkWidth + kGap;
    const int textWidth = width() - textLeft;
    const QColor text = palette().color(QPalette::WindowText);
    const QColor secondary = Theme::secondaryText(palette());
    // The first row that reaches into the exposed band, then on until one starts below it.
    auto first = std::upper_bound(t.begin(), t.end() - 1, exposed.top());
    // Steps back from the first top below the band's upper edge to the row before it, which may
    // reach into the band.
    size_t i = first == t.begin() ? 0 : static_cast<size_t>((first - t.begin()) - 1);
    // QRect::bottom() is the last line inside the rectangle, hence <= and not <.
    for (; i < m_rows.size() && t[i] <= exposed.bottom(); ++i) {
        const Row& row = m_rows[i];
        const auto [title, detail] = textHeights(row, textWidth);
        const QPixmap mark = symbolIcon(Finding::symbol(row.finding.level), levelColour(row.finding.level, palette()))
                                 .pixmap(kMarkSize, kMarkSize);
        p.drawPixmap(QRect((kMarkWidth - kMarkSize) / 2, t[i], kMarkSize, kMarkSize), mark);
        p.setPen(text);
        p.setFont(m_titleFont);
        p.drawText(QRect(textLeft, t[i], textWidth, title), kTextFlags, row.finding.title);
        p.setPen(secondary);
        p.setFont(m_detailFont);
        p.drawText(QRect(textLeft, t[i] + title, textWidth, detail), kTextFlags, row.finding.detail);
    }
}

void FindingList::mouseMoveEvent(QMouseEvent* event) {
    const qsizetype row = rowAt(event->position().toPoint());
    const bool link = row >= 0 && finding(row).device.has_value();
    // Sets the cursor only when it has to change, not on every move.
    if ((cursor().shape() == Qt::PointingHandCursor) != link) setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void FindingList::mousePressEvent(QMouseEvent* event) {
    // Another button, or a press outside the rows, stores -1, which no release can match.
    m_pressed = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    QWidget::mousePressEvent(event);
}

void FindingList::mouseReleaseEvent(QMouseEvent* event) {
    const qsizetype row = rowAt(event->position().toPoint());
    const qsizetype pressed = m_pressed;
    // Cleared before the callback runs, so each press selects at most once.
    m_pressed = -1;
    // The device is copied out of its row, so it stays valid if the callback replaces m_rows. A
    // finding without a device does nothing.
    if (event->button() == Qt::LeftButton && row >= 0 && row == pressed && onSelect)
        if (const auto device = finding(row).device) {
            const auto call = onSelect; // the call may change the findings
            call(*device);
        }
    QWidget::mouseReleaseEvent(event);
}

void FindingList::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

void FindingList::changeEvent(QEvent* event) {
    // New fonts change the heights, so both fonts are rebuilt and every measure is dropped.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_titleFont = Theme::font(TextStyle::callout);
        m_titleFont.setWeight(QFont::DemiBold);
        m_detailFont = Theme::font(TextStyle::caption);
        forgetSizes();
    }
    // Colours are read while painting and affect no measure, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
    QWidget::changeEvent(event);
}

// Both levels have to go: the offsets in m_tops are sums of the heights cached in the rows.
void FindingList::forgetSizes() {
    for (Row& row : m_rows) row.heights.clear();
    m_topsWidth = -1;
    updateGeometry();
    update();
}

} // namespace zr
