/*
 * Turns bays, thirds of a unit and devices into rectangles at the current zoom. Both bayRect() and
 * deviceRect() place things through column(), so front and rear views mirror alike.
 */
#include "elevation/metrics.h"

#include <algorithm>

namespace zr {

QSizeF RackMetrics::elevationSize(const Rack& rack) const {
    const int bays = std::max(rack.bays, 0);
    const int units = std::max(rack.units, 0);
    // Gaps lie only between bays; the max keeps zero bays from subtracting one.
    const double width = 2 * margin() + bays * bayWidth() + std::max(bays - 1, 0) * bayGap();
    return QSizeF(width, 2 * margin() + units * unitHeight());
}

int RackMetrics::column(const Rack& rack, int bay, bool rearView) {
    // With 3 bays, bay 0 goes to column 2 on the rear.
    return rearView ? rack.bays - 1 - bay : bay;
}

QRectF RackMetrics::bayRect(const Rack& rack, int bay, bool rearView) const {
    const int c = column(rack, bay, rearView);
    const int units = rack.unitsOf(bay);
    return QRectF(margin() + bayStep() * c, margin() + unitHeight() * (rack.units - units), bayWidth(),
                  unitHeight() * units);
}

QRectF RackMetrics::runRect(const Rack& rack, int column, qint64 start, qint64 thirds) const {
    // Thirds count upwards but y grows downwards: in 10 units, start 3 and 3 thirds give 30 - 3 -
    // 3 = 24 thirds below the margin.
    const double top = margin() + thirdHeight() * double(qint64(rack.units) * 3 - start - thirds);
    return QRectF(margin() + bayStep() * column, top, bayWidth(), thirdHeight() * double(thirds));
}

QRectF RackMetrics::deviceRect(const Rack& rack, const Device& device, bool rearView) const {
    QRectF r = runRect(rack, column(rack, device.bay, rearView), device.start(), device.spec.holeCount());
    if (device.spec.isHalf()) {
        const bool laneOne = device.side && *device.side >= 1;
        // Seen from the opposite face, the lanes swap sides.
        const bool right = device.rear == rearView ? laneOne : !laneOne;
        r.setWidth(r.width() / 2);
        if (right) r.translate(r.width(), 0);
    }
    return r;
}

} // namespace zr
