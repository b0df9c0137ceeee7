/*
 * Checks the demonstration project that Sample::project() builds: its contents, the places of its
 * devices in two bays, its identifiers and the findings on its links. A table of expected rows
 * drives the content check and is matched with the rack position by position, so order counts as
 * much as values. Each test builds its own project, and no state passes between them. Models come
 * from the built-in catalogue or from a list passed in, which lets a test take models out or add a
 * rival entry.
 */
#include "library/sample.h"

#include "library/catalogue.h"

#include <gtest/gtest.h>

#include <QHash>
#include <set>

using namespace zr;

namespace {

// One expected device, with bay counted from 0 and u from 1. u is the lowest unit the device
// takes, and the rest goes upward: "Mur LED fond de scène" stands at 7 in bay 1, and both 7 and 8
// are absent from that bay's free units.
struct Placed {
    const char* name;
    const char* model;
    int bay;
    int u;
    const char* group; // nullptr: none
};

// Rows follow the order of the project's device list, and later tests use the same positions: 0
// and 1 are the twin media servers, 6 and 12 the power strips. A reordering has to reach the
// sample, this table and those indices together.
const Placed kDevices[] = {
    {"Media server MAIN", "EX 3+", 0, 11, "Média"},
    {"Media server BACKUP", "EX 3+", 0, 9, "Média"},
    {"Enregistreur", "HyperDeck Studio HD Plus", 0, 8, "Mélange"},
    {"Génélock", "Sync Generator + distribution", 0, 7, "Mélange"},
    {"Contrôle PGM / PVW", "SmartScope Duo 4K", 0, 4, "Mélange"},
    {"Câbles et télécommandes", "Tiroir 2U", 0, 2, nullptr},
    {"Secteur baie 1", "Multiprise 8 PC + disjoncteur", 0, 1, "Énergie"},
    {"Switch régie", "M4250-26G4XF PoE+", 1, 12, "Mélange"},
    {"Grille SDI", "Videohub 20x20 12G", 1, 11, "Mélange"},
    {"Mélangeur", "ATEM 2 M/E Constellation HD", 1, 10, "Mélange"},
    {"Mur LED fond de scène", "MX40 Pro", 1, 7, "LED"},
    {"Écrans latéraux", "VX1000 Pro", 1, 5, "LED"},
    {"Secteur baie 2", "Multiprise 8 PC + disjoncteur", 1, 1, "Énergie"},
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The result points into the list passed in, so that list must outlive it. The first match wins,
// and nullptr means that no entry has this exact model text.
const DeviceSpec* byModel(const QList<DeviceSpec>& catalogue, const QString& model) {
    for (const DeviceSpec& s : catalogue)
        if (s.model == model) return &s;
    return nullptr;
}

QString groupName(const Rack& rack, const Device& d) {
    for (const DeviceGroup& g : rack.groups)
        if (d.groupID && g.id == *d.groupID) return g.name;
    return QString();
}

// The same rack with every identifier replaced by its position, so that contents compare.
Rack withPlainIds(Rack rack) {
    // Numbers are given in order of first meeting: in the sample the rack gets 0, the groups 1 to
    // 4 and the devices 5 to 17. An identifier met again gets the same number, so references
    // between objects survive the renaming.
    QHash<QUuid, QUuid> renamed;
    auto plain = [&](const QUuid& id) {
        if (!renamed.contains(id))
            renamed.insert(
                id,
                QUuid::fromString(
                    QStringLiteral("00000000-0000-0000-0000-%1").arg(renamed.size(), 12, 10, QChar('0'))));
        return renamed.value(id);
    };
    rack.id = plain(rack.id);
    // Groups come before devices, so a device's groupID finds the number its group already has.
    for (DeviceGroup& g : rack.groups)
        g.id = plain(g.id);
    for (Device& d : rack.devices) {
        d.id = plain(d.id);
        if (d.groupID) d.groupID = plain(*d.groupID);
    }
    return rack;
}

// Tries a one-unit device at every height of the bay and keeps the units that accept it. In the
// sample's bay 1, units 1, 5, 7, 8 and 10 to 12 are taken, which leaves 2, 3, 4, 6 and 9.
std::set<int> freeUnits(const Rack& rack, int bay) {
    std::set<int> free;
    for (int u = 1; u <= rack.unitsOf(bay); ++u)
        if (rack.isFreeUnits(bay, u, 1, false, false, 0)) free.insert(u);
    return free;
}

} // namespace

TEST(Sample, OneRackOfThirteenDevicesInFourGroups) {
    const Project p = Sample::project();
    EXPECT_FALSE(p.uid.has_value());
    EXPECT_FALSE(p.formatVersion.has_value());
    EXPECT_FALSE(p.versions.has_value());
    EXPECT_FALSE(p.info.has_value());
    ASSERT_EQ(p.racks.size(), 1);
    const Rack& rack = p.racks.first();
    EXPECT_EQ(rack.name, QStringLiteral("Régie vidéo"));
    EXPECT_EQ(rack.units, 12);
    EXPECT_EQ(rack.bays, 2);
    EXPECT_EQ(rack.depthMM, 600);
    EXPECT_FALSE(rack.bayUnits || rack.bayDepths || rack.zones || rack.nodePos || rack.synoptiqueRows ||
                 rack.annotations || rack.blanks || rack.circuits);
    EXPECT_TRUE(rack.cables.isEmpty());
    EXPECT_TRUE(rack.notes.isEmpty());

    ASSERT_EQ(rack.groups.size(), 4);
    const QList<std::pair<QString, quint32>> groups{{QStringLiteral("Média"), 0xFF6B1A},
                                                    {QStringLiteral("Mélange"), 0x1E90FF},
                                                    {QStringLiteral("LED"), 0x1FD6A0},
                                                    {QStringLiteral("Énergie"), 0xF5C542}};
    for (qsizetype i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(rack.groups[i].name, groups[i].first);
        EXPECT_EQ(rack.groups[i].hex, groups[i].second);
    }

    // The sizes must agree before the loop, since kDevices is indexed by the device's position; a
    // longer rack would read past the table.
    ASSERT_EQ(rack.devices.size(), qsizetype(std::size(kDevices)));
    for (qsizetype i = 0; i < rack.devices.size(); ++i) {
        const Placed& want = kDevices[i];
        const Device& d = rack.devices[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(d.name, text(want.name));
        EXPECT_EQ(d.bay, want.bay);
        EXPECT_EQ(d.u, want.u);
        EXPECT_EQ(groupName(rack, d), want.group ? text(want.group) : QString());
        EXPECT_EQ(d.groupID.has_value(), want.group != nullptr);
        const DeviceSpec* spec = byModel(BuiltinLibrary::all(), text(want.model));
        ASSERT_NE(spec, nullptr);
        EXPECT_TRUE(d.spec == *spec) << "a full copy of the catalogue entry";
        EXPECT_FALSE(d.rear);
        EXPECT_TRUE(d.ip.isEmpty());
        EXPECT_TRUE(d.vlan.isEmpty());
        EXPECT_EQ(d.mask, QStringLiteral("255.255.255.0"));
        EXPECT_FALSE(d.circuitID || d.labelHex || d.hole || d.side || d.note);
    }
    // The confirmed values travel with the copies.
    EXPECT_EQ(rack.devices[11].spec.powerW, 44);
    EXPECT_TRUE(rack.devices[11].spec.isChecked(Measure::power));
}

TEST(Sample, DevicesFitWithoutOverlapAndLeaveTheStatedUnitsFree) {
    const Rack rack = Sample::project().racks.first();
    for (const Device& d : rack.devices) {
        SCOPED_TRACE(d.name.toStdString());
        // The device's own id is passed so that the units it already holds do not count as taken;
        // without it, a placed device would collide with itself.
        EXPECT_TRUE(rack.isFreeUnits(d.bay, d.u, d.spec.units, d.rear, d.spec.isHalf(), d.lane(), d.id))
            << "overlaps another device or leaves its bay";
    }
    // Bay 0 is exactly full: starts at 1, 2, 4, 7, 8, 9 and 11 with no gap give heights of 1, 2,
    // 3, 1, 1, 2 and 2, which add up to 12.
    EXPECT_EQ(freeUnits(rack, 0), std::set<int>{});
    EXPECT_EQ(freeUnits(rack, 1), (std::set<int>{2, 3, 4, 6, 9}));
    EXPECT_EQ(rack.frontUnits(), 12 + 7);
}

TEST(Sample, EachCallMakesFreshIdentifiers) {
    const Rack a = Sample::project().racks.first();
    const Rack b = Sample::project().racks.first();
    EXPECT_TRUE(withPlainIds(a) == withPlainIds(b)) << "same content";
    QSet<QUuid> ids;
    for (const Rack* r : {&a, &b}) {
        ids.insert(r->id);
        for (const DeviceGroup& g : r->groups)
            ids.insert(g.id);
        for (const Device& d : r->devices)
            ids.insert(d.id);
    }
    // A set drops repeats, so the count reaches 36 only if the rack, groups and devices of both
    // builds all have different identifiers.
    EXPECT_EQ(ids.size(), 2 * (1 + 4 + 13));
    // The twin devices carry equal copies of their model.
    EXPECT_TRUE(a.devices[0].spec == a.devices[1].spec);
    EXPECT_TRUE(a.devices[6].spec == a.devices[12].spec);
    EXPECT_NE(a.devices[0].id, a.devices[1].id);
}

// A model missing from the catalogue drops the devices that use it, while the others keep their
// order and places. All four groups stay, even one left with no device, as "Énergie" is without
// the power strips.
TEST(Sample, ModelsAreFoundByModelTextAlone) {
    const QList<DeviceSpec>& all = BuiltinLibrary::all();
    struct Case {
        const char* name;
        const char* missing; // the model taken out of the catalogue
    };
    const Case cases[] = {
        {"without the media servers", "EX 3+"},
        {"without the power strips", "Multiprise 8 PC + disjoncteur"},
        {"without the drawer", "Tiroir 2U"},
    };
    const Rack full = Sample::project().racks.first();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<DeviceSpec> catalogue = all;
        catalogue.removeIf([&](const DeviceSpec& s) { return s.model == text(c.missing); });
        const Rack rack = Sample::project(catalogue).racks.first();
        QList<Device> wanted = full.devices;
        wanted.removeIf([&](const Device& d) { return d.spec.model == text(c.missing); });
        ASSERT_EQ(rack.devices.size(), wanted.size());
        for (qsizetype i = 0; i < wanted.size(); ++i) {
            EXPECT_EQ(rack.devices[i].name, wanted[i].name);
            EXPECT_EQ(rack.devices[i].bay, wanted[i].bay);
            EXPECT_EQ(rack.devices[i].u, wanted[i].u);
            EXPECT_EQ(groupName(rack, rack.devices[i]), groupName(full, wanted[i]));
        }
        EXPECT_EQ(rack.groups.size(), 4);
    }

    // The first entry of that model is taken, whatever its brand.
    DeviceSpec other = *byModel(all, QStringLiteral("EX 3+"));
    other.brand = QStringLiteral("Autre marque");
    other.id = QStringLiteral("Autre marque|EX 3+");
    QList<DeviceSpec> catalogue = all;
    // Index 5 puts the rival behind the built-in entry, which must be among the first five for
    // this check to hold. Once prepended, the rival comes first and is the one copied.
    catalogue.insert(5, other);
    const Rack rack = Sample::project(catalogue).racks.first();
    EXPECT_EQ(rack.devices[0].spec.id, QStringLiteral("disguise|EX 3+"));
    catalogue.prepend(other);
    EXPECT_EQ(Sample::project(catalogue).racks.first().devices[1].spec.id, other.id);
    EXPECT_TRUE(Sample::project({}).racks.first().devices.isEmpty());
}

// Every SDI port of the catalogue is labelled "SDI in" or "SDI out": the label names the signal,
// so the rate comes from the model name, and a link whose ends give no rate gets no rate finding.
TEST(Sample, PictureFormatsOnTheDemonstrationLinks) {
    Rack rack = Sample::project().racks.first();
    const DeviceSpec* converter = byModel(BuiltinLibrary::all(), text("2110 IP Converter 3x3G"));
    ASSERT_NE(converter, nullptr);
    Device extra;
    extra.spec = *converter;
    extra.name = text("Convertisseur IP");
    extra.bay = 1;
    extra.u = 12;
    rack.devices.append(extra);

    // Searches the rack that already holds the extra converter; the copies made for each case keep
    // the same ids. A lambda that returns a value cannot use ASSERT, hence ADD_FAILURE and a null
    // id.
    auto named = [&](const char* name) {
        for (const Device& d : rack.devices)
            if (d.name == text(name)) return d.id;
        ADD_FAILURE() << name;
        return QUuid();
    };
    struct Case {
        const char* name;
        const char* from;
        const char* fromPort;
        const char* to;
        const char* toPort;
        const char* format;
        std::optional<QString> fromRate;
        std::optional<QString> toRate;
        QStringList titles;
    };
    // An empty rate means that the port gives none. The second case knows only one end, 12G, and
    // expects no finding; the third sends 4K60 from a 12G port to a 3G one and expects two, in
    // this order.
    const Case cases[] = {
        {"HD from the switcher to the recorder",
         "Mélangeur",
         "1.0",
         "Enregistreur",
         "0.0",
         "1080p50",
         {},
         {},
         {}},
        {"4K from the switcher to the 12G router",
         "Mélangeur",
         "1.1",
         "Grille SDI",
         "0.0",
         "4K60",
         {},
         "12G",
         {}},
        {"4K from the 12G router to a 3G converter",
         "Grille SDI",
         "1.0",
         "Convertisseur IP",
         "0.0",
         "4K60",
         "12G",
         "3G",
         {text("Liaison limitée"), text("Format non supporté")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps earlier cables out, and cables.last() is then the link
        // just made.
        Rack r = rack;
        const PortRef a{named(c.from), text(c.fromPort)};
        const PortRef b{named(c.to), text(c.toPort)};
        ASSERT_EQ(r.connect(a, b), std::nullopt);
        EXPECT_EQ(r.port(a)->rate, c.fromRate);
        EXPECT_EQ(r.port(b)->rate, c.toRate);
        r.cables.last().format = text(c.format);
        QStringList titles;
        for (const auto& problem : r.linkProblems(r.cables.last()))
            titles.append(problem.title);
        EXPECT_EQ(titles, c.titles);
    }
}
