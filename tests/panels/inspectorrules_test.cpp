/*
 * Pins down the rules behind the device inspector by calling them directly on Rack values built in
 * memory, with no widget involved. The small builders make specs, placed devices and cables. The
 * tests then ask a question (can it move, turn, shift or be replaced) or apply a setter, and read
 * the rack back. Setters take the rack and a device id, so a Device held by a test is a copy that
 * goes stale once the rack changes. Expected texts are the exact French strings, punctuation
 * included.
 */
#include "panels/inspectorrules.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

// The two options stay untouched unless asked for: half is set only when true, and ports stay
// empty when sdi is 0. With sdi at 2, one port entry of count 2 is made, which the cable tests
// address as "0.0" and "0.1".
DeviceSpec product(int units, bool half = false, int sdi = 0) {
    DeviceSpec s;
    s.id = QStringLiteral("Marque|Modèle %1").arg(units);
    s.brand = QStringLiteral("Marque");
    s.model = QStringLiteral("Modèle");
    s.units = units;
    if (half) s.half = true;
    if (sdi > 0) s.ports = {{Signal::sdi, PortDirection::input, sdi, QStringLiteral("SDI"), std::nullopt}};
    return s;
}

// A missing side differs from side 0: it stands for a full-width device, or for a half-width one
// whose lane was never chosen. No id is set here, so tests that tell devices apart rely on each
// Device bringing its own.
Device at(const DeviceSpec& spec, int u, bool rear = false, std::optional<int> side = {}, int bay = 0) {
    Device d;
    d.spec = spec;
    d.name = QStringLiteral("Appareil U%1").arg(u);
    d.u = u;
    d.rear = rear;
    d.side = side;
    d.bay = bay;
    return d;
}

Cable cable(const QUuid& from, const QString& fromPort, const QUuid& to, const QString& toPort) {
    Cable c;
    c.id = QUuid::createUuid();
    c.from = {from, fromPort};
    c.to = {to, toPort};
    return c;
}

} // namespace

TEST(InspectorRules, SummaryAndPosition) {
    DeviceSpec s = product(2);
    // The fractions are close to the next whole number on purpose: 450.9 must read 450 and 99.6
    // must read 99, which rounding would turn into 451 and 100. The weight keeps its decimal,
    // written with a comma.
    s.depthMM = 450.9;
    s.weightKG = 3.5;
    s.powerW = 99.6;
    EXPECT_EQ(Inspector::summary(s), QStringLiteral("2 U · 450 mm · 3,5 kg · 99 W"));
    // A power that is not a number must still give a readable text, here 0 W.
    s.powerW = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Inspector::summary(s), QStringLiteral("2 U · 450 mm · 3,5 kg · 0 W"));

    Rack one;
    Rack two;
    two.bays = 2;
    // The bay index counts from 0, so bay 1 reads "baie 2". The same device is tried in both
    // racks: with one bay the text leaves the bay out, whatever index the device holds.
    const Device full = at(product(1), 5, false, {}, 1);
    EXPECT_EQ(Inspector::positionText(one, full), QStringLiteral("Position : ") + full.positionText());
    EXPECT_EQ(Inspector::positionText(two, full),
              QStringLiteral("Position : baie 2, ") + full.positionText());
    // No side is given here, yet the text says left: a half-width device with no stored lane
    // counts as being in lane 0.
    EXPECT_TRUE(
        Inspector::positionText(one, at(product(1, true), 5)).endsWith(QStringLiteral(", moitié gauche")));
    EXPECT_TRUE(Inspector::positionText(one, at(product(1, true), 5, false, 1)).endsWith(", moitié droite"));
}

TEST(InspectorRules, LaneChanges) {
    const DeviceSpec half = product(1, true);
    struct Case {
        const char* name;
        QList<Device> others;
        bool allowed;
    };
    // Each case asks whether a half-width device at U5 may go to lane 1. What blocks it must share
    // the face, the height and the lane; a full-width device covers both lanes, so it blocks too.
    const QList<Case> cases{
        {"right lane empty", {}, true},
        {"right lane taken on the same face", {at(half, 5, false, 1)}, false},
        {"right lane taken on the other face", {at(half, 5, true, 1)}, true},
        {"right lane taken in other thirds", {at(half, 6, false, 1)}, true},
        {"full-width device over it", {at(product(1), 5)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack rack;
        rack.devices = c.others;
        const Device d = at(half, 5);
        rack.devices.prepend(d);
        EXPECT_EQ(Inspector::canMoveToLane(rack, d, 1), c.allowed);
    }
    Rack rack;
    const Device d = at(half, 5);
    rack.devices = {d};
    Inspector::setLane(rack, d.id, 1);
    Inspector::setLane(rack, d.id, 0);
    EXPECT_EQ(rack.devices[0].side, 0); // stored, not removed
}

TEST(InspectorRules, OffsetsAndFaces) {
    // Offsets count in thirds of a unit. A 1 U device at U12 already touches the top, so two
    // thirds more would pass it, while offset 0 leaves it where it is.
    Rack rack; // 12 U
    Device top = at(product(1), 12);
    rack.devices = {top};
    EXPECT_TRUE(Inspector::canOffset(rack, top, 0));
    EXPECT_FALSE(Inspector::canOffset(rack, top, 2)); // would end above the bay

    Device low = at(product(1), 5);
    rack.devices.append(low);
    // The shift is kept apart from the unit: u stays 5 and hole holds the third.
    Inspector::setOffset(rack, low.id, 1);
    EXPECT_EQ(rack.devices[1].u, 5);
    EXPECT_EQ(rack.devices[1].hole, 1);
    // Going back to 0 empties the optional instead of storing 0, unlike the lane, where 0 is a
    // stored value.
    Inspector::setOffset(rack, low.id, 0);
    EXPECT_FALSE(rack.devices[1].hole);

    // A refused offset says why, naming the device in the way.
    struct Refusal {
        const char* name;
        Device above;
        int offset;
        const char* text; // none: accepted
    };
    Device upper = at(product(1), 6);
    upper.name = QStringLiteral("Routeur");
    Device halfRight = at(product(1, true), 6, false, 1);
    halfRight.name = QStringLiteral("Conv droit");
    // A 1 U device at U5 raised by one third ends a third of the way into U6, so anything there on
    // the same lane blocks it. With the next device at U8, even two thirds stop inside the free
    // U6.
    const Refusal refusals[] = {
        {"the unit above taken", upper, 1, "Décalage impossible : la place est occupée par « Routeur »."},
        {"the unit above taken, two thirds", upper, 2, "Décalage impossible : la place est occupée par « Routeur »."},
        {"back down to the unit", upper, 0, nullptr},
        {"the unit above free", at(product(1), 8), 2, nullptr},
        {"a half-width device above, on the other lane", halfRight, 1, nullptr},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        Rack one;
        // The moving device copies the width of the one above. In the half-width case it is put in
        // lane 0 explicitly, so that the two sit on different lanes.
        Device device = at(product(1, c.above.spec.isHalf()), 5, false,
                           c.above.spec.isHalf() ? std::optional<int>(0) : std::nullopt);
        one.devices = {device, c.above};
        const std::optional<QString> why = Inspector::offsetRefusal(one, device, c.offset);
        EXPECT_EQ(why.has_value(), c.text != nullptr);
        if (c.text) EXPECT_EQ(why.value_or(QString()), QString::fromUtf8(c.text));
        // The yes/no answer must agree with the reason: an offset is possible exactly when there
        // is no refusal text.
        EXPECT_EQ(Inspector::canOffset(one, device, c.offset), c.text == nullptr);
    }
    EXPECT_EQ(Inspector::offsetRefusal(rack, top, 2),
              QStringLiteral("Décalage impossible : l'appareil dépasserait le haut de la baie."));

    // Turning looks at whole units only: the offset third reaching unit 6 does not count.
    Rack faces;
    // Raised by a third, the device reaches into U6. The rear device at U6 still allows the turn;
    // the one added at U5, its own unit, forbids it.
    Device raised = at(product(1), 5);
    raised.hole = 1;
    faces.devices = {raised, at(product(1), 6, true)};
    EXPECT_TRUE(Inspector::canTurn(faces, raised, true));
    faces.devices.append(at(product(1), 5, true));
    EXPECT_FALSE(Inspector::canTurn(faces, raised, true));
}

TEST(InspectorRules, NotesLabelsAndVanishedDevices) {
    Rack rack;
    const Device d = at(product(1), 1);
    rack.devices = {d};
    Inspector::setNote(rack, d.id, QStringLiteral("firmware 8.2"));
    EXPECT_EQ(rack.devices[0].note, QStringLiteral("firmware 8.2"));
    // An empty note clears the field, so the rack goes back to having no note instead of an empty
    // one.
    Inspector::setNote(rack, d.id, QString());
    EXPECT_FALSE(rack.devices[0].note);
    Inspector::setLabel(rack, d.id, 0xFFFFFF);
    EXPECT_EQ(rack.devices[0].labelHex, 0xFFFFFFu);
    Inspector::setLabel(rack, d.id, std::nullopt);
    EXPECT_FALSE(rack.devices[0].labelHex);

    // With an id that is not in the rack, the setters must leave it equal to this copy, and a
    // replacement must give the default outcome.
    const Rack before = rack;
    const QUuid gone = QUuid::createUuid();
    Inspector::setNote(rack, gone, "x");
    Inspector::setLabel(rack, gone, 1);
    Inspector::setLane(rack, gone, 1);
    Inspector::setOffset(rack, gone, 1);
    EXPECT_EQ(rack, before);
    EXPECT_EQ(Inspector::tryReplace(rack, gone, product(1)), Inspector::ReplaceOutcome{});
}

TEST(InspectorRules, CablesAndUnplugging) {
    Rack rack;
    Device a = at(product(1, false, 2), 1);
    a.name = "Caméra";
    Device b = at(product(1, false, 2), 2);
    b.name = "Régie";
    rack.devices = {a, b};
    // The second cable runs from b to a, yet its text must start with a's port as well: the text
    // is written from the side of the device passed in, not from the cable's direction.
    rack.cables = {cable(a.id, "0.0", b.id, "0.0"), cable(b.id, "0.1", a.id, "0.1")};
    // Neither end can be resolved: one device is not in the rack, and a has no port "7.7". The
    // cable is still listed for a, since it names its id, and each unknown part reads as a
    // question mark.
    Cable ghost;
    ghost.from = {QUuid::createUuid(), "9.9"};
    ghost.to = {a.id, "7.7"};
    rack.cables.append(ghost);
    const QList<Cable> cables = Inspector::cablesOf(rack, a.id);
    ASSERT_EQ(cables.size(), 3);
    EXPECT_EQ(Inspector::cableText(rack, cables[0], a.id),
              rack.port({a.id, "0.0"})->name + QStringLiteral(" → Régie"));
    EXPECT_EQ(Inspector::cableText(rack, cables[1], a.id),
              rack.port({a.id, "0.1"})->name + QStringLiteral(" → Régie"));
    EXPECT_EQ(Inspector::cableText(rack, ghost, a.id), QStringLiteral("? → ?"));

    Inspector::unplug(rack, cables[0].id);
    EXPECT_EQ(rack.cables.size(), 2);
    EXPECT_EQ(rack.cables[0].id, cables[1].id);
}

TEST(InspectorRules, Replacement) {
    Rack rack;
    // The rack is full: a in U1, b in U2, c in U3 and U4. Growing a to 3 U would need U2 and U3,
    // hence the refusal.
    rack.units = 4;
    Device a = at(product(1, false, 2), 1);
    Device b = at(product(1, false, 2), 2);
    Device c = at(product(2), 3);
    rack.devices = {a, b, c};
    rack.cables = {cable(a.id, "0.0", b.id, "0.0"), cable(b.id, "0.1", a.id, "0.1")};
    const Rack before = rack;

    struct Case {
        const char* name;
        DeviceSpec product;
        Inspector::ReplaceOutcome expected;
    };
    // The outcome pairs a yes or no with an optional message. Four ports still include the two in
    // use, so there is nothing to say; a product with no ports loses both cables, which the
    // message counts.
    const QList<Case> cases{
        {"no room", product(3, false, 2), {false, QStringLiteral("Pas la place pour 3 U à cet endroit.")}},
        {"every port kept", product(1, false, 4), {true, std::nullopt}},
        {"two ports lost",
         product(1),
         {true, QStringLiteral("Marque Modèle en place. 2 câble(s) débranché(s) : aucun port équivalent.")}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(Inspector::tryReplace(rack, a.id, cs.product), cs.expected);
        EXPECT_EQ(rack, before); // a dry run only
    }
}
