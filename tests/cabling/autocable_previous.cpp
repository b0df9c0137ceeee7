// The automatic cabling as it was before its video, power and network phases were made to grow
// no faster than n log n: kept here, unchanged, so that the tests check the program's cabling gives
// the same cables on every rack. (Its identifiers are the model's fresh ones.)

#include "cabling/autocable_previous.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace zr::previous {

int flowRank(Category category) {
    static constexpr std::array<int, 12> ranks{0, 0, 1, 2, 3, 4, 5, 5, 6, 6, 6, 6};
    const auto i = static_cast<size_t>(category);
    return i < ranks.size() ? ranks[i] : 6;
}

namespace {

// The kinds of port the phases look for.
enum Kind : int {
    powerInlet,  // power, input or both
    powerOutlet, // power, output or both
    networkPort, // ethernet, both only
    switchPort,  // ethernet, any direction
    refInput,    // ref, input only
    refSource,   // ref, output only
    videoOut,    // four kinds, one per video signal: s, output or both
    videoIn = videoOut + 4,
    kindCount = videoIn + 4
};

constexpr std::array<Signal, 4> kVideoSignals{Signal::sdi, Signal::hdmi, Signal::dp, Signal::fiber};

bool isKind(int kind, Signal s, PortDirection d) {
    const bool in = d != PortDirection::output; // input or both
    const bool out = d != PortDirection::input; // output or both
    switch (kind) {
    case powerInlet:
        return s == Signal::power && in;
    case powerOutlet:
        return s == Signal::power && out;
    case networkPort:
        return s == Signal::ethernet && d == PortDirection::both;
    case switchPort:
        return s == Signal::ethernet;
    case refInput:
        return s == Signal::ref && d == PortDirection::input;
    case refSource:
        return s == Signal::ref && d == PortDirection::output;
    default:
        break;
    }
    if (kind >= videoOut && kind < videoIn) return s == kVideoSignals[kind - videoOut] && out;
    if (kind >= videoIn && kind < kindCount) return s == kVideoSignals[kind - videoIn] && in;
    return false;
}

// The devices in flow order: rank, then bay ascending, then the higher unit first; ties keep the
// rack's order.
std::vector<int> flowOrder(const QList<Device>& devices) {
    std::vector<int> order(size_t(devices.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Device& x = devices[a];
        const Device& y = devices[b];
        const int rx = flowRank(x.spec.category), ry = flowRank(y.spec.category);
        if (rx != ry) return rx < ry;
        if (x.bay != y.bay) return x.bay < y.bay;
        return x.u > y.u;
    });
    return order;
}

qint64 bayDistance(int a, int b) {
    return std::llabs(qint64(a) - qint64(b));
}

// ---------------------------------------------------------------- the rules as they read
//
// Used when two devices of the rack share an identifier (a hand-edited file): a port reference then
// names the first of them, and only the literal reading of the rules gives the right cables.

class PlainCabler {
public:
    explicit PlainCabler(Rack& rack) : m_rack(rack) {
        for (const Cable& c : rack.cables) {
            m_used.insert(c.from);
            m_used.insert(c.to);
        }
    }

    void run() {
        const std::vector<int> order = flowOrder(m_rack.devices);
        // Devices are copied: the rack's device list does not change, but its cables do.
        QList<Device> devices;
        for (int i : order)
            devices.append(std::as_const(m_rack.devices)[i]);
        QList<Device> units, switches, chain;
        for (const Device& d : devices) {
            if (d.spec.category == Category::power) units.append(d);
            if (d.spec.category == Category::network) switches.append(d);
            if (flowRank(d.spec.category) <= 5) chain.append(d);
        }

        for (const Device& d : devices) {
            if (d.spec.category == Category::power) continue;
            for (const Port& p : d.spec.allPorts()) {
                const PortRef inlet{d.id, p.id};
                if (!isKind(powerInlet, p.signal, p.direction) || m_used.contains(inlet)) continue;
                QList<Device> near = units;
                std::stable_sort(near.begin(), near.end(), [&](const Device& a, const Device& b) {
                    return bayDistance(a.bay, d.bay) < bayDistance(b.bay, d.bay);
                });
                for (const Device& unit : near) {
                    if (const auto outlet = free(unit, powerOutlet)) {
                        join(*outlet, inlet);
                        break;
                    }
                }
            }
        }

        for (const Device& d : devices) {
            if (d.spec.category == Category::network || hasNetworkLink(d.id)) continue;
            const auto port = free(d, networkPort);
            if (!port) continue;
            for (const Device& sw : switches) {
                if (const auto switchSide = free(sw, switchPort)) {
                    join(*switchSide, *port);
                    break;
                }
            }
        }

        for (const Device& d : devices) {
            for (const Port& p : d.spec.allPorts()) {
                const PortRef input{d.id, p.id};
                if (!isKind(refInput, p.signal, p.direction) || m_used.contains(input)) continue;
                for (const Device& other : devices) {
                    if (other.id == d.id) continue;
                    if (const auto source = free(other, refSource)) {
                        join(*source, input);
                        break;
                    }
                }
            }
        }

        for (const Device& d : chain) {
            const int rank = flowRank(d.spec.category);
            QList<Device> upstream;
            for (const Device& u : chain)
                if (flowRank(u.spec.category) < rank) upstream.append(u);
            std::stable_sort(upstream.begin(), upstream.end(), [](const Device& a, const Device& b) {
                return flowRank(a.spec.category) > flowRank(b.spec.category);
            });
            for (const Device& u : upstream) {
                for (size_t s = 0; s < kVideoSignals.size(); ++s) {
                    if (linked(u.id, d.id, kVideoSignals[s])) continue;
                    const auto out = free(u, videoOut + int(s));
                    if (!out) continue;
                    const auto in = free(d, videoIn + int(s));
                    if (!in) continue;
                    join(*out, *in);
                }
            }
        }
    }

private:
    std::optional<PortRef> free(const Device& d, int kind) const {
        for (const Port& p : d.spec.allPorts()) {
            const PortRef ref{d.id, p.id};
            if (isKind(kind, p.signal, p.direction) && !m_used.contains(ref)) return ref;
        }
        return std::nullopt;
    }

    void join(const PortRef& a, const PortRef& b) {
        if (m_rack.connect(a, b)) return;
        m_used.insert(a);
        m_used.insert(b);
    }

    bool hasNetworkLink(const QUuid& id) const {
        for (const Cable& c : m_rack.cables) {
            if (c.from.device != id && c.to.device != id) continue;
            const Device* from = m_rack.device(c.from.device);
            if (!from) continue;
            for (const Port& p : from->spec.allPorts())
                if (p.id == c.from.port && p.signal == Signal::ethernet) return true;
        }
        return false;
    }

    bool linked(const QUuid& u, const QUuid& d, Signal s) const {
        for (const Cable& c : m_rack.cables) {
            const bool hasU = c.from.device == u || c.to.device == u;
            const bool hasD = c.from.device == d || c.to.device == d;
            if (!hasU || !hasD) continue;
            const auto from = m_rack.port(c.from);
            if (from && from->signal == s) return true;
        }
        return false;
    }

    Rack& m_rack;
    QSet<PortRef> m_used;
};

// ---------------------------------------------------------------- the same rules, fast
//
// With distinct device identifiers, a port reference is one (device, port) pair of the rack, so the
// working state is kept in flat tables: each device's ports with the kinds they are, a used flag per
// port, and per device and kind a cursor past the ports that can no longer be offered (a port only
// ever becomes used, so the first free port of a kind never moves back). The signals already
// joining two devices are kept per pair, and which devices already have a network link. Every
// connection is judged by the same rule as Rack::connect.

class FastCabler {
public:
    FastCabler(Rack& rack, const QHash<QUuid, int>& indexOf)
        : m_rack(rack), m_devices(rack.devices), m_indexOf(indexOf) {
        const QList<Device>& devices = m_devices;
        const int n = int(devices.size());
        m_begin.reserve(size_t(n) + 1);
        for (const Device& d : devices) {
            m_begin.push_back(int(m_ports.size()));
            const QList<PortGroup>& groups = d.spec.ports;
            for (int g = 0; g < int(groups.size()); ++g) {
                const PortGroup& group = groups[g];
                quint16 kinds = 0;
                for (int k = 0; k < kindCount; ++k)
                    if (isKind(k, group.signal, group.direction)) kinds |= quint16(1u << k);
                for (int i = 0; i < group.count; ++i)
                    m_ports.push_back({group.signal, group.direction, kinds, g, i});
            }
        }
        m_begin.push_back(int(m_ports.size()));
        m_used.assign(m_ports.size(), 0);
        m_cursor.assign(size_t(n) * kindCount, 0);
        m_spent.assign(size_t(n), 0);
        m_networkLinked.assign(size_t(n), 0);
        m_pairSignals.reserve(qsizetype(rack.cables.size() + m_ports.size() / 2));

        for (const Cable& c : rack.cables) {
            const int from = portIndex(c.from);
            const int to = portIndex(c.to);
            if (from >= 0) m_used[size_t(from)] = 1;
            if (to >= 0) m_used[size_t(to)] = 1;
            if (from >= 0)
                noteCable(m_indexOf.value(c.from.device), m_indexOf.value(c.to.device, -1),
                          m_ports[size_t(from)].signal);
        }
    }

    void run() {
        const QList<Device>& devices = m_devices;
        const std::vector<int> order = flowOrder(devices);
        std::vector<int> units, switches, chain, refSources;
        for (int i : order) {
            const Category c = devices[i].spec.category;
            if (c == Category::power) units.push_back(i);
            if (c == Category::network) switches.push_back(i);
            if (flowRank(c) <= 5) chain.push_back(i);
            if (free(i, refSource) >= 0) refSources.push_back(i);
        }

        // Power: each inlet from the nearest power unit that has a free outlet.
        QHash<int, std::vector<int>> unitsByBay;
        for (int d : order) {
            if (devices[d].spec.category == Category::power) continue;
            for (int p = m_begin[d]; p < m_begin[d + 1]; ++p) {
                if (!has(p, powerInlet) || m_used[p]) continue;
                const int bay = devices[d].bay;
                auto it = unitsByBay.find(bay);
                if (it == unitsByBay.end()) {
                    std::vector<int> near = units;
                    std::stable_sort(near.begin(), near.end(), [&](int a, int b) {
                        return bayDistance(devices[a].bay, bay) < bayDistance(devices[b].bay, bay);
                    });
                    it = unitsByBay.insert(bay, std::move(near));
                }
                for (int unit : *it) {
                    const int outlet = free(unit, powerOutlet);
                    if (outlet < 0) continue;
                    join(unit, outlet, d, p);
                    break;
                }
            }
        }

        // Network: one link per device, on its first free Ethernet port of direction both.
        for (int d : order) {
            if (devices[d].spec.category == Category::network || m_networkLinked[d]) continue;
            const int port = free(d, networkPort);
            if (port < 0) continue;
            for (int sw : switches) {
                const int switchSide = free(sw, switchPort);
                if (switchSide < 0) continue;
                join(sw, switchSide, d, port);
                break;
            }
        }

        // Reference: each input-only reference input from the first other device with a free
        // output-only reference output. Sources that have run out are passed for good.
        size_t firstSource = 0;
        for (int d : order) {
            for (int p = m_begin[d]; p < m_begin[d + 1]; ++p) {
                if (!has(p, refInput) || m_used[p]) continue;
                while (firstSource < refSources.size() && free(refSources[firstSource], refSource) < 0)
                    ++firstSource;
                for (size_t k = firstSource; k < refSources.size(); ++k) {
                    const int other = refSources[k];
                    if (other == d) continue;
                    const int source = free(other, refSource);
                    if (source < 0) continue;
                    join(other, source, d, p);
                    break;
                }
            }
        }

        // Video: each device of the chain from its upstream devices, nearest stage first, one cable
        // per signal and pair. The three tests of a signal have no effect, so the cheapest goes first.
        std::array<std::vector<int>, 7> upstreamOfRank;
        for (int rank = 0; rank <= 5; ++rank) {
            std::vector<int>& up = upstreamOfRank[size_t(rank)];
            for (int u : chain)
                if (flowRank(devices[u].spec.category) < rank) up.push_back(u);
            std::stable_sort(up.begin(), up.end(), [&](int a, int b) {
                return flowRank(devices[a].spec.category) > flowRank(devices[b].spec.category);
            });
        }
        for (int d : chain) {
            const std::vector<int>& upstream = upstreamOfRank[size_t(flowRank(devices[d].spec.category))];
            for (int u : upstream) {
                // The signals that may still have a free input here and a free output there.
                const unsigned inputs = videoKinds(d, videoIn);
                // Inputs never come free again: nothing more can reach this device.
                if (!inputs) break;
                const unsigned both = inputs & videoKinds(u, videoOut);
                for (int s = 0; s < int(kVideoSignals.size()); ++s) {
                    if (!(both & (1u << s))) continue;
                    const int in = free(d, videoIn + s);
                    if (in < 0) continue;
                    const int out = free(u, videoOut + s);
                    if (out < 0 || linked(u, d, kVideoSignals[size_t(s)])) continue;
                    join(u, out, d, in);
                }
            }
        }
    }

private:
    struct PortInfo {
        Signal signal;
        PortDirection direction;
        quint16 kinds;
        int group;
        int index;
    };

    bool has(int port, int kind) const { return m_ports[size_t(port)].kinds & (1u << kind); }

    // The first port of the device of that kind that no cable ends on, or -1.
    int free(int device, int kind) {
        if (m_spent[size_t(device)] & (1u << kind)) return -1;
        int& cursor = m_cursor[size_t(device) * kindCount + size_t(kind)];
        const int begin = m_begin[size_t(device)];
        const int end = m_begin[size_t(device) + 1];
        int p = begin + cursor;
        while (p < end && (m_used[size_t(p)] || !has(p, kind)))
            ++p;
        cursor = p - begin;
        if (p < end) return p;
        m_spent[size_t(device)] |= quint16(1u << kind);
        return -1;
    }

    // Of the four video kinds from `first`, those not yet known to be spent on the device, one bit
    // per signal of kVideoSignals.
    unsigned videoKinds(int device, int first) const {
        return (~unsigned(m_spent[size_t(device)]) >> first) & 0xFu;
    }

    // The flat index of the port a reference names, or -1. Only the identifier allPorts() gives
    // ("group.index" in plain decimal) names a port, as in Rack::port.
    int portIndex(const PortRef& ref) const {
        const int d = m_indexOf.value(ref.device, -1);
        if (d < 0) return -1;
        const qsizetype dot = ref.port.indexOf(QLatin1Char('.'));
        if (dot < 0) return -1;
        const qint64 g = decimal(QStringView(ref.port).left(dot));
        const qint64 i = decimal(QStringView(ref.port).mid(dot + 1));
        const QList<PortGroup>& groups = m_devices[d].spec.ports;
        if (g < 0 || i < 0 || g >= groups.size() || i >= groups[g].count) return -1;
        int flat = m_begin[size_t(d)];
        for (qint64 k = 0; k < g; ++k)
            flat += std::max(groups[k].count, 0);
        return flat + int(i);
    }

    static qint64 decimal(QStringView text) {
        if (text.isEmpty() || text.size() > 18) return -1;
        if (text.size() > 1 && text.front() == QLatin1Char('0')) return -1;
        qint64 value = 0;
        for (QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
            value = value * 10 + (c.unicode() - u'0');
        }
        return value;
    }

    static quint64 pairKey(int a, int b) {
        if (a > b) std::swap(a, b);
        return (quint64(quint32(a)) << 32) | quint32(b);
    }

    bool linked(int u, int d, Signal s) const {
        return m_pairSignals.value(pairKey(u, d)) & (1u << static_cast<int>(s));
    }

    // A cable between two devices of the rack (to may be -1: not in the rack) whose from port
    // carries the signal.
    void noteCable(int from, int to, Signal s) {
        if (s == Signal::ethernet) {
            m_networkLinked[size_t(from)] = 1;
            if (to >= 0) m_networkLinked[size_t(to)] = 1;
        }
        if (to >= 0 && to != from) m_pairSignals[pairKey(from, to)] |= quint16(1u << static_cast<int>(s));
    }

    // The reference allPorts() gives the port: "group.index".
    PortRef ref(int device, int port) const {
        const PortInfo& p = m_ports[size_t(port)];
        char text[24];
        char* end = std::to_chars(text, text + 11, p.group).ptr;
        *end++ = '.';
        end = std::to_chars(end, end + 11, p.index).ptr;
        return PortRef{m_devices[device].id, QString::fromLatin1(text, end - text)};
    }

    // Rack::connect on two free ports of two devices: the same signal is the caller's to ensure.
    void join(int da, int a, int db, int b) {
        const PortInfo& pa = m_ports[size_t(a)];
        const PortInfo& pb = m_ports[size_t(b)];
        if (da == db || pa.signal != pb.signal || m_used[size_t(a)] || m_used[size_t(b)]) return;
        int from = -1, to = -1, fromDevice = -1, toDevice = -1;
        if (pa.direction != PortDirection::input && pb.direction != PortDirection::output) {
            from = a, to = b, fromDevice = da, toDevice = db;
        } else if (pb.direction != PortDirection::input && pa.direction != PortDirection::output) {
            from = b, to = a, fromDevice = db, toDevice = da;
        } else {
            return;
        }
        // Fresh identifier, no length, empty note, no format: what Rack::connect appends.
        m_rack.cables.append(Cable{freshId(), ref(fromDevice, from), ref(toDevice, to), std::nullopt,
                                   QString(), std::nullopt});
        m_used[size_t(a)] = 1;
        m_used[size_t(b)] = 1;
        noteCable(fromDevice, toDevice, m_ports[size_t(from)].signal);
    }

    Rack& m_rack;
    // Read only: the device list is never changed, and reading it through the rack would detach it.
    const QList<Device>& m_devices;
    const QHash<QUuid, int>& m_indexOf;
    std::vector<PortInfo> m_ports; // every device's ports in allPorts() order, device after device
    std::vector<int> m_begin;      // where each device's ports start in m_ports; one more at the end
    std::vector<char> m_used;
    std::vector<int> m_cursor;    // per device and kind, ports of the device passed for good
    std::vector<quint16> m_spent; // per device, the kinds it has no free port of any more
    std::vector<char> m_networkLinked;
    QHash<quint64, quint16> m_pairSignals;
};

} // namespace

int autoCable(Rack& rack) {
    const qsizetype before = rack.cables.size();
    QHash<QUuid, int> indexOf;
    indexOf.reserve(rack.devices.size());
    bool distinct = true;
    for (int i = 0; i < int(rack.devices.size()) && distinct; ++i) {
        const QUuid& id = std::as_const(rack.devices)[i].id;
        distinct = !indexOf.contains(id);
        indexOf.insert(id, i);
    }
    if (distinct)
        FastCabler(rack, indexOf).run();
    else
        PlainCabler(rack).run();
    return int(rack.cables.size() - before);
}

} // namespace zr::previous
