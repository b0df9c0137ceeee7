/*
 * Checks the two ready-made racks: one copied from a sample project, the other an LED wall
 * assembled from a device catalogue. The tests start with the finished pair, go on to the function
 * that takes its catalogue and project as arguments, and end with the wall alone, so that an empty
 * project or a shortened catalogue can be fed in. Devices and cables are flattened to strings
 * before comparison, which keeps the random identifiers out of the expected values and makes a
 * failure readable.
 */
#include "cabling/builtintemplates.h"
#include "library/catalogue.h"
#include "library/sample.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

// Writes each cable as "device:port -> device:port", in rack order. A device that isn't found
// becomes "?" and a port that isn't found is shown by its raw reference, so a dangling end shows
// up in the compared text instead of dereferencing null.
QStringList cableList(const Rack& rack) {
    QStringList out;
    const auto end = [&](const PortRef& ref) {
        const Device* d = rack.device(ref.device);
        const auto p = rack.port(ref);
        return (d ? d->name : QStringLiteral("?")) + QLatin1Char(':') + (p ? p->name : ref.port);
    };
    for (const Cable& c : rack.cables)
        out.append(end(c.from) + QStringLiteral(" -> ") + end(c.to));
    return out;
}

QStringList deviceNames(const Rack& rack) {
    QStringList out;
    for (const Device& d : rack.devices)
        out.append(d.name);
    return out;
}

} // namespace

TEST(BuiltinTemplates, TwoTemplatesMadeOncePerProcess) {
    const QList<RackTemplate> templates = builtinTemplates();
    // Fatal on purpose: the lines below index both entries.
    ASSERT_EQ(templates.size(), 2);
    EXPECT_EQ(templates[0].name, QStringLiteral("Régie vidéo type"));
    EXPECT_EQ(templates[1].name, QStringLiteral("Mur LED — 2 processeurs"));
    EXPECT_NE(templates[0].id, templates[1].id);
    EXPECT_EQ(builtinTemplates(), templates); // same identifiers on a second call

    for (const RackTemplate& t : templates) {
        SCOPED_TRACE(qPrintable(t.name));
        const Rack rack = t.instantiated();
        EXPECT_FALSE(rack.devices.isEmpty());
        EXPECT_FALSE(rack.cables.isEmpty());
        // A rack made from a template needs its own identifier, otherwise two racks made from the
        // same one could not be told apart.
        EXPECT_NE(rack.id, t.rack.id);
        EXPECT_EQ(rack.name, t.name);
    }
}

TEST(BuiltinTemplates, ControlRoomIsTheDemonstrationRackCabled) {
    const Project sample = Sample::project();
    const QList<RackTemplate> templates = builtinTemplatesFrom(BuiltinLibrary::all(), sample);
    ASSERT_EQ(templates.size(), 2);
    const Rack& rack = templates[0].rack;
    // The rack keeps its own name and identifier; only racks made from it take the template's name.
    EXPECT_EQ(rack.name, QStringLiteral("Régie vidéo"));
    EXPECT_EQ(rack.id, sample.racks.first().id);
    EXPECT_EQ(rack.devices, sample.racks.first().devices);
    // The devices must equal the sample's, while the cables are held to a count, which may move
    // when the sample's devices or ports change.
    EXPECT_EQ(rack.cables.size(), 29);

    // Without a rack to copy, only the LED wall remains.
    Project empty;
    // Cleared explicitly, so the case holds whatever racks a default Project starts with.
    empty.racks.clear();
    const QList<RackTemplate> one = builtinTemplatesFrom(BuiltinLibrary::all(), empty);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].name, QStringLiteral("Mur LED — 2 processeurs"));
}

TEST(BuiltinTemplates, LedWall) {
    const Rack rack = ledWallRack(BuiltinLibrary::all());
    EXPECT_EQ(rack.name, QStringLiteral("Mur LED — 2 processeurs"));
    EXPECT_EQ(rack.units, 10);
    EXPECT_EQ(rack.bays, 1);
    EXPECT_EQ(rack.depthMM, 600);
    EXPECT_FALSE(rack.bayUnits);
    EXPECT_FALSE(rack.bayDepths);
    EXPECT_FALSE(rack.zones);
    EXPECT_FALSE(rack.circuits);
    EXPECT_TRUE(rack.notes.isEmpty());

    struct Group {
        const char* name;
        quint32 hex;
    };
    const Group groups[] = {
        {"Média", 0xFF6B1A}, {"LED", 0x1FD6A0}, {"Réseau", 0x1E90FF}, {"Énergie", 0xF5C542}};
    ASSERT_EQ(rack.groups.size(), 4);
    for (int i = 0; i < 4; ++i) {
        // The tables hold UTF-8 bytes, so accented names go through fromUtf8 before they are
        // compared.
        EXPECT_EQ(rack.groups[i].name, QString::fromUtf8(groups[i].name));
        EXPECT_EQ(rack.groups[i].hex, groups[i].hex);
    }

    struct Row {
        const char* name;
        const char* model;
        int u;
        const char* group;
    };
    // Listed by rising start unit, which is also the expected order of rack.devices. The units
    // leave two for each LED processor: A at 2, B at 4, then the switch at 6.
    const Row rows[] = {
        {"Secteur", "Multiprise 8 PC + disjoncteur", 1, "Énergie"},
        {"Processeur LED A", "MX40 Pro", 2, "LED"},
        {"Processeur LED B", "MX40 Pro", 4, "LED"},
        {"Switch réseau", "M4250-26G4XF PoE+", 6, "Réseau"},
        {"Media server", "EX 3+", 7, "Média"},
    };
    ASSERT_EQ(rack.devices.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const Device& d = rack.devices[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(d.name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(d.spec.model, QString::fromUtf8(rows[i].model));
        EXPECT_EQ(d.bay, 0);
        EXPECT_EQ(d.u, rows[i].u);
        EXPECT_FALSE(d.rear);
        // Fatal because the next line dereferences the group found.
        ASSERT_TRUE(rack.group(d.groupID));
        EXPECT_EQ(rack.group(d.groupID)->name, QString::fromUtf8(rows[i].group));
        EXPECT_EQ(d.mask, QStringLiteral("255.255.255.0"));
        EXPECT_TRUE(d.ip.isEmpty() && d.vlan.isEmpty());
        EXPECT_FALSE(d.circuitID || d.labelHex || d.hole || d.side || d.note);
        // A full copy of the catalogue entry.
        for (const DeviceSpec& s : BuiltinLibrary::all())
            if (s.model == d.spec.model) {
                // The break makes the first entry with this model the reference, even if a later
                // one repeats the model.
                EXPECT_EQ(d.spec, s);
                break;
            }
    }
    // Order counts here. Outlets, switch ports and DisplayPort outputs are handed out to the media
    // server first where it takes part, then to processor B, then to A, so cabling in another
    // sequence changes the port numbers.
    EXPECT_EQ(cableList(rack), (QStringList{
                                   "Secteur:PC 1 -> Media server:Secteur",
                                   "Secteur:PC 2 -> Processeur LED B:Secteur",
                                   "Secteur:PC 3 -> Processeur LED A:Secteur",
                                   "Secteur:PC 4 -> Switch réseau:Secteur",
                                   "Switch réseau:RJ45 1 -> Media server:LAN 1",
                                   "Switch réseau:RJ45 2 -> Processeur LED B:LAN",
                                   "Switch réseau:RJ45 3 -> Processeur LED A:LAN",
                                   "Media server:DisplayPort out 1 -> Processeur LED B:DisplayPort in",
                                   "Media server:DisplayPort out 2 -> Processeur LED A:DisplayPort in",
                               }));
}

TEST(BuiltinTemplates, LedWallLeavesOutModelsTheCatalogueLacks) {
    QList<DeviceSpec> catalogue = BuiltinLibrary::all();
    // Both processors share this model, so removing one kind of entry takes two of the five
    // devices away.
    catalogue.removeIf([](const DeviceSpec& s) { return s.model == QStringLiteral("MX40 Pro"); });
    const Rack rack = ledWallRack(catalogue);
    EXPECT_EQ(deviceNames(rack), (QStringList{QStringLiteral("Secteur"), QStringLiteral("Switch réseau"),
                                              QStringLiteral("Media server")}));
    // The groups don't depend on the devices: "LED" stays although nothing belongs to it now.
    EXPECT_EQ(rack.groups.size(), 4);
    // The full wall has nine cables; the processors account for two power, two network and two
    // DisplayPort links, which leaves three.
    EXPECT_EQ(rack.cables.size(), 3); // power to the switch and the server, the server's network link

    const Rack bare = ledWallRack({});
    EXPECT_TRUE(bare.devices.isEmpty());
    EXPECT_TRUE(bare.cables.isEmpty());
}
