/*
 * Checks the rules for groups on a bare Rack, with no widget involved: how a new group is numbered
 * and coloured, what happens to its members when it goes, and the fixed palette. The tests call
 * the Groups functions, which change the Rack passed in, then compare it with expected values or
 * with a copy taken before the call.
 */
#include "panels/grouprules.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

Device member(const QUuid& group) {
    Device d;
    d.id = QUuid::createUuid();
    d.name = QStringLiteral("Caméra");
    d.u = 3;
    d.groupID = group;
    return d;
}

} // namespace

TEST(GroupRules, AddNumbersFromTheCountAndCyclesThePalette) {
    struct Case {
        const char* name;
        int existing;
        QString expectedName;
        quint32 expectedHex;
    };
    // The palette has eight colours and the index wraps round: with 8 groups present 8 % 8 = 0
    // gives orange again, with 9 the index is 1, blue.
    const QList<Case> cases{
        {"first", 0, "Groupe 1", 0xFF6B1A},
        {"ninth", 8, "Groupe 9", 0xFF6B1A},
        {"tenth", 9, "Groupe 10", 0x1E90FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack;
        for (int i = 0; i < c.existing; ++i)
            Groups::add(rack);
        Groups::add(rack);
        ASSERT_EQ(rack.groups.size(), c.existing + 1);
        EXPECT_EQ(rack.groups.last().name, c.expectedName);
        EXPECT_EQ(rack.groups.last().hex, c.expectedHex);
        EXPECT_FALSE(rack.groups.last().id.isNull());
    }
    // Names follow the count, not the names already there.
    Rack rack;
    Groups::add(rack);
    Groups::add(rack);
    Groups::remove(rack, rack.groups[0].id);
    // One group is left at this point, so the new one gets number 2 and palette entry 1, the same
    // name and colour as the survivor. Only the id tells them apart.
    Groups::add(rack);
    EXPECT_EQ(rack.groups[0].name, "Groupe 2");
    EXPECT_EQ(rack.groups[1].name, "Groupe 2");
    EXPECT_EQ(rack.groups[1].hex, 0x1E90FFu);
    EXPECT_NE(rack.groups[0].id, rack.groups[1].id);
}

TEST(GroupRules, RemoveClearsMembersOnlyOfThatGroup) {
    Rack rack;
    Groups::add(rack);
    Groups::add(rack);
    const QUuid a = rack.groups[0].id, b = rack.groups[1].id;
    rack.devices = {member(a), member(b), member(a)};
    const Rack before = rack;
    EXPECT_EQ(Groups::memberCount(rack, a), 2);

    Groups::remove(rack, a);
    ASSERT_EQ(rack.groups.size(), 1);
    EXPECT_EQ(rack.groups[0].id, b);
    EXPECT_FALSE(rack.devices[0].groupID);
    EXPECT_EQ(rack.devices[1].groupID, b);
    // With its old group put back, the copy must equal the device as it was before the removal.
    Device placed = rack.devices[2];
    placed.groupID = a;
    EXPECT_EQ(placed, before.devices[2]); // only the group changed

    // A group the rack no longer holds: nothing removed, nothing cleared.
    Rack stale = before;
    stale.groups.removeFirst();
    const Rack staleBefore = stale;
    Groups::remove(stale, a);
    EXPECT_EQ(stale, staleBefore);
    // For an unknown id the callback must not touch any group, so no name becomes "x".
    Groups::change(stale, a, [](DeviceGroup& g) { g.name = "x"; });
    EXPECT_EQ(stale, staleBefore);
}

TEST(GroupRules, PaletteNamesAndColours) {
    QStringList names;
    QList<quint32> hexes;
    for (const Groups::PaletteEntry& e : Groups::palette()) {
        names.append(QString::fromUtf8(e.name));
        hexes.append(e.hex);
    }
    EXPECT_EQ(names, (QStringList{"Orange", "Bleu", "Vert", "Jaune", "Violet", "Rose", "Cyan", "Gris"}));
    EXPECT_EQ(hexes, (QList<quint32>{0xFF6B1A, 0x1E90FF, 0x1FD6A0, 0xF5C542, 0xB070FF, 0xFF5470, 0x35C8E8,
                                     0x9AA5B1}));
}
