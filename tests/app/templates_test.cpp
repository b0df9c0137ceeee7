/*
 * Exercises rack templates at three levels: making a rack from a template, turning a list of
 * templates into JSON and back, and the store that keeps the user's templates in a file beside
 * built-in ones made on demand. The store tests run in a new temporary folder and check what was
 * saved by opening a second TemplateStore on the same path or by comparing the file's raw bytes.
 * Failed loads and failed writes are checked the same way, since the file on disk must survive
 * both. The shared store outlives a single test, so its test hands over a maker before asking for
 * the store.
 */
#include "app/templates.h"
#include "support/writefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace zr;

namespace {

// A small rack with a device, a group and a cable between two ports.
Rack cabledRack() {
    Rack rack;
    rack.name = QStringLiteral("Régie");
    rack.units = 8;
    // The group gets a new identifier at every call, so two racks made here are not equal: a test
    // that compares must keep the one it passed in.
    rack.groups.append(DeviceGroup{QUuid::createUuid(), QStringLiteral("Vidéo"), 0x1E90FF});
    for (const char* name : {"Caméra", "Écran"}) {
        Device d;
        d.name = QString::fromUtf8(name);
        d.spec.model = d.name;
        // One group of one port, so the device's single port is "0.0" (group 0, port 0), which is
        // what both ends of the cable below refer to.
        d.spec.ports = {PortGroup{Signal::sdi, PortDirection::both, 1, QStringLiteral("SDI"), std::nullopt}};
        d.groupID = rack.groups.first().id;
        rack.devices.append(d);
    }
    Cable c;
    c.from = {rack.devices[0].id, QStringLiteral("0.0")};
    c.to = {rack.devices[1].id, QStringLiteral("0.0")};
    c.length = 3;
    rack.cables.append(c);
    return rack;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, which differ from any non-empty content a
    // test expects.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT returns from this helper only, and the calling test goes on; ASSERT also
    // needs the function to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A stand-in for the built-in templates made above this library; counts how often it is asked.
struct FakeBuiltins {
    // A pointer, so that every copy of this functor counts into the caller's one variable.
    int* calls;
    QList<RackTemplate> operator()() const {
        ++*calls;
        // A new identifier at each call: a second call shows up as a changed id as well as in the
        // counter.
        return {RackTemplate{QUuid::createUuid(), QStringLiteral("Intégré"), cabledRack()}};
    }
};

class TemplateStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The ZelvarRack folder does not exist when a test starts. Tests that plant a file create it
    // first; in the others the store has to create it when it writes.
    QString path() const { return QDir(dir.path()).filePath(QStringLiteral("ZelvarRack/modeles.json")); }
};

} // namespace

TEST(RackTemplate, InstantiatedKeepsEverythingButTheRacksIdentity) {
    const RackTemplate t{QUuid::createUuid(), QStringLiteral("Plateau"), cabledRack()};
    const Rack a = t.instantiated();
    const Rack b = t.instantiated();
    EXPECT_NE(a.id, t.rack.id);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, QStringLiteral("Plateau"));
    EXPECT_EQ(a.devices, t.rack.devices); // device identifiers included
    EXPECT_EQ(a.cables, t.rack.cables);
    EXPECT_EQ(a.groups, t.rack.groups);
    EXPECT_EQ(b.devices, a.devices);
    // With the identifier and name put back, the whole racks must be equal, which also covers the
    // fields not compared one by one above.
    Rack same = a;
    same.id = t.rack.id;
    same.name = t.rack.name;
    EXPECT_EQ(same, t.rack);
}

TEST(RackTemplateFile, RoundTripsTheWholeRack) {
    Rack rack = cabledRack();
    // cabledRack() leaves zones and bay depths alone, so they are filled here to take part in the
    // round trip; the second template, a default Rack, covers the nearly empty case.
    rack.zones = QList<SynoptiqueZone>{SynoptiqueZone()};
    rack.bayDepths = QList<double>{450};
    const QList<RackTemplate> templates{{QUuid::createUuid(), QStringLiteral("Un « modèle »"), rack},
                                        {QUuid::createUuid(), QStringLiteral("Deux"), Rack()}};
    const auto bytes = encodeRackTemplates(templates);
    ASSERT_TRUE(bytes) << bytes.error().toStdString();
    EXPECT_FALSE(bytes.value().contains('\n'));
    const auto back = decodeRackTemplates(bytes.value());
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_EQ(back.value(), templates);
    EXPECT_EQ(back.value()[0].rack.cables.size(), 1);
}

TEST(RackTemplateFile, EveryKeyIsRequiredAndTheRackMustRead) {
    const QByteArray complete =
        encodeRackTemplates({{QUuid::createUuid(), QStringLiteral("A"), Rack()}}).value();
    // A well-formed identifier for the rows below, so that each incomplete template lacks just the
    // key its row names.
    const QString id = QStringLiteral("\"id\":\"00000000-0000-0000-0000-0000000000AA\"");
    struct Case {
        const char* name;
        QByteArray json;
        bool ok;
        QString error; // the whole message, or a part of it
    };
    // The messages number templates from 1, so the first element of the array is "modèle 1".
    const Case cases[] = {
        {"complete", complete, true, {}},
        {"empty list", "[]", true, {}},
        {"no id", R"([{"name":"A","rack":{}}])", false,
         QStringLiteral("Fichier illisible : il manque le champ « id » du modèle 1.")},
        {"no name", ("[{" + id + ",\"rack\":{}}]").toUtf8(), false,
         QStringLiteral("Fichier illisible : il manque le champ « name » du modèle 1.")},
        {"no rack", ("[{" + id + ",\"name\":\"A\"}]").toUtf8(), false,
         QStringLiteral("Fichier illisible : il manque le champ « rack » du modèle 1.")},
        {"a rack that cannot be read", ("[{" + id + ",\"name\":\"A\",\"rack\":{\"id\":\"x\"}}]").toUtf8(),
         false, QStringLiteral("du rack du modèle 1")},
        {"not an array", "{}", false, QStringLiteral("Fichier illisible : ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = decodeRackTemplates(c.json);
        EXPECT_EQ(result.ok(), c.ok) << result.error().toStdString();
        EXPECT_TRUE(result.error().contains(c.error)) << result.error().toStdString();
    }
}

TEST_F(TemplateStoreTest, AddKeepsRepeatedNamesAndPersists) {
    TemplateStore store(path());
    int changes = 0;
    QObject::connect(&store, &TemplateStore::changed, [&] { ++changes; });
    const Rack rack = cabledRack();
    store.add(rack, QStringLiteral("Plateau"));
    store.add(rack, QStringLiteral("Plateau"));
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(store.user().size(), 2);
    EXPECT_NE(store.user()[0].id, store.user()[1].id);
    for (const RackTemplate& t : store.user()) {
        EXPECT_EQ(t.name, QStringLiteral("Plateau"));
        EXPECT_EQ(t.rack.name, QStringLiteral("Plateau")); // whatever the rack's own name
        EXPECT_EQ(t.rack.devices, rack.devices);
    }

    // The first store stays alive and keeps its own list in memory, so it still gives the expected
    // identifiers after the second store removes a template.
    TemplateStore reread(path());
    EXPECT_EQ(reread.user(), store.user());
    reread.remove(store.user()[0].id);
    ASSERT_EQ(reread.user().size(), 1);
    EXPECT_EQ(reread.user()[0].id, store.user()[1].id);
    // A third store reads the file again, which shows that the removal was written and not just
    // made in memory.
    EXPECT_EQ(TemplateStore(path()).user(), reread.user());
}

TEST_F(TemplateStoreTest, GoodFileIsRewrittenAtLoad) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QList<RackTemplate> saved{{QUuid::createUuid(), QStringLiteral("A"), cabledRack()}};
    QByteArray indented = encodeRackTemplates(saved).value();
    // Space after a comma means nothing in JSON, so this decodes to the same templates while its
    // bytes differ from the compact form the encoder gives.
    indented.replace(",", ",\n  ");
    put(path(), indented);
    TemplateStore store(path());
    EXPECT_EQ(store.user(), saved);
    // Nothing was added or removed, so the compact bytes can only come from the store's loading.
    EXPECT_EQ(contents(path()), encodeRackTemplates(saved).value());
}

TEST_F(TemplateStoreTest, UnreadableFileIsKeptAsideBeforeTheFirstWrite) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    const QByteArray broken = R"([{"id":"00000000-0000-0000-0000-0000000000AA","name":"A"}])";
    put(path(), broken);
    TemplateStore store(path());
    EXPECT_TRUE(store.user().isEmpty());
    // Loading leaves a file it cannot read untouched; it is the add below that moves it aside.
    EXPECT_EQ(contents(path()), broken);

    store.add(cabledRack(), QStringLiteral("Neuf"));
    const QString folder = QFileInfo(path()).absolutePath();
    const QStringList aside =
        QDir(folder).entryList({QStringLiteral("modeles illisible *.json")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contents(QDir(folder).filePath(aside[0])), broken);
    EXPECT_EQ(TemplateStore(path()).user(), store.user());
}

TEST_F(TemplateStoreTest, RackThatCannotBeWrittenLeavesTheFileAsItWas) {
    TemplateStore store(path());
    store.add(cabledRack(), QStringLiteral("A"));
    const QByteArray before = contents(path());
    Rack bad = cabledRack();
    // JSON has no way to write infinity, so encoding the whole list fails, including template A,
    // which is fine by itself.
    bad.depthMM = std::numeric_limits<double>::infinity();
    store.add(bad, QStringLiteral("B"));
    // The template stays in memory although it could not be saved.
    EXPECT_EQ(store.user().size(), 2);
    EXPECT_EQ(contents(path()), before);
}

TEST_F(TemplateStoreTest, EveryFailurePointLeavesTheFileAsItWas) {
    TemplateStore store(path());
    store.add(cabledRack(), QStringLiteral("Plateau"));
    const QByteArray before = contents(path());
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        {
            zr::writefault::Guard guard(point.fault);
            store.add(cabledRack(), QStringLiteral("Perdu"));
            // A count of zero would mean the fault was never reached, and the checks below would
            // then prove nothing.
            EXPECT_EQ(zr::writefault::calls(), 1);
        }
        EXPECT_EQ(contents(path()), before);
        // The folder must hold the template file alone: no temporary file left by the failed
        // write, and no copy put aside.
        EXPECT_EQ(zr::testsupport::namesIn(QFileInfo(path()).absolutePath()),
                  QStringList{QStringLiteral("modeles.json")});
    }
    // After the guards are gone, one successful add must write everything the store holds in
    // memory, not just the newest template.
    store.add(cabledRack(), QStringLiteral("Enfin"));
    EXPECT_EQ(TemplateStore(path()).user(), store.user());
}

// A template file whose rack holds two devices of one identifier would give racks whose devices
// select and vanish together: it is unreadable, and kept aside before the next write.
TEST_F(TemplateStoreTest, ATemplateWithTwinDevicesIsNotRead) {
    Rack rack = cabledRack();
    // The cable still names the old identifier of the second device, so the error text is checked
    // below to make sure the twins are what is refused.
    rack.devices[1].id = rack.devices[0].id;
    const QByteArray twins =
        encodeRackTemplates({RackTemplate{QUuid::createUuid(), QStringLiteral("T"), rack}}).value();
    QDir().mkpath(QFileInfo(path()).absolutePath());
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(twins);
    }
    const auto decoded = decodeRackTemplates(twins);
    ASSERT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.error().contains(
        QStringLiteral("deux appareils du rack du modèle 1 portent le même identifiant")))
        << decoded.error().toStdString();
    TemplateStore store(path());
    EXPECT_TRUE(store.user().isEmpty());
}

TEST_F(TemplateStoreTest, BuiltinsAreMadeOnceAndNeverWritten) {
    int calls = 0;
    TemplateStore store(path(), FakeBuiltins{&calls});
    EXPECT_EQ(calls, 0); // not before they are asked for
    ASSERT_EQ(store.builtin().size(), 1);
    const QUuid id = store.builtin().first().id;
    // The fake gives a new identifier at each call, so an equal one means the same list was
    // returned again; three requests make one call.
    EXPECT_EQ(store.builtin().first().id, id);
    EXPECT_EQ(calls, 1);

    store.add(cabledRack(), QStringLiteral("Mien"));
    ASSERT_EQ(store.user().size(), 1);
    const auto written = decodeRackTemplates(contents(path()));
    ASSERT_TRUE(written);
    ASSERT_EQ(written.value().size(), 1);
    EXPECT_EQ(written.value()[0].name, QStringLiteral("Mien"));

    EXPECT_TRUE(TemplateStore(path()).builtin().isEmpty()); // without a maker, none
}

TEST(TemplateStoreShared, TakesItsBuiltinsFromStartUp) {
    // The shared store's file is at the default path, not in a temporary folder, so a template
    // added in this test would land there.
    EXPECT_TRUE(TemplateStore::defaultPath().endsWith(QStringLiteral("ZelvarRack/modeles.json")));
    int calls = 0;
    TemplateStore::setSharedBuiltins(FakeBuiltins{&calls});
    TemplateStore& shared = TemplateStore::shared();
    EXPECT_EQ(&shared, &TemplateStore::shared());
    EXPECT_EQ(shared.path(), TemplateStore::defaultPath());
    ASSERT_EQ(shared.builtin().size(), 1);
    EXPECT_EQ(shared.builtin().first().name, QStringLiteral("Intégré"));
    // Given again after the store exists, the new maker is used from then on.
    int later = 0;
    TemplateStore::setSharedBuiltins(FakeBuiltins{&later});
    // Replacing the maker drops the list already made: this request calls the new maker once and
    // leaves the old one's count at 1.
    shared.builtin();
    EXPECT_EQ(later, 1);
    EXPECT_EQ(calls, 1);
}
