#pragma once

// The to-scale elevation of one face of a rack: the frame, one picture per visible device (its
// photo, else its generated face), name labels, group colours, selection and depth-conflict
// borders, and the rack's annotations on top. One paint function serves the editor's widget, the
// PNG and PDF exports and the self-test; without callbacks the drawing is read-only.

#include "app/drawstyle.h"
#include "app/rackedit.h"
#include "elevation/devicemenu.h"
#include "elevation/facepictures.h"
#include "elevation/metrics.h"
#include "model/model.h"

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class QPainter;
class QPaintDevice;

namespace zr {

// A device as drawn on a face; `showRear` is a front device seen from behind.
struct VisibleDevice {
    Device device;
    bool showRear = false;
};

struct RackDrawing {
    Rack rack;
    bool rearView = false;
    RackMetrics metrics;
    DisplayOptions options;
    std::optional<QUuid> selection;
    // A click on a device (its id) or on the empty frame (none).
    std::function<void(const std::optional<QUuid>&)> onSelect;
    // The end of a drag: device, bay, new start in thirds, lane as seen on the device's own face.
    std::function<void(const QUuid&, int bay, qint64 start, int lane)> onMove;
    std::optional<DeviceMenu> menu;
    // The inline editor's result: device, trimmed name, label colour (none = white).
    std::function<void(const QUuid&, const QString&, const std::optional<quint32>&)> onLabel;
    // Edits of the annotations.
    RackEdit onNotes;
    // Where photos come from; none means the process-wide photo bank.
    FacePictures* photos = nullptr;

    QSizeF size() const { return metrics.elevationSize(rack); }
    // The devices drawn, in painting order: those of the face shown, then, on the rear, the front
    // devices that nothing mounted at the rear hides.
    QList<VisibleDevice> visible() const;
    bool readOnly() const { return !onSelect && !onMove && !menu && !onLabel && !onNotes; }
};

// What the interactive view adds while painting: the device being dragged and its offset, the
// device whose name is being edited, the notes being dragged.
struct RackDrawingState {
    std::optional<QUuid> dragging;
    QPointF dragOffset;
    std::optional<QUuid> editing;
    QHash<QUuid, RackNote> liveNotes;
};

// Where the parts of one device go.
struct DeviceLayout {
    VisibleDevice item;
    QRectF rect;  // its run of thirds (halved for a half-width device)
    QRectF box;   // the rect, one point in at the top and the bottom
    QRectF label; // the name label; empty when no label is shown
    QString labelText;
    QFont labelFont;
    double labelSize = 12; // the font's size in the drawing's units
    QRectF editor;         // where the inline editor stands
};

namespace Elevation {

// The layouts of the visible devices, in painting order; fonts are measured on `device`. Without
// `labels` the name labels are left empty (measuring thousands of names is the dear part).
QList<DeviceLayout> layout(const RackDrawing& drawing, const DrawStyle& style, const QPaintDevice* device,
                           bool labels = true);
// The layout of one of them, label included.
DeviceLayout layoutOf(const RackDrawing& drawing, const DrawStyle& style, const QPaintDevice* device,
                      const VisibleDevice& item);

// Paints the frame, the devices and the annotations.
void paint(QPainter& painter, const RackDrawing& drawing, const DrawStyle& style,
           const RackDrawingState& state = RackDrawingState());
// The frame alone: outline, bays, rails and holes, unit lines, bay captions, unit numbers.
void paintFrame(QPainter& painter, const RackDrawing& drawing, const DrawStyle& style);

// The ids of a device's ports that are an end of one of the rack's cables.
QSet<QString> cabledPorts(const Rack& rack, const QUuid& device);
// The tooltip of a device: model, height, position and, when it has one, its depth conflict.
QString tooltip(const Rack& rack, const Device& device);

// Whether a photo of that size is stretched over a box of that size (their proportions are within
// 0.8 … 1.25 of each other) rather than fitted inside it.
bool stretchesPhoto(const QSizeF& image, const QSizeF& rect);

struct Move {
    int bay = 0;
    qint64 start = 0;
    int lane = 0;
    friend bool operator==(const Move&, const Move&) = default;
};
// Where a device dropped after a drag by `translation` goes; `fine` moves by thirds instead of
// units (Alt held at release).
Move dragTarget(const RackDrawing& drawing, const Device& device, QPointF translation, bool fine);

} // namespace Elevation

} // namespace zr
