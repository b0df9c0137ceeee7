#pragma once

// Empty front units of a rack, bay by bay, and the blanking panels ("cache-vides") that close them.

#include "model/model.h"

namespace zr {

// Consecutive empty front units of one bay, from unit u up.
struct EmptyRun {
    int bay = 0;
    int u = 1;
    int height = 1;
    friend bool operator==(const EmptyRun&, const EmptyRun&) = default;
};

// How many panels of one height to bring.
struct BlankPanelLine {
    int height = 1;
    int count = 0;
    friend bool operator==(const BlankPanelLine&, const BlankPanelLine&) = default;
};

// Bays in order and, within a bay, from the bottom up. A unit is taken when any front device, full or
// half width, covers any of its thirds; rear devices leave it empty.
QList<EmptyRun> emptyRuns(const Rack& rack);
qint64 emptyUnits(const Rack& rack);
// One panel per run, never split, grouped by height in ascending order.
QList<BlankPanelLine> blankPanels(const Rack& rack);

} // namespace zr
