/*
 * Turns a rack into rows of text for the PDF tables and for the CSV file. powerRows and cableRows
 * serve both outputs, while the devices have a row form for each: nomenclatureRow carries units in
 * its texts, csvText writes bare numbers under headings that name the unit. Rows hold the user's
 * texts unchanged; the guard against formulas is applied in csvText alone, by column number, so
 * the column order of the rows is part of what the functions here agree on. csv passes csvBytes to
 * saveExport as a callback.
 */
#include "export/racktables.h"

#include "export/exportsave.h"
#include "export/filechooser.h"
#include "model/enums.h"
#include "model/numbers.h"
#include "power/circuits.h"

#include <algorithm>
#include <cmath>

namespace zr::Export {

namespace {

QString whole(double value) { return QString::number(truncatedInteger(value)); }

// Empty for a device that is not in the rack, so a cable row keeps its number of columns.
QString deviceName(const Rack& rack, const QUuid& id) {
    const Device* d = rack.device(id);
    return d ? d->name : QString();
}

// The seven texts of a device in the power balance. A power of 0 or less counts as unknown and
// reads "?" in both figures, with "manquante" as source. The last text stays empty because the
// load belongs to the circuit's total row.
QStringList consumerRow(const Device& d, const QString& departure) {
    const double p = d.spec.powerW;
    const bool known = p > 0;
    QString source = QStringLiteral("manquante");
    if (known) source = d.spec.isChecked(Measure::power) ? QStringLiteral("fiche") : QStringLiteral("estimée");
    return {departure,
            d.name,
            d.spec.displayName(),
            known ? whole(p) + QStringLiteral(" W") : QStringLiteral("?"),
            known ? fr(p / kMainsVolts) + QStringLiteral(" A") : QStringLiteral("?"),
            source,
            QString()};
}

QString line(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (QString f : fields) {
        // Inner quotes are doubled, so 12" is written as "12""". With the quotes around the field,
        // a ";" or a line break in a note stays inside its column.
        f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        quoted.append(QLatin1Char('"') + f + QLatin1Char('"'));
    }
    return quoted.join(QLatin1Char(';'));
}

// The user texts of a row (the given columns) guarded; numbers and fixed words stay as they are.
QStringList guarded(QStringList fields, std::initializer_list<int> columns) {
    for (const int j : columns)
        if (j < fields.size()) fields[j] = spreadsheetSafe(fields[j]);
    return fields;
}

} // namespace

QList<Device> sortedDevices(const Rack& rack) {
    QList<Device> devices = rack.devices;
    // Sorts a copy, so the rack keeps its own order. Each bay reads from top to bottom: units 3
    // and 10 of bay 0 come out as 10, 3, ahead of anything in bay 1.
    std::stable_sort(devices.begin(), devices.end(), [](const Device& a, const Device& b) {
        if (a.bay != b.bay) return a.bay < b.bay;
        return a.u > b.u;
    });
    return devices;
}

QStringList nomenclatureRow(const Device& d) {
    // Bays count from 0 in the model and from 1 for the reader; widening before the addition keeps
    // the largest int from overflowing.
    return {QString::number(static_cast<qint64>(d.bay) + 1),
            d.positionText(),
            d.rear ? QStringLiteral("AR") : QStringLiteral("AV"),
            d.name,
            d.spec.displayName(),
            fr(d.spec.weightKG) + QStringLiteral(" kg"),
            whole(d.spec.powerW) + QStringLiteral(" W"),
            d.ip,
            d.note.value_or(QString())};
}

// At 230 V a 16 A circuit carries 3680 W, so 1840 W reads "50 %". A capacity that is zero,
// negative or not finite leaves the ratio at 0 for no load and is an overload for anything else.
QString loadText(double w, double amps) {
    const double capacity = amps * kMainsVolts;
    double ratio = 0;
    if (std::isfinite(capacity) && capacity > 0) {
        ratio = w / capacity;
    } else if (w != 0) {
        return QStringLiteral("SURCHARGE"); // nothing can be carried on a circuit of 0 A
    }
    // Tested before rounding: a ratio of 1.001 is an overload, though it would round to 100 %.
    if (std::isnan(ratio) || ratio > 1) return QStringLiteral("SURCHARGE");
    return QString::number(roundedInteger(ratio * 100)) + QStringLiteral(" %");
}

std::vector<QStringList> powerRows(const Rack& rack) {
    std::vector<QStringList> rows;
    const QList<Circuit> circuits = feeds(rack);
    const QList<Device> all = consumers(rack);
    for (const Circuit& c : circuits) {
        const double w = watts(rack, c);
        // The total row appears even when nothing is plugged into the circuit; the capitals set it
        // apart from the consumer rows below it.
        rows.push_back({c.name.toUpper(), QStringLiteral("Total (") + whole(c.amps) + QStringLiteral(" A)"),
                        QString(), whole(w) + QStringLiteral(" W"), fr(w / kMainsVolts) + QStringLiteral(" A"),
                        QString(), loadText(w, c.amps)});
        for (const Device& d : all)
            if (d.circuitID && *d.circuitID == c.id) rows.push_back(consumerRow(d, c.name));
    }
    // Without circuits there is nothing to assign to, so the column stays blank instead of marking
    // each device as unassigned.
    const QString departure = circuits.isEmpty() ? QString() : QStringLiteral("Non affecté");
    for (const Device& d : unassigned(rack)) rows.push_back(consumerRow(d, departure));
    return rows;
}

std::vector<QStringList> cableRows(const Rack& rack) {
    std::vector<QStringList> rows;
    qint64 i = 0;
    for (const Cable& cable : rack.cables) {
        // Counts before the lookups, so the number stays the cable's place in the rack. A port
        // that cannot be found only blanks its texts; the row remains.
        ++i;
        const std::optional<Port> from = rack.port(cable.from);
        const std::optional<Port> to = rack.port(cable.to);
        // A length set on the cable wins over the estimate, even when it is 0.
        const double length = cable.length ? *cable.length : rack.estimatedLength(cable);
        rows.push_back({QString::number(i), from ? label(from->signal) : QString(), deviceName(rack, cable.from.device),
                        from ? from->name : QString(), deviceName(rack, cable.to.device), to ? to->name : QString(),
                        fr(length) + QStringLiteral(" m"), cable.format.value_or(QString()), cable.note});
    }
    return rows;
}

// The first character alone decides: "=A1" becomes "'=A1", and "-12" changes as well, which is why
// number columns are not passed through here.
QString spreadsheetSafe(const QString& text) {
    if (text.isEmpty()) return text;
    const QChar c = text.front();
    if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
        c == QLatin1Char('\t') || c == QLatin1Char('\r'))
        return QLatin1Char('\'') + text;
    return text;
}

QString csvText(const Rack& rack) {
    QStringList lines;
    lines << line({QStringLiteral("Baie"), QStringLiteral("U"), QStringLiteral("Face"), QStringLiteral("Étiquette"),
                   QStringLiteral("Marque"), QStringLiteral("Modèle"), QStringLiteral("Hauteur"),
                   QStringLiteral("Poids kg"), QStringLiteral("Puissance W"), QStringLiteral("IP"),
                   QStringLiteral("Note")});
    for (const Device& d : sortedDevices(rack)) {
        lines << line({QString::number(static_cast<qint64>(d.bay) + 1), QString::number(d.u),
                       d.rear ? QStringLiteral("Arrière") : QStringLiteral("Avant"), spreadsheetSafe(d.name),
                       spreadsheetSafe(d.spec.brand), spreadsheetSafe(d.spec.model), QString::number(d.spec.units),
                       fr(d.spec.weightKG), whole(d.spec.powerW), spreadsheetSafe(d.ip),
                       spreadsheetSafe(d.note.value_or(QString()))});
    }
    // An empty line without quotes separates the tables.
    lines << QString();
    lines << line({QStringLiteral("Départ"), QStringLiteral("Appareil"), QStringLiteral("Matériel"),
                   QStringLiteral("Puissance"), QStringLiteral("Intensité"), QStringLiteral("Source"),
                   QStringLiteral("Charge")});
    // Columns 0 to 2 hold the circuit, device and equipment names; the others are built by
    // powerRows.
    for (const QStringList& row : powerRows(rack)) lines << line(guarded(row, {0, 1, 2}));
    lines << QString();
    lines << line({QStringLiteral("N°"), QStringLiteral("Signal"), QStringLiteral("De"), QStringLiteral("Port"),
                   QStringLiteral("Vers"), QStringLiteral("Port"), QStringLiteral("Longueur"), QStringLiteral("Format"),
                   QStringLiteral("Repère")});
    // Skips the number (0), the signal (1) and the length (6), which are generated. These indexes
    // follow the order in cableRows.
    for (const QStringList& row : cableRows(rack)) lines << line(guarded(row, {2, 3, 4, 5, 7, 8}));
    // toUtf8 in csvBytes turns this mark into the bytes EF BB BF, by which spreadsheets recognise
    // UTF-8 and read the accents properly.
    return QChar(0xFEFF) + lines.join(QStringLiteral("\r\n"));
}

QByteArray csvBytes(const Rack& rack) { return csvText(rack).toUtf8(); }

void csv(const Rack& rack, QWidget* parent) {
    const SaveRequest request{FileChooser::safeFileStem(rack.name) + QStringLiteral(".csv"),
                              QStringLiteral("Texte CSV (*.csv)"), QStringLiteral("csv")};
    saveExport(parent, request, [&] { return csvBytes(rack); }, QStringLiteral("Le fichier CSV n'a pas pu être créé."));
}

} // namespace zr::Export
