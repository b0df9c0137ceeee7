#pragma once

// The synoptic canvas on screen: it paints its LinkDiagram at the window's zoom and turns the
// pointer into the diagram's callbacks (select, Shift-click, marquee, box drags with snapping,
// wires traced from a port, zone moves and resizes, the two context menus). It never changes the
// rack: the host does, and gives the canvas its new diagram.
//
// What does not move is kept as a picture of the part of the canvas on screen, at the zoom and the
// screen's pixel ratio: a frame is that picture and what a gesture moves drawn over it. The picture
// keeps beside it the zones and cables under its boxes, so that boxes and rows are drawn again over
// them alone. It is drawn again where something changed (the moving boxes and
// their cables when a drag starts or ends, the boxes a drop places, the old and the new selection,
// a zone that moves, the strips a scroll uncovers), and whole when the diagram, the zoom or the
// style changes. Once the canvas rests, the picture reaches a little above and below what is shown
// and a spare one is drawn in the other state of the cables (all lit, or dimmed but the
// selection's), which a first selection or its clearing takes up, and another in the other state
// of the port rows (all dimmed as by a pending port, or all bright), which a pending port or its
// giving up takes up, drawing again only the rows the port lights. What lies beyond the screen is
// drawn on a thread of the canvas's own, at rest and ahead of a scroll that goes on, so that the
// scroll's steps find it drawn; the picture takes it up when nothing changed meanwhile. A zoom step
// shows the picture scaled until the zoom rests.

#include "app/drawstyle.h"
#include "cabling/linkdiagram.h"

#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>

class QMenu;

namespace zr {

class AppSettings;

class LinkCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LinkCanvas(QWidget* parent = nullptr);
    ~LinkCanvas() override;

    const LinkDiagram& diagram() const { return m_diagram; }
    void setDiagram(const LinkDiagram& diagram);
    const LinkDiagramState& state() const { return m_state; }
    // The layout as drawn now (with the boxes being dragged).
    const LinkLayout& layout() const { return m_layout; }
    // The devices the still picture leaves out, drawn live at every frame: those of a box drag.
    QSet<QUuid> drawnLive() const { return m_still ? m_still->moving : QSet<QUuid>(); }
    // Whether frames come from the still picture (on by default); off, every frame is drawn whole.
    void setKeepsPicture(bool keeps);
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

    // How long the canvas must rest before it prepares what a click or a scroll step will want.
    static constexpr int restDelay() { return kRestDelay; }
    // Whether the picture of the other state of the cables is kept.
    bool keepsSpare() const { return m_spare && m_spare->generation == m_generation; }
    // Whether the picture of the other state of the port rows is kept (every row dimmed, as a
    // pending port dims those it does not light, or every row bright).
    bool keepsRowsSpare() const { return m_rowsSpare && m_rowsSpare->generation == m_generation; }
    // Whether the canvas shows the picture of the zoom it left, scaled, until the zoom rests.
    bool showsScaled() const { return m_scaled.has_value(); }
    static constexpr int sharpDelay() { return kSharpDelay; }
    // The widget's rectangle the kept picture covers (empty without one), and whether a part of it
    // beyond the screen is being drawn on the canvas's thread.
    QRect pictureArea() const { return m_still ? m_still->area : QRect(); }
    bool drawsAhead() const { return bool(m_ahead); }
    // How far the picture reaches beyond the screen, above and below, once drawn ahead.
    static constexpr int aheadReach() { return kAheadMargin; }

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
    // Lays the boxes at rest out again; the rows are kept when `sameRows`.
    void rebase(bool sameRows = false);
    void relayout();
    void step(QPointF at);
    const SynoptiqueZone* zone(const QUuid& id) const;
    // Brings the still picture up to date over `needed` (widget pixels); false when the frame is
    // better drawn whole (a picture too large, nothing on screen).
    bool refreshStill(const QRect& needed);
    QRect toWidgetRect(const QRectF& canvas) const;

    struct Still {
        QImage image;                 // opaque, at the screen's pixel ratio
        QImage under;                 // the same without the boxes and rows: background, zones, cables
        QRect area;                   // the widget's rectangle it covers
        double ratio = 1;             // the pixel ratio it was drawn at
        quint64 generation = 0;       // the scene it shows
        QSet<QUuid> moving;           // the devices left out
        std::optional<PortRef> active; // the port whose signal the rows show
        bool dimRows = false;          // with no active port, every row dimmed
        QList<QRectF> zones;          // the zones' frames as drawn
        LinkLayout layout;            // the layout it was drawn from
        QList<QRectF> dirty;          // canvas rectangles to draw again
        bool dim = false;             // the cables dimmed but the selection's
    };
    // Brings a picture up to date for a diagram on a layout over `area` (widget pixels), drawing
    // it whole when it is absent or of another scene; false when it cannot be kept.
    bool bringUpToDate(std::optional<Still>& still, const LinkDiagram& d, const LinkLayout& layout, const QRect& area,
                       double ratio, const QSet<QUuid>& moving, const std::optional<PortRef>& active,
                       bool dimRows = false);
    // Whether a picture's rows are dimmed as a pending port dims them.
    bool rowsDimmed(const Still& still) const;
    // Whether the rows' spare is the picture shown in the other state of the rows.
    bool rowsSpareReady() const;
    // The widget's rectangle a picture covers around what is shown, within the pixels it may take,
    // reaching `above` and `below` beyond it.
    QRect widened(const QRect& shown, double ratio, int above = kRestMargin, int below = kRestMargin) const;
    // Draws the picture over `target` on the canvas's thread, from the one kept, when nothing stands
    // in the way (a gesture, a part waiting to be drawn again, a drawing already under way).
    void drawAhead(const QRect& target);
    // Where a scroll that goes on wants the picture: far ahead in its direction.
    void reachAhead(const QRect& shown);
    struct Ahead {
        QImage image, under;
        QRect from, area;
        quint64 generation = 0, revision = 0;
        double ratio = 1;
        std::atomic<bool> done = false; // set by the thread once it has drawn the picture
    };
    void takeAhead(std::shared_ptr<Ahead> ahead);
    // Once the canvas rests: the picture widened around what is shown, and the spare drawn.
    void prepareAtRest();
    static constexpr int kRestDelay = 150;  // ms
    static constexpr int kSharpDelay = 250; // ms
    // Draws the canvas sharp again after a zoom.
    void endScaled();
    static constexpr int kRestMargin = 240; // widget pixels
    static constexpr int kAheadMargin = 720; // widget pixels

    LinkDiagram m_diagram;
    LinkDiagramState m_state;
    LinkLayout m_base;   // every box at its stored or automatic place
    LinkLayout m_layout; // as drawn
    int m_rows = 1;
    double m_zoom = 1;
    DrawStyle m_style = DrawStyle::dark();
    Press m_press;
    std::optional<Still> m_still;
    // The picture of the other state of the cables (all bright, or dimmed but the selection's), so
    // that a first selection or its clearing draws again only what the selection touches.
    std::optional<Still> m_spare;
    // The picture of the other state of the rows, in the same state of the cables: every row
    // dimmed, or every row bright while a port is pending. A pending port takes it up and draws
    // again only the rows it lights; giving the port up takes back the bright one.
    std::optional<Still> m_rowsSpare;
    QTimer m_rest;
    // The picture of the zoom the user left, shown scaled while the zoom changes.
    struct Scaled {
        QImage image;
        QRect area;
        double zoom = 1;
    };
    std::optional<Scaled> m_scaled;
    QTimer m_sharp;
    quint64 m_generation = 1; // bumped by whatever redraws the whole picture
    quint64 m_revision = 0;   // bumped by whatever changes the kept picture or what it should show
    quint64 m_paintedRevision = 0; // the revision the picture was last brought up to date at
    // The thread that draws beyond the screen, one picture at a time.
    QThreadPool m_painter;
    std::shared_ptr<Ahead> m_ahead; // the picture being drawn there, which the thread fills in
    int m_lastTop = 0; // of what was shown at the last frame, to tell a scroll's direction
    bool m_keepsPicture = true;
};

} // namespace zr
