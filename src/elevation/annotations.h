#pragma once

// The post-its and arrows of one rack face, laid over its elevation: where each part of a note
// goes, how it is painted, what a pointer touches, and the changes the editing gestures make.
// Note coordinates are fractions of the face's whole elevation image.

#include "model/model.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>

class QPainter;
class QPaintDevice;

namespace zr {

namespace Annotations {

// The layer of one face: what it shows and at what size.
struct Layer {
    const Rack* rack = nullptr;
    bool rear = false;
    QSizeF size;
    double zoom = 1;
    bool editable = false;                        // end handles shown, notes take the pointer
    const QHash<QUuid, RackNote>* live = nullptr; // notes being dragged, shown instead of the stored ones

    // The notes of the face as shown, in stacking order.
    QList<RackNote> shown() const;
};

QPointF tail(const RackNote& note, const QSizeF& size);
QPointF tip(const RackNote& note, const QSizeF& size);
// A post-it's rectangle: 190 z wide, as tall as its wrapped text plus its padding, centred on its
// point.
QRectF postitRect(const RackNote& note, const QSizeF& size, double zoom, const QPaintDevice* device);
// An arrow's caption above its tail; empty when the arrow has no text.
QRectF captionRect(const RackNote& note, const QSizeF& size, double zoom, const QPaintDevice* device);
// The radius within which an end handle can be grabbed.
double handleReach(double zoom);

void paint(QPainter& painter, const Layer& layer);

enum class Part { postit, caption, tail, tip };
struct Hit {
    RackNote note; // as shown
    Part part = Part::postit;
};
// The topmost part of a note under `point`; nothing for a read-only layer.
std::optional<Hit> hit(const Layer& layer, QPointF point, const QPaintDevice* device);

// A coordinate kept within the image: at or below 0 gives 0, above 1 gives 1.
double clampUnit(double value);
// The copy made by "Dupliquer": a new id, 0.04 further right and lower, capped at 1.
RackNote duplicate(const RackNote& note);

// The changes the layer hands to its edit callback. Each does nothing when the rack has no note
// list; all but `appending` also do nothing when no note has the id.
std::function<void(Rack&)> replacing(const RackNote& copy); // the first note with its id
std::function<void(Rack&)> appending(const RackNote& note);
std::function<void(Rack&)> deleting(const QUuid& id); // every note with the id
std::function<void(Rack&)> settingText(const QUuid& id, const QString& text);
std::function<void(Rack&)> settingColour(const QUuid& id, quint32 hex);

// The editor's colours, in order.
const QList<quint32>& swatches();

} // namespace Annotations

} // namespace zr
