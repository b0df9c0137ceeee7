#pragma once

// The geometry of the synoptic (the signal-flow diagram) of one rack: one box per device that has
// ports, in columns by category along the signal flow, folded into rows; one dot per shown port,
// inputs on the left edge of their box and outputs on the right; the size of the diagram. Boxes
// the user placed (`Rack::nodePos`) keep their place, a drag in progress wins over both. Also the
// zones' live frames and the canvas size that holds every zone. Rules only: the model and Qt Core.

#include "model/model.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace zr {

// A set of signals, as the synoptic's filter.
struct SignalSet {
    quint32 bits = 0;

    static SignalSet all();
    // Every signal but power: the filter of the synoptic tab at start and of every export.
    static SignalSet exported();
    bool contains(Signal s) const { return bits & (1u << static_cast<int>(s)); }
    bool isEmpty() const { return bits == 0; }
    void insert(Signal s) { bits |= 1u << static_cast<int>(s); }
    void remove(Signal s) { bits &= ~(1u << static_cast<int>(s)); }
    void toggle(Signal s) { bits ^= 1u << static_cast<int>(s); }
    friend bool operator==(const SignalSet&, const SignalSet&) = default;
};

struct LinkLayout {
    // Box geometry, in points.
    static constexpr double boxWidth = 230;
    static constexpr double leftMargin = 70;
    static constexpr double columnPitch = 320;
    static constexpr double headerHeight = 34;
    static constexpr double dotPitch = 16;

    QHash<QUuid, QRectF> frames;
    QHash<PortRef, QPointF> ports;
    QSizeF size{0, 0};
    // The laid-out devices in rack order, and the shown ports device by device in rack order, each
    // device's in port order: the order in which every user walks the maps, so that snapping and
    // drops are the same from run to run.
    QList<QUuid> deviceOrder;
    QList<PortRef> portOrder;
    // The live frames of the zones drawn: every zone of the rack up to kMaxZonesDrawn, in stored
    // order.
    QList<QRectF> zoneFrames;

    // What the diagram draws of a file, whatever the file holds: a real show has a few dozen zones,
    // an absurd file is drawn and listed up to its first kMaxZonesDrawn (the tab says so), and
    // every place and size stays within kMaxCoordinate points of the origin.
    static constexpr int kMaxZonesDrawn = 1000;
    // Whether the rack holds zones beyond those drawn.
    static bool zonesCapped(const Rack& rack) { return rack.zones && rack.zones->size() > kMaxZonesDrawn; }
    static constexpr double kMaxCoordinate = 100000;

    // The layout with a given number of rows (0 or less: one row).
    static LinkLayout make(const Rack& rack, const std::optional<QUuid>& selection, SignalSet signalSet,
                           const QHash<QUuid, QPointF>& moving, int rows, bool allPorts);
    // The same with the rack's own rows, else the automatic ones.
    static LinkLayout make(const Rack& rack, const std::optional<QUuid>& selection, SignalSet signalSet,
                           const QHash<QUuid, QPointF>& moving, bool allPorts);
    // The rows used: `Rack::synoptiqueRows` when set, else autoRows.
    static int rowsOf(const Rack& rack, SignalSet signalSet);
    // 1 to 4: the row count whose layout is closest to a 1.7 width-to-height ratio.
    static int autoRows(const Rack& rack, SignalSet signalSet);
    // The column key of a category: power -2, network -1, then the stage of the flow 0 … 6.
    static int columnKey(Category category);
    // 42 + 16 × the larger side's dot count.
    static double boxHeight(int dots) { return 42 + 16.0 * dots; }
};

// Where a zone is drawn on a layout: around its followed boxes (with room for its title), or its
// stored rectangle when it follows none of the boxes laid out, held within kMaxCoordinate.
QRectF liveFrame(const SynoptiqueZone& zone, const LinkLayout& layout);

// The canvas that holds the layout and every drawn zone's live frame with a margin of 40.
QSizeF canvasSize(const Rack& rack, const LinkLayout& layout);

} // namespace zr
