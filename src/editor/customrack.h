#pragma once

// The state of the custom-rack dialog and the rack it describes: a name, 1 to 8 bays, and one
// height and depth for every bay or one per bay. Rules only: the model and Qt Core.

#include "model/model.h"

#include <array>

namespace zr {

struct CustomRack {
    static constexpr int kMinUnits = 1;
    static constexpr int kMaxUnits = 60;
    static constexpr int kMinDepth = 150;
    static constexpr int kMaxDepth = 1500;
    static constexpr int kMinBays = 1;
    static constexpr int kMaxBays = 8;

    QString name = QStringLiteral("Rack sur mesure");
    int bays = 1;
    bool perBay = false;
    bool favourite = false;
    int units = 12;
    int depth = 600;
    // One entry per bay the dialog allows, kept while a bay is hidden.
    std::array<int, kMaxBays> bayUnits{12, 12, 12, 12, 12, 12, 12, 12};
    std::array<int, kMaxBays> bayDepths{600, 600, 600, 600, 600, 600, 600, 600};

    // Whether the per-bay rows are shown (and used).
    bool showsPerBay() const { return perBay && bays > 1; }
    // The rack described, with a new identifier.
    Rack result() const;
    // "Caisse de la baie 1 : environ 790 × 548 × 563 mm hors tout (L × l × H)."
    QString caseText() const;

    static int clampUnits(qint64 value);
    static int clampDepth(qint64 value);
    static int clampBays(qint64 value);
    // "1 baie", "3 baies".
    static QString baysText(int bays);
};

} // namespace zr
