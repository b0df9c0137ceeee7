/*
 * Exercises LibraryStore, which keeps the user's device models in a JSON file and the starred and
 * recent ids in settings. The fixture gives each test a temporary folder and an INI file of its
 * own; open() starts a store on them, and restart() stands for the next run of the program.
 * Changes are checked in memory, in the bytes on disk and in what a restarted store reads. Write
 * faults are armed for a limited scope, to show that a failed write keeps both the old file and
 * the changed list. The last test leaves the fixture and looks at the shared store.
 */
#include "library/store.h"

#include "app/app.h"
#include "model/coding.h"
#include "support/writefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

using namespace zr;

namespace {

// Two calls with the same id and name give equal specs, which the whole-list comparisons rely on.
// The unreadable-file test searches the encoded text for units of 2, so the two must change
// together.
DeviceSpec model(const QString& id, const QString& name = QStringLiteral("Modèle")) {
    DeviceSpec s;
    s.id = id;
    s.brand = QStringLiteral("Atelier");
    s.model = name;
    s.units = 2;
    s.depthMM = 350.5;
    s.ports = {{Signal::sdi, PortDirection::input, 4, QStringLiteral("SDI in"), std::nullopt}};
    return s;
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Replaces the whole file, making its folder first. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList ids(const QList<DeviceSpec>& specs) {
    QStringList out;
    for (const DeviceSpec& s : specs)
        out.append(s.id);
    return out;
}

// A library file inside a program folder that does not exist yet, and settings of its own.
class StoreTest : public ::testing::Test {
protected:
    // Declaration order matters here: the paths are built from dir, and settings opens
    // settingsPath. Destruction runs the other way, so the settings object is gone before the
    // temporary folder is removed.
    QTemporaryDir dir;
    QString folder = QDir(dir.path()).filePath(QStringLiteral("ZelvarRack"));
    QString path = QDir(folder).filePath(QStringLiteral("materiel.json"));
    QString settingsPath = QDir(dir.path()).filePath(QStringLiteral("settings.ini"));
    std::unique_ptr<QSettings> settings = freshSettings();

    // QSettings objects on the same file share their values within a process, so a new one sees
    // what the store has set even before it reaches the disk.
    std::unique_ptr<QSettings> freshSettings() const {
        return std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
    }
    std::unique_ptr<LibraryStore> open() { return std::make_unique<LibraryStore>(path, *settings); }
    // What a later run of the program reads: the store goes, then new settings and a new store.
    void restart(std::unique_ptr<LibraryStore>& store) {
        // The store goes first because it was built on *settings, and that object is replaced just
        // below.
        store.reset();
        settings->sync();
        settings = freshSettings();
        store = open();
    }
    QStringList setAside() const {
        return QDir(folder).entryList({QStringLiteral("materiel illisible *")}, QDir::Files | QDir::Dirs);
    }
};

} // namespace

// Opening a store where there is no file creates nothing, not even the folder; the first change
// makes both.
TEST_F(StoreTest, FirstStartWritesNothingUntilTheFirstModel) {
    auto store = open();
    EXPECT_TRUE(store->userItems().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    store->upsert(model(QStringLiteral("A")));
    const QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.contains('\n')) << "compact form";
    const auto decoded = decodeSpecList(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    EXPECT_EQ(decoded.value(), QList<DeviceSpec>{model(QStringLiteral("A"))});
}

// New models go to the front, so adding A, B and C gives C, B, A. A known id keeps its place: the
// second B stays at index 1 under its new name.
TEST_F(StoreTest, ModelsSurviveARestart) {
    auto store = open();
    store->upsert(model(QStringLiteral("A")));
    store->upsert(model(QStringLiteral("B")));
    store->upsert(model(QStringLiteral("C")));
    store->upsert(model(QStringLiteral("B"), QStringLiteral("Modèle revu"))); // replaced where it stands
    EXPECT_EQ(ids(store->userItems()), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(store->userItems().at(1).model, QStringLiteral("Modèle revu"));
    restart(store);
    EXPECT_EQ(ids(store->userItems()), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(store->userItems().at(1), model(QStringLiteral("B"), QStringLiteral("Modèle revu")));
}

// setUserItems() keeps repeated ids as given, and upsert() changes the first match alone: "un"
// becomes "trois", "deux" stays, and the list still holds three models.
TEST_F(StoreTest, UpsertReplacesOnlyTheFirstOfTwins) {
    auto store = open();
    store->setUserItems({model(QStringLiteral("A")), model(QStringLiteral("T"), QStringLiteral("un")),
                         model(QStringLiteral("T"), QStringLiteral("deux"))});
    store->upsert(model(QStringLiteral("T"), QStringLiteral("trois")));
    QStringList names;
    for (const DeviceSpec& s : store->userItems())
        names.append(s.model);
    EXPECT_EQ(names, (QStringList{"Modèle", "trois", "deux"}));
}

// Stars and recents are lists of ids kept apart from the models, so an id can remain there after
// its last model is gone. Code that looks them up must cope with an id that matches no user model.
TEST_F(StoreTest, RemovalTakesEveryCopyAndLeavesStarsAndRecents) {
    auto store = open();
    store->setUserItems({model(QStringLiteral("T")), model(QStringLiteral("A")), model(QStringLiteral("T"))});
    store->toggleFavorite(QStringLiteral("T"));
    store->used(QStringLiteral("T"));
    store->remove(QStringLiteral("T"));
    EXPECT_EQ(ids(store->userItems()), QStringList{"A"});
    restart(store);
    EXPECT_EQ(ids(store->userItems()), QStringList{"A"});
    EXPECT_TRUE(store->favorites().contains(QStringLiteral("T")));
    EXPECT_EQ(store->recents(), QStringList{"T"});
}

// A file that decodes but is not in compact form is rewritten while the store is being opened,
// before any change. The models and their order stay the same.
TEST_F(StoreTest, AReadableFileComesOutCompactAtOnce) {
    const QList<DeviceSpec> specs{model(QStringLiteral("B")), model(QStringLiteral("A"))};
    writeAll(path, encodeSpecList(specs, true).value());
    ASSERT_TRUE(readAll(path).contains('\n'));
    auto store = open();
    EXPECT_EQ(store->userItems(), specs);
    EXPECT_EQ(readAll(path), encodeSpecList(specs, false).value());
}

// A was deleted along with the folder, yet the new file holds B and A: a write puts out the whole
// list from memory, not just the change.
TEST_F(StoreTest, TheFolderIsMadeAgainBeforeEachWrite) {
    auto store = open();
    store->upsert(model(QStringLiteral("A")));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    store->upsert(model(QStringLiteral("B")));
    EXPECT_EQ(ids(decodeSpecList(readAll(path)).value()), (QStringList{"B", "A"}));
}

// A failed write does not undo the change: A stays in the list, and writeFailure() gives the
// reason.
TEST_F(StoreTest, WriteErrorsKeepTheChangeAndSayWhy) {
    // The program folder's place is taken by a file: no folder, no write.
    writeAll(folder, "not a folder");
    auto store = open();
    store->upsert(model(QStringLiteral("A")));
    EXPECT_EQ(ids(store->userItems()), QStringList{"A"});
    EXPECT_EQ(readAll(folder), QByteArray("not a folder"));
    ASSERT_TRUE(store->writeFailure());
    EXPECT_TRUE(store->writeFailure()->contains(QStringLiteral("n'existe pas")));
}

// Starting on a full disk: the compact rewrite fails at any point, the file is left byte for byte,
// every model is in memory, and the next start finds them all.
TEST_F(StoreTest, AFailingDiskAtStartLeavesTheFileAndEveryModel) {
    QList<DeviceSpec> specs;
    for (int i = 0; i < 13; ++i)
        specs.append(model(QStringLiteral("M%1").arg(i)));
    const QByteArray indented = encodeSpecList(specs, true).value();
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        // The restart that ends each pass leaves a compact file, so the indented one has to be put
        // back before the next fault.
        writeAll(path, indented);
        // Declared outside the guarded scope so that the store outlives the fault: it is built
        // while writes fail and inspected once they work again.
        std::unique_ptr<LibraryStore> store;
        {
            zr::writefault::Guard guard(point.fault);
            store = open();
            EXPECT_EQ(zr::writefault::calls(), 1);
        }
        EXPECT_EQ(store->userItems(), specs);
        ASSERT_TRUE(store->writeFailure());
        EXPECT_TRUE(zr::testsupport::saysNoSpace(*store->writeFailure()));
        EXPECT_EQ(readAll(path), indented);
        EXPECT_EQ(zr::testsupport::namesIn(folder), QStringList{QStringLiteral("materiel.json")});
        EXPECT_TRUE(setAside().isEmpty());
        restart(store);
        EXPECT_EQ(store->userItems(), specs);
        EXPECT_FALSE(store->writeFailure());
        EXPECT_EQ(readAll(path), encodeSpecList(specs, false).value());
    }
}

// The same on a real full disk, where the tests may mount one.
TEST_F(StoreTest, AFullDiskAtStartLeavesTheFileAndEveryModel) {
    zr::testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    QList<DeviceSpec> specs;
    for (int i = 0; i < 13; ++i)
        specs.append(model(QStringLiteral("M%1").arg(i)));
    const QString file = disk.path(QStringLiteral("materiel.json"));
    const QByteArray indented = encodeSpecList(specs, true).value();
    writeAll(file, indented);
    // The disk is filled once the file is in place, so it is the rewrite at start that runs out of
    // room.
    disk.fill();
    {
        // The inner scope ends this store before the file is read again. Its fourteenth model was
        // in memory alone, so the store opened later finds the thirteen from the file.
        LibraryStore store(file, *settings);
        EXPECT_EQ(store.userItems(), specs);
        ASSERT_TRUE(store.writeFailure());
        EXPECT_TRUE(zr::testsupport::saysNoSpace(*store.writeFailure()));
        store.upsert(model(QStringLiteral("Nouveau")));
        EXPECT_EQ(store.userItems().size(), 14);
    }
    EXPECT_EQ(readAll(file), indented);
    EXPECT_EQ(zr::testsupport::namesIn(disk.root()),
              (QStringList{QStringLiteral("materiel.json"), QStringLiteral("remplissage")}));
    ASSERT_TRUE(disk.free());
    LibraryStore again(file, *settings);
    EXPECT_EQ(again.userItems(), specs);
    EXPECT_FALSE(again.writeFailure());
}

TEST_F(StoreTest, ACompactFileIsNotWrittenAgainAtStart) {
    const QByteArray compact = encodeSpecList({model(QStringLiteral("A"))}, false).value();
    writeAll(path, compact);
    // Armed before open(), so an attempted write would be counted and would fail. The test file is
    // written earlier, outside the guard.
    zr::writefault::Guard guard(zr::writefault::Fault{zr::writefault::At::Open});
    auto store = open();
    EXPECT_EQ(zr::writefault::calls(), 0);
    EXPECT_FALSE(store->writeFailure());
    EXPECT_EQ(readAll(path), compact);
}

// A change on a full disk stays in memory, the file keeps the models it had, and the next change
// writes everything.
TEST_F(StoreTest, AFailedWriteIsTriedAgainAtTheNextChange) {
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        // Without this, the models saved in the pass before would be loaded again.
        QFile::remove(path);
        auto store = open();
        store->setUserItems({});
        store->upsert(model(QStringLiteral("A")));
        const QByteArray before = readAll(path);
        {
            zr::writefault::Guard guard(point.fault);
            store->upsert(model(QStringLiteral("B")));
        }
        EXPECT_EQ(ids(store->userItems()), (QStringList{"B", "A"}));
        ASSERT_TRUE(store->writeFailure());
        EXPECT_TRUE(zr::testsupport::saysNoSpace(*store->writeFailure()));
        EXPECT_EQ(readAll(path), before);
        // This write carries the whole list, so B reaches the disk along with C, and the earlier
        // failure is cleared.
        store->upsert(model(QStringLiteral("C")));
        EXPECT_FALSE(store->writeFailure());
        EXPECT_EQ(ids(decodeSpecList(readAll(path)).value()), (QStringList{"C", "B", "A"}));
    }
}

// An unreadable file gives an empty list and is left as it is; before the first write it is moved
// aside under a dated name, so the user's models are never written over.
TEST_F(StoreTest, AnUnreadableFileIsKeptAside) {
    const QByteArray good = encodeSpecList({model(QStringLiteral("A"))}).value();
    QByteArray oneBad =
        encodeSpecList({model(QStringLiteral("A")), model(QStringLiteral("B"))}, true).value();
    // The searched text has a space after the colon, hence the indented encoding above. The
    // assertion stops the test if nothing was replaced, as a good file would then stand in for a
    // bad one.
    oneBad.replace("\"units\": 2", "\"units\": \"deux\"");
    ASSERT_NE(oneBad.indexOf("deux"), -1);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"one entry that does not decode", oneBad},           {"not JSON", "[{\"id\": \"A\", "},
        {"an object, not an array", "{\"id\": \"A\"}"},       {"an empty file", QByteArray()},
        {"a valid list after a byte of garbage", "x" + good},
    };
    const QRegularExpression dated(
        QStringLiteral(R"(^materiel illisible \d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}\.json$)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the file set aside by the previous case, since exactly one is expected
        // below.
        QDir(folder).removeRecursively();
        writeAll(path, c.bytes);
        auto store = open();
        EXPECT_TRUE(store->userItems().isEmpty());
        EXPECT_EQ(readAll(path), c.bytes) << "untouched by the start";
        EXPECT_TRUE(setAside().isEmpty());

        // The first change moves the unreadable file aside, then writes a new one that holds N
        // alone.
        store->upsert(model(QStringLiteral("N")));
        const QStringList aside = setAside();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(dated.match(aside.first()).hasMatch()) << aside.first().toStdString();
        EXPECT_EQ(readAll(QDir(folder).filePath(aside.first())), c.bytes) << "kept byte for byte";
        EXPECT_EQ(ids(decodeSpecList(readAll(path)).value()), QStringList{"N"});

        // Only once: later writes go to the new file.
        store->upsert(model(QStringLiteral("M")));
        EXPECT_EQ(setAside().size(), 1);
    }
}

TEST_F(StoreTest, FavouritesAreStoredSortedAndPersist) {
    auto store = open();
    // Toggled out of order, the ids are stored by code: A is 0x41, Z 0x5A, a 0x61, b 0x62 and é
    // 0xE9. The order shows only in the settings, since favorites() returns a set.
    for (const char* id : {"b", "é", "A", "Z|z", "a"})
        store->toggleFavorite(QString::fromUtf8(id));
    // Plain code-unit order: capitals first, accented letters last.
    EXPECT_EQ(freshSettings()->value(QStringLiteral("favorites")).toStringList(),
              (QStringList{"A", "Z|z", "a", "b", "é"}));
    store->toggleFavorite(QStringLiteral("b"));
    store->toggleFavorite(QStringLiteral("b")); // twice: back as it was
    restart(store);
    EXPECT_EQ(store->favorites(), (QSet<QString>{"A", "Z|z", "a", "b", "é"}));
}

// A text or a list made of texts alone is accepted, and the other forms tried here read as empty.
// One number empties the whole list instead of being skipped. Recents keep repeats on loading, so
// A|1, B|2, A|1 stays three long, while the favourites become a set of two.
TEST_F(StoreTest, ListsReadBackWhateverFormTheSettingsGiveThem) {
    struct Case {
        const char* name;
        QVariant stored;
        QStringList read;
    };
    const Case cases[] = {
        {"no value", QVariant(), {}},
        {"one text comes back as a plain text", QStringLiteral("A|1"), {"A|1"}},
        {"a list of texts", QStringList{"A|1", "B|2", "A|1"}, {"A|1", "B|2", "A|1"}},
        {"a variant list of texts",
         QVariantList{QStringLiteral("A|1"), QStringLiteral("B|2")},
         {"A|1", "B|2"}},
        {"a variant list with a number", QVariantList{QStringLiteral("A|1"), 3}, {}},
        {"a number", 42, {}},
        {"bytes", QByteArray("A|1"), {}},
        {"a map", QVariantMap{{QStringLiteral("A"), 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setValue(QStringLiteral("favorites"), c.stored);
        settings->setValue(QStringLiteral("recents"), c.stored);
        auto store = open();
        EXPECT_EQ(store->recents(), c.read);
        EXPECT_EQ(store->favorites(), QSet<QString>(c.read.cbegin(), c.read.cend()));
    }
    // What the settings file itself gives back for a one-element and an empty list.
    auto store = open();
    // The last case left a map, which reads as empty, so one use gives a one-element list.
    // Toggling X twice leaves no favourites, and both results must survive the restart.
    store->used(QStringLiteral("Seul|1"));
    store->toggleFavorite(QStringLiteral("X"));
    store->toggleFavorite(QStringLiteral("X"));
    restart(store);
    EXPECT_EQ(store->recents(), QStringList{"Seul|1"});
    EXPECT_TRUE(store->favorites().isEmpty());
}

// A use takes out every copy of the id, puts it in front and cuts the list to eight. Loading does
// not cut: ten stored ids stay ten until X is used, which leaves X and r0 to r6.
TEST_F(StoreTest, RecentsKeepTheEightLatestOnce) {
    const QStringList ten{"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
    struct Case {
        const char* name;
        QStringList stored;
        QStringList uses;
        QStringList after;
    };
    const Case cases[] = {
        {"first use", {}, {"A"}, {"A"}},
        {"used again: moved first, not doubled", {}, {"A", "B", "A"}, {"A", "B"}},
        {"nine uses keep the eight latest",
         {},
         {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
         {"9", "8", "7", "6", "5", "4", "3", "2"}},
        {"a long stored list is cut at the next use", ten, {"X"}, QStringList{"X"} + ten.first(7)},
        {"stored duplicates all go", {"A", "B", "A", "C", "A"}, {"A"}, {"A", "B", "C"}},
        {"the first one used again", {"A", "B", "C"}, {"A"}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->setValue(QStringLiteral("recents"), c.stored);
        auto store = open();
        EXPECT_EQ(store->recents(), c.stored) << "loaded whole";
        int notified = 0;
        // Connected after loading, so the count covers the uses alone; a use that leaves the order
        // unchanged is still announced.
        QObject::connect(store.get(), &LibraryStore::recentsChanged, [&] { ++notified; });
        for (const QString& id : c.uses) {
            // With the key removed first, the value read back must come from this use, even when
            // the list itself has not changed.
            settings->remove(QStringLiteral("recents"));
            store->used(id);
            EXPECT_EQ(freshSettings()->value(QStringLiteral("recents")).toStringList(), store->recents())
                << "rewritten after each use";
        }
        EXPECT_EQ(store->recents(), c.after);
        EXPECT_EQ(notified, c.uses.size());
        restart(store);
        EXPECT_EQ(store->recents(), c.after);
    }
}

TEST_F(StoreTest, ChangesAreAnnounced) {
    auto store = open();
    // The connected lambdas run inside the emitting call, so the counters need no event loop.
    // Adding and removing A announce the items once each, hence 2.
    int items = 0, stars = 0, pending = 0;
    QObject::connect(store.get(), &LibraryStore::userItemsChanged, [&] { ++items; });
    QObject::connect(store.get(), &LibraryStore::favoritesChanged, [&] { ++stars; });
    QObject::connect(store.get(), &LibraryStore::pendingSearchChanged, [&] { ++pending; });
    store->upsert(model(QStringLiteral("A")));
    store->remove(QStringLiteral("A"));
    store->toggleFavorite(QStringLiteral("A"));
    store->setPendingSearch(QStringLiteral("sdi"));
    EXPECT_EQ(items, 2);
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(pending, 1);
}

// With nothing waiting, takePendingSearch() returns false and leaves the filter alone. Otherwise
// it replaces the whole filter, so brand, height and favoritesOnly return to their defaults beside
// the new text, and the request is cleared. An empty text still counts as a request, which is why
// pendingSearch() is an optional.
TEST_F(StoreTest, APendingSearchResetsTheFilterEvenWhenEmpty) {
    auto store = open();
    LibraryFilter filter;
    filter.search = QStringLiteral("ancienne");
    filter.brand = QStringLiteral("Blackmagic");
    filter.height = 2;
    filter.favoritesOnly = true;
    const LibraryFilter before = filter;
    EXPECT_FALSE(store->takePendingSearch(filter));
    EXPECT_EQ(filter, before) << "nothing waiting: nothing changes";

    for (const QString& text : {QString(), QStringLiteral("grille sdi")}) {
        SCOPED_TRACE(text.toStdString());
        filter = before;
        store->setPendingSearch(text);
        EXPECT_TRUE(store->takePendingSearch(filter));
        LibraryFilter wanted;
        wanted.search = text;
        EXPECT_EQ(filter, wanted);
        EXPECT_FALSE(store->pendingSearch().has_value());
    }
}

TEST(LibraryStoreShared, LivesInTheProgramFolder) {
    // The test program points the data and configuration folders at a temporary folder.
    LibraryStore& store = LibraryStore::shared();
    EXPECT_EQ(&store, &LibraryStore::shared());
    EXPECT_EQ(store.filePath(), QDir(supportFolderPath()).filePath(QStringLiteral("materiel.json")));
}
