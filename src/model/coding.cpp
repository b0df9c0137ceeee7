#include "model/coding.h"

#include "model/jsonio.h"
#include "model/limits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace zr {

using json::Reader;
using json::Writer;

// ---------------------------------------------------------------- identifiers

std::optional<QUuid> parseUuid(QStringView text) {
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-')) return std::nullopt;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                     (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// ---------------------------------------------------------------- reading

QString ordinal(const char* what, int index, const QString& parent) {
    return json::nested(QString::fromUtf8(what).arg(index + 1), parent);
}

bool readPortGroup(const QJsonObject& o, const QString& where, PortGroup& g, QString& error) {
    Reader r(o, where, error);
    return r.enumeration("signal", g.signal) && r.enumeration("direction", g.direction) &&
           r.integer("count", g.count, -limits::kPortsPerGroup, limits::kPortsPerGroup) &&
           r.text("label", g.label) && r.optText("rate", g.rate);
}

bool readSpec(const QJsonObject& o, const QString& where, DeviceSpec& s, QString& error) {
    Reader r(o, where, error);
    int groupIndex = 0;
    auto group = [&](const QJsonValue& v, const QString& subject, PortGroup& g, QString& e) {
        QJsonObject go;
        const QString w = ordinal("du groupe de ports %1", groupIndex++, where);
        return json::readObject(v, subject, go, e) && readPortGroup(go, w, g, e);
    };
    if (!(r.text("id", s.id) && r.text("brand", s.brand) && r.text("model", s.model) &&
          r.enumeration("category", s.category) &&
          r.integer("units", s.units, -limits::kUnits, limits::kUnits) && r.real("depthMM", s.depthMM) &&
          r.real("weightKG", s.weightKG) && r.real("powerW", s.powerW) && r.enumeration("face", s.face) &&
          r.list("ports", s.ports, group) && r.optList("loueurs", s.loueurs, json::enumElement<Loueur>()) &&
          r.optList("checked", s.checked, json::enumElement<Measure>()) &&
          r.optText("maxFormat", s.maxFormat) &&
          r.optInteger("holes", s.holes, -limits::kHoles, limits::kHoles) && r.optBoolean("half", s.half)))
        return false;
    qint64 total = 0;
    for (const PortGroup& g : s.ports)
        total += qMax(g.count, 0);
    if (total > limits::kPortsPerModel) {
        error = QStringLiteral("la fiche produit %1 compte %2 ports, au-delà de la limite admise (%3)")
                    .arg(where)
                    .arg(total)
                    .arg(limits::kPortsPerModel);
        return false;
    }
    return true;
}

bool readPortRef(const QJsonObject& o, const QString& where, PortRef& p, QString& error) {
    Reader r(o, where, error);
    return r.uuid("device", p.device) && r.text("port", p.port);
}

bool readDevice(const QJsonObject& o, const QString& where, Device& d, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", d.id) &&
           r.object("spec", d.spec, json::nested(QStringLiteral("de la fiche produit"), where), readSpec) &&
           r.text("name", d.name) && r.integer("bay", d.bay, -limits::kBays, limits::kBays) &&
           r.integer("u", d.u, -limits::kUnits, limits::kUnits) && r.boolean("rear", d.rear) &&
           r.optUuid("groupID", d.groupID) && r.text("ip", d.ip) && r.text("mask", d.mask) &&
           r.text("vlan", d.vlan) && r.optUuid("circuitID", d.circuitID) &&
           r.optColour("labelHex", d.labelHex) &&
           r.optInteger("hole", d.hole, -limits::kHoles, limits::kHoles) && r.optInteger("side", d.side) &&
           r.optText("note", d.note);
}

bool readCable(const QJsonObject& o, const QString& where, Cable& c, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", c.id) &&
           r.object("from", c.from, json::nested(QStringLiteral("de l'extrémité « from »"), where),
                    readPortRef) &&
           r.object("to", c.to, json::nested(QStringLiteral("de l'extrémité « to »"), where), readPortRef) &&
           r.optReal("length", c.length) && r.text("note", c.note) && r.optText("format", c.format);
}

bool readGroup(const QJsonObject& o, const QString& where, DeviceGroup& g, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", g.id) && r.text("name", g.name) && r.colour("hex", g.hex);
}

bool readZone(const QJsonObject& o, const QString& where, SynoptiqueZone& z, QString& error) {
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

bool readNote(const QJsonObject& o, const QString& where, RackNote& n, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", n.id) && r.enumeration("kind", n.kind) && r.boolean("rear", n.rear) &&
           r.text("text", n.text) && r.colour("hex", n.hex) && r.real("x", n.x) && r.real("y", n.y) &&
           r.real("x2", n.x2) && r.real("y2", n.y2);
}

bool readCircuit(const QJsonObject& o, const QString& where, Circuit& c, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", c.id) && r.text("name", c.name) && r.real("amps", c.amps);
}

bool readInfo(const QJsonObject& o, const QString& where, ProjectInfo& i, QString& error) {
    Reader r(o, where, error);
    return r.text("event", i.event) && r.text("date", i.date) && r.text("venue", i.venue) &&
           r.text("contact", i.contact);
}

bool readPoint(const QJsonValue& v, const QString& subject, Point& p, QString& error) {
    QJsonArray a;
    if (!json::readArray(v, subject, a, error)) return false;
    if (a.size() != 2) {
        if (error.isEmpty()) error = QStringLiteral("%1 n'est pas un point [x, y]").arg(subject);
        return false;
    }
    return json::readReal(a.at(0), subject, p.x, error) && json::readReal(a.at(1), subject, p.y, error);
}

// Box positions: an object keyed by device identifier, or a flat list alternating identifier and point.
bool readNodePos(const QJsonValue& v, const QString& subject, QMap<QUuid, Point>& out, QString& error) {
    out.clear();
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString keySubject =
                QStringLiteral("la clé « %1 » du %2").arg(it.key().left(40), subject.mid(3));
            const auto id = parseUuid(it.key());
            if (!id) {
                error = QStringLiteral("%1 n'est pas un identifiant valide").arg(keySubject);
                return false;
            }
            Point p;
            if (!readPoint(it.value(), QStringLiteral("la position de %1").arg(keySubject.mid(3)), p, error))
                return false;
            out.insert(*id, p);
        }
        return true;
    }
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        if (a.size() % 2 != 0) {
            error = QStringLiteral("%1 n'alterne pas identifiants et positions").arg(subject);
            return false;
        }
        for (qsizetype i = 0; i < a.size(); i += 2) {
            QUuid id;
            Point p;
            if (!json::readUuid(a.at(i), json::elementSubject(int(i), subject), id, error) ||
                !readPoint(a.at(i + 1), json::elementSubject(int(i + 1), subject), p, error))
                return false;
            out.insert(id, p);
        }
        return true;
    }
    error = QStringLiteral("%1 n'est ni un objet ni une liste").arg(subject);
    return false;
}

template <class T, class F>
auto indexed(const char* what, const QString& parent, F record) {
    auto index = std::make_shared<int>(0);
    return
        [what, parent, record, index](const QJsonValue& v, const QString& subject, T& out, QString& error) {
            QJsonObject o;
            const QString where = ordinal(what, (*index)++, parent);
            return json::readObject(v, subject, o, error) && record(o, where, out, error);
        };
}

bool readRackRecord(const QJsonObject& o, const QString& where, Rack& k, QString& error) {
    Reader r(o, where, error);
    if (!(r.uuid("id", k.id) && r.text("name", k.name) &&
          r.integer("units", k.units, -limits::kUnits, limits::kUnits) &&
          r.integer("bays", k.bays, 0, limits::kBays) &&
          r.optList("bayUnits", k.bayUnits, json::integerElement(-limits::kUnits, limits::kUnits)) &&
          r.optList("zones", k.zones, indexed<SynoptiqueZone>("de la zone %1", where, readZone))))
        return false;
    k.nodePos.reset();
    if (const auto raw = r.optRaw("nodePos")) {
        QMap<QUuid, Point> map;
        if (!readNodePos(*raw, json::fieldSubject(QStringLiteral("nodePos"), where), map, error))
            return false;
        k.nodePos = std::move(map);
    }
    return r.optInteger("synoptiqueRows", k.synoptiqueRows, -limits::kSmallInteger, limits::kSmallInteger) &&
           r.optList("annotations", k.annotations,
                     indexed<RackNote>("de l'annotation %1", where, readNote)) &&
           r.optBoolean("blanks", k.blanks) && r.real("depthMM", k.depthMM) &&
           r.optList("bayDepths", k.bayDepths, json::realElement) &&
           r.list("devices", k.devices, indexed<Device>("de l'appareil %1", where, readDevice)) &&
           r.list("cables", k.cables, indexed<Cable>("du câble %1", where, readCable)) &&
           r.list("groups", k.groups, indexed<DeviceGroup>("du groupe %1", where, readGroup)) &&
           r.text("notes", k.notes) &&
           r.optList("circuits", k.circuits, indexed<Circuit>("du départ %1", where, readCircuit));
}

bool readVersion(const QJsonObject& o, const QString& where, Version& v, QString& error) {
    Reader r(o, where, error);
    return r.uuid("id", v.id) && r.text("name", v.name) && r.real("date", v.date) &&
           r.list("racks", v.racks, indexed<Rack>("du rack %1", where, readRackRecord));
}

bool readProject(const QJsonObject& o, Project& p, QString& error) {
    Reader r(o, QString(), error);
    return r.optUuid("uid", p.uid) && r.optInteger("formatVersion", p.formatVersion) &&
           r.list("racks", p.racks, indexed<Rack>("du rack %1", QString(), readRackRecord)) &&
           r.optList("versions", p.versions, indexed<Version>("de la version %1", QString(), readVersion)) &&
           r.optObject("info", p.info, QStringLiteral("des infos du projet"), readInfo);
}

QString parseErrorText(const QJsonParseError& e) {
    switch (e.error) {
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("un objet n'est pas refermé");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("il manque « : » après un nom de champ");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("une liste n'est pas refermée");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("il manque une virgule entre deux valeurs");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("une valeur n'est pas du JSON valide");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("le texte s'arrête au milieu d'un nombre");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("un nombre est mal écrit");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("une séquence d'échappement est invalide");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("un texte n'est pas de l'UTF-8 valide");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("un texte n'est pas refermé");
    case QJsonParseError::MissingObject:
        return QStringLiteral("le document ne contient pas d'objet");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("le document est trop profondément imbriqué");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("le document est trop volumineux");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("du texte suit la fin du document");
    case QJsonParseError::NoError:
        break;
    }
    return QStringLiteral("le document n'est pas du JSON valide");
}

QString unreadable(const QString& reason) {
    return QStringLiteral("Fichier illisible : %1.").arg(reason);
}

// ---------------------------------------------------------------- writing

QJsonObject writePortGroup(const PortGroup& g) {
    QJsonObject o;
    o.insert(QStringLiteral("signal"), enumName(g.signal));
    o.insert(QStringLiteral("direction"), enumName(g.direction));
    o.insert(QStringLiteral("count"), g.count);
    o.insert(QStringLiteral("label"), g.label);
    if (g.rate) o.insert(QStringLiteral("rate"), *g.rate);
    return o;
}

template <class E>
QJsonArray enumArray(const QList<E>& list) {
    QJsonArray a;
    for (E e : list)
        a.append(enumName(e));
    return a;
}

QJsonObject writeSpec(const DeviceSpec& s, const QString& where, QString& error) {
    Writer w(where, error);
    w.text("id", s.id);
    w.text("brand", s.brand);
    w.text("model", s.model);
    w.enumeration("category", s.category);
    w.integer("units", s.units);
    w.real("depthMM", s.depthMM);
    w.real("weightKG", s.weightKG);
    w.real("powerW", s.powerW);
    w.enumeration("face", s.face);
    QJsonArray ports;
    for (const PortGroup& g : s.ports)
        ports.append(writePortGroup(g));
    w.value("ports", ports);
    if (s.loueurs) w.value("loueurs", enumArray(*s.loueurs));
    if (s.checked) w.value("checked", enumArray(*s.checked));
    if (s.maxFormat) w.text("maxFormat", *s.maxFormat);
    if (s.holes) w.integer("holes", *s.holes);
    if (s.half) w.boolean("half", *s.half);
    return w.object();
}

QJsonObject writePortRef(const PortRef& p) {
    QJsonObject o;
    o.insert(QStringLiteral("device"), uuidText(p.device));
    o.insert(QStringLiteral("port"), p.port);
    return o;
}

QJsonObject writeDevice(const Device& d, const QString& where, QString& error) {
    Writer w(where, error);
    w.uuid("id", d.id);
    w.value("spec", writeSpec(d.spec, json::nested(QStringLiteral("de la fiche produit"), where), error));
    w.text("name", d.name);
    w.integer("bay", d.bay);
    w.integer("u", d.u);
    w.boolean("rear", d.rear);
    if (d.groupID) w.uuid("groupID", *d.groupID);
    w.text("ip", d.ip);
    w.text("mask", d.mask);
    w.text("vlan", d.vlan);
    if (d.circuitID) w.uuid("circuitID", *d.circuitID);
    if (d.labelHex) w.integer("labelHex", *d.labelHex);
    if (d.hole) w.integer("hole", *d.hole);
    if (d.side) w.integer("side", *d.side);
    if (d.note) w.text("note", *d.note);
    return w.object();
}

QJsonObject writeCable(const Cable& c, const QString& where, QString& error) {
    Writer w(where, error);
    w.uuid("id", c.id);
    w.value("from", writePortRef(c.from));
    w.value("to", writePortRef(c.to));
    if (c.length) w.real("length", *c.length);
    w.text("note", c.note);
    if (c.format) w.text("format", *c.format);
    return w.object();
}

QJsonObject writeGroup(const DeviceGroup& g) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), uuidText(g.id));
    o.insert(QStringLiteral("name"), g.name);
    o.insert(QStringLiteral("hex"), qint64(g.hex));
    return o;
}

QJsonObject writeZone(const SynoptiqueZone& z, const QString& where, QString& error) {
    Writer w(where, error);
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
    QJsonArray ids;
    for (const QUuid& id : z.deviceIDs)
        ids.append(uuidText(id));
    w.value("deviceIDs", ids);
    w.real("padding", z.padding);
    return w.object();
}

QJsonObject writeNote(const RackNote& n, const QString& where, QString& error) {
    Writer w(where, error);
    w.uuid("id", n.id);
    w.enumeration("kind", n.kind);
    w.boolean("rear", n.rear);
    w.text("text", n.text);
    w.integer("hex", n.hex);
    w.real("x", n.x);
    w.real("y", n.y);
    w.real("x2", n.x2);
    w.real("y2", n.y2);
    return w.object();
}

QJsonObject writeCircuit(const Circuit& c, const QString& where, QString& error) {
    Writer w(where, error);
    w.uuid("id", c.id);
    w.text("name", c.name);
    w.real("amps", c.amps);
    return w.object();
}

QJsonObject writeInfo(const ProjectInfo& i) {
    QJsonObject o;
    o.insert(QStringLiteral("event"), i.event);
    o.insert(QStringLiteral("date"), i.date);
    o.insert(QStringLiteral("venue"), i.venue);
    o.insert(QStringLiteral("contact"), i.contact);
    return o;
}

template <class T, class F>
QJsonArray writeList(const QList<T>& list, const char* what, const QString& parent, QString& error, F write) {
    QJsonArray a;
    for (qsizetype i = 0; i < list.size(); ++i)
        a.append(write(list[i], ordinal(what, int(i), parent), error));
    return a;
}

QJsonObject writeRack(const Rack& k, const QString& where, QString& error) {
    Writer w(where, error);
    w.uuid("id", k.id);
    w.text("name", k.name);
    w.integer("units", k.units);
    w.integer("bays", k.bays);
    if (k.bayUnits) {
        QJsonArray a;
        for (int u : *k.bayUnits)
            a.append(u);
        w.value("bayUnits", a);
    }
    if (k.zones) w.value("zones", writeList(*k.zones, "de la zone %1", where, error, writeZone));
    if (k.nodePos) {
        QJsonObject o;
        const QString subject = json::fieldSubject(QStringLiteral("nodePos"), where);
        for (auto it = k.nodePos->begin(); it != k.nodePos->end(); ++it)
            o.insert(uuidText(it.key()),
                     QJsonArray{w.checkedReal(it.value().x, subject), w.checkedReal(it.value().y, subject)});
        w.value("nodePos", o);
    }
    if (k.synoptiqueRows) w.integer("synoptiqueRows", *k.synoptiqueRows);
    if (k.annotations)
        w.value("annotations", writeList(*k.annotations, "de l'annotation %1", where, error, writeNote));
    if (k.blanks) w.boolean("blanks", *k.blanks);
    w.real("depthMM", k.depthMM);
    if (k.bayDepths) {
        QJsonArray a;
        const QString subject = json::fieldSubject(QStringLiteral("bayDepths"), where);
        for (double d : *k.bayDepths)
            a.append(w.checkedReal(d, subject));
        w.value("bayDepths", a);
    }
    w.value("devices", writeList(k.devices, "de l'appareil %1", where, error, writeDevice));
    w.value("cables", writeList(k.cables, "du câble %1", where, error, writeCable));
    QJsonArray groups;
    for (const DeviceGroup& g : k.groups)
        groups.append(writeGroup(g));
    w.value("groups", groups);
    w.text("notes", k.notes);
    if (k.circuits) w.value("circuits", writeList(*k.circuits, "du départ %1", where, error, writeCircuit));
    return w.object();
}

QJsonObject writeVersion(const Version& v, const QString& where, QString& error) {
    Writer w(where, error);
    w.uuid("id", v.id);
    w.text("name", v.name);
    w.real("date", v.date);
    w.value("racks", writeList(v.racks, "du rack %1", where, error, writeRack));
    return w.object();
}

QString unwritable(const QString& reason) {
    return QStringLiteral("Enregistrement impossible : %1.").arg(reason);
}

} // namespace

// ---------------------------------------------------------------- public entry points

Result<Project> decodeProject(const QByteArray& bytes) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Result<Project>::failure(unreadable(
            QStringLiteral("%1 (position %2)").arg(parseErrorText(parseError)).arg(parseError.offset)));
    if (!doc.isObject())
        return Result<Project>::failure(
            unreadable(QStringLiteral("le fichier ne contient pas un objet JSON")));
    Project p;
    QString error;
    if (!readProject(doc.object(), p, error)) return Result<Project>::failure(unreadable(error));
    return p;
}

Result<QByteArray> encodeProject(const Project& p, bool indented) {
    QString error;
    Writer w(QString(), error);
    if (p.uid) w.uuid("uid", *p.uid);
    if (p.formatVersion) w.integer("formatVersion", *p.formatVersion);
    w.value("racks", writeList(p.racks, "du rack %1", QString(), error, writeRack));
    if (p.versions)
        w.value("versions", writeList(*p.versions, "de la version %1", QString(), error, writeVersion));
    if (p.info) w.value("info", writeInfo(*p.info));
    if (!error.isEmpty()) return Result<QByteArray>::failure(unwritable(error));
    return QJsonDocument(w.object()).toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact);
}

Result<QJsonObject> encodeSpec(const DeviceSpec& spec) {
    QString error;
    QJsonObject o = writeSpec(spec, QStringLiteral("du modèle « %1 »").arg(spec.model), error);
    if (!error.isEmpty()) return Result<QJsonObject>::failure(unwritable(error));
    return o;
}

Result<DeviceSpec> decodeSpec(const QJsonValue& value, const QString& where) {
    QString error;
    QJsonObject o;
    DeviceSpec s;
    const QString w = where.isEmpty() ? QStringLiteral("du modèle") : where;
    if (!json::readObject(value, QStringLiteral("le modèle %1").arg(w), o, error) ||
        !readSpec(o, w, s, error))
        return Result<DeviceSpec>::failure(error);
    return s;
}

Result<QJsonObject> encodeRack(const Rack& rack) {
    QString error;
    QJsonObject o = writeRack(rack, QStringLiteral("du rack « %1 »").arg(rack.name), error);
    if (!error.isEmpty()) return Result<QJsonObject>::failure(unwritable(error));
    return o;
}

Result<Rack> decodeRack(const QJsonValue& value, const QString& where) {
    QString error;
    QJsonObject o;
    Rack k;
    const QString w = where.isEmpty() ? QStringLiteral("du rack") : where;
    if (!json::readObject(value, QStringLiteral("le rack %1").arg(w), o, error) ||
        !readRackRecord(o, w, k, error))
        return Result<Rack>::failure(error);
    return k;
}

} // namespace zr
