/*
 * Checks the path from a typed picture format to the findings shown for a cable.
 * VideoFormat::parse reads the text into a size, a frequency and an interlaced flag, pixelRate
 * reduces that to one number, and capacity gives the best format for a signal and level.
 * Rack::formatProblems joins them: it compares the cable's format with what the link can carry,
 * then with the maximum of the sending and the receiving device. The racks come from makeLink,
 * which puts the sender first, the receiver second and one cable between their "0.0" ports.
 */
#include "model/format.h"
#include "model/links_fixtures.h"
#include "model/model.h"

#include <gtest/gtest.h>

using namespace zr;
using zr::test::End;
using zr::test::kEnds;
using zr::test::makeLink;
using L = zr::Finding::Level;

// ---------------------------------------------------------------- parsing and pixel rates

TEST(VideoFormatParse, ReadsTheUsualSpellings) {
    // Each row lists what parse must read from one spelling. Letters match in either case, the
    // decimal mark may be a comma or a point, and blanks, "@", "/" and a closing "Hz" are
    // optional.
    struct Case {
        QString text;
        int width;
        int height;
        // The number as written, also for interlaced formats: "1080i50" keeps 50 and "1080I25"
        // keeps 25. It is pixelRate that brings the two conventions together.
        double fps;
        bool interlaced;
    };
    // A bare height such as "720/50" reads as progressive. The width comes from a fixed size for
    // each name, not from one common ratio: 576 and 480 lines are both 720 wide.
    const Case cases[] = {
        {"4K60", 3840, 2160, 60, false},
        {"UHD 50", 3840, 2160, 50, false},
        {"2160p25", 3840, 2160, 25, false},
        {"8K60", 7680, 4320, 60, false},
        {"4320p30", 7680, 4320, 30, false},
        {"1080i50", 1920, 1080, 50, true},
        {"1080I25", 1920, 1080, 25, true},
        {"1080p@59,94", 1920, 1080, 59.94, false},
        {"1080p 59,94", 1920, 1080, 59.94, false},
        {"1080 p / 29.97 Hz", 1920, 1080, 29.97, false},
        {"720/50", 1280, 720, 50, false},
        {"576i50", 720, 576, 50, true},
        {"480p60", 720, 480, 60, false},
        {"4k 25 Hz", 3840, 2160, 25, false},
        {"  uhd50HZ\t", 3840, 2160, 50, false},
        {"1080p120", 1920, 1080, 120, false},
        {QString::fromUtf8("4K\u00A060"), 3840, 2160, 60, false}, // a no-break space is a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto f = VideoFormat::parse(c.text);
        // Stops the test on a refused text, since the lines below dereference the optional.
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width, c.width);
        EXPECT_EQ(f->height, c.height);
        EXPECT_DOUBLE_EQ(f->fps, c.fps);
        EXPECT_EQ(f->interlaced, c.interlaced);
    }
}

// The whole text has to match, so a leftover such as "fps", a second "p" or a second "Hz" refuses
// it. "4K6O" ends in the letter O, not a zero. A rate is required and must be above zero, and
// "1080p5" and "1080p1000" are refused for their one and four digits.
TEST(VideoFormatParse, RefusesEverythingElse) {
    const QString texts[] = {
        "n'importe quoi",
        "4K6O",
        "4K",
        "1080p",
        "1080p5",
        "1080p1000",
        "4K00",
        "4K0,0",
        "4K 60fps",
        "1080x50",
        "4K@@60",
        "4K@ /60",
        "2K60",
        "1080p50p",
        "4K60Hz Hz",
        "",
        "   ",
        QString::fromUtf8("4K\u0666\u0660"), // digits of another script are no number
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(VideoFormat::parse(t), std::nullopt);
    }
}

// The rate is width × height × pictures per second. For interlaced formats a number of 47 or more
// is taken as fields and halved, so 1080i50 gives 1920 × 1080 × 25 = 51840000, the same as
// 1080i25. At 46 the number still counts as pictures, so 1080i46 comes out higher than 1080i47.
TEST(VideoFormatPixelRate, InterlacedFieldRatesCountHalf) {
    const std::pair<const char*, double> cases[] = {
        {"4K60", 497664000},
        {"1080i50", 51840000},
        {"1080i25", 51840000},
        {"1080i46", 1920.0 * 1080 * 46},
        {"1080i47", 1920.0 * 1080 * 23.5},
        {"1080p50", 103680000},
    };
    for (const auto& [text, rate] : cases) {
        SCOPED_TRACE(text);
        const auto f = VideoFormat::parse(QString::fromLatin1(text));
        ASSERT_TRUE(f);
        EXPECT_DOUBLE_EQ(f->pixelRate(), rate);
    }
}

// A level between two steps falls to the lower one: 11.9 on SDI carries no more than 6 does, 4K30.
// Ethernet, fibre and USB have no picture capacity, so the result is empty whatever the level.
TEST(VideoFormatCapacity, BestFormatBySignalAndLevel) {
    struct Case {
        Signal signal;
        double level;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {Signal::sdi, 12, "4K60"},   {Signal::sdi, 11.9, "4K30"},   {Signal::sdi, 6, "4K30"},
        {Signal::sdi, 3, "1080p60"}, {Signal::sdi, 1.5, "1080p30"}, {Signal::sdi, 0.27, "576p25"},
        {Signal::hdmi, 2.1, "8K60"}, {Signal::hdmi, 2.0, "4K60"},   {Signal::hdmi, 1.4, "4K30"},
        {Signal::dp, 2.0, "8K60"},   {Signal::dp, 1.4, "8K30"},     {Signal::dp, 1.2, "4K60"},
        {Signal::ethernet, 10, {}},  {Signal::fiber, 10, {}},       {Signal::usb, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((enumName(c.signal) + QLatin1Char(' ') + QString::number(c.level)).toStdString());
        const auto cap = VideoFormat::capacity(c.signal, c.level);
        // Both sides must agree on being empty before either is dereferenced. When both are empty,
        // the row is done.
        ASSERT_EQ(cap.has_value(), c.name.has_value());
        if (!cap) continue;
        EXPECT_EQ(cap->first, *c.name);
        // The name goes into the finding's text and the format into the comparison, so they must
        // describe the same picture.
        EXPECT_EQ(cap->second, VideoFormat::parse(*c.name));
    }
}

// ---------------------------------------------------------------- format findings of a cable

TEST(FormatProblems, LinkCapacity) {
    // The check compares pixel rates, not names. On HD the best is 1080p30, or 62208000 pixels per
    // second: 1080i50 needs 51840000 and passes, 1080p50 needs 103680000 and is refused.
    struct Case {
        const char* name;
        Signal signal;
        std::optional<QString> rate;
        QString format;
        std::optional<QString> detail; // of the one "Format non supporté" finding, or none
    };
    // A small excess is let through: 60,05 is about 0.08 % above 60 and passes, 60,1 is about 0.17
    // % above and is refused. The details quote the format as typed apart from outer blanks, and
    // name the rate through Rate::name, hence "HDMI 1,4" for "1.4".
    const Case cases[] = {
        {"1080p60 on 3G", Signal::sdi, "3G", "1080p60", {}},
        {"4K60 on 3G", Signal::sdi, "3G", "4K60",
         kEnds + " : 4K60 ne passe pas en 3G, la liaison porte au mieux 1080p60"},
        {"4K60 on 12G", Signal::sdi, "12G", "4K60", {}},
        {"4K60 on HDMI 2.0", Signal::hdmi, "2.0", "4K60", {}},
        {"4K60 on HDMI 1.4", Signal::hdmi, "1.4", "4K60",
         kEnds + " : 4K60 ne passe pas en HDMI 1,4, la liaison porte au mieux 4K30"},
        {"8K30 on DP 1.4", Signal::dp, "1.4", "8K30", {}},
        {"8K60 on DP 1.4", Signal::dp, "1.4", "8K60",
         kEnds + " : 8K60 ne passe pas en DP 1,4, la liaison porte au mieux 8K30"},
        {"1080i50 on HD", Signal::sdi, "HD-SDI", "1080i50", {}},
        {"1080p50 on HD", Signal::sdi, "HD-SDI", "1080p50",
         kEnds + " : 1080p50 ne passe pas en HD, la liaison porte au mieux 1080p30"},
        {"1080p29,97 on HD", Signal::sdi, "HD-SDI", "1080p29,97", {}},
        {"within the tolerance", Signal::sdi, "3G", "1080p60,05", {}},
        {"beyond the tolerance", Signal::sdi, "3G", "1080p60,1",
         kEnds + " : 1080p60,1 ne passe pas en 3G, la liaison porte au mieux 1080p60"},
        {"trimmed before quoting", Signal::sdi, "3G", " \t4K60 ",
         kEnds + " : 4K60 ne passe pas en 3G, la liaison porte au mieux 1080p60"},
        {"no known rate", Signal::sdi, std::nullopt, "8K60", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ends get the same rate, so which of them sets the limit plays no part here.
        const auto link = makeLink(c.signal, c.rate, c.rate, 1, c.format);
        const auto got = link.rack.formatProblems(link.cable, kEnds);
        ASSERT_EQ(got.size(), c.detail ? 1 : 0);
        if (!c.detail) continue;
        EXPECT_EQ(got[0].level, L::error);
        EXPECT_EQ(got[0].title, "Format non supporté");
        EXPECT_EQ(got[0].detail, *c.detail);
    }
}

// The ends read as levels 12 and 3. The smaller one counts, so the text names 3G and its best
// format, 1080p60, although the sender could carry 4K60.
TEST(FormatProblems, LowestEndSetsTheCapacity) {
    const auto link = makeLink(Signal::sdi, "12G", "3G", 1, "4K60");
    const auto got = link.rack.formatProblems(link.cable, kEnds);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].detail, kEnds + " : 4K60 ne passe pas en 3G, la liaison porte au mieux 1080p60");
}

// Here the link itself raises nothing, as 12G carries 4K60 and a missing rate skips that check.
// What remains are the device findings, the sender's before the receiver's.
TEST(FormatProblems, DeviceMaximaFromThenTo) {
    struct Case {
        const char* name;
        std::optional<QString> rate;
        std::optional<QString> fromMax;
        std::optional<QString> toMax;
        QStringList details;
    };
    // A maximum is quoted exactly as stored, which is why " 1080p50 " leaves double spaces in the
    // text. Equality is judged on the parsed format, so "UHD60" and "2160p60" both allow 4K60.
    // "4K" has no rate, cannot be parsed and therefore sets no limit.
    const Case cases[] = {
        {"receiver limited",
         "12G",
         std::nullopt,
         "1080p60",
         {"Écran accepte 1080p60 au maximum, la liaison est en 4K60"}},
        {"both limited, sender first",
         "12G",
         " 1080p50 ",
         "4K30",
         {"Caméra accepte  1080p50  au maximum, la liaison est en 4K60",
          "Écran accepte 4K30 au maximum, la liaison est en 4K60"}},
        {"a 59,94 maximum is below a 60 link",
         "12G",
         "4K59,94",
         std::nullopt,
         {"Caméra accepte 4K59,94 au maximum, la liaison est en 4K60"}},
        {"an unreadable maximum is ignored", "12G", "le mieux possible", "4K", {}},
        {"equal maxima pass", "12G", "UHD60", "2160p60", {}},
        {"no known rate: only the devices",
         std::nullopt,
         std::nullopt,
         "1080p60",
         {"Écran accepte 1080p60 au maximum, la liaison est en 4K60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = makeLink(Signal::sdi, End{"Caméra", "BNC out", c.rate, c.fromMax}, Signal::sdi,
                                   End{"Écran", "BNC in", c.rate, c.toMax}, 1, "4K60");
        const auto got = link.rack.formatProblems(link.cable, "bouts");
        // Guards the indexing of c.details below, which runs over the findings received.
        ASSERT_EQ(got.size(), c.details.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].level, L::error);
            EXPECT_EQ(got[i].title, "Format trop élevé pour l'appareil");
            EXPECT_EQ(got[i].detail, c.details[i]);
        }
    }
}

// A port labelled "SDI …" has no rate of its own: "SDI" names the signal, not standard
// definition. The model name gives the rate when it holds one; an end with no rate is left out of
// the check, and a link with no rate at either end gives no finding.
TEST(FormatProblems, PortsLabelledSdiTakeTheirRateFromTheModel) {
    struct Case {
        const char* name;
        const char* fromModel;
        const char* toModel;
        const char* format;
        std::optional<QString> fromRate;
        QStringList details;
    };
    // With one rated end, that end alone sets the limit: 12G lets 4K60 through whatever the other
    // end is. When both have a rate the smaller wins, so 3G against 12G is refused at 4K60.
    const Case cases[] = {
        {"HD on two unrated models",
         "ATEM 2 M/E Constellation HD",
         "HyperDeck Studio Mini",
         "1080p50",
         {},
         {}},
        {"4K on two unrated models", "ATEM 2 M/E Constellation HD", "HyperDeck Studio Mini", "4K60", {}, {}},
        {"4K on a 12G router to an unrated end", "Videohub 20x20 12G", "Moniteur", "4K60", "12G", {}},
        {"4K on a 3G converter",
         "Mini Converter 3G",
         "Videohub 20x20 12G",
         "4K60",
         "3G",
         {"bouts : 4K60 ne passe pas en 3G, la liaison porte au mieux 1080p60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto link = makeLink(Signal::sdi, End{"Grille", "SDI out", {}, {}}, Signal::sdi,
                             End{"Écran", "SDI in", {}, {}}, 1, QString::fromUtf8(c.format));
        // Changing the models after makeLink is fine because the cable refers to its ends by
        // device id and port id, and neither depends on the model.
        link.rack.devices[0].spec.model = QString::fromUtf8(c.fromModel);
        link.rack.devices[1].spec.model = QString::fromUtf8(c.toModel);
        // Checks the sender's rate first, so that a wrong rate is not mistaken for a fault in the
        // findings.
        ASSERT_EQ(link.rack.devices[0].spec.allPorts()[0].rate, c.fromRate);
        const auto got = link.rack.formatProblems(link.cable, "bouts");
        ASSERT_EQ(got.size(), c.details.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].title, "Format non supporté");
            EXPECT_EQ(got[i].detail, c.details[i]);
        }
    }
}

// HDMI 1.4 stops at 4K30 and the projector at 1080p60, so 4K60 breaks both limits. Neither finding
// hides the other, and the link's comes first.
TEST(FormatProblems, LinkBeforeDevices) {
    const auto link = makeLink(Signal::hdmi, End{"PC", "HDMI", "1.4", {}}, Signal::hdmi,
                               End{"Projecteur", "HDMI", "1.4", "1080p60"}, 1, "4K60");
    const auto got = link.rack.formatProblems(link.cable, "bouts");
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].title, "Format non supporté");
    EXPECT_EQ(got[1].title, "Format trop élevé pour l'appareil");
}

// The rates and both maxima are low and the length is 500, yet nothing can be compared once the
// format fails to parse. The result is a single finding, a warning and not an error, with the text
// quoted without its outer blanks.
TEST(FormatProblems, UnreadableFormatGivesOnlyOneWarning) {
    const auto link = makeLink(Signal::sdi, End{"Caméra", "SDI", "HD-SDI", "720p50"}, Signal::sdi,
                               End{"Écran", "SDI", "HD-SDI", "576i50"}, 500, "\t4K6O ");
    const auto got = link.rack.formatProblems(link.cable, "Caméra (SDI) → Écran (SDI)");
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].level, L::warning);
    EXPECT_EQ(got[0].title, "Format non reconnu");
    EXPECT_EQ(got[0].detail, "Caméra (SDI) → Écran (SDI) : « 4K6O » (exemples : 4K60, 1080p50, 1080i25)");
}

// The sending port decides whether the cable is checked: an SDI receiver behind an Ethernet sender
// changes nothing. The unreadable "4K6O" would raise a warning on a video cable, so an empty
// result shows that the text was not judged at all. A format made of blanks counts as no format.
TEST(FormatProblems, OnlyVideoCablesWithAFormat) {
    struct Case {
        const char* name;
        Signal from;
        Signal to;
        std::optional<QString> format;
    };
    const Case cases[] = {
        {"Ethernet", Signal::ethernet, Signal::ethernet, "4K6O"},
        {"audio", Signal::audio, Signal::audio, "4K60"},
        {"Ethernet sender to an SDI receiver", Signal::ethernet, Signal::sdi, "4K6O"},
        {"no format", Signal::sdi, Signal::sdi, std::nullopt},
        {"blanks", Signal::sdi, Signal::sdi, " \t  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link =
            makeLink(c.from, End{"A", "x", "3G", "720p50"}, c.to, End{"B", "y", "3G", "720p50"}, 1, c.format);
        EXPECT_TRUE(link.rack.formatProblems(link.cable, kEnds).isEmpty());
    }
}

// The device has a single group, so port "5.0" does not exist, and a fresh UUID matches no device.
// Either gap silences the check, even for an unreadable format.
TEST(FormatProblems, MissingEndsGiveNothing) {
    const auto link = makeLink(Signal::sdi, "3G", "3G", 1, "4K6O");
    Cable noReceiver = link.cable;
    noReceiver.to.port = QStringLiteral("5.0");
    EXPECT_TRUE(link.rack.formatProblems(noReceiver, kEnds).isEmpty());
    Cable noDevice = link.cable;
    noDevice.to.device = QUuid::createUuid();
    EXPECT_TRUE(link.rack.formatProblems(noDevice, kEnds).isEmpty());
    // The untouched cable still gives its warning, which proves that the missing ends caused the
    // empty results above.
    EXPECT_EQ(link.rack.formatProblems(link.cable, kEnds).size(), 1);
}

// The receiver is audio in every row, so a true result can come only from the sender. An unknown
// sending port gives false, also on an SDI link.
TEST(IsVideo, BySendingPort) {
    const std::pair<Signal, bool> cases[] = {{Signal::sdi, true},  {Signal::hdmi, true},
                                             {Signal::dp, true},   {Signal::ethernet, false},
                                             {Signal::usb, false}, {Signal::fiber, false}};
    for (const auto& [signal, video] : cases) {
        SCOPED_TRACE(enumName(signal).toStdString());
        const auto link = makeLink(signal, End{"A", "x", {}, {}}, Signal::audio, End{"B", "y", {}, {}}, 1);
        EXPECT_EQ(link.rack.isVideo(link.cable), video);
        Cable stray = link.cable;
        stray.from.port = QStringLiteral("9.9");
        EXPECT_FALSE(link.rack.isVideo(stray));
    }
}
