/*
 * Picks out the models that still have estimated measures, writes such rows as semicolon-separated
 * text, and tests a model against a list. unverified() does all the filtering and sorting; csv()
 * writes the rows it is given in their order, with measureName() supplying the words of the last
 * column. Nothing is kept between calls.
 */
#include "library/checks.h"

#include "model/numbers.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace zr::LibraryChecks {

namespace {

// Quotes inside the text are doubled, as CSV asks: 19" is written "19""".
QString quoted(const QString& text) {
    QString t = text;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// A whole number cut toward zero; an empty cell for a value no integer can stand for.
QString truncatedCell(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= kMaxExactInteger) return QString();
    return QString::number(truncatedInteger(v));
}

// The shortest text that reads back as the same number, with at least one decimal.
QString decimalCell(double v) {
    if (!std::isfinite(v)) return QString();
    QString t = QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
    // A comma here could only separate thousands, since the C locale's decimal sign is the point.
    // 12 becomes "12.0" and 7.25 stays "7.25".
    t.remove(u',');
    if (!t.contains(u'.')) t += QStringLiteral(".0");
    return t;
}

} // namespace

QString measureName(Measure m) {
    switch (m) {
    case Measure::depth:
        return QStringLiteral("profondeur");
    case Measure::weight:
        return QStringLiteral("poids");
    case Measure::power:
        return QStringLiteral("puissance");
    }
    return QString();
}

QList<Row> unverified(const QList<DeviceSpec>& items, const std::optional<QSet<QString>>& only) {
    QList<Row> rows;
    QSet<QString> met;
    for (const DeviceSpec& spec : items) {
        if (met.contains(spec.id)) continue;
        // Noted before the filters below, so the first model of an identifier decides for it: when
        // that one is left out for its brand, a later one with the same identifier is not looked
        // at either.
        met.insert(spec.id);
        if (only && !only->contains(spec.id)) continue;
        if (spec.brand.isEmpty() || spec.brand == QStringLiteral("Générique")) continue;
        Row row{spec, {}};
        for (Measure m : {Measure::depth, Measure::weight, Measure::power})
            if (!spec.isChecked(m)) row.estimated << m;
        if (!row.estimated.isEmpty()) rows << row;
    }
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Numeric mode puts "Model 9" before "Model 10"; models that compare equal keep the order of
    // the library.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return collator.compare(a.spec.brand + u' ' + a.spec.model, b.spec.brand + u' ' + b.spec.model) < 0;
    });
    return rows;
}

QString csv(const QList<Row>& rows) {
    QString out = QStringLiteral("\uFEFFmarque;modele;hauteur_U;profondeur_mm;poids_kg;puissance_W;a_verifier\n");
    for (const Row& r : rows) {
        QStringList names;
        for (Measure m : r.estimated)
            names << measureName(m);
        out += QStringList{quoted(r.spec.brand), quoted(r.spec.model), QString::number(r.spec.units),
                           truncatedCell(r.spec.depthMM), decimalCell(r.spec.weightKG),
                           truncatedCell(r.spec.powerW), quoted(names.join(QStringLiteral(", ")))}
                   .join(u';');
        out += u'\n';
    }
    return out;
}

bool isDuplicate(const DeviceSpec& spec, const QList<DeviceSpec>& list) {
    const QString brand = spec.brand.toLower(), model = spec.model.toLower();
    return std::any_of(list.begin(), list.end(),
                       [&](const DeviceSpec& s) { return s.brand.toLower() == brand && s.model.toLower() == model; });
}

} // namespace zr::LibraryChecks
