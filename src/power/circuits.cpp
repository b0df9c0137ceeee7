/*
 * Works out the load of each circuit of a rack and spreads the consumers over the circuits. A
 * device points to its circuit by identifier, and the queries scan the rack afresh on each call,
 * so there is no cached load to keep in step. Two limits matter: the full rating, amps times mains
 * volts, above which a circuit is overloaded, and the usable power, which applies kCircuitMargin
 * to it and bounds what distribute places on existing circuits. Adding, removing and distributing
 * change the rack in place.
 */
#include "power/circuits.h"

#include "model/numbers.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zr {

namespace {

QString feedName(qint64 n) {
    return QStringLiteral("Départ ") + QString::number(n);
}

// A circuit with no positive rating cannot take anything.
bool isRated(const Circuit& c) {
    return c.amps > 0;
}

bool hasPowerInput(const DeviceSpec& spec) {
    return std::any_of(spec.ports.begin(), spec.ports.end(), [](const PortGroup& g) {
        return g.signal == Signal::power && g.direction == PortDirection::input;
    });
}

// Appends a circuit with the first number from the count plus one that no circuit is named after.
Circuit appendFeed(Rack& rack, QSet<QString>& taken) {
    if (!rack.circuits) rack.circuits = QList<Circuit>{};
    qint64 n = rack.circuits->size() + 1;
    // With "Départ 1" and "Départ 3" present the search starts at 3, finds it taken and stops at
    // 4; the gap at 2 is not filled.
    while (taken.contains(feedName(n)))
        ++n;
    Circuit c;
    c.name = feedName(n);
    c.amps = 16;
    // Recorded at once, so that distribute can append several circuits with one set and still get
    // distinct names.
    taken.insert(c.name);
    rack.circuits->append(c);
    return c;
}

QSet<QString> feedNames(const Rack& rack) {
    QSet<QString> names;
    for (const Circuit& c : feeds(rack))
        names.insert(c.name);
    return names;
}

// A total order on powers for sorting, even if a figure is not a number.
double sortablePower(double w) {
    // NaN compares false with everything, which would break the ordering that std::stable_sort
    // requires. As minus infinity it sorts after the real figures.
    return std::isnan(w) ? -std::numeric_limits<double>::infinity() : w;
}

} // namespace

double usablePower(const Circuit& circuit) {
    return circuit.amps * kMainsVolts * kCircuitMargin;
}

QList<Circuit> feeds(const Rack& rack) {
    return rack.circuits.value_or(QList<Circuit>{});
}

// A positive power is enough in any category. Without one, a device counts if it has a power
// input, unless it belongs to the power category, so a power strip without a figure of its own is
// not a consumer.
bool isConsumer(const Device& device) {
    const DeviceSpec& s = device.spec;
    if (s.powerW > 0) return true;
    return s.category != Category::power && hasPowerInput(s);
}

QList<Device> consumers(const Rack& rack) {
    QList<Device> out;
    for (const Device& d : rack.devices)
        if (isConsumer(d)) out.append(d);
    return out;
}

// Sums every device that points to the circuit, consumer or not. An absent circuitID never equals
// an identifier.
double watts(const Rack& rack, const Circuit& on) {
    double sum = 0;
    for (const Device& d : rack.devices)
        if (d.circuitID == on.id) sum += d.spec.powerW;
    return sum;
}

// A device whose identifier matches no circuit gives the same empty result as one without an
// identifier. If circuits share an identifier, the first one wins.
std::optional<Circuit> feed(const Rack& rack, const Device& of) {
    if (!of.circuitID || !rack.circuits) return std::nullopt;
    for (const Circuit& c : *rack.circuits)
        if (c.id == *of.circuitID) return c;
    return std::nullopt;
}

QList<Device> unassigned(const Rack& rack) {
    QSet<QUuid> ids;
    for (const Circuit& c : feeds(rack))
        ids.insert(c.id);
    QList<Device> out;
    // An identifier left over from a circuit that is gone counts as no assignment.
    for (const Device& d : rack.devices)
        if (isConsumer(d) && !(d.circuitID && ids.contains(*d.circuitID))) out.append(d);
    return out;
}

double loadRatio(const Rack& rack, const Circuit& circuit) {
    const double w = watts(rack, circuit);
    // Avoids dividing by zero: any positive load on an unrated circuit is infinite, which
    // loadLevel reports as over, and an idle one is 0.
    if (!isRated(circuit)) return w > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return w / (circuit.amps * kMainsVolts);
}

LoadLevel loadLevel(double ratio) {
    // Both comparisons are strict: a ratio of exactly 1 is not yet over, and one equal to the
    // margin is still ok.
    if (ratio > 1) return LoadLevel::over;
    if (ratio > kCircuitMargin) return LoadLevel::high;
    return LoadLevel::ok;
}

QList<Circuit> overloaded(const Rack& rack) {
    QList<Circuit> out;
    for (const Circuit& c : feeds(rack))
        if (loadRatio(rack, c) > 1) out.append(c);
    return out;
}

int estimatedPowerCount(const Rack& rack) {
    int n = 0;
    for (const Device& d : rack.devices)
        if (isConsumer(d) && d.spec.powerW > 0 && !d.spec.isChecked(Measure::power)) ++n;
    return n;
}

int missingPowerCount(const Rack& rack) {
    int n = 0;
    // Written as a negation so that a NaN power counts as missing too. A consumer therefore falls
    // either here or among the positive figures that estimatedPowerCount examines.
    for (const Device& d : rack.devices)
        if (isConsumer(d) && !(d.spec.powerW > 0)) ++n;
    return n;
}

Circuit addFeed(Rack& rack) {
    QSet<QString> taken = feedNames(rack);
    return appendFeed(rack, taken);
}

void removeFeed(Rack& rack, const QUuid& id) {
    QList<Circuit> kept;
    for (const Circuit& c : feeds(rack))
        if (c.id != id) kept.append(c);
    // The list is present from here on, even if empty or absent before. The devices on the removed
    // circuit are then detached, so none keeps its identifier.
    rack.circuits = kept;
    for (Device& d : rack.devices)
        if (d.circuitID == id) d.circuitID.reset();
}

// Starts from no assignments, makes sure there are enough circuits, then places the consumers from
// the heaviest down, each on the circuit with the lowest load ratio that still has room. Placing
// big loads first leaves the small ones to fill the gaps. Existing circuits are kept, even beyond
// the number wanted, and earlier assignments are lost.
void distribute(Rack& rack) {
    for (Device& d : rack.devices)
        d.circuitID.reset();

    double total = 0;
    for (const Device& d : rack.devices)
        total += d.spec.powerW;
    const qint64 needed = ceiledInteger(total / kReferenceWatts);
    // At least one circuit is wanted even when the total is 0, so an absent list gets created by
    // the loop below, and the later dereference of rack.circuits relies on that.
    const qint64 wanted = std::min<qint64>(std::max<qint64>(needed, 1), kMaxCircuits);
    QSet<QString> taken = feedNames(rack);
    while (rack.circuits.value_or(QList<Circuit>{}).size() < wanted)
        appendFeed(rack, taken);

    // The consumers, heaviest first, then by name compared scalar by scalar after composition, then
    // in rack order.
    struct Entry {
        qsizetype index;
        double power;
        QList<uint> name;
    };
    std::vector<Entry> order;
    for (qsizetype i = 0; i < rack.devices.size(); ++i) {
        const Device& d = rack.devices[i];
        if (!isConsumer(d)) continue;
        order.push_back(
            {i, sortablePower(d.spec.powerW), d.name.normalized(QString::NormalizationForm_C).toUcs4()});
    }
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.power != b.power) return a.power > b.power;
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end());
    });

    // The load of each circuit kept as the devices are placed; circuits sharing an identifier
    // (possible only in an edited file) share one load, as watts(on:) counts them.
    struct Slot {
        QUuid id;
        double usable;
        double rating;
        bool rated;
        qsizetype load;
    };
    std::vector<Slot> targets;
    std::vector<double> loads;
    QHash<QUuid, qsizetype> loadOf;
    const auto track = [&](const Circuit& c) {
        auto it = loadOf.find(c.id);
        if (it == loadOf.end()) {
            it = loadOf.insert(c.id, qsizetype(loads.size()));
            loads.push_back(0);
        }
        targets.push_back({c.id, usablePower(c), c.amps * kMainsVolts, isRated(c), *it});
    };
    for (const Circuit& c : *rack.circuits)
        track(c);

    // The first device with each identifier is the one that receives the circuit.
    QHash<QUuid, qsizetype> firstWithId;
    // Inserting replaces an earlier entry, so walking backwards leaves the lowest index for a
    // repeated identifier.
    for (qsizetype i = rack.devices.size() - 1; i >= 0; --i)
        firstWithId.insert(rack.devices[i].id, i);

    for (const Entry& e : order) {
        const double p = rack.devices[e.index].spec.powerW;
        qsizetype best = -1;
        double bestRatio = 0;
        for (qsizetype i = 0; i < qsizetype(targets.size()); ++i) {
            const Slot& s = targets[size_t(i)];
            if (!s.rated) continue;
            const double w = loads[size_t(s.load)];
            // The negated form also rejects a sum that is NaN, which a plain greater-than test
            // would let through.
            if (!(w + p <= s.usable)) continue;
            // Circuits are compared by share of their rating, not by watts: 1000 W on a 4000 W
            // circuit (0.25) is preferred to 800 W on a 2000 W one (0.4). On a tie the earlier
            // circuit stays.
            const double ratio = w / s.rating;
            if (best < 0 || ratio < bestRatio) {
                best = i;
                bestRatio = ratio;
            }
        }
        if (best < 0) {
            // At the limit the device is passed over, but the loop goes on because a lighter one
            // may still fit somewhere.
            if (qsizetype(targets.size()) >= kMaxCircuits) continue;
            track(appendFeed(rack, taken));
            // The new circuit takes the device without a test for room, so a device heavier than
            // the usable power still gets a circuit.
            best = qsizetype(targets.size()) - 1;
        }
        Device& target = rack.devices[firstWithId.value(rack.devices[e.index].id)];
        // The target can already be placed when devices share an identifier. Its power is taken
        // off the former circuit first, so it is not counted twice.
        if (target.circuitID) loads[size_t(loadOf.value(*target.circuitID))] -= target.spec.powerW;
        target.circuitID = targets[size_t(best)].id;
        loads[size_t(targets[size_t(best)].load)] += target.spec.powerW;
    }
}

} // namespace zr
