/*
 * Checks the patch bar rules on plain data, with no widget involved. Some edits work on a
 * DeviceSpec alone (type, count, new group, height); PatchBar::change runs such an edit on the bar
 * with a given id inside a rack and then drops the cables whose port is gone. Removing a group
 * works on the rack directly, since the cables of later groups must be renumbered along with it.
 * The remaining tests cover recognition by identifier, the range of a step, the room for a new
 * height and the choice of the device to show.
 */
#include "panels/patchbarrules.h"

#include "model/limits.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

// Direction and rate can be set here so that the tests can tell whether an edit preserves them.
PortGroup group(const QString& label, Signal signal, int count, PortDirection direction = PortDirection::both,
                std::optional<QString> rate = std::nullopt) {
    return PortGroup{signal, direction, count, label, rate};
}

DeviceSpec bar(QList<PortGroup> ports, int units = 1) {
    DeviceSpec s;
    s.id = QStringLiteral("Générique|Barre de patch 1U");
    s.brand = QStringLiteral("Générique");
    s.model = QStringLiteral("Barre de patch 1U");
    s.category = Category::accessory;
    s.units = units;
    s.ports = std::move(ports);
    return s;
}

// Sixteen ports, "0.0" to "0.15", give each cable of the fixture a far end that exists, so a
// dropped cable can only be due to the bar's end.
DeviceSpec box(int units, bool half = false) {
    DeviceSpec s;
    s.id = QStringLiteral("Marque|Boîte");
    s.model = QStringLiteral("Boîte");
    s.units = units;
    if (half) s.half = true;
    s.ports = {group(QStringLiteral("SDI"), Signal::sdi, 16)};
    return s;
}

// hole is the offset inside the unit in thirds, counted from 0 at the bottom; without it the
// device starts at the bottom of its unit.
Device at(const DeviceSpec& spec, int u, bool rear = false, std::optional<int> hole = {},
          std::optional<int> side = {}) {
    Device d;
    d.spec = spec;
    d.name = spec.model;
    d.u = u;
    d.rear = rear;
    d.hole = hole;
    d.side = side;
    return d;
}

Cable cable(const PortRef& from, const PortRef& to) {
    Cable c;
    c.from = from;
    c.to = to;
    return c;
}

// A bar of three groups (8 BNC, 4 RJ45, 8 XLR) cabled to a box, on both ends of the cables.
class PatchBarRack : public ::testing::Test {
protected:
    // The third and fifth cables have the bar at their to end, the others at their from end.
    // Identifiers count from 0, so "2.3" is the fourth XLR.
    void SetUp() override {
        rack.units = 12;
        rack.devices = {at(bar({group(QStringLiteral("BNC (SDI)"), Signal::sdi, 8, PortDirection::both,
                                      QStringLiteral("12G")),
                                group(QStringLiteral("RJ45"), Signal::ethernet, 4),
                                group(QStringLiteral("XLR 3 broches"), Signal::audio, 8)}),
                           10),
                        at(box(1), 2)};
        const QUuid b = rack.devices[0].id;
        const QUuid x = rack.devices[1].id;
        rack.cables = {cable({b, "0.5"}, {x, "0.0"}), cable({b, "0.6"}, {x, "0.1"}),
                       cable({x, "0.2"}, {b, "0.7"}), cable({b, "1.0"}, {x, "0.3"}),
                       cable({x, "0.4"}, {b, "2.3"}), cable({b, "2.7"}, {x, "0.5"})};
    }

    const QUuid& barID() const { return rack.devices[0].id; }
    // Gives one port per cable, in the rack's order. For a cable with both ends on the bar it
    // would give only the from end.
    QStringList barPorts() const {
        QStringList out;
        for (const Cable& c : rack.cables)
            out.append(c.from.device == barID() ? c.from.port : c.to.port);
        return out;
    }
    // The names of the bar's connectors that the cables reach, in the rack's order.
    QStringList barPortNames() const {
        QStringList out;
        for (const Cable& c : rack.cables) {
            // Goes through the rack's own lookup, so the name is that of the connector the
            // identifier reaches now; one that reaches nothing shows as "?".
            const std::optional<Port> p = rack.port(c.from.device == barID() ? c.from : c.to);
            out.append(p ? p->name : QStringLiteral("?"));
        }
        return out;
    }

    Rack rack;
};

} // namespace

// The identifier must begin with the exact prefix. Case and accents count, and anything may follow
// it.
TEST(PatchBarRules, RecognisesTheGenericBarByItsPrefix) {
    struct Case {
        const char* name;
        QString id;
        bool bar;
    };
    const Case cases[] = {
        {"the prefix alone", u"Générique|Barre de patch"_qs, true},
        {"followed by more text", u"Générique|Barre de patch 2U XLR"_qs, true},
        {"only part of the prefix", u"Générique|Barre de pat"_qs, false},
        {"another generic model", u"Générique|Barre"_qs, false},
        {"prefix inside the identifier", u"Autre|Générique|Barre de patch"_qs, false},
        {"other case", u"générique|barre de patch"_qs, false},
        {"without accent", u"Generique|Barre de patch"_qs, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s;
        s.id = c.id;
        EXPECT_EQ(PatchBar::isPatchBar(s), c.bar);
    }
}

// A known label gives the kinds in their own order; any other label is put in front of them, so
// the current type is always among the choices.
TEST(PatchBarRules, TypeChoicesOfferAForeignLabelFirst) {
    QStringList kinds;
    for (const PatchConnector& k : PatchConnector::all())
        kinds.append(k.label);
    ASSERT_EQ(kinds.size(), 13);
    EXPECT_EQ(PatchBar::typeChoices(group(QStringLiteral("HDMI"), Signal::hdmi, 4)), kinds);
    EXPECT_EQ(PatchBar::typeChoices(group(QStringLiteral("Multipaire 12"), Signal::audio, 1)),
              QStringList{QStringLiteral("Multipaire 12")} + kinds);
}

// The expected value is the step clamped to the range, and empty when that equals the present
// value: 48 + 1 clamps to 48, so there is no step. A stored 100 going down gives 99, clamped to
// 48, which is a change. A stored 100 going up also lands on 48.
TEST(PatchBarRules, StepsStayInsideTheirRange) {
    struct Case {
        const char* name;
        int value, direction, lowest, highest;
        std::optional<int> next;
    };
    const Case cases[] = {
        {"count up", 8, +1, 1, 48, 9},
        {"count down", 8, -1, 1, 48, 7},
        {"count at its floor", 1, -1, 1, 48, std::nullopt},
        {"count at its ceiling", 48, +1, 1, 48, std::nullopt},
        {"height at its ceiling", 4, +1, 1, 4, std::nullopt},
        {"height at its floor", 1, -1, 1, 4, std::nullopt},
        {"stored count above the range steps back in", 100, -1, 1, 48, 48},
        {"stored count above the range cannot rise", 100, +1, 1, 48, 48},
        {"stored count of zero", 0, +1, 1, 48, 1},
        {"largest integer", std::numeric_limits<int>::max(), +1, 1, 48, 48},
        {"smallest integer", std::numeric_limits<int>::min(), -1, 1, 48, 1},
    };
    // The two extreme integers are there because value + direction would overflow an int if it
    // were computed before the range was applied.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PatchBar::stepped(c.value, c.direction, c.lowest, c.highest), c.next);
    }
}

// The first group is an output with a rate, unlike a freshly added group, so an edit that rebuilt
// the group instead of altering it would show.
TEST(PatchBarRules, SpecificationEdits) {
    const DeviceSpec start =
        bar({group(QStringLiteral("BNC (SDI)"), Signal::sdi, 8, PortDirection::output, QStringLiteral("12G")),
             group(QStringLiteral("Multipaire"), Signal::audio, 2)});
    struct Case {
        const char* name;
        std::function<void(DeviceSpec&)> edit;
        QList<PortGroup> ports;
    };
    // There are two groups, so positions 2 and -1 are both out of range and must leave the
    // specification as it was. "Multipaire" is not among the known kinds, so choosing it again has
    // no signal to set and changes nothing.
    const Case cases[] = {
        {"a kind keeps direction, count and rate",
         [](DeviceSpec& s) { PatchBar::setType(s, 0, QStringLiteral("HDMI")); },
         {group(QStringLiteral("HDMI"), Signal::hdmi, 8, PortDirection::output, QStringLiteral("12G")),
          start.ports[1]}},
        {"a foreign label takes the chosen kind",
         [](DeviceSpec& s) { PatchBar::setType(s, 1, QStringLiteral("Fibre LC")); },
         {start.ports[0], group(QStringLiteral("Fibre LC"), Signal::fiber, 2)}},
        {"choosing the foreign label again changes nothing",
         [](DeviceSpec& s) { PatchBar::setType(s, 1, QStringLiteral("Multipaire")); }, start.ports},
        {"a type at a position that is gone", [](DeviceSpec& s) { PatchBar::setType(s, 2, "USB"); },
         start.ports},
        {"count",
         [](DeviceSpec& s) { PatchBar::setCount(s, 0, 6); },
         {group(QStringLiteral("BNC (SDI)"), Signal::sdi, 6, PortDirection::output, QStringLiteral("12G")),
          start.ports[1]}},
        {"a count at a position that is gone", [](DeviceSpec& s) { PatchBar::setCount(s, -1, 6); },
         start.ports},
        {"a new group",
         [](DeviceSpec& s) { PatchBar::addGroup(s); },
         {start.ports[0], start.ports[1],
          group(QStringLiteral("XLR 3 broches"), Signal::audio, 8, PortDirection::both)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s = start;
        c.edit(s);
        EXPECT_EQ(s.ports, c.ports);
        // None of these edits may touch the height.
        EXPECT_EQ(s.units, start.units);
    }
}

TEST(PatchBarRules, HeightClearsTheThirdsAndTotalCountsThePorts) {
    DeviceSpec s = bar({group(QStringLiteral("RJ45"), Signal::ethernet, 24)});
    // With a count of thirds set, the height in units would not decide the size. setHeight has to
    // clear it, after which 2 units give 2 × 3 = 6 thirds.
    s.holes = 2;
    PatchBar::setHeight(s, 2);
    EXPECT_EQ(s.units, 2);
    EXPECT_FALSE(s.holes);
    EXPECT_EQ(s.holeCount(), 6);
    EXPECT_EQ(PatchBar::totalText(s), QStringLiteral("Total : 24 connecteurs."));
    PatchBar::addGroup(s);
    EXPECT_EQ(PatchBar::totalText(s), QStringLiteral("Total : 32 connecteurs."));
    // A group of zero connectors is legal here and adds nothing to the total.
    s.ports.append(group(QStringLiteral("Vide"), Signal::audio, 0));
    EXPECT_EQ(PatchBar::totalText(s), QStringLiteral("Total : 32 connecteurs."));
}

TEST(PatchBarRules, NoEditTakesTheBarBeyondWhatAFileHolds) {
    // A file refuses a model of more ports than that: such a project could not be opened again.
    DeviceSpec s = bar({group(QStringLiteral("RJ45"), Signal::ethernet, int(limits::kPortsPerModel) - 8)});
    // The bar starts 8 below the limit, so this group of 8 fills it exactly and is accepted; the
    // next one is refused.
    PatchBar::addGroup(s);
    ASSERT_EQ(s.ports.size(), 2);
    PatchBar::addGroup(s);
    EXPECT_EQ(s.ports.size(), 2);
    // One connector more would pass the limit, so the count stays at 8 instead of being cut to
    // fit. Lowering it still works on a full bar.
    PatchBar::setCount(s, 1, 9);
    EXPECT_EQ(s.ports[1].count, 8);
    PatchBar::setCount(s, 1, 7);
    EXPECT_EQ(s.ports[1].count, 7);
}

// Only a lowered count may cost cables. Setting the first group to 6 drops "0.6" and "0.7", the
// latter held at the to end; setting the third to 1 leaves only "2.0", so "2.3" and "2.7" go.
TEST_F(PatchBarRack, EditsDropOnlyTheCablesWhosePortIsGone) {
    struct Case {
        const char* name;
        std::function<void(DeviceSpec&)> edit;
        QStringList ports; // the bar's ends of the cables left
    };
    const QStringList all{"0.5", "0.6", "0.7", "1.0", "2.3", "2.7"};
    const Case cases[] = {
        {"lowering a count, whichever end",
         [](DeviceSpec& s) { PatchBar::setCount(s, 0, 6); },
         {"0.5", "1.0", "2.3", "2.7"}},
        {"lowering a count to one",
         [](DeviceSpec& s) { PatchBar::setCount(s, 2, 1); },
         {"0.5", "0.6", "0.7", "1.0"}},
        {"raising a count", [](DeviceSpec& s) { PatchBar::setCount(s, 1, 12); }, all},
        {"changing a type, whatever the far end", [](DeviceSpec& s) { PatchBar::setType(s, 0, "HDMI"); },
         all},
        {"adding a group", [](DeviceSpec& s) { PatchBar::addGroup(s); }, all},
        {"changing the height", [](DeviceSpec& s) { PatchBar::setHeight(s, 2); }, all},
    };
    // Every case restarts from this copy, which also serves to check that the cables left are
    // equal to the old ones in every compared field.
    const Rack before = rack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rack = before;
        PatchBar::change(rack, barID(), c.edit);
        EXPECT_EQ(barPorts(), c.ports);
        for (const Cable& kept : rack.cables)
            EXPECT_TRUE(before.cables.contains(kept)); // untouched otherwise
        // The far device is not the one edited and must come through unchanged.
        EXPECT_EQ(rack.devices[1], before.devices[1]);
    }
}

// The first group has 8 connectors, so "0.9" is beyond it, and "00.1" is not the spelling of any
// port although its numbers would fit. The edit concerns the second group only, yet both cables
// go: the whole bar is checked after a change, not just the edited group.
TEST_F(PatchBarRack, ACableOnAPortThatNeverExistedGoesWithTheNextEdit) {
    rack.cables.append(cable({barID(), "0.9"}, {rack.devices[1].id, "0.9"}));
    rack.cables.append(cable({barID(), "00.1"}, {rack.devices[1].id, "0.10"}));
    PatchBar::change(rack, barID(), [](DeviceSpec& s) { PatchBar::setType(s, 1, "EtherCon"); });
    EXPECT_EQ(barPorts(), (QStringList{"0.5", "0.6", "0.7", "1.0", "2.3", "2.7"}));
}

TEST_F(PatchBarRack, RemovingAGroupKeepsTheOtherCablesOnTheirConnectors) {
    // Group positions shift when one goes: cables on the later groups would otherwise land on
    // whatever connector takes their old identifier (here "1.0" would become XLR 1).
    const QStringList names = barPortNames();
    ASSERT_EQ(names, (QStringList{"BNC (SDI) 6", "BNC (SDI) 7", "BNC (SDI) 8", "RJ45 1", "XLR 3 broches 4",
                                  "XLR 3 broches 8"}));
    struct Case {
        const char* name;
        qsizetype group;
        QStringList ports;
        QStringList names;
    };
    // Removing the first group drops the three "0.x" cables and lowers the group number of the
    // rest by one: "1.0" becomes "0.0" and "2.3" becomes "1.3". Removing the middle one renumbers
    // only the third group, and removing the last renumbers nothing.
    const Case cases[] = {
        {"the first", 0, {"0.0", "1.3", "1.7"}, {"RJ45 1", "XLR 3 broches 4", "XLR 3 broches 8"}},
        {"a middle one",
         1,
         {"0.5", "0.6", "0.7", "1.3", "1.7"},
         {names[0], names[1], names[2], names[4], names[5]}},
        {"the last", 2, {"0.5", "0.6", "0.7", "1.0"}, names.mid(0, 4)},
        {"a position that is gone", 3, {"0.5", "0.6", "0.7", "1.0", "2.3", "2.7"}, names},
    };
    const Rack before = rack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rack = before;
        PatchBar::removeGroup(rack, barID(), c.group);
        EXPECT_EQ(barPorts(), c.ports);
        // The names prove what the identifiers cannot: each remaining cable still reaches the same
        // physical connector.
        EXPECT_EQ(barPortNames(), c.names);
        EXPECT_EQ(rack.devices[1], before.devices[1]);
        for (const Cable& kept : rack.cables) {
            // Cables are paired by their own id, since the port at the bar's end may have been
            // renumbered. The far end and the length must be the old ones.
            const auto was = std::find_if(before.cables.cbegin(), before.cables.cend(),
                                          [&](const Cable& o) { return o.id == kept.id; });
            ASSERT_NE(was, before.cables.cend());
            const PortRef& far = kept.from.device == barID() ? kept.to : kept.from;
            EXPECT_EQ(far, was->from.device == barID() ? was->to : was->from);
            EXPECT_EQ(kept.length, was->length);
        }
    }
}

TEST_F(PatchBarRack, RemovalIsRefusedForTheLastGroupAndAVanishedBar) {
    // The cables on the two groups taken out here stay in the rack. They must still be there at
    // the end, which shows that a refused call does not even tidy up cables.
    rack.devices[0].spec.ports = {rack.devices[0].spec.ports[0]};
    const Rack single = rack;
    PatchBar::removeGroup(rack, barID(), 0);
    EXPECT_EQ(rack, single);
    // A random id matches no device, so neither call may fall back on another device of the rack.
    PatchBar::removeGroup(rack, QUuid::createUuid(), 0);
    PatchBar::change(rack, QUuid::createUuid(), [](DeviceSpec& s) { PatchBar::setCount(s, 0, 1); });
    EXPECT_EQ(rack, single);
}

// Both ends of the first cable are renumbered: "1.2" becomes "0.2" and "2.0" becomes "1.0". The
// second cable loses its end "0.0" and goes as a whole, although its other end "2.1" survives.
TEST_F(PatchBarRack, ACableBetweenTwoConnectorsOfTheBarFollowsBothEnds) {
    rack.cables = {cable({barID(), "1.2"}, {barID(), "2.0"}), cable({barID(), "0.0"}, {barID(), "2.1"})};
    PatchBar::removeGroup(rack, barID(), 0);
    ASSERT_EQ(rack.cables.size(), 1);
    EXPECT_EQ(rack.cables[0].from.port, QStringLiteral("0.2"));
    EXPECT_EQ(rack.cables[0].to.port, QStringLiteral("1.0"));
}

TEST(PatchBarRules, HeightTestInThirds) {
    struct Case {
        const char* name;
        Device bar;
        QList<Device> others;
        int units;
        bool free;
    };
    const DeviceSpec b = bar({group(QStringLiteral("RJ45"), Signal::ethernet, 24)});
    // Counting thirds from 0 at the bottom of U1, a bar of 2 units at U10 takes 27 to 32. A box at
    // U11 with hole 2 starts at 32 and so collides. With hole 2 the bar takes 29 to 34: it meets a
    // box at U12, which starts at 33, but not one at U13, which starts at 36. A half-width device
    // blocks on either side, and a device on the other face does not.
    const Case cases[] = {
        {"free above", at(b, 10), {}, 2, true},
        {"full-width device above", at(b, 10), {at(box(1), 11)}, 2, false},
        {"half-width left above", at(b, 10), {at(box(1, true), 11)}, 2, false},
        {"half-width right above", at(b, 10), {at(box(1, true), 11, false, {}, 1)}, 2, false},
        {"device above on the other face", at(b, 10), {at(box(1), 11, true)}, 2, true},
        {"device in the top third of the unit above", at(b, 10), {at(box(1), 11, false, 2)}, 2, false},
        {"top of the bay", at(b, 12), {}, 2, false},
        {"up to the top of the bay", at(b, 9), {}, 4, true},
        {"beyond the top of the bay", at(b, 10), {}, 4, false},
        {"lower bar", at(bar(b.ports, 3), 10), {at(box(1), 11)}, 1, true},
        // Offset bars start above their unit: the test runs from where they really are.
        {"offset bar reaches the device above", at(b, 10, false, 2), {at(box(1), 12)}, 2, false},
        {"offset bar below a free unit", at(b, 10, false, 2), {at(box(1), 13)}, 2, true},
        {"offset bar would pass the top", at(b, 11, false, 1), {}, 2, false},
        {"no height", at(b, 5), {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r;
        r.units = 12;
        // The bar itself is in the rack too and must not count as an obstacle to its own new
        // height.
        r.devices = {c.bar};
        r.devices += c.others;
        // Only the space wanted is tested, so lowering a bar from 3 units to 1 is allowed even
        // though the box at U11 overlaps its present height.
        EXPECT_EQ(PatchBar::canResize(r, c.bar, c.units), c.free);
    }
}

TEST(PatchBarRules, CurrentBarIsTheRacksCopyElseTheOneGiven) {
    Rack r;
    Device shown = at(bar({group(QStringLiteral("RJ45"), Signal::ethernet, 24)}), 3);
    r.devices = {shown};
    // Only the rack's copy is raised, so a result of 2 units tells it apart from the device passed
    // in.
    r.devices[0].spec.units = 2;
    EXPECT_EQ(PatchBar::current(r, shown).spec.units, 2);
    r.devices.clear();
    // The addresses are compared because the fallback returns the given device itself, not a copy.
    // The caller has to keep that device alive while it uses the result.
    EXPECT_EQ(&PatchBar::current(r, shown), &shown);
}
