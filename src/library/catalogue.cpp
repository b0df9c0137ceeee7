/*
 * Reads two JSON resources, the model list and the datasheet values, and joins them by identifier
 * into the list that all() hands out. The path runs from readListed() and readSheets() through the
 * cached tables of listed() and fromSheets() to checkedAgainstSheet(), applied to each row. Each
 * cache is a function-local static, built at first use and shared by reference afterwards. A
 * resource that cannot be opened or decoded ends as an empty table, with no error passed on.
 */
#include "library/catalogue.h"
#include "library/listed.h"

#include "model/coding.h"

#include <QFile>
#include <QSet>
#include <algorithm>

namespace zr::BuiltinLibrary {

namespace {

// The catalogue data is compiled into the program (see the resources of src/CMakeLists.txt).
QByteArray resource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QList<DeviceSpec> readListed() {
    auto rows = decodeSpecList(resource(QStringLiteral(":/catalogue/listed.json")));
    // The data is checked by the catalogue's tests; a build whose data did not decode has no
    // built-in models rather than a half-read list.
    if (!rows) return {};
    return std::move(rows).value();
}

// Only a JSON number counts: a value of another kind, such as "12" in quotes, confirms nothing,
// while a plain 0 is kept and later replaces the estimate.
std::optional<double> number(const json::Value& entry, std::string_view key) {
    const json::Value v = entry[key];
    if (!v.isNumber()) return std::nullopt;
    return v.toDouble();
}

SheetTable readSheets() {
    SheetTable table;
    const auto doc = parseDocument(resource(QStringLiteral(":/catalogue/sheets.json")));
    if (!doc) return table;
    const json::Value root = doc.value().root();
    if (!root.isObject()) return table;
    table.reserve(root.size());
    for (std::uint32_t i = 0; i < root.size(); ++i) {
        const json::Value entry = root.valueAt(i);
        if (!entry.isObject()) continue;
        const std::string_view key = root.keyAt(i);
        // The key goes in with its length because a string_view need not end in a zero byte. An
        // identifier met twice keeps its later entry.
        table.insert(QString::fromUtf8(key.data(), qsizetype(key.size())),
                     SheetValues{number(entry, "depth"), number(entry, "kg"), number(entry, "watts")});
    }
    return table;
}

} // namespace

const QList<DeviceSpec>& listed() {
    static const QList<DeviceSpec> rows = readListed();
    return rows;
}

const SheetTable& fromSheets() {
    static const SheetTable table = readSheets();
    return table;
}

const QList<DeviceSpec>& all() {
    static const QList<DeviceSpec> rows = [] {
        const SheetTable& sheets = fromSheets();
        QList<DeviceSpec> out;
        out.reserve(listed().size());
        for (const DeviceSpec& spec : listed())
            out.append(checkedAgainstSheet(spec, sheets));
        return out;
    }();
    return rows;
}

DeviceSpec checkedAgainstSheet(const DeviceSpec& spec, const SheetTable& sheets) {
    const auto found = sheets.constFind(spec.id);
    if (found == sheets.cend()) return spec;
    const SheetValues& values = found.value();
    DeviceSpec out = spec;
    QList<Measure> marks;
    if (values.depth) {
        out.depthMM = *values.depth;
        marks.append(Measure::depth);
    }
    if (values.kg) {
        out.weightKG = *values.kg;
        marks.append(Measure::weight);
    }
    if (values.watts) {
        out.powerW = *values.watts;
        marks.append(Measure::power);
    }
    // The marks are replaced, not added to: an entry that gives no value at all still clears those
    // the row came with.
    out.checked = marks;
    return out;
}

DeviceSpec checkedAgainstSheet(const DeviceSpec& spec) {
    return checkedAgainstSheet(spec, fromSheets());
}

QStringList unknownSheetIDs(const SheetTable& sheets, const QList<DeviceSpec>& rows) {
    QSet<QString> ids;
    ids.reserve(rows.size());
    for (const DeviceSpec& spec : rows)
        ids.insert(spec.id);
    QStringList unknown;
    for (auto it = sheets.cbegin(); it != sheets.cend(); ++it)
        if (!ids.contains(it.key())) unknown.append(it.key());
    // The order of a QHash can change from one run to the next; sorting makes the result
    // repeatable.
    std::sort(unknown.begin(), unknown.end());
    return unknown;
}

QStringList unknownSheetIDs() {
    return unknownSheetIDs(fromSheets(), all());
}

} // namespace zr::BuiltinLibrary
