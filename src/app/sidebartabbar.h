#pragma once

// The bar of the sidebar that switches between its four tabs: an adaptive grid of buttons, each
// column 64 to 140 points wide, wrapping onto more rows when the sidebar is narrow. The four sit
// on one row from 271 points; in narrow columns the labels take a smaller font rather than being cut.

#include "app/sidetab.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace zr {

class SideTabButton : public QAbstractButton {
    Q_OBJECT
public:
    SideTabButton(SideTab tab, QWidget* parent = nullptr);
    SideTab tab() const { return m_tab; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

    // The label's font at the button's present width: the same for every button of a bar.
    QFont labelFont() const;
    // The side of the icon, the gap after it and the padding on each side of icon and label.
    double iconSide() const;
    static constexpr double kGap = 4;
    static constexpr double kPadding = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SideTab m_tab;
    bool m_selected = false;
};

class SidebarTabBar : public QWidget {
    Q_OBJECT
public:
    explicit SidebarTabBar(QWidget* parent = nullptr);

    SideTab selection() const { return m_selection; }
    void setSelection(SideTab tab);
    SideTabButton* button(SideTab tab) const;

    // The grid of `items` buttons for an inner width: the number of columns and their width. There
    // are never more columns than buttons, so a wide bar widens its buttons (up to the maximum,
    // then centres them) rather than leaving empty columns.
    struct Grid {
        int columns;
        double columnWidth;
    };
    static Grid gridFor(double innerWidth, int items);

    static constexpr int kMargin = 3;
    static constexpr int kSpacing = 3;
    static constexpr double kMinColumn = 64;
    static constexpr double kMaxColumn = 140;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selectionChanged(zr::SideTab tab);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutButtons();
    int rowHeight() const;

    SideTab m_selection = SideTab::library;
    QList<SideTabButton*> m_buttons;
};

} // namespace zr
