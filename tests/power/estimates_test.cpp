/*
 * Checks how the racks of a project are boiled down to one note line per device model, telling
 * which figures are estimated or missing. Fixture devices go into racks, estimates() runs on the
 * project, and the French text, the count and the order are compared. A confirmed measure drops
 * out of the text, and a device left with nothing to note yields no line.
 */
#include "power/estimates.h"
#include "power/power_fixtures.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

// Builds on mainsDevice for its power input, which makes 0 W read as a missing figure and not as a
// device that draws nothing. An empty checked list leaves the spec's default in place.
Device model(const QString& name, double powerW, double weightKG, QList<Measure> checked = {}) {
    Device d = mainsDevice(name, powerW);
    d.spec.weightKG = weightKG;
    if (!checked.isEmpty()) d.spec.checked = checked;
    return d;
}

} // namespace

TEST(Estimates, NotesPerDevice) {
    struct Case {
        const char* name;
        Device device;
        QString details; // empty: no line
    };
    Device notConsumer = device(QStringLiteral("Passif"), 0);
    // Has a power input and 0 W like the missing power cases, so its category is what keeps it
    // from being reported.
    Device powerEquipment = device(QStringLiteral("Bandeau"), 0, 1,
                                   {ports(Signal::power, PortDirection::input)}, Category::power);
    const Case cases[] = {
        {"power and weight estimated", model("A", 250, 4), "250 W estimés · 4 kg estimés"},
        {"power cut to a whole number", model("A", 99.9, 0), "99 W estimés"},
        {"weight with a decimal comma", model("A", 10, 3.5, {Measure::power}), "3,5 kg estimés"},
        {"weight rounded to a tenth", model("A", 10, 3.46, {Measure::power}), "3,5 kg estimés"},
        {"missing power", model("A", 0, 2, {Measure::weight}), "puissance manquante"},
        {"missing power stays when confirmed", model("A", 0, 0, {Measure::power}), "puissance manquante"},
        {"everything confirmed", model("A", 10, 2, {Measure::power, Measure::weight, Measure::depth}), ""},
        {"not a consumer, no weight", notConsumer, ""},
        {"power equipment without a figure", powerEquipment, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        p.racks = {rackOf({c.device})};
        const QList<EstimateLine> lines = estimates(p);
        if (c.details.isEmpty()) {
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        // Ends the test here if no line came back, since lines[0] is read next.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].details, c.details);
        EXPECT_EQ(lines[0].id, c.device.spec.id);
        EXPECT_EQ(lines[0].name, c.device.spec.displayName());
        EXPECT_EQ(lines[0].count, 1);
    }
}

TEST(Estimates, OneLinePerModelInFirstMetOrder) {
    Device first = model(QStringLiteral("NovaStar VX1000 Pro"), 250, 4);
    Device again = first;
    // A device id of its own, but the same spec, so both share one line: the text keeps the 250 W
    // met first and the count becomes 2.
    again.id = QUuid::createUuid();
    again.spec.powerW = 300; // a differing copy only adds to the count
    Device confirmed = first;
    confirmed.id = QUuid::createUuid();
    confirmed.spec.checked = QList<Measure>{Measure::power, Measure::weight}; // nothing to note: not counted
    Device brandless = model(QStringLiteral("Écran"), 40, 0);
    // Cleared after spec.id was built, so the id still starts with the brand while the shown name
    // is just "Écran".
    brandless.spec.brand.clear();
    Device later = model(QStringLiteral("Routeur"), 90, 0);

    Project p;
    p.racks = {rackOf({first, brandless, confirmed}), rackOf({later, again})};
    const QList<EstimateLine> lines = estimates(p);
    const QList<EstimateLine> expected{
        {first.spec.id, QStringLiteral("Zelvar NovaStar VX1000 Pro"), 2,
         QStringLiteral("250 W estimés · 4 kg estimés")},
        {brandless.spec.id, QStringLiteral("Écran"), 1, QStringLiteral("40 W estimés")},
        {later.spec.id, QStringLiteral("Zelvar Routeur"), 1, QStringLiteral("90 W estimés")},
    };
    EXPECT_EQ(lines, expected);
}
