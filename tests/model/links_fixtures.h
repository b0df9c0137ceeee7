#pragma once

// Small racks with two devices and one cable between them, for the connection and link tests.

#include "model/model.h"

#include <optional>

namespace zr::test {

inline PortGroup portGroup(Signal signal, PortDirection direction, int count, const QString& label,
                           std::optional<QString> rate = std::nullopt) {
    PortGroup g;
    g.signal = signal;
    g.direction = direction;
    g.count = count;
    g.label = label;
    g.rate = std::move(rate);
    return g;
}

inline Device makeDevice(const QString& name, QList<PortGroup> groups,
                         const QString& model = QStringLiteral("Boîtier")) {
    Device d;
    d.name = name;
    d.spec.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    d.spec.brand = QStringLiteral("Zelvar");
    d.spec.model = model;
    d.spec.ports = std::move(groups);
    return d;
}

// One end of a link: the device's name, its single port's label and rate, and the device's
// highest picture format.
struct End {
    QString device;
    QString port;
    std::optional<QString> rate;
    std::optional<QString> maxFormat;
};

// A rack holding a sending device and a receiving device, each with one port of its own signal,
// and a cable from the first to the second. The cable is in the rack's list and returned apart.
struct Link {
    Rack rack;
    Cable cable;
};

inline Link makeLink(Signal fromSignal, const End& from, Signal toSignal, const End& to,
                     std::optional<double> length, std::optional<QString> format = std::nullopt) {
    Link link;
    Device a =
        makeDevice(from.device, {portGroup(fromSignal, PortDirection::output, 1, from.port, from.rate)});
    Device b = makeDevice(to.device, {portGroup(toSignal, PortDirection::input, 1, to.port, to.rate)});
    a.spec.maxFormat = from.maxFormat;
    b.spec.maxFormat = to.maxFormat;
    b.u = 3;
    link.cable.from = {a.id, QStringLiteral("0.0")};
    link.cable.to = {b.id, QStringLiteral("0.0")};
    link.cable.length = length;
    link.cable.format = std::move(format);
    link.rack.devices = {a, b};
    link.rack.cables = {link.cable};
    return link;
}

// Both ends on one signal, with the default device and port names.
inline Link makeLink(Signal signal, std::optional<QString> fromRate, std::optional<QString> toRate,
                     std::optional<double> length, std::optional<QString> format = std::nullopt) {
    return makeLink(signal, {QStringLiteral("Source"), QStringLiteral("Out"), std::move(fromRate), {}},
                    signal, {QStringLiteral("Cible"), QStringLiteral("In"), std::move(toRate), {}}, length,
                    std::move(format));
}

// The ends text of the default link.
inline const QString kEnds = QStringLiteral("Source (Out) → Cible (In)");

} // namespace zr::test
