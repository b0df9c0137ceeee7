#include "model/model.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace zr {

namespace {

qint64 floorDiv3(qint64 v) {
    return v >= 0 ? v / 3 : -((-v + 2) / 3);
}

bool compatible(PortDirection a, PortDirection b) {
    return a == b || a == PortDirection::both || b == PortDirection::both;
}

// The nearest free whole-unit position of a bay for a device of n units, tried first at its current
// unit, then at the unit that keeps its top edge, then by distance from its unit (the lower first on
// a tie). `half` and `lane` are those the device is tested with.
std::optional<int> nearestInBay(const Rack& rack, const Device& d, int bay, qint64 n, bool half, int lane) {
    const qint64 highest = qint64(rack.unitsOf(bay)) - n + 1;
    if (highest < 1) return std::nullopt;
    auto free = [&](qint64 u) { return rack.isFreeUnits(bay, u, n, d.rear, half, lane, d.id); };

    const qint64 current = d.u;
    if (free(current)) return int(current);
    const qint64 keepTop = d.end() / 3 + 1 - n + 1;
    if (free(keepTop)) return int(keepTop);

    // The nearest free position is the current one brought into the bay, or lies next to a device:
    // just below one (a device starts in the top unit of the range one higher) or just above one (a
    // device ends in the bottom unit of the range one lower). Only those positions are tried, so the
    // search does not depend on the height of the bay.
    std::vector<qint64> candidates{std::clamp<qint64>(current, 1, highest)};
    for (const Device& other : rack.devices) {
        if (other.bay != bay || other.rear != d.rear || other.id == d.id) continue;
        for (const qint64 u : {floorDiv3(other.start()) - n + 1, floorDiv3(other.end()) + 2})
            if (u >= 1 && u <= highest) candidates.push_back(u);
    }
    auto nearer = [&](qint64 a, qint64 b) {
        const qint64 da = a > current ? a - current : current - a;
        const qint64 db = b > current ? b - current : current - b;
        return da != db ? da < db : a < b;
    };
    std::sort(candidates.begin(), candidates.end(), nearer);
    for (const qint64 u : candidates)
        if (free(u)) return int(u);
    return std::nullopt;
}

std::optional<BaySlot> nearestSlot(const Rack& rack, const Device& d, qint64 n, bool half, int lane) {
    if (n < 1 || rack.units < n) return std::nullopt;
    // The device's own bay first, then the others in order. A bay with no device on this face
    // answers at once, so the walk ends after at most one bay more than there are devices.
    if (d.bay >= 0 && d.bay < rack.bays)
        if (const auto u = nearestInBay(rack, d, d.bay, n, half, lane)) return BaySlot{d.bay, *u};
    for (int b = 0; b < rack.bays; ++b) {
        if (b == d.bay) continue;
        if (const auto u = nearestInBay(rack, d, b, n, half, lane)) return BaySlot{b, *u};
    }
    return std::nullopt;
}

} // namespace

std::optional<BaySlot> Rack::slot(const Device& device, qint64 units) const {
    return nearestSlot(*this, device, units, device.spec.isHalf(), device.lane());
}

bool Rack::update(const QUuid& device, const DeviceSpec& spec, const QString& name) {
    const auto found =
        std::find_if(devices.cbegin(), devices.cend(), [&](const Device& d) { return d.id == device; });
    if (found == devices.cend()) return false;
    const qsizetype index = found - devices.cbegin();
    const Device& d = *found;

    // The place, decided before anything changes. The lane is the one the device will have.
    const int lane = d.side && *d.side > 0 ? 1 : 0;
    const bool keep =
        spec.units >= 1 && isFree(d.bay, d.start(), spec.holeCount(), d.rear, spec.isHalf(), lane, d.id);
    std::optional<BaySlot> moved;
    if (!keep) {
        // A half-width device becoming full width must not be moved beside another half-width one.
        moved = nearestSlot(*this, d, spec.units, d.spec.isHalf() && spec.isHalf(), d.lane());
        if (!moved) return false;
    }

    // Ports: each cabled old port goes to a new port of the same name and signal, else of the same
    // signal, with a compatible direction; a new port serves one old port at most.
    QSet<QString> used;
    for (const Cable& c : cables) {
        if (c.from.device == d.id) used.insert(c.from.port);
        if (c.to.device == d.id) used.insert(c.to.port);
    }
    QHash<QString, QString> mapping;
    if (!used.isEmpty()) {
        const QList<Port> oldPorts = d.spec.allPorts();
        const QList<Port> newPorts = spec.allPorts();
        std::vector<bool> taken(size_t(newPorts.size()), false);
        auto pass = [&](bool sameName) {
            for (const Port& p : oldPorts) {
                if (!used.contains(p.id) || mapping.contains(p.id)) continue;
                for (qsizetype j = 0; j < newPorts.size(); ++j) {
                    const Port& q = newPorts[j];
                    if (taken[size_t(j)] || q.signal != p.signal || !compatible(p.direction, q.direction))
                        continue;
                    if (sameName && q.name != p.name) continue;
                    mapping.insert(p.id, q.id);
                    taken[size_t(j)] = true;
                    break;
                }
            }
        };
        pass(true);
        pass(false);
    }
    QList<Cable> kept;
    kept.reserve(cables.size());
    for (const Cable& c : cables) {
        Cable out = c;
        bool plugged = true;
        for (PortRef* end : {&out.from, &out.to}) {
            if (end->device != d.id) continue;
            const auto to = mapping.constFind(end->port);
            if (to == mapping.cend()) {
                plugged = false;
                break;
            }
            end->port = *to;
        }
        if (plugged) kept.append(std::move(out));
    }

    // A name that only repeated the old model follows the new one.
    const QString requested = trimmedBlanks(name);
    const QString newName =
        requested.isEmpty() || (requested == d.name && d.name == d.spec.model) ? spec.model : requested;

    Device& target = devices[index];
    target.spec = spec;
    target.name = newName;
    if (moved) {
        target.bay = moved->bay;
        target.u = moved->u;
        target.hole.reset();
    }
    cables = std::move(kept);
    return true;
}

} // namespace zr
