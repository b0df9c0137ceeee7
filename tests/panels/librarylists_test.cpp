/*
 * Checks the pure list functions behind the library: merging user and built-in models, extracting
 * brands, favourites and recents, counting records still to verify, and making new models, copies
 * and captions. The lists go in as plain values and come back as new ones, so no store or window
 * is needed. Order matters throughout: the merged list puts user models first, and the lookups
 * that take the first match of an id then prefer the user's version.
 */
#include "panels/librarylists.h"

#include <gtest/gtest.h>

#include <QUuid>
#include <limits>

using namespace zr;

namespace {

// The model is given the id as its text, since these tests tell entries apart by id and brand.
DeviceSpec spec(const QString& id, const QString& brand, Category category = Category::source,
                int units = 1) {
    DeviceSpec s;
    s.id = id;
    s.brand = brand;
    s.model = id;
    s.category = category;
    s.units = units;
    return s;
}

// Reduces a list to its ids in order, so one comparison checks content, order and duplicates
// together.
QStringList ids(const QList<DeviceSpec>& list) {
    QStringList out;
    for (const DeviceSpec& s : list)
        out.append(s.id);
    return out;
}

} // namespace

TEST(LibraryLists, LibraryListKeepsUserModelsFirstAndDuplicates) {
    const QList<DeviceSpec> user{spec("u1", "A"), spec("b1", "B")};
    const QList<DeviceSpec> builtin{spec("b1", "B"), spec("b2", "C")};
    // "b1" is in both lists and must appear twice, the user's first. Nothing is merged here; that
    // order is what first-match lookups depend on.
    EXPECT_EQ(ids(LibraryLists::libraryList(user, builtin)), (QStringList{"u1", "b1", "b1", "b2"}));
}

TEST(LibraryLists, BrandsAreDistinctByCaseAndSortedLikeFileNames) {
    // Eight models give six brands: the empty one is dropped and Blackmagic counts once, while
    // "sony" and "Sony" both stay.
    const QList<DeviceSpec> list{spec("1", "sony"),  spec("2", "Blackmagic"), spec("3", ""),
                                 spec("4", "Sony"),  spec("5", "AJA"),        spec("6", "Blackmagic"),
                                 spec("7", "Ré 10"), spec("8", "Ré 9")};
    const QStringList brands = LibraryLists::brands(list);
    ASSERT_EQ(brands.size(), 6);
    EXPECT_EQ(brands.mid(0, 2), (QStringList{"AJA", "Blackmagic"}));
    // Numbers compare as numbers; the two spellings of one brand are two entries, side by side.
    EXPECT_EQ(brands.mid(2, 2), (QStringList{"Ré 9", "Ré 10"}));
    // The order between the two spellings is left open, so each is looked for among the last two
    // entries.
    EXPECT_TRUE(brands.mid(4).contains("sony"));
    EXPECT_TRUE(brands.mid(4).contains("Sony"));
}

TEST(LibraryLists, FavoritesFollowTheListAndSkipStaleIdentifiers) {
    const QList<DeviceSpec> list{spec("a", "X"), spec("b", "X"), spec("c", "X")};
    // The stored order is c then a, but the result follows the list, a then c. An id with no model
    // is skipped without leaving a gap.
    EXPECT_EQ(ids(LibraryLists::favorites(list, {"c", "a", "gone"})), (QStringList{"a", "c"}));
    EXPECT_TRUE(LibraryLists::favorites(list, {}).isEmpty());
}

TEST(LibraryLists, RecentsFollowTheirOwnOrderAndTakeTheFirstMatch) {
    DeviceSpec userCopy = spec("b", "Mine");
    // Two models share the id "b", the user's copy first. Recents keep the order of the ids passed
    // in, and "b" must resolve to the copy branded "Mine".
    const QList<DeviceSpec> list{userCopy, spec("a", "X"), spec("b", "X")};
    const QList<DeviceSpec> recents = LibraryLists::recents(list, {"b", "gone", "a"});
    EXPECT_EQ(ids(recents), (QStringList{"b", "a"}));
    EXPECT_EQ(recents[0].brand, "Mine");
    EXPECT_TRUE(LibraryLists::recents(list, {"gone"}).isEmpty());
}

TEST(LibraryLists, UnverifiedCountsRealBrandsWithAnEstimate) {
    DeviceSpec all = spec("all", "Sony");
    all.checked = QList<Measure>{Measure::depth, Measure::weight, Measure::power};
    // Weight is missing, so one unconfirmed measure out of three is enough for the model to count.
    DeviceSpec two = spec("two", "Sony");
    two.checked = QList<Measure>{Measure::depth, Measure::power};
    struct Case {
        const char* name;
        QList<DeviceSpec> list;
        qsizetype count;
    };
    // Duplicates are judged by id, and the first one settles the matter: a fully confirmed model
    // followed by an unmarked one with the same id counts 0. Models with no brand or the generic
    // one are left out even though nothing on them is confirmed.
    const QList<Case> cases{
        {"everything confirmed", {all}, 0},
        {"one measure missing", {two}, 1},
        {"nothing marked", {spec("none", "Sony")}, 1},
        {"generic and brandless skipped", {spec("g", "Générique"), spec("e", "")}, 0},
        {"duplicates counted once", {spec("d", "Sony"), spec("d", "Sony")}, 1},
        {"first occurrence decides", {all, spec("all", "Sony")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LibraryLists::unverifiedCount(c.list), c.count);
    }
}

TEST(LibraryLists, NewModelAndEditableCopy) {
    const DeviceSpec fresh = LibraryLists::newModel();
    EXPECT_FALSE(QUuid::fromString(fresh.id).isNull());
    // The id must be a valid UUID and in upper case.
    EXPECT_EQ(fresh.id, fresh.id.toUpper());
    EXPECT_TRUE(fresh.brand.isEmpty());
    EXPECT_TRUE(fresh.model.isEmpty());
    EXPECT_EQ(fresh.category, Category::source);
    EXPECT_EQ(fresh.units, 1);
    EXPECT_EQ(fresh.depthMM, 300);
    EXPECT_EQ(fresh.weightKG, 3);
    EXPECT_EQ(fresh.powerW, 50);
    EXPECT_EQ(fresh.face, FaceStyle::panel);
    EXPECT_TRUE(fresh.ports.isEmpty());
    // The optional fields must start empty, not holding a zero or an empty list, so that nothing
    // looks filled in.
    EXPECT_FALSE(fresh.loueurs || fresh.checked || fresh.maxFormat || fresh.holes || fresh.half);
    EXPECT_NE(LibraryLists::newModel().id, fresh.id);

    DeviceSpec builtin = spec("Sony|HXC", "Sony", Category::camera, 4);
    builtin.checked = QList<Measure>{Measure::weight};
    builtin.ports = {{Signal::sdi, PortDirection::output, 2, "SDI", std::nullopt}};
    DeviceSpec copy = LibraryLists::editableCopy(builtin);
    EXPECT_NE(copy.id, builtin.id);
    EXPECT_FALSE(QUuid::fromString(copy.id).isNull());
    // The id is the one field meant to differ. Putting the original back lets a single comparison
    // prove that the rest, ports and checked measures included, was copied.
    copy.id = builtin.id;
    EXPECT_EQ(copy, builtin);
}

TEST(LibraryLists, RowCaption) {
    struct Case {
        const char* name;
        QString brand;
        double watts;
        double kg;
        QString expected;
    };
    // Watts lose their fraction (49.9 gives 49) and a missing brand reads "Rack". Not a number
    // gives 0, and 1e300 is held at 2 to the power 53, since turning such a double into an integer
    // that cannot hold it is undefined.
    const QList<Case> cases{
        {"brand, fraction of a watt dropped", "AJA", 49.9, 3.5, "AJA · 49 W · 3,5 kg"},
        {"no brand", "", 12, 2, "Rack · 12 W · 2 kg"},
        {"not a number", "AJA", std::numeric_limits<double>::quiet_NaN(), 1, "AJA · 0 W · 1 kg"},
        {"huge", "AJA", 1e300, 1, "AJA · 9007199254740992 W · 1 kg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec s = spec("x", c.brand);
        s.powerW = c.watts;
        s.weightKG = c.kg;
        EXPECT_EQ(LibraryLists::rowCaption(s), c.expected);
    }
}
