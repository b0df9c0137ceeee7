#pragma once

// One zone of the synoptic as drawn: its filled rounded rectangle, its border, the ring of the
// selected zone and its title with its icon. The same drawing serves the canvas and the exports.

#include "app/drawstyle.h"
#include "model/model.h"

#include <QPen>
#include <QRectF>

class QPainter;

namespace zr {

// The zone's border line: width, caps, dashes by style, miter join limited at 10.
QPen zoneStroke(const SynoptiqueZone& zone);
// The title colour: the zone's own, else the style's primary text.
QColor zoneTextColour(const SynoptiqueZone& zone, const DrawStyle& style);
// Where the padded title lies in a zone of `frame` (for tests and hits): the icon and the text 6
// apart, 12 in from the sides and 8 from the top or bottom, at the zone's title position.
QRectF zoneTitleRect(const SynoptiqueZone& zone, const QRectF& frame, const QPaintDevice* device);
// The title as shown: the name, in capitals when asked (whatever the locale), never translated.
QString zoneTitleText(const SynoptiqueZone& zone);

void paintZoneBox(QPainter& painter, const SynoptiqueZone& zone, const QRectF& frame, bool selected,
                  const DrawStyle& style);

} // namespace zr
