/*
 * Adds up the power of each bay and turns it into findings, then looks for hot devices stacked
 * without a gap. thermalFindings() drives both: bayHeat() gives one total per bay, compared with
 * the three wattage thresholds, and hotNeighbours() gives the touching pairs. The functions keep
 * no state and leave the rack unchanged.
 */
#include "power/heat.h"

#include "model/numbers.h"
#include "power/findings.h"
#include "power/text.h"

#include <algorithm>
#include <vector>

namespace zr {

// For example, 1505 W gives 451.5, rounded to 452.
qint64 airFlow(double watts) {
    return roundedInteger(watts * 3 / 10);
}

// For example, 800 W gives 2729.6, cut to 2729.
qint64 btuPerHour(double watts) {
    return truncatedInteger(watts * 3.412);
}

// A device of 0 units is counted as 1, which avoids dividing by zero. 200 W in 2 units is hot (100
// each); 300 W in 4 units is not (75 each).
bool isHot(const DeviceSpec& spec) {
    return spec.powerW >= 200 && spec.powerW / std::max(spec.units, 1) >= 100;
}

QList<BayHeat> bayHeat(const Rack& rack) {
    QList<BayHeat> out;
    if (rack.bays <= 0) return out;
    out.reserve(rack.bays);
    for (int b = 0; b < rack.bays; ++b)
        out.append(BayHeat{b, 0, false});
    // One pass over the devices adds each to its bay, in rack order.
    for (const Device& d : rack.devices) {
        // Entry b of the list is bay b, so the bay number serves as the index and must be in
        // range. Devices placed outside the rack's bays count nowhere.
        if (d.bay < 0 || d.bay >= rack.bays) continue;
        BayHeat& h = out[d.bay];
        h.watts += d.spec.powerW;
        if (d.spec.face == FaceStyle::vent) h.vented = true;
    }
    return out;
}

QList<HotPair> hotNeighbours(const Rack& rack) {
    struct Hot {
        const Device* device;
        qint64 start;
        qint64 top; // the third just above the device
    };
    // The entries point into rack.devices, which stays unchanged while they are used; the pairs
    // returned hold copies.
    std::vector<Hot> hot;
    for (const Device& d : rack.devices)
        if (isHot(d.spec)) hot.push_back({&d, d.start(), d.start() + d.spec.holeCount()});
    std::stable_sort(hot.begin(), hot.end(), [](const Hot& a, const Hot& b) {
        if (a.device->bay != b.device->bay) return a.device->bay < b.device->bay;
        return a.start < b.start;
    });
    QList<HotPair> out;
    for (size_t i = 0; i < hot.size(); ++i) {
        const Hot& a = hot[i];
        for (size_t j = i + 1; j < hot.size(); ++j) {
            const Hot& b = hot[j];
            // Sorted by bay and start: nothing further can begin at a's top.
            if (b.device->bay != a.device->bay || b.start > a.top) break;
            // This device starts below a's top, for instance at the same height on the other side,
            // but a later one may still start exactly there. With a at 3 and 6 holes high, the top
            // is 9: a start of 9 is tested, a start of 12 ends the search.
            if (b.start != a.top) continue;
            // Devices on opposite sides count as touching only when the lower one is not isHalf().
            if (a.device->rear == b.device->rear || !a.device->spec.isHalf())
                out.append(HotPair{*a.device, *b.device});
        }
    }
    return out;
}

QList<Finding> thermalFindings(const Rack& rack) {
    QList<Finding> out;
    for (const BayHeat& h : bayHeat(rack)) {
        const double w = h.watts;
        // Written as a negation so that a total that is not a number is skipped too.
        if (!(w >= kWarmBayWatts)) continue;
        const QString bay =
            rack.bays < 2 ? QStringLiteral("Le rack") : QStringLiteral("Baie ") + QString::number(h.bay + 1);
        const QString flow = QString::number(airFlow(w));
        Finding f = power::makeFinding(Finding::Level::warning, {}, {});
        if (h.vented) {
            // A vented bay stays silent up to the highest threshold: 1800 W gives a warning
            // without a panel and nothing with one.
            if (w < kVentedBayWatts) continue;
            f.title = QStringLiteral("Ventilation à vérifier");
            f.detail = bay + QStringLiteral(" : ") + power::wholeText(w) +
                       QStringLiteral(" W, soit environ ") + flow +
                       QStringLiteral(" m³/h à évacuer. Un seul panneau suffit rarement.");
        } else if (w >= kHotBayWatts) {
            f.title = QStringLiteral("Rack très chaud, sans ventilation");
            f.detail = bay + QStringLiteral(" : ") + power::wholeText(w) + QStringLiteral(" W (") +
                       QString::number(btuPerHour(w)) +
                       QStringLiteral(" BTU/h). Prévoir un panneau ventilé : environ ") + flow +
                       QStringLiteral(" m³/h pour 10 K d'écart.");
        } else {
            f.level = Finding::Level::info;
            f.title = QStringLiteral("Chaleur à surveiller");
            f.detail = bay + QStringLiteral(" : ") + power::wholeText(w) +
                       QStringLiteral(" W. Une ventilation est conseillée si la caisse reste fermée.");
        }
        out.append(f);
    }
    for (const HotPair& p : hotNeighbours(rack)) {
        out.append(power::makeFinding(
            Finding::Level::warning, QStringLiteral("Appareils chauds collés"),
            p.lower.name + QStringLiteral(" (") + power::wholeText(p.lower.spec.powerW) +
                QStringLiteral(" W) et ") + p.upper.name + QStringLiteral(" (") +
                power::wholeText(p.upper.spec.powerW) +
                QStringLiteral(" W) sans U vide entre eux : laisser 1U, ou un panneau ventilé."),
            p.upper.id));
    }
    return out;
}

} // namespace zr
