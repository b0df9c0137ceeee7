/*
 * Picks replacement products by running the library filter over a list in order, and words the
 * caption of each.
 */
#include "panels/replacerules.h"

#include "library/filter.h"

namespace zr::Replacement {

QList<DeviceSpec> candidates(const QList<DeviceSpec>& list, const QString& search, const QString& currentID,
                             const QSet<QString>& favorites) {
    LibraryFilter filter;
    filter.search = search;
    QList<DeviceSpec> out;
    for (const DeviceSpec& spec : list) {
        // Tested before appending, so the list stops at the limit and the remaining models are not
        // examined. The skipped current product does not use up a place.
        if (out.size() >= kMaxCandidates) break;
        if (spec.id == currentID || !filter.keeps(spec, favorites)) continue;
        out.append(spec);
    }
    return out;
}

QString candidateCaption(const DeviceSpec& spec) {
    return label(spec.category) + QStringLiteral(" · ") + QString::number(spec.units) + QStringLiteral(" U") +
           (spec.isHalf() ? QStringLiteral(" (½)") : QString()) + QStringLiteral(" · ") +
           QString::number(spec.allPorts().size()) + QStringLiteral(" ports");
}

} // namespace zr::Replacement
