#pragma once

// The one scale of every rack picture: a 19-inch bay (482.6 mm) is 440 points wide at zoom 1 and
// heights use the same ratio, so a unit (44.45 mm) is 440 × 44.45 / 482.6 points high. Positions
// inside a bay are thirds of a unit counted from the bottom; bays are mirrored on the rear face.

#include "model/model.h"

#include <QRectF>
#include <QSizeF>

namespace zr {

struct RackMetrics {
    double zoom = 1;

    double margin() const { return 34 * zoom; }
    double bayWidth() const { return 440 * zoom; }
    double bayGap() const { return 18 * zoom; }
    double bayStep() const { return 458 * zoom; }
    // Computed in this order so that every view and the drop mapping agree to the last bit.
    double unitHeight() const { return (440 * zoom * 44.45) / 482.6; }
    double thirdHeight() const { return unitHeight() / 3; }
    double pointsPerMM() const { return 440 * zoom / 482.6; }
    double railWidth() const { return 20 * zoom; }
    double holeSize() const { return 4 * zoom; }
    double holeInset() const { return 8 * zoom; }

    // The whole elevation of a rack face: all bays and the margin around them.
    QSizeF elevationSize(const Rack& rack) const;
    // The column a bay is drawn in: its index on the front, mirrored on the rear.
    static int column(const Rack& rack, int bay, bool rearView);
    // A bay's rectangle; a shorter bay stands on the common bottom line.
    QRectF bayRect(const Rack& rack, int bay, bool rearView) const;
    // A run of `thirds` thirds starting at third `start`, full bay width, in a column.
    QRectF runRect(const Rack& rack, int column, qint64 start, qint64 thirds) const;
    // Where a device is drawn on a face, halved for a half-width device into the lane seen from
    // that face.
    QRectF deviceRect(const Rack& rack, const Device& device, bool rearView) const;

    friend bool operator==(const RackMetrics&, const RackMetrics&) = default;
};

struct DisplayOptions {
    bool names = true;
    bool groupColors = true;
    bool unitNumbers = true;
    friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

} // namespace zr
