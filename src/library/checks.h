#pragma once

// The library models whose depth, weight or power is still an estimate, their CSV list, and the
// batch import's duplicate test. Pure functions; no store is touched.

#include "model/model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace zr::LibraryChecks {

struct Row {
    DeviceSpec spec;
    QList<Measure> estimated; // never empty, in the order depth, weight, power
    friend bool operator==(const Row&, const Row&) = default;
};

// The models with an estimated measure: the first model of each identifier, restricted to `only`
// when given, without the brands "" and "Générique", sorted by brand and model as file names are.
QList<Row> unverified(const QList<DeviceSpec>& items, const std::optional<QSet<QString>>& only = std::nullopt);

// "profondeur", "poids", "puissance".
QString measureName(Measure m);

// The CSV text of the rows: a byte-order mark, the header, one line per row, LF line ends.
QString csv(const QList<Row>& rows);

// Whether `list` holds a model of the same brand and model, compared in lower case.
bool isDuplicate(const DeviceSpec& spec, const QList<DeviceSpec>& list);

} // namespace zr::LibraryChecks
