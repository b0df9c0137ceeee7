/*
 * Validates dotted IPv4 text, finds a rack's Ethernet devices and numbers those that have no
 * address. Numbering takes two steps: planAddresses parses the first address through addressBase
 * and records the taken addresses and the devices to fill, then applyAddresses writes to the rack.
 * The plan holds identifiers rather than devices, so each one is looked up again when it is
 * applied. Nothing is kept between calls: the functions work only on the rack, device or text they
 * are given.
 */
#include "cabling/ipaddress.h"

#include <QSet>
#include <algorithm>

namespace zr {

namespace {

bool isAsciiDigits(QStringView text) {
    // all_of is true for an empty range, so without this test an empty part would pass as a
    // number.
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The value of a run of digits, leading zeros skipped; nothing when it is beyond `limit`.
std::optional<qint64> digitsValue(QStringView digits, qint64 limit) {
    qint64 value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        // Testing after each digit keeps the value at or below the limit before the next
        // multiplication, so a long run of digits cannot overflow qint64.
        if (value > limit) return std::nullopt;
    }
    return value;
}

bool isValidPart(QStringView part) {
    QChar sign;
    if (!part.isEmpty() && (part.front() == u'+' || part.front() == u'-')) {
        sign = part.front();
        part = part.mid(1);
    }
    if (!isAsciiDigits(part)) return false;
    const auto value = digitsValue(part, 255);
    if (!value) return false;
    return sign != u'-' || *value == 0;
}

} // namespace

bool isValidAddress(const QString& text) {
    // Empty parts are kept so that "10..0.1" splits into four parts and fails on the empty one.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) return false;
    return std::all_of(parts.begin(), parts.end(), [](const QString& p) { return isValidPart(p); });
}

bool isNetworkDevice(const Device& device) {
    // A group gives its signal and direction to each of its ports: the groups tell, without making
    // the ports (as many as a few thousand per device).
    const QList<PortGroup>& groups = device.spec.ports;
    // One group must meet all three conditions: an input group beside an output group does not
    // make a network device.
    return std::any_of(groups.begin(), groups.end(), [](const PortGroup& g) {
        return g.count > 0 && g.signal == Signal::ethernet && g.direction == PortDirection::both;
    });
}

QList<Device> networkDevices(const Rack& rack) {
    QList<Device> out;
    for (const Device& d : rack.devices)
        if (isNetworkDevice(d)) out.append(d);
    std::stable_sort(out.begin(), out.end(), [](const Device& a, const Device& b) {
        if (a.bay != b.bay) return a.bay < b.bay;
        return a.u > b.u;
    });
    return out;
}

AddressStatus addressStatus(const Rack& rack, const QString& ip) {
    // Left before counting, or two devices without an address would be duplicates of each other.
    if (ip.isEmpty()) return AddressStatus::ok;
    const auto holders =
        std::count_if(rack.devices.begin(), rack.devices.end(), [&](const Device& d) { return d.ip == ip; });
    // The device being checked is normally one of the holders, so a single match is no conflict.
    if (holders > 1) return AddressStatus::duplicate;
    if (!isValidAddress(ip)) return AddressStatus::invalid;
    return AddressStatus::ok;
}

QString addressStatusText(AddressStatus status) {
    switch (status) {
    case AddressStatus::duplicate:
        return QStringLiteral("Adresse en double");
    case AddressStatus::invalid:
        return QStringLiteral("Adresse invalide");
    case AddressStatus::ok:
        break;
    }
    return {};
}

std::optional<AddressBase> addressBase(const QString& base) {
    const QStringList parts = base.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    // This view points into parts, which must stay alive and unchanged while it is read.
    QStringView last = parts[3];
    bool negative = false;
    if (!last.isEmpty() && (last.front() == u'+' || last.front() == u'-')) {
        negative = last.front() == u'-';
        last = last.mid(1);
    }
    if (!isAsciiDigits(last)) return std::nullopt;
    // A number too long for an integer cannot be counted from.
    const auto value = digitsValue(last, qint64(1) << 53);
    if (!value) return std::nullopt;
    return AddressBase{parts.mid(0, 3).join(QLatin1Char('.')), negative ? -*value : *value};
}

std::optional<AddressPlan> planAddresses(const Rack& rack, const QString& base) {
    const auto start = addressBase(base);
    if (!start) return std::nullopt;
    AddressPlan plan{*start, {}, {}};
    // Every device counts here, network device or not, since any of them can hold an address.
    for (const Device& d : rack.devices)
        plan.taken.append(d.ip);
    for (const Device& d : networkDevices(rack))
        if (d.ip.isEmpty()) plan.devices.append(d.id);
    return plan;
}

void applyAddresses(Rack& rack, const AddressPlan& plan) {
    QSet<QString> taken(plan.taken.begin(), plan.taken.end());
    qint64 counter = plan.base.counter;
    const auto address = [&] { return plan.base.prefix + QLatin1Char('.') + QString::number(counter); };
    for (const QUuid& id : plan.devices) {
        while (taken.contains(address()))
            ++counter;
        // The counter never goes down, so once it passes 254 all remaining devices are skipped
        // too.
        if (counter > 254) continue;
        const auto it = std::find_if(rack.devices.begin(), rack.devices.end(),
                                     [&](const Device& d) { return d.id == id; });
        // A device gone since the plan uses up no address: the next one gets it.
        if (it == rack.devices.end()) continue;
        it->ip = address();
        taken.insert(it->ip);
    }
}

QString networkField(const Device& device, NetworkField field) {
    switch (field) {
    case NetworkField::ip:
        return device.ip;
    case NetworkField::mask:
        return device.mask;
    case NetworkField::vlan:
        return device.vlan;
    }
    return {};
}

void setNetworkField(Rack& rack, const QUuid& device, NetworkField field, const QString& text) {
    const auto it = std::find_if(rack.devices.begin(), rack.devices.end(),
                                 [&](const Device& d) { return d.id == device; });
    if (it == rack.devices.end()) return;
    // The text is stored as given; addressStatus judges an address separately.
    switch (field) {
    case NetworkField::ip:
        it->ip = text;
        break;
    case NetworkField::mask:
        it->mask = text;
        break;
    case NetworkField::vlan:
        it->vlan = text;
        break;
    }
}

} // namespace zr
