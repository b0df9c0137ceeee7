/*
 * Checks how the port groups of a DeviceSpec become single ports with ids, names, signals,
 * directions and rates, along with the text helpers for rates, numbers and display names. The port
 * tests build a spec through specWith and read it back through allPorts, so numbering and rate
 * choice are tested as a caller sees them. Rate::level turns a rate text into a number for one
 * signal, and Rate::name turns such a number into French display text. The tests share no state,
 * so they can run in any order.
 */
#include "model/links_fixtures.h"
#include "model/model.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zr;
using zr::test::portGroup;

namespace {

// The model name is an argument because it can supply the rate of SDI and HDMI ports. The brand is
// left unset here.
DeviceSpec specWith(QList<PortGroup> groups, const QString& model = QStringLiteral("Boîtier")) {
    DeviceSpec s;
    s.model = model;
    s.ports = std::move(groups);
    return s;
}

// Keeps the order of the ports, so comparing the result checks their sequence as well as their
// ids.
QStringList ids(const QList<Port>& ports) {
    QStringList out;
    for (const Port& p : ports)
        out.append(p.id);
    return out;
}

} // namespace

// An id is the group's index, a dot and the port's index in that group, both from zero. The groups
// with counts 0 and -4 give no port but still use up indexes 1 and 3, so the HDMI port is "4.0",
// not "2.0". Cables refer to ports by these ids, so closing the gaps would point them at other
// ports.
TEST(DeviceSpecPorts, EmptyGroupsKeepTheirIndex) {
    const DeviceSpec s =
        specWith({portGroup(Signal::sdi, PortDirection::input, 2, QStringLiteral("In")),
                  portGroup(Signal::sdi, PortDirection::input, 0, QStringLiteral("Rien")),
                  portGroup(Signal::sdi, PortDirection::output, 1, QStringLiteral("Out")),
                  portGroup(Signal::sdi, PortDirection::output, -4, QStringLiteral("Négatif")),
                  portGroup(Signal::hdmi, PortDirection::both, 1, QStringLiteral("HDMI"))});
    EXPECT_EQ(ids(s.allPorts()), (QStringList{"0.0", "0.1", "2.0", "4.0"}));
}

// A group of one port uses its label as it stands. With more ports a number is added, counted from
// 1 although the ids count from 0.
TEST(DeviceSpecPorts, NamesSignalsAndDirections) {
    const DeviceSpec one = specWith({portGroup(Signal::dp, PortDirection::output, 1, QStringLiteral("L"))});
    ASSERT_EQ(one.allPorts().size(), 1);
    EXPECT_EQ(one.allPorts()[0].name, "L");
    EXPECT_EQ(one.allPorts()[0].signal, Signal::dp);
    EXPECT_EQ(one.allPorts()[0].direction, PortDirection::output);

    const DeviceSpec three = specWith({portGroup(Signal::dp, PortDirection::output, 3, QStringLiteral("L"))});
    QStringList names;
    for (const Port& p : three.allPorts())
        names.append(p.name);
    EXPECT_EQ(names, (QStringList{"L 1", "L 2", "L 3"}));
}

// 8 + 4 + 2 gives 14 ports. The port index restarts in each group, so it is the group's index that
// keeps "0.0", "1.0" and "2.0" apart.
TEST(DeviceSpecPorts, PatchBarCountsPorts) {
    const DeviceSpec bar =
        specWith({portGroup(Signal::audio, PortDirection::both, 8, QStringLiteral("XLR 3 broches")),
                  portGroup(Signal::hdmi, PortDirection::both, 4, QStringLiteral("HDMI")),
                  portGroup(Signal::fiber, PortDirection::both, 2, QStringLiteral("opticalCON"))});
    const QList<Port> ports = bar.allPorts();
    ASSERT_EQ(ports.size(), 14);
    QSet<QString> distinct;
    QSet<Signal> kinds;
    for (const Port& p : ports) {
        distinct.insert(p.id);
        kinds.insert(p.signal);
    }
    EXPECT_EQ(distinct.size(), 14);
    EXPECT_EQ(kinds, (QSet<Signal>{Signal::audio, Signal::hdmi, Signal::fiber}));
}

// Sources are tried in order: a stored rate, then a label that yields a level, then the model
// name. The rate stays text, so "HD-SDI in" comes back as the whole label. Fibre differs: "SFP+"
// in the label means 10G, and "LC" takes nothing from a 12G model.
TEST(DeviceSpecPorts, RateOfExpandedPorts) {
    struct Case {
        const char* name;
        PortGroup group;
        QString model;
        std::optional<QString> rate;
    };
    // A rate in a model name must stand alone: "112G" has a digit before its "12G" and "12Gbps"
    // has letters after it, so neither gives a rate.
    const Case cases[] = {
        {"sdi from a 12G model", portGroup(Signal::sdi, PortDirection::input, 2, "BNC"), "Router 20x20 12G",
         "12G"},
        {"sdi from a 3G model", portGroup(Signal::sdi, PortDirection::input, 1, "BNC"), "Mini 3G converter",
         "3G"},
        {"sdi glued to a longer number",
         portGroup(Signal::sdi, PortDirection::input, 1, "BNC"),
         "Box 112G",
         {}},
        {"sdi followed by letters", portGroup(Signal::sdi, PortDirection::input, 1, "BNC"), "Box 12Gbps", {}},
        {"hdmi from the model", portGroup(Signal::hdmi, PortDirection::output, 1, "Out"), "Scaler HDMI 2.0",
         "2.0"},
        {"hdmi without a version",
         portGroup(Signal::hdmi, PortDirection::output, 1, "Out"),
         "Scaler HDMI",
         {}},
        {"fibre SFP+ in any case", portGroup(Signal::fiber, PortDirection::both, 2, "sfp+ cage"), "Switch",
         "10G"},
        {"fibre without SFP+", portGroup(Signal::fiber, PortDirection::both, 2, "LC"), "Switch 12G", {}},
        {"audio has none",
         portGroup(Signal::audio, PortDirection::input, 4, "XLR"),
         "Console 12G HDMI 2.0",
         {}},
        {"a label that yields a level wins", portGroup(Signal::sdi, PortDirection::input, 4, "HD-SDI in"),
         "Videohub 40x40 12G", "HD-SDI in"},
        // "SDI" is the signal's name, not standard definition: the model name gives the rate.
        {"an SDI label leaves the rate to a 12G model",
         portGroup(Signal::sdi, PortDirection::input, 40, "SDI in"), "Videohub 40x40 12G", "12G"},
        {"an SDI label leaves the rate to a 6G model",
         portGroup(Signal::sdi, PortDirection::output, 2, "SDI out"), "HyperDeck Studio HD Pro 6G", "6G"},
        {"an SDI label leaves the rate to a 3G model",
         portGroup(Signal::sdi, PortDirection::output, 1, "SDI out"),
         "Micro Converter BiDirectional SDI/HDMI 3G", "3G"},
        {"an SDI label on an unrated model has no rate",
         portGroup(Signal::sdi, PortDirection::input, 4, "SDI in"),
         "ATEM 2 M/E Constellation HD",
         {}},
        {"an SD-SDI label keeps standard definition",
         portGroup(Signal::sdi, PortDirection::input, 1, "SD-SDI"), "Videohub 40x40 12G", "SD-SDI"},
        {"a stored rate is kept", portGroup(Signal::sdi, PortDirection::input, 2, "SDI in", "3G"),
         "Videohub 40x40 12G", "3G"},
        {"a stored rate of another kind is kept",
         portGroup(Signal::fiber, PortDirection::both, 1, "SFP+", "25G"), "Switch", "25G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Port> ports = specWith({c.group}, c.model).allPorts();
        // Must come before the loop: with an empty list the loop would compare nothing and the
        // case would pass.
        ASSERT_EQ(ports.size(), c.group.count);
        for (const Port& p : ports)
            EXPECT_EQ(p.rate, c.rate);
    }
}

// A level can be compared only within one signal: for SDI and networks it follows the G figure
// (100M is 0.1), for HDMI and DP it is the version number. An empty optional means that no level
// could be read.
TEST(Rate, Levels) {
    struct Case {
        Signal signal;
        std::optional<QString> text;
        std::optional<double> level;
    };
    // "SD" counts only as a word of its own, so "SDI" gives nothing while "SDI SD" gives 0.27.
    // "SD/HD" takes the higher of the two, 1.5. "SFP+" has no level here, although port expansion
    // turns such a label into 10G. Audio and USB give none even when the text looks like a rate.
    const Case cases[] = {
        {Signal::sdi, "12G-SDI", 12},    {Signal::sdi, "3G", 3},
        {Signal::sdi, "1,5G", 1.5},      {Signal::sdi, "HD-SDI", 1.5},
        {Signal::sdi, "SD-SDI", 0.27},   {Signal::sdi, "BNC", {}},
        {Signal::sdi, "SD", 0.27},       {Signal::sdi, "sd", 0.27},
        {Signal::sdi, "SD/HD", 1.5},     {Signal::sdi, "HD", 1.5},
        {Signal::sdi, "SDI in", {}},     {Signal::sdi, "SDI out", {}},
        {Signal::sdi, "sdi", {}},        {Signal::sdi, "SDI", {}},
        {Signal::sdi, "SDI SD", 0.27},   {Signal::sdi, "3G-SDI", 3},
        {Signal::sdi, "", {}},           {Signal::sdi, std::nullopt, {}},
        {Signal::ethernet, "10G", 10},   {Signal::ethernet, "2,5 G", 2.5},
        {Signal::ethernet, "100M", 0.1}, {Signal::ethernet, "10GbE", {}},
        {Signal::fiber, "SFP+", {}},     {Signal::fiber, "25G", 25},
        {Signal::hdmi, "HDMI 2.0", 2.0}, {Signal::hdmi, "2.1", 2.1},
        {Signal::hdmi, "HDMI", {}},      {Signal::dp, "DP 1.4", 1.4},
        {Signal::audio, "10G", {}},      {Signal::usb, "3.0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((enumName(c.signal) + QLatin1Char(' ') + c.text.value_or("(absent)")).toStdString());
        EXPECT_EQ(Rate::level(c.signal, c.text), c.level);
    }
}

// Not an exact inverse of Rate::level: the names use a decimal comma and drop a zero decimal, so
// HDMI 2.0 becomes "HDMI 2". Network levels below 1 are shown in M, 0.1 as "100 M", and SDI levels
// 0.27 and 1.5 become words.
TEST(Rate, Names) {
    struct Case {
        Signal signal;
        double level;
        QString name;
    };
    const Case cases[] = {
        {Signal::ethernet, 0.1, "100 M"}, {Signal::ethernet, 10, "10 G"}, {Signal::fiber, 2.5, "2,5 G"},
        {Signal::sdi, 0.27, "SD"},        {Signal::sdi, 1.5, "HD"},       {Signal::sdi, 3, "3G"},
        {Signal::sdi, 12, "12G"},         {Signal::hdmi, 2.0, "HDMI 2"},  {Signal::hdmi, 2.1, "HDMI 2,1"},
        {Signal::hdmi, 1.4, "HDMI 1,4"},  {Signal::dp, 1.4, "DP 1,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Rate::name(c.signal, c.level), c.name);
    }
}

// The decimal is dropped when it is zero, so 2 gives "2", and further digits are rounded away, so
// 12.345 gives "12,3".
TEST(FrenchNumber, OneDecimalAtMost) {
    const std::pair<double, QString> cases[] = {{2, "2"},         {2.5, "2,5"}, {0.8, "0,8"},
                                                {12.345, "12,3"}, {0, "0"},     {100, "100"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(fr(value), text);
    }
}

// Without a brand the name is the model alone, with no leading space.
TEST(DeviceSpecNames, DisplayName) {
    DeviceSpec s;
    s.model = QStringLiteral("ATEM 2 M/E");
    EXPECT_EQ(s.displayName(), "ATEM 2 M/E");
    s.brand = QStringLiteral("Blackmagic");
    EXPECT_EQ(s.displayName(), "Blackmagic ATEM 2 M/E");
}

// The lookup is case-sensitive: "hdmi" is as unknown as "Toslink" or a null string. An unknown
// name gives the RJ45 entry instead of an error, so a caller cannot tell a fallback from a real
// RJ45 by the result.
TEST(PatchConnectorTable, NamedFallsBackOnRJ45) {
    // Pins the table's length, so adding or removing a connector means changing this number too.
    EXPECT_EQ(PatchConnector::all().size(), 13);
    EXPECT_EQ(PatchConnector::named(QStringLiteral("HDMI")).signal, Signal::hdmi);
    EXPECT_EQ(PatchConnector::named(QStringLiteral("opticalCON")).signal, Signal::fiber);
    for (const QString& other : {QStringLiteral("hdmi"), QStringLiteral("Toslink"), QString()}) {
        SCOPED_TRACE(other.toStdString());
        const PatchConnector k = PatchConnector::named(other);
        EXPECT_EQ(k.label, "RJ45");
        EXPECT_EQ(k.signal, Signal::ethernet);
        EXPECT_FALSE(k.rate);
    }
}
