/*
 * Turns the dialog's raw choices into a Rack, limiting each number on the way, and words the
 * flight case that rack's first bay needs.
 */
#include "editor/customrack.h"

#include "export/bridge.h"
#include "model/numbers.h"

#include <algorithm>

namespace zr {

// Limits before narrowing: 4294967297 gives 60, where a cast to int first would wrap to 1.
int CustomRack::clampUnits(qint64 value) {
    return int(std::clamp<qint64>(value, kMinUnits, kMaxUnits));
}

int CustomRack::clampDepth(qint64 value) {
    return int(std::clamp<qint64>(value, kMinDepth, kMaxDepth));
}

int CustomRack::clampBays(qint64 value) {
    return int(std::clamp<qint64>(value, kMinBays, kMaxBays));
}

QString CustomRack::baysText(int n) {
    return n == 1 ? QStringLiteral("1 baie") : QString::number(n) + QStringLiteral(" baies");
}

Rack CustomRack::result() const {
    Rack r;
    r.id = freshId();
    // Surrounding spaces of a real name are kept; a blank name gives the default one.
    r.name = trimmedBlanks(name).isEmpty() ? QStringLiteral("Rack sur mesure") : name;
    r.units = units;
    r.bays = 1;
    r.depthMM = depth;
    r.setBayCount(clampBays(bays));
    // A ticked perBay with a single bay falls to the shared height and depth, whatever the arrays
    // hold.
    if (showsPerBay()) {
        for (int i = 0; i < r.bays; ++i) {
            r.setUnits(clampUnits(bayUnits[i]), i);
            r.setDepth(clampDepth(bayDepths[i]), i);
        }
    } else {
        r.units = clampUnits(units);
        r.depthMM = clampDepth(depth);
    }
    return r;
}

QString CustomRack::caseText() const {
    // Built from result(), so the text follows the same limits as the created rack; the identifier
    // made here is dropped.
    const Bridge::CaseSize size = Bridge::caseSize(result(), 0);
    const QString times = QStringLiteral(" × ");
    return QStringLiteral("Caisse de la baie 1 : environ ") + QString::number(truncatedInteger(size.l)) +
           times + QString::number(truncatedInteger(size.w)) + times +
           QString::number(truncatedInteger(size.h)) + QStringLiteral(" mm hors tout (L × l × H).");
}

} // namespace zr
