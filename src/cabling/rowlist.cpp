/*
 * Keeps the key order, the row widgets built so far and a change stamp in step. New keys raise the
 * stamp, and a row whose own stamp lags goes through the refresh callback when it is next needed.
 * Show, resize and scroll events all end in place(), which turns the visible area into a range of
 * positions and builds or updates those rows. A row's top is its position times the pitch, so the
 * common row height has to be measured before anything is placed.
 */
#include "cabling/rowlist.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace zr {

RowList::RowList(Make make, Refresh refresh, int spacing, QWidget* parent)
    : QWidget(parent), m_make(std::move(make)), m_refresh(std::move(refresh)), m_spacing(spacing) {
    // The hint is the exact height of the rows, so a layout must neither stretch nor squeeze the
    // list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RowList::setKeys(const QList<QUuid>& keys) {
    const int before = int(m_keys.size());
    m_keys = keys;
    m_positions.clear();
    m_positions.reserve(keys.size());
    for (int i = 0; i < int(keys.size()); ++i)
        m_positions.insert(keys[i], i);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (m_positions.contains(it.key())) {
            ++it;
            continue;
        }
        // Its own button may be what removed it: it goes at the next turn of the loop.
        it->widget->hide();
        it->widget->deleteLater();
        it = m_rows.erase(it);
    }
    // Marks every kept row as out of date, even when the keys are the same. It has to come before
    // place(), which refreshes only rows whose stamp differs.
    ++m_stamp;
    // A row that moved goes to its new place at once (its values follow when it is on screen), so
    // that no two rows ever show at one place and a field being typed in keeps its focus.
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        const int position = m_positions.value(it.key());
        if (it->placedAt == position) continue;
        it->widget->setGeometry(0, position * pitch(), width(), rowHeight());
        it->placedAt = position;
        it->placedWidth = width();
    }
    if (int(keys.size()) != before) updateGeometry();
    place();
}

QWidget* RowList::row(const QUuid& key) {
    const auto at = m_positions.constFind(key);
    if (at == m_positions.constEnd()) return nullptr;
    Built& built = ensure(key);
    bringUpToDate(built, *at);
    return built.widget;
}

// The reference points into m_rows, so it must not be kept across the insertion or removal of
// another row.
RowList::Built& RowList::ensure(const QUuid& key) {
    Built& built = m_rows[key];
    if (!built.widget) {
        built.widget = m_make(key, this);
        // Hidden explicitly, so that showing the list does not reveal the row before
        // bringUpToDate() has filled and placed it.
        built.widget->hide();
        // The height a layout would give it: its hint, within its own bounds.
        const QWidget* w = built.widget;
        // A hint of 30 on a row fixed at 44 counts as 44. The tallest row built sets the height
        // for all.
        const int height = std::clamp(w->sizeHint().height(), w->minimumHeight(), w->maximumHeight());
        m_rowHeight = std::max(m_rowHeight, height);
        m_rowWidth = std::max(m_rowWidth, built.widget->sizeHint().width());
    }
    return built;
}

// Values and geometry are checked apart: scrolling over current rows does neither job again, while
// a new width moves a row without refreshing it. Showing comes last, so a row appears filled and
// in place.
void RowList::bringUpToDate(Built& built, int position) {
    if (built.stamp != m_stamp) {
        m_refresh(built.widget, position);
        built.stamp = m_stamp;
    }
    const int w = width();
    if (built.placedAt != position || built.placedWidth != w) {
        built.widget->setGeometry(0, position * pitch(), w, rowHeight());
        built.placedAt = position;
        built.placedWidth = w;
    }
    if (built.widget->isHidden()) built.widget->show();
}

int RowList::rowHeight() {
    // The first row is built just to be measured, which lets the list report its full height
    // before any row is on screen.
    if (m_rowHeight == 0 && !m_keys.isEmpty()) ensure(m_keys.front());
    return m_rowHeight;
}

QSize RowList::sizeHint() const {
    auto* self = const_cast<RowList*>(this);
    const int n = int(m_keys.size());
    // There is one gap fewer than rows: 3 rows of 40 with a spacing of 4 give 3 * 44 - 4 = 128.
    // This also runs before m_rowWidth is read, as it may build the row that sets it.
    const int height = n == 0 ? 0 : n * self->pitch() - m_spacing;
    return QSize(m_rowWidth, height);
}

QSize RowList::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void RowList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchScrolling();
    place();
}

void RowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Hidden rows are left alone: their placedWidth no longer matches, so they take the new width
    // when next brought up.
    if (event->size().width() != event->oldSize().width())
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
            if (!it->widget->isHidden()) bringUpToDate(*it, m_positions.value(it.key()));
    place();
}

void RowList::watchScrolling() {
    // The pointer clears itself if the scroll area is deleted, and the next show then searches
    // again.
    if (m_scroll) return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            m_scroll = scroll;
            connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowList::place);
            return;
        }
    }
}

QRect RowList::onScreen() const {
    if (!isVisible()) return {};
    QRect r = rect();
    QPoint offset(0, 0);
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        // Each ancestor's rectangle is brought into the list's own coordinates and clips the
        // result. A list at y = -500 in a viewport 400 high is visible from 500 to 899.
        r &= w->parentWidget()->rect().translated(-offset);
    }
    return r;
}

void RowList::place() {
    if (m_keys.isEmpty() || width() <= 0) return;
    // A hidden list gives an empty rectangle whose width stays 0 here, so the extra height builds
    // nothing.
    const QRect ahead = onScreen().adjusted(0, -kAhead, 0, kAhead);
    if (!ahead.isEmpty()) {
        const int step = std::max(1, pitch());
        // With a pitch of 44 and 500 to 899 visible, the range ahead is 200 to 1199, which gives
        // positions 4 to 27.
        const int first = std::clamp(ahead.top() / step, 0, int(m_keys.size()) - 1);
        const int last = std::clamp(ahead.bottom() / step, 0, int(m_keys.size()) - 1);
        for (int i = first; i <= last; ++i)
            bringUpToDate(ensure(m_keys[i]), i);
    }
    // The row being typed in follows every change, wherever it is.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        // The focus is usually on a field deep inside a row, so the walk climbs to the list's
        // direct child.
        if (w->parentWidget() != this) continue;
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
            if (it->widget == w) bringUpToDate(*it, m_positions.value(it.key()));
        break;
    }
}

} // namespace zr
