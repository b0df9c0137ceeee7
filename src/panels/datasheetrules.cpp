/*
 * Filters and counts the products to verify, and turns datasheet results into models and one-line
 * French summaries for the batch import. A result is judged by usable, built into a spec by
 * specFrom, then described by summary; problemOf words a failure. The functions hold no state.
 */
#include "panels/datasheetrules.h"

#include "model/numbers.h"
#include "panels/librarylists.h"

#include <cmath>

namespace zr {

namespace {

QString fiches(qsizetype n) {
    // French keeps the singular for zero: "0 fiche", "2 fiches".
    return QString::number(n) + (n >= 2 ? QStringLiteral(" fiches") : QStringLiteral(" fiche"));
}

QString whole(double v) {
    // The test comes before the conversion, so NaN, infinities and magnitudes from
    // kMaxExactInteger up never reach it.
    if (!std::isfinite(v) || std::fabs(v) >= kMaxExactInteger) return QStringLiteral("–");
    return QString::number(truncatedInteger(v));
}

} // namespace

QList<LibraryChecks::Row> VerifyRules::searched(const QList<LibraryChecks::Row>& rows, const QString& search) {
    if (search.isEmpty()) return rows;
    QList<LibraryChecks::Row> out;
    // Brand and model are joined by one space, so "acme x" finds brand "Acme" with model "X1".
    for (const LibraryChecks::Row& r : rows)
        if ((r.spec.brand + u' ' + r.spec.model).contains(search, Qt::CaseInsensitive)) out << r;
    return out;
}

QString VerifyRules::countText(qsizetype count) {
    return QString::number(count) + (count >= 2 ? QStringLiteral(" produits") : QStringLiteral(" produit"));
}

bool BatchRules::usable(const Datasheet::Result& result) {
    // A height counts by its presence, whatever its value.
    return !result.model.isEmpty() || !result.ports.isEmpty() || result.units.has_value();
}

DeviceSpec BatchRules::specFrom(const Datasheet::Result& result) {
    // Defaults come first, because the result is applied over them.
    DeviceSpec spec = LibraryLists::newModel();
    result.apply(spec);
    return spec;
}

QString BatchRules::problemOf(const Datasheet::Result& result) {
    return result.aiProblem.value_or(QStringLiteral("Fiche illisible."));
}

QString BatchRules::summary(const DeviceSpec& spec) {
    qint64 ports = 0;
    // Negative counts add nothing and the sum is 64-bit: 4, -2 and 3 give 7.
    for (const PortGroup& g : spec.ports)
        ports += std::max(0, g.count);
    const QString weight = std::isfinite(spec.weightKG) ? fr(spec.weightKG) : QStringLiteral("–");
    return QString::number(spec.units) + QStringLiteral(" U · ") + whole(spec.depthMM) + QStringLiteral(" mm · ") +
           weight + QStringLiteral(" kg · ") + whole(spec.powerW) + QStringLiteral(" W · ") + QString::number(ports) +
           QStringLiteral(" ports");
}

QString BatchRules::importText(qsizetype included) { return QStringLiteral("Importer ") + fiches(included); }

QString BatchRules::statusText(bool finished, qsizetype included) {
    if (!finished) return QStringLiteral("Lecture en cours…");
    return fiches(included) + QStringLiteral(" à importer");
}

} // namespace zr
