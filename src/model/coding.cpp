/*
 * Turns projects and lists of device models into JSON bytes and back. Reading goes from bytes to a
 * parsed document, then down through one read function per record; each returns false at the first
 * refusal and leaves a French reason in the shared `error` text. Writing builds nodes in one
 * document from the leaves up; the write functions return their node even after a refusal, so the
 * encode functions look at `error` before they produce bytes. Field names and optional fields must
 * stay matched between the two directions. Size limits and duplicate identifiers are checked while
 * reading, not while writing.
 */
#include "model/coding.h"

#include "model/limits.h"

#include <QSet>

namespace zr {

using json::Document;
using json::Reader;
using json::Subject;
using json::Value;
using json::Where;
using json::Writer;

// ---------------------------------------------------------------- identifiers

namespace {
char16_t unit(QChar c) {
    return c.unicode();
}
// The step through unsigned char keeps a byte above 127 from being sign-extended where char is
// signed: 0xE9 becomes 0x00E9, not 0xFFE9.
char16_t unit(char c) {
    return char16_t(static_cast<unsigned char>(c));
}

// Gives 0 to 15, or -1 for any other character. Callers must test for the -1 before shifting the
// value into a byte.
int hexDigit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One parser for UTF-16 and UTF-8 text. It takes only the 36-character form with hyphens, in
// either letter case, without braces or surrounding spaces.
template <class Text>
std::optional<QUuid> parseUuidText(const Text& text) {
    // The size counts code units or bytes, so this test also makes each index below valid.
    // Accented text cannot slip through: its units are neither hyphens nor hexadecimal digits.
    if (text.size() != 36) return std::nullopt;
    quint8 bytes[16];
    int n = 0;
    for (int i = 0; i < 36; ++i) {
        const char16_t c = unit(text[i]);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return std::nullopt;
            continue;
        }
        // Two digits make one byte, and `i` moves on inside the pair. The groups have 8, 4, 4, 4
        // and 12 digits, all even, so a pair starting inside a group ends inside it and no hyphen
        // position is skipped.
        const int hi = hexDigit(c);
        const int lo = ++i < 36 ? hexDigit(unit(text[i])) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        // "A7" gives 10 << 4 | 7 = 167. The 32 digits fill exactly the 16 bytes, so `n` stays
        // within the array.
        bytes[n++] = quint8(hi << 4 | lo);
    }
    // QUuid wants one 32-bit and two 16-bit numbers before the last eight bytes. They are put
    // together most significant byte first, as in the text: "00112233" becomes 0x00112233 whatever
    // the machine's byte order.
    return QUuid(uint(bytes[0]) << 24 | uint(bytes[1]) << 16 | uint(bytes[2]) << 8 | bytes[3],
                 ushort(bytes[4] << 8 | bytes[5]), ushort(bytes[6] << 8 | bytes[7]), bytes[8], bytes[9],
                 bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
}
} // namespace

std::optional<QUuid> parseUuid(QStringView text) {
    return parseUuidText(text);
}

std::optional<QUuid> parseUuid(std::string_view utf8) {
    return parseUuidText(utf8);
}

// Qt gives lower-case digits; the files hold upper case. parseUuid accepts both, so the text reads
// back as the same identifier.
QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// ---------------------------------------------------------------- reading

namespace {

// Identifiers select, link and remove records: two records of one list sharing one would be
// selected, cabled and removed together. None of the program's own operations makes such a list.
template <typename T>
bool uniqueIds(const QList<T>& records, const char* kind, const Where& where, QString& error) {
    // A set keeps the check close to linear in the number of records. Only this one list is
    // compared: the same identifier in another list is not noticed here.
    QSet<QUuid> seen;
    seen.reserve(records.size());
    for (const T& record : records) {
        if (seen.contains(record.id)) {
            // The project's own place has an empty text, so the message falls back to "du projet".
            // The place is worked out only once a duplicate is found.
            const QString place = where.toString();
            return json::refuse(error, QStringLiteral("deux %1 %2 portent le même identifiant")
                                           .arg(QString::fromUtf8(kind),
                                                place.isEmpty() ? QStringLiteral("du projet") : place));
        }
        seen.insert(record.id);
    }
    return true;
}

// A negative count passes, down to minus the limit; readSpec takes it as zero when it adds up the
// ports of a model.
bool readPortGroup(const Value& o, const Where& where, PortGroup& g, QString& error) {
    Reader r(o, where, error);
    // The chain stops at the first field refused, so `error` keeps that field's reason. The record
    // may then be half filled and must be dropped by the caller; the other read functions work the
    // same way.
    return r.enumeration("signal", g.signal) && r.enumeration("direction", g.direction) &&
           r.integer("count", g.count, -limits::kPortsPerGroup, limits::kPortsPerGroup) &&
           r.text("label", g.label) && r.optText("rate", g.rate);
}

bool readPortRef(const Value& o, const Where& where, PortRef& p, QString& error) {
    Reader r(o, where, error);
    return r.uuid("device", p.device) && r.text("port", p.port);
}

bool readDevice(const Value& o, const Where& where, Device& d, QString& error) {
    Reader r(o, where, error);
    // The place points back to `where`, which lets a message name both the product sheet and its
    // device. Both must live until the reading of the spec has returned.
    const Where specWhere{"de la fiche produit", -1, &where};
    // The device carries a full copy of its product sheet, so a project can be read without
    // looking anything up in a catalogue. The bay and the position are held to the general limits
    // only, not to the size of the rack that holds the device.
    return r.uuid("id", d.id) && r.object("spec", d.spec, specWhere, readSpec) && r.text("name", d.name) &&
           r.integer("bay", d.bay, -limits::kBays, limits::kBays) &&
           r.integer("u", d.u, -limits::kUnits, limits::kUnits) && r.boolean("rear", d.rear) &&
           r.optUuid("groupID", d.groupID) && r.text("ip", d.ip) && r.text("mask", d.mask) &&
           r.text("vlan", d.vlan) && r.optUuid("circuitID", d.circuitID) &&
           r.optColour("labelHex", d.labelHex) &&
           r.optInteger("hole", d.hole, -limits::kHoles, limits::kHoles) && r.optInteger("side", d.side) &&
           r.optText("note", d.note);
}

// The two ends are read as they stand. Neither this function nor readRack looks the devices up in
// the rack, so code that follows a cable must cope with an identifier that matches none.
bool readCable(const Value& o, const Where& where, Cable& c, QString& error) {
    Reader r(o, where, error);
    const Where fromWhere{"de l'extrémité « from »", -1, &where};
    const Where toWhere{"de l'extrémité « to »", -1, &where};
    return r.uuid("id", c.id) && r.object("from", c.from, fromWhere, readPortRef) &&
           r.object("to", c.to, toWhere, readPortRef) && r.optReal("length", c.length) &&
           r.text("note", c.note) && r.optText("format", c.format);
}

bool readGroup(const Value& o, const Where& where, DeviceGroup& g, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", g.id) && r.text("name", g.name) && r.colour("hex", g.hex);
}

// The members in "deviceIDs" are checked as identifiers, not matched against the devices of the
// rack.
bool readZone(const Value& o, const Where& where, SynoptiqueZone& z, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", z.id) && r.text("name", z.name) && r.text("icon", z.icon) &&
           r.colour("fillHex", z.fillHex) && r.real("fillOpacity", z.fillOpacity) &&
           r.optColour("borderHex", z.borderHex) && r.real("borderWidth", z.borderWidth) &&
           r.enumeration("border", z.border) && r.real("radius", z.radius) &&
           r.real("textSize", z.textSize) && r.boolean("bold", z.bold) &&
           r.boolean("uppercase", z.uppercase) && r.optColour("textHex", z.textHex) &&
           r.enumeration("textPosition", z.textPosition) && r.real("x", z.x) && r.real("y", z.y) &&
           r.real("w", z.w) && r.real("h", z.h) && r.boolean("locked", z.locked) &&
           r.list("deviceIDs", z.deviceIDs, json::uuidElement) && r.real("padding", z.padding);
}

bool readNote(const Value& o, const Where& where, RackNote& n, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", n.id) && r.enumeration("kind", n.kind) && r.boolean("rear", n.rear) &&
           r.text("text", n.text) && r.colour("hex", n.hex) && r.real("x", n.x) && r.real("y", n.y) &&
           r.real("x2", n.x2) && r.real("y2", n.y2);
}

bool readCircuit(const Value& o, const Where& where, Circuit& c, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", c.id) && r.text("name", c.name) && r.real("amps", c.amps);
}

bool readInfo(const Value& o, const Where& where, ProjectInfo& i, QString& error) {
    Reader r(o, where, error);
    return r.text("event", i.event) && r.text("date", i.date) && r.text("venue", i.venue) &&
           r.text("contact", i.contact);
}

bool readPoint(const Value& v, const Subject& s, Point& p, QString& error) {
    if (!json::expectArray(v, s, error)) return false;
    // The size is tested before elements 0 and 1 are touched. A third coordinate is refused, not
    // ignored.
    if (v.size() != 2)
        return json::refuse(error, QStringLiteral("%1 n'est pas un point [x, y]").arg(s.toString()));
    return json::readReal(v.at(0), s, p.x, error) && json::readReal(v.at(1), s, p.y, error);
}

// Box positions: an object keyed by device identifier, or a flat list alternating identifier and point.
bool readNodePos(const Value& v, const Subject& s, QMap<QUuid, Point>& out, QString& error) {
    // Entries go in with insert, so when an identifier comes twice, in upper and lower case for
    // instance, the last position wins.
    out.clear();
    if (v.isObject()) {
        for (std::uint32_t i = 0; i < v.size(); ++i) {
            const std::string_view key = v.keyAt(i);
            const QString keyText = QString::fromUtf8(key.data(), qsizetype(key.size()));
            const auto id = parseUuid(keyText);
            // The key is cut to 40 characters because it may be any text of any length. mid(3)
            // drops the first three characters of the subject's text, since the message brings its
            // own "du".
            if (!id)
                return json::refuse(error,
                                    QStringLiteral("la clé « %1 » du %2 n'est pas un identifiant valide")
                                        .arg(keyText.left(40), s.toString().mid(3)));
            // The key is a valid identifier by now, so it can be quoted whole. The Subject below
            // only points at this string, which is why it needs a name and must outlive the call.
            const QString subject =
                QStringLiteral("la position « %1 » du %2").arg(keyText, s.toString().mid(3));
            Point p;
            if (!readPoint(v.valueAt(i), Subject{{}, nullptr, -1, &subject}, p, error)) return false;
            out.insert(*id, p);
        }
        return true;
    }
    if (v.isArray()) {
        // An odd count would leave an identifier without its point, and the loop below would read
        // one element past the end.
        if (v.size() % 2 != 0)
            return json::refuse(
                error, QStringLiteral("%1 n'alterne pas identifiants et positions").arg(s.toString()));
        // Even places hold identifiers and odd places points: [A, [0, 10], B, [5, 20]] has four
        // elements and is read at `i` = 0 and 2.
        for (std::uint32_t i = 0; i < v.size(); i += 2) {
            QUuid id;
            Point p;
            if (!json::readUuid(v.at(i), s.elementAt(int(i)), id, error) ||
                !readPoint(v.at(i + 1), s.elementAt(int(i + 1)), p, error))
                return false;
            out.insert(id, p);
        }
        return true;
    }
    return json::refuse(error, QStringLiteral("%1 n'est ni un objet ni une liste").arg(s.toString()));
}

// Identifiers must differ among the racks of this version only. A version may hold racks with the
// same identifiers as the current ones or as those of another version.
bool readVersion(const Value& o, const Where& where, Version& v, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", v.id) && r.text("name", v.name) && r.real("date", v.date) &&
           r.list("racks", v.racks, json::recordElement<Rack>("du rack %1", where, readRack)) &&
           uniqueIds(v.racks, "racks", where, error);
}

// A project, or one of its versions, of more devices than any view is made for.
bool withinDeviceLimit(const QList<Rack>& racks, const QString& what, QString& error) {
    // The devices of the racks are added up, so many small racks can pass the limit together. A
    // total equal to the limit is still accepted.
    qint64 devices = 0;
    for (const Rack& rack : racks)
        devices += rack.devices.size();
    if (devices <= limits::kDevices) return true;
    return json::refuse(error, QStringLiteral("%1 compte %2 appareils, au-delà de la limite admise (%3)")
                                   .arg(what)
                                   .arg(devices)
                                   .arg(limits::kDevices));
}

// The duplicate and device checks on the current racks sit in the chain just after them, so a
// project refused there does not go on to its versions.
bool readProject(const Value& o, Project& p, QString& error) {
    const Where root;
    const Where infoWhere{"des infos du projet"};
    Reader r(o, root, error);
    if (!(r.optUuid("uid", p.uid) && r.optInteger("formatVersion", p.formatVersion) &&
          r.list("racks", p.racks, json::recordElement<Rack>("du rack %1", root, readRack)) &&
          uniqueIds(p.racks, "racks", root, error) &&
          withinDeviceLimit(p.racks, QStringLiteral("le projet"), error) &&
          r.optList("versions", p.versions,
                    json::recordElement<Version>("de la version %1", root, readVersion))))
        return false;
    // The limit applies to each version by itself, not to their sum. Without versions the list is
    // empty and the loop does nothing; otherwise the copy shares its data with the project's list.
    // Messages count from 1, so index 0 is "la version 1".
    const QList<Version> versions = p.versions.value_or(QList<Version>{});
    for (qsizetype i = 0; i < versions.size(); ++i)
        if (!withinDeviceLimit(versions[i].racks, QStringLiteral("la version %1").arg(i + 1), error)) return false;
    return r.optObject("info", p.info, infoWhere, readInfo);
}

// The reason lands in the middle of a sentence, so it should start in lower case and carry no
// final full stop. The same goes for unwritable.
QString unreadable(const QString& reason) {
    return QStringLiteral("Fichier illisible : %1.").arg(reason);
}

QString unwritable(const QString& reason) {
    return QStringLiteral("Enregistrement impossible : %1.").arg(reason);
}

} // namespace

namespace {

// "de la fiche produit de l'appareil 1" as the subject of a sentence: "la fiche produit de
// l'appareil 1"; "du modèle 3": "le modèle 3".
QString recordNamed(const Where& where) {
    // Places are worded to follow a noun, with "de" built in. Taking "de " off leaves the article
    // "la" or "l'", while the contracted "du" and "des" have to be turned back into "le" and
    // "les": "des infos du projet" becomes "les infos du projet".
    const QString place = where.toString();
    if (place.startsWith(QStringLiteral("de la ")) || place.startsWith(QStringLiteral("de l'")))
        return place.mid(3);
    if (place.startsWith(QStringLiteral("du "))) return QStringLiteral("le ") + place.mid(3);
    if (place.startsWith(QStringLiteral("des "))) return QStringLiteral("les ") + place.mid(4);
    // A place with no known beginning is used unchanged, and an empty one gets a general name so
    // that the sentence keeps its subject.
    return place.isEmpty() ? QStringLiteral("la fiche produit") : place;
}

} // namespace

// Serves both the sheet inside a device and the models of the user's library; `where` tells the
// messages which of the two it is.
bool readSpec(const Value& o, const Where& where, DeviceSpec& s, QString& error) {
    Reader r(o, where, error);
    if (!(r.text("id", s.id) && r.text("brand", s.brand) && r.text("model", s.model) &&
          r.enumeration("category", s.category) &&
          r.integer("units", s.units, -limits::kUnits, limits::kUnits) && r.real("depthMM", s.depthMM) &&
          r.real("weightKG", s.weightKG) && r.real("powerW", s.powerW) && r.enumeration("face", s.face) &&
          r.list("ports", s.ports,
                 json::recordElement<PortGroup>("du groupe de ports %1", where, readPortGroup)) &&
          r.optList("loueurs", s.loueurs, json::enumElement<Loueur>) &&
          r.optList("checked", s.checked, json::enumElement<Measure>) &&
          r.optText("maxFormat", s.maxFormat) &&
          r.optInteger("holes", s.holes, -limits::kHoles, limits::kHoles) && r.optBoolean("half", s.half)))
        return false;
    // Each group may be within its own limit and the model still have too many ports, hence the
    // sum. Negative counts weigh nothing, so they cannot make room for others: 8, -3 and 4 give
    // 12, not 9.
    qint64 total = 0;
    for (const PortGroup& g : s.ports)
        total += qMax(g.count, 0);
    if (total > limits::kPortsPerModel)
        return json::refuse(error, QStringLiteral("%1 compte %2 ports, au-delà de la limite admise (%3)")
                                       .arg(recordNamed(where))
                                       .arg(total)
                                       .arg(limits::kPortsPerModel));
    return true;
}

bool readRack(const Value& o, const Where& where, Rack& k, QString& error) {
    Reader r(o, where, error);
    // The number of bays goes from 0 to the limit, unlike the heights, which may be negative. This
    // is the same range that Rack's bay functions accept; outside it they leave the rack
    // unchanged.
    if (!(r.uuid("id", k.id) && r.text("name", k.name) &&
          r.integer("units", k.units, -limits::kUnits, limits::kUnits) &&
          r.integer("bays", k.bays, 0, limits::kBays) &&
          r.optList("bayUnits", k.bayUnits, json::integerElement(-limits::kUnits, limits::kUnits)) &&
          r.optList("zones", k.zones, json::recordElement<SynoptiqueZone>("de la zone %1", where, readZone))))
        return false;
    // Cleared first, so that a rack without the field ends up with no positions, even if `k` held
    // some before.
    k.nodePos.reset();
    if (const Value raw = r.optional("nodePos"); !raw.isUndefined()) {
        // The positions are gathered apart and moved in only once the whole field has been read.
        // An empty object still gives a map, which is not the same as no map.
        QMap<QUuid, Point> map;
        if (!readNodePos(raw, r.subject("nodePos"), map, error)) return false;
        k.nodePos = std::move(map);
    }
    // The duplicate checks come last because they need the finished lists. A rack without zones is
    // checked as an empty list, which passes.
    return r.optInteger("synoptiqueRows", k.synoptiqueRows, -limits::kSmallInteger, limits::kSmallInteger) &&
           r.optList("annotations", k.annotations,
                     json::recordElement<RackNote>("de l'annotation %1", where, readNote)) &&
           r.optBoolean("blanks", k.blanks) && r.real("depthMM", k.depthMM) &&
           r.optList("bayDepths", k.bayDepths, json::realElement) &&
           r.list("devices", k.devices, json::recordElement<Device>("de l'appareil %1", where, readDevice)) &&
           r.list("cables", k.cables, json::recordElement<Cable>("du câble %1", where, readCable)) &&
           r.list("groups", k.groups, json::recordElement<DeviceGroup>("du groupe %1", where, readGroup)) &&
           r.text("notes", k.notes) &&
           r.optList("circuits", k.circuits,
                     json::recordElement<Circuit>("du départ %1", where, readCircuit)) &&
           uniqueIds(k.devices, "appareils", where, error) && uniqueIds(k.cables, "câbles", where, error) &&
           uniqueIds(k.zones.value_or(QList<SynoptiqueZone>{}), "zones", where, error);
}

// ---------------------------------------------------------------- writing

namespace {

// A refusal does not stop the writing: the node is returned all the same and only `error` tells.
// The caller must therefore not take a returned node as a sign of success.
std::uint32_t writePortGroup(Document& doc, const PortGroup& g, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.enumeration("signal", g.signal);
    w.enumeration("direction", g.direction);
    w.integer("count", g.count);
    w.text("label", g.label);
    // An optional field is written only when it has a value, so that unset and empty stay
    // different after a round trip. The other write functions keep to this too.
    if (g.rate) w.text("rate", *g.rate);
    return w.node();
}

// Values are stored by name rather than by number, so reordering an enumeration does not change
// what existing files mean.
template <class E>
std::uint32_t enumArray(Document& doc, const QList<E>& list) {
    const std::uint32_t a = doc.array();
    for (E e : list)
        doc.append(a, doc.string(enumName(e)));
    return a;
}

std::uint32_t writePortRef(Document& doc, const PortRef& p, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("device", p.device);
    w.text("port", p.port);
    return w.node();
}

std::uint32_t writeDevice(Document& doc, const Device& d, const Where& where, QString& error) {
    Writer w(doc, where, error);
    const Where specWhere{"de la fiche produit", -1, &where};
    w.uuid("id", d.id);
    // The sheet becomes a node of the same document first, and is then attached to the device by
    // its number.
    w.value("spec", writeSpec(doc, d.spec, specWhere, error));
    w.text("name", d.name);
    w.integer("bay", d.bay);
    w.integer("u", d.u);
    w.boolean("rear", d.rear);
    if (d.groupID) w.uuid("groupID", *d.groupID);
    w.text("ip", d.ip);
    w.text("mask", d.mask);
    w.text("vlan", d.vlan);
    if (d.circuitID) w.uuid("circuitID", *d.circuitID);
    // Colours are stored as plain integers, here and in the groups, zones and notes, while the
    // read functions take them through the colour readers.
    if (d.labelHex) w.integer("labelHex", *d.labelHex);
    if (d.hole) w.integer("hole", *d.hole);
    if (d.side) w.integer("side", *d.side);
    if (d.note) w.text("note", *d.note);
    return w.node();
}

std::uint32_t writeCable(Document& doc, const Cable& c, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("id", c.id);
    // Both ends get the place of the cable itself, so a refusal in one of them names the cable and
    // not the end, unlike in readCable.
    w.value("from", writePortRef(doc, c.from, where, error));
    w.value("to", writePortRef(doc, c.to, where, error));
    if (c.length) w.real("length", *c.length);
    w.text("note", c.note);
    if (c.format) w.text("format", *c.format);
    return w.node();
}

std::uint32_t writeGroup(Document& doc, const DeviceGroup& g, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("id", g.id);
    w.text("name", g.name);
    w.integer("hex", g.hex);
    return w.node();
}

std::uint32_t writeZone(Document& doc, const SynoptiqueZone& z, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("id", z.id);
    w.text("name", z.name);
    w.text("icon", z.icon);
    w.integer("fillHex", z.fillHex);
    w.real("fillOpacity", z.fillOpacity);
    if (z.borderHex) w.integer("borderHex", *z.borderHex);
    w.real("borderWidth", z.borderWidth);
    w.enumeration("border", z.border);
    w.real("radius", z.radius);
    w.real("textSize", z.textSize);
    w.boolean("bold", z.bold);
    w.boolean("uppercase", z.uppercase);
    if (z.textHex) w.integer("textHex", *z.textHex);
    w.enumeration("textPosition", z.textPosition);
    w.real("x", z.x);
    w.real("y", z.y);
    w.real("w", z.w);
    w.real("h", z.h);
    w.boolean("locked", z.locked);
    // The array is filled before it is attached under its name. The identifiers have the same
    // upper-case form as elsewhere in the file.
    const std::uint32_t ids = doc.array();
    for (const QUuid& id : z.deviceIDs)
        doc.append(ids, doc.string(uuidText(id)));
    w.value("deviceIDs", ids);
    w.real("padding", z.padding);
    return w.node();
}

std::uint32_t writeNote(Document& doc, const RackNote& n, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("id", n.id);
    w.enumeration("kind", n.kind);
    w.boolean("rear", n.rear);
    w.text("text", n.text);
    w.integer("hex", n.hex);
    w.real("x", n.x);
    w.real("y", n.y);
    w.real("x2", n.x2);
    w.real("y2", n.y2);
    return w.node();
}

std::uint32_t writeCircuit(Document& doc, const Circuit& c, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("id", c.id);
    w.text("name", c.name);
    w.real("amps", c.amps);
    return w.node();
}

std::uint32_t writeInfo(Document& doc, const ProjectInfo& i, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.text("event", i.event);
    w.text("date", i.date);
    w.text("venue", i.venue);
    w.text("contact", i.contact);
    return w.node();
}

std::uint32_t writeVersion(Document& doc, const Version& v, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("id", v.id);
    w.text("name", v.name);
    w.real("date", v.date);
    // Racks of a version go through the same writeRack as the current ones, so a field added there
    // reaches both.
    w.value("racks", json::writeRecords(doc, v.racks, "du rack %1", where, error, writeRack));
    return w.node();
}

} // namespace

// The order and names of these fields matter beyond reading: LibraryStore::load encodes the models
// again and compares the bytes with its file, so a change here makes it rewrite existing libraries
// at the next start.
std::uint32_t writeSpec(Document& doc, const DeviceSpec& s, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.text("id", s.id);
    w.text("brand", s.brand);
    w.text("model", s.model);
    w.enumeration("category", s.category);
    w.integer("units", s.units);
    w.real("depthMM", s.depthMM);
    w.real("weightKG", s.weightKG);
    w.real("powerW", s.powerW);
    w.enumeration("face", s.face);
    w.value("ports", json::writeRecords(doc, s.ports, "du groupe de ports %1", where, error, writePortGroup));
    if (s.loueurs) w.value("loueurs", enumArray(doc, *s.loueurs));
    if (s.checked) w.value("checked", enumArray(doc, *s.checked));
    if (s.maxFormat) w.text("maxFormat", *s.maxFormat);
    if (s.holes) w.integer("holes", *s.holes);
    // A value of false is written when it was set explicitly; only an unset one is left out.
    if (s.half) w.boolean("half", *s.half);
    return w.node();
}

std::uint32_t writeRack(Document& doc, const Rack& k, const Where& where, QString& error) {
    Writer w(doc, where, error);
    w.uuid("id", k.id);
    w.text("name", k.name);
    w.integer("units", k.units);
    w.integer("bays", k.bays);
    // The list is present only when the bays were stored as different; otherwise "units" alone
    // gives the height. "bayDepths" and "depthMM" work the same way.
    if (k.bayUnits) {
        const std::uint32_t a = doc.array();
        for (int u : *k.bayUnits)
            doc.append(a, doc.integer(u));
        w.value("bayUnits", a);
    }
    if (k.zones)
        w.value("zones", json::writeRecords(doc, *k.zones, "de la zone %1", where, error, writeZone));
    if (k.nodePos) {
        // Positions come out as an object keyed by identifier, even if they were read from the
        // flat list. QMap goes through its keys in sorted order, so equal maps give the same
        // sequence of entries.
        const Subject s{"nodePos", &where};
        const std::uint32_t o = doc.object();
        for (auto it = k.nodePos->begin(); it != k.nodePos->end(); ++it) {
            const std::uint32_t point = doc.array();
            doc.append(point, w.checkedReal(it.value().x, s));
            doc.append(point, w.checkedReal(it.value().y, s));
            // An identifier's text is plain ASCII, so Latin-1 loses nothing. The view passed to
            // insert does not own its characters; the named array keeps them alive during the
            // call.
            const QByteArray key = uuidText(it.key()).toLatin1();
            doc.insert(o, std::string_view(key.constData(), std::size_t(key.size())), point);
        }
        w.value("nodePos", o);
    }
    if (k.synoptiqueRows) w.integer("synoptiqueRows", *k.synoptiqueRows);
    if (k.annotations)
        w.value("annotations",
                json::writeRecords(doc, *k.annotations, "de l'annotation %1", where, error, writeNote));
    if (k.blanks) w.boolean("blanks", *k.blanks);
    w.real("depthMM", k.depthMM);
    if (k.bayDepths) {
        // Names the field for checkedReal, should one of the depths be refused.
        const Subject s{"bayDepths", &where};
        const std::uint32_t a = doc.array();
        for (double d : *k.bayDepths)
            doc.append(a, w.checkedReal(d, s));
        w.value("bayDepths", a);
    }
    w.value("devices", json::writeRecords(doc, k.devices, "de l'appareil %1", where, error, writeDevice));
    w.value("cables", json::writeRecords(doc, k.cables, "du câble %1", where, error, writeCable));
    w.value("groups", json::writeRecords(doc, k.groups, "du groupe %1", where, error, writeGroup));
    w.text("notes", k.notes);
    if (k.circuits)
        w.value("circuits", json::writeRecords(doc, *k.circuits, "du départ %1", where, error, writeCircuit));
    return w.node();
}

// ---------------------------------------------------------------- whole files

Result<json::Document> parseDocument(const QByteArray& bytes) {
    // The parser reports through `parseError`, not through the document it returns, so the kind
    // must be looked at before the document is used.
    json::ParseError parseError;
    json::Document doc = json::Document::parse(bytes, parseError);
    if (parseError.kind != json::ParseError::Kind::none)
        return Result<json::Document>::failure(unreadable(json::describe(parseError)));
    return doc;
}

Result<Project> decodeProject(const QByteArray& bytes) {
    const auto doc = parseDocument(bytes);
    if (!doc) return Result<Project>::failure(doc.error());
    const Value root = doc->root();
    // Valid JSON may also be a list or a bare number. The kind of the root is settled here, before
    // readProject starts asking for fields.
    if (!root.isObject())
        return Result<Project>::failure(
            unreadable(QStringLiteral("le fichier ne contient pas un objet JSON")));
    // The project is filled locally and returned only after a complete read, so a caller does not
    // receive a half-read one.
    Project p;
    QString error;
    if (!readProject(root, p, error)) return Result<Project>::failure(unreadable(error));
    return p;
}

Result<QByteArray> encodeProject(const Project& p, bool indented) {
    QString error;
    Document doc;
    const Where root;
    const Where infoWhere{"des infos du projet"};
    // The fields of the project sit directly in the root object, so this writer's node becomes the
    // root once the rest has been attached.
    Writer w(doc, root, error);
    if (p.uid) w.uuid("uid", *p.uid);
    if (p.formatVersion) w.integer("formatVersion", *p.formatVersion);
    w.value("racks", json::writeRecords(doc, p.racks, "du rack %1", root, error, writeRack));
    if (p.versions)
        w.value("versions",
                json::writeRecords(doc, *p.versions, "de la version %1", root, error, writeVersion));
    if (p.info) w.value("info", writeInfo(doc, *p.info, infoWhere, error));
    // This single test covers the whole tree, since each write function above was given the same
    // `error`. It comes before write, so a refused project yields no bytes at all.
    if (!error.isEmpty()) return Result<QByteArray>::failure(unwritable(error));
    doc.setRoot(w.node());
    return doc.write(indented);
}

Result<QList<DeviceSpec>> decodeSpecList(const QByteArray& bytes) {
    const auto doc = parseDocument(bytes);
    if (!doc) return Result<QList<DeviceSpec>>::failure(doc.error());
    const Value root = doc->root();
    // The Subject keeps a pointer to this text, so the string has to live as long as the loop that
    // makes element names from it.
    const QString listText = QStringLiteral("la liste des modèles");
    const Subject s{{}, nullptr, -1, &listText};
    QString error;
    if (!json::expectArray(root, s, error)) return Result<QList<DeviceSpec>>::failure(unreadable(error));
    QList<DeviceSpec> specs;
    specs.reserve(root.size());
    for (std::uint32_t i = 0; i < root.size(); ++i) {
        const Where where{"du modèle %1", int(i)};
        DeviceSpec spec;
        // Each element must be an object before its fields are read. One refused model refuses the
        // list: LibraryStore::load then keeps none of the models and leaves the file to be set
        // aside.
        if (!json::expectObject(root.at(i), s.elementAt(int(i)), error) ||
            !readSpec(root.at(i), where, spec, error))
            return Result<QList<DeviceSpec>>::failure(unreadable(error));
        specs.append(std::move(spec));
    }
    return specs;
}

Result<QByteArray> encodeSpecList(const QList<DeviceSpec>& specs, bool indented) {
    QString error;
    Document doc;
    const Where root;
    // Here the root is the array itself, with no object around it, which is what decodeSpecList
    // expects.
    doc.setRoot(json::writeRecords(doc, specs, "du modèle %1", root, error, writeSpec));
    if (!error.isEmpty()) return Result<QByteArray>::failure(unwritable(error));
    return doc.write(indented);
}

} // namespace zr
