/*
 * Checks the address rules of a rack: which texts count as an address, which devices take part,
 * how duplicates are reported and how free addresses are handed out. The helpers build small
 * devices, and each test puts them in a Rack by hand, often in shuffled table order, so that the
 * order a function returns differs from the stored one. Assignment runs in two steps:
 * planAddresses works out a plan from a rack and a base address, and applyAddresses writes that
 * plan into a rack. The tests rely on the gap between the two by changing a copy of the rack
 * before applying.
 */
#include "cabling/ipaddress.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

PortGroup group(Signal signal, PortDirection direction, int count = 1) {
    PortGroup g;
    g.signal = signal;
    g.direction = direction;
    g.count = count;
    g.label = QStringLiteral("Port");
    return g;
}

Device device(const QString& name, QList<PortGroup> ports, int bay = 0, int u = 1, const QString& ip = {}) {
    Device d;
    d.name = name;
    d.spec.model = name;
    d.spec.ports = std::move(ports);
    d.bay = bay;
    d.u = u;
    d.ip = ip;
    return d;
}

// One two-way ethernet port is what puts a device in the networkDevices list; the tests use
// device() with other ports, or none, for those that must stay out.
Device networked(const QString& name, int bay, int u, const QString& ip = {}) {
    return device(name, {group(Signal::ethernet, PortDirection::both)}, bay, u, ip);
}

TEST(AddressRule, AcceptsOnlyFourDottedNumbersUpTo255) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Each part is judged by its value, not its spelling: leading zeros and a sign pass, so -0
    // counts as 0 while -1 falls below the range. Spaces, empty parts, a lone sign and non-ASCII
    // digits are refused, as is a number too large for 64 bits.
    const Case cases[] = {
        {"192.168.10.10", true}, {"0.0.0.0", true},    {"255.255.255.255", true},
        {"192.168.010.5", true}, {"+1.2.3.4", true},   {"-0.1.2.3", true},
        {"000255.1.1.1", true},  {"-1.2.3.4", false},  {"10.0.0.256", false},
        {"10.0.0.1 ", false},    {" 10.0.0.1", false}, {"10.0.0", false},
        {"10.0.0.1.", false},    {"1..2.3", false},    {"", false},
        {"1.2.3.4.5", false},    {"+.1.2.3", false},   {"1.2.3.x", false},
        {"1.2.3.٣", false},      {"+-1.2.3.4", false}, {"99999999999999999999.1.1.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidAddress(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(NetworkDevices, ListsDevicesWithATwoWayEthernetPortInBayThenHeightOrder) {
    Rack rack;
    rack.bays = 2;
    // Bays go up while heights go down, so u 7 comes before u 2 in bay 0. The two devices at u 2
    // tie and must keep their table order. A two-way group with a count of 0 does not qualify.
    rack.devices = {
        networked("B1 bas", 1, 1),
        device("Sortie seule", {group(Signal::ethernet, PortDirection::output)}, 0, 9),
        networked("B0 bas", 0, 2),
        device("Entrée seule", {group(Signal::ethernet, PortDirection::input)}, 0, 8),
        networked("B0 haut", 0, 7),
        networked("B0 bas bis", 0, 2),
        device("Vide", {group(Signal::ethernet, PortDirection::both, 0)}, 0, 5),
        device("SDI", {group(Signal::sdi, PortDirection::both)}, 0, 4),
        networked("B1 haut", 1, 5),
    };
    QStringList names;
    for (const Device& d : networkDevices(rack))
        names.append(d.name);
    EXPECT_EQ(names, (QStringList{"B0 haut", "B0 bas", "B0 bas bis", "B1 haut", "B1 bas"}));
}

TEST(AddressStatus, MarksDuplicatesAcrossTheWholeRackBeforeInvalidAddresses) {
    Rack rack;
    // "x" is held by one listed device and one without ports, so finding it twice shows that
    // duplicates are sought beyond the list.
    rack.devices = {networked("A", 0, 1, "10.0.0.5"),
                    networked("B", 0, 2, "10.0.0.5"),
                    networked("C", 0, 3, "10.0.0.256"),
                    networked("D", 0, 4, "x"),
                    device("Hors liste", {}, 0, 5, "x"),
                    networked("E", 0, 6, "10.0.0.7"),
                    networked("F", 0, 7, "")};
    EXPECT_EQ(addressStatus(rack, "10.0.0.5"), AddressStatus::duplicate);
    EXPECT_EQ(addressStatus(rack, "10.0.0.256"), AddressStatus::invalid);
    EXPECT_EQ(addressStatus(rack, "x"), AddressStatus::duplicate); // also invalid: the double wins
    EXPECT_EQ(addressStatus(rack, "10.0.0.7"), AddressStatus::ok);
    // An empty address is no error here, although isValidAddress refuses it.
    EXPECT_EQ(addressStatus(rack, ""), AddressStatus::ok);
    EXPECT_EQ(addressStatusText(AddressStatus::duplicate), QStringLiteral("Adresse en double"));
    EXPECT_EQ(addressStatusText(AddressStatus::invalid), QStringLiteral("Adresse invalide"));
    EXPECT_TRUE(addressStatusText(AddressStatus::ok).isEmpty());

    rack.devices[1].ip = "10.0.0.6";
    EXPECT_EQ(addressStatus(rack, "10.0.0.5"), AddressStatus::ok);
}

TEST(AddressBase, ReadsThePrefixAsTypedAndASignedFourthNumber) {
    // The first three parts stay text, so 010 keeps its zero; only the fourth becomes a number,
    // and its range is not checked at this stage, hence -3.
    EXPECT_EQ(addressBase("192.168.010.5"), (AddressBase{"192.168.010", 5}));
    EXPECT_EQ(addressBase("10.0.0.+7"), (AddressBase{"10.0.0", 7}));
    EXPECT_EQ(addressBase("10.0.0.-3"), (AddressBase{"10.0.0", -3}));
    for (const char* bad : {"10.0.0", "10.0.0.1.", "10.0.0.", "10.0.0.a", "10.0.0. 1", "10.0.0.+",
                            "10.0.0.99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(addressBase(bad));
    }
}

// Three listed devices without address in table order (bottom device of the rack stored first),
// and a device outside the list holding one address already.
struct AddressAssignment : ::testing::Test {
    Rack rack;
    AddressAssignment() {
        rack.devices = {networked("Bas", 0, 1), device("Caméra", {}, 0, 2, "192.168.10.11"),
                        networked("Haut", 0, 9), networked("Milieu", 0, 5)};
    }
    // Gives the addresses in list order, top device first, hence indices 2, 3, 0. Working on a
    // copy keeps the cases independent. A refused base gives an empty list, distinct from three
    // empty strings.
    QStringList addresses(const QString& base) {
        const auto plan = planAddresses(rack, base);
        if (!plan) return {};
        Rack changed = rack;
        applyAddresses(changed, *plan);
        return {changed.devices[2].ip, changed.devices[3].ip, changed.devices[0].ip};
    }
};

TEST_F(AddressAssignment, CountsUpSkippingTakenAddressesAndStopsAfter254) {
    struct Case {
        const char* base;
        QStringList expected; // Haut, Milieu, Bas
    };
    // From 10, Haut takes 10; 11 belongs to Caméra, so Milieu gets 12 and Bas 13. From 253 only
    // two numbers remain, and Bas stays empty.
    const Case cases[] = {
        {"192.168.10.10", {"192.168.10.10", "192.168.10.12", "192.168.10.13"}},
        {"192.168.10.253", {"192.168.10.253", "192.168.10.254", ""}},
        {"192.168.10.255", {"", "", ""}},
        {"10.0.0.0", {"10.0.0.0", "10.0.0.1", "10.0.0.2"}},
        {"192.168.010.5", {"192.168.010.5", "192.168.010.6", "192.168.010.7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(addresses(c.base), c.expected);
    }
    EXPECT_FALSE(planAddresses(rack, "10.0.0"));
}

TEST_F(AddressAssignment, LeavesAddressedDevicesAloneAndSkipsDevicesThatLeft) {
    rack.devices[2].ip = "   "; // spaces are an address as far as assignment goes
    rack.devices[0].ip = "192.168.10.10";
    const auto plan = planAddresses(rack, "192.168.10.10");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->devices, QList<QUuid>{rack.devices[3].id});
    Rack changed = rack;
    // The plan names devices by identifier, so one that leaves between planning and applying is
    // passed over.
    changed.devices.removeAt(3);
    applyAddresses(changed, *plan);
    EXPECT_EQ(changed, [&] {
        Rack r = rack;
        r.devices.removeAt(3);
        return r;
    }());
}

TEST(NetworkField, SetsTheTextAsTypedOnTheFirstDeviceWithThatIdentifier) {
    Rack rack;
    rack.devices = {networked("A", 0, 1)};
    const QUuid id = rack.devices[0].id;
    // The leading space is stored as it is: setting a field does not check the address.
    setNetworkField(rack, id, NetworkField::ip, " 10.0.0.1");
    setNetworkField(rack, id, NetworkField::mask, "255.0.0.0");
    setNetworkField(rack, id, NetworkField::vlan, "12");
    EXPECT_EQ(rack.devices[0].ip, " 10.0.0.1");
    EXPECT_EQ(networkField(rack.devices[0], NetworkField::mask), "255.0.0.0");
    EXPECT_EQ(networkField(rack.devices[0], NetworkField::vlan), "12");
    const Rack before = rack;
    // An unknown identifier must leave the rack unchanged.
    setNetworkField(rack, QUuid::createUuid(), NetworkField::ip, "1.1.1.1");
    EXPECT_EQ(rack, before);
}

} // namespace
} // namespace zr
