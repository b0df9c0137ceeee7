#pragma once

// The side section of the current rack in the main area, in a scroll area. A click on a device
// selects it and shows the inspector; the arrow keys do nothing here.

#include "elevation/metrics.h"

#include <QScrollArea>

namespace zr {

class EditorController;
class SideView;

class SidePane : public QScrollArea {
    Q_OBJECT
public:
    explicit SidePane(EditorController* controller, QWidget* parent = nullptr);

    SideView* sideView() const { return m_view; }
    // Shows the current rack at the scale for `available`, once the pane is on screen.
    void refresh(QSizeF available);

protected:
    void showEvent(QShowEvent* event) override;

private:
    EditorController* m_controller;
    SideView* m_view;
    QSizeF m_available;
    bool m_stale = true;
};

} // namespace zr
