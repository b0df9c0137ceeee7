/*
 * Pins down the plain value records of the model: their default values, identifiers, colour
 * conversions, text helpers and enumeration names. The tests are independent and build their own
 * records, so they can run in any order. Most are tables of literal expectations, with
 * SCOPED_TRACE naming the failing row. Changing a default, an enumerator or a label in the model
 * therefore needs a matching change here.
 */
#include "model/coding.h"
#include "model/model.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace zr;

TEST(Records, DefaultsOfNewRecords) {
    const Rack r;
    EXPECT_EQ(r.name, QStringLiteral("Rack vidéo"));
    EXPECT_EQ(r.units, 12);
    EXPECT_EQ(r.bays, 1);
    EXPECT_EQ(r.depthMM, 600);
    EXPECT_FALSE(r.id.isNull());
    // A default-constructed rack draws a new identifier, so two default racks never compare equal
    // by id.
    EXPECT_NE(r.id, Rack().id);

    const Device d;
    EXPECT_EQ(d.mask, QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(d.ip.isEmpty());
    EXPECT_TRUE(d.vlan.isEmpty());

    const Project p;
    EXPECT_FALSE(p.uid);
    EXPECT_EQ(p.racks.size(), 1);

    const SynoptiqueZone z;
    EXPECT_EQ(z.name, QStringLiteral("Zone"));
    EXPECT_TRUE(z.icon.isEmpty());
    EXPECT_EQ(z.fillHex, 0x1F94FFu);
    EXPECT_EQ(z.fillOpacity, 0.14);
    EXPECT_FALSE(z.borderHex);
    EXPECT_EQ(z.border, SynoptiqueZone::Border::dashed);
    EXPECT_EQ(z.borderWidth, 2);
    EXPECT_EQ(z.radius, 14);
    EXPECT_EQ(z.textSize, 16);
    EXPECT_TRUE(z.bold);
    EXPECT_EQ(z.textPosition, SynoptiqueZone::TextPosition::topLeading);
    // The extra parentheses are required: the preprocessor does not treat braces as grouping, so
    // the commas inside them would split the macro's arguments.
    EXPECT_EQ((std::array{z.x, z.y, z.w, z.h}), (std::array{40.0, 40.0, 380.0, 240.0}));
    EXPECT_FALSE(z.locked);
    EXPECT_FALSE(z.isAutomatic());
    EXPECT_EQ(z.padding, 22);

    const RackNote n;
    EXPECT_EQ(n.kind, RackNote::Kind::postit);
    EXPECT_EQ(n.text, QStringLiteral("Note"));
    EXPECT_EQ(n.hex, 16766474u);
}

// Fresh identifiers made on several threads at once: each a random RFC 4122 version 4 one, none twice.
TEST(Records, FreshIdsAreDistinctVersionFourOnEveryThread) {
    constexpr int kThreads = 4, kEach = 5000;
    // The outer vector gets its full size before any thread starts, and each thread appends only
    // to its own list, so no lock is needed.
    std::vector<QList<QUuid>> made(kThreads);
    {
        // The inner scope matters: std::jthread joins in its destructor, so all the lists are
        // complete before the loop below reads them.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&made, t] {
                for (int i = 0; i < kEach; ++i)
                    made[size_t(t)].append(freshId());
            });
    }
    QSet<QUuid> seen;
    for (const QList<QUuid>& ids : made)
        for (const QUuid& id : ids) {
            ASSERT_EQ(id.version(), QUuid::Random);
            ASSERT_EQ(id.variant(), QUuid::DCE);
            seen.insert(id);
        }
    // A set drops duplicates, so one repeated identifier would leave fewer than 4 × 5000 = 20000
    // entries.
    EXPECT_EQ(seen.size(), kThreads * kEach);
}

TEST(Records, ColourConversions) {
    struct Case {
        const char* name;
        Rgb colour;
        quint32 hex;
    };
    // Channels are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5, which becomes 128
    // or 0x80, and 1.7 counts as 1. The thirds row gives 51, 102 and 153 exactly.
    const Case cases[] = {
        {"pure red", {1, 0, 0}, 0xFF0000},
        {"half rounds up", {0.5, 0.5, 0.5}, 0x808080},
        {"out of range clamps", {1.7, -0.3, 0}, 0xFF0000},
        {"not a number is black", {std::nan(""), 0, 0}, 0x000000},
        {"thirds", {0.2, 0.4, 0.6}, (51u << 16) | (102u << 8) | 153u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Device::hex(c.colour), c.hex);
    }
    Device d;
    d.labelHex = 16752394; // 0xFF9F0A
    // Going from integer to channels and back must lose nothing, or a stored label colour would
    // drift on each conversion.
    EXPECT_EQ(Device::hex(d.labelColor()), 16752394u);
    d.labelHex = (51u << 16) | (102u << 8) | 153u;
    // The other direction divides by 255: 51 / 255 = 0.2.
    EXPECT_DOUBLE_EQ(d.labelColor().red, 0.2);
    EXPECT_DOUBLE_EQ(d.labelColor().green, 0.4);
    EXPECT_DOUBLE_EQ(d.labelColor().blue, 0.6);
}

TEST(Records, ZoneColoursAndTitlePlaces) {
    SynoptiqueZone z;
    // With no border colour of its own, the zone borrows its fill colour, here the default
    // 0x1F94FF. The title colour has no such fallback and stays empty.
    EXPECT_EQ(z.borderColor(), rgbFromHex(0x1F94FF));
    z.borderHex = 0xFF453A;
    EXPECT_EQ(z.borderColor(), rgbFromHex(0xFF453A));
    EXPECT_FALSE(z.textColor());
    // Walks the whole enumeration, so a position added later is checked too and must be listed
    // below if it counts as top.
    for (auto p : allCases<SynoptiqueZone::TextPosition>()) {
        SCOPED_TRACE(enumName(p).toStdString());
        const bool top = p == SynoptiqueZone::TextPosition::topLeading ||
                         p == SynoptiqueZone::TextPosition::top ||
                         p == SynoptiqueZone::TextPosition::topTrailing;
        EXPECT_EQ(SynoptiqueZone::isTop(p), top);
    }
    EXPECT_EQ(SynoptiqueZone::icons().size(), 15);
    EXPECT_EQ(SynoptiqueZone::palette().size(), 8);
    SynoptiqueZone a, b;
    a.deviceIDs = {QUuid::createUuid(), QUuid::createUuid()};
    b = a;
    // The two identifiers differ, so the swap changes only their order; equality of zones is
    // sensitive to that order.
    std::swap(b.deviceIDs[0], b.deviceIDs[1]);
    EXPECT_NE(a, b);
}

TEST(Records, ProjectInfoLine) {
    struct Case {
        const char* name;
        ProjectInfo info;
        bool empty;
        QString line;
    };
    // Fields are trimmed of spaces and tabs, blank ones are skipped and the rest are joined by a
    // spaced middle dot. A line break is kept as content, so a field holding only "\n" makes the
    // info non-empty.
    const Case cases[] = {
        {"all empty", {}, true, ""},
        {"blanks only", {" \t", "  ", "\t", ""}, true, ""},
        {"venue alone", {"", "", "  Zénith ", ""}, false, "Zénith"},
        {"event and contact", {"Gala", "", "", "Marie"}, false, "Gala  ·  Marie"},
        {"all four", {"Gala", "12 mars", "Lyon", "Marie"}, false, "Gala  ·  12 mars  ·  Lyon  ·  Marie"},
        {"line break is not blank", {"\n", "", "", ""}, false, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.info.isEmpty(), c.empty);
        EXPECT_EQ(c.info.line(), c.line);
    }
}

TEST(Records, FindingsSortErrorsFirstKeepingOrder) {
    using L = Finding::Level;
    // Two errors and two infos are placed apart on purpose: B must stay before D and A before E,
    // which an unstable sort would not guarantee.
    QList<Finding> list{{QUuid::createUuid(), L::info, "A", "", {}},
                        {QUuid::createUuid(), L::error, "B", "", {}},
                        {QUuid::createUuid(), L::warning, "C", "", {}},
                        {QUuid::createUuid(), L::error, "D", "", {}},
                        {QUuid::createUuid(), L::info, "E", "", {}}};
    Finding::sort(list);
    QStringList titles;
    for (const Finding& f : list)
        titles << f.title;
    EXPECT_EQ(titles, (QStringList{"B", "D", "C", "A", "E"}));

    // Raw values outside the known levels give an empty result instead of being forced into a
    // level.
    EXPECT_EQ(Finding::levelFromRaw(0), L::error);
    EXPECT_FALSE(Finding::levelFromRaw(3));
    EXPECT_FALSE(Finding::levelFromRaw(-1));
    EXPECT_NE(Finding{}.id, Finding{}.id);
    EXPECT_EQ(Finding::symbol(L::warning), QStringLiteral("exclamationmark.triangle.fill"));
}

TEST(Records, EnumerationsKeepTheirStoredNamesAndOrder) {
    // The counts make this test fail when an enumerator is added or removed, a reminder to check
    // the names and labels that go with it.
    EXPECT_EQ(allCases<Signal>().size(), 10);
    EXPECT_EQ(allCases<FaceStyle>().size(), 16);
    EXPECT_EQ(allCases<Category>().size(), 12);
    EXPECT_EQ(enumName(FaceStyle::multiscreen), QStringLiteral("multiscreen"));
    EXPECT_EQ(enumFromName<Loueur>(u"bigbang"), Loueur::bigbang);
    // Lookup by name is case-sensitive and reports an unknown name as empty.
    EXPECT_FALSE(enumFromName<Loueur>(u"BigBang"));
    EXPECT_EQ(label(Category::power), QStringLiteral("Énergie"));
    EXPECT_EQ(label(Signal::ref), QStringLiteral("Référence"));
    EXPECT_EQ(icon(Category::router), QStringLiteral("square.grid.3x3"));
    EXPECT_EQ(color(Signal::sdi), (Rgb{0.16, 0.82, 0.96}));
}
