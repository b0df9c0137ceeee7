/*
 * Checks that projects survive being written and read back, and that unreadable input or
 * unwritable values are refused with a French sentence naming the place. Round-trip tests start
 * from richRack, which fills the optional fields, and compare the decoded records with the
 * originals. Refusal tests start from minimalFile, a valid document built with Qt's JSON classes,
 * and spoil one thing in it before passing the bytes to decodeProject. Results are tested with
 * ok() before their value or error is used. Other tests pin the exact written form, number and
 * text fidelity, strict JSON syntax and size limits.
 */
#include "model/coding.h"
#include "model/limits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace zr;

namespace {

// Builds a model with three port groups, one of which carries the optional last field, so both its
// set and unset states go through the coder.
DeviceSpec spec(const QString& model, int units, bool half = false) {
    DeviceSpec s;
    s.id = QStringLiteral("Test|") + model;
    s.brand = QStringLiteral("Test");
    s.model = model;
    s.category = Category::converter;
    s.units = units;
    s.depthMM = 300;
    s.weightKG = 2.5;
    s.powerW = 45;
    s.face = FaceStyle::converter;
    s.ports = {{Signal::sdi, PortDirection::input, 2, QStringLiteral("SDI in"), std::nullopt},
               {Signal::sdi, PortDirection::output, 2, QStringLiteral("SDI out"), QStringLiteral("12G")},
               {Signal::power, PortDirection::input, 1, QStringLiteral("Secteur"), std::nullopt}};
    // Left unset for full width rather than set to false, because unset and false are different
    // values of an optional.
    if (half) s.half = true;
    return s;
}

// A rack holding every record and every optional field at least once.
Rack richRack() {
    Rack r;
    r.name = QStringLiteral("Régie « face » — 2");
    // Units and depthMM match the tallest and the deepest entry of the lists below, 14 and 800, as
    // the rack's own setters would leave them.
    r.bays = 3;
    r.units = 14;
    r.bayUnits = QList<int>{12, 14, 8};
    r.depthMM = 800;
    r.bayDepths = QList<double>{600, 800, 450.5};
    r.notes = QStringLiteral("Deux lignes\nd'accents : éèà œ");
    r.synoptiqueRows = 3;
    // False, not unset: the coder has to keep an explicit false apart from a missing field.
    r.blanks = false;

    // Named here because the device below refers to the group by its identifier, as it does to the
    // circuit.
    DeviceGroup g{QUuid::createUuid(), QStringLiteral("Média"), 0xFF6B1A};
    r.groups = {g};
    Circuit c{QUuid::createUuid(), QStringLiteral("Départ 1"), 16};
    r.circuits = QList<Circuit>{c};

    Device full;
    full.spec = spec(QStringLiteral("Conv 12G"), 1);
    full.spec.loueurs = QList<Loueur>{Loueur::bigbang, Loueur::impact};
    full.spec.checked = QList<Measure>{Measure::depth, Measure::power};
    full.spec.maxFormat = QStringLiteral("4K60");
    full.spec.holes = 2;
    full.name = QStringLiteral("Convertisseur");
    full.u = 5;
    full.hole = 1;
    full.groupID = g.id;
    full.circuitID = c.id;
    full.ip = QStringLiteral("192.168.10.10");
    full.vlan = QStringLiteral("20");
    full.labelHex = 16752394;
    full.note = QStringLiteral("à vérifier");

    Device leftFront;
    leftFront.spec = spec(QStringLiteral("Demi"), 1, true);
    leftFront.name = QStringLiteral("Demi gauche");
    leftFront.bay = 1;
    leftFront.u = 3;
    leftFront.side = 0;
    // A copy takes the identifier along, so each one gets a fresh one at once. Two devices with
    // the same identifier in a rack would make the reader refuse the file.
    Device rightFront = leftFront;
    rightFront.id = QUuid::createUuid();
    rightFront.side = 1;
    Device rearHalf = leftFront;
    rearHalf.id = QUuid::createUuid();
    rearHalf.rear = true;
    rearHalf.side = 1;
    r.devices = {full, leftFront, rightFront, rearHalf};

    // One cable sets each optional field and the other leaves them unset, so both forms appear in
    // the same list.
    Cable withAll;
    withAll.from = {full.id, QStringLiteral("1.0")};
    withAll.to = {leftFront.id, QStringLiteral("0.0")};
    withAll.length = 2.5;
    withAll.note = QStringLiteral("repéré");
    withAll.format = QStringLiteral("1080p50");
    Cable bare;
    bare.from = {full.id, QStringLiteral("1.1")};
    bare.to = {rightFront.id, QStringLiteral("0.1")};
    r.cables = {withAll, bare};

    // Changes the colours, border and text position from their defaults and lists two devices. The
    // zone after it stays as constructed, which shows that the two optional colours can be
    // missing.
    SynoptiqueZone zone;
    zone.name = QStringLiteral("Plateau");
    zone.borderHex = 0xFF453A;
    zone.textHex = 0xFFFFFF;
    zone.textPosition = SynoptiqueZone::TextPosition::bottomTrailing;
    zone.border = SynoptiqueZone::Border::dotted;
    zone.deviceIDs = {full.id, leftFront.id};
    zone.fillOpacity = 0.3;
    SynoptiqueZone freeZone;
    r.zones = QList<SynoptiqueZone>{zone, freeZone};
    // Positions are keyed by device identifier. A negative and a very small coordinate are
    // included as they go through the number writer differently from plain whole values.
    r.nodePos = QMap<QUuid, Point>{{full.id, {120.5, 40}}, {leftFront.id, {-3, 1e-3}}};

    RackNote postit;
    postit.text = QStringLiteral("Attention\nfragile");
    postit.y = 0.45;
    RackNote arrow;
    arrow.kind = RackNote::Kind::arrow;
    arrow.rear = true;
    // An empty text has to come back empty and not as the default text of a note.
    arrow.text.clear();
    arrow.x = 1.4;
    arrow.y = -0.2;
    r.annotations = QList<RackNote>{postit, arrow};
    return r;
}

// Reads with Qt's parser and not the project's own, so checks on the written form do not depend on
// the code under test. Bytes that fail to parse give an empty object, on which later lookups find
// nothing.
QJsonObject object(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

QByteArray bytes(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The earliest readable file: racks only, each record with only its required keys.
QJsonObject minimalFile() {
    // The keys here are the required ones, so a test that removes any of them expects a refusal.
    // The identifiers are fixed because other tests look for them by value.
    const QJsonObject spec{
        {"id", "X|Y"},
        {"brand", "X"},
        {"model", "Y"},
        {"category", "router"},
        {"units", 2},
        {"depthMM", 400},
        {"weightKG", 7},
        {"powerW", 120},
        {"face", "router"},
        {"ports", QJsonArray{QJsonObject{
                      {"signal", "sdi"}, {"direction", "input"}, {"count", 4}, {"label", "SDI in"}}}}};
    // The network fields are required even when empty: ip and vlan are written as empty texts, not
    // left out.
    const QJsonObject device{{"id", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                             {"spec", spec},
                             {"name", "Grille"},
                             {"bay", 0},
                             {"u", 3},
                             {"rear", false},
                             {"ip", ""},
                             {"mask", "255.255.255.0"},
                             {"vlan", ""}};
    const QJsonObject rack{{"id", "7C9E6679-7425-40DE-944B-E07FC1F90AE7"},
                           {"name", "Rack vidéo"},
                           {"units", 12},
                           {"bays", 1},
                           {"depthMM", 600},
                           {"devices", QJsonArray{device}},
                           {"cables", QJsonArray{}},
                           {"groups", QJsonArray{}},
                           {"notes", ""}};
    // The project level has only its racks; uid, formatVersion, versions and info are optional.
    return QJsonObject{{"racks", QJsonArray{rack}}};
}

} // namespace

// Covers a full rack next to a default one, and a version holding its own racks, so each record
// type is read back at both levels.
TEST(Coding, RichProjectRoundTripsEqual) {
    Project p;
    p.uid = QUuid::createUuid();
    p.formatVersion = 3;
    p.racks = {richRack(), Rack()};
    // Two of the four texts are null strings. Qt treats a null string and an empty one as equal,
    // so reading back an empty text satisfies the comparison.
    p.info = ProjectInfo{QStringLiteral("Festival"), QString(), QStringLiteral("Lyon"), QString()};
    Version v;
    v.name = QStringLiteral("Avant « A »");
    // The fraction checks that a date is kept as a full double and not cut to whole seconds or
    // milliseconds.
    v.date = 787654321.123456;
    v.racks = {richRack()};
    p.versions = QList<Version>{v};

    const auto encoded = encodeProject(p);
    // Stops the test here, as the value taken below exists only when encoding succeeded.
    ASSERT_TRUE(encoded.ok()) << encoded.error().toStdString();
    const auto decoded = decodeProject(encoded.value());
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    EXPECT_EQ(decoded->uid, p.uid);
    EXPECT_EQ(decoded->formatVersion, 3);
    EXPECT_EQ(decoded->racks, p.racks);
    EXPECT_EQ(decoded->versions, p.versions);
    EXPECT_EQ(decoded->info, p.info);

    // Compact and indented forms read the same.
    const auto compact = decodeProject(encodeProject(p, false).value());
    ASSERT_TRUE(compact.ok());
    EXPECT_EQ(compact->racks, p.racks);
}

// An absent key must leave the optional unset instead of filling in a default, so that saving the
// file again does not add keys it never had.
TEST(Coding, EarliestMinimalFileReadsWithEveryOptionalAbsent) {
    const auto p = decodeProject(bytes(minimalFile()));
    ASSERT_TRUE(p.ok()) << p.error().toStdString();
    EXPECT_FALSE(p->uid);
    EXPECT_FALSE(p->formatVersion);
    EXPECT_FALSE(p->versions);
    EXPECT_FALSE(p->info);
    // history() has to cope with an unset version list and give an empty one.
    EXPECT_TRUE(p->history().isEmpty());
    ASSERT_EQ(p->racks.size(), 1);
    const Rack& r = p->racks[0];
    // In this expression an optional counts as true when it holds a value, whatever that value is.
    // A blanks field read as false would therefore still fail the check.
    EXPECT_FALSE(r.bayUnits || r.zones || r.nodePos || r.synoptiqueRows || r.annotations || r.blanks ||
                 r.bayDepths || r.circuits);
    ASSERT_EQ(r.devices.size(), 1);
    const Device& d = r.devices[0];
    EXPECT_FALSE(d.groupID || d.circuitID || d.labelHex || d.hole || d.side || d.note);
    // With no labelHex the colour falls back to white.
    EXPECT_EQ(d.labelColor(), (Rgb{1, 1, 1}));
    EXPECT_FALSE(d.spec.loueurs || d.spec.checked || d.spec.maxFormat || d.spec.holes || d.spec.half);
    EXPECT_EQ(d.spec.ports[0].count, 4);
}

// Unset optional fields are left out entirely and not written as null. Any new field that gets
// written by default breaks this test, which shows that it changes the files of plain racks.
TEST(Coding, DefaultRackWritesExactlyItsNineKeys) {
    Project p;
    const auto encoded = encodeProject(p);
    ASSERT_TRUE(encoded.ok());
    const QJsonObject root = object(encoded.value());
    EXPECT_EQ(root.keys(), QStringList{"racks"});
    const QJsonObject rack = root["racks"].toArray()[0].toObject();
    // QJsonObject returns its keys in alphabetical order, so the list is sorted that way and says
    // nothing about the order in the file.
    EXPECT_EQ(rack.keys(), (QStringList{"bays", "cables", "depthMM", "devices", "groups", "id", "name",
                                        "notes", "units"}));
    const auto back = decodeProject(encoded.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->racks, p.racks);
}

TEST(Coding, WrittenFormOfSpecialFields) {
    Rack r = richRack();
    r.blanks = false;
    Project p;
    // Given in lower case on purpose: identifiers are written in capitals, whatever the case they
    // were read in.
    p.uid = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    p.racks = {r};
    p.versions = QList<Version>{}; // an emptied list stays an (empty) list
    const QJsonObject root = object(encodeProject(p).value());
    EXPECT_EQ(root["uid"].toString(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_TRUE(root["versions"].isArray());
    EXPECT_TRUE(root["versions"].toArray().isEmpty());
    const QJsonObject rack = root["racks"].toArray()[0].toObject();
    // The type is tested first because toBool also gives false for a missing key or another type.
    EXPECT_TRUE(rack["blanks"].isBool());
    EXPECT_FALSE(rack["blanks"].toBool());
    EXPECT_EQ(rack["id"].toString(), rack["id"].toString().toUpper());
    EXPECT_TRUE(rack["nodePos"].isObject());
    const QJsonObject device = rack["devices"].toArray()[0].toObject();
    EXPECT_EQ(device["labelHex"].toInteger(), 16752394);
    // Index 1 is the zone left at its defaults.
    const QJsonObject zone = rack["zones"].toArray()[1].toObject();
    EXPECT_EQ(zone.size(), 19); // a default zone has no border or text colour
    EXPECT_EQ(zone["fillHex"].toInteger(), 2069759);
    const QJsonObject note = rack["annotations"].toArray()[0].toObject();
    // A plain note writes x2 and y2 too, although only their values differ in meaning between
    // kinds; the key count is the same nine that the reader requires.
    EXPECT_EQ(note.size(), 9);
    EXPECT_EQ(note["hex"].toInteger(), 16766474);
    // Index 1 is the cable without length or format.
    const QJsonObject cable = rack["cables"].toArray()[1].toObject();
    EXPECT_FALSE(cable.contains("length"));
    EXPECT_FALSE(cable.contains("format"));
    EXPECT_EQ(cable["note"].toString(), QString());
}

// Box positions may come as an object keyed by identifier or as a flat list that alternates
// identifier and point. Both must give the same map, and an identifier matches in either case.
TEST(Coding, ReadsBothShapesOfBoxPositionsAndEitherCaseOfIdentifiers) {
    QJsonObject root = minimalFile();
    QJsonArray racks = root["racks"].toArray();
    QJsonObject rack = racks[0].toObject();
    const QString lower = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    rack["nodePos"] =
        QJsonArray{lower, QJsonArray{10, 20.5}, "7C9E6679-7425-40DE-944B-E07FC1F90AE7", QJsonArray{-1, 0}};
    // Qt's JSON values are copies, so a change to the rack has to be put back into the list and
    // the list into the root, or the encoded bytes would not show it.
    racks[0] = rack;
    root["racks"] = racks;
    auto p = decodeProject(bytes(root));
    ASSERT_TRUE(p.ok()) << p.error().toStdString();
    const QUuid id = *parseUuid(lower);
    ASSERT_TRUE(p->racks[0].nodePos);
    EXPECT_EQ(p->racks[0].nodePos->value(id), (Point{10, 20.5}));
    // The four list entries form two pairs, so two positions result.
    EXPECT_EQ(p->racks[0].nodePos->size(), 2);
    // The file has this device's identifier in capitals while the one compared was parsed from
    // lower case.
    EXPECT_EQ(p->racks[0].devices[0].id, id);

    rack["nodePos"] = QJsonObject{{lower, QJsonArray{1, 2}}};
    racks[0] = rack;
    root["racks"] = racks;
    p = decodeProject(bytes(root));
    ASSERT_TRUE(p.ok()) << p.error().toStdString();
    EXPECT_EQ(p->racks[0].nodePos->value(id), (Point{1, 2}));
}

// A higher format number and unknown keys at any level are no reason to refuse a file; the number
// is kept as read and the unknown keys are passed over.
TEST(Coding, NewerFormatVersionAndUnknownKeysRead) {
    QJsonObject root = minimalFile();
    root["formatVersion"] = 4;
    root["futureField"] = QJsonObject{{"x", 1}};
    QJsonArray racks = root["racks"].toArray();
    QJsonObject rack = racks[0].toObject();
    rack["shinyNewThing"] = true;
    rack["zones"] = QJsonValue::Null; // null reads as absent for an optional field
    racks[0] = rack;
    root["racks"] = racks;
    const auto p = decodeProject(bytes(root));
    ASSERT_TRUE(p.ok()) << p.error().toStdString();
    EXPECT_EQ(p->formatVersion, 4);
    EXPECT_FALSE(p->racks[0].zones);
}

// An empty list is a valid project without racks, but the key itself is required.
TEST(Coding, EmptyRackListReadsAndMissingOneFails) {
    EXPECT_TRUE(decodeProject(R"({"racks":[]})").ok());
    EXPECT_TRUE(decodeProject(R"({"racks":[]})")->racks.isEmpty());
    const auto missing = decodeProject("{}");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), QStringLiteral("Fichier illisible : il manque le champ « racks » du projet."));
}

// Each case edits the minimal file (rack 1, device 1, its spec) and expects the read to fail with a
// message naming the field.
TEST(Coding, BadInputIsRefusedWithAFrenchMessage) {
    using Edit =
        std::function<void(QJsonObject & root, QJsonObject & rack, QJsonObject & device, QJsonObject & spec)>;
    using WholeEdit = std::function<void(QJsonObject & root)>;
    struct Case {
        const char* name;
        // Gets the root and copies of the first rack, its first device and that device's spec. The
        // loop below puts the copies back together afterwards.
        Edit edit;
        const char* message;       // a part of the expected message
        WholeEdit whole = nullptr; // then applied to the whole file
    };
    // For cases that work on the assembled file only.
    const Edit none = [](auto&, auto&, auto&, auto&) {};
    // The first rack of the file, edited in place.
    const auto inRack = [](std::function<void(QJsonObject&)> change) {
        // Captures the change by value, since the returned function runs long after the parameter
        // of inRack is gone.
        return [change](QJsonObject& root) {
            QJsonArray racks = root["racks"].toArray();
            QJsonObject rack = racks[0].toObject();
            change(rack);
            racks[0] = rack;
            root["racks"] = racks;
        };
    };
    // Appends the same object twice. On a key the rack does not have, such as zones, the read
    // gives an empty list, so the key is created.
    const auto twice = [](QJsonObject& rack, const char* key, const QJsonObject& item) {
        QJsonArray list = rack[key].toArray();
        list.append(item);
        list.append(item);
        rack[key] = list;
    };
    // Complete and valid on its own, so the only thing wrong when it appears twice is the repeated
    // identifier.
    const QJsonObject zone{{"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
                           {"name", "Z"},
                           {"icon", ""},
                           {"fillHex", 0},
                           {"fillOpacity", 0.2},
                           {"borderWidth", 1},
                           {"border", "solid"},
                           {"radius", 4},
                           {"textSize", 12},
                           {"bold", false},
                           {"uppercase", false},
                           {"textPosition", "top"},
                           {"x", 0},
                           {"y", 0},
                           {"w", 10},
                           {"h", 10},
                           {"locked", false},
                           {"deviceIDs", QJsonArray{}},
                           {"padding", 0}};
    // Both ends name the device of the minimal file.
    const QJsonObject cable{
        {"id", "6FA459EA-EE8A-3CA4-894E-DB77E160355E"},
        {"from", QJsonObject{{"device", "0F8FAD5B-D9CB-469F-A165-70867728950E"}, {"port", "SDI in 1"}}},
        {"to", QJsonObject{{"device", "0F8FAD5B-D9CB-469F-A165-70867728950E"}, {"port", "SDI in 2"}}},
        {"note", ""}};
    // Messages count from 1 and lead from the field outwards, such as the face field of the
    // product sheet of device 1 of rack 1. Where the full path is expected the case checks the
    // nesting as well; elsewhere a fragment is enough to show which rule refused the value.
    const Case cases[] = {
        {"two devices with one identifier", none, "deux appareils du rack 1 portent le même identifiant",
         inRack([](QJsonObject& rack) {
             QJsonArray devices = rack["devices"].toArray();
             QJsonObject other = devices[0].toObject();
             // A different height keeps the two devices apart in position, so the identifier is
             // the only thing they share.
             other["u"] = 8;
             devices.append(other);
             rack["devices"] = devices;
         })},
        {"two cables with one identifier", none, "deux câbles du rack 1 portent le même identifiant",
         inRack([&](QJsonObject& rack) { twice(rack, "cables", cable); })},
        {"two zones with one identifier", none, "deux zones du rack 1 portent le même identifiant",
         inRack([&](QJsonObject& rack) { twice(rack, "zones", zone); })},
        {"two racks with one identifier", none, "deux racks du projet portent le même identifiant",
         [](QJsonObject& root) {
             QJsonArray racks = root["racks"].toArray();
             QJsonObject other = racks[0].toObject();
             other["name"] = "Autre";
             racks.append(other);
             root["racks"] = racks;
         }},
        {"two devices with one identifier in a version", none,
         "deux appareils du rack 1 de la version 1 portent le même identifiant",
         [](QJsonObject& root) {
             // The repeated device goes into a version only. The project's own racks stay valid,
             // so the refusal proves that versions are checked by the same rules.
             QJsonObject rack = root["racks"].toArray()[0].toObject();
             QJsonArray devices = rack["devices"].toArray();
             devices.append(devices[0]);
             rack["devices"] = devices;
             root["versions"] = QJsonArray{QJsonObject{{"id", "2C1E28BA-2FA1-11D2-883F-0016D3CCA427"},
                                                       {"name", "v"},
                                                       {"date", 0},
                                                       {"racks", QJsonArray{rack}}}};
         }},
        {"two racks with one identifier in a version", none,
         "deux racks de la version 1 portent le même identifiant",
         [](QJsonObject& root) {
             // The same rack twice in one version. That it also stands in the project's own racks
             // is no conflict, as identifiers are compared within one list of racks.
             const QJsonValue rack = root["racks"].toArray()[0];
             root["versions"] = QJsonArray{QJsonObject{{"id", "2C1E28BA-2FA1-11D2-883F-0016D3CCA427"},
                                                       {"name", "v"},
                                                       {"date", 0},
                                                       {"racks", QJsonArray{rack, rack}}}};
         }},
        {"units fractional", [](auto&, auto& r, auto&, auto&) { r["units"] = 12.5; },
         "le champ « units » du rack 1 n'est pas un entier"},
        {"units as text", [](auto&, auto& r, auto&, auto&) { r["units"] = "12"; },
         "le champ « units » du rack 1 n'est pas un entier (c'est un texte)"},
        {"notes missing", [](auto&, auto& r, auto&, auto&) { r.remove("notes"); },
         "il manque le champ « notes » du rack 1"},
        {"required null", [](auto&, auto& r, auto&, auto&) { r["name"] = QJsonValue::Null; },
         "le champ « name » du rack 1 est vide (null)"},
        {"mask missing", [](auto&, auto&, auto& d, auto&) { d.remove("mask"); },
         "il manque le champ « mask » de l'appareil 1 du rack 1"},
        {"ip missing", [](auto&, auto&, auto& d, auto&) { d.remove("ip"); }, "« ip »"},
        {"vlan missing", [](auto&, auto&, auto& d, auto&) { d.remove("vlan"); }, "« vlan »"},
        {"rear as number", [](auto&, auto&, auto& d, auto&) { d["rear"] = 0; },
         "le champ « rear » de l'appareil 1 du rack 1 n'est pas un booléen"},
        {"unknown face", [](auto&, auto&, auto&, auto& s) { s["face"] = "hexagon"; },
         "le champ « face » de la fiche produit de l'appareil 1 du rack 1 contient « hexagon »"},
        {"capitalised category", [](auto&, auto&, auto&, auto& s) { s["category"] = "Router"; },
         "« Router »"},
        {"plural category", [](auto&, auto&, auto&, auto& s) { s["category"] = "routers"; }, "« routers »"},
        {"unknown signal",
         [](auto&, auto&, auto&, auto& s) {
             QJsonArray ports = s["ports"].toArray();
             QJsonObject g = ports[0].toObject();
             g["signal"] = "vga";
             ports[0] = g;
             s["ports"] = ports;
         },
         "le champ « signal » du groupe de ports 1 de la fiche produit de l'appareil 1 du rack 1"},
        {"unknown loueur",
         [](auto&, auto&, auto&, auto& s) {
             // The first entry is known and the second is not, so the message has to point at
             // element 2.
             s["loueurs"] = QJsonArray{"impact", "acme"};
         },
         "l'élément 2 du champ « loueurs »"},
        {"unknown measure", [](auto&, auto&, auto&, auto& s) { s["checked"] = QJsonArray{"height"}; },
         "« height »"},
        {"braced uuid",
         [](auto&, auto& r, auto&, auto&) { r["id"] = "{7C9E6679-7425-40DE-944B-E07FC1F90AE7}"; },
         "le champ « id » du rack 1 n'est pas un identifiant valide"},
        {"short uuid", [](auto&, auto&, auto& d, auto&) { d["id"] = "0F8FAD5B-D9CB-469F-A165-70867728950"; },
         "n'est pas un identifiant valide"},
        {"junk uuid", [](auto&, auto&, auto& d, auto&) { d["id"] = "0F8FAD5B-D9CB-469F-A165-70867728950G"; },
         "n'est pas un identifiant valide"},
        {"no hyphens", [](auto&, auto&, auto& d, auto&) { d["id"] = "0F8FAD5BD9CB469FA16570867728950E0000"; },
         "n'est pas un identifiant valide"},
        {"negative colour", [](auto&, auto&, auto& d, auto&) { d["labelHex"] = -1; },
         "le champ « labelHex » de l'appareil 1 du rack 1 n'est pas une couleur"},
        {"colour too large", [](auto&, auto&, auto& d, auto&) { d["labelHex"] = 4294967296.0; },
         "n'est pas une couleur"},
        {"fractional colour", [](auto&, auto&, auto& d, auto&) { d["labelHex"] = 1.5; },
         "n'est pas une couleur"},
        {"port count fractional",
         [](auto&, auto&, auto&, auto& s) {
             QJsonArray ports = s["ports"].toArray();
             QJsonObject g = ports[0].toObject();
             // The fraction is refused rather than rounded to 2 or 3.
             g["count"] = 2.5;
             ports[0] = g;
             s["ports"] = ports;
         },
         "le champ « count » du groupe de ports 1"},
        {"hostile port count",
         [](auto&, auto&, auto&, auto& s) {
             QJsonArray ports = s["ports"].toArray();
             QJsonObject g = ports[0].toObject();
             // This is 2^31, one more than a 32-bit int can hold. It is a whole number, so it has
             // to be stopped by the range check before it is narrowed.
             g["count"] = 2147483648.0;
             ports[0] = g;
             s["ports"] = ports;
         },
         "hors des limites admises"},
        {"too many ports in a model",
         [](auto&, auto&, auto&, auto& s) {
             // Three groups of 4000 make 12000. Each count is accepted by itself, so the refusal
             // comes from the total over the model.
             QJsonArray ports;
             for (int i = 0; i < 3; ++i)
                 ports.append(
                     QJsonObject{{"signal", "sdi"}, {"direction", "input"}, {"count", 4000}, {"label", "x"}});
             s["ports"] = ports;
         },
         "la fiche produit de l'appareil 1 du rack 1 compte 12000 ports, au-delà de la limite admise"},
        {"hostile rack height", [](auto&, auto& r, auto&, auto&) { r["units"] = 1e9; },
         "hors des limites admises"},
        {"hostile bay count", [](auto&, auto& r, auto&, auto&) { r["bays"] = 1000000; },
         "hors des limites admises"},
        {"negative bay count", [](auto&, auto& r, auto&, auto&) { r["bays"] = -1; },
         "hors des limites admises"},
        {"position near 2^63", [](auto&, auto&, auto& d, auto&) { d["u"] = 9.2e18; }, "n'est pas un entier"},
        {"hostile hole", [](auto&, auto&, auto& d, auto&) { d["hole"] = 1e12; }, "hors des limites admises"},
        {"bay height in list",
         [](auto&, auto& r, auto&, auto&) {
             // The second entry is a text, and no conversion to the number 8 is made.
             r["bayUnits"] = QJsonArray{12, "8"};
         },
         "l'élément 2 du champ « bayUnits » du rack 1"},
        {"node position not a pair",
         [](auto&, auto& r, auto&, auto&) {
             // A point needs two coordinates, and this one has a single number.
             r["nodePos"] = QJsonObject{{"0F8FAD5B-D9CB-469F-A165-70867728950E", QJsonArray{1}}};
         },
         "n'est pas un point"},
        {"node position bad key",
         [](auto&, auto& r, auto&, auto&) {
             // The value is a proper point, so the key is what gets refused.
             r["nodePos"] = QJsonObject{{"x", QJsonArray{1, 2}}};
         },
         "« x »"},
        {"node position odd list", [](auto&, auto& r, auto&, auto&) { r["nodePos"] = QJsonArray{"x"}; },
         "n'alterne pas"},
        {"version without date",
         [](auto& root, auto&, auto&, auto&) {
             // An empty rack list is fine in a version, which leaves the missing date as the only
             // fault.
             root["versions"] = QJsonArray{QJsonObject{
                 {"id", "7C9E6679-7425-40DE-944B-E07FC1F90AE7"}, {"name", "v"}, {"racks", QJsonArray{}}}};
         },
         "il manque le champ « date » de la version 1"},
        {"info without contact",
         [](auto& root, auto&, auto&, auto&) {
             root["info"] = QJsonObject{{"event", "a"}, {"date", ""}, {"venue", ""}};
         },
         "il manque le champ « contact » des infos du projet"},
        {"zone with unknown border",
         [](auto&, auto& r, auto&, auto&) {
             // Encodes a default zone and takes it out of the result, so the zone has the keys the
             // writer produces and only the border is wrong. A field added to zones later needs no
             // change here.
             QJsonObject z = object(encodeProject([] {
                                        Project p;
                                        p.racks[0].zones = QList<SynoptiqueZone>{SynoptiqueZone()};
                                        return p;
                                    }())
                                        .value())["racks"]
                                 .toArray()[0]
                                 .toObject()["zones"]
                                 .toArray()[0]
                                 .toObject();
             z["border"] = "double";
             r["zones"] = QJsonArray{z};
         },
         "le champ « border » de la zone 1 du rack 1 contient « double »"},
        {"note with unknown kind",
         [](auto&, auto& r, auto&, auto&) {
             // Has the nine keys of a note, so reading gets as far as the kind.
             r["annotations"] = QJsonArray{QJsonObject{{"id", "7C9E6679-7425-40DE-944B-E07FC1F90AE7"},
                                                       {"kind", "bubble"},
                                                       {"rear", false},
                                                       {"text", ""},
                                                       {"hex", 0},
                                                       {"x", 0},
                                                       {"y", 0},
                                                       {"x2", 0},
                                                       {"y2", 0}}};
         },
         "le champ « kind » de l'annotation 1 du rack 1"},
        {"circuit without amps",
         [](auto&, auto& r, auto&, auto&) {
             r["circuits"] =
                 QJsonArray{QJsonObject{{"id", "7C9E6679-7425-40DE-944B-E07FC1F90AE7"}, {"name", "D"}}};
         },
         "il manque le champ « amps » du départ 1 du rack 1"},
        {"racks not a list", [](auto& root, auto&, auto&, auto&) { root["racks"] = QJsonObject{}; },
         "le champ « racks » du projet n'est pas une liste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no edit carries over to the next.
        QJsonObject root = minimalFile();
        QJsonArray racks = root["racks"].toArray();
        QJsonObject rack = racks[0].toObject();
        QJsonArray devices = rack["devices"].toArray();
        QJsonObject device = devices[0].toObject();
        QJsonObject spec = device["spec"].toObject();
        c.edit(root, rack, device, spec);
        // One case replaces the rack list by an object. Putting the copies back would overwrite
        // that and leave a valid file, so they are dropped then. The others are rebuilt from the
        // inside out, as each level holds a copy of the one below.
        if (root["racks"].isArray()) {
            device["spec"] = spec;
            devices[0] = device;
            rack["devices"] = devices;
            racks[0] = rack;
            root["racks"] = racks;
        }
        // Runs after the rebuild because writing the racks back would undo what it changed in
        // them.
        if (c.whole) c.whole(root);
        const auto p = decodeProject(bytes(root));
        // Ends the whole test at the first case that is wrongly accepted, since error() is
        // meaningful only on failure.
        ASSERT_FALSE(p.ok());
        EXPECT_TRUE(p.error().startsWith(QStringLiteral("Fichier illisible : "))) << p.error().toStdString();
        EXPECT_TRUE(p.error().contains(QString::fromUtf8(c.message))) << p.error().toStdString();
    }
}

TEST(Coding, MalformedDocumentsAreRefusedWithAFrenchMessage) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* message;
    };
    // Half of a valid document ends in the middle of a value, so the truncated case fails on its
    // missing end.
    const QByteArray full = bytes(minimalFile());
    // Covers faults in the document as a whole, before any field is looked at. The 5000 nested
    // lists are valid JSON, but must be turned down by a depth limit instead of using up the call
    // stack. Text after a complete document is a fault of its own and not ignored.
    const Case cases[] = {
        {"empty", "", "Fichier illisible : "},
        {"truncated", full.left(full.size() / 2), "Fichier illisible : "},
        {"not json", "zlrack", "n'est pas du JSON valide"},
        {"a list", "[1,2]", "ne contient pas un objet JSON"},
        {"garbage after", full + "x", "du texte suit la fin du document"},
        {"deep nesting", QByteArray(5000, '[') + QByteArray(5000, ']'), "trop profondément imbriqué"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = decodeProject(c.text);
        ASSERT_FALSE(p.ok());
        EXPECT_TRUE(p.error().contains(QString::fromUtf8(c.message))) << p.error().toStdString();
        // Messages are shown as sentences, so the full stop belongs to each of them.
        EXPECT_TRUE(p.error().endsWith(QLatin1Char('.')));
    }
}

// The limits are inclusive: a rack with the largest height and the largest bay count, both at
// once, still opens.
TEST(Coding, LimitsLetRealRacksThrough) {
    QJsonObject root = minimalFile();
    QJsonArray racks = root["racks"].toArray();
    QJsonObject rack = racks[0].toObject();
    rack["units"] = double(limits::kUnits);
    rack["bays"] = double(limits::kBays);
    racks[0] = rack;
    root["racks"] = racks;
    EXPECT_TRUE(decodeProject(bytes(root)).ok());
}

// JSON has no way to write NaN or infinity, so encoding fails as a whole and names the field,
// instead of producing a file that could not be read again.
TEST(Coding, NonFiniteNumbersAreNeverWritten) {
    struct Case {
        const char* name;
        // Puts one value that is not finite into a project whose only rack is richRack. Several
        // cases reach into optional lists there, such as the second zone or the third bay depth,
        // and rely on them being set.
        std::function<void(Project&)> spoil;
        const char* field;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"rack depth", [&](Project& p) { p.racks[0].depthMM = inf; }, "« depthMM » du rack 1"},
        {"device weight", [&](Project& p) { p.racks[0].devices[0].spec.weightKG = nan; },
         "« weightKG » de la fiche produit de l'appareil 1 du rack 1"},
        {"cable length", [&](Project& p) { p.racks[0].cables[0].length = -inf; },
         "« length » du câble 1 du rack 1"},
        {"zone", [&](Project& p) { (*p.racks[0].zones)[1].w = nan; }, "« w » de la zone 2 du rack 1"},
        {"note", [&](Project& p) { (*p.racks[0].annotations)[0].x2 = nan; }, "« x2 » de l'annotation 1"},
        {"box position", [&](Project& p) { p.racks[0].nodePos->first().y = inf; }, "« nodePos » du rack 1"},
        {"bay depth", [&](Project& p) { (*p.racks[0].bayDepths)[2] = nan; }, "« bayDepths » du rack 1"},
        {"circuit", [&](Project& p) { (*p.racks[0].circuits)[0].amps = nan; }, "« amps » du départ 1"},
        {"version date",
         [&](Project& p) {
             // The project's racks are fine here; the date of the version alone stops the write.
             p.versions = QList<Version>{Version{QUuid::createUuid(), "v", nan, {}}};
         },
         "« date » de la version 1"},
        {"version rack",
         [&](Project& p) {
             // Racks inside versions are checked as well, and the message adds which version the
             // rack belongs to.
             Rack r;
             r.depthMM = nan;
             p.versions = QList<Version>{Version{QUuid::createUuid(), "v", 0, {r}}};
         },
         "« depthMM » du rack 1 de la version 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.racks = {richRack()};
        c.spoil(p);
        const auto encoded = encodeProject(p);
        ASSERT_FALSE(encoded.ok());
        EXPECT_TRUE(encoded.error().startsWith(QStringLiteral("Enregistrement impossible : ")));
        EXPECT_TRUE(encoded.error().contains(QString::fromUtf8(c.field))) << encoded.error().toStdString();
        EXPECT_TRUE(encoded.error().contains(QStringLiteral("n'est pas un nombre fini")));
    }
}

// Only the plain form of 36 characters with hyphens in their places is an identifier. Qt's own
// parser is more lenient and takes braces, for example.
TEST(Coding, StrictUuidText) {
    struct Case {
        const char* text;
        bool valid;
    };
    // One refused text has the right length of 36 but its first hyphen has moved to the end, so
    // counting characters is not enough. Spaces at either end are not trimmed.
    const Case cases[] = {
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"00000000-0000-0000-0000-000000000000", true}, // nil is valid text
        {"00000000-0000-0000-0000-000000000001", true},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", false},
        {" 0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E ", false},
        {"0F8FAD5BD9CB-469F-A165-70867728950E-", false},
        {"", false},
        {"not a uuid", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto id = parseUuid(QString::fromLatin1(c.text));
        EXPECT_EQ(id.has_value(), c.valid);
        if (id) {
            // Writing gives capitals, so even a lower-case text returns in upper case.
            EXPECT_EQ(uuidText(*id), QString::fromLatin1(c.text).toUpper());
        }
    }
}

// Uses the functions for single records directly: a rack through the document tree, then a list of
// models through its own pair of functions.
TEST(Coding, SingleRecordsRoundTrip) {
    const Rack r = richRack();
    json::Document doc;
    QString error;
    // Names the place for error messages and is passed to both writing and reading.
    const json::Where where{"du modèle « %1 »"};
    doc.setRoot(writeRack(doc, r, where, error));
    // writeRack reports failure by filling the error text, so an empty one means success.
    ASSERT_TRUE(error.isEmpty());
    // Goes through text and back, so the rack is read from parsed bytes and not from the tree it
    // was written to.
    const auto parsed = parseDocument(doc.write(false));
    ASSERT_TRUE(parsed.ok());
    Rack back;
    ASSERT_TRUE(readRack(parsed->root(), where, back, error)) << error.toStdString();
    EXPECT_EQ(back, r);

    // One full-width model with optional fields and one of half width.
    const QList<DeviceSpec> specs{r.devices[0].spec, r.devices[1].spec};
    const auto bytes = encodeSpecList(specs);
    ASSERT_TRUE(bytes.ok());
    const auto specsBack = decodeSpecList(bytes.value());
    ASSERT_TRUE(specsBack.ok()) << specsBack.error().toStdString();
    EXPECT_EQ(specsBack.value(), specs);

    QJsonArray broken = QJsonDocument::fromJson(bytes.value()).array();
    QJsonObject second = broken[1].toObject();
    // Spoils the second model only, so the message must count to 2.
    second.remove(QStringLiteral("ports"));
    broken[1] = second;
    const auto refused = decodeSpecList(QJsonDocument(broken).toJson());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              QStringLiteral("Fichier illisible : il manque le champ « ports » du modèle 2."));
    // A list of models has to be a JSON list at the top; an object is refused even when empty.
    EXPECT_FALSE(decodeSpecList("{}").ok());

    // A model with too many ports is named once, as the subject of the sentence.
    QJsonArray crowded = QJsonDocument::fromJson(bytes.value()).array();
    // 4096 + 4096 + 10 = 8202 ports. The sentence starts with the model itself, so its place must
    // not be repeated after it.
    QJsonObject big = crowded[0].toObject();
    big["ports"] =
        QJsonArray{QJsonObject{{"signal", "sdi"}, {"direction", "input"}, {"count", 4096}, {"label", "a"}},
                   QJsonObject{{"signal", "sdi"}, {"direction", "input"}, {"count", 4096}, {"label", "b"}},
                   QJsonObject{{"signal", "sdi"}, {"direction", "input"}, {"count", 10}, {"label", "c"}}};
    crowded[0] = big;
    const auto tooMany = decodeSpecList(QJsonDocument(crowded).toJson());
    ASSERT_FALSE(tooMany.ok());
    EXPECT_TRUE(
        tooMany.error().startsWith(QStringLiteral("Fichier illisible : le modèle 1 compte 8202 ports")))
        << tooMany.error().toStdString();
}

TEST(Coding, TextsSurviveEscapingAndUnicode) {
    Project p;
    // Mixes characters that JSON must escape, such as quotes, the backslash and control
    // characters, with ones that may stand as they are. The emoji takes two UTF-16 units and must
    // not be split.
    p.racks[0].name = QStringLiteral("« Régie » \"A\" \\ / \t\n\r\b\f \x01 — · × 😀 \u2028");
    // U+FFFF is not an assigned character, yet Qt strings can hold it, so it must not be lost or
    // replaced.
    p.racks[0].notes = QString(QChar(0xFFFF));
    for (bool indented : {true, false}) {
        const auto back = decodeProject(encodeProject(p, indented).value());
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(back->racks[0].name, p.racks[0].name);
        EXPECT_EQ(back->racks[0].notes, p.racks[0].notes);
    }
    // Qt's own reader agrees with what we write.
    const QJsonDocument qt = QJsonDocument::fromJson(encodeProject(p).value());
    EXPECT_EQ(qt["racks"][0]["name"].toString(), p.racks[0].name);
}

// Each double must come back bit for bit, hence the exact comparison. A short form with six digits
// would already fail on 1.0 / 3.
TEST(Coding, NumbersKeepTheirFullPrecision) {
    Project p;
    // The last literal is 2^53 + 1, which a double cannot hold. It is rounded to 9007199254740992
    // when compiled, and that is the value expected back.
    const double values[] = {0.1, 1.0 / 3, 600, 1e-300, 123456789.123456789, -0.5, 5e15, 9007199254740993.0};
    for (double v : values) {
        SCOPED_TRACE(v);
        p.racks[0].depthMM = v;
        const auto back = decodeProject(encodeProject(p, false).value());
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back->racks[0].depthMM, v);
    }
}

TEST(Coding, AByteOrderMarkFirstIsIgnoredAndNeverWritten) {
    // Starts with the three bytes of the UTF-8 mark. The accented text after it shows that the
    // rest is still read as UTF-8 from the right position.
    const auto p =
        decodeProject("\xEF\xBB\xBF{\"racks\":[],\"info\":{\"event\":\"F\xC3\xAAte\",\"date\":\"\","
                      "\"venue\":\"\",\"contact\":\"\"}}");
    ASSERT_TRUE(p.ok()) << p.error().toStdString();
    ASSERT_TRUE(p->info);
    EXPECT_EQ(p->info->event, QStringLiteral("Fête"));
    for (bool indented : {false, true}) {
        const QByteArray written = encodeProject(p.value(), indented).value();
        // Writes the project that was read from marked bytes, so the mark is not carried over into
        // the output.
        EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(written.startsWith('{'));
    }
    // A mark inside a text is a character like any other.
    const auto inside = decodeProject("{\"racks\":[],\"x\":\"\xEF\xBB\xBF\"}");
    EXPECT_TRUE(inside.ok());
}

TEST(Coding, RefusesWhatIsNotStrictJson) {
    // Covers what lenient parsers let pass: trailing commas, single quotes, numbers with a leading
    // zero or a bare point, a raw control character in a text, cut or surrogate UTF-8 bytes, a
    // lone surrogate escape and unknown escapes. The number 1e400 is well formed but overflows a
    // double, and is refused rather than read as infinity.
    const char* texts[] = {
        R"({"racks":[],})",
        R"({"racks":[1,]})",
        R"({'racks':[]})",
        R"({"racks":[01]})",
        R"({"racks":[1.]})",
        R"({"racks":[.5]})",
        R"({"racks":[+1]})",
        R"({"racks":[1e400]})",
        R"({"racks":[NaN]})",
        R"({"racks":[Infinity]})",
        "{\"racks\":[\"\x01\"]}",
        "{\"racks\":[\"\xC3\"]}",
        "{\"racks\":[\"\xED\xA0\x80\"]}",
        R"({"racks":["\ud800"]})",
        R"({"racks":["\x"]})",
        R"({"racks" []})",
        R"({"racks":[tru]})",
        "\xEF\xBB\xBF\xEF\xBB\xBF{\"racks\":[]}", // one mark at most, and only first
        "{\"racks\":[]}\xEF\xBB\xBF",
        " \xEF\xBB\xBF{\"racks\":[]}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto p = decodeProject(QByteArray(text));
        // Checks the JSON wording below as well, because several of these texts would also fail
        // later for having a list entry that is no rack.
        ASSERT_FALSE(p.ok());
        EXPECT_TRUE(p.error().startsWith(QStringLiteral("Fichier illisible : ce n'est pas du JSON valide")))
            << p.error().toStdString();
    }
    // The accepted counterpart: spaces between tokens, negative zero, a signed exponent and a
    // proper surrogate pair are valid. The number 1e-400 is too small for a double but, unlike
    // 1e400, does not make the file unreadable.
    EXPECT_TRUE(decodeProject(R"( {"racks" : [ ] , "x":[1e-400, -0, 0.5e+3, "\u00e9\ud83d\ude00"]} )").ok());
}

// A project, or one of its versions, of more devices than the limit is refused with the limit in the
// sentence; at the limit it opens.
TEST(Coding, AProjectPastTheDeviceLimitIsRefused) {
    // Deals the devices out in turn over two racks, so that each holds about half. The limit can
    // then be passed only when the count runs over the racks together.
    const auto racksOf = [](qint64 devices) {
        QList<Rack> racks{Rack(), Rack()};
        for (qint64 i = 0; i < devices; ++i) {
            // Constructed inside the loop so that each device has its own identifier; repeated
            // ones would be refused for that reason instead.
            Device d;
            d.name = QStringLiteral("A");
            racks[i % 2].devices.append(d);
        }
        return racks;
    };
    Project atLimit;
    atLimit.racks = racksOf(limits::kDevices);
    // Written in compact form, which keeps a file of this many devices smaller.
    const auto read = decodeProject(encodeProject(atLimit, false).value());
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value().racks[0].devices.size() + read.value().racks[1].devices.size(), limits::kDevices);

    // One device too many. Encoding still succeeds, as the limit is applied when the project is
    // read.
    Project over;
    over.racks = racksOf(limits::kDevices + 1);
    const auto refused = decodeProject(encodeProject(over, false).value());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), QStringLiteral("Fichier illisible : le projet compte %1 appareils, au-delà de la limite "
                                              "admise (%2).")
                                   .arg(limits::kDevices + 1)
                                   .arg(limits::kDevices));

    // The project's own racks stay at their default and are within the limit, so the refusal must
    // come from a version.
    Project version;
    Version small, large;
    small.racks = racksOf(3);
    large.racks = racksOf(limits::kDevices + 1);
    // Versions are counted one by one. The message gives the limit plus 1 for version 2, without
    // the 3 devices of the version before it.
    version.versions = QList<Version>{small, large};
    const auto refusedVersion = decodeProject(encodeProject(version, false).value());
    ASSERT_FALSE(refusedVersion.ok());
    EXPECT_EQ(refusedVersion.error(),
              QStringLiteral("Fichier illisible : la version 2 compte %1 appareils, au-delà de la limite admise (%2).")
                  .arg(limits::kDevices + 1)
                  .arg(limits::kDevices));
}
