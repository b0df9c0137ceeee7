/*
 * Resolves port references inside a rack and decides whether two ports may be joined by a cable. A
 * reference names a device and a port text such as "1.3"; the device is found first, then the text
 * is split into group and port indices and the port is built from that group. Connecting resolves
 * both ends this way, runs through its refusals, and only then appends a cable. Pointers handed
 * back point into the rack's own lists, so they last only while those elements stay in place.
 */
#include "model/linkends.h"
#include "model/model.h"

namespace zr {

namespace {

// A port index as allPorts writes it: plain decimal digits, no sign, no blank, no leading zero
// except for 0 itself. Anything else is no index.
std::optional<qint64> canonicalIndex(QStringView text) {
    if (text.isEmpty() || text.size() > 18) return std::nullopt; // stays within qint64
    // Otherwise "0.01" and "0.1" would both name the second port of the first group.
    if (text.size() > 1 && text.front() == QLatin1Char('0')) return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        // Comparing code units admits ASCII digits only; QChar::isDigit would also accept digits
        // of other scripts.
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return value;
}

} // namespace

// Splits at the first dot, so "1.2.3" fails because "2.3" is no index. The pointer refers to an
// element of ports and must not outlive a change to that list.
std::optional<std::pair<const PortGroup*, int>> DeviceSpec::portGroup(QStringView id) const {
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    if (dot < 0) return std::nullopt;
    const auto g = canonicalIndex(id.left(dot));
    const auto i = canonicalIndex(id.mid(dot + 1));
    if (!g || !i || *g >= ports.size()) return std::nullopt;
    const PortGroup& group = ports[*g];
    // Same rule as allPorts, which gives no port to a group without a positive count. Being below
    // count also makes the cast to int lossless.
    if (group.count <= 0 || *i >= group.count) return std::nullopt;
    return std::pair{&group, int(*i)};
}

// Indices start at 0 but names at 1: index 0 of four "SDI in" ports reads "SDI in 1". allPorts
// builds the same text itself, so change both together.
QString detail::portName(const PortGroup& group, int index) {
    return group.count == 1 ? group.label : group.label + QLatin1Char(' ') + QString::number(index + 1);
}

std::optional<QString> detail::portRate(const PortGroup& group, const DeviceSpec& spec) {
    return group.rate ? group.rate : Rate::inferred(group.signal, group.label, spec.model);
}

// The port "group.index" built directly from its group: allPorts() gives every port its
// identifier from the same two indices, so the identifier is found only in that canonical form.
std::optional<Port> detail::portOf(const DeviceSpec& spec, const QString& id) {
    const auto found = spec.portGroup(id);
    if (!found) return std::nullopt;
    const auto& [group, index] = *found;
    Port p;
    p.id = id;
    p.signal = group->signal;
    p.direction = group->direction;
    p.name = portName(*group, index);
    p.rate = portRate(*group, spec);
    return p;
}

// Returns nothing on success and a French sentence on refusal; a refusal leaves the cables
// untouched. Both ports are resolved first because the later checks dereference them.
std::optional<QString> Rack::connect(const PortRef& a, const PortRef& b) {
    const std::optional<Port> pa = port(a);
    const std::optional<Port> pb = port(b);
    if (!pa || !pb) return QStringLiteral("Port introuvable");
    if (a.device == b.device) return QStringLiteral("Les deux ports sont sur le même appareil");
    if (pa->signal != pb->signal)
        return QStringLiteral("Signaux différents : ") + label(pa->signal) + QStringLiteral(" et ") +
               label(pb->signal);
    if (cableAt(a) || cableAt(b)) return QStringLiteral("Un des deux ports est déjà câblé");

    Cable cable;
    // A port marked both can take either end. This order is tried first, so two such ports give a
    // cable from a to b; an input a with a both-way b falls to the second branch and runs from b
    // to a.
    if (pa->direction != PortDirection::input && pb->direction != PortDirection::output) {
        cable.from = a;
        cable.to = b;
    } else if (pb->direction != PortDirection::input && pa->direction != PortDirection::output) {
        cable.from = b;
        cable.to = a;
    } else {
        return QStringLiteral("Il faut une sortie et une entrée");
    }
    cables.append(std::move(cable));
    return std::nullopt;
}

const Device* Rack::device(const std::optional<QUuid>& id) const {
    if (!id) return nullptr;
    return devicePlaces.find(devices, *id);
}

// The places are only a cache, so assignment forgets them rather than copying; the next lookup in
// a long list takes them again. The other object is not read, so its mutex need not be locked.
DevicePlaces& DevicePlaces::operator=(const DevicePlaces&) {
    const std::lock_guard lock(m_mutex);
    m_at.clear();
    return *this;
}

const Device* DevicePlaces::find(const QList<Device>& devices, const QUuid& id) const {
    // A short list is scanned: that is quicker than a lookup.
    constexpr qsizetype kScanned = 32;
    const auto scan = [&]() -> qsizetype {
        for (qsizetype i = 0; i < devices.size(); ++i)
            if (devices[i].id == id) return i;
        return -1;
    };
    if (devices.size() <= kScanned) {
        const qsizetype i = scan();
        return i < 0 ? nullptr : &devices[i];
    }
    // Lookups on a const rack may still rewrite the table, so concurrent readers must take turns.
    const std::lock_guard lock(m_mutex);
    const auto known = m_at.constFind(id);
    // A remembered place is only a hint: it counts if it is still in range and still holds this
    // identifier.
    if (known != m_at.constEnd() && *known < devices.size() && devices[*known].id == id) return &devices[*known];
    const qsizetype found = scan();
    if (found < 0) return nullptr;
    // The list changed since the places were taken: take them again, the first of each identifier.
    m_at.clear();
    m_at.reserve(devices.size());
    // Walking backwards lets the lowest index win, since insert overwrites. With identifiers A, B,
    // A, the place of A is set to 2, then to 0.
    for (qsizetype i = devices.size() - 1; i >= 0; --i)
        m_at.insert(devices[i].id, i);
    return &devices[found];
}

const DeviceGroup* Rack::group(const std::optional<QUuid>& id) const {
    if (!id) return nullptr;
    for (const DeviceGroup& g : groups)
        if (g.id == *id) return &g;
    return nullptr;
}

std::optional<Port> Rack::port(const PortRef& ref) const {
    const Device* d = device(ref.device);
    if (!d) return std::nullopt;
    return detail::portOf(d->spec, ref.port);
}

// Looks at both ends, so a port counts as taken whichever way its cable runs. The pointer may
// dangle once a cable is appended.
const Cable* Rack::cableAt(const PortRef& ref) const {
    for (const Cable& c : cables)
        if (c.from == ref || c.to == ref) return &c;
    return nullptr;
}

} // namespace zr
