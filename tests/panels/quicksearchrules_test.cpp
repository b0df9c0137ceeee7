/*
 * Checks the search rules behind the quick search without opening a window. A sample rack is
 * queried through a table of cases and the devices found are compared by name and order; the
 * conditions for offering the library and the caption of a result are checked apart.
 */
#include "panels/quicksearchrules.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

Device device(const QString& name, int bay, int u, const QString& ip = {}, std::optional<QString> note = {}) {
    Device d;
    d.id = QUuid::createUuid();
    d.name = name;
    d.bay = bay;
    d.u = u;
    d.ip = ip;
    d.note = note;
    d.spec.id = QStringLiteral("Blackmagic|ATEM");
    d.spec.brand = QStringLiteral("Blackmagic");
    d.spec.model = QStringLiteral("ATEM Constellation");
    d.spec.category = Category::switcher;
    return d;
}

QStringList names(const QList<Device>& list) {
    QStringList out;
    for (const Device& d : list)
        out.append(d.name);
    return out;
}

Rack sampleRack() {
    Rack rack;
    rack.bays = 2;
    rack.devices = {
        device("Régie A", 1, 4, "192.168.10.5"),
        device("Caméra 1", 0, 2, {}, QStringLiteral("prêtée par le loueur")),
        device("Enregistreur", 0, 8),
        device("Convertisseur", 0, 2),
    };
    return rack;
}

} // namespace

TEST(QuickFind, Matching) {
    const Rack rack = sampleRack();
    struct Case {
        const char* name;
        QString query;
        QStringList expected;
    };
    // With an empty query Enregistreur (bay 0, unit 8) leads, Caméra 1 and Convertisseur tie at
    // unit 2 and keep rack order, and Régie A comes last because bay 1 follows bay 0, although its
    // unit 4 is higher than 2. A query with words does no such sorting: "atem" matches all four
    // through their shared model and returns them as the rack lists them.
    const QList<Case> cases{
        {"empty: bay by bay, highest first, ties in rack order",
         "",
         {"Enregistreur", "Caméra 1", "Convertisseur", "Régie A"}},
        {"spaces only behave as empty", "   ", {"Enregistreur", "Caméra 1", "Convertisseur", "Régie A"}},
        {"words keep the rack's order", "atem", {"Régie A", "Caméra 1", "Enregistreur", "Convertisseur"}},
        {"part of an IP address", "168.10", {"Régie A"}},
        {"word of the note, accents ignored", "PRETEE", {"Caméra 1"}},
        {"every word, in different fields", "camera blackmagic", {"Caméra 1"}},
        {"one word missing", "camera sony", {}},
        {"category label is not searched", label(Category::switcher), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(QuickFind::devices(rack, c.query)), c.expected);
    }
    // A rack without devices gives an empty list, even for the query that lists everything.
    EXPECT_TRUE(QuickFind::devices(Rack{}, "").isEmpty());
}

TEST(QuickFind, LibraryOfferAndCaption) {
    EXPECT_FALSE(QuickFind::offersLibrary(""));
    // Tabs count as blank too, so the library is offered once there is at least one visible
    // character.
    EXPECT_FALSE(QuickFind::offersLibrary(" \t "));
    EXPECT_TRUE(QuickFind::offersLibrary(" x "));
    const Device withIP = device("Régie", 0, 3, "10.0.0.1");
    // The position comes from the device itself, so this test fixes the order and separators of
    // the caption but not the wording of a position.
    EXPECT_EQ(QuickFind::resultCaption(withIP), QStringLiteral("Blackmagic ATEM Constellation · ") +
                                                    withIP.positionText() + QStringLiteral(" · 10.0.0.1"));
    // Without an IP the separator before it goes as well, leaving no trailing dot.
    const Device bare = device("Régie", 0, 3);
    EXPECT_EQ(QuickFind::resultCaption(bare),
              QStringLiteral("Blackmagic ATEM Constellation · ") + bare.positionText());
}
