#pragma once

// The candidates offered to replace a device's product.

#include "model/model.h"

#include <QList>
#include <QSet>
#include <QString>

namespace zr::Replacement {

constexpr qsizetype kMaxCandidates = 60;

// The models of `list` (user models, then the catalogue) that the library search keeps for
// `search`, the device's current product left out, at most sixty, in list order.
QList<DeviceSpec> candidates(const QList<DeviceSpec>& list, const QString& search, const QString& currentID,
                             const QSet<QString>& favorites = {});

// "Convertisseurs · 1 U (½) · 4 ports".
QString candidateCaption(const DeviceSpec& spec);

} // namespace zr::Replacement
