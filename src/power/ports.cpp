/*
 * Finds the group of a port by parsing its name, without building a list of ports; malformed text
 * and indices past the end both give a null pointer.
 */
#include "power/ports.h"

namespace zr::power {

namespace {

std::optional<qint64> index(QStringView text) {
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

const PortGroup* groupOfPort(const DeviceSpec& spec, QStringView id) {
    // With "2.13", g is 2 and i is 13. In "1.2.3" the part after the first dot is "2.3", which
    // index() refuses because of its dot.
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    if (dot < 0) return nullptr;
    const auto g = index(id.left(dot));
    const auto i = index(id.mid(dot + 1));
    if (!g || !i || *g >= spec.ports.size()) return nullptr;
    const PortGroup& group = spec.ports[*g];
    if (group.count <= 0 || *i >= group.count) return nullptr;
    // The pointer leads into spec.ports, so it lasts only while that list stays unchanged.
    return &group;
}

bool hasPorts(const DeviceSpec& spec) {
    for (const PortGroup& g : spec.ports)
        if (g.count > 0) return true;
    return false;
}

} // namespace zr::power
