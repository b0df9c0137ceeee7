/*
 * Finds the UPS units of a rack and judges how heavily they are loaded. upsStatuses keeps power
 * devices that look like a UPS, give a VA figure in their model name and have a power output, then
 * asks one shared Walker which devices hang on those outputs. Their wattage is summed into a
 * UPSStatus, from which minutes() derives the autonomy. upsFindings turns the same statuses into
 * messages, so its figures agree with those of any other caller of upsStatuses.
 */
#include "power/ups.h"

#include "model/numbers.h"
#include "power/findings.h"
#include "power/ports.h"
#include "power/text.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace zr {

namespace {

constexpr double kLargeUpsVA = 2000;
constexpr double kLargePowerFactor = 0.9;
constexpr double kSmallPowerFactor = 0.65;
constexpr double kBatteryFactor = 0.13;
constexpr double kUsableBattery = 0.8;
constexpr double kShortAutonomyMinutes = 5;
constexpr double kNearlyFullRatio = 0.8;

bool isPowerOutput(const PortGroup& g) {
    return g.signal == Signal::power && g.direction == PortDirection::output;
}

// The rack's lookups, built once for every walk over it: the first device with each identifier,
// and for each device the cable ends that lie on it, in cable order, "from" before "to".
class Walker {
public:
    // Keeps a reference to the rack and pointers into its cables, so the rack must outlive the
    // walker and stay unchanged meanwhile.
    explicit Walker(const Rack& rack) : m_rack(rack) {
        // Runs backwards because insert() replaces an earlier entry: with a duplicated identifier
        // the lowest index is written last and wins.
        for (qsizetype i = rack.devices.size() - 1; i >= 0; --i)
            m_device.insert(rack.devices[i].id, i);
        m_ends.reserve(size_t(rack.cables.size()) * 2);
        // Each cable is stored once from either end, so it is found whichever way round it was
        // drawn; the port group, not "from" or "to", tells which end supplies power.
        for (const Cable& c : rack.cables) {
            m_ends.push_back(End{&c.from, &c.to});
            m_ends.push_back(End{&c.to, &c.from});
        }
        // By device, keeping cable order and "from" before "to" within one device.
        std::stable_sort(m_ends.begin(), m_ends.end(), bySelf);
    }

    const Device* device(const QUuid& id) const {
        const auto it = m_device.find(id);
        return it == m_device.end() ? nullptr : &m_rack.devices[*it];
    }

    // Depth first, without recursion, so that a long chain of power strips cannot exhaust the
    // stack; each device is entered at most once, so the walk ends on any cable graph.
    QList<Device> downstream(const QUuid& from, QSet<QUuid>& visited) const {
        struct Frame {
            const DeviceSpec* spec; // the first device with the identifier
            std::vector<End>::const_iterator next;
            std::vector<End>::const_iterator end;
        };
        QList<Device> result;
        std::vector<Frame> stack;
        // Marks the device as visited even if the rack has no such device, and pushes a frame only
        // when cables lie on it. bySelf compares nothing but the device, so the search key needs
        // no port.
        const auto enter = [&](const QUuid& id) {
            visited.insert(id);
            const Device* d = device(id);
            if (!d) return;
            const PortRef key{id, {}};
            const auto [first, last] =
                std::equal_range(m_ends.begin(), m_ends.end(), End{&key, nullptr}, bySelf);
            if (first != last) stack.push_back(Frame{&d->spec, first, last});
        };
        enter(from);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.end) {
                stack.pop_back();
                continue;
            }
            // The iterator moves on before anything is entered: enter() may grow the stack and
            // leave "top" dangling, so "top" must not be used after that call.
            const End& end = *top.next++;
            const PortGroup* g = power::groupOfPort(*top.spec, end.self->port);
            if (!g || !isPowerOutput(*g)) continue;
            const Device* other = device(end.other->device);
            // Skips a cable to an unknown device, one looping back to the start and a second cord
            // to a device already listed.
            if (!other || visited.contains(other->id)) continue;
            visited.insert(other->id);
            result.append(*other);
            // Only power equipment is walked through; any other device ends its branch, even if it
            // has power outputs of its own.
            if (other->spec.category == Category::power) enter(other->id);
        }
        return result;
    }

private:
    struct End {
        const PortRef* self;
        const PortRef* other;
    };
    static bool bySelf(const End& a, const End& b) { return power::uuidLess(a.self->device, b.self->device); }

    const Rack& m_rack;
    QHash<QUuid, qsizetype> m_device;
    std::vector<End> m_ends;
};

bool hasPowerOutput(const DeviceSpec& spec) {
    return power::portCount(spec, isPowerOutput) > 0;
}

// The brand must be exactly "APC" in any case, whereas "UPS" may stand anywhere in the model. A
// match is not enough by itself: upsStatuses also wants a VA rating and a power output.
bool looksLikeUps(const DeviceSpec& spec) {
    return spec.brand.compare(QLatin1String("APC"), Qt::CaseInsensitive) == 0 ||
           spec.model.contains(QLatin1String("UPS"), Qt::CaseInsensitive);
}

} // namespace

// Usable watt-hours divided by the load, times 60. For 1500 VA and 500 W: 1500 × 0.13 × 0.8 = 156,
// then 156 / 500 × 60 = 18.72 minutes. The negated test also turns away a load that is not a
// number.
std::optional<double> UPSStatus::minutes() const {
    if (!(loadW > 0)) return std::nullopt;
    return va * kBatteryFactor * kUsableBattery / loadW * 60;
}

std::optional<double> vaRating(const DeviceSpec& spec) {
    static const QRegularExpression pattern(QStringLiteral(R"((\d+(?:[.,]\d+)?)\s*(k)?\s*VA\b)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = pattern.match(spec.model);
    if (!m.hasMatch()) return std::nullopt;
    QString number = m.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double value = number.toDouble(&ok);
    // Digits of other scripts match the pattern but are not read as a number.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    if (m.hasCaptured(2)) value *= 1000;
    // Checked again because the multiplication can overflow a figure that was finite before it.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The limit is inclusive: 2000 VA gives 1800 W, while 1500 VA gives 975 W unless the model
// contains "SRT".
double ratedPower(const DeviceSpec& spec, double va) {
    const bool large = va >= kLargeUpsVA || spec.model.toUpper().contains(QLatin1String("SRT"));
    return va * (large ? kLargePowerFactor : kSmallPowerFactor);
}

// Builds the lookups anew on each call, so a caller with several devices to follow does better
// with one Walker, as upsStatuses does. Only the identifier of "of" is used.
QList<Device> downstream(const Rack& rack, const Device& of, QSet<QUuid>& visited) {
    return Walker(rack).downstream(of.id, visited);
}

QList<UPSStatus> upsStatuses(const Rack& rack) {
    QList<UPSStatus> out;
    // Built at the first UPS found, so a rack without one never pays for sorting its cables.
    std::optional<Walker> walker;
    for (const Device& d : rack.devices) {
        if (d.spec.category != Category::power || !looksLikeUps(d.spec)) continue;
        const std::optional<double> va = vaRating(d.spec);
        if (!va || !hasPowerOutput(d.spec)) continue;
        if (!walker) walker.emplace(rack);
        UPSStatus s;
        s.device = d;
        s.va = *va;
        s.ratedW = ratedPower(d.spec, *va);
        // A fresh set for each UPS: a device with cords to two of them counts with its full power
        // in both loads.
        QSet<QUuid> visited;
        for (const Device& fed : walker->downstream(d.id, visited)) {
            // Power strips and the like are passed through without counting as loads. A second UPS
            // further down is crossed too, so its loads also weigh on the first.
            if (fed.spec.category == Category::power) continue;
            s.loads.append(fed);
            s.loadW += fed.spec.powerW;
        }
        out.append(s);
    }
    return out;
}

QList<Finding> upsFindings(const Rack& rack) {
    QList<Finding> out;
    const auto add = [&](const UPSStatus& s, Finding::Level level, const QString& title,
                         const QString& detail) {
        out.append(power::makeFinding(level, title, detail, s.device.id));
    };
    for (const UPSStatus& s : upsStatuses(rack)) {
        const QString& name = s.device.name;
        const double l = s.loadW;
        const double r = s.ratedW;
        // Tests the list, not the watts: devices that all declare 0 W are still loads, so they do
        // not raise this message.
        if (s.loads.isEmpty()) {
            add(s, Finding::Level::info, QStringLiteral("Onduleur sans charge"),
                name + QStringLiteral(" ne secourt aucun appareil (aucun câble secteur sur ses sorties)"));
            continue;
        }
        // Strictly above 1, so a load equal to the rating is only "nearly full". With 975 W rated,
        // 800 W (0.82) warns and 1000 W (1.03) is an error. A rating of 0 skips both tests and
        // their division.
        if (r > 0 && l / r > 1) {
            add(s, Finding::Level::error, QStringLiteral("Onduleur en surcharge"),
                name + QStringLiteral(" : ") + power::wholeText(l) + QStringLiteral(" W pour environ ") +
                    power::wholeText(r) + QStringLiteral(" W (") + power::wholeText(s.va) +
                    QStringLiteral(" VA)"));
        } else if (r > 0 && l / r > kNearlyFullRatio) {
            add(s, Finding::Level::warning, QStringLiteral("Onduleur presque plein"),
                name + QStringLiteral(" : ") + power::wholeText(l) + QStringLiteral(" W sur environ ") +
                    power::wholeText(r) + QStringLiteral(" W, soit ") + power::wholeText(l / r * 100) +
                    QStringLiteral(" %"));
        }
        // Independent of the ratio above, so one UPS can get two findings. At 1500 VA the autonomy
        // falls below 5 minutes once the load exceeds 1872 W.
        const std::optional<double> minutes = s.minutes();
        if (l > 0 && minutes && *minutes < kShortAutonomyMinutes)
            add(s, Finding::Level::warning, QStringLiteral("Autonomie très courte"),
                name + QStringLiteral(" : environ ") + QString::number(roundedInteger(*minutes)) +
                    QStringLiteral(" min à la charge actuelle (estimation)"));
    }
    return out;
}

} // namespace zr
