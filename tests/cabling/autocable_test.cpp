/*
 * Checks autoCable from several sides. Small hand-built racks pin down one rule each, with the
 * expected cables written out by name. Random racks are then cabled by both autoCable and
 * referenceAutoCable, a slow literal version of the rules in this file, and the cables must agree
 * in content and order. The last tests run autoCable and previous::autoCable on copies of large,
 * catalogue and random racks and compare the whole result. Random racks come from generators with
 * fixed seeds, so the sequence of shapes repeats from run to run.
 */
#include "cabling/autocable.h"
#include "cabling/autocable_previous.h"
#include "library/catalogue.h"
#include "library/sample.h"
// The benchmarks' large show, built the same way here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "../bench/large_show.h"
#pragma GCC diagnostic pop

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zr;

namespace {

// ---------------------------------------------------------------- fixtures

PortGroup group(Signal signal, PortDirection direction, int count, const char* label) {
    // Labels go through fromUtf8 because several hold accented letters. A group of one port shows
    // its label alone as the port name, while larger groups number theirs from 1, as in "Secteur"
    // against "PC 1".
    return PortGroup{signal, direction, count, QString::fromUtf8(label), std::nullopt};
}

// Short names for the port tables below. Several helpers have a local list also called out, which
// hides the constant inside them.
constexpr auto in = PortDirection::input;
constexpr auto out = PortDirection::output;
constexpr auto both = PortDirection::both;

// The identifier is left as Device sets it; the tests count on it being different for each device.
// Bay 0 and unit 1 are the defaults, so devices built without a place tie on both and keep their
// rack order.
Device device(const char* name, Category category, QList<PortGroup> ports, int bay = 0, int u = 1) {
    Device d;
    d.name = QString::fromUtf8(name);
    d.spec.model = d.name;
    d.spec.category = category;
    d.spec.ports = std::move(ports);
    d.bay = bay;
    d.u = u;
    return d;
}

// The strip also has an inlet of its own, so tests that count cables notice if one power unit were
// ever fed by another.
Device powerStrip(const char* name, int bay, int u, int outlets = 8) {
    return device(name, Category::power,
                  {group(Signal::power, out, outlets, "PC"), group(Signal::power, in, 1, "Arrivée")}, bay, u);
}

// With one inlet the port is called "Secteur"; with two they are "Secteur 1" and "Secteur 2",
// which the expected strings rely on.
Device powered(const char* name, Category category, int bay, int u, int inlets = 1) {
    return device(name, category, {group(Signal::power, in, inlets, "Secteur")}, bay, u);
}

// Four bays match the bays 0 to 3 that the tests and randomRack place devices in.
Rack rackWith(QList<Device> devices) {
    Rack rack;
    rack.units = 42;
    rack.bays = 4;
    rack.devices = std::move(devices);
    return rack;
}

// A cable as "device:port -> device:port", by names.
QString end(const Rack& rack, const PortRef& ref) {
    // An unknown device prints as "?" and an unknown port as its raw reference, so a failure
    // message can still be built for a cable that leads nowhere.
    const Device* d = rack.device(ref.device);
    const auto p = rack.port(ref);
    return (d ? d->name : QStringLiteral("?")) + QLatin1Char(':') + (p ? p->name : ref.port);
}

// Passing from = 1 skips a cable placed by the test itself and lists only what was appended after
// it. The order of the list is the order of the cables, so comparisons also check the sequence in
// which they were made.
QStringList cableList(const Rack& rack, qsizetype from = 0) {
    QStringList out;
    for (qsizetype i = from; i < rack.cables.size(); ++i)
        out.append(end(rack, rack.cables[i].from) + QStringLiteral(" -> ") + end(rack, rack.cables[i].to));
    return out;
}

// The raw references, for comparisons that must not depend on names.
QList<std::pair<PortRef, PortRef>> ends(const Rack& rack) {
    QList<std::pair<PortRef, PortRef>> out;
    for (const Cable& c : rack.cables)
        out.append({c.from, c.to});
    return out;
}

// What every run must leave: no port ending two cables, and every cable from a port that is not an
// input to a port that is not an output, of one signal.
void expectSoundCables(const Rack& rack) {
    // Both ends are looked up before either is inserted, so a cable from a port to itself would
    // pass this check; the comparison of devices at the end of the loop catches it.
    QSet<PortRef> seen;
    for (const Cable& c : rack.cables) {
        EXPECT_FALSE(seen.contains(c.from)) << qPrintable(end(rack, c.from));
        EXPECT_FALSE(seen.contains(c.to)) << qPrintable(end(rack, c.to));
        seen.insert(c.from);
        seen.insert(c.to);
        const auto from = rack.port(c.from);
        const auto to = rack.port(c.to);
        // ASSERT leaves this function at the first port that cannot be found, which keeps the
        // reads through from and to below valid. The caller carries on, since only the helper
        // returns.
        ASSERT_TRUE(from && to);
        EXPECT_EQ(from->signal, to->signal);
        EXPECT_NE(from->direction, PortDirection::input);
        EXPECT_NE(to->direction, PortDirection::output);
        EXPECT_NE(c.from.device, c.to.device);
    }
}

// ---------------------------------------------------------------- the rules, read literally
//
// A plain reading of the cabling rules, kept here to check the program's faster one against.

int referenceAutoCable(Rack& rack) {
    // The result is the growth of the cable list, so a connection that the rack refuses is not
    // counted.
    const qsizetype before = rack.cables.size();
    // Starts with the ends of the cables already there, then grows with each accepted connection.
    // Ports are keyed by device identifier, so devices sharing an identifier also share what is
    // taken.
    QSet<PortRef> used;
    for (const Cable& c : rack.cables) {
        used.insert(c.from);
        used.insert(c.to);
    }
    // Written out here instead of calling flowRank, so that a wrong rank in the program shows up
    // as a difference in the cables.
    const auto rank = [](const Device& d) {
        switch (d.spec.category) {
        case Category::source:
        case Category::camera:
            return 0;
        case Category::router:
            return 1;
        case Category::switcher:
            return 2;
        case Category::converter:
            return 3;
        case Category::processor:
            return 4;
        case Category::recorder:
        case Category::monitor:
            return 5;
        default:
            return 6;
        }
    };
    // A sorted copy: the rack keeps its own device order, and adding cables during the phases
    // cannot disturb these loops.
    QList<Device> order = rack.devices;
    // Sorts by rank, then lower bay, then higher unit. The sort must be stable, because devices
    // equal on all three keep rack order and that decides which one gets the first free port.
    std::stable_sort(order.begin(), order.end(), [&](const Device& a, const Device& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (a.bay != b.bay) return a.bay < b.bay;
        return a.u > b.u;
    });
    using Test = std::function<bool(const Port&)>;
    // Gives the first unused port of the device, in allPorts order, that passes the test, or
    // nothing when all are taken or none fits.
    const auto free = [&](const Device& d, const Test& kind) -> std::optional<PortRef> {
        for (const Port& p : d.spec.allPorts())
            if (kind(p) && !used.contains(PortRef{d.id, p.id})) return PortRef{d.id, p.id};
        return std::nullopt;
    };
    // rack.connect returns an empty optional when it accepts the cable. Only then are the ports
    // marked, so after a refusal both stay open to later steps.
    const auto connect = [&](const PortRef& a, const PortRef& b) {
        if (!rack.connect(a, b)) {
            used.insert(a);
            used.insert(b);
        }
    };
    // The returned test outlives this call, so it holds its own copies of the signal and the
    // direction list; a captured reference to the list would dangle.
    const auto is = [](Signal s, const QList<PortDirection>& directions) {
        return Test(
            [s, directions](const Port& p) { return p.signal == s && directions.contains(p.direction); });
    };
    // Power ports declared both match inlet and outlet alike. Reference ports are stricter: one
    // declared both matches neither refIn nor refOut.
    const Test inlet = is(Signal::power, {in, both});
    const Test outlet = is(Signal::power, {out, both});
    // A device joins the network only through a port declared both, whereas any Ethernet port of a
    // switch will do at the other end.
    const Test networkPort = is(Signal::ethernet, {both});
    const Test switchPort = is(Signal::ethernet, {in, out, both});
    const Test refIn = is(Signal::ref, {in});
    const Test refOut = is(Signal::ref, {out});

    // All three lists inherit the sorted order. Rank 6 keeps power units, switches and the other
    // categories without a stage out of chain.
    QList<Device> units, switches, chain;
    for (const Device& d : order) {
        if (d.spec.category == Category::power) units.append(d);
        if (d.spec.category == Category::network) switches.append(d);
        if (rank(d) <= 5) chain.append(d);
    }

    // Power comes first, inlet by inlet, so a device with two inlets gets two cables when outlets
    // remain. Power units are skipped and never receive a feed.
    for (const Device& d : order) {
        if (d.spec.category == Category::power) continue;
        for (const Port& p : d.spec.allPorts()) {
            if (!inlet(p) || used.contains(PortRef{d.id, p.id})) continue;
            QList<Device> sorted = units;
            // Being stable, this sort leaves units at equal distance in the earlier order. Seen
            // from bay 2, units in bays 1 and 3 are both one bay away, and bay 1 wins because it
            // was sorted first.
            std::stable_sort(sorted.begin(), sorted.end(), [&](const Device& a, const Device& b) {
                // The difference is taken in 64 bits, so extreme bay numbers cannot overflow it.
                return std::abs(qint64(a.bay) - d.bay) < std::abs(qint64(b.bay) - d.bay);
            });
            for (const Device& unit : sorted)
                if (const auto o = free(unit, outlet)) {
                    connect(*o, PortRef{d.id, p.id});
                    // Stops at the first unit with a free outlet, even when the rack refuses the
                    // connection; that inlet then stays empty.
                    break;
                }
        }
    }

    // Switches are never linked to one another here, but power units do take part if they have a
    // suitable port.
    for (const Device& d : order) {
        if (d.spec.category == Category::network) continue;
        bool linked = false;
        // An Ethernet cable touching the device at either end settles the matter. The signal is
        // read from the port at the from end, matched by the text of its identifier, so a cable
        // whose from port is not listed by its device does not count.
        for (const Cable& c : rack.cables) {
            if (c.from.device != d.id && c.to.device != d.id) continue;
            const Device* from = rack.device(c.from.device);
            if (!from) continue;
            for (const Port& p : from->spec.allPorts())
                if (p.id == c.from.port && p.signal == Signal::ethernet) linked = true;
        }
        if (linked) continue;
        const auto port = free(d, networkPort);
        if (!port) continue;
        // Switches are tried in sorted order and not by distance: the first with a free port
        // serves the device, in whatever bay it stands.
        for (const Device& sw : switches)
            if (const auto s = free(sw, switchPort)) {
                connect(*s, *port);
                break;
            }
    }

    // Each reference input looks through every other device in sorted order. Rank does not limit
    // the source, so a converter can feed a router that comes before it in the chain.
    for (const Device& d : order)
        for (const Port& p : d.spec.allPorts()) {
            if (!refIn(p) || used.contains(PortRef{d.id, p.id})) continue;
            for (const Device& other : order) {
                // Compared by identifier, so a device cannot feed itself, nor another that shares
                // its identifier.
                if (other.id == d.id) continue;
                if (const auto s = free(other, refOut)) {
                    connect(*s, PortRef{d.id, p.id});
                    break;
                }
            }
        }

    // Receivers are served from the start of the chain to its end, so early stages claim outputs
    // before monitors and recorders do.
    for (const Device& d : chain) {
        QList<Device> upstream;
        for (const Device& u : chain)
            if (rank(u) < rank(d)) upstream.append(u);
        // Nearest stage first: for a monitor of rank 5, processors (4) come before converters (3),
        // and sources and cameras (0) come last. Within a rank the bay and unit order survives.
        std::stable_sort(upstream.begin(), upstream.end(),
                         [&](const Device& a, const Device& b) { return rank(a) > rank(b); });
        for (const Device& u : upstream)
            for (Signal s : {Signal::sdi, Signal::hdmi, Signal::dp, Signal::fiber}) {
                // Read afresh from the rack for each signal, so cables made earlier in this same
                // run count too. Direction is ignored: a cable running from d to u also joins the
                // pair.
                bool linked = false;
                for (const Cable& c : rack.cables) {
                    const QList<QUuid> devs{c.from.device, c.to.device};
                    if (!devs.contains(u.id) || !devs.contains(d.id)) continue;
                    const auto from = rack.port(c.from);
                    if (from && from->signal == s) linked = true;
                }
                if (linked) continue;
                // Both ends are found before connecting, and a missing input leaves the output
                // free for the next receiver.
                const auto o = free(u, is(s, {out, both}));
                if (!o) continue;
                const auto i = free(d, is(s, {in, both}));
                if (!i) continue;
                connect(*o, *i);
            }
    }
    return int(rack.cables.size() - before);
}

// ---------------------------------------------------------------- random racks

Rack randomRack(QRandomGenerator& random, int devices, bool sharedIds) {
    Rack rack = rackWith({});
    // Power and Ethernet are listed twice to double their chance of being drawn. USB has no
    // cabling phase, so its ports must stay empty.
    const QList<Signal> kinds{Signal::sdi, Signal::hdmi,  Signal::dp,  Signal::fiber, Signal::ethernet,
                              Signal::ref, Signal::power, Signal::usb, Signal::power, Signal::ethernet};
    for (int n = 0; n < devices; ++n) {
        QList<PortGroup> ports;
        // The upper bound is excluded: one to seven groups, each with a count from -1 to 4, so
        // some groups have no ports at all.
        const int groups = int(random.bounded(1, 8));
        for (int g = 0; g < groups; ++g)
            ports.append(PortGroup{kinds[random.bounded(int(kinds.size()))], PortDirection(random.bounded(3)),
                                   int(random.bounded(-1, 5)), QStringLiteral("P%1").arg(g), std::nullopt});
        // Power units and switches are made more frequent, so that every phase has work.
        const int pick = int(random.bounded(16));
        // Draws 0 to 11 cover the twelve categories once each; 12 and 13 add power units, 14 and
        // 15 add switches.
        const Category category = pick < 12   ? Category(pick)
                                  : pick < 14 ? Category::power
                                              : Category::network;
        Device d = device("", category, ports, int(random.bounded(4)), int(random.bounded(1, 13)));
        // Names follow the creation order, so they stay distinct even where identifiers are
        // shared.
        d.name = QStringLiteral("D%1").arg(n);
        // About one device in four takes the identifier of an earlier one. Without sharedIds the
        // draw is not made at all, so the flag also changes the random sequence that follows.
        if (sharedIds && n > 0 && random.bounded(4) == 0)
            d.id = rack.devices[random.bounded(int(rack.devices.size()))].id;
        rack.devices.append(d);
    }
    // Cables already there, some of them naming ports or devices that do not exist, or a port in a
    // form other than the one allPorts gives.
    const int cables = int(random.bounded(devices + 1));
    for (int k = 0; k < cables && !rack.devices.isEmpty(); ++k) {
        const Device& a = rack.devices[random.bounded(int(rack.devices.size()))];
        const Device& b = rack.devices[random.bounded(int(rack.devices.size()))];
        // One draw in six gives "9.9", which cannot exist with at most seven groups, and one in
        // six gives "00.0". The rest pick a real port, or "0.0" on a device that has none.
        const auto portOf = [&](const Device& d) {
            const QList<Port> ports = d.spec.allPorts();
            switch (random.bounded(6)) {
            case 0:
                return QStringLiteral("9.9");
            case 1:
                return QStringLiteral("00.0");
            default:
                return ports.isEmpty() ? QStringLiteral("0.0") : ports[random.bounded(int(ports.size()))].id;
            }
        };
        // Appended straight to the list and not through rack.connect, which lets in cables with
        // mixed signals, reused ports or both ends on one device.
        Cable c;
        c.from = {random.bounded(10) == 0 ? QUuid::createUuid() : a.id, portOf(a)};
        c.to = {b.id, portOf(b)};
        rack.cables.append(c);
    }
    return rack;
}

} // namespace

// ---------------------------------------------------------------- flow ranks and order

TEST(AutoCable, FlowRanks) {
    // Indexed by the numeric value of the category, so the entries must follow the order of the
    // enum, and a new category needs a new entry here.
    const int expected[] = {0, 0, 1, 2, 3, 4, 5, 5, 6, 6, 6, 6};
    for (Category c : allCases<Category>()) {
        SCOPED_TRACE(qPrintable(enumName(c)));
        EXPECT_EQ(flowRank(c), expected[static_cast<int>(c)]);
    }
}

// ---------------------------------------------------------------- power

TEST(AutoCable, PowerComesFromTheNearestUnit) {
    struct Case {
        const char* name;
        QList<Device> units; // in rack order
        int deviceBay;
        const char* expectedUnit;
    };
    // In the last case "Plein" stands in the device's own bay but has no outlets, so the search
    // moves on to "Loin", two bays away.
    const Case cases[] = {
        {"own bay first", {powerStrip("B0", 0, 1), powerStrip("B2", 2, 1)}, 2, "B2"},
        {"then the nearest bay", {powerStrip("B0", 0, 1), powerStrip("B3", 3, 1)}, 2, "B3"},
        {"at equal distance the lower bay", {powerStrip("B3", 3, 1), powerStrip("B1", 1, 1)}, 2, "B1"},
        {"within a bay the higher unit", {powerStrip("Bas", 1, 1), powerStrip("Haut", 1, 20)}, 1, "Haut"},
        {"equal keys keep rack order", {powerStrip("Un", 1, 5), powerStrip("Deux", 1, 5)}, 1, "Un"},
        {"a full unit is passed over", {powerStrip("Plein", 1, 1, 0), powerStrip("Loin", 3, 1)}, 1, "Loin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Device> devices = c.units;
        devices.append(powered("Appareil", Category::monitor, c.deviceBay, 10));
        Rack rack = rackWith(devices);
        // Exactly one cable also shows that the strips' own inlets were left alone.
        EXPECT_EQ(autoCable(rack), 1);
        EXPECT_EQ(cableList(rack), QStringList{QString::fromUtf8(c.expectedUnit) +
                                               QStringLiteral(":PC 1 -> Appareil:Secteur")});
    }
}

TEST(AutoCable, EveryInletIsFedAndUnitsAreNotFedByUnits) {
    Rack rack = rackWith({powerStrip("Secteur", 0, 1, 3), powered("Serveur", Category::source, 0, 10, 2),
                          powerStrip("Autre", 0, 2, 3)});
    EXPECT_EQ(autoCable(rack), 2);
    // "Autre" (U2) is above "Secteur" (U1) in its bay and comes first; it feeds both inlets.
    EXPECT_EQ(cableList(rack), (QStringList{QStringLiteral("Autre:PC 1 -> Serveur:Secteur 1"),
                                            QStringLiteral("Autre:PC 2 -> Serveur:Secteur 2")}));

    // With no power unit in the rack the inlet simply stays empty and nothing is added.
    Rack noUnit = rackWith({powered("Serveur", Category::source, 0, 10)});
    EXPECT_EQ(autoCable(noUnit), 0);
}

TEST(AutoCable, BothWayPowerPortsAreInletsAndOutlets) {
    // The first port of "Onduleur" serves as an outlet. Its second could act as an inlet, but
    // power units are not fed, so one cable is the whole result.
    Rack rack = rackWith({device("Onduleur", Category::power, {group(Signal::power, both, 2, "Prise")}),
                          device("Écran", Category::monitor, {group(Signal::power, both, 1, "Secteur")})});
    EXPECT_EQ(autoCable(rack), 1);
    EXPECT_EQ(cableList(rack), QStringList{QStringLiteral("Onduleur:Prise 1 -> Écran:Secteur")});
}

// ---------------------------------------------------------------- network

TEST(AutoCable, OneNetworkLinkPerDevice) {
    const Device sw = device("Switch", Category::network, {group(Signal::ethernet, both, 4, "RJ45")}, 1, 12);
    struct Case {
        const char* name;
        Device device;
        QStringList expected;
    };
    // In the first case the two "LED" ports come first but are declared output, so the search
    // passes over them to "LAN 1".
    const Case cases[] = {
        {"first free Ethernet port of direction both",
         device("Serveur", Category::source,
                {group(Signal::ethernet, out, 2, "LED"), group(Signal::ethernet, both, 2, "LAN")}),
         {QStringLiteral("Switch:RJ45 1 -> Serveur:LAN 1")}},
        {"ports only input or output get nothing",
         device("Processeur", Category::processor,
                {group(Signal::ethernet, out, 2, "LED"), group(Signal::ethernet, in, 1, "Contrôle")}),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = rackWith({c.device, sw});
        autoCable(rack);
        EXPECT_EQ(cableList(rack), c.expected);
    }
}

// An input can only stand at the to end, so the cable is recorded from the device to the switch,
// the reverse of the usual direction.
TEST(AutoCable, ASwitchPortDeclaredInputTakesTheCableFromTheDevice) {
    Rack rack = rackWith({device("Switch", Category::network, {group(Signal::ethernet, in, 2, "Entrée")}),
                          device("Serveur", Category::source, {group(Signal::ethernet, both, 1, "LAN")})});
    EXPECT_EQ(autoCable(rack), 1);
    EXPECT_EQ(cableList(rack), QStringList{QStringLiteral("Serveur:LAN -> Switch:Entrée 1")});
}

TEST(AutoCable, ADeviceWithAnEthernetCableGetsNoOther) {
    // An Ethernet cable at either end, whatever its other device, counts as a network link.
    for (bool atFromEnd : {true, false}) {
        SCOPED_TRACE(atFromEnd ? "device at the from end" : "device at the to end");
        Device server = device("Serveur", Category::source, {group(Signal::ethernet, both, 3, "LAN")});
        Device other = device("Autre", Category::accessory, {group(Signal::ethernet, both, 1, "LAN")});
        Device sw = device("Switch", Category::network, {group(Signal::ethernet, both, 4, "RJ45")}, 1, 1);
        Rack rack = rackWith({server, other, sw});
        // Port references are group and port, both counted from 0, so "0.1" is "LAN 2". "LAN 1"
        // and "LAN 3" stay free, which shows that the existing link holds the device back and not
        // a lack of ports.
        const PortRef s{server.id, QStringLiteral("0.1")};
        const PortRef o{other.id, QStringLiteral("0.0")};
        // nullopt means the rack accepted the cable; without this check a refused connection would
        // leave the test with nothing to prove.
        ASSERT_EQ(atFromEnd ? rack.connect(s, o) : rack.connect(o, s), std::nullopt);
        EXPECT_EQ(autoCable(rack), 0);
    }

    // A power cable is no network link.
    Rack rack =
        rackWith({powerStrip("Secteur", 0, 1),
                  device("Serveur", Category::source,
                         {group(Signal::ethernet, both, 1, "LAN"), group(Signal::power, in, 1, "Secteur")}),
                  device("Switch", Category::network, {group(Signal::ethernet, both, 1, "RJ45")}, 0, 5)});
    autoCable(rack);
    // Uses contains because the list also holds the power cable made in the earlier phase.
    EXPECT_TRUE(cableList(rack).contains(QStringLiteral("Switch:RJ45 -> Serveur:LAN")));
}

// ---------------------------------------------------------------- reference

TEST(AutoCable, ReferenceFeedsComeFromOtherDevicesOutputOnlyPorts) {
    Rack rack =
        rackWith({device("Grille", Category::router,
                         {group(Signal::ref, in, 1, "Réf in"), group(Signal::ref, out, 1, "Réf out")}),
                  device("Boucle", Category::switcher, {group(Signal::ref, both, 2, "Réf")}),
                  device("Génélock", Category::converter, {group(Signal::ref, out, 2, "Réf out")})});
    EXPECT_EQ(autoCable(rack), 1);
    // The router's own output never feeds its own input; ports declared both take no part.
    EXPECT_EQ(cableList(rack), QStringList{QStringLiteral("Génélock:Réf out 1 -> Grille:Réf in")});
}

// ---------------------------------------------------------------- video

TEST(AutoCable, VideoFollowsTheChain) {
    // The monitor is listed first in the rack to show that categories set the order. The mixer is
    // served first and takes the camera's only output; the monitor then takes the mixer's.
    Rack rack = rackWith({
        device("Moniteur", Category::monitor, {group(Signal::sdi, in, 1, "SDI in")}),
        device("Mélangeur", Category::switcher,
               {group(Signal::sdi, in, 2, "SDI in"), group(Signal::sdi, out, 1, "SDI out")}),
        device("Caméra", Category::camera, {group(Signal::sdi, out, 1, "SDI out")}),
    });
    EXPECT_EQ(autoCable(rack), 2);
    EXPECT_EQ(cableList(rack), (QStringList{QStringLiteral("Caméra:SDI out -> Mélangeur:SDI in 1"),
                                            QStringLiteral("Mélangeur:SDI out -> Moniteur:SDI in")}));
}

TEST(AutoCable, OneCablePerSignalAndPair) {
    // USB and audio are present and compatible on both sides, yet must get no cable, since only
    // SDI, HDMI, DisplayPort and fibre are cabled as video.
    const QList<PortGroup> source{
        group(Signal::sdi, out, 2, "SDI out"), group(Signal::hdmi, out, 1, "HDMI out"),
        group(Signal::dp, out, 1, "DP out"),   group(Signal::fiber, out, 1, "Fibre out"),
        group(Signal::usb, out, 1, "USB"),     group(Signal::audio, out, 1, "Audio")};
    const QList<PortGroup> sink{group(Signal::sdi, in, 2, "SDI in"), group(Signal::hdmi, both, 1, "HDMI"),
                                group(Signal::dp, in, 1, "DP in"),   group(Signal::fiber, in, 1, "Fibre in"),
                                group(Signal::usb, in, 1, "USB"),    group(Signal::audio, in, 1, "Audio")};
    struct Case {
        const char* name;
        bool sdiFromSource; // an SDI cable already there, and its direction
        QStringList expected;
    };
    const Case cases[] = {
        {"source to monitor",
         true,
         {QStringLiteral("Source:HDMI out -> Écran:HDMI"), QStringLiteral("Source:DP out -> Écran:DP in"),
          QStringLiteral("Source:Fibre out -> Écran:Fibre in")}},
        // Whichever way the SDI cable runs, the pair counts as joined in SDI.
        {"monitor to source",
         false,
         {QStringLiteral("Source:HDMI out -> Écran:HDMI"), QStringLiteral("Source:DP out -> Écran:DP in"),
          QStringLiteral("Source:Fibre out -> Écran:Fibre in")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device s = device("Source", Category::source, source);
        Device m = device("Écran", Category::monitor, sink);
        // The first group on each side is SDI. Declaring both groups two-way lets the initial
        // cable run from the monitor back to the source.
        if (!c.sdiFromSource) s.spec.ports[0].direction = both, m.spec.ports[0].direction = both;
        Rack rack = rackWith({s, m});
        const PortRef a{s.id, QStringLiteral("0.0")}, b{m.id, QStringLiteral("0.0")};
        ASSERT_EQ(c.sdiFromSource ? rack.connect(a, b) : rack.connect(b, a), std::nullopt);
        autoCable(rack);
        // The first cable is skipped. A second SDI port is still free on each side, so the absence
        // of SDI here comes from the pair being joined already.
        EXPECT_EQ(cableList(rack, 1), c.expected);
    }

    // Without the first cable: one SDI cable only, though two SDI ports are free on each side.
    Rack rack =
        rackWith({device("Source", Category::source, source), device("Écran", Category::monitor, sink)});
    // One cable for each of the four video signals.
    EXPECT_EQ(autoCable(rack), 4);
    EXPECT_EQ(cableList(rack).first(), QStringLiteral("Source:SDI out 1 -> Écran:SDI in 1"));
}

TEST(AutoCable, UpstreamListsNearestStageFirst) {
    // A monitor with one input of each kind takes, per signal, from the nearest stage that has it.
    Rack rack = rackWith({
        device("Écran", Category::monitor,
               {group(Signal::sdi, in, 3, "SDI in"), group(Signal::hdmi, in, 1, "HDMI in")}),
        device("Enregistreur", Category::recorder, {group(Signal::sdi, out, 1, "SDI out")}),
        device("Serveur", Category::source,
               {group(Signal::sdi, out, 1, "SDI out"), group(Signal::hdmi, out, 1, "HDMI out")}),
        device("Convertisseur", Category::converter, {group(Signal::sdi, out, 1, "SDI out")}),
        device("Processeur", Category::processor, {group(Signal::sdi, out, 1, "SDI out")}),
        device("Caméra", Category::camera, {group(Signal::sdi, out, 1, "SDI out")}),
    });
    autoCable(rack);
    EXPECT_EQ(cableList(rack), (QStringList{QStringLiteral("Processeur:SDI out -> Écran:SDI in 1"),
                                            QStringLiteral("Convertisseur:SDI out -> Écran:SDI in 2"),
                                            QStringLiteral("Serveur:SDI out -> Écran:SDI in 3"),
                                            QStringLiteral("Serveur:HDMI out -> Écran:HDMI in")}));
}

TEST(AutoCable, DevicesOutsideTheChainTakeNoVideo) {
    for (Category c : {Category::network, Category::intercom, Category::power, Category::accessory}) {
        SCOPED_TRACE(qPrintable(enumName(c)));
        // The middle device has two-way SDI ports that could serve as input or output, so only its
        // category can keep it out.
        Rack rack = rackWith({device("Source", Category::source, {group(Signal::sdi, out, 1, "SDI out")}),
                              device("Hors chaîne", c, {group(Signal::sdi, both, 2, "SDI")}),
                              device("Écran", Category::monitor, {group(Signal::sdi, in, 1, "SDI in")})});
        EXPECT_EQ(autoCable(rack), 1);
        EXPECT_EQ(cableList(rack), QStringList{QStringLiteral("Source:SDI out -> Écran:SDI in")});
    }
}

// ---------------------------------------------------------------- existing cables and runs

TEST(AutoCable, ExistingCablesStayAndTheirPortsAreNotReused) {
    Device strip = powerStrip("Secteur", 0, 1, 2);
    Device server = powered("Serveur", Category::source, 0, 10, 2);
    Rack rack = rackWith({strip, server});
    Cable manual;
    // Takes the second outlet and the first inlet, which leaves the first outlet for the second
    // inlet: the new cable must cross over to "PC 1 -> Secteur 2".
    manual.from = {strip.id, QStringLiteral("0.1")};
    manual.to = {server.id, QStringLiteral("0.0")};
    manual.length = 2.5;
    manual.note = QStringLiteral("à la main");
    rack.cables.append(manual);

    EXPECT_EQ(autoCable(rack), 1);
    // Compares the whole cable, so its length and note must survive as well as its two ends.
    EXPECT_EQ(rack.cables.first(), manual);
    EXPECT_EQ(cableList(rack, 1), QStringList{QStringLiteral("Secteur:PC 1 -> Serveur:Secteur 2")});
    EXPECT_EQ(autoCable(rack), 0); // fully cabled
}

TEST(AutoCable, SecondRunAddsNothing) {
    QRandomGenerator random(7);
    for (int k = 0; k < 40; ++k) {
        SCOPED_TRACE(k);
        Rack rack = randomRack(random, 30, false);
        // The cables drawn by randomRack may name missing ports or reuse one, which
        // expectSoundCables would report even if autoCable added nothing wrong.
        rack.cables.clear(); // sound cables only, for the check below
        autoCable(rack);
        expectSoundCables(rack);
        const Rack once = rack;
        EXPECT_EQ(autoCable(rack), 0);
        // A count of 0 alone would not show a cable being replaced or changed, so the whole rack
        // is compared.
        EXPECT_EQ(rack, once);
    }
}

// The program's cabling gives exactly the cables of the plain reading of the rules, in the same
// order, on racks of every shape: odd cables already there, ports of no count, devices sharing an
// identifier.
TEST(AutoCable, SameCablesAsThePlainRules) {
    struct Case {
        const char* name;
        int devices;
        bool sharedIds;
        int racks;
    };
    const Case cases[] = {
        {"small racks", 6, false, 200},
        {"larger racks", 40, false, 25},
        {"devices sharing identifiers", 12, true, 150},
    };
    QRandomGenerator random(20261219);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int total = 0;
        for (int k = 0; k < c.racks; ++k) {
            // Both versions start from copies of one rack, and the original is kept to work out
            // how many cables were added.
            const Rack start = randomRack(random, c.devices, c.sharedIds);
            Rack fast = start;
            Rack plain = start;
            const int added = autoCable(fast);
            EXPECT_EQ(added, referenceAutoCable(plain));
            // Compares references in order, without cable identifiers. The first rack that differs
            // ends the test, as later ones would add little.
            ASSERT_EQ(ends(fast), ends(plain)) << "rack " << k;
            EXPECT_EQ(added, fast.cables.size() - start.cables.size());
            total += added;
        }
        // Asks for more than one new cable per rack on average, over 200 for the small racks. Two
        // versions that both did nothing would agree everywhere and still fail here.
        EXPECT_GT(total, c.racks); // the racks do give the phases work
    }
}

// ---------------------------------------------------------------- the demonstration rack

TEST(AutoCable, DemonstrationRack) {
    Rack rack = Sample::project().racks.first();
    const Rack before = rack;
    // Made up of 10 power, 8 network, 3 reference and 8 video cables.
    EXPECT_EQ(autoCable(rack), 29);
    // Listed in the order the cables are made, phase by phase and then by device rank, bay and
    // unit. A change to the phase order or the sort therefore fails here even if the same ports
    // are joined.
    const QStringList expected{
        // Power, each bay from its own strip.
        "Secteur baie 1:PC 1 -> Media server MAIN:Secteur",
        "Secteur baie 1:PC 2 -> Media server BACKUP:Secteur",
        "Secteur baie 2:PC 1 -> Grille SDI:Secteur",
        "Secteur baie 2:PC 2 -> Mélangeur:Secteur",
        "Secteur baie 1:PC 3 -> Génélock:Secteur",
        "Secteur baie 2:PC 3 -> Mur LED fond de scène:Secteur",
        "Secteur baie 2:PC 4 -> Écrans latéraux:Secteur",
        "Secteur baie 1:PC 4 -> Enregistreur:Secteur",
        "Secteur baie 1:PC 5 -> Contrôle PGM / PVW:Secteur",
        "Secteur baie 2:PC 5 -> Switch régie:Secteur",
        // Network.
        "Switch régie:RJ45 1 -> Media server MAIN:LAN 1",
        "Switch régie:RJ45 2 -> Media server BACKUP:LAN 1",
        "Switch régie:RJ45 3 -> Grille SDI:LAN",
        "Switch régie:RJ45 4 -> Mélangeur:LAN",
        "Switch régie:RJ45 5 -> Mur LED fond de scène:LAN",
        "Switch régie:RJ45 6 -> Écrans latéraux:LAN",
        "Switch régie:RJ45 7 -> Enregistreur:LAN",
        "Switch régie:RJ45 8 -> Contrôle PGM / PVW:LAN",
        // Reference.
        "Génélock:Référence out 1 -> Grille SDI:Référence in",
        "Génélock:Référence out 2 -> Mélangeur:Référence in",
        "Génélock:Référence out 3 -> Enregistreur:Référence in",
        // Video.
        "Grille SDI:SDI out 1 -> Mélangeur:SDI in 1",
        "Mélangeur:SDI out 1 -> Mur LED fond de scène:SDI in",
        "Media server MAIN:DisplayPort out 1 -> Mur LED fond de scène:DisplayPort in",
        "Mélangeur:SDI out 2 -> Écrans latéraux:SDI in",
        "Media server MAIN:DisplayPort out 2 -> Écrans latéraux:DisplayPort in",
        "Mélangeur:SDI out 3 -> Enregistreur:SDI in",
        "Mélangeur:SDI out 4 -> Contrôle PGM / PVW:SDI in 1",
        "Grille SDI:SDI out 2 -> Contrôle PGM / PVW:SDI in 2",
    };
    EXPECT_EQ(cableList(rack), expected);
    expectSoundCables(rack);
    // Only cables were added.
    Rack withoutCables = rack;
    withoutCables.cables.clear();
    // Holds only while the demonstration rack starts without cables, as the list of expected
    // cables also requires.
    EXPECT_EQ(withoutCables, before);
    EXPECT_EQ(autoCable(rack), 0);
}

// ---------------------------------------------------------------- against the previous cabling

namespace {

// A rack's cables without their identifiers, which are drawn at random.
QList<Cable> withoutIds(const Rack& rack) {
    QList<Cable> out = rack.cables;
    // Gives each copied cable the same null identifier, so that equality looks at everything else
    // a cable holds. The rack itself is not changed.
    for (Cable& c : out)
        c.id = QUuid();
    return out;
}

// One run of both cablings on copies of the rack: the same cables, in the same order, the rest of
// the rack untouched.
void expectSameAsBefore(const Rack& start) {
    Rack now = start;
    Rack before = start;
    const int added = autoCable(now);
    // These ASSERTs return from this helper only, so the calling loop goes on to the next rack
    // after a failure.
    ASSERT_EQ(added, previous::autoCable(before));
    ASSERT_EQ(withoutIds(now), withoutIds(before));
    // With the cables already compared, clearing them lets the rest of the two racks be checked
    // without their random cable identifiers.
    now.cables.clear();
    before.cables.clear();
    EXPECT_EQ(now, before);
}

// A full catalogue show rack of `bays` bays, 50 devices each: power strips, switches and the
// catalogue's other models in turn, front then rear, as the benchmark builds it.
Rack catalogueRack(int bays) {
    Rack rack = rackWith({});
    rack.units = 42;
    rack.bays = bays;
    // Each list must end up with at least one model, since its size is the divisor when models are
    // picked in turn below.
    QList<DeviceSpec> others, strips, switches;
    for (const DeviceSpec& s : BuiltinLibrary::all()) {
        if (s.category == Category::power)
            strips.append(s);
        else if (s.category == Category::network)
            switches.append(s);
        else
            others.append(s);
    }
    // Kept across bays, so each bay carries on through the other models where the last one stopped
    // instead of repeating the same selection.
    int next = 0;
    for (int bay = 0; bay < bays; ++bay) {
        // Highest free unit at the front and at the rear of the bay; both are filled downwards
        // from 42.
        int top[2] = {42, 42};
        for (int k = 0; k < 50; ++k) {
            // Each bay gets 7 strips, 2 switches and 41 other devices.
            const DeviceSpec& spec = k < 7   ? strips[k % strips.size()]
                                     : k < 9 ? switches[k % switches.size()]
                                             : others[next++ % others.size()];
            Device d = device("", spec.category, {}, bay, 1);
            d.spec = spec;
            d.name = spec.model + QStringLiteral(" #%1").arg(rack.devices.size() + 1);
            // A device goes to the rear when the front has too few units left for it. The front
            // count is not changed by that, so a smaller device later on may still fit there.
            d.rear = top[0] < spec.units;
            int& t = top[d.rear ? 1 : 0];
            // A device of 2 units placed at 42 gets unit 41, its lowest, and the next one starts
            // from 40. When the rear runs out as well, max holds the position at 1 and devices
            // share it, which gives the sort more ties to settle.
            d.u = std::max(1, t - spec.units + 1);
            t -= spec.units;
            rack.devices.append(d);
        }
    }
    return rack;
}

} // namespace

TEST(AutoCable, SameCablesAsBeforeOnTheLargeShow) {
    const Project show = bench::largeShow();
    for (qsizetype i = 0; i < show.racks.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "rack " << i);
        // First with the show's cables as they stand, so both versions must also work around the
        // same occupied ports.
        expectSameAsBefore(show.racks[i]);
        // And from scratch: the same racks without their cables.
        Rack bare = show.racks[i];
        bare.cables.clear();
        expectSameAsBefore(bare);
    }
}

TEST(AutoCable, SameCablesAsBeforeOnCatalogueRacks) {
    for (const int bays : {1, 3, 8, 16}) {
        SCOPED_TRACE(testing::Message() << bays << " bays");
        const Rack rack = catalogueRack(bays);
        Rack cabled = rack;
        // More cables than devices, so over 50 for a single bay: this makes sure the comparison
        // below covers real work.
        EXPECT_GT(autoCable(cabled), rack.devices.size());
        expectSameAsBefore(rack);
        // Half of the cables taken away: the second run fills the gaps the same way.
        Rack partly = cabled;
        // Runs from the end so that a removal never shifts an index still to be visited. With six
        // cables it removes 5, 3 and 1 and keeps 0, 2 and 4, leaving gaps in every part of the
        // list.
        for (qsizetype k = partly.cables.size() - 1; k >= 0; k -= 2)
            partly.cables.removeAt(k);
        expectSameAsBefore(partly);
    }
}

TEST(AutoCable, SameCablesAsBeforeOnRandomRacks) {
    struct Case {
        const char* name;
        int devices;
        int racks;
    };
    // Fewer racks as they grow, to keep the running time down while still reaching 300 devices.
    const Case cases[] = {
        {"small racks", 5, 400},
        {"middle racks", 30, 150},
        {"large racks", 300, 12},
    };
    QRandomGenerator random(151215);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < c.racks; ++k) {
            SCOPED_TRACE(testing::Message() << "rack " << k);
            // Identifiers are not shared here; that case is compared with the plain rules in
            // SameCablesAsThePlainRules. The odd cables from randomRack are kept, so both versions
            // must treat them alike.
            expectSameAsBefore(randomRack(random, c.devices, false));
        }
    }
}
