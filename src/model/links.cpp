/*
 * Estimates how long a cable must be between two devices and checks a cable for mismatched rates,
 * excess length and format trouble. Rack::linkProblems resolves both ends through
 * detail::linkEnds, keeps the lower known rate, looks up the length limit of the signal at that
 * rate, compares the cable's length with it, then appends what detail::formatFindings reports. The
 * resolved ends hold pointers into the rack, so they must not outlive a change to it.
 */
#include "model/linkends.h"
#include "model/model.h"
#include "model/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zr {

namespace {

// How far a signal carries at a given rate: beyond limit the cable is refused, beyond warning it
// gets a piece of advice.
struct LengthLimit {
    // In metres. Each case of lengthLimit keeps warning below limit, which linkProblems relies on
    // when it tests limit first.
    double limit = 0;
    double warning = 0;
    QString advice;
};

std::optional<LengthLimit> lengthLimit(Signal signal, std::optional<double> m, const detail::LinkEnd& a,
                                       const detail::LinkEnd& b) {
    switch (signal) {
    case Signal::sdi: {
        // The faster the signal, the shorter the run; an unknown rate counts as the middle case.
        // At 12 Gbit/s the limit is 70 m and the advice starts past 56 m.
        const double limit = !m ? 100 : *m >= 12 ? 70 : *m >= 6 ? 100 : 120;
        return LengthLimit{limit, 0.8 * limit,
                           QStringLiteral("Proche de la limite du coaxial pour ce débit")};
    }
    case Signal::hdmi:
        // For HDMI, m is the interface version and not a bit rate.
        return LengthLimit{15, m && *m >= 2 ? 5.0 : 10.0,
                           QStringLiteral("Au-delà, prévoir un câble actif ou une fibre HDMI")};
    case Signal::dp:
        return LengthLimit{10, 3, QStringLiteral("Au-delà, prévoir un câble actif ou une fibre DisplayPort")};
    case Signal::ethernet:
        return LengthLimit{100, m && *m >= 10 ? 55.0 : 90.0,
                           QStringLiteral("Un câble Cat 6A est nécessaire pour 10 G au-delà de 55 m")};
    case Signal::usb: {
        // A port's name is its group's label, perhaps followed by a number: the label says it.
        const QLatin1String thunderbolt("Thunderbolt");
        // One Thunderbolt end is enough. This test must precede the plain USB limits, which would
        // allow 5 m instead of 3 m.
        if (a.group->label.contains(thunderbolt, Qt::CaseInsensitive) ||
            b.group->label.contains(thunderbolt, Qt::CaseInsensitive))
            return LengthLimit{
                3, 0.8, QStringLiteral("Un câble Thunderbolt passif tient 0,8 m ; au-delà, un câble actif")};
        return LengthLimit{5, 3, QStringLiteral("Au-delà, prévoir une rallonge active")};
    }
    default:
        return std::nullopt;
    }
}

double lengthBetween(const Rack& rack, const Device& a, const Device& b) {
    // start() counts thirds of a unit, hence the division by 3 to get metres from 0.04445 m per
    // unit.
    const double vertical = double(std::abs(a.start() - b.start())) * 0.04445 / 3;
    // Widened before subtracting, so that extreme bay numbers cannot overflow an int.
    const double across = double(std::abs(qint64(a.bay) - qint64(b.bay))) * 0.6;
    const double through = a.rear == b.rear ? 0.0 : std::max(rack.depthOf(a.bay), rack.depthOf(b.bay)) / 1000;
    const double raw = ((vertical + across) + through) + 0.6;
    // Rounds up to the next half metre. Ten units apart in one bay on one face: 0.4445 + 0.6 =
    // 1.0445, doubled 2.089, raised to 3, giving 1.5 m.
    return std::max(double(ceiledInteger(raw * 2)) / 2, 0.5);
}

} // namespace

// Gives nothing as soon as one device or one port cannot be found, so callers get both ends or
// none. A level may still be absent at either end when no rate is known.
std::optional<std::pair<detail::LinkEnd, detail::LinkEnd>> detail::linkEnds(const Rack& rack,
                                                                            const Cable& cable) {
    const Device* da = rack.device(cable.from.device);
    const Device* db = rack.device(cable.to.device);
    if (!da || !db) return std::nullopt;
    const auto a = groupOf(da->spec, cable.from.port);
    const auto b = groupOf(db->spec, cable.to.port);
    if (!a || !b) return std::nullopt;
    const std::optional<double> la = Rate::level(a->first->signal, portRate(*a->first, da->spec));
    const std::optional<double> lb = Rate::level(b->first->signal, portRate(*b->first, db->spec));
    return std::pair{LinkEnd{da, a->first, a->second, la}, LinkEnd{db, b->first, b->second, lb}};
}

QString detail::LinkEnd::name() const {
    return portName(*group, index);
}

// Ignores the length stored in the cable; 0 means that an end's device is missing, since a real
// estimate includes 0.6 m of slack.
double Rack::estimatedLength(const Cable& cable) const {
    const Device* a = device(cable.from.device);
    const Device* b = device(cable.to.device);
    if (!a || !b) return 0;
    return lengthBetween(*this, *a, *b);
}

QList<Rack::LinkProblem> Rack::linkProblems(const Cable& cable) const {
    const auto resolved = detail::linkEnds(*this, cable);
    if (!resolved) return {};
    const detail::LinkEnd& from = resolved->first;
    const detail::LinkEnd& to = resolved->second;
    // The signal of the from end alone decides the limits and the rate names.
    const Signal signal = from.signal();

    // The two ends named, built only when a finding needs them: most cables have none.
    std::optional<QString> endsText;
    const auto ends = [&]() -> const QString& {
        if (!endsText)
            endsText = from.device->name + QStringLiteral(" (") + from.name() + QStringLiteral(") → ") +
                       to.device->name + QStringLiteral(" (") + to.name() + QLatin1Char(')');
        return *endsText;
    };
    QList<LinkProblem> out;

    const std::optional<double>& la = from.level;
    const std::optional<double>& lb = to.level;
    if (la && lb && *la != *lb)
        out.append({Finding::Level::warning, QStringLiteral("Liaison limitée"),
                    ends() + QStringLiteral(" : ") + Rate::name(signal, *la) + QStringLiteral(" vers ") +
                        Rate::name(signal, *lb) + QStringLiteral(", la liaison se limite à ") +
                        Rate::name(signal, std::min(*la, *lb))});

    // The slower end sets the rate of the link; with one known level that one is used, and with
    // none m stays empty. Ends at 12 and 3 Gbit/s give 3, so SDI may run 120 m.
    std::optional<double> m;
    if (la && lb)
        m = std::min(*la, *lb);
    else if (la)
        m = la;
    else
        m = lb;

    if (const auto limit = lengthLimit(signal, m, from, to)) {
        const double length = cable.length ? *cable.length : lengthBetween(*this, *from.device, *to.device);
        const QString suffix = cable.length ? QString() : QStringLiteral(" (longueur estimée)");
        auto measured = [&] {
            return ends() + QStringLiteral(" : ") + fr(length) + QStringLiteral(" m") + suffix;
        };
        // Both comparisons are strict and exclusive: a cable exactly at the limit gets the
        // warning, not the error.
        if (length > limit->limit)
            out.append({Finding::Level::error, QStringLiteral("Câble trop long"),
                        measured() + QStringLiteral(", ") + label(signal) +
                            QStringLiteral(" ne passe pas au-delà de ") + fr(limit->limit) +
                            QStringLiteral(" m")});
        else if (length > limit->warning)
            out.append({Finding::Level::warning, QStringLiteral("Câble long"),
                        measured() + QStringLiteral(". ") + limit->advice});
    }

    out.append(detail::formatFindings(cable, from, to, ends));
    return out;
}

} // namespace zr
