#pragma once

// The main area of the project window, beside the sidebar: the toolbar (view tabs, undo and redo,
// zoom), the status line of the current rack, the content of the view tab, and the bar of display
// switches with the message line and the legend of the device groups. It shows the controller and
// calls it; it is refreshed in place when the project or the window state changes.

#include "editor/tab.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace zr {

class EditorController;
class SecondaryLabel;

class EditorMainArea : public QWidget {
    Q_OBJECT
public:
    explicit EditorMainArea(EditorController* controller, QWidget* parent = nullptr);

    // Puts the view of a tab in place of its page.
    void setPage(Tab tab, QWidget* page);
    QWidget* page(Tab tab) const { return m_pages.value(tab); }
    QStackedWidget* content() const { return m_content; }

    QAbstractButton* tabButton(Tab tab) const;
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }
    QToolButton* zoomOutButton() const { return m_zoomOut; }
    QToolButton* zoomInButton() const { return m_zoomIn; }
    QLabel* zoomLabel() const { return m_zoomLabel; }
    QLabel* rackName() const { return m_rackName; }
    QLabel* figureValue(int i) const { return m_values[i]; }
    QLabel* figureCaption(int i) const;
    QPushButton* exportButton() const { return m_export; }
    QWidget* overloadBadge() const { return m_overload; }
    QWidget* conflictBadge() const { return m_conflicts; }
    QCheckBox* namesSwitch() const { return m_names; }
    QCheckBox* groupColorsSwitch() const { return m_groupColors; }
    QCheckBox* unitNumbersSwitch() const { return m_unitNumbers; }
    QLabel* messageLabel() const;
    // The legend's entry of a group, or nullptr.
    QWidget* legendEntry(const QUuid& group) const { return m_legendEntries.value(group); }
    int legendCount() const { return int(m_legendEntries.size()); }

    // The size the current tab's view has to draw in.
    QSize contentSize() const;

signals:
    // The toolbar's "Export PDF": the window starts the PDF request of the result tab.
    void pdfRequested();
    void contentResized();
    void displaySwitchesChanged(bool names, bool groupColors, bool unitNumbers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildStatusLine();
    QWidget* buildOptionsBar();
    void refreshRack();
    void refreshUndo();
    void refreshTab();
    void refreshZoom();
    void refreshMessage();
    void refreshLegend();
    void refreshIcons();

    EditorController* m_controller;
    QButtonGroup* m_tabs = nullptr;
    void fitToolbar();
    QWidget* m_toolbar = nullptr;
    bool m_compactToolbar = false;
    bool m_fitting = false;
    QWidget* m_segments = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QLabel* m_rackName = nullptr;
    QList<QLabel*> m_values;
    QList<SecondaryLabel*> m_captions;
    QPushButton* m_export = nullptr;
    QWidget* m_overload = nullptr;
    QLabel* m_overloadCount = nullptr;
    QLabel* m_overloadIcon = nullptr;
    QWidget* m_conflicts = nullptr;
    QLabel* m_conflictCount = nullptr;
    QLabel* m_conflictIcon = nullptr;
    QStackedWidget* m_content = nullptr;
    QHash<Tab, QWidget*> m_pages;
    QCheckBox* m_names = nullptr;
    QCheckBox* m_groupColors = nullptr;
    QCheckBox* m_unitNumbers = nullptr;
    SecondaryLabel* m_message = nullptr;
    QHBoxLayout* m_legend = nullptr;
    QHash<QUuid, QWidget*> m_legendEntries;
};

} // namespace zr
