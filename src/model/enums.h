#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace zr {

// An sRGB colour with components from 0 to 1, opacity 1. The model knows no toolkit colour type;
// views turn it into theirs.
struct Rgb {
    double red = 1;
    double green = 1;
    double blue = 1;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 0xRRGGBB value as sRGB components.
Rgb rgbFromHex(quint32 hex);

enum class Signal { sdi, hdmi, dp, ethernet, fiber, ref, usb, audio, power, dmx };
enum class PortDirection { input, output, both };
enum class Category {
    source,
    camera,
    router,
    switcher,
    converter,
    processor,
    recorder,
    monitor,
    network,
    intercom,
    power,
    accessory
};
enum class FaceStyle {
    compact,
    server,
    switcher,
    router,
    screen,
    converter,
    recorder,
    multiscreen,
    network,
    power,
    panel,
    shelf,
    drawer,
    vent,
    computer,
    intercom
};
enum class Measure { depth, weight, power };
enum class Loueur { impact, novelty, alabama, aloc, bigbang };

// Stored names of every enumeration, in declared (and listing) order. Specialised next to each
// enumeration; the stored name is also the identifier of the case.
template <class E>
struct EnumNames;

template <>
struct EnumNames<Signal> {
    static constexpr std::array<const char*, 10> names{"sdi", "hdmi", "dp",    "ethernet", "fiber",
                                                       "ref", "usb",  "audio", "power",    "dmx"};
};
template <>
struct EnumNames<PortDirection> {
    static constexpr std::array<const char*, 3> names{"input", "output", "both"};
};
template <>
struct EnumNames<Category> {
    static constexpr std::array<const char*, 12> names{"source",    "camera",    "router",   "switcher",
                                                       "converter", "processor", "recorder", "monitor",
                                                       "network",   "intercom",  "power",    "accessory"};
};
template <>
struct EnumNames<FaceStyle> {
    static constexpr std::array<const char*, 16> names{
        "compact", "server", "switcher", "router", "screen", "converter", "recorder", "multiscreen",
        "network", "power",  "panel",    "shelf",  "drawer", "vent",      "computer", "intercom"};
};
template <>
struct EnumNames<Measure> {
    static constexpr std::array<const char*, 3> names{"depth", "weight", "power"};
};
template <>
struct EnumNames<Loueur> {
    static constexpr std::array<const char*, 5> names{"impact", "novelty", "alabama", "aloc", "bigbang"};
};

template <class E>
QString enumName(E e) {
    return QString::fromLatin1(EnumNames<E>::names[static_cast<size_t>(e)]);
}

// The case whose stored name is exactly the text (case-sensitive), or nothing.
template <class E>
std::optional<E> enumFromName(QStringView text) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (text == QLatin1String(names[i])) return static_cast<E>(i);
    return std::nullopt;
}

// Every case, in declared order.
template <class E>
QList<E> allCases() {
    QList<E> out;
    for (size_t i = 0; i < EnumNames<E>::names.size(); ++i)
        out.append(static_cast<E>(i));
    return out;
}

QString label(Signal s);
Rgb color(Signal s);
QString label(Category c);
QString icon(Category c); // symbol name; the views map it to their own picture

} // namespace zr
