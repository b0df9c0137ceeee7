/*
 * Turns a rack into a named shape and a shape back into the bays of a rack, and keeps the user's
 * own shapes in a JSON file. `problem` must be asked before `apply`, which looks at no device.
 * Decoding checks the form of a file but not whether a rack can have its heights and depths; that
 * is judged only when a format is about to be applied. The store changes its list in memory,
 * rewrites the whole file, then signals. A failed read or decode leaves a flag in the file object,
 * and the next write then preserves the old file before replacing it.
 */
#include "app/rackformats.h"

#include "app/app.h"
#include "app/fileread.h"
#include "app/filewrite.h"
#include "model/limits.h"
#include "model/numbers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zr {

// ---------------------------------------------------------------- the record

RackFormat RackFormat::fromRack(const Rack& rack, const QString& name) {
    RackFormat format;
    format.name = name;
    // One height and one depth are appended per bay, so both lists end up with the same length, as
    // `unusable` later demands.
    for (int bay = 0; bay < rack.bays; ++bay) {
        format.bayUnits.append(rack.unitsOf(bay));
        format.bayDepths.append(rack.depthOf(bay));
    }
    return format;
}

namespace {

// Joins the values of all bays into one text with a single unit at the end. Equal values collapse
// to one: heights {12, 12} give "12 U", while {10, 16} give "10 + 16 U". An empty list gives "0"
// and the unit, which also keeps `first()` from being called on nothing.
template <class T, class F>
QString piece(const QList<T>& values, const QString& separator, const QString& unit, F text) {
    if (values.isEmpty()) return QStringLiteral("0") + unit;
    const bool same =
        std::all_of(values.cbegin(), values.cend(), [&](const T& v) { return v == values.first(); });
    if (same) return text(values.first()) + unit;
    QStringList texts;
    for (const T& v : values)
        texts.append(text(v));
    return texts.join(separator) + unit;
}

} // namespace

QString RackFormat::summary() const {
    // The heights alone decide the number of bays; a depth list of another length does not change
    // it.
    const qsizetype n = bayUnits.size();
    const QString bays = n == 1 ? QStringLiteral("1 baie") : QString::number(n) + QStringLiteral(" baies");
    const QString heights = piece(bayUnits, QStringLiteral(" + "), QStringLiteral(" U"),
                                  [](int u) { return QString::number(u); });
    const QString depths = piece(bayDepths, QStringLiteral(" / "), QStringLiteral(" mm"),
                                 [](double d) { return QString::number(truncatedInteger(d)); });
    return bays + QStringLiteral(" · ") + heights + QStringLiteral(" · ") + depths;
}

const QList<RackFormat>& RackFormat::builtin() {
    // Built once, on the first call, and shared by every caller afterwards.
    static const QList<RackFormat> formats = [] {
        struct Row {
            const char* name;
            QList<int> units;
            QList<double> depths;
        };
        const Row rows[] = {
            {"Flight case 8 U", {8}, {450}},
            {"Flight case 12 U", {12}, {600}},
            {"Flight case 16 U", {16}, {600}},
            {"Flight case 12 U profond", {12}, {800}},
            {"Double flight case 12 U", {12, 12}, {600, 600}},
            {"Baie 24 U", {24}, {800}},
            {"Baie 42 U", {42}, {1000}},
        };
        QList<RackFormat> out;
        int position = 1;
        for (const Row& row : rows) {
            // The identifier comes from the row's position, padded to two digits: the first row
            // ends in 01, the seventh in 07. Inserting, removing or reordering rows would give
            // existing formats other identifiers; a new row belongs at the end.
            const QString id = QStringLiteral("00000000-0000-0000-0000-0000000000%1")
                                   .arg(position++, 2, 10, QLatin1Char('0'));
            out.append(RackFormat{QUuid::fromString(id), QString::fromUtf8(row.name), row.units, row.depths});
        }
        return out;
    }();
    return formats;
}

// ---------------------------------------------------------------- check and application

namespace {

// A format read from the file is taken as it stands; one that gives no bay, too many, fewer depths
// than heights or heights and depths that no rack can have would leave the rack without bays or
// make the project unreadable once saved.
std::optional<QString> unusable(const RackFormat& f) {
    const QString name = f.name;
    if (f.bayUnits.isEmpty()) return QStringLiteral("Le format « %1 » n'a aucune baie.").arg(name);
    if (f.bayUnits.size() > limits::kBays)
        return QStringLiteral("Le format « %1 » a %2 baies, un rack n'en a pas plus de %3.")
            .arg(name)
            .arg(f.bayUnits.size())
            .arg(limits::kBays);
    // Checked before the loop, which reads a depth at every index of the heights. Surplus depths
    // are tolerated and never looked at.
    if (f.bayDepths.size() < f.bayUnits.size())
        return QStringLiteral("Le format « %1 » ne donne pas la profondeur de chaque baie.").arg(name);
    for (qsizetype i = 0; i < f.bayUnits.size(); ++i) {
        if (f.bayUnits[i] < 1 || f.bayUnits[i] > limits::kUnits)
            return QStringLiteral("La baie %1 du format « %2 » a une hauteur de %3 U, il faut de 1 à %4 U.")
                .arg(i + 1)
                .arg(name)
                .arg(f.bayUnits[i])
                .arg(limits::kUnits);
        // The finiteness test is needed besides the sign: infinity is greater than 0 and would
        // otherwise pass.
        if (!(std::isfinite(f.bayDepths[i]) && f.bayDepths[i] > 0))
            return QStringLiteral("La baie %1 du format « %2 » n'a pas une profondeur positive.")
                .arg(i + 1)
                .arg(name);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> problem(const Rack& rack, const RackFormat& applying) {
    // Comes first because the loop below relies on it: the format then has at least one bay, and
    // each height it compares with is within the limits.
    if (auto refusal = unusable(applying)) return refusal;
    const qsizetype bayCount = applying.bayUnits.size();
    for (const Device& d : rack.devices) {
        // Bays count from 0 here and from 1 in the message: with a format of one bay, a device in
        // bay 1 is reported in "La baie 2". The sum is made in 64 bits so that the largest bay
        // number cannot overflow.
        if (d.bay >= bayCount)
            return QStringLiteral("La baie %1 contient « %2 » : videz-la d'abord.")
                .arg(qint64(d.bay) + 1)
                .arg(d.name);
        // A device of a bay that does not exist stays where it is; the format changes nothing for it.
        if (d.bay < 0) continue;
        // Positions are in thirds of a U, counted from 0, so the division gives the zero-based U
        // that the device's top lies in. In a bay of 12 U, an end of 35 gives 11 and fits; an end
        // of 36 gives 12 and is refused, reported as U13.
        const qint64 top = d.end();
        const qint64 height = applying.bayUnits[d.bay];
        if (top / 3 < height) continue;
        return QStringLiteral("« %1 » monte jusqu'au U%2 de la baie %3, le format n'a que %4 U.")
            .arg(d.name)
            .arg(top / 3 + 1)
            .arg(qint64(d.bay) + 1)
            .arg(height);
    }
    return std::nullopt;
}

// A format with too many bays leaves the rack untouched, which also keeps the narrowing to int
// exact. The bay count is set first because heights and depths are then given by bay index. A bay
// without a depth entry gets no `setDepth` call.
void apply(Rack& rack, const RackFormat& format) {
    const qsizetype n = format.bayUnits.size();
    if (n > limits::kBays) return;
    rack.setBayCount(int(n));
    for (int i = 0; i < int(n); ++i) {
        rack.setUnits(format.bayUnits[i], i);
        if (i < format.bayDepths.size()) rack.setDepth(format.bayDepths[i], i);
    }
}

// ---------------------------------------------------------------- file form

namespace {

// Stops at the first key that fails, with the reason in `error`; `f` may then be half filled and
// must be dropped. Heights may be any int, even 0 or negative: such a format loads and is refused
// by `unusable` when it is applied.
bool readFormat(const json::Value& o, const json::Where& where, RackFormat& f, QString& error) {
    json::Reader r(o, where, error);
    return r.uuid("id", f.id) && r.text("name", f.name) &&
           r.list("bayUnits", f.bayUnits,
                  json::integerElement(std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) &&
           r.list("bayDepths", f.bayDepths, json::realElement);
}

std::uint32_t writeFormat(json::Document& doc, const RackFormat& f, const json::Where& where,
                          QString& error) {
    json::Writer w(doc, where, error);
    w.uuid("id", f.id);
    w.text("name", f.name);
    const std::uint32_t units = doc.array();
    for (int u : f.bayUnits)
        doc.append(units, doc.integer(u));
    w.value("bayUnits", units);
    // Lets an error about a depth name the key and the format it belongs to, since the array's
    // elements are written outside the writer's own keyed calls.
    const json::Subject depthsSubject{"bayDepths", &where};
    const std::uint32_t depths = doc.array();
    for (double d : f.bayDepths)
        doc.append(depths, w.checkedReal(d, depthsSubject));
    w.value("bayDepths", depths);
    return w.node();
}

} // namespace

Result<QList<RackFormat>> decodeRackFormats(const QByteArray& bytes) {
    using R = Result<QList<RackFormat>>;
    const auto doc = parseDocument(bytes);
    if (!doc) return R::failure(doc.error());
    const json::Value root = doc->root();
    // Must outlive `s`, which keeps only a pointer to it.
    const QString listText = QStringLiteral("la liste des formats");
    const json::Subject s{{}, nullptr, -1, &listText};
    QString error;
    QList<RackFormat> formats;
    if (json::expectArray(root, s, error)) {
        formats.reserve(root.size());
        // One bad format fails the whole list: the loop ends at the first error and the formats
        // already read are discarded, so a caller never takes a partial list for the full one.
        for (std::uint32_t i = 0; i < root.size() && error.isEmpty(); ++i) {
            const json::Where where{"du format %1", int(i)};
            RackFormat f;
            if (json::expectObject(root.at(i), s.elementAt(int(i)), error) &&
                readFormat(root.at(i), where, f, error))
                formats.append(std::move(f));
        }
    }
    if (!error.isEmpty()) return R::failure(QStringLiteral("Fichier illisible : %1.").arg(error));
    return formats;
}

Result<QByteArray> encodeRackFormats(const QList<RackFormat>& formats) {
    QString error;
    json::Document doc;
    const json::Where root;
    doc.setRoot(json::writeRecords(doc, formats, "du format %1", root, error, writeFormat));
    // Tested once the whole document is built; after an error no bytes are returned, so nothing
    // incomplete can reach the disk.
    if (!error.isEmpty())
        return Result<QByteArray>::failure(QStringLiteral("Enregistrement impossible : %1.").arg(error));
    return doc.write(false);
}

// ---------------------------------------------------------------- the file of a user list

std::optional<QByteArray> UserListFile::read() {
    QFile file(m_path);
    // No file and an unreadable file both return nothing, but only the second sets the flag: a
    // missing file leaves nothing to preserve.
    if (!file.exists()) return std::nullopt;
    FileBytes whole;
    if (file.open(QIODevice::ReadOnly)) whole = readWholeFile(file);
    // `isOpen` is tested as well because `whole` is still in its default state when the file did
    // not open.
    if (!file.isOpen() || !whole.ok()) {
        m_keepAside = true;
        return std::nullopt;
    }
    return std::move(whole.bytes);
}

// True means that the next write may replace the file: it is gone, renamed, or copied under the
// new name.
bool UserListFile::setAside() {
    if (!QFile::exists(m_path)) return true; // gone meanwhile: nothing left to keep
    const QFileInfo info(m_path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    const QString stem = info.completeBaseName() + QStringLiteral(" illisible ") + stamp;
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = info.dir().filePath(stem + suffix);
    // Two files set aside within the same second would share a name; the later one gets " 2", then
    // " 3", before the suffix.
    for (int n = 2; QFile::exists(target); ++n)
        target = info.dir().filePath(stem + QStringLiteral(" %1").arg(n) + suffix);
    if (QFile::rename(m_path, target)) return true;
    // A file that cannot be moved is kept by a copy of its bytes.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // `readAll` can return part of the data after an error, so the error state is checked before
    // the copy is made. `writeFileSafely` returns a message on failure and nothing on success,
    // hence the negation.
    return file.error() == QFileDevice::NoError && !writeFileSafely(target, bytes);
}

std::optional<QString> UserListFile::write(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_keepAside) {
        if (!setAside())
            return QStringLiteral("Le fichier illisible « %1 » n'a pas pu être mis de côté ; il n'est pas "
                                  "remplacé.")
                .arg(QFileInfo(m_path).fileName());
        // Cleared only once the old file is preserved: after a failure the next write tries again,
        // and after a success later writes replace the file directly.
        m_keepAside = false;
    }
    return writeFileSafely(m_path, bytes);
}

// ---------------------------------------------------------------- the store

RackFormatStore::RackFormatStore(const QString& path, QObject* parent) : QObject(parent), m_file(path) {
    // Without usable bytes the list starts empty and the file is left alone; `read` has already
    // set the flag if the file was there but unreadable.
    const std::optional<QByteArray> bytes = m_file.read();
    if (!bytes) return;
    auto decoded = decodeRackFormats(*bytes);
    if (!decoded) {
        m_file.markUnreadable();
        return;
    }
    m_user = std::move(decoded).value();
    // Writes the list back at once in the encoder's form. No signal is needed, since nothing can
    // be connected to the store yet.
    save();
}

RackFormatStore& RackFormatStore::shared() {
    // Lives for the whole process; never destroyed, so that no view outlives it.
    static RackFormatStore* store = new RackFormatStore(defaultPath());
    return *store;
}

QString RackFormatStore::defaultPath() {
    return QDir(supportFolderPath()).filePath(QStringLiteral("formats-rack.json"));
}

void RackFormatStore::add(const RackFormat& format) {
    // Only the user's list is searched, so a format may bear the name of a built-in one. A
    // replaced format loses its place and its identifier: the new one goes to the end with its
    // own.
    m_user.removeIf([&](const RackFormat& f) { return f.name == format.name; });
    m_user.append(format);
    save();
    emit changed();
}

void RackFormatStore::remove(const QUuid& id) {
    m_user.removeIf([&](const RackFormat& f) { return f.id == id; });
    save();
    // Emitted after the list is updated, so that slots reading `user()` see the new state; it is
    // also emitted when no format had that identifier.
    emit changed();
}

void RackFormatStore::save() {
    const auto bytes = encodeRackFormats(m_user);
    // A list that cannot be encoded leaves the file with its previous content, while the list in
    // memory keeps the change.
    if (!bytes) return;
    m_file.write(bytes.value());
}

} // namespace zr
