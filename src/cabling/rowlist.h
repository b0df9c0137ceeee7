#pragma once

// A long list of editable rows of one height, keyed by identifier, that builds and refreshes only
// what is on screen. Used by the "Câbles" and "Réseau IP" tables.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class QScrollArea;

namespace zr {

// The rows are placed by the list itself, one under the other, `spacing` apart. A row is built
// only once it comes near the part of the list on screen (or is asked for by `row`), and is kept
// from then on, so that a field being typed in keeps its focus and its text. When the list is
// given new values (`setKeys`), only the rows on screen, and the one holding the focus, are
// refreshed at once; the others are refreshed when they come into view or are asked for. Inside a
// scroll area, scrolling brings the rows in. No layout is involved: showing a row never lays its
// parents out again.
class RowList : public QWidget {
    Q_OBJECT
public:
    // Builds the row of a key, a child of `parent`.
    using Make = std::function<QWidget*(const QUuid& key, QWidget* parent)>;
    // Shows the current values in a row, the `position`-th of the list (from 0).
    using Refresh = std::function<void(QWidget* row, int position)>;
    // How far beyond the part on screen rows are built and refreshed ahead, above and below.
    static constexpr int kAhead = 300;

    RowList(Make make, Refresh refresh, int spacing, QWidget* parent = nullptr);

    // The rows, in order (keys are distinct). Rows whose key has gone are deleted; every row's values
    // are taken as changed.
    void setKeys(const QList<QUuid>& keys);
    const QList<QUuid>& keys() const { return m_keys; }
    // The row of a key, built and refreshed now if needed; null when the key is not listed.
    QWidget* row(const QUuid& key);
    // The rows built so far.
    int builtCount() const { return int(m_rows.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Built {
        QWidget* widget = nullptr;
        int placedAt = -1;   // the position its geometry was set for
        int placedWidth = -1;
        int stamp = -1;      // the values it shows (m_stamp when current)
    };

    // Builds, refreshes and places the rows near the part on screen, and the one with the focus.
    void place();
    Built& ensure(const QUuid& key);
    void bringUpToDate(Built& built, int position);
    int rowHeight();
    int pitch() { return rowHeight() + m_spacing; }
    QRect onScreen() const;
    void watchScrolling();

    Make m_make;
    Refresh m_refresh;
    int m_spacing;
    QList<QUuid> m_keys;
    QHash<QUuid, int> m_positions;
    QHash<QUuid, Built> m_rows;
    int m_stamp = 0;
    int m_rowHeight = 0;
    int m_rowWidth = 0;
    QPointer<QScrollArea> m_scroll;
};

} // namespace zr
