#pragma once

// The bar of the sidebar that switches between its four tabs: an adaptive grid of buttons, each
// column 84 to 140 points wide, wrapping onto more rows when the sidebar is narrow.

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

    // The grid for an inner width: the number of columns and their width.
    struct Grid {
        int columns;
        double columnWidth;
    };
    static Grid gridFor(double innerWidth);

    static constexpr int kMargin = 4;
    static constexpr int kSpacing = 4;
    static constexpr double kMinColumn = 84;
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
