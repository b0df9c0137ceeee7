/*
 * Derives plain value lists and texts from device models: joined libraries, brand names, subsets,
 * a count of estimates, fresh models and row captions. The functions share no state, take their
 * input by const reference and return a new value. Joining puts the user's models ahead of the
 * catalogue, and the lookups by identifier depend on that order, since they settle on the first
 * match.
 */
#include "panels/librarylists.h"

#include "model/numbers.h"

#include <QCollator>
#include <QLocale>
#include <QUuid>
#include <algorithm>

namespace zr::LibraryLists {

QList<DeviceSpec> libraryList(const QList<DeviceSpec>& userItems, const QList<DeviceSpec>& builtin) {
    QList<DeviceSpec> list = userItems;
    list.append(builtin);
    return list;
}

QStringList brands(const QList<DeviceSpec>& list) {
    QStringList out;
    QSet<QString> seen;
    for (const DeviceSpec& spec : list) {
        if (spec.brand.isEmpty() || seen.contains(spec.brand)) continue;
        seen.insert(spec.brand);
        out.append(spec.brand);
    }
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    // Numeric mode reads a run of digits as a number, so "Audio 9" sorts before "Audio 10";
    // comparing character by character would give the opposite.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b; // equal but for case: a fixed order all the same
    });
    return out;
}

QList<DeviceSpec> favorites(const QList<DeviceSpec>& list, const QSet<QString>& favorites) {
    QList<DeviceSpec> out;
    for (const DeviceSpec& spec : list)
        if (favorites.contains(spec.id)) out.append(spec);
    return out;
}

QList<DeviceSpec> recents(const QList<DeviceSpec>& list, const QStringList& recents) {
    QList<DeviceSpec> out;
    // Walks the recents and searches the list for each one, so the result keeps the order of the
    // recents, where favorites() and ofCategory() keep the list's.
    for (const QString& id : recents) {
        const auto it =
            std::find_if(list.begin(), list.end(), [&](const DeviceSpec& s) { return s.id == id; });
        if (it != list.end()) out.append(*it);
    }
    return out;
}

QList<DeviceSpec> ofCategory(const QList<DeviceSpec>& list, Category category) {
    QList<DeviceSpec> out;
    for (const DeviceSpec& spec : list)
        if (spec.category == category) out.append(spec);
    return out;
}

qsizetype unverifiedCount(const QList<DeviceSpec>& list) {
    QSet<QString> seen;
    qsizetype count = 0;
    for (const DeviceSpec& spec : list) {
        if (seen.contains(spec.id)) continue;
        // Marked as seen before the tests below: if the first model with an identifier is skipped
        // or fully checked, a later duplicate cannot be counted in its place.
        seen.insert(spec.id);
        if (spec.brand.isEmpty() || spec.brand == QStringLiteral("Générique")) continue;
        if (!spec.isChecked(Measure::depth) || !spec.isChecked(Measure::weight) ||
            !spec.isChecked(Measure::power))
            ++count;
    }
    return count;
}

DeviceSpec newModel() {
    DeviceSpec spec;
    spec.id = freshId().toString(QUuid::WithoutBraces).toUpper();
    spec.category = Category::source;
    spec.units = 1;
    spec.depthMM = 300;
    spec.weightKG = 3;
    spec.powerW = 50;
    spec.face = FaceStyle::panel;
    return spec;
}

DeviceSpec editableCopy(const DeviceSpec& spec) {
    DeviceSpec copy = spec;
    copy.id = freshId().toString(QUuid::WithoutBraces).toUpper();
    return copy;
}

QString rowCaption(const DeviceSpec& spec) {
    const QString brand = spec.brand.isEmpty() ? QStringLiteral("Rack") : spec.brand;
    return brand + QStringLiteral(" · ") + QString::number(truncatedInteger(spec.powerW)) +
           QStringLiteral(" W · ") + fr(spec.weightKG) + QStringLiteral(" kg");
}

} // namespace zr::LibraryLists
