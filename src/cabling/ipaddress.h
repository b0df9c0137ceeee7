#pragma once

// IP addressing of a rack's network devices. Rules only: the model and Qt Core.

#include "model/model.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zr {

// An IPv4 address as four dotted numbers from 0 to 255. Each part is one or more ASCII digits
// (leading zeros allowed), optionally after "+", or after "-" when it is zero. Empty parts,
// spaces and any other character make the text invalid.
bool isValidAddress(const QString& text);

// A device with at least one Ethernet port that both sends and receives.
bool isNetworkDevice(const Device& device);

// The rack's network devices, bay ascending then u descending; ties keep the rack's order.
QList<Device> networkDevices(const Rack& rack);

enum class AddressStatus { ok, duplicate, invalid };

// An empty address is fine. A duplicate is an address held by more than one device of the rack
// (listed or not); a duplicate wins over an invalid address.
AddressStatus addressStatus(const Rack& rack, const QString& ip);
// The tooltip of a marked address, empty for a fine one.
QString addressStatusText(AddressStatus status);

// The start of an automatic numbering: the first three parts of the first address as typed,
// and the number of its fourth part.
struct AddressBase {
    QString prefix;
    qint64 counter = 0;
    friend bool operator==(const AddressBase&, const AddressBase&) = default;
};

// Nothing when the text has not exactly four dotted parts or its fourth part is not a whole
// decimal number (optional sign, digits) that fits an integer.
std::optional<AddressBase> addressBase(const QString& base);

// What an automatic assignment will do: the listed devices without address, in table order,
// and the addresses taken in the rack when it was planned.
struct AddressPlan {
    AddressBase base;
    QList<QUuid> devices;
    QList<QString> taken;
};

std::optional<AddressPlan> planAddresses(const Rack& rack, const QString& base);

// Gives each planned device the next free address (prefix, ".", counter) whose counter is at most
// 254; the counter stays put after an address is given. Devices left over keep an empty address.
void applyAddresses(Rack& rack, const AddressPlan& plan);

// Sets one text of the first device with that identifier; nothing when it has left the rack.
enum class NetworkField { ip, mask, vlan };
void setNetworkField(Rack& rack, const QUuid& device, NetworkField field, const QString& text);
QString networkField(const Device& device, NetworkField field);

} // namespace zr
