/*
 * Turns a rack into the lines of a preparation checklist and prints the racks of a project as
 * table pages of one PDF. rows joins the results of gear, blankPanels, cables, looseCords and
 * feeds into sections of four columns, whose headings and widths checklistData supplies; title
 * adds the device count and total weight. checklistData stores the project's information before
 * building the document, because the page footers read it while they are painted.
 */
#include "export/preparation.h"

#include "export/exportsave.h"
#include "export/pdfpages.h"
#include "model/enums.h"
#include "model/numbers.h"
#include "power/blanks.h"
#include "power/circuits.h"

#include <QCollator>

#include <algorithm>

namespace zr::Preparation {

namespace {

const QString kBox = QStringLiteral("☐");

// Normalizing first makes an accented letter equal whether stored as one character or as letter
// plus accent. Comparing UCS-4 rather than UTF-16 keeps characters above U+FFFF after all others.
// No language rules apply: "Z" comes before "a".
bool codePointLess(const QString& a, const QString& b) {
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// Only the third column is filled: a section heading has no box to tick and no quantity.
QStringList titleRow(const QString& text) { return {QString(), QString(), text, QString()}; }

} // namespace

QList<GearGroup> gear(const Rack& rack) {
    QList<GearGroup> groups;
    // Holds positions in groups rather than pointers, because appending a group may move the ones
    // before it.
    QHash<QString, qsizetype> index;
    for (const Device& d : rack.devices) {
        const QString name = d.spec.displayName();
        auto it = index.find(name);
        if (it == index.end()) {
            it = index.insert(name, groups.size());
            groups.append(GearGroup{0, name, {}});
        }
        GearGroup& group = groups[*it];
        ++group.count;
        QString label = d.name;
        if (d.note && !d.note->isEmpty()) label += QStringLiteral(" (") + *d.note + QLatin1Char(')');
        group.labels.append(label);
    }
    for (GearGroup& group : groups) std::stable_sort(group.labels.begin(), group.labels.end(), codePointLess);
    // The C locale compares plain texts: take a real language's rules then.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    // Digits compare as numbers, so "Switch 8" comes before "Switch 16".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(groups.begin(), groups.end(), [&](const GearGroup& a, const GearGroup& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return groups;
}

QList<CableGroup> cables(const Rack& rack) {
    QList<CableGroup> groups;
    for (const Cable& cable : rack.cables) {
        const std::optional<Port> from = rack.port(cable.from);
        // The signal comes from the cable's starting port, or is sdi when that port is not found.
        // A length entered on the cable wins over the estimate, and this length also decides the
        // grouping: two cords of 2 m and one of 5 m with the same signal make two groups.
        const Cord cord{from ? from->signal : Signal::sdi, cable.length ? *cable.length : rack.estimatedLength(cable)};
        auto it = std::find_if(groups.begin(), groups.end(), [&](const CableGroup& g) { return g.cord == cord; });
        if (it == groups.end()) groups.append(CableGroup{1, cord});
        else ++it->count;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const CableGroup& a, const CableGroup& b) {
        // Signals follow the order of their enum values, so reordering the enum reorders the
        // printed list.
        if (a.cord.signal != b.cord.signal) return static_cast<int>(a.cord.signal) < static_cast<int>(b.cord.signal);
        return a.cord.length < b.cord.length;
    });
    return groups;
}

int looseCords(const Rack& rack) {
    QSet<QPair<QUuid, QString>> used;
    // Both ends are recorded, because a device's power input may be at either end of a cable.
    for (const Cable& cable : rack.cables) {
        used.insert({cable.from.device, cable.from.port});
        used.insert({cable.to.device, cable.to.port});
    }
    int count = 0;
    for (const Device& d : rack.devices) {
        // Devices of the power category are left out. For the others each free power input counts,
        // so one device with two unconnected inputs adds 2.
        if (d.spec.category == Category::power) continue;
        for (const Port& port : d.spec.allPorts())
            if (port.signal == Signal::power && port.direction == PortDirection::input && !used.contains({d.id, port.id}))
                ++count;
    }
    return count;
}

std::vector<QStringList> rows(const Rack& rack) {
    std::vector<QStringList> out;
    // Written even for a rack without devices, so rows is never empty and each rack gets at least
    // one page.
    out.push_back(titleRow(QStringLiteral("MATÉRIEL")));
    for (const GearGroup& g : gear(rack))
        out.push_back({kBox, QString::number(g.count), g.name, g.labels.join(QStringLiteral(", "))});
    if (rack.blanks.value_or(false)) {
        for (const BlankPanelLine& line : blankPanels(rack))
            out.push_back({kBox, QString::number(line.count),
                           QStringLiteral("Cache-vide ") + QString::number(line.height) + QStringLiteral(" U"),
                           QStringLiteral("U vides en façade")});
    }
    const QList<CableGroup> cableGroups = cables(rack);
    const int loose = looseCords(rack);
    // Loose cords alone are enough to open the section, since a rack with no drawn cable can still
    // need mains cords.
    if (!cableGroups.isEmpty() || loose > 0) {
        out.push_back(titleRow(QStringLiteral("CÂBLES")));
        for (const CableGroup& g : cableGroups)
            out.push_back({kBox, QString::number(g.count),
                           label(g.cord.signal) + QStringLiteral(" — ") + fr(g.cord.length) + QStringLiteral(" m"),
                           QString()});
        if (loose > 0)
            out.push_back({kBox, QString::number(loose), QStringLiteral("Cordon secteur"),
                           QStringLiteral("Appareils non câblés sur le plan")});
    }
    const QList<Circuit> circuits = feeds(rack);
    if (!circuits.isEmpty()) {
        out.push_back(titleRow(QStringLiteral("ARRIVÉES SECTEUR")));
        for (const Circuit& c : circuits)
            out.push_back({kBox, QStringLiteral("1"),
                           c.name + QStringLiteral(" — ") + QString::number(truncatedInteger(c.amps)) + QStringLiteral(" A"),
                           QString::number(truncatedInteger(watts(rack, c))) + QStringLiteral(" W")});
    }
    return out;
}

QString title(const Rack& rack) {
    double weight = 0;
    for (const Device& d : rack.devices) weight += d.spec.weightKG;
    return rack.name + QStringLiteral(" — Préparation — ") + QString::number(rack.devices.size()) +
           QStringLiteral(" appareils, ") + fr(weight) + QStringLiteral(" kg");
}

} // namespace zr::Preparation

namespace zr::Export {

QByteArray checklistData(const Project& project) {
    // Assigned even when the project has no information, which clears what an earlier export left
    // for the footers.
    info() = project.info;
    return pdfDocument([&](PageAdder& adder) {
        for (const Rack& rack : project.racks)
            TablePage::addPages(adder, Preparation::title(rack),
                                {QStringLiteral("Fait"), QStringLiteral("Qté"), QStringLiteral("Désignation"),
                                 QStringLiteral("Détail")},
                                {40, 40, 300, 390}, Preparation::rows(rack));
    }, documentTitle(project));
}

void checklist(const Project& project, QWidget* parent) {
    const SaveRequest request{QStringLiteral("Préparation.pdf"), QStringLiteral("Documents PDF (*.pdf)"),
                              QStringLiteral("pdf")};
    // The document is built inside the callback, so its cost falls when saveExport calls it; empty
    // bytes mean that it could not be made.
    saveExport(parent, request, [&] { return checklistData(project); },
               QStringLiteral("Le document PDF n'a pas pu être créé."));
}

} // namespace zr::Export
