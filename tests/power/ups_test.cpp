/*
 * Checks the UPS calculations on plain racks, without any widget. A rating in VA is read from the
 * model name and turned into watts; upsStatuses() finds the UPS units, follows the cables to their
 * loads and adds up the power; upsFindings() reports on those figures as levelled messages. The
 * racks come from small helpers that share one port layout, so cable ends can be written as
 * group.index. Expected lists are compared in order, because the order of loads and findings is
 * part of the result.
 */
#include "power/power_fixtures.h"
#include "power/ups.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;
using L = Finding::Level;

namespace {

// Power input is port "0.0", outputs are "1.0", "1.1", …
QList<PortGroup> mainsPorts(int outputs, PortDirection out = PortDirection::output) {
    return {ports(Signal::power, PortDirection::input), ports(Signal::power, out, outputs)};
}

// The defaults are detected through the brand alone: the model gives a rating but does not contain
// "UPS". Changing the brand is therefore enough to lose the detection.
Device ups(const QString& name, const QString& model = QStringLiteral("Onduleur 1500 VA 2U"),
           const QString& brand = QStringLiteral("APC")) {
    Device d = device(name, 0, 1, mainsPorts(4), Category::power);
    d.spec.brand = brand;
    d.spec.model = model;
    return d;
}

// Power equipment that is not detected as a UPS: the walk goes through it to what it feeds, and it
// is not counted as a load.
Device strip(const QString& name) {
    return device(name, 0, 1, mainsPorts(6), Category::power);
}

// Indexes start at 0, so 0 to 3 exist on a UPS made here and 0 to 5 on a strip.
QString out(int i) {
    return QStringLiteral("1.%1").arg(i);
}
const QString kIn = QStringLiteral("0.0");

QStringList names(const QList<Device>& devices) {
    QStringList n;
    for (const Device& d : devices)
        n.append(d.name);
    return n;
}

} // namespace

TEST(Ups, ReadsTheRatingFromTheModelName) {
    struct Case {
        QString model;
        std::optional<double> va;
    };
    // The first number followed by VA or kVA as a whole word counts, in either case and with a
    // comma or a point: "2,2 kVA" gives 2200, while "SMT1500" and "72V" are passed over. A rating
    // of 0 is still a rating, distinct from none at all.
    const Case cases[] = {
        {"Smart-UPS SMT1500 1500VA Rack", 1500},
        {"Smart-UPS SRT 72V 2,2 kVA batteries", 2200},
        {"Onduleur 1500 VA 2U", 1500},
        {"Mini ups 600 va", 600},
        {"UPS 2.5kva", 2500},
        {"UPS 3000 VA", 3000},
        {"UPS 1500VAC", std::nullopt},
        {"UPS 1500 VAR", std::nullopt},
        {"UPS 1000 VA puis 3000 VA", 1000},
        {"UPS sans figure", std::nullopt},
        {"UPS 0 VA", 0},
        {QStringLiteral("UPS \u0661\u0665\u0660\u0660 VA"), std::nullopt}, // digits of another script
        {"UPS " + QString(400, QLatin1Char('9')) + " VA", std::nullopt},   // beyond any real number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        DeviceSpec s;
        s.model = c.model;
        s.brand = QStringLiteral("3000 VA"); // never read
        EXPECT_EQ(vaRating(s), c.va);
    }
    // A model without a figure does not make the reader fall back on the brand.
    DeviceSpec brandOnly;
    brandOnly.brand = QStringLiteral("UPS 1500 VA");
    brandOnly.model = QStringLiteral("Modèle");
    EXPECT_FALSE(vaRating(brandOnly).has_value());
}

TEST(Ups, RatedPower) {
    struct Case {
        QString model;
        double va;
        double watts;
    };
    // Watts are 0.65 of the VA, or 0.9 for an SRT model in either case and for large units: 1500
    // gives 975, or 1350 as an SRT. The switch by size lies above 1500 VA and no higher than 2000.
    const Case cases[] = {
        {"Smart-UPS SMT1500 1500VA Rack", 1500, 975},
        {"Smart-UPS SRT 72V 2,2 kVA", 2200, 1980},
        {"Smart-UPS srt 1500 VA", 1500, 1350},
        {"UPS 3000 VA", 3000, 2700},
        {"UPS 2000 VA", 2000, 1800},
        {"Mini ups 600 va", 600, 390},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.toStdString());
        DeviceSpec s;
        s.model = c.model;
        EXPECT_DOUBLE_EQ(ratedPower(s, c.va), c.watts);
    }
}

TEST(Ups, Detection) {
    struct Case {
        const char* name;
        Device device;
        bool detected;
    };
    // These variants each break one condition of a UPS that would otherwise be detected.
    Device notPower = ups(QStringLiteral("U"));
    notPower.spec.category = Category::converter;
    Device bothOnly = ups(QStringLiteral("U"));
    bothOnly.spec.ports = mainsPorts(4, PortDirection::both);
    Device sdiOut = ups(QStringLiteral("U"));
    sdiOut.spec.ports = {ports(Signal::power, PortDirection::input),
                         ports(Signal::sdi, PortDirection::output)};
    // The brand has to be APC as a whole, ignoring case, so "APC Pro" does not match; any other
    // brand needs "ups" in the model. A rating is required even when the brand matches.
    const Case cases[] = {
        {"catalogue APC", ups(QStringLiteral("U")), true},
        {"brand in lower case",
         ups(QStringLiteral("U"), QStringLiteral("Onduleur 1500 VA 2U"), QStringLiteral("apc")), true},
        {"other brand, no UPS in model",
         ups(QStringLiteral("U"), QStringLiteral("Onduleur 1500 VA 2U"), QStringLiteral("Eaton")), false},
        {"other brand, ups in model",
         ups(QStringLiteral("U"), QStringLiteral("Mini ups 600 va"), QStringLiteral("Eaton")), true},
        {"brand containing APC",
         ups(QStringLiteral("U"), QStringLiteral("Onduleur 1500 VA"), QStringLiteral("APC Pro")), false},
        {"no rating", ups(QStringLiteral("U"), QStringLiteral("Smart-UPS")), false},
        {"not power equipment", notPower, false},
        {"outputs both ways only", bothOnly, false},
        {"no power output", sdiOut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<UPSStatus> found = upsStatuses(rackOf({c.device}));
        ASSERT_EQ(found.size(), c.detected ? 1 : 0);
        if (c.detected) {
            EXPECT_EQ(found[0].device, c.device);
        }
    }
}

TEST(Ups, DownstreamWalksDepthFirstThroughPowerEquipment) {
    const Device u = ups(QStringLiteral("Onduleur"));
    const Device s = strip(QStringLiteral("Bandeau"));
    const Device a = mainsDevice(QStringLiteral("A"), 200);
    const Device b = mainsDevice(QStringLiteral("B"), 300);
    const Device c = mainsDevice(QStringLiteral("C"), 50);
    Rack r = rackOf({u, s, a, b, c});
    r.cables = {
        cable(u, out(0), s, kIn), cable(u, out(1), c, kIn),
        cable(b, kIn, s, out(1)), // drawn from the load: only the port at the strip's end matters
        cable(s, out(0), a, kIn), cable(u, out(2), a, kIn), // met again directly: listed once
    };
    // Has to start empty: a device already in the set counts as met. The walk adds the starting
    // UPS too, hence 5 entries below for 4 devices returned.
    QSet<QUuid> visited;
    // The strip's branch is finished before C, although C's cable comes before the strip's own
    // cables. Within the strip, B precedes A because its cable is listed first.
    EXPECT_EQ(names(downstream(r, u, visited)), QStringList({"Bandeau", "B", "A", "C"}));
    EXPECT_EQ(visited.size(), 5);

    const QList<UPSStatus> st = upsStatuses(r);
    ASSERT_EQ(st.size(), 1);
    EXPECT_EQ(names(st[0].loads), QStringList({"B", "A", "C"}));
    // 200 + 300 + 50: A has two supply paths but its power is added once.
    EXPECT_EQ(st[0].loadW, 550);
    EXPECT_EQ(st[0].va, 1500);
    EXPECT_EQ(st[0].ratedW, 975);
}

TEST(Ups, DownstreamIgnoresWhatIsNotAPowerOutput) {
    Device u = ups(QStringLiteral("Onduleur"));
    u.spec.ports.append(ports(Signal::power, PortDirection::both)); // port "2.0"
    const Device a = mainsDevice(QStringLiteral("A"), 200);
    const Device b = mainsDevice(QStringLiteral("B"), 300);
    const Device c = mainsDevice(QStringLiteral("C"), 400);
    Rack r = rackOf({u, a, b, c});
    r.cables = {
        cable(a, kIn, u, kIn),                   // the UPS's own input
        cable(u, QStringLiteral("2.0"), b, kIn), // a port both ways
        cable(u, QStringLiteral("1.9"), c, kIn), // a port that does not exist
        cable(u, out(0), Device{}, kIn),         // a device that does not exist
    };
    QSet<QUuid> visited;
    EXPECT_TRUE(downstream(r, u, visited).isEmpty());
    // A UPS that feeds nothing is still detected and gets an information, not a warning.
    const QList<Finding> f = upsFindings(r);
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].level, L::info);
    EXPECT_EQ(f[0].title, QStringLiteral("Onduleur sans charge"));
    EXPECT_EQ(f[0].detail,
              QStringLiteral("Onduleur ne secourt aucun appareil (aucun câble secteur sur ses sorties)"));
    EXPECT_EQ(f[0].device, u.id);
    // Without a load there is nothing to divide by, so the duration is absent rather than zero or
    // infinite.
    EXPECT_FALSE(upsStatuses(r)[0].minutes().has_value());
}

TEST(Ups, DownstreamEndsOnCyclesSelfLoopsAndLongChains) {
    const Device u = ups(QStringLiteral("Onduleur"));
    const Device s1 = strip(QStringLiteral("S1"));
    const Device s2 = strip(QStringLiteral("S2"));
    const Device a = mainsDevice(QStringLiteral("A"), 100);
    Rack r = rackOf({u, s1, s2, a});
    r.cables = {
        cable(u, out(0), u, kIn), // a self-loop
        cable(u, out(1), s1, kIn),     cable(s1, out(0), s2, kIn),
        cable(s2, out(0), s1, out(1)), // back to the first strip
        cable(s2, out(1), u, out(3)),  // and to the UPS
        cable(s2, out(2), a, kIn),
    };
    QSet<QUuid> visited;
    // Two cables lead back to the UPS, the self-loop and the one from S2, yet it is not in its own
    // result.
    EXPECT_EQ(names(downstream(r, u, visited)), QStringList({"S1", "S2", "A"}));

    // A chain of many strips, each feeding the next, is walked without recursion.
    Rack chain;
    chain.devices.append(u);
    for (int i = 0; i < 20000; ++i) {
        chain.devices.append(strip(QStringLiteral("S%1").arg(i)));
        // The UPS is at index 0, so after the append devices[i] is the one just before the new
        // strip: the UPS feeds S0, S0 feeds S1, and so on.
        chain.cables.append(cable(chain.devices[i], out(0), chain.devices.last(), kIn));
    }
    chain.devices.append(mainsDevice(QStringLiteral("Fin"), 10));
    // The load has just been appended, so the last strip is now second from the end.
    chain.cables.append(cable(chain.devices[chain.devices.size() - 2], out(0), chain.devices.last(), kIn));
    const QList<UPSStatus> st = upsStatuses(chain);
    ASSERT_EQ(st.size(), 1);
    EXPECT_EQ(names(st[0].loads), QStringList{"Fin"});
}

TEST(Ups, Findings) {
    struct Case {
        const char* name;
        QString model;
        QList<double> loads; // each on its own output
        QList<std::pair<L, QString>> findings;
    };
    const QString n = QStringLiteral("Onduleur : ");
    // The rating of 1500 VA is 975 W. Exactly 80 % (780 W) is silent, 100 % is still a warning,
    // and only more than that is an error. Autonomy is reported at 4.68 minutes (2000 W) but not
    // at 9.36 (1000 W). Loads of 0 W are connected, so the UPS does not count as unused. With 0 VA
    // only the autonomy is reported. Figures are cut, not rounded: 1900.9 of 2025 W is 93.87 %,
    // shown as 93.
    const Case cases[] = {
        {"at exactly 80 %", "Onduleur 1500 VA 2U", {780}, {}},
        {"nearly full",
         "Onduleur 1500 VA 2U",
         {500, 300},
         {{L::warning, n + "800 W sur environ 975 W, soit 82 %"}}},
        {"full", "Onduleur 1500 VA 2U", {975}, {{L::warning, n + "975 W sur environ 975 W, soit 100 %"}}},
        {"overloaded",
         "Onduleur 1500 VA 2U",
         {1000},
         {{L::error, n + "1000 W pour environ 975 W (1500 VA)"}}},
        {"overloaded and short",
         "Onduleur 1500 VA 2U",
         {2000},
         {{L::error, n + "2000 W pour environ 975 W (1500 VA)"},
          {L::warning, n + "environ 5 min à la charge actuelle (estimation)"}}},
        {"loads without a figure", "Onduleur 1500 VA 2U", {0, 0}, {}},
        {"rated 0 VA",
         "Onduleur 0 VA",
         {100},
         {{L::warning, n + "environ 0 min à la charge actuelle (estimation)"}}},
        {"decimals cut",
         "Onduleur 2,25 kVA",
         {1900.9},
         {{L::warning, n + "1900 W sur environ 2025 W, soit 93 %"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Device u = ups(QStringLiteral("Onduleur"), c.model);
        Rack r = rackOf({u});
        for (qsizetype i = 0; i < c.loads.size(); ++i) {
            r.devices.append(mainsDevice(QStringLiteral("L%1").arg(i), c.loads[i]));
            r.cables.append(cable(u, out(int(i)), r.devices.last(), kIn));
        }
        QList<std::pair<L, QString>> found;
        for (const Finding& f : upsFindings(r)) {
            found.append({f.level, f.detail});
            EXPECT_EQ(f.device, u.id);
            // The title follows from the level, then from the text: "min" occurs only in the
            // autonomy message, which tells the two warnings apart.
            const QString title = f.level == L::error ? QStringLiteral("Onduleur en surcharge")
                                  : f.detail.contains(QStringLiteral("min"))
                                      ? QStringLiteral("Autonomie très courte")
                                      : QStringLiteral("Onduleur presque plein");
            EXPECT_EQ(f.title, title);
        }
        // The order counts too: an overload comes before the short autonomy it causes.
        EXPECT_EQ(found, c.findings);
    }
}

TEST(Ups, AutonomyAndOrderOfTwoUps) {
    const Device first = ups(QStringLiteral("Premier"));
    const Device second = ups(QStringLiteral("Second"), QStringLiteral("Smart-UPS 2500 VA"));
    Rack r = rackOf({first, second, mainsDevice(QStringLiteral("Charge"), 2000)});
    r.cables = {cable(second, out(0), r.devices[2], kIn)};
    const QList<UPSStatus> st = upsStatuses(r);
    // Statuses follow the order of the devices in the rack, loaded or not.
    ASSERT_EQ(st.size(), 2);
    EXPECT_FALSE(st[0].minutes().has_value());
    ASSERT_TRUE(st[1].minutes().has_value());
    EXPECT_DOUBLE_EQ(*st[1].minutes(), 2500 * 0.13 * 0.8 / 2000 * 60); // 7.8
    // 2000 W of the 2250 W rating (2500 × 0.9) is 89 %, nearly full, while 7.8 minutes is long
    // enough to bring no second warning.
    EXPECT_EQ(titles(upsFindings(r)), QStringList({"Onduleur sans charge", "Onduleur presque plein"}));

    // 1500 VA at 2000 W: 4.68 minutes, shown as 5.
    r.cables = {cable(first, out(0), r.devices[2], kIn)};
    const QList<UPSStatus> again = upsStatuses(r);
    EXPECT_NEAR(*again[0].minutes(), 4.68, 1e-9);
    // Findings are grouped by UPS in rack order, not sorted by level over the whole rack. The
    // second UPS lost its only cable above, so it is now the one without a load.
    EXPECT_EQ(titles(upsFindings(r)),
              QStringList({"Onduleur en surcharge", "Autonomie très courte", "Onduleur sans charge"}));
}
