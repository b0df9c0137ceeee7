/*
 * Exercises the automatic copies of saved projects: when a copy is made, how it is named, what is
 * pruned, what is listed, and how one is recovered. Each test works in its own temporary folder
 * and passes the time in as a parameter, so no test waits for a clock. Copies sit in one folder
 * per project identifier, and their names begin with a stamp that sorts by date, which the helpers
 * rely on to find the newest. Disk-full cases go through injected write faults, and the settings
 * are read both before and after a round trip through a file.
 */
#include "app/archives.h"

#include "model/coding.h"
#include "support/writefaults.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <thread>

using zr::Archives;

// Readable failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QUuid kProject = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"));
// A fixed time without milliseconds, because stamps stop at seconds and would not read back equal
// otherwise.
const QDateTime kNoon(QDate(2025, 3, 14), QTime(12, 0, 0));

class ArchivesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Not created by the fixture: a copy or put() has to make it, which lets one test put a plain
    // file in its place.
    QString root() const { return m_dir.filePath(QStringLiteral("Archives")); }
    QString projectFolder(const QUuid& id = kProject) const {
        return QDir(root()).filePath(zr::uuidText(id));
    }
    // Reversed name order puts the latest stamp first, so first() is the newest copy and last()
    // the oldest. Folders are left out, other kinds of files are not.
    QStringList files(const QUuid& id = kProject) const {
        QStringList names = QDir(projectFolder(id)).entryList(QDir::Files, QDir::Name | QDir::Reversed);
        return names;
    }
    // True means that a copy was written; false covers both "nothing needed" and a failure.
    bool archive(const QByteArray& bytes, const QDateTime& now, int keep = 30,
                 const QString& name = QStringLiteral("Régie"), const QUuid& id = kProject) {
        return Archives::archive(bytes, id, name, keep, now, root());
    }
    // Writes straight to disk, past the rules of Archives::archive(), so a test can set up names
    // that it would not produce.
    void put(const QString& folder, const QString& name, const QByteArray& bytes = "x") {
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_dir;
};

TEST_F(ArchivesTest, FirstSaveMakesTheProjectFolderAndOneCopy) {
    EXPECT_TRUE(archive("v1", kNoon));
    EXPECT_EQ(files(), QStringList{Archives::fileName(kNoon, QStringLiteral("Régie"))});
    // Spelled out in full so that the name format is pinned by itself, not just compared with
    // fileName().
    EXPECT_EQ(files().first(), QStringLiteral("2025-03-14 12-00-00 \u2014 Régie.zlrack"));
    // The folder is named by the identifier in upper case.
    EXPECT_TRUE(QFileInfo(projectFolder()).fileName().contains(QStringLiteral("0A1B2C3D")));
    QFile f(QDir(projectFolder()).filePath(files().first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("v1"));
}

TEST_F(ArchivesTest, IdenticalBytesNeverMakeACopy) {
    ASSERT_TRUE(archive("same", kNoon));
    // Thirty days later the minimum interval has long passed, so the equal bytes alone hold the
    // copy back.
    EXPECT_FALSE(archive("same", kNoon.addDays(30)));
    EXPECT_EQ(files().size(), 1);
}

TEST_F(ArchivesTest, NewBytesWaitForTheMinimumIntervalAfterTheNewestCopy) {
    struct Case {
        const char* name;
        double seconds;
        bool copied;
    };
    const Case cases[] = {
        {"one minute later", 60, false},           {"just under two minutes", 119.5, false},
        {"exactly two minutes", 120, true},        {"five minutes", 300, true},
        {"newest copy in the future", -30, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new identifier gives each case an empty project folder, so the newest copy is the one
        // made at noon.
        const QUuid id = QUuid::createUuid();
        ASSERT_TRUE(archive("first", kNoon, 30, QStringLiteral("Régie"), id));
        // Whole milliseconds let 119.5 seconds become 119500, half a second short of the limit,
        // while 120000 is accepted. At -30 the newest copy lies ahead of the given time and blocks
        // the new one.
        const QDateTime later = kNoon.addMSecs(qint64(c.seconds * 1000));
        EXPECT_EQ(archive("second " + QByteArray::number(run++), later, 30, QStringLiteral("Régie"), id),
                  c.copied);
        EXPECT_EQ(files(id).size(), c.copied ? 2 : 1);
    }
}

TEST_F(ArchivesTest, ANewestCopyWithoutAStampOnlyChecksTheBytes) {
    // Letters sort after digits, so this name counts as the newest although it has no date to
    // measure an interval from.
    put(projectFolder(), QStringLiteral("zz copie sans date.zlrack"), "old");
    EXPECT_FALSE(archive("old", kNoon)); // same bytes as the newest (greatest) name
    EXPECT_TRUE(archive("new", kNoon));
}

TEST_F(ArchivesTest, PruningKeepsTheNewestCopies) {
    // Copies at 0, 600 and 1200 seconds fill the three places; the steps exceed the two-minute
    // interval. The fourth, at 1800, pushes out the one from noon.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(archive(QByteArray::number(i), kNoon.addSecs(600 * i), 3));
    const QString oldest = files().last();
    ASSERT_TRUE(archive("3", kNoon.addSecs(1800), 3));
    EXPECT_EQ(files().size(), 3);
    EXPECT_FALSE(files().contains(oldest));
    EXPECT_EQ(files().first(), Archives::fileName(kNoon.addSecs(1800), QStringLiteral("Régie")));
    EXPECT_EQ(Archives::list(root()).first().date, kNoon.addSecs(1800));
}

TEST_F(ArchivesTest, AKeptCountBelowTwoKeepsOneCopy) {
    for (int keep : {1, 0, -5}) {
        SCOPED_TRACE(keep);
        const QUuid id = QUuid::createUuid();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(
                archive(QByteArray::number(i), kNoon.addSecs(600 * i), keep, QStringLiteral("R"), id));
        // With 1, 0 or -5 to keep, the copy just made at 1200 seconds is the one that remains.
        EXPECT_EQ(files(id), QStringList{Archives::fileName(kNoon.addSecs(1200), QStringLiteral("R"))});
    }
}

TEST_F(ArchivesTest, OtherFilesInTheProjectFolderAreLeftAlone) {
    // The extension in capitals and the .json name would sort as newest by their 2099 stamp if
    // they were taken for copies.
    put(projectFolder(), QStringLiteral("2099-01-01 00-00-00 \u2014 Futur.ZLRACK"), "caps");
    put(projectFolder(), QStringLiteral("2099-01-01 00-00-00 \u2014 Futur.json"), "json");
    put(projectFolder(), QStringLiteral("notes.txt"), "txt");
    // None of them is taken as the newest copy (one dated in the future would block the copy)...
    EXPECT_TRUE(archive("a", kNoon, 1));
    EXPECT_TRUE(archive("b", kNoon.addSecs(600), 1));
    // ...nor pruned, nor listed.
    EXPECT_EQ(files().size(), 4);
    const QList<Archives::Entry> entries = Archives::list(root());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("Régie"));
}

TEST_F(ArchivesTest, TheNameIsCleanedAndNeverLeavesTheFolder) {
    struct Case {
        const char* name;
        QString given;
        QString cleaned;
    };
    const Case cases[] = {
        {"slash, colon and space", QStringLiteral("A/B: C"), QStringLiteral("A-B- C")},
        {"climbing out", QStringLiteral("../../../etc/passwd"), QStringLiteral("..-..-..-etc-passwd")},
        {"backslash and line breaks", QStringLiteral("a\\b\nc\rd"), QStringLiteral("a-b-c-d")},
        {"accents kept", QStringLiteral("Régie « plateau »"), QStringLiteral("Régie « plateau »")},
        {"NUL and other controls",
         QStringLiteral("a\0b\x01"
                        "c\td\x1f"
                        "e\x7f"),
         QStringLiteral("a-b-c-d-e-")},
        {"dots alone", QStringLiteral(".."), QStringLiteral("..")},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = QUuid::createUuid();
        // The list covers all projects, so each case is dated a minute later than the last to make
        // its copy the first entry.
        const QDateTime now = kNoon.addSecs(60 * run++);
        ASSERT_TRUE(archive("x", now, 30, c.given, id));
        EXPECT_EQ(files(id), QStringList{Archives::stamp(now) + QStringLiteral(" \u2014 ") + c.cleaned +
                                         QStringLiteral(".zlrack")});
        EXPECT_EQ(Archives::list(root()).first().name, c.cleaned);
    }
    // Only the root folder may exist here; a name that climbed out would have left something
    // beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Archives")});
}

TEST_F(ArchivesTest, AFailedWritePrunesNothing) {
    // Two older copies with one to keep: pruning before the write, or after a failed one, would
    // leave a single file.
    put(projectFolder(), Archives::fileName(kNoon, QStringLiteral("R")), "0");
    put(projectFolder(), Archives::fileName(kNoon.addSecs(600), QStringLiteral("R")), "1");
    // A folder where the new copy should go: the write cannot happen.
    const QDateTime now = kNoon.addSecs(1200);
    QDir().mkpath(QDir(projectFolder()).filePath(Archives::fileName(now, QStringLiteral("R"))));
    EXPECT_FALSE(archive("2", now, 1, QStringLiteral("R")));
    // files() skips folders, so the obstacle is not counted.
    EXPECT_EQ(files().size(), 2);
}

TEST_F(ArchivesTest, AnUnwritableRootGivesNoCopyAndSaysWhy) {
    // The root's own path is taken by a file, so no project folder can be made inside it.
    put(m_dir.path(), QStringLiteral("Archives"), "a plain file");
    QString failure;
    EXPECT_FALSE(Archives::archive("x", kProject, QStringLiteral("R"), 30, kNoon, root(), 120.0, &failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Le dossier des copies"))) << failure.toStdString();
    EXPECT_TRUE(Archives::list(root()).isEmpty());
}

// The disk fills up while the copy is written: no copy counts, the older ones all stay (even with
// one to keep), and the reason comes back.
TEST_F(ArchivesTest, EveryFailurePointKeepsTheOlderCopies) {
    const QByteArray older = "older copy";
    put(projectFolder(), Archives::fileName(kNoon, QStringLiteral("R")), older);
    const QStringList before = files();
    int run = 1;
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        QString failure;
        {
            // The guard lives in its own block, so the fault is lifted before the folder is
            // inspected.
            zr::writefault::Guard guard(point.fault);
            // Bytes and time differ at each turn, so neither the equality check nor the interval
            // can be what stops the copy.
            EXPECT_FALSE(Archives::archive("new bytes " + QByteArray::number(run), kProject,
                                           QStringLiteral("R"), 1, kNoon.addSecs(600 * run), root(), 120.0,
                                           &failure));
        }
        ++run;
        EXPECT_TRUE(failure.contains(QStringLiteral("plus de place"))) << failure.toStdString();
        // Comparing all names also shows that no partial or temporary file stays behind.
        EXPECT_EQ(zr::testsupport::namesIn(projectFolder()), before);
        EXPECT_EQ(zr::testsupport::fileBytes(QDir(projectFolder()).filePath(before.first())), older);
    }
    // Nothing needed: no failure either.
    QString failure = QStringLiteral("stale");
    EXPECT_FALSE(Archives::archive(older, kProject, QStringLiteral("R"), 1, kNoon.addDays(1), root(), 120.0,
                                   &failure));
    EXPECT_TRUE(failure.isEmpty());
}

// Names too long for the file system are shortened between two characters, the stamp kept; the
// copy is made in its folder and reads back.
TEST_F(ArchivesTest, ALongNameIsShortenedToFitAndTheCopyIsMade) {
    struct Case {
        const char* name;
        QString given;
        QString kept; // what the shortened name begins with
    };
    QString combining;
    // 300 characters as read, but 600 UTF-16 units and 900 bytes in UTF-8.
    for (int i = 0; i < 300; ++i)
        combining += QStringLiteral("e\u0301"); // e and a combining acute: one character as read
    const Case cases[] = {
        {"300 accented letters", QString(300, QChar(0x00E9)), QString(10, QChar(0x00E9))},
        {"300 combined accents", combining, QStringLiteral("e\u0301e\u0301")},
        {"long with NUL and climbing", QStringLiteral("../..\0") + QString(300, QChar(0x00C9)),
         QStringLiteral("..-..-")},
        {"four-byte characters",
         QString(200, QChar(0xD83C)).replace(QChar(0xD83C), QStringLiteral("\U0001F3AC")),
         QStringLiteral("\U0001F3AC")},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = QUuid::createUuid();
        const QDateTime now = kNoon.addSecs(60 * run++);
        ASSERT_TRUE(archive("bytes", now, 30, c.given, id));
        const QStringList names = files(id);
        ASSERT_EQ(names.size(), 1);
        const QString name = names.first();
        // Of 255 bytes, the stamp takes 19, the spaced dash 5 and the extension 7, leaving 224 for
        // the name: at most 112 letters "é" of two bytes, or 74 combined accents of three.
        EXPECT_LE(name.toUtf8().size(), 255);
        // The lower bound leaves room for a last character that does not fit whole, yet fails if
        // the name is cut much too short.
        EXPECT_GT(name.toUtf8().size(), 240) << "shortened no more than needed";
        EXPECT_TRUE(name.startsWith(Archives::stamp(now) + QStringLiteral(" \u2014 ") + c.kept));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".zlrack")));
        EXPECT_EQ(name, Archives::fileName(now, c.given));
        // Never a character cut in two: what is kept ends where a reader sees a character end.
        const QString prefix = Archives::stamp(now) + QStringLiteral(" \u2014 ");
        // Seven is the length of ".zlrack"; what remains is the shortened name alone.
        const QString middle = name.mid(prefix.size()).chopped(7);
        const QString cleaned = Archives::clean(c.given);
        EXPECT_TRUE(cleaned.startsWith(middle));
        // The finder runs over the whole cleaned name, since the end of the shortened text would
        // count as a boundary wherever it had been cut.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, cleaned);
        finder.setPosition(middle.size());
        EXPECT_TRUE(finder.isAtBoundary());
        EXPECT_EQ(zr::testsupport::fileBytes(QDir(projectFolder(id)).filePath(name)), QByteArray("bytes"));
        const QList<Archives::Entry> listed = Archives::list(root());
        // Searched rather than taken by position, as the list also holds the copies of the earlier
        // cases.
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&](const Archives::Entry& e) { return e.date == now && e.name == middle; }));
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Archives")});
}

TEST_F(ArchivesTest, ListingReadsNamesAndStampsOfEveryProjectNewestFirst) {
    const QString a = QDir(root()).filePath(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000000"));
    const QString b = QDir(root()).filePath(QStringLiteral("BBBBBBBB-0000-4000-8000-000000000000"));
    put(a, QStringLiteral("2025-01-02 03-04-05 \u2014 Régie.zlrack"), "12345");
    put(a, QStringLiteral("2025-01-04 00-00-00 \u2014 Régie.zlrack"));
    put(b, QStringLiteral("2025-01-03 10-00-00 \u2014 Plateau.zlrack"));
    put(b, QStringLiteral("pas une date du tout.zlrack"));
    // Has the shape of a stamp but month 13 and hour 99, so it must be refused for its values.
    put(b, QStringLiteral("2025-13-45 99-99-99 \u2014 Faux.zlrack"));
    put(b, QStringLiteral("2025-01-05 00-00-00.zlrack"));                   // no name
    put(root(), QStringLiteral("2025-01-06 00-00-00 \u2014 Perdu.zlrack")); // not in a project folder

    const QList<Archives::Entry> entries = Archives::list(root());
    QStringList names;
    for (const auto& e : entries)
        names.append(e.name);
    // Newest first across both projects: the nameless copy of 5 January, then those of the 4th,
    // 3rd and 2nd.
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("Régie"), QStringLiteral("Plateau"),
                                  QStringLiteral("Régie")}));
    const Archives::Entry& first = entries.last();
    EXPECT_EQ(first.date, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(first.size, 5);
    EXPECT_EQ(QFileInfo(first.path).fileName(), QStringLiteral("2025-01-02 03-04-05 \u2014 Régie.zlrack"));
    // Only listed copies count: the 5 bytes of "12345" and one byte for each of the other three.
    EXPECT_EQ(Archives::totalSize(root()), 5 + 1 + 1 + 1);
}

TEST_F(ArchivesTest, StampsReadBackOnlyWhenExact) {
    EXPECT_EQ(Archives::stamp(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("2025-01-02 03-04-05"));
    for (const char* text : {"2025-01-02 03-04-05", "1999-12-31 23-59-59"})
        EXPECT_TRUE(Archives::parseStamp(QString::fromLatin1(text)).isValid()) << text;
    // The first text has 19 characters like a true stamp, so a check of the length alone would let
    // it through; 30 February has the right shape but is no date.
    for (const char* text :
         {"2025-1-02 03-04-05x", "2025-01-02 03:04:05", "2025-02-30 00-00-00", "", "2025-01-02"})
        EXPECT_FALSE(Archives::parseStamp(QString::fromLatin1(text)).isValid()) << text;
}

TEST_F(ArchivesTest, StampsAreSafeFromTwoThreads) {
    // The result goes to a flag owned by one thread and read after join(), so the test adds no
    // race of its own.
    auto work = [](int offset, bool* ok) {
        for (int i = 0; i < 2000; ++i) {
            const QDateTime when = kNoon.addSecs(offset + i * 37);
            if (Archives::parseStamp(Archives::stamp(when)) != when) *ok = false;
        }
    };
    bool ok1 = true, ok2 = true;
    // Steps of 37 seconds take the first thread to 73963 seconds, below the second's start at
    // 100000, so a value leaking from one thread to the other shows as a mismatch.
    std::thread t1(work, 0, &ok1), t2(work, 100000, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1 && ok2);
}

TEST_F(ArchivesTest, RecoveringTwiceNeverOverwritesTheFirstRecoveredFile) {
    const QString folder = QDir(root()).filePath(zr::uuidText(kProject));
    put(folder, QStringLiteral("2025-01-02 03-04-05 \u2014 Régie.zlrack"), "archived");
    const Archives::Entry entry = Archives::list(root()).first();
    const QString into = m_dir.filePath(QStringLiteral("Recuperes"));

    const auto first = Archives::recover(entry, into);
    ASSERT_TRUE(first);
    // The date in the name stops at the minute: 03-04-05 becomes "03h04".
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("Régie (récupéré 2 janv. 03h04).zlrack"));
    {
        QFile f(*first); // the user edits and saves the recovered file
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("edited");
    }
    const auto second = Archives::recover(entry, into);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    // The number goes before the extension, and the edited first file keeps its name and content.
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Régie (récupéré 2 janv. 03h04) (2).zlrack"));
    QFile a(*first), b(*second), source(entry.path);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) &&
                source.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("edited"));
    EXPECT_EQ(b.readAll(), QByteArray("archived"));
    EXPECT_EQ(source.readAll(), QByteArray("archived"));
}

TEST_F(ArchivesTest, RecoveringOnAFullDiskGivesNothingAndLeavesNothing) {
    const QString folder = QDir(root()).filePath(zr::uuidText(kProject));
    put(folder, QStringLiteral("2025-01-02 03-04-05 \u2014 Régie.zlrack"), "archived");
    const Archives::Entry entry = Archives::list(root()).first();
    const QString into = m_dir.filePath(QStringLiteral("Recuperes"));
    for (const auto& point : zr::testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        // Declared inside the loop, so no fault is active for the recovery after it, which must
        // then succeed in the same folder.
        zr::writefault::Guard guard(point.fault);
        EXPECT_FALSE(Archives::recover(entry, into));
        EXPECT_TRUE(zr::testsupport::namesIn(into).isEmpty());
    }
    const auto made = Archives::recover(entry, into);
    ASSERT_TRUE(made);
    EXPECT_EQ(zr::testsupport::namesIn(into), QStringList{QFileInfo(*made).fileName()});
    EXPECT_EQ(zr::testsupport::fileBytes(*made), QByteArray("archived"));
}

TEST_F(ArchivesTest, RecoveringAMissingCopyGivesNothing) {
    // Built by hand, because a listing would not return a file that does not exist.
    Archives::Entry gone{m_dir.filePath(QStringLiteral("absent.zlrack")), QStringLiteral("Absent"), kNoon, 0};
    EXPECT_FALSE(Archives::recover(gone, m_dir.filePath(QStringLiteral("Recuperes"))));
}

TEST_F(ArchivesTest, SettingsFallBackToTheirDefaults) {
    struct Case {
        const char* name;
        QVariant enabled;
        QVariant keep;
        bool wantEnabled;
        int wantKeep;
    };
    // An invalid QVariant stands for a key that is not written. A count of 0 is returned as it is,
    // although archiving still keeps one copy; 2.5 and true are not taken as counts and fall back
    // to 30.
    const Case cases[] = {
        {"absent", QVariant(), QVariant(), true, 30},
        {"set", false, 5, false, 5},
        {"set to the other value", true, 0, true, 0},
        {"as text", QStringLiteral("false"), QStringLiteral("12"), false, 12},
        {"other types", 0, 2.5, true, 30},
        {"unreadable text", QStringLiteral("non"), QStringLiteral("beaucoup"), true, 30},
        {"a list", QStringList{QStringLiteral("a")}, true, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One file per case, so no value carries over from the case before.
        const QString path = m_dir.filePath(QStringLiteral("%1.conf").arg(QLatin1String(c.name)));
        {
            QSettings s(path, QSettings::IniFormat);
            if (c.enabled.isValid()) s.setValue(QLatin1String(Archives::kEnabledKey), c.enabled);
            if (c.keep.isValid()) s.setValue(QLatin1String(Archives::kKeepKey), c.keep);
            // Here the values still have the types they were set with, for example a real bool or
            // a double.
            EXPECT_EQ(Archives::enabled(s), c.wantEnabled);
            EXPECT_EQ(Archives::keep(s), c.wantKeep);
        }
        // Read back from the file, where every value has become text.
        QSettings s(path, QSettings::IniFormat);
        EXPECT_EQ(Archives::enabled(s), c.wantEnabled);
        EXPECT_EQ(Archives::keep(s), c.wantKeep);
    }
}

} // namespace
