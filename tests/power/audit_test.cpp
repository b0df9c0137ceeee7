/*
 * Runs the rack check on small hand-built racks and compares its findings. The first test fixes
 * level, title, text, device and order for one rack with many problems at once; the later ones
 * isolate single rules and their limits, mostly by title alone. Devices, cables and circuits refer
 * to each other by identifier, and a port is named "group.index", both counted from zero in the
 * order the port groups are given.
 */
#include "power/audit.h"
#include "power/power_fixtures.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;
using L = Finding::Level;

namespace {

// Mirrors the compared parts of a Finding. Its id is left out because it differs on each run. A
// device of nullopt means the finding is about a bay, a circuit or the whole rack.
struct Expected {
    L level;
    QString title;
    QString detail;
    std::optional<QUuid> device;
};

void expectFindings(const QList<Finding>& found, const QList<Expected>& expected) {
    // The size check guards the indexing below: ASSERT leaves this helper at once, though not the
    // calling test. The titles are printed because a bare count would not tell which finding is
    // extra or absent.
    ASSERT_EQ(found.size(), expected.size()) << titles(found).join(QStringLiteral(" | ")).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("finding %1: %2").arg(i).arg(expected[i].title).toStdString());
        EXPECT_EQ(found[i].level, expected[i].level);
        EXPECT_EQ(found[i].title, expected[i].title);
        EXPECT_EQ(found[i].detail, expected[i].detail);
        EXPECT_EQ(found[i].device, expected[i].device);
    }
}

// First port of the first group, which is the power input on the devices that list one first.
const QString kIn = QStringLiteral("0.0");

} // namespace

// One rack that every rule of the check fires on, so that the order across rules and levels shows.
TEST(Audit, EveryRuleInItsPlace) {
    Rack r;
    r.bays = 2;
    r.units = 12;
    r.depthMM = 600;
    // The first bay is shallower than the second, so a device can be too deep for its own bay
    // while staying under 600 mm.
    r.bayDepths = QList<double>{500, 600};

    Device a =
        device(QStringLiteral("Serveur A"), 1000, 1,
               {ports(Signal::power, PortDirection::input), ports(Signal::sdi, PortDirection::output, 2)},
               Category::processor);
    a.spec.depthMM = 700;
    Device b =
        device(QStringLiteral("Serveur B"), 1000, 2,
               {ports(Signal::power, PortDirection::input), ports(Signal::hdmi, PortDirection::output)},
               Category::processor);
    // Over the 500 mm of its bay but under 600. The fraction also shows that the text cuts the
    // figure to 550 and does not round it to 551.
    b.spec.depthMM = 550.7;
    Device ups =
        device(QStringLiteral("Onduleur"), 0, 5,
               {ports(Signal::power, PortDirection::input), ports(Signal::power, PortDirection::output, 4)},
               Category::power);
    ups.spec.brand = QStringLiteral("APC");
    // The rating is read from the model text: 1500 VA counts as about 975 W, a factor of 0.65. The
    // "2U" in the same text must not be mistaken for it.
    ups.spec.model = QStringLiteral("Onduleur 1500 VA 2U");
    ups.spec.units = 2;
    Device screen =
        device(QStringLiteral("Écran"), 0, 1,
               {ports(Signal::power, PortDirection::input), ports(Signal::hdmi, PortDirection::input),
                ports(Signal::sdi, PortDirection::input)},
               Category::monitor);
    screen.bay = 1;
    Device converter =
        device(QStringLiteral("Convertisseur"), 45, 3,
               {ports(Signal::sdi, PortDirection::input), ports(Signal::sdi, PortDirection::output)});
    converter.bay = 1;
    Device router =
        device(QStringLiteral("Routeur"), 900, 10,
               {ports(Signal::sdi, PortDirection::input, 2), ports(Signal::sdi, PortDirection::output),
                ports(Signal::ethernet, PortDirection::both)},
               Category::router);
    router.bay = 1;
    // A confirmed power figure keeps the router out of the "Puissance estimée" findings, unlike
    // the two servers and the converter.
    router.spec.checked = QList<Measure>{Measure::power};
    Device small = ups;
    // The copy needs its own identifier, or cables and findings of the first UPS would apply to
    // this one too.
    small.id = QUuid::createUuid();
    small.name = QStringLiteral("Petit onduleur");
    small.spec.model = QStringLiteral("Onduleur 600 VA");
    small.bay = 1;
    small.u = 5;
    small.spec.units = 1;
    // Mounted at the rear, it leaves its front unit open. Bay 1 has 12 - 4 = 8 free units and bay
    // 2 has 12 - 3 = 9, which gives the 17 reported.
    small.rear = true;
    r.devices = {a, b, ups, screen, converter, router, small};

    Cable hdmi = cable(b, QStringLiteral("1.0"), screen, QStringLiteral("1.0"));
    // Past the 15 m HDMI limit, hence an error; the 90 m of SDI below only comes close to its
    // limit and gives a warning.
    hdmi.length = 20;
    Cable sdi = cable(a, QStringLiteral("1.0"), router, kIn);
    sdi.length = 90;
    // Both servers hang on the large UPS, so it carries 2000 W. The converter has no cable at all
    // and is reported for that alone, not for free ports as well.
    r.cables = {cable(ups, QStringLiteral("1.0"), a, kIn), cable(ups, QStringLiteral("1.1"), b, kIn), hdmi,
                sdi};

    // 7.5 A at 230 V gives 1725 W, while the devices assigned below draw 1000 + 1000 + 900 = 2900
    // W.
    Circuit k = circuit(QStringLiteral("Départ 1"), 7.5);
    r.circuits = QList<Circuit>{k};
    // The circuit is set on the copies inside the rack. The local devices stay without one, which
    // does no harm because only their identifiers are used from here on.
    for (Device& d : r.devices)
        if (d.name != QStringLiteral("Écran") && d.name != QStringLiteral("Convertisseur"))
            d.circuitID = k.id;

    const QString cableError =
        QStringLiteral("Serveur B (P) → Écran (P) : 20 m, HDMI ne passe pas au-delà de 15 m");
    const QString cableWarning = QStringLiteral(
        "Serveur A (P 1) → Routeur (P 1) : 90 m. Proche de la limite du coaxial pour ce débit");
    // Errors come first, then warnings, then information; within a level the findings follow the
    // order of the rules, and within a rule that of the devices. The two heat findings show the
    // bays are summed separately: 2000 W in bay 1, 45 + 900 = 945 W in bay 2.
    expectFindings(
        audit(r),
        {
            {L::error, "Trop profond", "Serveur A : 700 mm pour un rack de 600 mm", a.id},
            {L::error, "Trop profond", "Serveur B : 550 mm pour un rack de 600 mm", b.id},
            {L::error, "Câble trop long", cableError, b.id},
            {L::error, "Départ en surcharge", "Départ 1 : 2900 W pour 1725 W", std::nullopt},
            {L::error, "Sans alimentation", "Écran n'est branché sur aucune prise", screen.id},
            {L::error, "Onduleur en surcharge", "Onduleur : 2000 W pour environ 975 W (1500 VA)", ups.id},
            {L::warning, "Câble long", cableWarning, a.id},
            {L::warning, "Aucun câble", "Convertisseur", converter.id},
            {L::warning, "Sur aucun départ", "Écran", screen.id},
            {L::warning, "Sur aucun départ", "Convertisseur", converter.id},
            {L::warning, "Puissance manquante", "Écran : le total électrique est sous-évalué", screen.id},
            {L::warning, "Rack très chaud, sans ventilation",
             "Baie 1 : 2000 W (6824 BTU/h). Prévoir un panneau ventilé : environ 600 m³/h pour 10 K d'écart.",
             std::nullopt},
            {L::warning, "Appareils chauds collés",
             "Serveur A (1000 W) et Serveur B (1000 W) sans U vide entre eux : laisser 1U, ou un panneau "
             "ventilé.",
             b.id},
            {L::warning, "Autonomie très courte",
             "Onduleur : environ 5 min à la charge actuelle (estimation)", ups.id},
            {L::info, "Puissance estimée", "Serveur A : 1000 W, à vérifier sur la fiche", a.id},
            {L::info, "Puissance estimée", "Serveur B : 1000 W, à vérifier sur la fiche", b.id},
            {L::info, "Puissance estimée", "Convertisseur : 45 W, à vérifier sur la fiche", converter.id},
            {L::info, "Ports libres", "Serveur A : 1 sortie(s) non câblée(s)", a.id},
            {L::info, "Ports libres", "Écran : 1 entrée(s) non câblée(s)", screen.id},
            {L::info, "Ports libres", "Routeur : 1 entrée(s) et 1 sortie(s) non câblée(s)", router.id},
            {L::info, "Chaleur à surveiller",
             "Baie 2 : 945 W. Une ventilation est conseillée si la caisse reste fermée.", std::nullopt},
            {L::info, "Onduleur sans charge",
             "Petit onduleur ne secourt aucun appareil (aucun câble secteur sur ses sorties)", small.id},
            {L::info, "U vides en façade",
             "17 U vide(s) : des cache-vides limiteraient la recirculation de l'air chaud", std::nullopt},
        });

    // Every finding is new on each reading.
    EXPECT_NE(audit(r).first().id, audit(r).first().id);
}

TEST(Audit, SmallRacks) {
    struct Case {
        const char* name;
        Rack rack;
        QStringList titles;
    };
    // Has a power input but no figure and no cable, so three rules fire. No circuit finding joins
    // them because the rack has no circuits.
    const Device lonely =
        device(QStringLiteral("Boîtier"), 0, 1,
               {ports(Signal::sdi, PortDirection::input), ports(Signal::power, PortDirection::input)});
    const Device strip =
        device(QStringLiteral("Bandeau"), 0, 1,
               {ports(Signal::power, PortDirection::input), ports(Signal::power, PortDirection::output, 8)},
               Category::power);
    Device noPort = device(QStringLiteral("Tiroir"), 0, 1);
    // Power input cabled, other ports free; "both" and power ports never count as free.
    Device fed =
        device(QStringLiteral("Caméra"), 10, 1,
               {ports(Signal::power, PortDirection::input), ports(Signal::ethernet, PortDirection::both),
                ports(Signal::power, PortDirection::input)});
    // Without this the 10 W would be reported as an estimate.
    fed.spec.checked = QList<Measure>{Measure::power};
    Rack fedRack = rackOf({fed, strip}, 1);
    // Only the first of the two power inputs is cabled, and that is enough for the device to count
    // as powered.
    fedRack.cables = {cable(strip, QStringLiteral("1.0"), fed, kIn)};
    const Case cases[] = {
        {"no device", Rack{}, {}},
        {"power and SDI inputs on no cable",
         rackOf({lonely}, 1),
         {"Sans alimentation", "Aucun câble", "Puissance manquante"}},
        {"a power strip with free outlets", rackOf({strip}, 1), {}},
        {"a device without ports", rackOf({noPort}, 1), {}},
        {"power input cabled", fedRack, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(audit(c.rack)), c.titles);
    }
}

TEST(Audit, OnNoCircuitOnlyOnceCircuitsExist) {
    Rack r = rackOf({device(QStringLiteral("A"), 100), device(QStringLiteral("B"), 200)}, 2);
    // Confirmed figures silence the estimate finding, which leaves the circuit rule as the only
    // one that can fire.
    r.devices[0].spec.checked = r.devices[1].spec.checked = QList<Measure>{Measure::power};
    r.devices[1].u = 2;
    EXPECT_TRUE(audit(r).isEmpty());
    // An empty list behaves like an absent one: nobody is told to assign devices to circuits that
    // do not exist.
    r.circuits = QList<Circuit>{};
    EXPECT_TRUE(audit(r).isEmpty());
    r.circuits->append(circuit(QStringLiteral("Départ 1")));
    r.devices[1].circuitID = QUuid::createUuid(); // a stale circuit
    EXPECT_EQ(titles(audit(r)), QStringList({"Sur aucun départ", "Sur aucun départ"}));
    r.devices[0].circuitID = r.circuits->first().id;
    EXPECT_EQ(titles(audit(r)), QStringList{"Sur aucun départ"});
    EXPECT_EQ(audit(r).first().detail, QStringLiteral("B"));
}

TEST(Audit, OpenFrontUnits) {
    struct Case {
        const char* name;
        double watts;
        std::optional<bool> blanks;
        bool reported;
    };
    // The limit of 500 W is inclusive. Only an explicit true in blanks silences the finding; unset
    // and false behave alike.
    const Case cases[] = {
        {"500 W", 500, std::nullopt, true},
        {"499.9 W", 499.9, std::nullopt, false},
        {"blanks planned", 600, true, false},
        {"blanks off", 600, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = rackOf({device(QStringLiteral("A"), c.watts)}, 4);
        r.bays = 2;
        r.devices[0].spec.checked = QList<Measure>{Measure::power};
        r.blanks = c.blanks;
        const QList<Finding> found = audit(r);
        // At 600 W no heat finding appears either, so the one finding is the open units: 2 bays of
        // 4 units less one device leave 7.
        ASSERT_EQ(found.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_EQ(found[0].title, QStringLiteral("U vides en façade"));
            EXPECT_EQ(
                found[0].detail,
                QStringLiteral("7 U vide(s) : des cache-vides limiteraient la recirculation de l'air chaud"));
        }
    }
}

TEST(Audit, IsConnected) {
    const Device a = device(QStringLiteral("A"), 0, 1, {ports(Signal::sdi, PortDirection::output, 2)});
    const Device b = device(QStringLiteral("B"), 0, 2, {ports(Signal::sdi, PortDirection::input)});
    Rack r = rackOf({a, b, device(QStringLiteral("C"), 0, 3)});
    EXPECT_FALSE(isConnected(r, a));
    r.cables = {cable(a, QStringLiteral("0.1"), b, kIn)};
    EXPECT_TRUE(isConnected(r, a));
    EXPECT_TRUE(isConnected(r, b)); // either end counts
    EXPECT_FALSE(isConnected(r, r.devices[2]));
    // Only the identifiers ports really have count: not "00.1", "0.01", "0.2" or "1.0".
    for (const char* id : {"00.1", "0.01", "0.2", "1.0", "0", ""}) {
        SCOPED_TRACE(id);
        // Device b has a single port, so "0.1" does not exist on it. Both ends of the cable are
        // then invalid, and neither device may count as connected.
        r.cables = {cable(a, QString::fromLatin1(id), b, QStringLiteral("0.1"))};
        EXPECT_FALSE(isConnected(r, a));
        EXPECT_FALSE(isConnected(r, b));
    }
}
