#pragma once

// The built-in catalogue: 300 models shipped with the program, with the depth, weight and power
// that makers' datasheets confirm written over the first estimates and marked in `checked`.

#include "model/model.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zr {

// The values a maker's datasheet gives for one model; a missing value confirms nothing.
struct SheetValues {
    std::optional<double> depth; // mm
    std::optional<double> kg;
    std::optional<double> watts;
    friend bool operator==(const SheetValues&, const SheetValues&) = default;
};

// Datasheet values keyed by model identifier ("brand|model").
using SheetTable = QHash<QString, SheetValues>;

namespace BuiltinLibrary {

// The 300 built-in models in catalogue order, datasheet values applied. Built on the first call
// (safe from any thread), then shared and never rebuilt.
const QList<DeviceSpec>& all();

// The datasheet table shipped with the program: 106 entries, each naming a catalogue row.
const SheetTable& fromSheets();

// The specification with the table's entry for its identifier applied: each value the entry gives
// replaces the specification's own and is marked; `checked` then holds exactly those measures, in
// the order depth, weight, power. Without an entry the specification comes back unchanged.
DeviceSpec checkedAgainstSheet(const DeviceSpec& spec, const SheetTable& sheets);
DeviceSpec checkedAgainstSheet(const DeviceSpec& spec);

// The keys of the table that name no model of `rows`, sorted. Empty for the shipped data.
QStringList unknownSheetIDs(const SheetTable& sheets, const QList<DeviceSpec>& rows);
QStringList unknownSheetIDs();

} // namespace BuiltinLibrary

} // namespace zr
