/*
 * Checks how devices are assigned to electrical circuits: who counts as a consumer, how loaded a
 * circuit is, how circuits are added and removed, and how distribute balances a rack. A device
 * holds only the identifier of its circuit, so an identifier that matches none in the rack is
 * treated like no assignment. The figures rest on 230 V with 80 % usable: 16 A gives 3680 W, of
 * which 2944 W may be planned. The Distribute tests build on the rules that the Consumers and
 * Circuits tests establish first.
 */
#include "power/circuits.h"
#include "power/power_fixtures.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

QStringList names(const QList<Circuit>& circuits) {
    QStringList out;
    for (const Circuit& c : circuits)
        out.append(c.name);
    return out;
}

QStringList names(const QList<Device>& devices) {
    QStringList out;
    for (const Device& d : devices)
        out.append(d.name);
    return out;
}

// The circuit names the devices are on, in rack order ("" for none).
QStringList placement(const Rack& r) {
    QStringList out;
    for (const Device& d : r.devices) {
        // feed looks the identifier up among the rack's circuits, so a stale one yields the empty
        // name just like none at all.
        const auto c = feed(r, d);
        out.append(c ? c->name : QString());
    }
    return out;
}

// Sums circuit by circuit, so power on a stale or absent circuit is left out; comparing with the
// rack's total shows whether distribute lost or doubled a device.
double totalOnCircuits(const Rack& r) {
    double sum = 0;
    for (const Circuit& c : feeds(r))
        sum += watts(r, c);
    return sum;
}

} // namespace

TEST(Consumers, DrawPowerByFigureOrByInput) {
    struct Case {
        const char* name;
        double powerW;
        Category category;
        QList<PortGroup> groups;
        bool consumer;
    };
    // A positive figure is enough, whatever the category. Without one, the device needs a group of
    // power inputs and must not be power equipment itself; a power port marked "both" does not
    // count as an input.
    const Case cases[] = {
        {"positive power, no port", 45, Category::converter, {}, true},
        {"power equipment with a figure", 150, Category::power, {}, true},
        {"no figure, power input", 0, Category::monitor, {ports(Signal::power, PortDirection::input)}, true},
        {"negative figure, power input",
         -5,
         Category::monitor,
         {ports(Signal::power, PortDirection::input)},
         true},
        {"power equipment, no figure, power input",
         0,
         Category::power,
         {ports(Signal::power, PortDirection::input)},
         false},
        {"no figure, no power input",
         0,
         Category::monitor,
         {ports(Signal::sdi, PortDirection::input)},
         false},
        {"no figure, power port both ways",
         0,
         Category::monitor,
         {ports(Signal::power, PortDirection::both)},
         false},
        {"no figure, empty power group",
         0,
         Category::monitor,
         {ports(Signal::power, PortDirection::input, 0)},
         true}, // a group counts, whatever its count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Device d = device(QStringLiteral("D"), c.powerW, 1, c.groups, c.category);
        EXPECT_EQ(isConsumer(d), c.consumer);
        // Checks the list as well as the predicate, so the two cannot drift apart.
        EXPECT_EQ(consumers(rackOf({d})).size(), c.consumer ? 1 : 0);
    }
}

TEST(Circuits, LoadLevelsAtTheirBounds) {
    struct Case {
        double watts;
        double amps;
        LoadLevel level;
    };
    // Both bounds belong to the lower level: 2944 W on 16 A is still ok and 3680 W still high,
    // while one watt more moves up. On 32 A the ok limit doubles to 5888 W.
    const Case cases[] = {
        {0, 16, LoadLevel::ok},      {2944, 16, LoadLevel::ok},   {2945, 16, LoadLevel::high},
        {3000, 16, LoadLevel::high}, {3680, 16, LoadLevel::high}, {3681, 16, LoadLevel::over},
        {4000, 16, LoadLevel::over}, {5888, 32, LoadLevel::ok},   {100, 0, LoadLevel::over},
        {0, 0, LoadLevel::ok},       {100, -16, LoadLevel::over},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 W on %2 A").arg(c.watts).arg(c.amps).toStdString());
        Rack r = rackOf({device(QStringLiteral("D"), c.watts)});
        r.circuits = QList<Circuit>{circuit(QStringLiteral("Départ 1"), c.amps)};
        r.devices[0].circuitID = r.circuits->first().id;
        const double ratio = loadRatio(r, r.circuits->first());
        // 0 W on 0 A would be 0 / 0. The ratio must stay a number, because every comparison with
        // NaN is false and the level would then depend on the order of the tests.
        EXPECT_FALSE(std::isnan(ratio));
        EXPECT_EQ(loadLevel(ratio), c.level);
        // Only the over level counts as overloaded; high, between 80 % and 100 %, does not.
        EXPECT_EQ(overloaded(r).size(), c.level == LoadLevel::over ? 1 : 0);
    }
    EXPECT_EQ(usablePower(circuit(QStringLiteral("X"), 16)), 2944);
}

TEST(Circuits, WattsFeedAndUnassigned) {
    Rack r = rackOf({mainsDevice(QStringLiteral("A"), 100), mainsDevice(QStringLiteral("B"), 200),
                     device(QStringLiteral("Bandeau"), 0, 3, {}, Category::power),
                     mainsDevice(QStringLiteral("C"), 0), mainsDevice(QStringLiteral("D"), 50)});
    // With no circuit every consumer is unassigned.
    EXPECT_EQ(names(unassigned(r)), QStringList({"A", "B", "C", "D"}));

    const Circuit one = circuit(QStringLiteral("Départ 1"));
    const Circuit two = circuit(QStringLiteral("Départ 2"));
    r.circuits = QList<Circuit>{one, two};
    r.devices[0].circuitID = one.id;
    r.devices[1].circuitID = one.id;
    r.devices[2].circuitID = two.id;              // not a consumer, still counted by watts
    r.devices[4].circuitID = QUuid::createUuid(); // a deleted circuit
    // A negative figure is summed as it stands, so the strip brings the total on circuits down to
    // 300 - 10 = 290.
    r.devices[2].spec.powerW = -10;
    r.devices[2].spec.category = Category::power;

    EXPECT_EQ(watts(r, one), 300);
    EXPECT_EQ(watts(r, two), -10);
    EXPECT_EQ(feed(r, r.devices[0])->name, QStringLiteral("Départ 1"));
    EXPECT_FALSE(feed(r, r.devices[3]).has_value());
    EXPECT_FALSE(feed(r, r.devices[4]).has_value());
    // "D" still holds an identifier, but its circuit is not in the rack, so it is unassigned just
    // like "C".
    EXPECT_EQ(names(unassigned(r)), QStringList({"C", "D"}));
    EXPECT_EQ(totalOnCircuits(r), 290); // the stale identifier counts nowhere
}

TEST(Circuits, EstimatedAndMissingCountsNeverOverlap) {
    Device confirmed = mainsDevice(QStringLiteral("Confirmé"), 40);
    confirmed.spec.checked = QList<Measure>{Measure::power};
    Device weightOnly = mainsDevice(QStringLiteral("Poids"), 40);
    // Confirming the weight says nothing about the power, so this 40 W still counts as an
    // estimate.
    weightOnly.spec.checked = QList<Measure>{Measure::weight};
    const Rack r = rackOf({mainsDevice(QStringLiteral("Estimé"), 45), confirmed, weightOnly,
                           mainsDevice(QStringLiteral("Sans"), 0), mainsDevice(QStringLiteral("Négatif"), -3),
                           device(QStringLiteral("Hors"), 0)});
    // Estimated are "Estimé" and "Poids", with a positive unconfirmed figure. Counted as lacking
    // one are "Sans" and "Négatif"; "Hors" is no consumer and falls in neither group.
    EXPECT_EQ(estimatedPowerCount(r), 2);
    EXPECT_EQ(missingPowerCount(r), 2);
}

TEST(Circuits, AddFeedTakesTheFirstFreeNumberFromTheCount) {
    struct Case {
        const char* name;
        std::optional<QStringList> existing;
        QString added;
    };
    // The search starts at the number of circuits plus one and goes up until the name is free.
    // With "Départ 1" and "Départ 3" it starts at 3, finds it taken and returns 4; the free number
    // 2 is never tried.
    const Case cases[] = {
        {"no list", std::nullopt, "Départ 1"},
        {"empty list", QStringList{}, "Départ 1"},
        {"1 and 3", QStringList{"Départ 1", "Départ 3"}, "Départ 4"},
        {"other names", QStringList{"Scène", "Régie"}, "Départ 3"},
        {"count plus one taken", QStringList{"Départ 2"}, "Départ 3"},
        {"a lower number is free", QStringList{"Départ 2", "Départ 3"}, "Départ 4"},
        {"name must match exactly", QStringList{"Départ 03", "départ 3"}, "Départ 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r;
        if (c.existing) {
            r.circuits = QList<Circuit>{};
            for (const QString& n : *c.existing)
                r.circuits->append(circuit(n, 32));
        }
        const Circuit added = addFeed(r);
        EXPECT_EQ(added.name, c.added);
        EXPECT_EQ(added.amps, 16);
        // addFeed has to create the list when the rack had none.
        ASSERT_TRUE(r.circuits.has_value());
        EXPECT_EQ(r.circuits->last(), added);
        EXPECT_EQ(r.circuits->size(), (c.existing ? c.existing->size() : 0) + 1);
    }
}

TEST(Circuits, RemoveFeedFreesOnlyItsDevices) {
    Rack r = rackOf({mainsDevice(QStringLiteral("A"), 100), mainsDevice(QStringLiteral("B"), 100)});
    const Circuit one = circuit(QStringLiteral("Départ 1"));
    const Circuit two = circuit(QStringLiteral("Départ 2"));
    r.circuits = QList<Circuit>{one, two};
    r.devices[0].circuitID = one.id;
    r.devices[1].circuitID = two.id;
    removeFeed(r, one.id);
    EXPECT_EQ(names(feeds(r)), QStringList{"Départ 2"});
    // The assignment is cleared together with the circuit, so no stale identifier stays behind.
    EXPECT_FALSE(r.devices[0].circuitID.has_value());
    EXPECT_EQ(r.devices[1].circuitID, two.id);
    removeFeed(r, two.id);
    ASSERT_TRUE(r.circuits.has_value()); // empty, not absent
    EXPECT_TRUE(r.circuits->isEmpty());
    EXPECT_EQ(names(unassigned(r)), names(consumers(r)));
}

TEST(Distribute, CircuitsAndPlacement) {
    struct Case {
        const char* name;
        QList<double> powers;
        QList<double> existingAmps; // circuits already there, named "Existant n"
        QStringList circuits;       // names after balancing
        QStringList placement;      // circuit of each device, rack order
        QList<LoadLevel> levels;    // per circuit
    };
    // The total is divided by 2944 W and rounded up to find how many circuits are needed, at least
    // one: 5000 W needs 2, 7500 W needs 3. Devices then go, heaviest first, to the least loaded
    // circuit whose usable power still holds them. If none does, a circuit is added for that
    // device, so 3000 W alone ends on a third one although two were prepared.
    const Case cases[] = {
        {"no device", {}, {}, {"Départ 1"}, {}, {LoadLevel::ok}},
        {"exactly the usable power", {2944}, {}, {"Départ 1"}, {"Départ 1"}, {LoadLevel::ok}},
        {"5000 W in six devices",
         {1000, 1000, 1000, 1000, 500, 500},
         {},
         {"Départ 1", "Départ 2"},
         {"Départ 1", "Départ 2", "Départ 1", "Départ 2", "Départ 1", "Départ 2"},
         {LoadLevel::ok, LoadLevel::ok}},
        {"2500 W each: one circuit per device",
         {2500, 2500, 2500},
         {},
         {"Départ 1", "Départ 2", "Départ 3"},
         {"Départ 1", "Départ 2", "Départ 3"},
         {LoadLevel::ok, LoadLevel::ok, LoadLevel::ok}},
        {"3000 W alone is high",
         {3000},
         {},
         {"Départ 1", "Départ 2"},
         {"Départ 3"},
         {LoadLevel::ok, LoadLevel::ok, LoadLevel::high}},
        {"4000 W alone is over",
         {4000},
         {},
         {"Départ 1", "Départ 2"},
         {"Départ 3"},
         {LoadLevel::ok, LoadLevel::ok, LoadLevel::over}},
        {"a 32 A circuit still gets a 16 A one",
         {2500, 1500, 1000},
         {32},
         {"Existant 1", "Départ 2"},
         {"Existant 1", "Départ 2", "Existant 1"}, // 2500/7360 is below 1500/3680
         {LoadLevel::ok, LoadLevel::ok}},
        {"more circuits than needed stay",
         {100},
         {16, 16, 16},
         {"Existant 1", "Existant 2", "Existant 3"},
         {"Existant 1"},
         {LoadLevel::ok, LoadLevel::ok, LoadLevel::ok}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r;
        for (qsizetype i = 0; i < c.powers.size(); ++i)
            r.devices.append(mainsDevice(QStringLiteral("D%1").arg(i), c.powers[i], int(i) + 1));
        // The list stays absent when a case has no existing circuits, so distribute is also tried
        // on a rack that never had one.
        if (!c.existingAmps.isEmpty()) {
            r.circuits = QList<Circuit>{};
            for (qsizetype i = 0; i < c.existingAmps.size(); ++i)
                r.circuits->append(circuit(QStringLiteral("Existant %1").arg(i + 1), c.existingAmps[i]));
        }
        distribute(r);
        // The case tables may leave out a circuit added during placement. It is taken from
        // placement instead: for 3000 W the list names two and "Départ 3" comes from the device.
        // levels, however, must cover all of them.
        QStringList expectedCircuits = c.circuits;
        for (const QString& p : c.placement)
            if (!expectedCircuits.contains(p)) expectedCircuits.append(p);
        EXPECT_EQ(names(feeds(r)), expectedCircuits);
        EXPECT_EQ(placement(r), c.placement);
        QList<LoadLevel> levels;
        for (const Circuit& k : feeds(r))
            levels.append(loadLevel(loadRatio(r, k)));
        EXPECT_EQ(levels, c.levels);
        EXPECT_TRUE(unassigned(r).isEmpty());
        // Exact comparison of doubles works here because the figures are small whole numbers,
        // whose sums have no rounding.
        EXPECT_EQ(totalOnCircuits(r), r.totalPower());
    }
}

TEST(Distribute, ClearsEveryAssignmentFirst) {
    Rack r = rackOf({mainsDevice(QStringLiteral("A"), 100), device(QStringLiteral("Sans prise"), 0)});
    // "Sans prise" has neither figure nor power input, so placement skips it. Only the clearing
    // step can remove this stale identifier.
    r.devices[1].circuitID = QUuid::createUuid();
    r.devices[0].circuitID = QUuid::createUuid();
    distribute(r);
    EXPECT_EQ(placement(r), QStringList({"Départ 1", ""}));
    EXPECT_FALSE(r.devices[1].circuitID.has_value()); // non-consumers get nothing back
}

TEST(Distribute, OrdersByPowerThenNameByScalars) {
    // With two empty circuits the first device placed takes the first circuit, the next the second.
    struct Case {
        const char* name;
        QString first; // in rack order
        QString second;
        double firstW;
        double secondW;
        QString onFirstCircuit;
    };
    // Names are compared by Unicode code point: Z is U+005A and É is U+00C9. The decomposed É
    // sorts the same way, so it must be composed first; its plain E would otherwise come before Z.
    // U+1D49C is stored as a surrogate pair starting with 0xD835, below 0xFB01, so comparing
    // UTF-16 units would reverse the last but one pair.
    const Case cases[] = {
        {"heavier first", "Petit", "Gros", 100, 200, "Gros"},
        {"Z before É", "Écran", "Zoom", 100, 100, "Zoom"},
        {"Z before a decomposed É", "E\u0301cran", "Zoom", 100, 100, "Zoom"},
        {"upper case before lower case", "alpha", "Beta", 100, 100, "Beta"},
        {"not numeric: 10 before 2", "Cam 2", "Cam 10", 100, 100, "Cam 10"},
        {"scalars, not UTF-16 units", QString::fromUcs4(U"\U0001D49C"), QStringLiteral("\uFB01"), 100, 100,
         QStringLiteral("\uFB01")},
        {"equal names keep rack order", "Même", "Même", 100, 100, "Même"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = rackOf({mainsDevice(c.first, c.firstW, 1), mainsDevice(c.second, c.secondW, 2)});
        r.circuits = QList<Circuit>{circuit(QStringLiteral("Départ 1")), circuit(QStringLiteral("Départ 2"))};
        distribute(r);
        // Turns the assignment into the index of the device that was placed first. Both circuits
        // start empty, so the second device must end up on the other one.
        const qsizetype onFirst = r.devices[0].circuitID == r.circuits->first().id ? 0 : 1;
        EXPECT_EQ(r.devices[onFirst].name, c.onFirstCircuit);
        EXPECT_NE(r.devices[0].circuitID, r.devices[1].circuitID);
        // With equal names the name check above cannot tell the devices apart, so the index shows
        // that the sort kept the rack order.
        if (QString(c.first) == QString(c.second)) {
            EXPECT_EQ(onFirst, 0);
        }
    }
}

TEST(Distribute, PicksTheLowestRatioWithoutTheMargin) {
    // A 32 A circuit holding 2000 W (27 %) beats a 16 A one holding 1200 W (33 %).
    Rack r =
        rackOf({mainsDevice(QStringLiteral("Gros"), 2000, 1), mainsDevice(QStringLiteral("Moyen"), 1200, 2),
                mainsDevice(QStringLiteral("Petit"), 100, 3)});
    r.circuits = QList<Circuit>{circuit(QStringLiteral("A"), 32), circuit(QStringLiteral("B"), 16)};
    distribute(r);
    // Gros goes to A (tie at 0, earliest), Moyen to B (0 < 2000/7360), Petit to A (0.27 < 0.33).
    EXPECT_EQ(placement(r), QStringList({"A", "B", "A"}));
}

// A consumer without a figure is placed last, after the heavier one. It adds no load, but A
// already stands at 2900/3680 and B at 0, so it goes to B.
TEST(Distribute, ZeroWattConsumersGoToTheLeastLoadedCircuit) {
    Rack r = rackOf(
        {mainsDevice(QStringLiteral("Lourd"), 2900, 1), mainsDevice(QStringLiteral("Sans chiffre"), 0, 2)});
    r.circuits = QList<Circuit>{circuit(QStringLiteral("A")), circuit(QStringLiteral("B"))};
    distribute(r);
    EXPECT_EQ(placement(r), QStringList({"A", "B"}));
}

// 4000 W calls for two circuits, yet fits the usable 2944 W of neither, so a third is added. On
// the second run the assignments are cleared, again none of the three can hold the device, and a
// fourth follows. Calling distribute twice is therefore not the same as calling it once.
TEST(Distribute, AHeavyDeviceAddsACircuitOnEachRun) {
    Rack r = rackOf({mainsDevice(QStringLiteral("Lourd"), 4000)});
    distribute(r);
    EXPECT_EQ(names(feeds(r)), QStringList({"Départ 1", "Départ 2", "Départ 3"}));
    EXPECT_EQ(names(overloaded(r)), QStringList{"Départ 3"});
    distribute(r);
    EXPECT_EQ(names(feeds(r)), QStringList({"Départ 1", "Départ 2", "Départ 3", "Départ 4"}));
    EXPECT_EQ(placement(r), QStringList{"Départ 4"});
}

TEST(Distribute, EverythingOnOneCircuitThenRemovingIt) {
    Rack r = rackOf({mainsDevice(QStringLiteral("A"), 2000), mainsDevice(QStringLiteral("B"), 2000)});
    distribute(r);
    const Circuit first = feeds(r).first();
    // Moves both devices to one circuit by hand: 4000 W on 16 A is above 3680 W and counts as
    // over.
    for (Device& d : r.devices)
        d.circuitID = first.id;
    EXPECT_EQ(names(overloaded(r)), QStringList{first.name});
    removeFeed(r, first.id);
    // Removing the circuit unassigns both devices; they do not move to the second circuit, which
    // still exists.
    EXPECT_EQ(names(unassigned(r)), names(consumers(r)));
}

// A file may hold absurd figures: balancing must stay bounded, and a circuit of 0 A must neither
// divide by zero nor receive devices.
TEST(Distribute, AbsurdFiguresStayBounded) {
    {
        SCOPED_TRACE("1e300 W");
        Rack r = rackOf(
            {mainsDevice(QStringLiteral("Absurde"), 1e300), mainsDevice(QStringLiteral("Normal"), 100)});
        // The total would ask for an enormous number of circuits, so the count has to be capped
        // before any are created.
        distribute(r);
        EXPECT_EQ(feeds(r).size(), kMaxCircuits);
        // The absurd device finds no room and no new circuit: it stays on none, which the check reports.
        EXPECT_EQ(names(unassigned(r)), QStringList{"Absurde"});
        // The device left out adds no load anywhere, so the normal one still finds the first
        // circuit empty.
        EXPECT_EQ(placement(r)[1], QStringLiteral("Départ 1"));
    }
    {
        SCOPED_TRACE("many heavy devices past the bound");
        Rack r;
        // Five devices more than the bound, each far over 2944 W. No circuit can hold one and none
        // may be added at the limit, so all of them stay unassigned.
        for (int i = 0; i < int(kMaxCircuits) + 5; ++i)
            r.devices.append(mainsDevice(QStringLiteral("Lourd"), 1e6));
        distribute(r);
        EXPECT_EQ(feeds(r).size(), kMaxCircuits);
        EXPECT_EQ(unassigned(r).size(), r.devices.size());
    }
    {
        SCOPED_TRACE("a 0 A circuit");
        Rack r =
            rackOf({mainsDevice(QStringLiteral("A"), 100), mainsDevice(QStringLiteral("Sans chiffre"), 0)});
        r.circuits = QList<Circuit>{circuit(QStringLiteral("Vide"), 0)};
        distribute(r);
        // One circuit would be enough for 100 W, but 0 A can hold nothing, so "Départ 2" is added.
        // The device without a figure follows it there although "Vide" shows the lower ratio: a
        // circuit of 0 A is passed over even for 0 W.
        EXPECT_EQ(placement(r), QStringList({"Départ 2", "Départ 2"}));
        EXPECT_EQ(loadRatio(r, r.circuits->first()), 0);
        EXPECT_TRUE(overloaded(r).isEmpty());
    }
    {
        SCOPED_TRACE("negative total");
        // A negative total must not lead to a negative or zero count: one circuit is still
        // created, and the device, a consumer through its power input, is placed on it.
        Rack r = rackOf({mainsDevice(QStringLiteral("Négatif"), -1e300)});
        distribute(r);
        EXPECT_EQ(names(feeds(r)), QStringList{"Départ 1"});
        EXPECT_TRUE(unassigned(r).isEmpty());
    }
}
