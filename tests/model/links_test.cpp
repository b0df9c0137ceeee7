/*
 * Builds two-device racks joined by one cable and checks what the rack says about that cable: its
 * estimated length, and the findings on rate, length and format. Each test takes a fresh link from
 * makeLink, adjusts the rack or cable where the case needs it, then calls estimatedLength or
 * linkProblems on the rack with that cable. The two meet where a cable has no length of its own,
 * since the findings then rest on the estimate and say so. Expected texts are compared in full, in
 * French, so a change of wording, decimal comma or order of findings shows up here.
 */
#include "model/links_fixtures.h"
#include "model/model.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zr;
using zr::test::End;
using zr::test::kEnds;
using zr::test::makeLink;
using L = zr::Finding::Level;

namespace {

// The measured length arrives with its unit, as in "16 m", while the limit is a bare number such
// as "15" because the unit is appended here.
QString lengthError(const QString& measured, const QString& signal, const QString& limit) {
    return kEnds + " : " + measured + ", " + signal + " ne passe pas au-delà de " + limit + " m";
}

// Unlike lengthError, this gives no limit: the advice closes the sentence after the measured
// length, which already carries its unit.
QString lengthWarning(const QString& measured, const QString& advice) {
    return kEnds + " : " + measured + ". " + advice;
}

const QString kHdmiAdvice = QStringLiteral("Au-delà, prévoir un câble actif ou une fibre HDMI");
const QString kCoaxAdvice = QStringLiteral("Proche de la limite du coaxial pour ce débit");
const QString kCat6A = QStringLiteral("Un câble Cat 6A est nécessaire pour 10 G au-delà de 55 m");
// Both Ethernet names hold one text, so the 95 m case without a rate and the 60 m case at 10G
// expect the same advice. It is a copy made at start-up, so it must stay below kCat6A: constants
// in one file are initialised from top to bottom.
const QString kEthernetAdvice = kCat6A;
const QString kThunderbolt =
    QStringLiteral("Un câble Thunderbolt passif tient 0,8 m ; au-delà, un câble actif");
const QString kUsbAdvice = QStringLiteral("Au-delà, prévoir une rallonge active");
const QString kDpAdvice = QStringLiteral("Au-delà, prévoir un câble actif ou une fibre DisplayPort");

} // namespace

// ---------------------------------------------------------------- estimated length

TEST(EstimatedLength, RoundsUpToTheHalfMetre) {
    // Bays and units place each end, and the rear flags choose its face. The estimate is the
    // vertical distance, plus 0.6 m for each bay crossed, plus a depth when the faces differ, plus
    // a fixed 0.6 m, rounded up to the next half metre. An exact half metre stays: 0.6 + 0.8 + 0.6
    // gives 2.0.
    struct Case {
        const char* name;
        int bayA, uA, bayB, uB;
        bool rearA, rearB;
        // Depths in millimetres, one for each bay from bay 0. An empty value leaves the rack
        // without a list of its own.
        std::optional<QList<double>> depths;
        double metres;
    };
    // The unequal depths 600 and 1000 tell the rules apart: 0.6 + 1.0 + 0.6 = 2.2 rounds to 2.5,
    // whereas the shallower bay would give 1.8 and so 2.0. With both ends on the rear no depth is
    // added, even from bay 0 to bay 2.
    const Case cases[] = {
        {"same place", 0, 1, 0, 1, false, false, {}, 1.0},
        {"2 U apart on one face", 0, 1, 0, 3, false, false, {}, 1.0},
        {"12 U apart", 0, 1, 0, 13, false, false, {}, 1.5}, // 0.5334 + 0.6
        {"next bay", 0, 5, 1, 5, false, false, {}, 1.5},    // 0.6 + 0.6
        {"front and rear of one bay", 0, 4, 0, 4, false, true, {}, 1.5},
        {"front of bay 0, rear of bay 1", 0, 2, 1, 2, false, true, QList<double>{600, 800}, 2.0},
        {"rear of bay 1, front of bay 0", 1, 2, 0, 2, true, false, QList<double>{600, 800}, 2.0},
        // Bays whose depths differ by enough to show past the half-metre: the deeper one counts,
        // whichever end it holds and whichever face.
        {"front of bay 0, rear of the deeper bay 1", 0, 2, 1, 2, false, true, QList<double>{600, 1000}, 2.5},
        {"rear of the deeper bay 1, front of bay 0", 1, 2, 0, 2, true, false, QList<double>{600, 1000}, 2.5},
        {"front of the deeper bay 1, rear of bay 0", 1, 2, 0, 2, false, true, QList<double>{600, 1000}, 2.5},
        {"rear of bay 0, front of the deeper bay 1", 0, 2, 1, 2, true, false, QList<double>{600, 1000}, 2.5},
        {"both on the rear", 0, 2, 2, 2, true, true, QList<double>{600, 800, 1000}, 2.0}, // 1.2 + 0.6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto link = makeLink(Signal::sdi, {}, {}, std::nullopt);
        Rack& r = link.rack;
        // Three bays, because the last case places a device in bay 2.
        r.bays = 3;
        r.bayDepths = c.depths;
        r.devices[0].bay = c.bayA;
        r.devices[0].u = c.uA;
        r.devices[0].rear = c.rearA;
        r.devices[1].bay = c.bayB;
        r.devices[1].u = c.uB;
        r.devices[1].rear = c.rearB;
        EXPECT_DOUBLE_EQ(r.estimatedLength(link.cable), c.metres);
    }
}

// The vertical distance is counted in thirds of a unit, not whole units. With the extra hole the
// first device starts at third 1 and the second at third 27, 26 apart. Without it the gap is 27
// thirds, or 9 U, and the sum passes 1 m by 0.05 mm, enough to move up a whole step.
TEST(EstimatedLength, ThirdsOfAUnitCount) {
    auto link = makeLink(Signal::sdi, {}, {}, std::nullopt);
    link.rack.devices[0].u = 1;
    link.rack.devices[0].hole = 1;
    link.rack.devices[1].u = 10; // 26 thirds apart: 0.385 + 0.6, within the metre
    EXPECT_DOUBLE_EQ(link.rack.estimatedLength(link.cable), 1.0);
    link.rack.devices[0].hole = std::nullopt; // 27 thirds: 0.40005 + 0.6, just over
    EXPECT_DOUBLE_EQ(link.rack.estimatedLength(link.cable), 1.5);
}

TEST(EstimatedLength, MissingDeviceAndDamagedDepths) {
    auto link = makeLink(Signal::sdi, {}, {}, std::nullopt);
    // A copy of the good cable with its far end pointed at an identifier that no device of the
    // rack has. The estimate is then 0, which no real pair of ends gives.
    Cable stray = link.cable;
    stray.to.device = QUuid::createUuid();
    EXPECT_EQ(link.rack.estimatedLength(stray), 0);

    // The ends must be on different faces, otherwise the depth plays no part in the estimate and
    // the damaged values below would go untested.
    link.rack.devices[1].rear = true;
    // Too large, not a number and hugely negative: each must still come out as a finite length of
    // at least one half-metre step.
    for (const double depth : {1e300, std::nan(""), -1e300}) {
        SCOPED_TRACE(depth);
        link.rack.depthMM = depth;
        const double metres = link.rack.estimatedLength(link.cable);
        EXPECT_TRUE(std::isfinite(metres));
        EXPECT_GE(metres, 0.5);
    }
}

// ---------------------------------------------------------------- rate and length findings

TEST(LinkProblems, RatesAndLengths) {
    // One finding as the user reads it. Level, title and detail are compared separately, so a
    // failure shows which of them moved.
    struct Expected {
        L level;
        QString title;
        QString detail;
    };
    struct Case {
        const char* name;
        Signal signal;
        // rateA belongs to the sending end and rateB to the receiving end, as free text. The
        // findings print the rate as understood, not as typed: "HD-SDI" becomes HD and "2.0"
        // becomes HDMI 2. Text that can't be read counts as no rate, and a rate missing at one end
        // raises no mismatch.
        std::optional<QString> rateA;
        std::optional<QString> rateB;
        double length;
        // Expected findings in the order they are returned; an empty list means the link must pass
        // without remark.
        QList<Expected> problems;
    };
    // Both bounds are strict: a length equal to the limit is still a warning, and one equal to the
    // warning threshold is silent. SDI warns past 80 % of its limit, so 12G with 70 m is silent at
    // 56 m and warns at 56.5, and 3G with 120 m is silent at 96. When the ends differ, the lower
    // rate sets the bounds: 12G to 3G at 80 m would be an error at 12G but has no length finding
    // at 3G. An error replaces the warning, never adds to it.
    const Case cases[] = {
        {"SDI 12G both ends", Signal::sdi, "12G", "12G", 5, {}},
        {"SDI 12G to 3G",
         Signal::sdi,
         "12G",
         "3G",
         5,
         {{L::warning, "Liaison limitée", kEnds + " : 12G vers 3G, la liaison se limite à 3G"}}},
        {"SDI 12G to no rate", Signal::sdi, "12G", {}, 5, {}},
        {"SDI 3G to HD",
         Signal::sdi,
         "3G",
         "HD-SDI",
         5,
         {{L::warning, "Liaison limitée", kEnds + " : 3G vers HD, la liaison se limite à HD"}}},
        {"HDMI 2.0 to 1.4",
         Signal::hdmi,
         "2.0",
         "1.4",
         2,
         {{L::warning, "Liaison limitée",
           kEnds + " : HDMI 2 vers HDMI 1,4, la liaison se limite à HDMI 1,4"}}},
        {"HDMI 2.0 at 7 m",
         Signal::hdmi,
         "2.0",
         "2.0",
         7,
         {{L::warning, "Câble long", lengthWarning("7 m", kHdmiAdvice)}}},
        {"HDMI 2.0 at 5 m", Signal::hdmi, "2.0", "2.0", 5, {}},
        {"HDMI 2.0 at 16 m",
         Signal::hdmi,
         "2.0",
         "2.0",
         16,
         {{L::error, "Câble trop long", lengthError("16 m", "HDMI", "15")}}},
        {"HDMI 1.4 at 7 m", Signal::hdmi, "1.4", "1.4", 7, {}},
        {"HDMI no rate at 10,5 m",
         Signal::hdmi,
         {},
         {},
         10.5,
         {{L::warning, "Câble long", lengthWarning("10,5 m", kHdmiAdvice)}}},
        {"HDMI 2.0 to 1.4 at 7 m uses the lower",
         Signal::hdmi,
         "2.0",
         "1.4",
         7,
         {{L::warning, "Liaison limitée",
           kEnds + " : HDMI 2 vers HDMI 1,4, la liaison se limite à HDMI 1,4"}}},
        {"HDMI at exactly 15 m",
         Signal::hdmi,
         {},
         {},
         15,
         {{L::warning, "Câble long", lengthWarning("15 m", kHdmiAdvice)}}},
        {"DP at 3,5 m",
         Signal::dp,
         {},
         {},
         3.5,
         {{L::warning, "Câble long", lengthWarning("3,5 m", kDpAdvice)}}},
        {"DP at 3 m", Signal::dp, {}, {}, 3, {}},
        {"DP at 10,5 m",
         Signal::dp,
         {},
         {},
         10.5,
         {{L::error, "Câble trop long", lengthError("10,5 m", "DisplayPort", "10")}}},
        {"Ethernet at 120 m",
         Signal::ethernet,
         {},
         {},
         120,
         {{L::error, "Câble trop long", lengthError("120 m", "RJ45", "100")}}},
        {"Ethernet 10G at 120 m",
         Signal::ethernet,
         "10G",
         "10G",
         120,
         {{L::error, "Câble trop long", lengthError("120 m", "RJ45", "100")}}},
        {"Ethernet at 95 m",
         Signal::ethernet,
         {},
         {},
         95,
         {{L::warning, "Câble long", lengthWarning("95 m", kEthernetAdvice)}}},
        {"Ethernet at 90 m", Signal::ethernet, {}, {}, 90, {}},
        {"Ethernet 10G at 60 m",
         Signal::ethernet,
         "10G",
         "10G",
         60,
         {{L::warning, "Câble long", lengthWarning("60 m", kCat6A)}}},
        {"Ethernet 1G at 60 m", Signal::ethernet, "1G", "1G", 60, {}},
        {"Ethernet 10G to 1G at 60 m",
         Signal::ethernet,
         "10G",
         "1G",
         60,
         {{L::warning, "Liaison limitée", kEnds + " : 10 G vers 1 G, la liaison se limite à 1 G"}}},
        {"SDI 12G at 80 m",
         Signal::sdi,
         "12G",
         "12G",
         80,
         {{L::error, "Câble trop long", lengthError("80 m", "SDI", "70")}}},
        {"SDI 12G at 56,5 m",
         Signal::sdi,
         "12G",
         "12G",
         56.5,
         {{L::warning, "Câble long", lengthWarning("56,5 m", kCoaxAdvice)}}},
        {"SDI 12G at 56 m", Signal::sdi, "12G", "12G", 56, {}},
        {"SDI 6G at 101 m",
         Signal::sdi,
         "6G",
         "6G",
         101,
         {{L::error, "Câble trop long", lengthError("101 m", "SDI", "100")}}},
        {"SDI no rate at 85 m",
         Signal::sdi,
         {},
         {},
         85,
         {{L::warning, "Câble long", lengthWarning("85 m", kCoaxAdvice)}}},
        {"SDI 3G at 110 m",
         Signal::sdi,
         "3G",
         "3G",
         110,
         {{L::warning, "Câble long", lengthWarning("110 m", kCoaxAdvice)}}},
        {"SDI 3G at 96 m", Signal::sdi, "3G", "3G", 96, {}},
        {"SDI 3G at 121 m",
         Signal::sdi,
         "3G",
         "3G",
         121,
         {{L::error, "Câble trop long", lengthError("121 m", "SDI", "120")}}},
        {"SDI 12G to 3G at 80 m takes the 3G limit",
         Signal::sdi,
         "12G",
         "3G",
         80,
         {{L::warning, "Liaison limitée", kEnds + " : 12G vers 3G, la liaison se limite à 3G"}}},
        {"unreadable rates count as none",
         Signal::sdi,
         "rapide",
         "BNC",
         85,
         {{L::warning, "Câble long", lengthWarning("85 m", kCoaxAdvice)}}},
        {"USB at 4 m",
         Signal::usb,
         {},
         {},
         4,
         {{L::warning, "Câble long", lengthWarning("4 m", kUsbAdvice)}}},
        {"USB at 3 m", Signal::usb, {}, {}, 3, {}},
        {"USB at 5,5 m",
         Signal::usb,
         {},
         {},
         5.5,
         {{L::error, "Câble trop long", lengthError("5,5 m", "USB", "5")}}},
        {"fibre at 10 km",
         Signal::fiber,
         "10G",
         "1G",
         10000,
         {{L::warning, "Liaison limitée", kEnds + " : 10 G vers 1 G, la liaison se limite à 1 G"}}},
        {"reference at 10 km", Signal::ref, {}, {}, 10000, {}},
        {"audio at 10 km", Signal::audio, {}, {}, 10000, {}},
        {"power at 10 km", Signal::power, {}, {}, 10000, {}},
        {"DMX at 10 km", Signal::dmx, {}, {}, 10000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto link = makeLink(c.signal, c.rateA, c.rateB, c.length);
        const QList<Rack::LinkProblem> got = link.rack.linkProblems(link.cable);
        // Stops the test on a different count, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.size(), c.problems.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].level, c.problems[i].level);
            EXPECT_EQ(got[i].title, c.problems[i].title);
            EXPECT_EQ(got[i].detail, c.problems[i].detail) << got[i].detail.toStdString();
        }
    }
}

// Thunderbolt is recognised from the port's name, at either end and in any letter case, while the
// signal stays USB. It then warns above 0.8 m and fails above 3 m, where plain USB at 1 m passes
// without remark.
TEST(LinkProblems, ThunderboltOnEitherEnd) {
    struct Case {
        const char* name;
        QString portA;
        QString portB;
        double length;
        // Empty when the link must give no finding at all.
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"named on the sender", "Thunderbolt 3", "USB-C", 1, "Câble long"},
        {"named on the receiver in lower case", "USB-C", "thunderbolt", 1, "Câble long"},
        {"short enough", "Thunderbolt 3", "Thunderbolt 3", 0.8, std::nullopt},
        {"too long", "THUNDERBOLT", "USB-C", 3.5, "Câble trop long"},
        {"plain USB at 1 m", "USB-C", "USB-A", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither end has a rate, so no rate mismatch can join the length finding and a count of
        // one is exact.
        const auto link = makeLink(Signal::usb, End{"Mac", c.portA, {}, {}}, Signal::usb,
                                   End{"Disque", c.portB, {}, {}}, c.length);
        const auto got = link.rack.linkProblems(link.cable);
        if (!c.title) {
            EXPECT_TRUE(got.isEmpty());
            continue;
        }
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got[0].title, *c.title);
        const QString ends = "Mac (" + c.portA + ") → Disque (" + c.portB + ")";
        // The two expected texts have their lengths written in: 1 m for the warning, 3.5 m for the
        // error. A new case with another length needs its own text here.
        if (*c.title == "Câble long")
            EXPECT_EQ(got[0].detail, ends + " : 1 m. " + kThunderbolt);
        else
            EXPECT_EQ(got[0].detail, ends + " : 3,5 m, USB ne passe pas au-delà de 3 m");
    }
}

// Without a given length the check falls back on the rack's estimate and marks it in the text. Two
// units apart is 0.0889 + 0.6 m, rounded up to 1 m, which is past the 0.8 m of a passive cable.
TEST(LinkProblems, EstimatedLengthIsSaid) {
    auto link = makeLink(Signal::usb, End{"Mac", "Thunderbolt", {}, {}}, Signal::usb,
                         End{"Dock", "Thunderbolt", {}, {}}, std::nullopt);
    link.rack.devices[0].u = 1;
    link.rack.devices[1].u = 3; // 2 U apart: 1 m estimated
    const auto got = link.rack.linkProblems(link.cable);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].detail,
              "Mac (Thunderbolt) → Dock (Thunderbolt) : 1 m (longueur estimée). " + kThunderbolt);

    // The same metre, now set on the cable itself, so the finding stays and just the mention of an
    // estimate goes.
    link.cable.length = 1; // given: no suffix
    EXPECT_EQ(link.rack.linkProblems(link.cable)[0].detail,
              "Mac (Thunderbolt) → Dock (Thunderbolt) : 1 m. " + kThunderbolt);
}

TEST(LinkProblems, RateNamesFollowTheSender) {
    // A hand-made cable between an SDI output and an Ethernet input: both levels are named as SDI,
    // and the limits are those of SDI.
    const auto link = makeLink(Signal::sdi, End{"Caméra", "SDI", "12G", {}}, Signal::ethernet,
                               End{"Switch", "Port", "10G", {}}, 60);
    // The 60 m length is chosen to tell the two rules apart: Ethernet at 10G would warn there,
    // while SDI at level 10 stays silent up to 80 m. A single finding, the rate mismatch, shows
    // that the sender's rules apply.
    const auto got = link.rack.linkProblems(link.cable);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].detail, "Caméra (SDI) → Switch (Port) : 12G vers 10G, la liaison se limite à 10G");

    const auto longer = makeLink(Signal::sdi, End{"Caméra", "SDI", "12G", {}}, Signal::ethernet,
                                 End{"Switch", "Port", "10G", {}}, 90);
    // m = 10: limit 100, threshold 80.
    const auto second = longer.rack.linkProblems(longer.cable);
    // At 90 m the length warning joins the mismatch and comes second, hence index 1.
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[1].title, "Câble long");
}

// One link that breaks three rules at once. The lower rate, 3G, has a 120 m limit and warns past
// 96 m, so 110 m is long but not too long, and the 4K60 format doesn't fit in 3G. Rate comes
// first, then length, then format.
TEST(LinkProblems, FindingsComeInOrder) {
    const auto link = makeLink(Signal::sdi, "12G", "3G", 110, "4K60");
    const auto got = link.rack.linkProblems(link.cable);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].title, "Liaison limitée");
    EXPECT_EQ(got[1].title, "Câble long");
    EXPECT_EQ(got[2].title, "Format non supporté");
}

// At 100 m this HDMI link would be far past its 15 m limit, so an empty result shows that the
// missing end silences the checks, not that the cable is good.
TEST(LinkProblems, MissingEndsGiveNothing) {
    const auto link = makeLink(Signal::hdmi, {}, {}, 100);
    struct Case {
        const char* name;
        Cable cable;
    };
    Cable noDevice = link.cable;
    noDevice.from.device = QUuid::createUuid();
    // Starts again from the intact cable, so that each case has a single broken end: the sender's
    // device in the first, the receiver's port here.
    Cable noPort = link.cable;
    noPort.to.port = QStringLiteral("1.0");
    for (const Case& c : {Case{"unknown device", noDevice}, Case{"unknown port", noPort}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(link.rack.linkProblems(c.cable).isEmpty());
    }
}
