/*
 * Collects the devices whose power or weight still needs confirming and folds them into one line
 * per specification id. lineOf maps an id to its index in the result, so one pass over racks and
 * devices keeps the order of first meeting.
 */
#include "power/estimates.h"

#include "power/circuits.h"
#include "power/text.h"

namespace zr {

QList<EstimateLine> estimates(const Project& project) {
    QList<EstimateLine> lines;
    QHash<QString, qsizetype> lineOf;
    for (const Rack& rack : project.racks) {
        for (const Device& d : rack.devices) {
            const DeviceSpec& s = d.spec;
            QStringList notes;
            if (s.powerW > 0) {
                if (!s.isChecked(Measure::power))
                    notes.append(power::wholeText(s.powerW) + QStringLiteral(" W estimés"));
            } else if (isConsumer(d)) {
                notes.append(QStringLiteral("puissance manquante"));
            }
            if (s.weightKG > 0 && !s.isChecked(Measure::weight))
                notes.append(fr(s.weightKG) + QStringLiteral(" kg estimés"));
            if (notes.isEmpty()) continue;
            auto it = lineOf.find(s.id);
            // Later devices with the same id raise the count but leave the first device's details:
            // three alike give one line with count 3.
            if (it == lineOf.end()) {
                it = lineOf.insert(s.id, lines.size());
                lines.append(EstimateLine{s.id, s.displayName(), 0, notes.join(QStringLiteral(" · "))});
            }
            ++lines[*it].count;
        }
    }
    return lines;
}

} // namespace zr
