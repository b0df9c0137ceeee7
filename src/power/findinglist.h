#pragma once

// The findings of a check drawn as one list: each row a level mark, a bold title and a secondary
// detail, both wrapped to the list's width. A rack of several hundred devices has as many findings:
// one widget that measures each row once per width and paints only the rows in view keeps the
// sidebar's layout as quick as for a few rows. A click on a row that concerns a device selects it.

#include "model/model.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <vector>

namespace zr {

class FindingList : public QWidget {
    Q_OBJECT
public:
    explicit FindingList(QWidget* parent = nullptr);

    // Nothing is measured again when the findings shown are the same.
    void setFindings(const QList<Finding>& findings);
    qsizetype count() const { return static_cast<qsizetype>(m_rows.size()); }
    const Finding& finding(qsizetype row) const { return m_rows[static_cast<size_t>(row)].finding; }
    // The row's place in the list's coordinates, at its current width.
    QRect rowRect(qsizetype row) const;
    // The row under `point`, or -1.
    qsizetype rowAt(const QPoint& point) const;

    std::function<void(const QUuid&)> onSelect;
    // The room between two rows.
    void setSpacing(int spacing);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kMarkWidth = 16;
    static constexpr int kGap = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Row {
        Finding finding;
        // Heights of the title and the detail per text width.
        mutable QHash<int, std::pair<int, int>> heights;
    };
    std::pair<int, int> textHeights(const Row& row, int textWidth) const;
    int rowHeight(const Row& row, int width) const;
    // The tops of the rows at `width`, with the total height last.
    const std::vector<int>& tops(int width) const;
    void forgetSizes();

    QFont m_titleFont, m_detailFont;
    std::vector<Row> m_rows;
    int m_spacing = 6;
    mutable int m_topsWidth = -1;
    mutable std::vector<int> m_tops;
    qsizetype m_pressed = -1;
};

} // namespace zr
