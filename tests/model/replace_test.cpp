/*
 * Checks what happens when a mounted device gets another product: Rack::update looks for a place
 * through the same rules as Rack::slot, moves the cables to matching ports, and settles the name.
 * If no place exists, the rack must stay exactly as it was. Small tables cover the port, place and
 * naming rules one by one. A randomized test then compares slot with plainSlot, a slow but obvious
 * search, so a change to the place order must be made in both.
 */
#include "model/placement_fixtures.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <limits>

using namespace zr;
using namespace zr::test;

namespace {

constexpr auto in = PortDirection::input;
constexpr auto out = PortDirection::output;
constexpr auto both = PortDirection::both;

// The groups replace whatever ports makeSpec set. A port is written "group.index", both counted
// from 0 in list order, so "2.1" is the second port of the third group.
DeviceSpec withPorts(const QString& model, const QList<PortGroup>& groups, int units = 1) {
    DeviceSpec s = makeSpec({.units = units}, model);
    s.ports = groups;
    return s;
}

// A rack with the device under test at U5 and a peer at U1 whose ports the cables reach.
struct Wired {
    Rack rack = makeRack(12);
    QUuid device;
    QUuid peer;

    explicit Wired(const DeviceSpec& spec, const Place& place = {.u = 5}) {
        device = mount(rack, spec, place);
        peer = mount(rack, unitsSpec(1), {.u = 1});
    }
    // Cables one port of the device to the next unused port of the peer.
    void wire(const QString& port) {
        // The number of cables serves as the next peer port: the first cable takes "0.0", the
        // second "0.1". This stays unique as long as cables are only added through here; tests
        // that add others do so after wiring.
        const QString other = QStringLiteral("0.") + QString::number(rack.cables.size());
        rack.cables.append(makeCable(device, port, peer, other));
    }
    const Device& target() const {
        // Searches by id on each call, so the answer is current after an update. The device must
        // still be in the rack, and the reference should not be kept across changes to the device
        // list.
        return *std::find_if(rack.devices.cbegin(), rack.devices.cend(),
                             [&](const Device& d) { return d.id == device; });
    }
    // The device's port at the end of each cable, in cable order; cables elsewhere are skipped.
    QStringList portsInUse() const {
        QStringList ports;
        for (const Cable& c : rack.cables) {
            // Both ends are tested separately, so a cable from the device to itself contributes
            // two entries, its start first.
            if (c.from.device == device) ports.append(c.from.port);
            if (c.to.device == device) ports.append(c.to.port);
        }
        return ports;
    }
};

// The place search written the plain way: every candidate in the stated order.
std::optional<BaySlot> plainSlot(const Rack& rack, const Device& d, qint64 n) {
    // Rejects heights that cannot fit before any list is built. Both comparisons are needed: the
    // first for zero and negative n, the second for n above the rack height.
    if (n < 1 || rack.units < n) return std::nullopt;
    // The device's own bay comes first, then the others in ascending order, so a nearer unit in
    // another bay never wins over a free place at home.
    QList<int> order{d.bay};
    for (int b = 0; b < rack.bays; ++b)
        if (b != d.bay) order.append(b);
    for (const int b : order) {
        if (rack.unitsOf(b) < n) continue;
        // Staying at the same bottom unit is tried first, then keeping the top edge. Positions are
        // counted in thirds of a unit, hence the division: with top unit 5 and n = 2 the second
        // candidate is 5 - 2 + 1 = 4.
        QList<qint64> candidates{d.u, d.end() / 3 + 1 - n + 1};
        QList<qint64> all;
        // The last start still fits entirely: 12 units and n = 2 give starts 1 to 11.
        for (qint64 u = 1; u <= rack.unitsOf(b) - n + 1; ++u)
            all.append(u);
        // The list is ascending and the sort stable, so of two starts at the same distance the
        // lower one comes first.
        std::stable_sort(all.begin(), all.end(),
                         [&](qint64 a, qint64 c) { return qAbs(a - d.u) < qAbs(c - d.u); });
        candidates += all;
        // The first two candidates appear again in the sorted list, which is harmless because the
        // first free one wins. Passing d.id leaves the device itself out of the occupancy check,
        // so its present place does not block it.
        for (const qint64 u : candidates)
            if (rack.isFreeUnits(b, u, n, d.rear, d.spec.isHalf(), d.lane(), d.id)) return BaySlot{b, int(u)};
    }
    return std::nullopt;
}

} // namespace

TEST(Replace, SameHeightKeepsPlaceAndMatchingCables) {
    const DeviceSpec old =
        withPorts("Ancien", {ports(Signal::sdi, in, "SDI In", 2), ports(Signal::sdi, out, "SDI Out"),
                             ports(Signal::ethernet, both, "LAN")});
    const DeviceSpec replacement =
        withPorts("Nouveau", {ports(Signal::hdmi, out, "HDMI Out"), ports(Signal::ethernet, both, "LAN"),
                              ports(Signal::sdi, in, "SDI In", 2), ports(Signal::sdi, out, "SDI Out")});
    // The device sits one hole above the unit boundary, so the test also shows that this offset
    // survives when the place does not change.
    Wired w(old, {.u = 5, .hole = 1});
    w.wire("0.1");
    w.wire("1.0");
    w.wire("2.0");
    const Cable aside = makeCable(w.peer, "1.0", w.peer, "1.1");
    // An unrelated cable in the middle reveals a remapping that reorders cables or touches those
    // of other devices.
    w.rack.cables.insert(1, aside);
    const QList<Cable> before = w.rack.cables;

    ASSERT_TRUE(w.rack.update(w.device, replacement, w.target().name));
    EXPECT_EQ(w.target().bay, 0);
    EXPECT_EQ(w.target().u, 5);
    EXPECT_EQ(w.target().hole, 1);
    EXPECT_EQ(w.target().spec, replacement);
    // Groups moved, names did not: SDI In went from group 0 to 2, SDI Out from 1 to 3, LAN from 2
    // to 1. The index within the group is kept, so "0.1" becomes "2.1".
    EXPECT_EQ(w.portsInUse(), (QStringList{"2.1", "3.0", "1.0"}));
    ASSERT_EQ(w.rack.cables.size(), 4);
    EXPECT_EQ(w.rack.cables[1], aside);
    for (qsizetype i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.rack.cables[i].id, before[i].id); // the same cables, in the same order
        // Only the device's end is rewritten; the peer's end keeps its port.
        EXPECT_EQ(w.rack.cables[i].to, before[i].to);
    }
}

TEST(Replace, PortMapping) {
    struct Case {
        const char* name;
        QList<PortGroup> oldPorts;
        QStringList cabled;
        QList<PortGroup> newPorts;
        QStringList mapped; // the device's ports of the remaining cables, in cable order
    };
    // Matching runs in two passes: same signal and name first, then the first unused port of the
    // same signal with a compatible direction. In the "same names" row, Monitor claims "0.0"
    // before Out 1 is placed, so Out 1 gets "1.0" although its cable comes first. A single pass in
    // cable order would give Monitor's port away.
    const Case cases[] = {
        {"other names: first compatible port of the signal",
         {ports(Signal::sdi, out, "SDI Out")},
         {"0.0"},
         {ports(Signal::sdi, in, "SDI In"), ports(Signal::sdi, out, "PGM"), ports(Signal::sdi, out, "AUX")},
         {"1.0"}},
        {"a both port serves an output",
         {ports(Signal::sdi, out, "SDI Out")},
         {"0.0"},
         {ports(Signal::sdi, in, "SDI In"), ports(Signal::sdi, both, "SDI I/O")},
         {"1.0"}},
        {"a both port may go to an input",
         {ports(Signal::ethernet, both, "LAN")},
         {"0.0"},
         {ports(Signal::ethernet, in, "Data")},
         {"0.0"}},
        {"input never to output",
         {ports(Signal::sdi, in, "SDI")},
         {"0.0"},
         {ports(Signal::sdi, out, "SDI")},
         {}},
        {"two cabled ports never share a new port",
         {ports(Signal::sdi, out, "Out", 2)},
         {"0.0", "0.1"},
         {ports(Signal::sdi, out, "PGM")},
         {"0.0"}},
        {"same names go first, then the rest by signal",
         {ports(Signal::sdi, out, "Out 1"), ports(Signal::sdi, out, "Monitor")},
         {"0.0", "1.0"},
         {ports(Signal::sdi, out, "Monitor"), ports(Signal::sdi, out, "X")},
         {"1.0", "0.0"}},
        {"same name, other signal does not count",
         {ports(Signal::sdi, out, "Out")},
         {"0.0"},
         {ports(Signal::hdmi, out, "Out"), ports(Signal::sdi, out, "Prog")},
         {"1.0"}},
        {"signal missing: cables dropped",
         {ports(Signal::sdi, out, "Out"), ports(Signal::ethernet, both, "LAN")},
         {"0.0", "1.0"},
         {ports(Signal::hdmi, out, "Out")},
         {}},
        {"a port unknown to the old product is dropped",
         {ports(Signal::sdi, out, "Out")},
         {"7.0"},
         {ports(Signal::sdi, out, "Out")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired w(withPorts("Ancien", c.oldPorts));
        for (const QString& p : c.cabled)
            w.wire(p);
        // Placed last, after cables that may be dropped, this one must survive whatever happens to
        // the device's ports.
        const Cable aside = makeCable(w.peer, "9.0", w.peer, "9.1");
        w.rack.cables.append(aside);
        ASSERT_TRUE(w.rack.update(w.device, withPorts("Nouveau", c.newPorts), QString()));
        EXPECT_EQ(w.portsInUse(), c.mapped);
        // The extra one is the cable between the peer's own ports.
        EXPECT_EQ(w.rack.cables.size(), c.mapped.size() + 1);
        EXPECT_EQ(w.rack.cables.last(), aside);
    }
}

TEST(Replace, CableWithBothEndsOnTheDevice) {
    Wired w(withPorts("Ancien", {ports(Signal::sdi, out, "Out"), ports(Signal::sdi, in, "In")}));
    w.rack.cables.append(makeCable(w.device, "0.0", w.device, "1.0"));
    ASSERT_TRUE(w.rack.update(
        w.device, withPorts("Nouveau", {ports(Signal::sdi, in, "In"), ports(Signal::sdi, out, "Out")}),
        QString()));
    // Each end is mapped by itself: Out moved from group 0 to 1 and In from 1 to 0, so the two
    // ports trade places.
    EXPECT_EQ(w.portsInUse(), (QStringList{"1.0", "0.0"}));

    // Starts from the result of the first update. Out still has a counterpart but In has none.
    ASSERT_TRUE(
        w.rack.update(w.device, withPorts("Sans entrée", {ports(Signal::sdi, out, "Out")}), QString()));
    EXPECT_TRUE(w.rack.cables.isEmpty()); // one end without a port takes the whole cable
}

TEST(Replace, NoPlaceLeavesTheRackUnchanged) {
    struct Case {
        const char* name;
        DeviceSpec spec;
    };
    const Case cases[] = {
        {"40 U in a 12 U rack", withPorts("Géant", {}, 40)},
        {"no unit", withPorts("Plat", {}, 0)},
        {"negative units", withPorts("Négatif", {}, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Wired w(withPorts("Ancien", {ports(Signal::sdi, out, "Out")}));
        w.wire("0.0");
        // A full copy taken before the call, so the comparison also catches a name, product or
        // cable changed before the refusal.
        const Rack before = w.rack;
        EXPECT_FALSE(w.rack.update(w.device, c.spec, QStringLiteral("Autre")));
        EXPECT_EQ(w.rack, before);
    }
    Rack rack = makeRack(12);
    mount(rack, unitsSpec(1), {});
    const Rack before = rack;
    // An identifier absent from the rack is refused in the same way, with nothing changed.
    EXPECT_FALSE(rack.update(QUuid::createUuid(), unitsSpec(1), QString()));
    EXPECT_EQ(rack, before);
}

TEST(Replace, GrowingDeviceFindsTheNearestPlace) {
    struct Case {
        const char* name;
        Place place;         // of the 1 U device that grows to 2 U
        QList<Place> others; // 1 U devices around it
        int bays;
        std::optional<BaySlot> slot; // where it ends up
    };
    // A 2 U device at U5 needs U5 and U6. In the equal-distance row, U3, U4, U6 and U8 are taken,
    // so the nearest free pairs start at U1 and U9, both 4 away, and the lower wins. In the last
    // row bay 1 has only single free units, so bay 0 is tried before bay 2.
    const Case cases[] = {
        {"unit above taken: top edge kept", {.u = 5}, {{.u = 6}}, 1, BaySlot{0, 4}},
        {"with extra thirds: nearest lower", {.u = 5, .hole = 1}, {{.u = 6, .hole = 1}}, 1, BaySlot{0, 4}},
        {"unit above free: stays", {.u = 5}, {{.u = 4}}, 1, BaySlot{0, 5}},
        {"both sides taken: the lower of two at equal distance",
         {.u = 5},
         {{.u = 6}, {.u = 4}, {.u = 3}, {.u = 8}},
         1,
         BaySlot{0, 1}},
        {"nearer above", {.u = 5}, {{.u = 6}, {.u = 4}, {.u = 2}}, 1, BaySlot{0, 7}},
        {"own bay full: the first other bay, at its unit",
         {.bay = 1, .u = 5},
         {{.bay = 1, .u = 1},
          {.bay = 1, .u = 3},
          {.bay = 1, .u = 4},
          {.bay = 1, .u = 6},
          {.bay = 1, .u = 8},
          {.bay = 1, .u = 10},
          {.bay = 1, .u = 12}},
         3,
         BaySlot{0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = makeRack(12, c.bays);
        const QUuid id = mount(rack, unitsSpec(1), c.place);
        for (const Place& p : c.others)
            mount(rack, unitsSpec(1), p);
        const DeviceSpec taller = unitsSpec(2);
        // Asked before the update, so the search and the move are checked against the same
        // expectation. The device under test is mounted first, which makes it devices.first().
        EXPECT_EQ(rack.slot(rack.devices.first(), 2), c.slot);
        ASSERT_EQ(rack.update(id, taller, QString()), c.slot.has_value());
        const Device& d = rack.devices.first();
        EXPECT_EQ((BaySlot{d.bay, d.u}), *c.slot);
        // A new place starts on a unit boundary, so the hole offset is cleared; it is kept only
        // when the device stays put.
        if (d.u != c.place.u || d.bay != c.place.bay) {
            EXPECT_FALSE(d.hole);
        }
    }
}

TEST(Replace, SlotAnswersQuicklyForAnyHeight) {
    Rack rack = makeRack(12, 3);
    const Device d = makeDevice(unitsSpec(1), {.u = 5});
    rack.devices.append(d);
    // The values run from just outside the range to the largest 64-bit number, where adding n to a
    // unit would overflow. They must be refused by height alone.
    for (const qint64 n :
         {qint64(0), qint64(-1), qint64(13), qint64(1'000'000'000'000), std::numeric_limits<qint64>::max()})
        EXPECT_FALSE(rack.slot(d, n)) << n;

    // With this many units and bays, listing candidates one by one as plainSlot does is out of the
    // question; the search has to jump over occupied stretches.
    Rack tall = makeRack(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    const QUuid wall = mount(tall, unitsSpec(std::numeric_limits<int>::max()), {.u = 1});
    const Device mover = makeDevice(unitsSpec(1), {.u = 1'000'000});
    // The wall fills bay 0 completely, so the answer is the same unit in the next bay.
    EXPECT_EQ(tall.slot(mover, 1), (BaySlot{1, 1'000'000}));
    tall.remove(wall);
    mount(tall, unitsSpec(1'000'000), {.u = 1});
    // Units 1 to 1,000,000 are taken, which rules out both the old place and the kept top edge at
    // 999,999. The nearest free start is one unit up, still in the own bay.
    EXPECT_EQ(tall.slot(mover, 2), (BaySlot{0, 1'000'001}));
}

TEST(Replace, SlotMatchesTheCandidateOrder) {
    // The fixed seed gives the same racks on each run, so a failing round can be reproduced.
    // Adding or reordering a draw changes all the racks that follow.
    QRandomGenerator random(424242);
    for (int round = 0; round < 600; ++round) {
        Rack rack = makeRack(int(random.bounded(3, 14)), int(random.bounded(1, 4)));
        QList<int> heights;
        // Bay 0 has the full rack height and the others 1 up to that height, so some bays are too
        // short for the n being asked. The upper bound of bounded is exclusive, hence the + 1.
        for (int b = 0; b < rack.bays; ++b)
            heights.append(b == 0 ? rack.units : int(random.bounded(1, rack.units + 1)));
        rack.bayUnits = heights;
        const int count = int(random.bounded(1, 12));
        for (int i = 0; i < count; ++i) {
            SpecShape shape{.units = int(random.bounded(1, 4)), .half = random.bounded(3) == 0};
            if (random.bounded(3) == 0) shape.holes = int(random.bounded(1, shape.units * 3 + 1));
            // Units from -1 to two above the rack are drawn, with no check for overlap here, so
            // the search also meets odd positions and crowded racks.
            Place place{.bay = int(random.bounded(rack.bays)),
                        .u = int(random.bounded(-1, rack.units + 3)),
                        .rear = random.bounded(4) == 0};
            if (random.bounded(3) == 0) place.hole = int(random.bounded(1, 3));
            if (shape.half) place.side = int(random.bounded(2));
            mount(rack, makeSpec(shape), place);
        }
        const Device& d = rack.devices[random.bounded(int(rack.devices.size()))];
        // The height asked for is independent of the device's own, which covers shrinking as well
        // as growing.
        for (const qint64 n : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " n " << n);
            ASSERT_EQ(rack.slot(d, n), plainSlot(rack, d, n));
        }
    }
}

TEST(Replace, HalfWidthBecomingFullWidthIsNotSetBesideAnotherHalf) {
    Rack rack = makeRack(12);
    const QUuid left = mount(rack, halfSpec(), {.u = 5, .side = 0});
    mount(rack, halfSpec(), {.u = 5, .side = 1});
    // The right half still occupies U5, so the now full-width device has to leave. U4 and U6 are
    // equally near and the lower is taken.
    ASSERT_TRUE(rack.update(left, unitsSpec(1), QString()));
    const Device& d = rack.devices.first();
    EXPECT_EQ(d.u, 4);
    // Full width is passed as false with lane 0, and the device's own id is left out of the check.
    EXPECT_TRUE(rack.isFreeUnits(d.bay, d.u, 1, d.rear, false, 0, d.id));
}

TEST(Replace, LaneOfAnOddSideIsTheSecondLane) {
    // A side above 1 means the second lane: growing must not cover the half-width device above.
    Rack rack = makeRack(12);
    const QUuid grows = mount(rack, halfSpec(), {.u = 5, .side = 5});
    mount(rack, halfSpec(), {.u = 6, .side = 1});
    // Growing in place would cover U5 and U6 in the second lane, where the other half sits.
    // Keeping the top edge gives U4.
    ASSERT_TRUE(rack.update(grows, halfSpec(2), QString()));
    const Device& d = rack.devices.first();
    EXPECT_EQ(d.u, 4);
    // The stored side keeps its odd value; only lane() reduces it to one of the two lanes.
    EXPECT_EQ(d.side, 5);
    EXPECT_TRUE(rack.isFreeUnits(d.bay, d.u, 2, d.rear, true, d.lane(), d.id));
}

TEST(Replace, KeepsEverythingElseOfTheDevice) {
    Rack rack = makeRack(12);
    Device d = makeDevice(withPorts("Ancien", {ports(Signal::sdi, out, "Out")}), {.u = 3, .rear = true});
    d.groupID = QUuid::createUuid();
    d.ip = QStringLiteral("10.0.0.5");
    d.vlan = QStringLiteral("20");
    d.circuitID = QUuid::createUuid();
    d.labelHex = 0xFF9F0A;
    d.note = QStringLiteral("note");
    d.side = 1;
    // The rack gets a copy, so the local d keeps the original values for the comparison below.
    rack.devices.append(d);
    mount(rack, unitsSpec(1), {.u = 1});
    rack.cables.append(makeCable(d.id, "0.0", rack.devices.last().id, "0.0"));

    // A depth edited by 1 mm: same place, same cable.
    DeviceSpec deeper = d.spec;
    deeper.depthMM += 1;
    const Rack before = rack;
    ASSERT_TRUE(rack.update(d.id, deeper, d.name));
    // Built from the original with only the product replaced, so a change to any other compared
    // field makes the test fail.
    Device expected = d;
    expected.spec = deeper;
    EXPECT_EQ(rack.devices.first(), expected);
    EXPECT_EQ(rack.cables, before.cables);
}

TEST(Replace, NamingRule) {
    struct Case {
        const char* name;
        const char* current;   // the device's name
        const char* oldModel;  // its product's model
        const char* requested; // the name passed
        const char* result;
    };
    // The requested name is trimmed of spaces and tabs, and a blank one becomes the new model. The
    // new model is also used when the request equals both the current name and the old model. That
    // is why "Ancien" is kept for a device called "Caméra 1": there it is a deliberate new name.
    const Case cases[] = {
        {"spaces and tabs trimmed", "Caméra 1", "Ancien", " \t Régie 2 \t", "Régie 2"},
        {"empty name gives the new model", "Caméra 1", "Ancien", "", "Nouveau"},
        {"blank name gives the new model", "Caméra 1", "Ancien", " \t ", "Nouveau"},
        {"name after the old model follows the new one", "Ancien", "Ancien", "Ancien", "Nouveau"},
        {"same, with blanks around", "Ancien", "Ancien", "  Ancien ", "Nouveau"},
        {"a chosen name is kept", "Caméra 1", "Ancien", "Caméra 1", "Caméra 1"},
        {"the old model asked for a renamed device", "Caméra 1", "Ancien", "Ancien", "Ancien"},
        {"line breaks are not blanks", "Caméra 1", "Ancien", "Régie\n", "Régie\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = makeRack(12);
        const QUuid id = mount(rack, withPorts(QString::fromUtf8(c.oldModel), {}), {});
        // Set after mounting so that the current name can differ from the product's model.
        rack.devices.first().name = QString::fromUtf8(c.current);
        ASSERT_TRUE(rack.update(id, withPorts("Nouveau", {}), QString::fromUtf8(c.requested)));
        EXPECT_EQ(rack.devices.first().name, QString::fromUtf8(c.result));
    }
}

TEST(Replace, NameMayBeTheDevicesOwn) {
    // The caller may pass the device's own fields; they are read before anything changes.
    Rack rack = makeRack(12);
    const QUuid id = mount(rack, withPorts("Ancien", {}), {});
    ASSERT_TRUE(rack.update(id, withPorts("Nouveau", {}), rack.devices.first().name));
    EXPECT_EQ(rack.devices.first().name, QStringLiteral("Nouveau"));
    // The product is the device's own too. The model does not change, so following it yields the
    // same name.
    ASSERT_TRUE(rack.update(id, rack.devices.first().spec, rack.devices.first().name));
    EXPECT_EQ(rack.devices.first().name, QStringLiteral("Nouveau"));
}
