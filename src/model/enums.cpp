/*
 * Gives signals and categories their display labels, colours and icon names, and splits packed hex
 * colours into components. Each lookup is a switch without a default, so a compiler that checks
 * switches can point out an enumerator added in the header but not handled here. The stored names
 * live apart in EnumNames, so rewording a label does not change what enumFromName accepts.
 */
#include "model/enums.h"

namespace zr {

Rgb rgbFromHex(quint32 hex) {
    // Each byte is shifted down, masked and divided by 255.0, a double, so the division keeps its
    // fraction: 0xFF8000 gives 1, about 0.502, and 0. Bits above the lowest 24 are ignored.
    return Rgb{((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

// Rack::connect puts these labels in its message when two signals differ, so they must read well
// inside a sentence.
QString label(Signal s) {
    switch (s) {
    case Signal::sdi:
        return QStringLiteral("SDI");
    case Signal::hdmi:
        return QStringLiteral("HDMI");
    case Signal::dp:
        return QStringLiteral("DisplayPort");
    case Signal::ethernet:
        // Named after the connector, whereas the stored name is "ethernet".
        return QStringLiteral("RJ45");
    case Signal::fiber:
        return QStringLiteral("Fibre");
    case Signal::ref:
        return QStringLiteral("Référence");
    case Signal::usb:
        return QStringLiteral("USB");
    case Signal::audio:
        return QStringLiteral("Audio");
    case Signal::power:
        return QStringLiteral("Secteur");
    case Signal::dmx:
        return QStringLiteral("DMX");
    }
    // Reached only with a value outside the enumeration, such as a bad cast; the result is then an
    // empty text.
    return {};
}

Rgb color(Signal s) {
    switch (s) {
    case Signal::sdi:
        return {0.16, 0.82, 0.96};
    case Signal::hdmi:
        return {0.62, 0.48, 1.0};
    case Signal::dp:
        return {1.0, 0.42, 0.72};
    case Signal::ethernet:
        return {0.2, 0.82, 0.52};
    case Signal::fiber:
        return {1.0, 0.62, 0.18};
    case Signal::ref:
        return {0.75, 0.78, 0.82};
    case Signal::usb:
        return {0.35, 0.55, 1.0};
    case Signal::audio:
        return {0.95, 0.35, 0.35};
    case Signal::power:
        return {0.96, 0.8, 0.2};
    case Signal::dmx:
        return {0.9, 0.45, 0.95};
    }
    // Empty braces take the member defaults of Rgb, so an unknown value comes out white, not
    // black.
    return {};
}

QString label(Category c) {
    switch (c) {
    case Category::source:
        return QStringLiteral("Media servers / ordinateurs");
    case Category::camera:
        return QStringLiteral("Caméras (CCU)");
    case Category::router:
        return QStringLiteral("Grilles / matrices");
    case Category::switcher:
        return QStringLiteral("Mélangeurs");
    case Category::converter:
        return QStringLiteral("Convertisseurs / distribution");
    case Category::processor:
        return QStringLiteral("Processeurs LED / images");
    case Category::recorder:
        return QStringLiteral("Enregistreurs");
    case Category::monitor:
        return QStringLiteral("Moniteurs");
    case Category::network:
        return QStringLiteral("Réseau");
    case Category::intercom:
        return QStringLiteral("Intercom");
    case Category::power:
        // The power signal reads "Secteur" instead; the argument's type picks the overload.
        return QStringLiteral("Énergie");
    case Category::accessory:
        return QStringLiteral("Accessoires de rack");
    }
    return {};
}

// These are keys for the views to look up, not text to show: do not translate them, and change one
// only together with the views' mapping.
QString icon(Category c) {
    switch (c) {
    case Category::source:
        return QStringLiteral("play.rectangle");
    case Category::camera:
        return QStringLiteral("video");
    case Category::router:
        return QStringLiteral("square.grid.3x3");
    case Category::switcher:
        return QStringLiteral("slider.horizontal.3");
    case Category::converter:
        return QStringLiteral("arrow.left.arrow.right");
    case Category::processor:
        return QStringLiteral("cpu");
    case Category::recorder:
        return QStringLiteral("record.circle");
    case Category::monitor:
        return QStringLiteral("display");
    case Category::network:
        return QStringLiteral("network");
    case Category::intercom:
        return QStringLiteral("headphones");
    case Category::power:
        return QStringLiteral("bolt");
    case Category::accessory:
        return QStringLiteral("tray");
    }
    // An unknown category gives an empty name, which a view has to cope with.
    return {};
}

} // namespace zr
