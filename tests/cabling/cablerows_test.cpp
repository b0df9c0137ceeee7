/*
 * Checks the helpers that turn a rack's cables into list rows: summary, end labels, signal,
 * length, problem mark, and the edits that find a cable by its identifier. The fixture gives two
 * devices mirrored ports, one per signal, so a test names a signal and gets a cable between
 * matching ports. Length text, problem marks and the format list are tested without a rack.
 * Several tests add a cable whose start device doesn't exist, because the helpers must still give
 * a defined answer for it.
 */
#include "cabling/cablerows.h"

#include "model/links_fixtures.h"

#include <gtest/gtest.h>
#include <limits>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// A rack of two devices with a port of every signal each way, and a helper to cable them.
struct CableRack : ::testing::Test {
    Rack rack;
    // Looked up at each call, because a stored reference would not follow the list if it were
    // reassigned or detached.
    Device& source() { return rack.devices[0]; }
    Device& target() { return rack.devices[1]; }
    CableRack() {
        QList<PortGroup> outs, ins;
        // Each signal adds one group to both lists, so a signal has the same group position on
        // either device; cable() builds its port references on that.
        for (Signal s : allCases<Signal>()) {
            outs.append(portGroup(s, PortDirection::output, 1, label(s) + QStringLiteral(" out")));
            ins.append(portGroup(s, PortDirection::input, 1, label(s) + QStringLiteral(" in")));
        }
        rack.devices = {makeDevice(QStringLiteral("Serveur"), outs),
                        makeDevice(QStringLiteral("Écran"), ins)};
        rack.devices[1].u = 5;
    }
    // Appends directly rather than through rack.connect(), which lets a test cable the same ports
    // twice. The returned reference points into rack.cables, so use it before the next cable is
    // added.
    Cable& cable(Signal s, std::optional<QString> format = std::nullopt) {
        // A reference reads "group.port", both counted from zero. The signal's numeric value
        // serves as its group, which holds as long as allCases() follows the enum's order from
        // zero.
        const QString port = QString::number(int(s)) + QStringLiteral(".0");
        Cable c;
        c.from = {source().id, port};
        c.to = {target().id, port};
        c.format = std::move(format);
        rack.cables.append(c);
        return rack.cables.last();
    }
};

TEST_F(CableRack, SummaryCountsStartingSignalsInSignalOrder) {
    EXPECT_EQ(cableSummary(rack), QString());
    cable(Signal::power);
    cable(Signal::sdi);
    cable(Signal::hdmi);
    cable(Signal::sdi);
    // rowSignal() falls back to SDI for such a cable, but the summary leaves it out: the count
    // stays at 2 SDI, not 3.
    Cable lost;
    lost.from = {QUuid::createUuid(), "0.0"};
    rack.cables.append(lost);
    // Power was cabled first yet comes last, so the order follows the signals and not the cables.
    EXPECT_EQ(cableSummary(rack), QStringLiteral("2 SDI · 1 HDMI · 1 Secteur"));
}

TEST_F(CableRack, EndsAndRowSignalFallBackWhenTheirDeviceOrPortIsMissing) {
    Cable& c = cable(Signal::hdmi);
    EXPECT_EQ(rowSignal(rack, c), Signal::hdmi);
    EXPECT_EQ(endLabel(rack, c.from), (EndLabel{"Serveur", "HDMI out"}));
    const PortRef noPort{target().id, "42.0"};
    const PortRef noDevice{QUuid::createUuid(), "0.0"};
    // A missing port still keeps the device's name; a missing device loses both parts.
    EXPECT_EQ(endLabel(rack, noPort), (EndLabel{"Écran", "?"}));
    EXPECT_EQ(endLabel(rack, noDevice), (EndLabel{"?", "?"}));
    c.from = noDevice;
    // The far end still sits on an HDMI port, but only the start decides: without it the answer is
    // SDI.
    EXPECT_EQ(rowSignal(rack, c), Signal::sdi);
}

TEST_F(CableRack, ShownLengthIsTheStoredOneElseTheEstimate) {
    Cable& c = cable(Signal::sdi);
    const double estimate = rack.estimatedLength(c);
    EXPECT_GT(estimate, 0);
    EXPECT_EQ(shownLength(rack, c), estimate);
    c.length = 2;
    EXPECT_EQ(shownLength(rack, c), 2);
}

TEST(LengthText, ReadsAndWritesInTheLocaleAndAcceptsOnlyFiniteNumbers) {
    const QLocale french(QLocale::French, QLocale::France);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(lengthText(1.5, french), QStringLiteral("1,5"));
    EXPECT_EQ(lengthText(1.5, english), QStringLiteral("1.5"));
    EXPECT_EQ(lengthText(2, french), QStringLiteral("2"));
    // No thousands separator is written, even where the locale has one.
    EXPECT_EQ(lengthText(1250.25, french), QStringLiteral("1250,25"));

    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Negative lengths are raised to 0, so "-2" gives 0.0. Text that is empty or not a number
    // gives no value rather than zero, and so do infinities, NaN and 1e400, which is beyond the
    // range of a double.
    const Case cases[] = {
        {"2", 2.0},
        {"1,5", 1.5},
        {"-2", 0.0},
        {"0", 0.0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readLength(QString::fromUtf8(c.text), french), c.value);
    }
    EXPECT_EQ(readLength("1.5", english), 1.5);
}

TEST(ProblemMark, TakesTheMostSevereLevelAndJoinsEveryDetail) {
    using L = Finding::Level;
    EXPECT_FALSE(problemMark({}));
    struct Case {
        const char* name;
        QList<LinkProblem> problems;
        QString symbol;
        QString tooltip;
    };
    // The first case puts the error second to show that severity, not position, picks the symbol.
    // The tooltip joins the details, not the titles, in list order.
    const Case cases[] = {
        {"warning then error",
         {{L::warning, "Câble long", "a"}, {L::error, "Câble trop long", "b"}},
         "xmark.octagon.fill",
         "a\nb"},
        {"warning", {{L::info, "i", "x"}, {L::warning, "w", "y"}}, "exclamationmark.triangle.fill", "x\ny"},
        {"information", {{L::info, "i", "seul"}}, "circle.dotted", "seul"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mark = problemMark(c.problems);
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->symbol, c.symbol);
        EXPECT_EQ(mark->tooltip, c.tooltip);
    }
}

TEST_F(CableRack, EditsReachOnlyTheCableWithThatIdentifier) {
    cable(Signal::sdi);
    const QUuid id = cable(Signal::hdmi).id;
    // The leading space must survive: the format is stored as typed. Only the empty string below
    // is turned into "no format".
    changeCable(rack, id, [](Cable& c) { setCableFormat(c, " 4K60"); });
    EXPECT_EQ(rack.cables[1].format, QStringLiteral(" 4K60"));
    changeCable(rack, id, [](Cable& c) { setCableFormat(c, ""); });
    EXPECT_EQ(rack.cables[1].format, std::nullopt);

    const Rack before = rack;
    changeCable(rack, QUuid::createUuid(), [](Cable& c) { c.note = "x"; });
    unplugCable(rack, QUuid::createUuid());
    EXPECT_EQ(rack, before);

    rack.cables.append(rack.cables[1]); // the same identifier twice: both go
    unplugCable(rack, id);
    // Three cables were present, SDI and twice the same HDMI; removing the shared identifier
    // leaves the SDI one.
    ASSERT_EQ(rack.cables.size(), 1);
    EXPECT_NE(rack.cables[0].id, id);
}

TEST_F(CableRack, OneFormatForEveryVideoLinkAndNoneForEveryCable) {
    // Ethernet alone starts with a format, to tell apart the two calls below: setting a video
    // format must leave it, clearing must remove it.
    for (Signal s : allCases<Signal>())
        cable(s, s == Signal::ethernet ? std::optional<QString>("1080p50") : std::nullopt);
    Cable lost;
    lost.from = {QUuid::createUuid(), "0.0"};
    rack.cables.append(lost);

    setVideoFormats(rack, QStringLiteral("4K60"));
    for (const Cable& c : rack.cables) {
        const Signal s = rowSignal(rack, c);
        SCOPED_TRACE(label(s).toStdString());
        // The port check matters for the lost cable: rowSignal() calls it SDI, yet it must not
        // receive a format.
        const bool video = rack.port(c.from) && (s == Signal::sdi || s == Signal::hdmi || s == Signal::dp);
        const std::optional<QString> expected =
            video ? std::optional<QString>("4K60")
                  : (rack.port(c.from) && s == Signal::ethernet ? std::optional<QString>("1080p50")
                                                                : std::nullopt);
        EXPECT_EQ(c.format, expected);
    }
    setVideoFormats(rack, std::nullopt);
    for (const Cable& c : rack.cables)
        EXPECT_EQ(c.format, std::nullopt);
}

TEST(LinkFormats, OffersTwelveFormatsInMenuOrder) {
    EXPECT_EQ(linkFormats(), (QStringList{"720p60", "1080i50", "1080p25", "1080p30", "1080p50", "1080p60",
                                          "4K24", "4K30", "4K50", "4K60", "8K30", "8K60"}));
}

} // namespace
} // namespace zr
