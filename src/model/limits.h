#pragma once

#include <QtGlobal>

namespace zr {

// Bounds applied when a project file is read. A file is outside input: without them a hostile
// value could make port expansion exhaust memory, the free-slot search run for hours or the position
// arithmetic overflow. They are far above anything a real rack reaches (the tallest racks are under
// 50 U, the largest built-in model has 128 ports in one group).
namespace limits {
constexpr qint64 kUnits = 1000;           // rack, bay and model heights, a device's unit, in U
constexpr qint64 kHoles = 3 * kUnits;     // heights and offsets in thirds of a unit
constexpr qint64 kBays = 256;             // bays side by side in one rack
constexpr qint64 kPortsPerGroup = 4096;   // ports in one port group
constexpr qint64 kPortsPerModel = 8192;   // ports of one model, all groups together
constexpr qint64 kSmallInteger = 1000000; // any other integer field (lanes, synoptic rows, format version)
// Devices of a project, all racks together, and of each of its versions. A large show holds about
// 600; every view of a project this size still answers within a second.
constexpr qint64 kDevices = 100000;
} // namespace limits

} // namespace zr
