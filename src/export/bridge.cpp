/*
 * Turns racks into data for other programs: a catalogue CSV with one row per distinct device spec,
 * a case list CSV with one row per bay, and a PNG of a rack on the clipboard. The CSV builders
 * return text and touch no file; the save functions hand them to saveExport() and encode the
 * result as UTF-8. Field quoting and number formatting go through quoted(), fixed() and
 * caseName(), because the two CSV formats differ in their decimal sign and in whether they allow
 * quotes.
 */
#include "export/bridge.h"

namespace zr::Bridge {

namespace {
constexpr double kUnitMM = 44.45;
constexpr double kCaseWidthMM = 548.6;
constexpr double kExtraLengthMM = 190;
constexpr double kRailsMM = 4;
constexpr double kLidsMM = 26;
} // namespace

// Millimetres throughout. A bay of 12 units and 600 mm depth gives l = 790, w = 548.6 and h =
// 533.4 + 4 + 26 = 563.4, which tovrinnCSV() writes in centimetres as 79,0, 54,9 and 56,3.
CaseSize caseSize(const Rack& rack, int bay) {
    CaseSize size;
    size.l = rack.depthOf(bay) + kExtraLengthMM;
    size.w = kCaseWidthMM;
    size.h = rack.unitsOf(bay) * kUnitMM + kRailsMM + kLidsMM;
    return size;
}

} // namespace zr::Bridge

#include "export/exportsave.h"
#include "export/exportwait.h"
#include "export/synoptiqueexport.h"
#include "export/filechooser.h"
#include "model/enums.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSet>

#include <charconv>
#include <cmath>

namespace zr::Bridge {

namespace {

// Doubling the inner quotes lets a field hold separators and line breaks without splitting the
// row: 19" becomes "19""".
QString quoted(QString text) {
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// std::to_chars ignores the locale, so the decimal sign is a point on every system. A value that
// is not finite is written as 0.
QString fixed(double value, int digits) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    // The largest double has 309 digits before the point, so 400 characters are enough for the 0
    // or 1 decimals asked for here.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (result.ec != std::errc()) return QStringLiteral("0");
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // A small negative value can round to zero and keep its sign: -0.04 with one digit gives -0.0,
    // which becomes 0.0.
    if (text == QLatin1String("-0") || text == QLatin1String("-0.0")) text.remove(0, 1);
    return text;
}

// A rack name in the case file, which has no quoting: no separator, no line break.
QString caseName(QString name) {
    name.replace(QLatin1Char(';'), QLatin1Char(','));
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return name;
}

} // namespace

// Adds 1.6 per unit of the bay to the devices' weights, so an empty bay of 12 units still weighs
// 19.2.
double bayWeight(const Rack& rack, int bay) {
    double sum = 0;
    for (const Device& d : rack.devices)
        if (d.bay == bay) sum += d.spec.weightKG;
    return sum + 1.6 * rack.unitsOf(bay);
}

QString pellodanCategory(const DeviceSpec& spec) {
    switch (spec.category) {
    case Category::source: return QStringLiteral("mediaServer");
    case Category::camera: return QStringLiteral("camera");
    case Category::router:
    case Category::switcher: return QStringLiteral("switcher");
    case Category::converter: return QStringLiteral("converter");
    case Category::processor: {
        const QString brand = spec.brand.toLower();
        // The brand is in lower case by now, so the names in this list must be too. Any part of
        // the brand may match; a processor of another brand counts as a switcher.
        for (const char* maker : {"novastar", "brompton", "megapixel", "pixelhue", "colorlight"})
            if (brand.contains(QLatin1String(maker))) return QStringLiteral("ledProcessor");
        return QStringLiteral("switcher");
    }
    case Category::monitor: return QStringLiteral("display");
    case Category::network: return QStringLiteral("network");
    // Accessories end here, as does any category added later without a case of its own.
    default: return QStringLiteral("other");
    }
}

QString groups(const DeviceSpec& spec, PortDirection direction) {
    QStringList parts;
    for (const PortGroup& g : spec.ports) {
        // A group that works in both directions is listed among the inputs and again among the
        // outputs.
        if (g.direction != direction && g.direction != PortDirection::both) continue;
        const QString signal = label(g.signal);
        // The signal's name is put in front only when the label lacks it. With signal SDI, label
        // IN, rate 12G and count 4 the text is "SDI IN 12G x4".
        QString text = g.label.contains(signal, Qt::CaseInsensitive) ? g.label : signal + QLatin1Char(' ') + g.label;
        if (g.rate) text += QLatin1Char(' ') + *g.rate;
        if (g.count > 1) text += QStringLiteral(" x") + QString::number(g.count);
        parts << text;
    }
    // This joint contains the CSV's own separator, so the caller has to quote the result.
    return parts.join(QStringLiteral("; "));
}

// Whole values lose their decimal: 600 is written as 600, but 88.9 keeps its digit.
QString n(double value) {
    if (std::isfinite(value) && std::trunc(value) == value) return fixed(value, 0);
    return oneDecimal(value);
}

QString oneDecimal(double value) { return fixed(value, 1); }

QString pellodanCatalogCSV(const Project& project) {
    QStringList lines{QStringLiteral("marque;modele;categorie;entrees;sorties;resolution;largeur_mm;hauteur_mm;"
                                     "profondeur_mm;poids_kg;puissance_w;notes;source;verifie")};
    QSet<QString> seen;
    for (const Rack& rack : project.racks) {
        for (const Device& d : rack.devices) {
            const DeviceSpec& s = d.spec;
            // The first device met with a spec id supplies the row, across all racks; later ones
            // with that id add nothing, even if their spec differs.
            if (seen.contains(s.id)) continue;
            seen.insert(s.id);
            const bool accessory = s.category == Category::accessory;
            QString notes = QStringLiteral("Rack ") + QString::number(s.units) + QStringLiteral(" U");
            if (s.isHalf()) notes += QStringLiteral(" (½ rack)");
            lines << QStringList{quoted(s.brand),
                                 quoted(s.model),
                                 pellodanCategory(s),
                                 quoted(groups(s, PortDirection::input)),
                                 quoted(groups(s, PortDirection::output)),
                                 quoted(s.maxFormat.value_or(QString())),
                                 accessory ? QString() : QStringLiteral("482.6"),
                                 accessory ? QString() : n(s.units * 44.45),
                                 n(s.depthMM),
                                 n(s.weightKG),
                                 n(s.powerW),
                                 quoted(notes),
                                 quoted(QStringLiteral("Zelvar - Rack")),
                                 QStringLiteral("non")}
                         .join(QLatin1Char(';'));
        }
    }
    // The leading U+FEFF becomes the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding.
    return QChar(0xFEFF) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString tovrinnCSV(const Project& project) {
    QStringList lines{QStringLiteral("Nom;Longueur (cm);Largeur (cm);Hauteur (cm);Poids (kg);Quantité;Groupe;Empilable;Debout")};
    // This list uses decimal commas, unlike the catalogue. The lambda returns by value, so the
    // text is copied before the temporary it was edited in is gone.
    const auto comma = [](double value) { return oneDecimal(value).replace(QLatin1Char('.'), QLatin1Char(',')); };
    for (const Rack& rack : project.racks) {
        for (int bay = 0; bay < rack.bays; ++bay) {
            const CaseSize size = caseSize(rack, bay);
            QString name = caseName(rack.name);
            // Bays are numbered from 1 and named only when there are several, so that the rows of
            // one rack can be told apart.
            if (rack.bays > 1) name += QStringLiteral(" — baie ") + QString::number(bay + 1);
            lines << name + QLatin1Char(';') + comma(size.l / 10) + QLatin1Char(';') + comma(size.w / 10) +
                         QLatin1Char(';') + comma(size.h / 10) + QLatin1Char(';') + comma(bayWeight(rack, bay)) +
                         QStringLiteral(";1;1;non;oui");
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void savePellodanCatalog(const Project& project, QWidget* parent) {
    // The lambda refers to `project` without copying it, so it may run only while the project
    // exists.
    saveExport(parent,
               {QStringLiteral("Catalogue pour Pellodan.csv"), QStringLiteral("Texte CSV (*.csv)"), QStringLiteral("csv")},
               [&] { return pellodanCatalogCSV(project).toUtf8(); }, QStringLiteral("Le fichier CSV n'a pas pu être créé."));
}

void saveTovrinn(const Project& project, QWidget* parent) {
    saveExport(parent,
               {QStringLiteral("Racks pour Tovrinn.csv"), QStringLiteral("Texte CSV (*.csv)"), QStringLiteral("csv")},
               [&] { return tovrinnCSV(project).toUtf8(); }, QStringLiteral("Le fichier CSV n'a pas pu être créé."));
}

// Returns false before touching the clipboard when there are no bytes, so its previous content
// stays.
bool copyPNG(const QByteArray& png, const QImage& picture) {
    if (png.isEmpty()) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    // Created only after the checks, since setMimeData() is what hands the object over to the
    // clipboard; an earlier return would have to delete it.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    // The pixels come with the bytes: decoding a large PNG here would hold the window, and Qt's
    // readers refuse a picture past their allocation limit.
    if (!picture.isNull()) data->setImageData(picture);
    clipboard->setMimeData(data);
    return true;
}

bool copySynoptique(const Rack& rack, QWidget* parent) {
    Export::SynoptiquePng job(rack, 2'000'000, true);
    QByteArray png;
    const bool done = Export::runWaiting(
        parent,
        {QStringLiteral("Synoptique dans le presse-papiers"), QStringLiteral("Copie du synoptique…"), job.bands(),
         [&job] { return job.done(); }, [&job] { job.cancel(); }},
        [&] { png = job.run(); });
    // `png` is read only when the wait reports success; otherwise the clipboard keeps what it had.
    if (!done) return false;
    return copyPNG(png, job.picture());
}

} // namespace zr::Bridge
