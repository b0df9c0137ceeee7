/*
 * Builds a sample project holding one rack of two 12-unit bays. A fixed table of rows gives each
 * device's name, place and group, and its model text is looked up in the catalogue for the spec. A
 * row whose model the catalogue lacks is skipped, so the rack can hold fewer devices than the
 * table.
 */
#include "library/sample.h"

#include "library/catalogue.h"

#include <array>

namespace zr::Sample {

namespace {

// Each value but none is an index into rack.groups in project(), so both orders must change
// together; none stays last, outside that list.
enum class Group { media, mix, led, energy, none };

struct Row {
    const char16_t* name;
    const char16_t* model;
    int bay;
    int u;
    Group group;
};

// Bay 0 from the top: servers, recorder, genlock, monitoring, drawer, mains. Bay 1 leaves U 2 to 4,
// 6 and 9 free for what the show adds.
constexpr std::array<Row, 13> kRows{{
    {u"Media server MAIN", u"EX 3+", 0, 11, Group::media},
    {u"Media server BACKUP", u"EX 3+", 0, 9, Group::media},
    {u"Enregistreur", u"HyperDeck Studio HD Plus", 0, 8, Group::mix},
    {u"Génélock", u"Sync Generator + distribution", 0, 7, Group::mix},
    {u"Contrôle PGM / PVW", u"SmartScope Duo 4K", 0, 4, Group::mix},
    {u"Câbles et télécommandes", u"Tiroir 2U", 0, 2, Group::none},
    {u"Secteur baie 1", u"Multiprise 8 PC + disjoncteur", 0, 1, Group::energy},
    {u"Switch régie", u"M4250-26G4XF PoE+", 1, 12, Group::mix},
    {u"Grille SDI", u"Videohub 20x20 12G", 1, 11, Group::mix},
    {u"Mélangeur", u"ATEM 2 M/E Constellation HD", 1, 10, Group::mix},
    {u"Mur LED fond de scène", u"MX40 Pro", 1, 7, Group::led},
    {u"Écrans latéraux", u"VX1000 Pro", 1, 5, Group::led},
    {u"Secteur baie 2", u"Multiprise 8 PC + disjoncteur", 1, 1, Group::energy},
}};

// Exact, case-sensitive match; the first of duplicates wins. The pointer refers into `catalogue`,
// so it holds only while that list lives unchanged.
const DeviceSpec* findModel(const QList<DeviceSpec>& catalogue, const QString& model) {
    for (const DeviceSpec& spec : catalogue)
        if (spec.model == model) return &spec;
    return nullptr;
}

} // namespace

Project project(const QList<DeviceSpec>& catalogue) {
    Rack rack;
    rack.name = QStringLiteral("Régie vidéo");
    rack.units = 12;
    rack.bays = 2;
    rack.depthMM = 600;
    rack.groups = {
        DeviceGroup{freshId(), QStringLiteral("Média"), 0xFF6B1A},
        DeviceGroup{freshId(), QStringLiteral("Mélange"), 0x1E90FF},
        DeviceGroup{freshId(), QStringLiteral("LED"), 0x1FD6A0},
        DeviceGroup{freshId(), QStringLiteral("Énergie"), 0xF5C542},
    };
    for (const Row& row : kRows) {
        const DeviceSpec* spec = findModel(catalogue, QString::fromUtf16(row.model));
        if (!spec) continue;
        Device d;
        d.spec = *spec;
        d.name = QString::fromUtf16(row.name);
        d.bay = row.bay;
        d.u = row.u;
        // Group::led is 2 and so takes the id of the third group, "LED"; none is 4, past the four
        // groups, and must not reach at().
        if (row.group != Group::none) d.groupID = rack.groups.at(int(row.group)).id;
        rack.devices.append(d);
    }
    Project p;
    p.racks = {rack};
    return p;
}

Project project() {
    return project(BuiltinLibrary::all());
}

} // namespace zr::Sample
