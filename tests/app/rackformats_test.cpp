/*
 * Exercises rack formats from the record to the disk: the summary text, the fixed built-in list,
 * fitting a format to a rack, the JSON form and the store that keeps the user's list. problem()
 * only answers whether a format fits a rack, and apply() makes the change. The store tests work in
 * a temporary folder and often open a second store on the same path, so that what they compare has
 * gone through the file and not only through memory.
 */
#include "app/fileread.h"
#include "app/rackformats.h"
#include "support/writefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

using namespace zr;

namespace {

// Each call draws a new id, so two formats made from the same arguments are not the same format.
// Keep the returned object when its id is needed later, as for remove().
RackFormat format(const QString& name, QList<int> units, QList<double> depths) {
    return RackFormat{QUuid::createUuid(), name, std::move(units), std::move(depths)};
}

// bay counts from 0 and u from 1, while the messages count both from 1: bay 1, u 11 is "U11 de la
// baie 2". u is the lowest unit taken, so a device of 2 units at 11 reaches U12.
Device device(const QString& name, int bay, int u, int units = 1) {
    Device d;
    d.name = name;
    d.bay = bay;
    d.u = u;
    d.spec.model = name;
    d.spec.units = units;
    return d;
}

// Gives all bays one height and one depth through the rack-wide fields, and leaves the per-bay
// lists alone.
Rack rackOf(int bays, int units, double depth) {
    Rack rack;
    rack.bays = bays;
    rack.units = units;
    rack.depthMM = depth;
    return rack;
}

// An empty result means either an empty file or one that could not be opened; check that the file
// exists where the difference matters.
QByteArray contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Makes the parent folder first, since the store's own folder does not exist in a fresh temporary
// directory. ASSERT_TRUE needs a function returning void and leaves only this function, so the
// calling test goes on after a failure here.
void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Files set aside beside the store's file.
QStringList asideFiles(const QString& folder) {
    // The pattern wants a space and "illisible" after the base name, so formats-rack.json itself
    // does not match.
    return QDir(folder).entryList({QStringLiteral("formats-rack illisible *")}, QDir::Files);
}

} // namespace

// ---------------------------------------------------------------- the record

TEST(RackFormat, SummaryJoinsBaysHeightsAndDepths) {
    struct Case {
        const char* name;
        RackFormat format;
        const char* expected;
    };
    // Heights are joined with " + " and depths with " / ", and a value shared by all the bays is
    // said once. Equality is judged on the stored values, before the fraction is cut: 600.2 and
    // 600.7 differ, so both are printed, as "600 / 600".
    const Case cases[] = {
        {"one bay", format("A", {12}, {600}), "1 baie · 12 U · 600 mm"},
        {"bays that differ", format("B", {10, 16}, {500, 900}), "2 baies · 10 + 16 U · 500 / 900 mm"},
        {"equal bays say it once", format("C", {12, 12, 12}, {600, 600, 600}), "3 baies · 12 U · 600 mm"},
        {"heights differ, depths equal", format("D", {8, 12}, {450, 450}), "2 baies · 8 + 12 U · 450 mm"},
        {"fractions are cut, not rounded", format("E", {12}, {599.9}), "1 baie · 12 U · 599 mm"},
        {"depths equal once cut still differ", format("F", {12, 12}, {600.2, 600.7}),
         "2 baies · 12 U · 600 / 600 mm"},
        {"no grouping of thousands", format("G", {42}, {1200}), "1 baie · 42 U · 1200 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format.summary(), QString::fromUtf8(c.expected));
    }
}

TEST(RackFormat, BuiltinFormatsAreFixed) {
    struct Row {
        const char* name;
        const char* summary;
    };
    const Row rows[] = {
        {"Flight case 8 U", "1 baie · 8 U · 450 mm"},
        {"Flight case 12 U", "1 baie · 12 U · 600 mm"},
        {"Flight case 16 U", "1 baie · 16 U · 600 mm"},
        {"Flight case 12 U profond", "1 baie · 12 U · 800 mm"},
        {"Double flight case 12 U", "2 baies · 12 U · 600 mm"},
        {"Baie 24 U", "1 baie · 24 U · 800 mm"},
        {"Baie 42 U", "1 baie · 42 U · 1000 mm"},
    };
    const QList<RackFormat>& builtin = RackFormat::builtin();
    // Stops the test on a wrong count, because the loop below indexes seven entries.
    ASSERT_EQ(builtin.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(builtin[i].name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(builtin[i].summary(), QString::fromUtf8(rows[i].summary));
        // The ids are fixed as well as the names. i + 1 is padded to two decimal digits, so the
        // first entry ends in 01 and the seventh in 07; reordering the list would change which
        // format an id means.
        EXPECT_EQ(builtin[i].id.toString(QUuid::WithoutBraces),
                  QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    // Comparing addresses shows that each call returns the same list and not a new copy, so a
    // reference to it can be kept.
    EXPECT_EQ(&RackFormat::builtin(), &builtin);
}

TEST(RackFormat, ShapeOfARackAndBack) {
    Rack rack = rackOf(1, 12, 600);
    rack.devices.append(device(QStringLiteral("Grille"), 0, 3));
    // A copy taken before apply(), to compare the fields that a change of shape must leave alone.
    const Rack before = rack;
    const RackFormat tall = format(QStringLiteral("Deux baies"), {10, 16}, {500, 900});

    // The device sits at U3 of the first bay, well under its new 10 U, and the second bay is new
    // and empty, so nothing stands in the way.
    EXPECT_EQ(problem(rack, tall), std::nullopt);
    apply(rack, tall);
    EXPECT_EQ(rack.bays, 2);
    EXPECT_EQ(rack.unitsOf(0), 10);
    EXPECT_EQ(rack.depthOf(0), 500);
    EXPECT_EQ(rack.unitsOf(1), 16);
    EXPECT_EQ(rack.depthOf(1), 900);
    // Only the shape changes.
    EXPECT_EQ(rack.id, before.id);
    EXPECT_EQ(rack.name, before.name);
    EXPECT_EQ(rack.devices, before.devices);

    // Reads the height and depth of each bay back out of the rack. The result gets an id of its
    // own, so keeping a rack's shape under a new name does not reuse the id of the format that was
    // applied to it.
    const RackFormat taken = RackFormat::fromRack(rack, QStringLiteral("Pris"));
    EXPECT_EQ(taken.name, QStringLiteral("Pris"));
    EXPECT_EQ(taken.bayUnits, (QList<int>{10, 16}));
    EXPECT_EQ(taken.bayDepths, (QList<double>{500, 900}));
    EXPECT_NE(taken.id, tall.id);
    EXPECT_TRUE(taken.summary().contains(QStringLiteral("10 + 16 U")));

    // Back to one equal bay: the rack keeps no per-bay list.
    apply(rack, format(QStringLiteral("Un"), {12}, {600}));
    EXPECT_EQ(rack.bays, 1);
    EXPECT_EQ(rack.units, 12);
    EXPECT_EQ(rack.depthMM, 600);
    // The lists of two entries left by the first apply() would describe bays the rack no longer
    // has, so they must be cleared and not just ignored.
    EXPECT_FALSE(rack.bayUnits);
    EXPECT_FALSE(rack.bayDepths);
}

TEST(RackFormat, ProblemNamesTheFirstDeviceThatWouldNotFit) {
    struct Case {
        const char* name;
        Rack rack;
        RackFormat format;
        // No value means that the format fits. Otherwise the whole sentence is compared, including
        // the device and bay it names.
        std::optional<QString> expected;
    };
    Rack twoBays = rackOf(2, 12, 600);
    twoBays.devices.append(device(QStringLiteral("Mélangeur"), 1, 11));

    Rack tallDevice = rackOf(1, 12, 600);
    tallDevice.devices.append(device(QStringLiteral("Serveur"), 0, 11, 2));

    Rack offset = rackOf(1, 12, 600);
    Device third = device(QStringLiteral("Tiers"), 0, 10, 1);
    third.hole = 2; // its last third is the first of U11
    // Counting thirds from 0 at the bottom of U10, the device takes numbers 2 and 3. Number 3
    // already belongs to U11, so a bay of 10 U is too low even though u is 10.
    third.spec.holes = 2;
    offset.devices.append(third);

    // Against a single bay of 8 U both devices are in the way, the first by its height and the
    // second because its bay would go. Only the first in the list is reported, whichever kind of
    // problem it has.
    Rack two = rackOf(2, 12, 600);
    two.devices.append(device(QStringLiteral("Premier"), 0, 12));
    two.devices.append(device(QStringLiteral("Second"), 1, 1));

    Rack rear = rackOf(1, 12, 600);
    Device back = device(QStringLiteral("Arrière"), 0, 12);
    back.rear = true;
    rear.devices.append(back);

    // The top unit of a device on whole units is u + units - 1. "Serveur" gives 11 + 2 - 1 = 12,
    // which fits a bay of 12 U and is refused by one of 11 U. A depth that shrinks from 600 to 100
    // is no obstacle, since only heights and the number of bays are weighed against the devices.
    const Case cases[] = {
        {"rises above a lower bay", twoBays, format("F", {8, 8}, {600, 600}),
         QStringLiteral("« Mélangeur » monte jusqu'au U11 de la baie 2, le format n'a que 8 U.")},
        {"its bay would go", twoBays, format("F", {12}, {600}),
         QStringLiteral("La baie 2 contient « Mélangeur » : videz-la d'abord.")},
        {"depths are never compared", twoBays, format("F", {12, 12}, {700, 100}), std::nullopt},
        {"a 2 U device at U11 fits 12 U", tallDevice, format("F", {12}, {600}), std::nullopt},
        {"a 2 U device at U11 reaches U12", tallDevice, format("F", {11}, {600}),
         QStringLiteral("« Serveur » monte jusqu'au U12 de la baie 1, le format n'a que 11 U.")},
        {"offset thirds count", offset, format("F", {10}, {600}),
         QStringLiteral("« Tiers » monte jusqu'au U11 de la baie 1, le format n'a que 10 U.")},
        {"first device in list order", two, format("F", {8}, {600}),
         QStringLiteral("« Premier » monte jusqu'au U12 de la baie 1, le format n'a que 8 U.")},
        {"rear devices count", rear, format("F", {11}, {600}),
         QStringLiteral("« Arrière » monte jusqu'au U12 de la baie 1, le format n'a que 11 U.")},
        {"an empty rack takes any format", rackOf(3, 42, 800), format("F", {1}, {1}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(problem(c.rack, c.format), c.expected);
    }
}

// Formats come from a file the user may have edited; one that describes no usable rack is refused
// instead of leaving a rack without bays or with heights the project file cannot hold.
TEST(RackFormat, ProblemRefusesFormatsNoRackCanHave) {
    struct Case {
        const char* name;
        RackFormat format;
        QString expected;
    };
    // The bounds are 1 to 1000 U for a bay and 256 bays for a rack; 0, 1001 and 257 each fall just
    // outside. NaN compares false with everything, so a check written as "depth <= 0" would let it
    // through: the depth has to be shown positive instead. Messages number the bays from 1, so the
    // 0 in {12, 0} is reported for "baie 2".
    const Case cases[] = {
        {"no bay", format("Vide", {}, {}), QStringLiteral("Le format « Vide » n'a aucune baie.")},
        {"fewer depths than bays", format("Court", {12, 12}, {600}),
         QStringLiteral("Le format « Court » ne donne pas la profondeur de chaque baie.")},
        {"no height", format("Plat", {12, 0}, {600, 600}),
         QStringLiteral("La baie 2 du format « Plat » a une hauteur de 0 U, il faut de 1 à 1000 U.")},
        {"negative height", format("Creux", {-3}, {600}),
         QStringLiteral("La baie 1 du format « Creux » a une hauteur de -3 U, il faut de 1 à 1000 U.")},
        {"height beyond what a file holds", format("Tour", {1001}, {600}),
         QStringLiteral("La baie 1 du format « Tour » a une hauteur de 1001 U, il faut de 1 à 1000 U.")},
        {"no depth", format("Mince", {12}, {0}),
         QStringLiteral("La baie 1 du format « Mince » n'a pas une profondeur positive.")},
        {"negative depth", format("Envers", {12, 12}, {600, -1}),
         QStringLiteral("La baie 2 du format « Envers » n'a pas une profondeur positive.")},
        {"not a number", format("NaN", {12}, {std::numeric_limits<double>::quiet_NaN()}),
         QStringLiteral("La baie 1 du format « NaN » n'a pas une profondeur positive.")},
        {"too many bays", format("Mur", QList<int>(257, 12), QList<double>(257, 600)),
         QStringLiteral("Le format « Mur » a 257 baies, un rack n'en a pas plus de 256.")},
    };
    // Without devices, a refusal can only come from the format itself.
    const Rack empty = rackOf(1, 12, 600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(problem(empty, c.format), c.expected);
    }
    // A longer depth list is harmless: the extra entries are not used.
    Rack rack = empty;
    const RackFormat longer = format("Long", {10}, {500, 900});
    EXPECT_EQ(problem(rack, longer), std::nullopt);
    apply(rack, longer);
    EXPECT_EQ(rack.bays, 1);
    EXPECT_EQ(rack.depthOf(0), 500);
}

TEST(RackFormat, DeviceOutsideEveryBayDoesNotStopTheCheck) {
    Rack rack = rackOf(1, 12, 600);
    // Bay -1 matches no bay, so this device is passed over although U40 is far above 8 U. The
    // check must go on to the next device, which is in a real bay and does rise too high.
    rack.devices.append(device(QStringLiteral("Perdu"), -1, 40));
    rack.devices.append(device(QStringLiteral("Haut"), 0, 12));
    EXPECT_EQ(problem(rack, format("F", {8}, {600})),
              QStringLiteral("« Haut » monte jusqu'au U12 de la baie 1, le format n'a que 8 U."));
}

// ---------------------------------------------------------------- file form

TEST(RackFormatFile, RoundTripsEveryField) {
    // The accent and the guillemets check that names survive as text, and 500.5 that a depth keeps
    // its fraction.
    const QList<RackFormat> formats{format(QStringLiteral("Régie « A »"), {10, 16}, {500.5, 900}),
                                    format(QStringLiteral("B"), {42}, {1000})};
    const auto bytes = encodeRackFormats(formats);
    ASSERT_TRUE(bytes) << bytes.error().toStdString();
    EXPECT_FALSE(bytes.value().contains('\n')); // compact
    const auto back = decodeRackFormats(bytes.value());
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(back.value(), formats);
}

TEST(RackFormatFile, EveryKeyIsRequired) {
    struct Case {
        const char* name;
        const char* json;
        bool ok;
    };
    // A missing or mistyped key is an error, never a default value, whereas unknown keys are
    // tolerated. The list is read whole or not at all: a good entry followed by {} gives no
    // formats. An empty array is a valid list.
    const Case cases[] = {
        {"complete",
         R"([{"id":"00000000-0000-0000-0000-000000000009","name":"A","bayUnits":[12],"bayDepths":[600]}])",
         true},
        {"other keys ignored",
         R"([{"id":"00000000-0000-0000-0000-000000000009","name":"A","bayUnits":[12],"bayDepths":[600],"x":1}])",
         true},
        {"empty list", "[]", true},
        {"no id", R"([{"name":"A","bayUnits":[12],"bayDepths":[600]}])", false},
        {"no name", R"([{"id":"00000000-0000-0000-0000-000000000009","bayUnits":[12],"bayDepths":[600]}])",
         false},
        {"no heights", R"([{"id":"00000000-0000-0000-0000-000000000009","name":"A","bayDepths":[600]}])",
         false},
        {"no depths", R"([{"id":"00000000-0000-0000-0000-000000000009","name":"A","bayUnits":[12]}])", false},
        {"height not an integer",
         R"([{"id":"00000000-0000-0000-0000-000000000009","name":"A","bayUnits":[12.5],"bayDepths":[600]}])",
         false},
        {"depth a text",
         R"([{"id":"00000000-0000-0000-0000-000000000009","name":"A","bayUnits":[12],"bayDepths":["600"]}])",
         false},
        {"null name",
         R"([{"id":"00000000-0000-0000-0000-000000000009","name":null,"bayUnits":[12],"bayDepths":[600]}])",
         false},
        {"bad identifier", R"([{"id":"nope","name":"A","bayUnits":[12],"bayDepths":[600]}])", false},
        {"one bad entry fails the list",
         R"([{"id":"00000000-0000-0000-0000-000000000009","name":"A","bayUnits":[12],"bayDepths":[600]},{}])",
         false},
        {"not an array", R"({"id":"00000000-0000-0000-0000-000000000009"})", false},
        {"not JSON", "formats", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decodeRackFormats(QByteArray(c.json));
        EXPECT_EQ(result.ok(), c.ok) << result.error().toStdString();
        if (!c.ok) {
            // Only the start of the message is compared, so the detail after it can change without
            // breaking this test.
            EXPECT_TRUE(result.error().startsWith(QStringLiteral("Fichier illisible : ")));
        }
    }
}

TEST(RackFormatFile, NonFiniteDepthIsNeverWritten) {
    // JSON has no notation for infinity or NaN, so encoding must fail as a whole instead of
    // producing text that could not be read back as a depth.
    const auto bytes =
        encodeRackFormats({format(QStringLiteral("A"), {12}, {std::numeric_limits<double>::infinity()})});
    EXPECT_FALSE(bytes);
}

// ---------------------------------------------------------------- the store

class RackFormatStoreTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one gets its own directory, removed
    // with its contents at the end.
    QTemporaryDir dir;
    // One level below the temporary directory and not created here, so a store has to create it at
    // its first write unless the test has done so.
    QString folder() const { return QDir(dir.path()).filePath(QStringLiteral("ZelvarRack")); }
    QString path() const { return QDir(folder()).filePath(QStringLiteral("formats-rack.json")); }
};

TEST_F(RackFormatStoreTest, AddReplacesTheSameNameAndPersists) {
    RackFormatStore store(path());
    int changes = 0;
    // Counts one signal per add(), replacements included, which makes three for the calls below.
    QObject::connect(&store, &RackFormatStore::changed, [&] { ++changes; });
    EXPECT_TRUE(store.user().isEmpty());
    EXPECT_FALSE(QFile::exists(path())); // nothing written before a change

    store.add(format(QStringLiteral("Test"), {12}, {600}));
    store.add(format(QStringLiteral("test"), {8}, {450})); // names compare case-sensitively
    const RackFormat second = format(QStringLiteral("Test"), {4}, {400});
    store.add(second);
    EXPECT_EQ(changes, 3);
    // Replacing takes the old entry out and puts the new one at the end. The list goes from "Test"
    // to "Test", "test", then to "test", "Test" with 4 U, which is why "test" now comes first.
    ASSERT_EQ(store.user().size(), 2);
    EXPECT_EQ(store.user()[0].name, QStringLiteral("test"));
    EXPECT_EQ(store.user()[1], second);

    // From the removals below on, the first store still holds the older list. A store reads its
    // file when it is built, so the checks that follow use reread or a new store.
    RackFormatStore reread(path());
    EXPECT_EQ(reread.user(), store.user());
    EXPECT_EQ(reread.user()[1].bayUnits, (QList<int>{4}));

    reread.remove(second.id);
    reread.remove(QUuid::createUuid()); // no such format: the list stays
    ASSERT_EQ(reread.user().size(), 1);
    // A store built here can only know what is on disk, so this proves that the removal was
    // written and not merely made in memory.
    EXPECT_EQ(RackFormatStore(path()).user().size(), 1);
    reread.remove(reread.user()[0].id);
    EXPECT_TRUE(RackFormatStore(path()).user().isEmpty());
    // Removing the last format writes an empty array; the file itself stays.
    EXPECT_EQ(contents(path()), QByteArray("[]"));
}

TEST_F(RackFormatStoreTest, GoodFileIsRewrittenAtLoad) {
    const QByteArray indented = R"([
    {"bayDepths": [600], "bayUnits": [12], "extra": true,
     "id": "00000000-0000-0000-0000-000000000042", "name": "Mien"}
])";
    put(path(), indented);
    RackFormatStore store(path());
    ASSERT_EQ(store.user().size(), 1);
    EXPECT_EQ(store.user()[0].name, QStringLiteral("Mien"));
    // Loading alone rewrites a readable file in the compact form, so the line breaks are gone
    // before any change is made. Nothing is set aside, because the formats were all understood.
    EXPECT_EQ(contents(path()), encodeRackFormats(store.user()).value());
    EXPECT_TRUE(asideFiles(folder()).isEmpty());
}

TEST_F(RackFormatStoreTest, UnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // An empty file is not an empty list: zero bytes are not JSON, so it counts as unreadable,
    // while "[]" loads normally.
    const Case cases[] = {
        {"not JSON", "{ mes formats"},
        {"an incomplete format", R"([{"id":"00000000-0000-0000-0000-000000000042","name":"Mien"}])"},
        {"an empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory for each case, so that the files set aside by one case are not counted in
        // the next.
        QTemporaryDir own;
        const QString at = QDir(own.path()).filePath(QStringLiteral("formats-rack.json"));
        put(at, c.bytes);

        RackFormatStore store(at);
        EXPECT_TRUE(store.user().isEmpty());
        EXPECT_EQ(contents(at), c.bytes); // untouched at load
        EXPECT_TRUE(asideFiles(own.path()).isEmpty());

        // The first change is the moment of danger: writing the new list would destroy the only
        // copy of the unreadable content, so that content must be moved to another name first.
        store.add(format(QStringLiteral("Neuf"), {12}, {600}));
        const QStringList aside = asideFiles(own.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside[0].endsWith(QStringLiteral(".json")));
        // The bytes are compared exactly, because the user may want to repair the old file by
        // hand.
        EXPECT_EQ(contents(QDir(own.path()).filePath(aside[0])), c.bytes);
        EXPECT_EQ(RackFormatStore(at).user(), store.user());

        // Only the unreadable content is set aside, once.
        store.add(format(QStringLiteral("Autre"), {8}, {450}));
        EXPECT_EQ(asideFiles(own.path()).size(), 1);
    }
}

TEST_F(RackFormatStoreTest, WritesCreateTheFolderAndReplaceTheFileWhole) {
    RackFormatStore store(path());
    store.add(format(QStringLiteral("A"), {12}, {600}));
    ASSERT_TRUE(QFile::exists(path()));

    // The file is replaced, not written over in place: a second (hard) link to the old file keeps
    // the old content, and no temporary file is left behind.
    const QString link = QDir(dir.path()).filePath(QStringLiteral("ancien.json"));
    // Both names now lead to the same file on disk, so a write in place would show through the
    // link, while a replacement leaves the link on the old content. The link lies outside the
    // store's folder so that the listing at the end shows only what the store left there.
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(link).constData()), 0);
    const QByteArray before = contents(path());
    store.add(format(QStringLiteral("B"), {8}, {450}));
    EXPECT_EQ(contents(link), before);
    EXPECT_EQ(RackFormatStore(path()).user(), store.user());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("formats-rack.json")});
}

// The disk fills up at each point: the file keeps its formats byte for byte, the list in memory
// keeps the change, and the next change writes it all.
TEST_F(RackFormatStoreTest, EveryFailurePointLeavesTheFileAsItWas) {
    RackFormatStore store(path());
    store.add(format(QStringLiteral("A"), {12}, {600}));
    const QByteArray before = contents(path());
    int run = 0;
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        {
            zr::writefault::Guard guard(point.fault);
            // The number gives each format a new name. With a repeated name, add() would replace
            // the entry from the previous round and the count after the loop would be wrong.
            store.add(format(QStringLiteral("B%1").arg(run++), {8}, {450}));
            // Exactly one counted call: with none, the round would have tested no failure at all.
            EXPECT_EQ(zr::writefault::calls(), 1);
        }
        EXPECT_EQ(contents(path()), before);
        // The listing also shows that a failed write leaves no partial or temporary file beside
        // the store's own.
        EXPECT_EQ(zr::testsupport::namesIn(folder()), QStringList{QStringLiteral("formats-rack.json")});
    }
    // "A" plus one format for each failure point: a failed write does not undo the change in
    // memory.
    EXPECT_EQ(store.user().size(), 1 + run);
    // Each write carries the whole list, so this one also saves the formats whose own writes
    // failed.
    store.add(format(QStringLiteral("C"), {4}, {300}));
    EXPECT_EQ(RackFormatStore(path()).user(), store.user());
}

// A file too large to be the user's list is not read; it is kept aside before the next write.
TEST_F(RackFormatStoreTest, AFileOverTheSizeLimitIsNotReadAndKeptAside) {
    QDir().mkpath(folder());
    {
        // The inner block closes the file before the store opens it.
        QFile big(path());
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte over the limit is enough to be refused. resize() sets the length without a
        // buffer of that size having to be built here.
        ASSERT_TRUE(big.resize(zr::kMaxReadSize + 1));
    }
    RackFormatStore store(path());
    EXPECT_TRUE(store.user().isEmpty());
    store.add(format(QStringLiteral("A"), {12}, {600}));
    EXPECT_EQ(RackFormatStore(path()).user(), store.user());
    const QStringList aside =
        QDir(folder()).entryList({QStringLiteral("formats-rack illisible *")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // The size is compared instead of the content, which avoids loading a file that large; it
    // shows that the file was set aside uncut.
    EXPECT_EQ(QFileInfo(QDir(folder()).filePath(aside.first())).size(), zr::kMaxReadSize + 1);
}

TEST_F(RackFormatStoreTest, NonFiniteFormatLeavesTheFileAsItWas) {
    RackFormatStore store(path());
    store.add(format(QStringLiteral("A"), {12}, {600}));
    const QByteArray before = contents(path());
    // One depth that cannot be encoded stops the whole write, so the file keeps the list that
    // holds only "A".
    store.add(format(QStringLiteral("B"), {12}, {std::numeric_limits<double>::quiet_NaN()}));
    EXPECT_EQ(store.user().size(), 2); // the list in memory stays as changed
    EXPECT_EQ(contents(path()), before);
}

TEST(RackFormatStoreShared, LivesInTheProgramsFolder) {
    EXPECT_TRUE(RackFormatStore::defaultPath().endsWith(QStringLiteral("ZelvarRack/formats-rack.json")));
    // There must be a single shared store. Two stores on the same path would each keep a list of
    // their own, and a write from one would drop the changes made through the other.
    EXPECT_EQ(&RackFormatStore::shared(), &RackFormatStore::shared());
    // This is the program's real path and not the temporary folder, so this test must not add or
    // remove formats.
    EXPECT_EQ(RackFormatStore::shared().path(), RackFormatStore::defaultPath());
}
