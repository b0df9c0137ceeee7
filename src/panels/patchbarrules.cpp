/*
 * Edits one bar inside a rack value and keeps the rack's cables in line with the edited ports.
 * Rack-level changes go through apply, which finds the bar by identifier, runs the mutation, then
 * has tidyCables rename or drop cable ends. A port's identifier begins with its group's position,
 * so removing a group also needs a map from old identifiers to new ones; change passes none.
 * setType, setCount, addGroup and setHeight see only a specification, so cables follow them only
 * when they run as a mutation through change.
 */
#include "panels/patchbarrules.h"

#include "model/limits.h"
#include "panels/inspectorrules.h"

namespace zr::PatchBar {

namespace {

// A port identifier "group.index" after a change of the bar's groups, or nothing when it goes.
using PortMap = std::function<std::optional<QString>(const QString&)>;

// Rewrites the ends on the bar through `map`, then drops every cable with an end on a port that
// the edited specification does not have.
void tidyCables(Rack& rack, const Device& bar, const PortMap& map) {
    // Tests one cable end and may rename it in place. Ends on other devices pass untouched; an end
    // on the bar is renamed first, since the lookup below runs against the specification as
    // already mutated.
    const auto keeps = [&](PortRef& end) {
        if (end.device != bar.id) return true;
        if (map) {
            const std::optional<QString> moved = map(end.port);
            if (!moved) return false;
            end.port = *moved;
        }
        return bar.spec.portGroup(end.port).has_value();
    };
    QList<Cable> kept;
    kept.reserve(rack.cables.size());
    for (Cable& c : rack.cables) {
        const bool from = keeps(c.from);
        const bool to = keeps(c.to);
        if (from && to) kept.append(std::move(c));
    }
    rack.cables = std::move(kept);
}

void apply(Rack& rack, const QUuid& id, const std::function<void(DeviceSpec&)>& mutation,
           const PortMap& map) {
    // The mutation edits the rack's own device through this pointer. tidyCables replaces the cable
    // list only, so the reference to the bar stays valid there.
    Device* bar = Inspector::find(rack, id);
    if (!bar) return;
    if (mutation) mutation(bar->spec);
    tidyCables(rack, *bar, map);
}

// Whether the groups, with `extra` more connectors, stay within what a project file may hold.
bool roomFor(const DeviceSpec& spec, qint64 extra) {
    // Negative stored counts add nothing, so they cannot make room for others: groups of 16, -5
    // and 8 with 8 extra give 32.
    qint64 total = extra;
    for (const PortGroup& g : spec.ports)
        total += qMax(g.count, 0);
    return total <= limits::kPortsPerModel;
}

} // namespace

QString prefix() {
    return QStringLiteral("Générique|Barre de patch");
}

bool isPatchBar(const DeviceSpec& spec) {
    return spec.id.startsWith(prefix());
}

const Device& current(const Rack& rack, const Device& bar) {
    // The result refers to one of the two arguments and must not be kept longer than they live.
    const Device* found = rack.device(bar.id);
    return found ? *found : bar;
}

QStringList typeChoices(const PortGroup& group) {
    QStringList out;
    bool known = false;
    for (const PatchConnector& k : PatchConnector::all()) {
        out.append(k.label);
        known |= k.label == group.label;
    }
    if (!known) out.prepend(group.label);
    return out;
}

// A value outside the range lands on the nearest bound whatever the direction: between 1 and 48,
// 60 gives 48 both up and down, while 48 stepped up gives nothing.
std::optional<int> stepped(int value, int direction, int lowest, int highest) {
    // in 64 bits, so that a stored extreme value cannot overflow
    const qint64 next = std::clamp<qint64>(qint64(value) + (direction < 0 ? -1 : 1), lowest, highest);
    if (next == value) return std::nullopt;
    return int(next);
}

void setType(DeviceSpec& spec, qsizetype group, const QString& label) {
    if (group < 0 || group >= spec.ports.size()) return;
    for (const PatchConnector& k : PatchConnector::all()) {
        if (k.label != label) continue;
        PortGroup& g = spec.ports[group];
        g.signal = k.signal;
        g.label = k.label;
        return;
    }
}

void setCount(DeviceSpec& spec, qsizetype group, int count) {
    if (group < 0 || group >= spec.ports.size()) return;
    PortGroup& g = spec.ports[group];
    // Only growth is checked, so an overfull bar can still shrink. roomFor already counts this
    // group, hence the difference: going from 8 to 12 asks for 4.
    if (count > g.count && !roomFor(spec, qint64(count) - qMax(g.count, 0))) return;
    g.count = count;
}

void addGroup(DeviceSpec& spec) {
    if (!roomFor(spec, 8)) return;
    spec.ports.append(
        PortGroup{Signal::audio, PortDirection::both, 8, QStringLiteral("XLR 3 broches"), std::nullopt});
}

void setHeight(DeviceSpec& spec, int units) {
    spec.units = units;
    spec.holes.reset();
}

void change(Rack& rack, const QUuid& bar, const std::function<void(DeviceSpec&)>& mutation) {
    apply(rack, bar, mutation, {});
}

void removeGroup(Rack& rack, const QUuid& bar, qsizetype group) {
    const Device* found = rack.device(bar);
    if (!found || found->spec.ports.size() < 2 || group < 0 || group >= found->spec.ports.size()) return;
    // The copy is needed because apply removes the group before it calls the map, and old
    // identifiers resolve only against the old groups. Capturing it by reference works since apply
    // finishes before this function returns.
    const DeviceSpec before = found->spec;
    const PortMap map = [&before, group](const QString& id) -> std::optional<QString> {
        const auto port = before.portGroup(id);
        if (!port) return id; // designates nothing already: judged as it stands
        // The distance from the first group is the group's position. When group 1 goes, "0.3"
        // stays, "1.2" is dropped and "2.5" becomes "1.5".
        const qsizetype g = port->first - before.ports.constData();
        if (g == group) return std::nullopt;
        if (g < group) return id;
        return QString::number(g - 1) + QLatin1Char('.') + QString::number(port->second);
    };
    apply(
        rack, bar, [group](DeviceSpec& s) { s.ports.removeAt(group); }, map);
}

bool canResize(const Rack& rack, const Device& bar, int units) {
    if (units < 1) return false;
    // Positions are counted in thirds of a unit, so 2 units ask for 6 thirds.
    return rack.isFree(bar.bay, bar.start(), qint64(units) * 3, bar.rear, false, 0, bar.id);
}

QString totalText(const DeviceSpec& spec) {
    return QStringLiteral("Total : ") + QString::number(spec.allPorts().size()) +
           QStringLiteral(" connecteurs.");
}

} // namespace zr::PatchBar
