#pragma once

// The front or rear elevation in the main area: the rack view in a scroll area, 8 points of padding
// around it, the annotation menu over its top-right corner. It takes dropped library models, the
// arrow keys (nudge) and Delete or Backspace (remove) while it has the focus, and hands the view's
// clicks, drags, renames and notes to the controller.

#include "elevation/metrics.h"

#include <QScrollArea>

namespace zr {

class AnnotateMenu;
class EditorController;
class RackView;

class ElevationPane : public QScrollArea {
    Q_OBJECT
public:
    ElevationPane(EditorController* controller, bool rear, QWidget* parent = nullptr);

    bool rear() const { return m_rear; }
    RackView* rackView() const { return m_view; }
    AnnotateMenu* annotateMenu() const { return m_annotate; }
    // The widget that takes drops: the view and its padding.
    QWidget* dropArea() const { return m_area; }
    const RackMetrics& metrics() const { return m_metrics; }

    // Shows the current state: the current rack at the scale for `available`, the selection, the
    // display switches. Only while the pane is on screen; it catches up when shown.
    void refresh(QSizeF available);
    // Only the selection changed: drawn again without laying the rack out again.
    void refreshSelection();

    static constexpr int kPadding = 8;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeMenu();
    bool takeDrop(QDropEvent* event);

    EditorController* m_controller;
    bool m_rear;
    QWidget* m_area;
    RackView* m_view;
    AnnotateMenu* m_annotate;
    RackMetrics m_metrics;
    QSizeF m_available;
    bool m_stale = true;
};

} // namespace zr
