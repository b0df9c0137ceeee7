#include "power/audit.h"

#include "power/blanks.h"
#include "power/circuits.h"
#include "power/findings.h"
#include "power/heat.h"
#include "power/ports.h"
#include "power/text.h"
#include "power/ups.h"

#include <algorithm>
#include <vector>

namespace zr {

namespace {

// The cabled ends of a rack, sorted by device and port, each once.
class CabledPorts {
public:
    explicit CabledPorts(const Rack& rack) {
        m_ends.reserve(size_t(rack.cables.size()) * 2);
        for (const Cable& c : rack.cables) {
            m_ends.push_back({c.from.device, &c.from.port});
            m_ends.push_back({c.to.device, &c.to.port});
        }
        std::sort(m_ends.begin(), m_ends.end());
        m_ends.erase(std::unique(m_ends.begin(), m_ends.end()), m_ends.end());
    }

    // The distinct port identifiers cabled on a device identifier.
    template <class Visit>
    void forEach(const QUuid& device, Visit visit) const {
        auto it = std::lower_bound(m_ends.begin(), m_ends.end(), End{device, nullptr});
        for (; it != m_ends.end() && it->device == device; ++it)
            visit(*it->port);
    }

private:
    struct End {
        QUuid device;
        const QString* port; // null only in a search key, which sorts first
        friend bool operator<(const End& a, const End& b) {
            if (a.device != b.device) return power::uuidLess(a.device, b.device);
            if (!a.port || !b.port) return !a.port && b.port;
            return *a.port < *b.port;
        }
        friend bool operator==(const End& a, const End& b) {
            return a.device == b.device && a.port && b.port && *a.port == *b.port;
        }
    };
    std::vector<End> m_ends;
};

bool isPowerInput(const PortGroup& g) {
    return g.signal == Signal::power && g.direction != PortDirection::output;
}

// What the cables of a rack tell about one device's ports.
struct Cabling {
    bool connected = false; // some port is an end of a cable
    bool hasPowerInput = false;
    bool powerFed = false;  // some power input is an end of a cable
    qint64 freeInputs = 0;  // not power, exactly input, on no cable
    qint64 freeOutputs = 0; // not power, exactly output, on no cable
};

Cabling cablingOf(const Device& d, const CabledPorts& ends) {
    const DeviceSpec& s = d.spec;
    Cabling c;
    c.hasPowerInput = power::portCount(s, isPowerInput) > 0;
    c.freeInputs = power::portCount(s, [](const PortGroup& g) {
        return g.signal != Signal::power && g.direction == PortDirection::input;
    });
    c.freeOutputs = power::portCount(s, [](const PortGroup& g) {
        return g.signal != Signal::power && g.direction == PortDirection::output;
    });
    // Each identifier names at most one port, and distinct identifiers distinct ports.
    ends.forEach(d.id, [&](const QString& id) {
        const PortGroup* g = power::groupOfPort(s, id);
        if (!g) return;
        c.connected = true;
        if (isPowerInput(*g)) c.powerFed = true;
        if (g->signal == Signal::power) return;
        if (g->direction == PortDirection::input) --c.freeInputs;
        if (g->direction == PortDirection::output) --c.freeOutputs;
    });
    return c;
}

Finding finding(Finding::Level level, QString title, QString detail,
                std::optional<QUuid> device = std::nullopt) {
    return power::makeFinding(level, std::move(title), std::move(detail), device);
}

constexpr double kBlankingWatts = 500;

} // namespace

bool isConnected(const Rack& rack, const Device& device) {
    return cablingOf(device, CabledPorts(rack)).connected;
}

QList<Finding> audit(const Rack& rack) {
    using Level = Finding::Level;
    QList<Finding> out;
    const CabledPorts ends(rack);

    // The devices with ports that are not power equipment, with what their cables tell.
    struct Wired {
        const Device* device;
        Cabling cabling;
    };
    QList<Wired> wired;
    for (const Device& d : rack.devices)
        if (d.spec.category != Category::power && power::hasPorts(d.spec))
            wired.append({&d, cablingOf(d, ends)});

    // 1. Too deep.
    const QSet<QUuid> tooDeep = rack.depthConflicts();
    for (const Device& d : rack.devices)
        if (tooDeep.contains(d.id))
            out.append(finding(Level::error, QStringLiteral("Trop profond"),
                               d.name + QStringLiteral(" : ") + power::wholeText(d.spec.depthMM) +
                                   QStringLiteral(" mm pour un rack de ") + power::wholeText(rack.depthMM) +
                                   QStringLiteral(" mm"),
                               d.id));

    // 2. Cable problems, pointing to the device at the "from" end.
    for (const Cable& c : rack.cables)
        for (const LinkProblem& p : rack.linkProblems(c))
            out.append(finding(p.level, p.title, p.detail, c.from.device));

    // 3. Overloaded circuits.
    for (const Circuit& k : overloaded(rack))
        out.append(finding(Level::error, QStringLiteral("Départ en surcharge"),
                           k.name + QStringLiteral(" : ") + power::wholeText(watts(rack, k)) +
                               QStringLiteral(" W pour ") + power::wholeText(k.amps * kMainsVolts) +
                               QStringLiteral(" W")));

    // 4. Power inputs on no cable.
    for (const Wired& w : wired)
        if (w.cabling.hasPowerInput && !w.cabling.powerFed)
            out.append(finding(Level::error, QStringLiteral("Sans alimentation"),
                               w.device->name + QStringLiteral(" n'est branché sur aucune prise"),
                               w.device->id));

    // 5. No cable at all.
    for (const Wired& w : wired)
        if (!w.cabling.connected)
            out.append(finding(Level::warning, QStringLiteral("Aucun câble"), w.device->name, w.device->id));

    // The consumers, in rack order, without copying them.
    QList<const Device*> drawing;
    for (const Device& d : rack.devices)
        if (isConsumer(d)) drawing.append(&d);

    // 6. Consumers on no circuit, only once the rack has circuits.
    if (rack.circuits && !rack.circuits->isEmpty()) {
        QSet<QUuid> circuitIds;
        for (const Circuit& k : *rack.circuits)
            circuitIds.insert(k.id);
        for (const Device* d : drawing)
            if (!d->circuitID || !circuitIds.contains(*d->circuitID))
                out.append(finding(Level::warning, QStringLiteral("Sur aucun départ"), d->name, d->id));
    }

    // 7 and 8. Missing and estimated power figures.
    for (const Device* d : drawing)
        if (!(d->spec.powerW > 0))
            out.append(finding(Level::warning, QStringLiteral("Puissance manquante"),
                               d->name + QStringLiteral(" : le total électrique est sous-évalué"), d->id));
    for (const Device* d : drawing)
        if (d->spec.powerW > 0 && !d->spec.isChecked(Measure::power))
            out.append(finding(Level::info, QStringLiteral("Puissance estimée"),
                               d->name + QStringLiteral(" : ") + power::wholeText(d->spec.powerW) +
                                   QStringLiteral(" W, à vérifier sur la fiche"),
                               d->id));

    // 9. Free ports of cabled devices; "both" and power ports never count.
    for (const Wired& w : wired) {
        if (!w.cabling.connected) continue;
        const qint64 in = w.cabling.freeInputs;
        const qint64 outs = w.cabling.freeOutputs;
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
