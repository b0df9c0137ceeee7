#pragma once

// Devices and racks for the power, heat, UPS and pre-departure tests.

#include "model/model.h"

#include <ostream>

namespace zr::test {

inline PortGroup ports(Signal signal, PortDirection direction, int count = 1) {
    PortGroup g;
    g.signal = signal;
    g.direction = direction;
    g.count = count;
    g.label = QStringLiteral("P");
    return g;
}

// A device of the given power on unit u of bay 0 (front), without ports unless given.
inline Device device(const QString& name, double powerW, int u = 1, QList<PortGroup> groups = {},
                     Category category = Category::converter) {
    Device d;
    d.name = name;
    d.spec.brand = QStringLiteral("Zelvar");
    d.spec.model = name;
    d.spec.id = d.spec.brand + QLatin1Char('|') + d.spec.model;
    d.spec.category = category;
    d.spec.powerW = powerW;
    d.spec.ports = std::move(groups);
    d.u = u;
    return d;
}

// A device with one power input, as most mains equipment has.
inline Device mainsDevice(const QString& name, double powerW, int u = 1) {
    return device(name, powerW, u, {ports(Signal::power, PortDirection::input)});
}

inline Rack rackOf(QList<Device> devices, int units = 42) {
    Rack r;
    r.units = units;
    r.devices = std::move(devices);
    return r;
}

inline Circuit circuit(const QString& name, double amps = 16) {
    Circuit c;
    c.name = name;
    c.amps = amps;
    return c;
}

// A cable between two ports given as "group.index".
inline Cable cable(const Device& from, const QString& fromPort, const Device& to, const QString& toPort) {
    Cable c;
    c.from = {from.id, fromPort};
    c.to = {to.id, toPort};
    return c;
}

inline QStringList titles(const QList<Finding>& findings) {
    QStringList out;
    for (const Finding& f : findings)
        out.append(f.title);
    return out;
}

} // namespace zr::test

// Readable failure messages for texts (found by argument lookup, so outside our namespace).
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
