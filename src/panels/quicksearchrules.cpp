/*
 * Matches a rack's devices against the words of a query and words the result captions; the lists
 * returned are copies, so sorting them leaves the rack's order alone.
 */
#include "panels/quicksearchrules.h"

#include "library/filter.h"
#include "library/fold.h"

#include <algorithm>

namespace zr::QuickFind {

QString searchedText(const Device& device) {
    return device.name + QLatin1Char(' ') + device.spec.displayName() + QLatin1Char(' ') + device.ip +
           QLatin1Char(' ') + device.note.value_or(QString());
}

QList<Device> devices(const Rack& rack, const QString& query) {
    const QStringList words = searchWords(query);
    if (words.isEmpty()) {
        QList<Device> all = rack.devices;
        // Bay 0 at unit 10 comes before bay 0 at unit 4, and both before bay 1 at unit 20.
        std::stable_sort(all.begin(), all.end(), [](const Device& a, const Device& b) {
            if (a.bay != b.bay) return a.bay < b.bay;
            return a.u > b.u;
        });
        return all;
    }
    QList<Device> out;
    for (const Device& device : rack.devices) {
        // Words match anywhere in the joined text, so part of an IP address is enough, and one
        // word may match the name while another matches the note.
        const QString text = foldForSearch(searchedText(device));
        if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w); }))
            out.append(device);
    }
    return out;
}

bool offersLibrary(const QString& query) {
    return std::any_of(query.begin(), query.end(),
                       [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); });
}

QString resultCaption(const Device& device) {
    QString text = device.spec.displayName() + QStringLiteral(" · ") + device.positionText();
    if (!device.ip.isEmpty()) text += QStringLiteral(" · ") + device.ip;
    return text;
}

} // namespace zr::QuickFind
