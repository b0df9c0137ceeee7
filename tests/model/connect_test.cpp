/*
 * Checks how a rack joins two ports with a cable and how it finds devices, groups, cables and
 * ports. The connect tests share a fixture of two devices with the same ports, and their case
 * tables run on copies of its rack, so no case sees the cable of another. The lookup tests build
 * their own racks and, for ports and long device lists, compare the rack's answer with a plain
 * search that serves as the reference. Pointer results are compared by address where it matters
 * which element was found.
 */
#include "model/links_fixtures.h"
#include "model/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zr;
using zr::test::makeDevice;
using zr::test::portGroup;

namespace {

// Two devices, each with one port of every direction on SDI (0.0 input, 1.0 output, 2.0 both)
// and one HDMI input (3.0).
struct TwoDevices : ::testing::Test {
    Rack rack;
    QUuid a;
    QUuid b;

    void SetUp() override {
        const QList<PortGroup> groups{
            portGroup(Signal::sdi, PortDirection::input, 1, QStringLiteral("In")),
            portGroup(Signal::sdi, PortDirection::output, 1, QStringLiteral("Out")),
            portGroup(Signal::sdi, PortDirection::both, 1, QStringLiteral("E/S")),
            portGroup(Signal::hdmi, PortDirection::input, 1, QStringLiteral("HDMI"))};
        // Both devices get the same groups, so their port ids coincide and only the device id in a
        // PortRef tells the ends apart.
        rack.devices = {makeDevice(QStringLiteral("A"), groups), makeDevice(QStringLiteral("B"), groups)};
        a = rack.devices[0].id;
        b = rack.devices[1].id;
    }
};

// The first number is the position of the SDI group in the list built by SetUp, so reordering the
// groups there breaks this mapping.
QString portOf(PortDirection d) {
    switch (d) {
    case PortDirection::input:
        return QStringLiteral("0.0");
    case PortDirection::output:
        return QStringLiteral("1.0");
    case PortDirection::both:
        return QStringLiteral("2.0");
    }
    return {};
}

// The reference lookup: the first expanded port with that identifier.
std::optional<Port> expandedPort(const DeviceSpec& spec, const QString& id) {
    // The match is on the exact text, and the port is returned as a copy, so the result outlives
    // the expanded list.
    for (const Port& p : spec.allPorts())
        if (p.id == id) return p;
    return std::nullopt;
}

} // namespace

TEST_F(TwoDevices, OrientsFromTheSenderToTheReceiver) {
    using D = PortDirection;
    struct Case {
        const char* name;
        D first;
        D second;
        bool forward; // the cable runs from the first port given
    };
    // A port of both directions takes the role the other end leaves free: "both then output" must
    // give a cable from b 1.0 to a 2.0. With two such ports the order given decides.
    const Case cases[] = {
        {"output then input", D::output, D::input, true}, {"input then output", D::input, D::output, false},
        {"both then both", D::both, D::both, true},       {"both then input", D::both, D::input, true},
        {"input then both", D::input, D::both, false},    {"both then output", D::both, D::output, false},
        {"output then both", D::output, D::both, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case is needed because a joined port counts as cabled: b 0.0, used by
        // the first case, comes back in "both then input".
        Rack r = rack;
        const PortRef first{a, portOf(c.first)};
        const PortRef second{b, portOf(c.second)};
        // No value means the cable was made; a refusal would carry its sentence.
        ASSERT_EQ(r.connect(first, second), std::nullopt);
        ASSERT_EQ(r.cables.size(), 1);
        EXPECT_EQ(r.cables[0].from, c.forward ? first : second);
        EXPECT_EQ(r.cables[0].to, c.forward ? second : first);
    }
}

TEST_F(TwoDevices, NewCableIsAppendedBare) {
    Cable existing;
    // This cable occupies only the 2.0 ports, which leaves a 1.0 and b 0.0 free for the new one.
    existing.from = {a, QStringLiteral("2.0")};
    existing.to = {b, QStringLiteral("2.0")};
    existing.note = QStringLiteral("déjà là");
    rack.cables = {existing};

    ASSERT_EQ(rack.connect({a, QStringLiteral("1.0")}, {b, QStringLiteral("0.0")}), std::nullopt);
    ASSERT_EQ(rack.cables.size(), 2);
    EXPECT_EQ(rack.cables[0], existing);
    const Cable& added = rack.cables.last();
    EXPECT_FALSE(added.id.isNull());
    EXPECT_NE(added.id, existing.id);
    // QString equality treats null and empty alike, so either passes.
    EXPECT_EQ(added.note, QString());
    EXPECT_FALSE(added.length);
    EXPECT_FALSE(added.format);
}

TEST_F(TwoDevices, RefusalsInOrderChangeNothing) {
    Cable existing;
    existing.from = {a, QStringLiteral("2.0")};
    existing.to = {b, QStringLiteral("2.0")};
    // With both 2.0 ports taken, the cases below can reach the refusal for a cabled port.
    rack.cables = {existing};
    const QUuid stranger = QUuid::createUuid();

    struct Case {
        const char* name;
        PortRef first;
        PortRef second;
        QString sentence;
    };
    // Several cases break two rules at once to fix which sentence wins: a missing port comes
    // before the same device, which comes before differing signals, which come before a cabled
    // port. For instance a 2.0 with b 3.0 is both cabled and SDI against HDMI, and must report the
    // signals.
    const Case cases[] = {
        {"unknown port id", {a, "9.0"}, {b, "0.0"}, "Port introuvable"},
        {"unknown device", {a, "1.0"}, {stranger, "0.0"}, "Port introuvable"},
        {"missing port before same device", {a, "1.0"}, {a, "7.7"}, "Port introuvable"},
        {"same device", {a, "1.0"}, {a, "0.0"}, "Les deux ports sont sur le même appareil"},
        {"same device before signals", {a, "1.0"}, {a, "3.0"}, "Les deux ports sont sur le même appareil"},
        {"same port twice", {a, "2.0"}, {a, "2.0"}, "Les deux ports sont sur le même appareil"},
        {"signals", {a, "1.0"}, {b, "3.0"}, "Signaux différents : SDI et HDMI"},
        {"signals in the order given", {b, "3.0"}, {a, "1.0"}, "Signaux différents : HDMI et SDI"},
        {"signals before a cabled port", {a, "2.0"}, {b, "3.0"}, "Signaux différents : SDI et HDMI"},
        {"first end cabled", {a, "2.0"}, {b, "0.0"}, "Un des deux ports est déjà câblé"},
        {"second end cabled", {a, "1.0"}, {b, "2.0"}, "Un des deux ports est déjà câblé"},
        {"cabled before directions", {b, "2.0"}, {a, "0.0"}, "Un des deux ports est déjà câblé"},
        {"two inputs", {a, "0.0"}, {b, "0.0"}, "Il faut une sortie et une entrée"},
        {"two outputs", {a, "1.0"}, {b, "1.0"}, "Il faut une sortie et une entrée"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = rack;
        EXPECT_EQ(r.connect(c.first, c.second), c.sentence);
        // The whole rack is compared, so a refusal that left any compared field altered would fail
        // too.
        EXPECT_EQ(r, rack);
    }
}

TEST(RackLookups, FirstMatchAndAbsentIds) {
    Rack rack;
    Device d1 = makeDevice(QStringLiteral("Premier"), {});
    Device d2 = makeDevice(QStringLiteral("Second"), {});
    // The id must be repeated before the list below takes its copies of the devices.
    d2.id = d1.id; // a damaged file may repeat an identifier
    rack.devices = {d1, d2};
    DeviceGroup g1{QUuid::createUuid(), QStringLiteral("Vidéo"), 0xFF0000};
    DeviceGroup g2{g1.id, QStringLiteral("Double"), 0x00FF00};
    rack.groups = {g1, g2};

    ASSERT_NE(rack.device(d1.id), nullptr);
    EXPECT_EQ(rack.device(d1.id)->name, "Premier");
    // The id is optional, and having none gives a null pointer just as an unknown one does.
    EXPECT_EQ(rack.device(std::nullopt), nullptr);
    EXPECT_EQ(rack.device(QUuid::createUuid()), nullptr);
    ASSERT_NE(rack.group(g1.id), nullptr);
    EXPECT_EQ(rack.group(g1.id)->name, "Vidéo");
    EXPECT_EQ(rack.group(std::nullopt), nullptr);
    EXPECT_EQ(rack.group(QUuid::createUuid()), nullptr);
}

TEST(RackLookups, CableAtEitherEndInListOrder) {
    Rack rack;
    const PortRef p{QUuid::createUuid(), QStringLiteral("0.0")};
    // Same port id as p on another device, so matching on the port text alone would confuse the
    // two.
    const PortRef q{QUuid::createUuid(), QStringLiteral("0.0")};
    const PortRef r{QUuid::createUuid(), QStringLiteral("1.0")};
    Cable first;
    first.from = q;
    first.to = p;
    Cable second;
    second.from = p;
    second.to = r;
    // p is the receiving end of the first cable and the sending end of the second. List order must
    // win, so looking through all the sending ends first would wrongly give the second.
    rack.cables = {first, second};

    ASSERT_NE(rack.cableAt(p), nullptr);
    EXPECT_EQ(rack.cableAt(p)->id, first.id);
    EXPECT_EQ(rack.cableAt(r)->id, second.id);
    EXPECT_EQ(rack.cableAt(q)->id, first.id);
    // The device is known and the text 1.0 is used by r, but both halves must match the same end.
    EXPECT_EQ(rack.cableAt({p.device, QStringLiteral("1.0")}), nullptr);
}

// Resolving a reference directly must give what expanding every port gives, for every text.
TEST(RackLookups, PortMatchesTheExpandedPorts) {
    // The empty second group still uses up its number: the HDMI port is 2.0, the fibre ports are
    // 3.0 and 3.1, and Ethernet is 4.0.
    Device d = makeDevice(QStringLiteral("Grille"),
                          {portGroup(Signal::sdi, PortDirection::input, 12, QStringLiteral("BNC")),
                           portGroup(Signal::sdi, PortDirection::output, 0, QStringLiteral("Rien")),
                           portGroup(Signal::hdmi, PortDirection::output, 1, QStringLiteral("HDMI")),
                           portGroup(Signal::fiber, PortDirection::both, 2, QStringLiteral("SFP+")),
                           portGroup(Signal::ethernet, PortDirection::both, 1, QStringLiteral("RJ45"), "1G")},
                          QStringLiteral("Videohub 40x40 12G HDMI 2.0"));
    Rack rack;
    rack.devices = {d};

    // Many of these are texts a lenient number conversion might accept. "00.0" would read as 0 and
    // 0, yet it is not the id "0.0". Others sit on a limit: 0.11 is the last of twelve ports, 0.12
    // is one past it, and 2147483648 is one more than a 32-bit signed integer holds.
    const QStringList texts{
        "0.0",   "0.1",    "0.11",
        "0.12",  "1.0",    "2.0",
        "2.1",   "3.1",    "4.0",
        "5.0",   "01.0",   "0.01",
        "+1.0",  "-0.0",   "1.0 ",
        " 1.0",  "0 .0",   "0",
        "0.",    ".0",     "",
        "0.0.0", "0,0",    "00.0",
        "2",     "a.b",    "٠.٠",
        "0.1e0", "2.0\n",  "99999999999999999999.0",
        "0x1.0", "4.0000", "2147483648.0",
        "0.-1",
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(rack.port({d.id, t}), expandedPort(d.spec, t));
    }
    // The loop would also pass if both sides found nothing, so known ports are pinned here. Names
    // count from one while ids count from zero: 3.1 is "SFP+ 2" and 0.11 is "BNC 12".
    const auto fibre = rack.port({d.id, QStringLiteral("3.1")});
    ASSERT_TRUE(fibre);
    EXPECT_EQ(fibre->name, "SFP+ 2");
    EXPECT_EQ(fibre->rate, "10G");
    const auto bnc = rack.port({d.id, QStringLiteral("0.11")});
    ASSERT_TRUE(bnc);
    EXPECT_EQ(bnc->name, "BNC 12");
    EXPECT_EQ(bnc->rate, "12G");
    EXPECT_EQ(rack.port({QUuid::createUuid(), QStringLiteral("0.0")}), std::nullopt);
}

// A rack of many devices finds them by identifier from remembered places: after each change of
// its list, every lookup gives the device the list holds now (the first of a repeated identifier),
// and one that left gives nothing. Copies and assignments find their own devices.
TEST(RackLookups, ManyDevicesAfterEachChangeOfTheList) {
    const auto filled = [] {
        Rack rack;
        for (int i = 0; i < 100; ++i) rack.devices.append(makeDevice(QStringLiteral("Appareil %1").arg(i), {}));
        // Place 20 answers for the shared id until it is removed; then the former place 70, now
        // 69, must answer.
        rack.devices[70].id = rack.devices[20].id; // a damaged file may repeat an identifier
        return rack;
    };
    struct Case {
        const char* name;
        std::function<void(Rack&)> change;
    };
    const Device stranger = makeDevice(QStringLiteral("Nouveau"), {});
    // Swapping and replacing keep the length at 100, so a stale place can't be noticed by the size
    // alone. Reversing moves the repeated id from places 20 and 70 to 79 and 29, so the other
    // device becomes the first.
    const Case cases[] = {
        {"nothing", [](Rack&) {}},
        {"first removed", [](Rack& r) { r.devices.removeFirst(); }},
        {"one put first", [&](Rack& r) { r.devices.prepend(stranger); }},
        {"two swapped", [](Rack& r) { std::swap(r.devices[3], r.devices[90]); }},
        {"one replaced by another", [&](Rack& r) { r.devices[40] = stranger; }},
        {"the first of a repeated identifier removed", [](Rack& r) { r.devices.removeAt(20); }},
        {"reversed", [](Rack& r) { std::reverse(r.devices.begin(), r.devices.end()); }},
        {"cut to a few", [](Rack& r) { r.devices.resize(5); }},
        {"another rack assigned", [&](Rack& r) {
             Rack other = filled();
             other.devices.append(stranger);
             // The source rack is destroyed when this lambda returns, so nothing found afterwards
             // may still point into it.
             r = other;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack = filled();
        // Keeps the ids of devices that the change removes, so that they can be looked up
        // afterwards too.
        const QList<Device> before = rack.devices;
        for (const Device& d : before) ASSERT_NE(rack.device(d.id), nullptr); // the places are taken
        c.change(rack);
        QList<QUuid> all;
        for (const Device& d : before) all.append(d.id);
        // The added device is looked up in every case, including those where it was never put in
        // and nothing must be found.
        all.append(stranger.id);
        for (const QUuid& id : all) {
            // The constant iterators matter: non-constant ones could detach a list still shared
            // with the copy above and move its elements.
            const auto first = std::find_if(rack.devices.cbegin(), rack.devices.cend(),
                                            [&](const Device& d) { return d.id == id; });
            const Device* expected = first == rack.devices.cend() ? nullptr : &*first;
            // Comparing addresses also tells apart two devices with the same id, which comparing
            // ids could not.
            EXPECT_EQ(rack.device(id), expected) << qPrintable(id.toString());
        }
    }
    // A copy finds the devices of its own list, never those of the rack it came from.
    Rack original = filled();
    // This lookup comes before the copy so that any remembered places already exist when the rack
    // is copied.
    ASSERT_NE(original.device(original.devices[10].id), nullptr);
    const Rack copy = original;
    // In the original, the device at 50 moves to 49 while the copy keeps it at 50, so places
    // shared between the two racks would show up below.
    original.devices.removeAt(10);
    EXPECT_EQ(copy.device(copy.devices[10].id), &copy.devices[10]);
    EXPECT_EQ(copy.device(copy.devices[50].id), &copy.devices[50]);
    EXPECT_EQ(original.device(copy.devices[10].id), nullptr);
}
