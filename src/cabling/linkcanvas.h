#pragma once

// The synoptic canvas on screen: it paints its LinkDiagram at the window's zoom and turns the
// pointer into the diagram's callbacks (select, Shift-click, marquee, box drags with snapping,
// wires traced from a port, zone moves and resizes, the two context menus). It never changes the
// rack: the host does, and gives the canvas its new diagram.

#include "app/drawstyle.h"
#include "cabling/linkdiagram.h"

#include <QWidget>

class QMenu;

namespace zr {

class AppSettings;

class LinkCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LinkCanvas(QWidget* parent = nullptr);

    const LinkDiagram& diagram() const { return m_diagram; }
    void setDiagram(const LinkDiagram& diagram);
    const LinkDiagramState& state() const { return m_state; }
    // The layout as drawn now (with the boxes being dragged).
    const LinkLayout& layout() const { return m_layout; }
    // The still cables' picture of a box drag in progress.
    bool hasCableLayer() const { return m_cables.has_value(); }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    const DrawStyle& drawStyle() const { return m_style; }
    void setDrawStyle(const DrawStyle& style);
    void followSettings(AppSettings& settings, ColorScheme fallback);

    // The canvas point of a widget position, and back.
    QPointF toCanvas(QPointF widget) const { return widget / m_zoom; }
    QPoint toWidget(QPointF canvas) const { return (canvas * m_zoom).toPoint(); }
    // The context menu at a canvas point, or nullptr when the target has none.
    QMenu* menuAt(QPointF canvasPoint, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Press {
        bool active = false;
        Diagram::Hit hit;
        QPointF at;
        bool moved = false;
    };
    void relayout();
    void step(QPointF at);
    void keepCables(const QSet<QUuid>& moving);
    const SynoptiqueZone* zone(const QUuid& id) const;

    LinkDiagram m_diagram;
    LinkDiagramState m_state;
    LinkLayout m_base;   // every box at its stored or automatic place
    LinkLayout m_layout; // as drawn
    int m_rows = 1;
    double m_zoom = 1;
    DrawStyle m_style = DrawStyle::dark();
    Press m_press;
    std::optional<Diagram::CableLayer> m_cables; // while boxes are dragged
};

} // namespace zr
