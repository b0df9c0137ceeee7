#pragma once

// The device models of a project whose power or weight is still an estimate, one line per model,
// for the reminder shown before the racks PDF.

#include "model/model.h"

namespace zr {

struct EstimateLine {
    QString id;      // the model's specification identifier
    QString name;    // its display name
    int count = 0;   // devices of the project with that identifier and something to confirm
    QString details; // the notes of the first such device, joined by " · "
    friend bool operator==(const EstimateLine&, const EstimateLine&) = default;
};

// Racks in order, devices in rack order; lines in the order their models are first met.
QList<EstimateLine> estimates(const Project& project);

} // namespace zr
