#include "power/audit.h"

#include "power/blanks.h"
#include "power/circuits.h"
#include "power/heat.h"
#include "power/text.h"
#include "power/ups.h"

namespace zr {

namespace {

QSet<PortRef> cabledEnds(const Rack& rack) {
    QSet<PortRef> ends;
    ends.reserve(rack.cables.size() * 2);
    for (const Cable& c : rack.cables) {
        ends.insert(c.from);
        ends.insert(c.to);
    }
    return ends;
}

bool connected(const Device& d, const QList<Port>& ports, const QSet<PortRef>& ends) {
    for (const Port& p : ports)
        if (ends.contains(PortRef{d.id, p.id})) return true;
    return false;
}

Finding finding(Finding::Level level, const QString& title, const QString& detail,
                std::optional<QUuid> device = std::nullopt) {
    Finding f;
    f.level = level;
    f.title = title;
    f.detail = detail;
    f.device = device;
    return f;
}

constexpr double kBlankingWatts = 500;

} // namespace

bool isConnected(const Rack& rack, const Device& device) {
    return connected(device, device.spec.allPorts(), cabledEnds(rack));
}

QList<Finding> audit(const Rack& rack) {
    using Level = Finding::Level;
    QList<Finding> out;
    const QSet<PortRef> ends = cabledEnds(rack);

    // The devices with ports that are not power equipment, with their ports expanded once.
    struct Wired {
        const Device* device;
        QList<Port> ports;
        bool connected;
    };
    QList<Wired> wired;
    for (const Device& d : rack.devices) {
        if (d.spec.category == Category::power) continue;
        QList<Port> ports = d.spec.allPorts();
        if (ports.isEmpty()) continue;
        const bool isCabled = connected(d, ports, ends);
        wired.append({&d, std::move(ports), isCabled});
    }

    // 1. Too deep.
    const QSet<QUuid> tooDeep = rack.depthConflicts();
    for (const Device& d : rack.devices)
        if (tooDeep.contains(d.id))
            out.append(finding(Level::error, QStringLiteral("Trop profond"),
                               d.name + QStringLiteral(" : ") + wholeText(d.spec.depthMM) +
                                   QStringLiteral(" mm pour un rack de ") + wholeText(rack.depthMM) +
                                   QStringLiteral(" mm"),
                               d.id));

    // 2. Cable problems, pointing to the device at the "from" end.
    for (const Cable& c : rack.cables)
        for (const LinkProblem& p : rack.linkProblems(c))
            out.append(finding(p.level, p.title, p.detail, c.from.device));

    // 3. Overloaded circuits.
    for (const Circuit& k : overloaded(rack))
        out.append(finding(Level::error, QStringLiteral("Départ en surcharge"),
                           k.name + QStringLiteral(" : ") + wholeText(watts(rack, k)) +
                               QStringLiteral(" W pour ") + wholeText(k.amps * kMainsVolts) +
                               QStringLiteral(" W")));

    // 4. Power inputs on no cable.
    for (const Wired& w : wired) {
        bool hasInput = false;
        bool fed = false;
        for (const Port& p : w.ports) {
            if (p.signal != Signal::power || p.direction == PortDirection::output) continue;
            hasInput = true;
            if (ends.contains(PortRef{w.device->id, p.id})) fed = true;
        }
        if (hasInput && !fed)
            out.append(finding(Level::error, QStringLiteral("Sans alimentation"),
                               w.device->name + QStringLiteral(" n'est branché sur aucune prise"),
                               w.device->id));
    }

    // 5. No cable at all.
    for (const Wired& w : wired)
        if (!w.connected)
            out.append(finding(Level::warning, QStringLiteral("Aucun câble"), w.device->name, w.device->id));

    // 6. Consumers on no circuit, only once the rack has circuits.
    if (rack.circuits && !rack.circuits->isEmpty())
        for (const Device& d : unassigned(rack))
            out.append(finding(Level::warning, QStringLiteral("Sur aucun départ"), d.name, d.id));

    // 7 and 8. Missing and estimated power figures.
    const QList<Device> drawing = consumers(rack);
    for (const Device& d : drawing)
        if (!(d.spec.powerW > 0))
            out.append(finding(Level::warning, QStringLiteral("Puissance manquante"),
                               d.name + QStringLiteral(" : le total électrique est sous-évalué"), d.id));
    for (const Device& d : drawing)
        if (d.spec.powerW > 0 && !d.spec.isChecked(Measure::power))
            out.append(finding(Level::info, QStringLiteral("Puissance estimée"),
                               d.name + QStringLiteral(" : ") + wholeText(d.spec.powerW) +
                                   QStringLiteral(" W, à vérifier sur la fiche"),
                               d.id));

    // 9. Free ports of cabled devices; "both" and power ports never count.
    for (const Wired& w : wired) {
        if (!w.connected) continue;
        qint64 in = 0;
        qint64 outs = 0;
        for (const Port& p : w.ports) {
            if (p.signal == Signal::power || ends.contains(PortRef{w.device->id, p.id})) continue;
            if (p.direction == PortDirection::input) ++in;
            if (p.direction == PortDirection::output) ++outs;
        }
        if (in + outs <= 0) continue;
        QStringList parts;
        if (in >= 1) parts.append(QString::number(in) + QStringLiteral(" entrée(s)"));
        if (outs >= 1) parts.append(QString::number(outs) + QStringLiteral(" sortie(s)"));
        out.append(finding(Level::info, QStringLiteral("Ports libres"),
                           w.device->name + QStringLiteral(" : ") + parts.join(QStringLiteral(" et ")) +
                               QStringLiteral(" non câblée(s)"),
                           w.device->id));
    }

    // 10 and 11. Heat and UPS.
    out.append(thermalFindings(rack));
    out.append(upsFindings(rack));

    // 12. Open front units in a rack that runs warm.
    const qint64 empty = emptyUnits(rack);
    if (empty > 0 && !rack.blanks.value_or(false)) {
        const QList<BayHeat> heat = bayHeat(rack);
        const bool warm =
            std::any_of(heat.begin(), heat.end(), [](const BayHeat& h) { return h.watts >= kBlankingWatts; });
        if (warm)
            out.append(
                finding(Level::info, QStringLiteral("U vides en façade"),
                        QString::number(empty) +
                            QStringLiteral(" U vide(s) : des cache-vides limiteraient la recirculation de "
                                           "l'air chaud")));
    }

    Finding::sort(out);
    return out;
}

} // namespace zr
