/*
 * Keeps dated copies of a project's racks and brings them back. Saving appends to an optional list
 * that the first save creates; restoring goes through the same save first, so the racks it
 * replaces stay reachable as one more version.
 */
#include "model/model.h"
#include "model/numbers.h"

#include <QLocale>

namespace zr {

void Project::saveVersion(const QString& named, const QDateTime& now) {
    QString name = trimmedBlanks(named);
    if (name.isEmpty()) {
        static const QLocale french(QLocale::French, QLocale::France);
        name = QStringLiteral("Version du ") + french.toString(now, QStringLiteral("d MMM yyyy 'à' HH:mm"));
    }
    Version v;
    v.name = name;
    v.date = secondsSince2001(now);
    v.racks = racks;
    if (!versions) versions.emplace();
    versions->append(std::move(v));
}

void Project::restore(const QUuid& version, const QDateTime& now) {
    // `found` points into this local list, so it stays valid while saveVersion() appends to
    // `versions`. An unknown id returns before anything is saved.
    const QList<Version> list = history();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Version& v) { return v.id == version; });
    if (found == list.end()) return;
    saveVersion(QStringLiteral("Avant « ") + found->name + QStringLiteral(" »"), now);
    racks = found->racks;
}

void Project::deleteVersion(const QUuid& version) {
    QList<Version> kept;
    for (const Version& v : history())
        if (v.id != version) kept.append(v);
    // Assigned even when no id matched, so `versions` holds a list afterwards, perhaps an empty
    // one.
    versions = std::move(kept);
}

QString Version::summary() const {
    qsizetype devices = 0;
    qsizetype cables = 0;
    double watts = 0;
    for (const Rack& r : racks) {
        devices += r.devices.size();
        cables += r.cables.size();
        for (const Device& d : r.devices)
            watts += d.spec.powerW;
    }
    return QStringLiteral("%1 rack(s) · %2 appareils · %3 câbles · %4 W")
        .arg(racks.size())
        .arg(devices)
        .arg(cables)
        .arg(truncatedInteger(watts));
}

} // namespace zr
