/*
 * Exercises RackDocument from outside: its default content, reading and encoding of project files,
 * grouping of changes into undo steps, and saving with automatic copies. DocumentTest gives each
 * test a temporary folder, a document, an undo stack and a steady clock that moves only when told.
 * SaveTest adds a private settings file and a wall clock, so the age of a copy and the time
 * between two changes are set separately. Changes go through step(), which advances the steady
 * clock and then calls change(). Both fixtures delete the support folder around each test, because
 * its content would otherwise outlive the temporary folder.
 */
#include "app/document.h"

#include "app/app.h"
#include "app/archives.h"
#include "support/writefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>

using zr::Archives;
using zr::Project;
using zr::Rack;
using zr::RackDocument;

// Makes failed expectations print a QString as readable text. GoogleTest finds it by
// argument-dependent lookup, so it has to stay in the global namespace, where QString lives;
// inside the unnamed namespace below it would not be found.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct FakeClock {
    // Starts at the zero point of the steady clock, so times in the tests are plain sums of the
    // advances made so far.
    std::chrono::steady_clock::time_point now{};
    void advance(std::chrono::milliseconds d) { now += d; }
    // The returned function holds a pointer to this clock and reads `now` at each call, so later
    // advances are seen by a document that already has it. The clock must not be moved or
    // destroyed while the document can still ask for the time.
    RackDocument::SteadyClock function() {
        return [this] { return now; };
    }
};

QString firstRackName(const RackDocument& d) {
    return d.project().racks.first().name;
}

// Builds the mutation handed to change(). The name is captured by value, since the function may
// run after the caller's string is gone; the project must have at least one rack, as first()
// requires.
auto rename(const QString& name) {
    return [name](Project& p) { p.racks.first().name = name; };
}

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Also done before the test, not just in TearDown: a run that crashed would have left its
        // files here, and the tests that count copies expect to start from none.
        QDir(zr::supportFolderPath()).removeRecursively();
        m_document.setClock(m_clock.function());
    }
    void TearDown() override { QDir(zr::supportFolderPath()).removeRecursively(); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Creates or truncates the file and returns its full path, so that a call can sit directly
    // inside open() or a table of cases. A subfolder in `name` must already exist. EXPECT is used
    // because the ASSERT macros only work in functions that return void.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // A file that is missing or cannot be opened gives the same empty result as an empty one, so
    // compare against expected bytes that are not empty.
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A change of the first rack's name after `gap`.
    void step(const QString& title, const QString& name, std::chrono::milliseconds gap = 0ms) {
        // The clock moves before the change, so `gap` is the time between the previous change and
        // this one.
        m_clock.advance(gap);
        m_document.change(&m_undo, title, rename(name));
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    // Members are destroyed in reverse order: the undo stack goes before the document its steps
    // act on, and the document before the clock it reads. Keep this order when adding members.
    RackDocument m_document;
    QUndoStack m_undo;
};

// ---------------------------------------------------------------- new documents and reading

TEST_F(DocumentTest, ANewDocumentHoldsOneDefaultRackAndAnIdentifier) {
    // ASSERT rather than EXPECT, because first() on an empty list is not allowed.
    ASSERT_EQ(m_document.project().racks.size(), 1);
    const Rack& rack = m_document.project().racks.first();
    EXPECT_EQ(rack.name, QStringLiteral("Rack vidéo"));
    EXPECT_EQ(rack.units, 12);
    EXPECT_EQ(rack.bays, 1);
    EXPECT_EQ(rack.depthMM, 600);
    EXPECT_TRUE(m_document.project().uid.has_value());
    EXPECT_FALSE(m_document.openWarning());
    EXPECT_FALSE(m_document.lastChange());
    // Two new documents must not share an identifier, so it cannot be a fixed default value.
    EXPECT_NE(RackDocument().project().uid, m_document.project().uid);
}

TEST_F(DocumentTest, UnreadableFilesFailTheOpenAndWriteNothing) {
    // A valid encoding, cut in half below to get a file that starts as a proper project and stops
    // in the middle.
    QByteArray good = RackDocument::encode(m_document.project()).value();
    struct Case {
        const char* name;
        QString file;
        const char* reason; // a part of the French sentence
    };
    // A folder that carries the project extension, to show that the name alone is not enough for
    // open() to accept it.
    QDir().mkpath(path(QStringLiteral("dossier.zlrack")));
    QFile big(path(QStringLiteral("enorme.zlrack")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(300ll * 1024 * 1024)); // sparse
    big.close();
    const Case cases[] = {
        {"empty file", write(QStringLiteral("vide.zlrack"), ""), "Fichier illisible"},
        {"not JSON", write(QStringLiteral("texte.zlrack"), "bonjour"), "Fichier illisible"},
        {"truncated", write(QStringLiteral("coupe.zlrack"), good.left(good.size() / 2)), "Fichier illisible"},
        {"JSON array", write(QStringLiteral("liste.zlrack"), "[1,2]"), "objet JSON"},
        {"wrong type", write(QStringLiteral("type.zlrack"), R"({"racks": [{"name": 3}]})"),
         "Fichier illisible"},
        {"hostile number", write(QStringLiteral("u.zlrack"), R"({"racks": [{"units": 1e300}]})"),
         "Fichier illisible"},
        {"a folder", path(QStringLiteral("dossier.zlrack")), "dossier"},
        {"missing", path(QStringLiteral("absent.zlrack")), "n'existe pas"},
        {"huge", path(QStringLiteral("enorme.zlrack")), "trop gros"},
    };
    // Listed after the table above has created its files, so that any difference at the end comes
    // from the calls to open().
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // A failed open returns null and fills `error`; a successful one hands the caller a
        // document to delete, which is why other tests put the result in a unique_ptr.
        RackDocument* d = RackDocument::open(c.file, &error);
        EXPECT_EQ(d, nullptr);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The listing compares names only, so the bytes of one damaged file are checked as well: a
    // failed open must not rewrite or repair it.
    EXPECT_EQ(contents(path(QStringLiteral("coupe.zlrack"))), good.left(good.size() / 2));
}

TEST_F(DocumentTest, AFileWithoutReadPermissionFails) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    const QString file = write(QStringLiteral("prive.zlrack"), "{}");
    // Replaces the whole set of permissions, leaving the owner write access only; the file exists
    // and has content, but opening it for reading is refused.
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    EXPECT_FALSE(RackDocument::read(file));
    EXPECT_TRUE(RackDocument::read(file).error().contains(QStringLiteral("autorisée")));
}

TEST_F(DocumentTest, ReadingFillsInTheDefaultsAndTheWarning) {
    struct Case {
        const char* name;
        QByteArray json;
        bool warned;
    };
    // Format 3 is the last one read without a warning and 4 the first that gives one. A file with
    // no format number gives none either.
    const Case cases[] = {
        {"only an empty rack list", R"({"racks": []})", false},
        {"format 3", R"({"formatVersion": 3, "racks": []})", false},
        {"format 4", R"({"formatVersion": 4, "racks": []})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        std::unique_ptr<RackDocument> d(
            RackDocument::open(write(QStringLiteral("f.zlrack"), c.json), &error));
        ASSERT_TRUE(d) << error.toStdString();
        // The file lists no racks, yet the opened project has one: reading replaces an empty list
        // with the default rack, so code that uses the first rack can rely on it.
        ASSERT_EQ(d->project().racks.size(), 1);
        EXPECT_EQ(firstRackName(*d), QStringLiteral("Rack vidéo"));
        EXPECT_TRUE(d->project().uid.has_value());
        EXPECT_EQ(d->openWarning().has_value(), c.warned);
        // Taken once, then gone.
        EXPECT_EQ(d->takeOpenWarning().has_value(), c.warned);
        // openWarning() only looks, while takeOpenWarning() also clears, so the user is not told
        // the same thing twice.
        EXPECT_FALSE(d->takeOpenWarning());
    }
}

TEST_F(DocumentTest, AFileKeepsItsIdentifierAndRacks) {
    Project p;
    p.uid = QUuid::createUuid();
    p.racks.first().name = QStringLiteral("Régie");
    // A default Project already holds one rack, so this makes two and checks that the whole list
    // survives, not just its first entry.
    p.racks.append(Rack());
    const QString file = write(QStringLiteral("p.zlrack"), RackDocument::encode(p).value());
    const auto read = RackDocument::read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->uid, p.uid);
    EXPECT_EQ(read->racks, p.racks);
}

TEST_F(DocumentTest, AFileReadAheadOpensAsTheSameFileReadThenAndOnlyOnce) {
    Project p;
    p.racks.first().name = QStringLiteral("Avant");
    const QByteArray before = RackDocument::encode(p).value();
    p.racks.first().name = QStringLiteral("Après");
    const QByteArray after = RackDocument::encode(p).value();
    QDir(m_dir.path()).mkdir(QStringLiteral("dossier"));
    struct Case {
        const char* name;
        QString file;
    };
    // The failing cases matter as much as the good one: an early read that fails has to give the
    // same error text as a direct open.
    const QList<Case> cases{
        {"a project", write(QStringLiteral("bon.zlrack"), before)},
        {"a damaged file", write(QStringLiteral("abîmé.zlrack"), R"({"racks": [{"name": "incomplet"}]})")},
        {"an empty file", write(QStringLiteral("vide.zlrack"), "")},
        {"a folder", path(QStringLiteral("dossier"))},
        {"no file", path(QStringLiteral("absent.zlrack"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString plainError, aheadError;
        std::unique_ptr<RackDocument> plain(RackDocument::open(c.file, &plainError));
        RackDocument::readAhead(c.file);
        std::unique_ptr<RackDocument> ahead(RackDocument::open(c.file, &aheadError));
        // Has to stop the test on a mismatch, since `ahead` is dereferenced below whenever `plain`
        // is set.
        ASSERT_EQ(bool(ahead), bool(plain));
        EXPECT_EQ(aheadError, plainError);
        if (plain) {
            EXPECT_EQ(ahead->project().racks, plain->project().racks);
        }
    }
    // Taken by the first open: the next one reads the file as it is then.
    const QString file = cases.first().file;
    // The file is replaced only after the first open. Until then it holds "Avant" whenever the
    // early read takes place, so the result does not depend on timing.
    RackDocument::readAhead(file);
    QString error;
    std::unique_ptr<RackDocument> first(RackDocument::open(file, &error));
    ASSERT_TRUE(first);
    EXPECT_EQ(firstRackName(*first), QStringLiteral("Avant"));
    write(QStringLiteral("bon.zlrack"), after);
    // No new readAhead() came before this call, so finding "Après" shows that the first open used
    // up the early result instead of leaving it for later opens.
    std::unique_ptr<RackDocument> second(RackDocument::open(file, &error));
    ASSERT_TRUE(second);
    EXPECT_EQ(firstRackName(*second), QStringLiteral("Après"));
    // A read dropped, even one over long before, is never used.
    write(QStringLiteral("bon.zlrack"), before);
    RackDocument::readAhead(file);
    // Waiting first makes sure the read has finished and holds "Avant" when it is dropped. Without
    // it the test could end up dropping a read still in progress, or one that sees the new bytes.
    RackDocument::waitForReadsAhead();
    RackDocument::dropReadAhead();
    write(QStringLiteral("bon.zlrack"), after);
    std::unique_ptr<RackDocument> third(RackDocument::open(file, &error));
    ASSERT_TRUE(third);
    EXPECT_EQ(firstRackName(*third), QStringLiteral("Après"));
}

TEST_F(DocumentTest, TheNewerFormatWarningNamesBothFormats) {
    EXPECT_FALSE(RackDocument::warning(std::nullopt));
    EXPECT_FALSE(RackDocument::warning(3));
    EXPECT_EQ(
        RackDocument::warning(4).value(),
        QStringLiteral("Ce projet a été enregistré par une version plus récente de Zelvar - Rack (format 4, "
                       "cette version lit le format 3). Certaines données peuvent ne pas s'afficher, et "
                       "les enregistrer ici les perdrait. Faites une copie du fichier avant de continuer."));
    // A second number, with two digits, shows that the format is inserted in the sentence and not
    // part of a fixed text.
    EXPECT_TRUE(RackDocument::warning(12)->contains(QStringLiteral("(format 12, cette")));
}

TEST_F(DocumentTest, EncodingWritesFormatThreeIndentedAndSortedWithoutTouchingTheProject) {
    // The error pointer may be null when the caller does not want the text.
    std::unique_ptr<RackDocument> d(RackDocument::open(
        write(QStringLiteral("f.zlrack"), R"({"formatVersion": 7, "racks": []})"), nullptr));
    ASSERT_TRUE(d);
    const QByteArray bytes = RackDocument::encode(d->project()).value();
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object().value(QStringLiteral("formatVersion")).toInt(), 3);
    EXPECT_TRUE(bytes.contains("\n  \"formatVersion\": 3"));
    // Keys in sorted order give the same bytes for the same project, which the exact comparisons
    // of saved files further down depend on.
    EXPECT_LT(bytes.indexOf("\"formatVersion\""), bytes.indexOf("\"racks\""));
    EXPECT_LT(bytes.indexOf("\"racks\""), bytes.indexOf("\"uid\""));
    // Only the written bytes say 3; the project in memory keeps the 7 it was read with.
    EXPECT_EQ(d->project().formatVersion, 7);
}

TEST_F(DocumentTest, CopiesAreNamedAfterTheEventOrTheFirstRack) {
    struct Case {
        const char* name;
        std::optional<QString> event;
        QList<QString> racks;
        QString expected;
    };
    // An event name that is not empty wins, then the first rack's name. "Projet" is used only when
    // there is no rack at all: a first rack with an empty name still gives an empty result.
    const Case cases[] = {
        {"event", QStringLiteral("Festival"), {QStringLiteral("Régie")}, QStringLiteral("Festival")},
        {"empty event", QString(), {QStringLiteral("Régie")}, QStringLiteral("Régie")},
        {"no information",
         std::nullopt,
         {QStringLiteral("Plateau"), QStringLiteral("B")},
         QStringLiteral("Plateau")},
        {"empty first rack name", std::nullopt, {QString()}, QString()},
        {"nothing", QString(), {}, QStringLiteral("Projet")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        // A default Project comes with one rack, which would hide the case without any.
        p.racks.clear();
        for (const QString& n : c.racks) {
            Rack r;
            r.name = n;
            p.racks.append(r);
        }
        // Left unset when the case has no event, so that missing information and an empty event
        // name are tested as two different inputs.
        if (c.event) p.info = zr::ProjectInfo{*c.event, {}, {}, {}};
        EXPECT_EQ(RackDocument::copyName(p), c.expected);
    }
}

// ---------------------------------------------------------------- changes and undo

TEST_F(DocumentTest, ChangeUndoAndRedoCarryTheTitle) {
    QSignalSpy changed(&m_document, &RackDocument::changed);
    step(QStringLiteral("Renommer le rack"), QStringLiteral("Régie"));
    // QUndoStack runs a command's redo() when it is pushed, so a count of one shows that the
    // change is announced once and not again by the push.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("Régie"));
    EXPECT_EQ(m_undo.count(), 1);
    EXPECT_EQ(m_undo.undoText(), QStringLiteral("Renommer le rack"));
    m_undo.undo();
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("Rack vidéo"));
    EXPECT_EQ(m_undo.redoText(), QStringLiteral("Renommer le rack"));
    m_undo.redo();
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("Régie"));
    // One signal each for the change, the undo and the redo.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(m_document.lastChange()->name, QStringLiteral("Renommer le rack"));
}

TEST_F(DocumentTest, QuickRepeatsOfContinuousChangesShareOneStep) {
    struct Change {
        QString title;
        std::chrono::milliseconds gap;
    };
    struct Case {
        const char* name;
        QList<Change> changes;
        int steps;
    };
    const QString opacity = QStringLiteral("Opacité de la zone");
    // Two changes share a step when they have the same title, that title is one of the continuous
    // ones, and less than a second separates them: 999 ms joins, 1000 ms does not. The second is
    // counted from the latest change, not the first. The five text changes cover 4 × 600 = 2400 ms
    // and still make one step. Titles are compared exactly, so rewording one, even its apostrophe,
    // can stop its changes from being grouped.
    const Case cases[] = {
        {"two opacity changes half a second apart", {{opacity, 0ms}, {opacity, 500ms}}, 1},
        {"a name that is not continuous",
         {{QStringLiteral("Déplacer"), 0ms}, {QStringLiteral("Déplacer"), 500ms}},
         2},
        {"two different names", {{opacity, 0ms}, {QStringLiteral("Couleur de la zone"), 500ms}}, 2},
        {"exactly one second apart",
         {{QStringLiteral("Infos du projet"), 0ms}, {QStringLiteral("Infos du projet"), 1000ms}},
         2},
        {"five text changes 0.6 s apart",
         {{QStringLiteral("Texte de la zone"), 0ms},
          {QStringLiteral("Texte de la zone"), 600ms},
          {QStringLiteral("Texte de la zone"), 600ms},
          {QStringLiteral("Texte de la zone"), 600ms},
          {QStringLiteral("Texte de la zone"), 600ms}},
         1},
        {"the note, with its plain apostrophe",
         {{QStringLiteral("Note de l'appareil"), 0ms}, {QStringLiteral("Note de l'appareil"), 999ms}},
         1},
        {"a typographic apostrophe is another name",
         {{QStringLiteral("Note de l\u2019appareil"), 0ms},
          {QStringLiteral("Note de l\u2019appareil"), 100ms}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document, stack and clock for each case, so a change from one case cannot be
        // joined by the next.
        RackDocument d;
        QUndoStack undo;
        FakeClock clock;
        d.setClock(clock.function());
        int n = 0;
        for (const Change& ch : c.changes) {
            clock.advance(ch.gap);
            // Each change gets its own name, R1, R2 and so on, so the checks below can tell the
            // latest state from one in between.
            d.change(&undo, ch.title, rename(QStringLiteral("R%1").arg(++n)));
        }
        EXPECT_EQ(undo.count(), c.steps);
        // One undo per step takes everything back; redoing them all gives the latest state.
        for (int i = 0; i < c.steps; ++i)
            undo.undo();
        EXPECT_EQ(firstRackName(d), QStringLiteral("Rack vidéo"));
        for (int i = 0; i < c.steps; ++i)
            undo.redo();
        EXPECT_EQ(firstRackName(d), QStringLiteral("R%1").arg(n));
    }
}

TEST_F(DocumentTest, AContinuousChangeAfterAnUndoIsItsOwnStep) {
    const QString zone = QStringLiteral("Couleur de la zone");
    step(zone, QStringLiteral("A"));
    step(QStringLiteral("Déplacer"), QStringLiteral("B"), 100ms);
    step(zone, QStringLiteral("C"), 100ms);
    m_undo.undo();                          // back to B
    // The changes come at 0, 100 and 200 ms and this one at 500 ms. Its title and timing match the
    // change to C, but that step has been undone, so joining it would be wrong. The stack ends
    // with A, B and D.
    step(zone, QStringLiteral("D"), 300ms); // less than a second after the change to C
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("D"));
    EXPECT_EQ(m_undo.count(), 3);
    EXPECT_FALSE(m_undo.canRedo()); // the redo of C is gone, not lying in wait to overwrite D
    m_undo.undo();
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("B"));
    m_undo.redo();
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("D"));
}

TEST_F(DocumentTest, AContinuousChangeAfterAnUndoAndRedoIsItsOwnStep) {
    const QString zone = QStringLiteral("Marge de la zone");
    step(zone, QStringLiteral("A"));
    m_undo.undo();
    m_undo.redo();
    // After the undo and redo the stack looks as it did before, and only 200 ms have passed, yet
    // the change must not join: stepping through the history ends the grouping.
    step(zone, QStringLiteral("B"), 200ms);
    EXPECT_EQ(m_undo.count(), 2);
    m_undo.undo();
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("A"));
}

TEST_F(DocumentTest, AContinuousChangeAfterASaveIsItsOwnStep) {
    const QString info = QStringLiteral("Infos du projet");
    step(info, QStringLiteral("A"));
    m_undo.setClean(); // saved here
    // If this joined the saved step, one undo would jump from B to the state before A, and no
    // position in the stack would match the file on disk any more.
    step(info, QStringLiteral("B"), 200ms);
    EXPECT_FALSE(m_undo.isClean());
    m_undo.undo();
    EXPECT_TRUE(m_undo.isClean());
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("A"));
}

TEST_F(DocumentTest, WithoutAnUndoStackTheChangeIsMadeAndTimed) {
    QSignalSpy changed(&m_document, &RackDocument::changed);
    // Moves away from zero so that the recorded time can be told from a default one.
    m_clock.advance(5s);
    m_document.change(nullptr, QStringLiteral("Infos du projet"), rename(QStringLiteral("X")));
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("X"));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(m_document.lastChange());
    EXPECT_EQ(m_document.lastChange()->name, QStringLiteral("Infos du projet"));
    EXPECT_EQ(m_document.lastChange()->at, m_clock.now);
    // A stack given afterwards never joins a change it did not record.
    step(QStringLiteral("Infos du projet"), QStringLiteral("Y"), 100ms);
    EXPECT_EQ(m_undo.count(), 1);
    m_undo.undo();
    EXPECT_EQ(firstRackName(m_document), QStringLiteral("X"));
}

TEST_F(DocumentTest, AMutationThatChangesNothingStillMakesAStep) {
    // The project is not compared before and after: each call to change() with a stack adds a
    // step, so callers that want none must not call it.
    m_document.change(&m_undo, QStringLiteral("Rien"), [](Project&) {});
    EXPECT_EQ(m_undo.count(), 1);
}

// ---------------------------------------------------------------- saving

class SaveTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // An INI file in the temporary folder keeps the user's own settings out of the test and
        // starts without any key, so the default copy rules apply until a test sets others.
        m_settings = std::make_unique<QSettings>(path(QStringLiteral("settings.conf")), QSettings::IniFormat);
        // Reads m_now at each save, so a test moves the time by assigning to it. This clock has no
        // effect on the grouping of changes, which uses m_clock.
        m_document.setWallClock([this] { return m_now; });
    }
    int copies() const { return int(Archives::list().size()); }

    std::unique_ptr<QSettings> m_settings;
    QDateTime m_now{QDate(2025, 5, 1), QTime(10, 0)};
};

TEST_F(SaveTest, SavingWritesAFileThatReadsBack) {
    step(QStringLiteral("Renommer"), QStringLiteral("Régie"));
    const QString file = path(QStringLiteral("régie.zlrack"));
    // save() returns the error text, or nothing on success, so EXPECT_FALSE here means that the
    // save worked.
    EXPECT_FALSE(m_document.save(file, *m_settings));
    const auto read = RackDocument::read(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->racks, m_document.project().racks);
    EXPECT_EQ(read->formatVersion, 3);
    EXPECT_EQ(contents(file), RackDocument::encode(m_document.project()).value());
}

TEST_F(SaveTest, SavesMakeAutomaticCopiesByTheIntervalAndBytesRules) {
    const QString file = path(QStringLiteral("p.zlrack"));
    ASSERT_FALSE(m_document.save(file, *m_settings)); // a new document: its first save already copies
    EXPECT_EQ(copies(), 1);
    step(QStringLiteral("Renommer"), QStringLiteral("A"));
    m_now = m_now.addSecs(60);
    ASSERT_FALSE(m_document.save(file, *m_settings)); // within 120 s
    EXPECT_EQ(copies(), 1);
    m_now = m_now.addSecs(600);
    // The first copy dates from 10:00 and it is now 10:11, so the interval has passed. The file on
    // disk already holds these bytes from the save at 10:01, and a copy is still made: what counts
    // is the last copy, not the last save.
    ASSERT_FALSE(m_document.save(file, *m_settings)); // new bytes, long enough after
    EXPECT_EQ(copies(), 2);
    m_now = m_now.addSecs(600);
    ASSERT_FALSE(m_document.save(file, *m_settings)); // identical bytes
    EXPECT_EQ(copies(), 2);
    // The list starts with the newest copy, and a copy takes the name of the first rack when the
    // project has no event.
    EXPECT_EQ(Archives::list().first().name, QStringLiteral("A"));
}

TEST_F(SaveTest, CopiesArePrunedToTheSettingAndCanBeTurnedOff) {
    m_settings->setValue(QLatin1String(Archives::kKeepKey), 2);
    const QString file = path(QStringLiteral("p.zlrack"));
    for (int i = 0; i < 4; ++i) {
        step(QStringLiteral("Renommer"), QStringLiteral("R%1").arg(i));
        // 300 seconds is more than the interval between copies, so each of the four saves makes
        // one: R0 to R3, of which the two newest stay.
        m_now = m_now.addSecs(300);
        ASSERT_FALSE(m_document.save(file, *m_settings));
    }
    ASSERT_EQ(copies(), 2);
    EXPECT_EQ(Archives::list().first().name, QStringLiteral("R3"));
    EXPECT_EQ(Archives::list().last().name, QStringLiteral("R2"));

    m_settings->setValue(QLatin1String(Archives::kEnabledKey), false);
    step(QStringLiteral("Renommer"), QStringLiteral("R4"));
    m_now = m_now.addSecs(300);
    ASSERT_FALSE(m_document.save(file, *m_settings));
    // Turning copies off stops new ones but does not delete those already there.
    EXPECT_EQ(copies(), 2);
}

TEST_F(SaveTest, AFailedSaveLeavesThePreviousFileWhole) {
    const QString file = write(QStringLiteral("p.zlrack"), "previous");
    QDir().mkpath(path(QStringLiteral("dossier.zlrack")));
    write(QStringLiteral("plain"), "x");
    struct Case {
        const char* name;
        QString target;
        const char* reason;
    };
    const Case cases[] = {
        {"the target is a folder", path(QStringLiteral("dossier.zlrack")), "est un dossier"},
        {"a missing folder", path(QStringLiteral("absent/p.zlrack")), "n'existe pas"},
        {"a file in place of the folder", path(QStringLiteral("plain/p.zlrack")), "n'existe pas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = m_document.save(c.target, *m_settings);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->contains(QString::fromUtf8(c.reason))) << error->toStdString();
    }
    // A number that cannot be written fails before anything is written: no copy either.
    m_document.change(&m_undo, QStringLiteral("Profondeur"),
                      [](Project& p) { p.racks.first().depthMM = NAN; });
    // JSON has no way to write NaN, so encoding the project fails and the save stops with the old
    // file in place.
    const auto error = m_document.save(file, *m_settings);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(QStringLiteral("Enregistrement impossible")));
    EXPECT_EQ(contents(file), QByteArray("previous"));
    // No temporary file left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("p.zlrack*")}, QDir::Files),
              QStringList{QStringLiteral("p.zlrack")});
}

TEST_F(SaveTest, AReadOnlyFolderRefusesTheSave) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not apply to root";
    const QString folder = path(QStringLiteral("ro"));
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QStringLiteral("p.zlrack"));
    write(QStringLiteral("ro/p.zlrack"), "previous");
    // The folder can be listed and entered, but no file can be created in it. The project file
    // itself keeps its own permissions, so the refusal comes from the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // EXPECT, not ASSERT: the next line has to run even if this fails, or the temporary folder
    // could not be removed.
    EXPECT_TRUE(m_document.save(file, *m_settings));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(contents(file), QByteArray("previous"));
}

// The disk fills up at each point of the project's write: the previous file is byte for byte as it
// was, the save says why in French, the copy fails the same way and says so too, and no older copy
// is pruned.
TEST_F(SaveTest, EveryFailurePointKeepsTheFileAndEveryCopy) {
    using zr::testsupport::fileBytes;
    // The strictest setting: with room for a single copy, pruning before the new copy is safely
    // written would leave none.
    m_settings->setValue(QLatin1String(Archives::kKeepKey), 1);
    const QString file = path(QStringLiteral("p.zlrack"));
    int round = 0;
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        // Each round begins with a save that works, which renews both the file and the only copy
        // before the fault is set.
        step(QStringLiteral("Renommer"), QStringLiteral("Bon %1").arg(round++));
        m_now = m_now.addSecs(600);
        ASSERT_FALSE(m_document.save(file, *m_settings));
        const QByteArray previous = fileBytes(file);
        const QList<Archives::Entry> copiesBefore = Archives::list();
        ASSERT_EQ(copiesBefore.size(), 1);
        const QByteArray copyBytes = fileBytes(copiesBefore.first().path);
        const QStringList namesBefore = zr::testsupport::namesIn(m_dir.path());

        step(QStringLiteral("Renommer"), QStringLiteral("Perdu %1").arg(round));
        // New bytes and enough time make a copy due, so the failing save below reaches the copy
        // step too.
        m_now = m_now.addSecs(600);
        {
            // The fault lasts as long as this guard. The block ends before the checks, so they
            // read the disk under normal conditions.
            zr::writefault::Guard guard(point.fault);
            const std::optional<QString> error = m_document.save(file, *m_settings);
            ASSERT_TRUE(error) << "the save claimed success";
            EXPECT_TRUE(zr::testsupport::saysNoSpace(*error)) << error->toStdString();
            // The copy is attempted even though the project's own write failed, and its error is
            // kept apart from the one save() returned.
            ASSERT_TRUE(m_document.copyWarning());
            EXPECT_TRUE(m_document.copyWarning()->contains(QStringLiteral("plus de place")));
        }
        EXPECT_EQ(fileBytes(file), previous);
        EXPECT_EQ(zr::testsupport::namesIn(m_dir.path()), namesBefore);
        EXPECT_EQ(Archives::list(), copiesBefore);
        EXPECT_EQ(fileBytes(copiesBefore.first().path), copyBytes);
    }
}

TEST_F(SaveTest, ASaveWhoseCopyFailsSucceedsAndSaysTheCopyFailed) {
    const QString file = path(QStringLiteral("p.zlrack"));
    ASSERT_FALSE(m_document.save(file, *m_settings));
    EXPECT_FALSE(m_document.copyWarning());
    const QList<Archives::Entry> before = Archives::list();
    step(QStringLiteral("Renommer"), QStringLiteral("Nouveau"));
    m_now = m_now.addSecs(600);
    zr::writefault::Fault copyFails{zr::writefault::At::Write, 10};
    copyFails.sparedCalls = 1; // the project's own write goes through
    {
        zr::writefault::Guard guard(copyFails);
        EXPECT_EQ(m_document.save(file, *m_settings), std::nullopt);
        // One write for the project, which is spared, and one for the copy, which fails. A
        // different count would mean the fault hit something else than the copy.
        EXPECT_EQ(zr::writefault::calls(), 2);
    }
    EXPECT_EQ(contents(file), RackDocument::encode(m_document.project()).value());
    ASSERT_TRUE(m_document.copyWarning());
    EXPECT_TRUE(m_document.copyWarning()->contains(QStringLiteral("plus de place")))
        << m_document.copyWarning()->toStdString();
    EXPECT_EQ(Archives::list(), before);
    // The next save that copies clears the warning.
    m_now = m_now.addSecs(600);
    EXPECT_EQ(m_document.save(file, *m_settings), std::nullopt);
    EXPECT_FALSE(m_document.copyWarning());
    // The project has not changed since the failed copy, and one is still made: a failed attempt
    // does not count as the last copy.
    EXPECT_EQ(Archives::list().size(), before.size() + 1);
}

TEST_F(DocumentTest, ReadingChecksTheSizeFirstAndAcceptsAByteOrderMark) {
    const QString big = path(QStringLiteral("gros.zlrack"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(64ll * 1024 * 1024 + 1)); // sparse: nothing is written
    }
    const auto refused = RackDocument::read(big);
    ASSERT_FALSE(refused);
    // The file holds only zeros, so parsing it would give the message for unreadable content.
    // Getting the one about size shows that the size is checked first.
    EXPECT_TRUE(
        refused.error().startsWith(QStringLiteral("Le fichier est bien trop gros pour être un projet")))
        << refused.error().toStdString();

    const QByteArray project = RackDocument::encode(m_document.project()).value();
    // The three bytes are the UTF-8 byte order mark, which some editors put in front of a text
    // file; the project behind it must read as if they were not there.
    const auto marked = RackDocument::read(write(QStringLiteral("marque.zlrack"), "\xEF\xBB\xBF" + project));
    ASSERT_TRUE(marked) << marked.error().toStdString();
    EXPECT_EQ(marked->racks, m_document.project().racks);
}

} // namespace
