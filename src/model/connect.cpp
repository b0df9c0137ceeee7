#include "model/linkends.h"
#include "model/model.h"

namespace zr {

namespace {

// A port index as allPorts writes it: plain decimal digits, no sign, no blank, no leading zero
// except for 0 itself. Anything else is no index.
std::optional<qint64> canonicalIndex(QStringView text) {
    if (text.isEmpty() || text.size() > 18) return std::nullopt; // stays within qint64
    if (text.size() > 1 && text.front() == QLatin1Char('0')) return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return value;
}

} // namespace

std::optional<std::pair<const PortGroup*, int>> detail::groupOf(const DeviceSpec& spec, const QString& id) {
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    if (dot < 0) return std::nullopt;
    const auto g = canonicalIndex(QStringView(id).left(dot));
    const auto i = canonicalIndex(QStringView(id).mid(dot + 1));
    if (!g || !i || *g >= spec.ports.size()) return std::nullopt;
    const PortGroup& group = spec.ports[*g];
    if (group.count <= 0 || *i >= group.count) return std::nullopt;
    return std::pair{&group, int(*i)};
}

QString detail::portName(const PortGroup& group, int index) {
    return group.count == 1 ? group.label : group.label + QLatin1Char(' ') + QString::number(index + 1);
}

std::optional<QString> detail::portRate(const PortGroup& group, const DeviceSpec& spec) {
    return group.rate ? group.rate : Rate::inferred(group.signal, group.label, spec.model);
}

// The port "group.index" built directly from its group: allPorts() gives every port its
// identifier from the same two indices, so the identifier is found only in that canonical form.
std::optional<Port> detail::portOf(const DeviceSpec& spec, const QString& id) {
    const auto found = groupOf(spec, id);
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
    for (const Device& d : devices)
        if (d.id == *id) return &d;
    return nullptr;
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

const Cable* Rack::cableAt(const PortRef& ref) const {
    for (const Cable& c : cables)
        if (c.from == ref || c.to == ref) return &c;
    return nullptr;
}

} // namespace zr
