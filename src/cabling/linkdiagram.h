#pragma once

// The synoptic canvas as a value: the rack drawn, the editor's selection, the pending port of a
// click wiring, the signal filter, the multiple selection and the callbacks of its gestures, with
// the view state of a gesture in progress. One paint function draws it on any device (the tab's
// widget, the PNG, the PDF page); without callbacks it is the read-only canvas of the exports.
// The gestures' rules are plain functions here too, so that the widget only routes the pointer.

#include "app/drawstyle.h"
#include "cabling/linklayout.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <functional>
#include <optional>

class QPainter;

namespace zr {

struct LinkDiagram {
    Rack rack;
    std::optional<QUuid> selection;
    std::optional<PortRef> pending;
    SignalSet signalSet = SignalSet::exported();
    bool allPorts = false;
    std::optional<QUuid> zoneSelection;
    QSet<QUuid> multi;

    std::function<void(const QUuid&)> onSelect;
    std::function<void(const PortRef&)> onPort;
    std::function<void(const PortRef&, const PortRef&)> onConnect;
    std::function<void(const QString&)> onWireError;
    std::function<void(const PortRef&)> onDisconnect;
    std::function<void(const std::optional<QUuid>&)> onZoneSelect;
    std::function<void(const QUuid&, const QRectF&)> onZoneFrame;
    std::function<void(const QSet<QUuid>&)> onMulti;
    std::function<void(const QHash<QUuid, QPointF>&)> onDevicesMove;
    std::function<void(const QUuid&)> onDeviceReset;

    // The read-only canvas of the exports: no selection, every callback absent, allPorts off.
    static LinkDiagram readOnly(const Rack& rack, SignalSet signalSet = SignalSet::exported());
};

// What a gesture in progress shows.
struct LinkDiagramState {
    struct ZoneDrag {
        QUuid id;
        QRectF frame;
    };
    struct Wire {
        PortRef from;
        QPointF to;
    };
    std::optional<ZoneDrag> zoneDrag;
    QHash<QUuid, QPointF> deviceDrag;
    std::optional<QRectF> marquee;
    std::optional<Wire> wire;
    std::optional<double> guideX;
    std::optional<double> guideY;
};

namespace Diagram {

// The layout drawn: the diagram's inputs with the boxes being dragged.
LinkLayout layout(const LinkDiagram& d, const LinkDiagramState& state = {});

// Which layer of the canvas a paint draws. The screen keeps the still layer as a picture and draws
// the live layer over it at every frame of a gesture; the exports draw everything.
struct Layer {
    enum class Kind {
        everything, // the whole canvas
        still,      // zones, and the cables, boxes and port rows that touch none of `moving`
        live,       // the cables, boxes and port rows of `moving`, the wire, the marquee, the guides
        stillUnder, // of the still layer, the zones and cables (what lies under the boxes)
        stillOver,  // of the still layer, the boxes and port rows: stillUnder then stillOver is still
    } kind = Kind::everything;
    QSet<QUuid> moving;
    // When not empty, only what touches one of these canvas rectangles is drawn (the pieces of a
    // picture drawn again under a clip made of them).
    QList<QRectF> within;
    // Every port row dimmed as a pending port dims those it does not light, with none pending.
    bool dimRows = false;

    static Layer still(const QSet<QUuid>& moving) { return Layer{Kind::still, moving, {}}; }
    static Layer live(const QSet<QUuid>& moving) { return Layer{Kind::live, moving, {}}; }
    static Layer stillUnder(const QSet<QUuid>& moving) { return Layer{Kind::stillUnder, moving, {}}; }
    static Layer stillOver(const QSet<QUuid>& moving) { return Layer{Kind::stillOver, moving, {}}; }
    // Whether the things of a device (or of a cable between two) are drawn.
    bool draws(const QUuid& device) const;
    bool draws(const QUuid& a, const QUuid& b) const;
};

// Draws zones, cables, boxes, port rows, the wire, the marquee and the guides, over whatever the
// painter's device holds (the caller lays the background). In canvas points. Only what lies in
// the painter's clip (or its device) is drawn.
void paint(QPainter& painter, const LinkDiagram& d, const LinkDiagramState& state, const LinkLayout& layout,
           const DrawStyle& style, const Layer& layer = {});

// The canvas rectangles the things of `devices` cover: their boxes, their port rows and their
// cables' curves with their pens, each curve as the boxes of its eight pieces.
QList<QRectF> areasOf(const LinkDiagram& d, const LinkLayout& layout, const QSet<QUuid>& devices);
// Whether a pending port (or the start of a wire) dims the rows: it is a port of the rack.
bool dimsRows(const LinkDiagram& d, const PortRef& active);
// The canvas rectangles of the port rows a pending port (or the start of a wire) leaves bright, itself
// among them, each row with the width of its box; nullopt when it dims no row (a port not drawn).
std::optional<QList<QRectF>> litRows(const LinkDiagram& d, const LinkLayout& layout, const PortRef& active);
// The canvas rectangle a zone drawn in `frame` may cover: its border, ring, handles and title.
QRectF zoneArea(const SynoptiqueZone& zone, const QRectF& frame);

// The frame of a port row (100 × 16), on the left or the right side of its box.
QRectF portRowRect(const QPointF& dot, const QRectF& box);
// The whole 12 × 12 square of a zone's corner handle i (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right).
QRectF handleRect(const QRectF& zone, int corner);
// Whether the selected zone shows its corner handles.
bool showsHandles(const LinkDiagram& d, const SynoptiqueZone& zone);
// The frame a zone is drawn at.
QRectF zoneFrame(const SynoptiqueZone& zone, const LinkLayout& layout, const LinkDiagramState& state);
// The frames the zones are drawn at, those of the layout with the zone being dragged.
QList<QRectF> zoneFrames(const LinkDiagram& d, const LinkLayout& layout, const LinkDiagramState& state);

// What lies under a point, top first: a port row, a box, a handle of the selected zone, a zone, or
// the background.
struct Hit {
    enum class Kind { background, port, box, handle, zone } kind = Kind::background;
    PortRef port;
    QUuid id;       // the box's device or the zone
    int corner = 0; // of a handle
};
Hit hitTest(const LinkDiagram& d, const LinkLayout& layout, const LinkDiagramState& state, const QPointF& at);
// The minimum drag distance of a press on each kind of target.
double dragThreshold(Hit::Kind kind);

// Where a wire dropped at `at` from `from` ends: a port strip under the point, else the best free
// compatible port of the box under it, else a French sentence, else nothing.
struct Drop {
    std::optional<PortRef> ref;
    std::optional<QString> error;
};
Drop dropTarget(const Rack& rack, const LinkLayout& layout, const QPointF& at, const PortRef& from);

// One step of a box drag of device `device` by `translation` on the base layout (no box moving):
// the boxes' new corners and the snap guides; empty when the box is not in the base layout.
struct BoxDrag {
    QHash<QUuid, QPointF> corners;
    std::optional<double> guideX;
    std::optional<double> guideY;
};
BoxDrag dragBoxes(const LinkDiagram& d, const LinkLayout& base, const QUuid& device, const QPointF& translation);

// The new set of a Shift-click on a box.
QSet<QUuid> shiftClick(const LinkDiagram& d, const QUuid& device);
// The boxes a marquee touches.
QSet<QUuid> inMarquee(const LinkLayout& layout, const QRectF& marquee);
// The frame of a free zone moved by `translation`, its corner on a 10-point grid.
QRectF movedZone(const SynoptiqueZone& zone, const QPointF& translation);
// The frame of a zone whose corner handle is at `pointer`: the opposite corner stays, at least 60 × 40.
QRectF resizedZone(const SynoptiqueZone& zone, int corner, const QPointF& pointer);

} // namespace Diagram
} // namespace zr
