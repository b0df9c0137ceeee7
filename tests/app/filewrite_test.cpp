#include "app/filewrite.h"

#include "support/writefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace zr;
using zr::testsupport::failurePoints;
using zr::testsupport::fileBytes;
using zr::testsupport::namesIn;
using zr::testsupport::saysNoSpace;

// Readable failure messages.
[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class FileWriteTest : public ::testing::Test {
protected:
    void TearDown() override { writefault::reset(); }
    QString path(const QString& name = QStringLiteral("projet.zlrack")) const { return dir.filePath(name); }
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir dir;
};

QByteArray pattern(qsizetype size, char seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 23);
    return bytes;
}

TEST_F(FileWriteTest, WritesANewFileAndReplacesAnOldOneWhole) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"small", "{\"racks\":[]}"},
        {"empty", ""},
        {"several chunks", pattern(3 * 1024 * 1024 + 17, 'a')},
        {"shorter again", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writeFileSafely(path(), c.bytes), std::nullopt);
        EXPECT_EQ(fileBytes(path()), c.bytes);
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("projet.zlrack")});
    }
}

// The disk fails at each point, over an old file and where there was none: the old file is byte for
// byte as it was (or still absent), no temporary file is left, and the sentence says so in French.
TEST_F(FileWriteTest, EveryFailurePointLeavesTheOldFileWhole) {
    const QByteArray old = pattern(20000, 'A');
    const QByteArray next = pattern(30001, 'k');
    for (const auto& point : failurePoints()) {
        SCOPED_TRACE(point.name);
        put(QStringLiteral("projet.zlrack"), old);
        {
            writefault::Guard guard(point.fault);
            const std::optional<QString> sentence = writeFileSafely(path(), next);
            ASSERT_TRUE(sentence);
            EXPECT_TRUE(saysNoSpace(*sentence)) << sentence->toStdString();
            EXPECT_TRUE(sentence->contains(QStringLiteral("« projet.zlrack »")));
        }
        EXPECT_EQ(fileBytes(path()), old);
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("projet.zlrack")});

        const QString fresh = path(QStringLiteral("nouveau.zlrack"));
        {
            writefault::Guard guard(point.fault);
            const std::optional<QString> sentence = writeFileSafely(fresh, next);
            ASSERT_TRUE(sentence);
            EXPECT_TRUE(sentence->contains(QStringLiteral("plus de place")));
            EXPECT_FALSE(sentence->contains(QStringLiteral("intact"))) << "there was no file before";
        }
        EXPECT_FALSE(QFileInfo::exists(fresh));
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("projet.zlrack")});
    }
}

TEST_F(FileWriteTest, TheSeamSparesTheCallsItIsToldTo) {
    writefault::Fault fault{writefault::At::Write, 0};
    fault.sparedCalls = 2;
    writefault::Guard guard(fault);
    EXPECT_FALSE(writeFileSafely(path(QStringLiteral("a")), "1"));
    EXPECT_FALSE(writeFileSafely(path(QStringLiteral("b")), "2"));
    EXPECT_TRUE(writeFileSafely(path(QStringLiteral("c")), "3"));
    EXPECT_TRUE(writeFileSafely(path(QStringLiteral("d")), "4"));
    EXPECT_EQ(writefault::calls(), 4);
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(FileWriteSentence, SaysWhatHappenedInFrenchWithoutSystemText) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("plan.zlrack"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        int error;
        const char* says;
    };
    const Case cases[] = {
        {ENOSPC, "Il n'y a plus de place sur le disque pour écrire « plan.zlrack ». Le fichier précédent est "
                 "intact."},
        {EDQUOT, "plus de place"},
        {EACCES, "Vous n'avez pas le droit d'écrire « plan.zlrack » dans le dossier"},
        {EPERM, "pas le droit"},
        {EROFS, "est en lecture seule"},
        {ENOENT, "n'existe pas"},
        {ENAMETOOLONG, "Le nom « plan.zlrack » est trop long pour le disque."},
        {EFBIG, "est trop grand pour le disque"},
        {EIO, "Le disque a signalé une erreur en écrivant « plan.zlrack »."},
        {EBUSY, "L'écriture de « plan.zlrack » sur le disque a échoué. Le fichier précédent est intact."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const QString sentence = writeErrorSentence(c.error, existing);
        EXPECT_TRUE(sentence.contains(QString::fromUtf8(c.says))) << sentence.toStdString();
        EXPECT_TRUE(sentence.endsWith(QLatin1Char('.'))) << sentence.toStdString();
        // No system text in English, nor the bracketed kind of before.
        for (const char* english : {"(", "No space", "device", "Unknown", "error", "denied"})
            EXPECT_FALSE(sentence.contains(QString::fromUtf8(english))) << sentence.toStdString();
    }
}

TEST_F(FileWriteTest, RefusesWhatCannotBeWrittenWithASentence) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dossier")));
    struct Case {
        const char* name;
        QString target;
        const char* says;
    };
    const Case cases[] = {
        {"a folder", path(QStringLiteral("dossier")), "« dossier » est un dossier."},
        {"a missing folder", path(QStringLiteral("absent/projet.zlrack")), "n'existe pas."},
        {"no name", QString(), "n'existe pas."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> sentence = writeFileSafely(c.target, "x");
        ASSERT_TRUE(sentence);
        EXPECT_TRUE(sentence->contains(QString::fromUtf8(c.says))) << sentence->toStdString();
    }
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("dossier"))).isDir());
}

TEST_F(FileWriteTest, AProtectedFileIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "the super-user may write any file";
    put(QStringLiteral("protégé.zlrack"), "old");
    QFile::setPermissions(path(QStringLiteral("protégé.zlrack")), QFileDevice::ReadOwner);
    const std::optional<QString> sentence = writeFileSafely(path(QStringLiteral("protégé.zlrack")), "new");
    ASSERT_TRUE(sentence);
    EXPECT_EQ(*sentence, QStringLiteral("Le fichier « protégé.zlrack » est protégé en écriture."));
    EXPECT_EQ(fileBytes(path(QStringLiteral("protégé.zlrack"))), QByteArray("old"));
}

TEST_F(FileWriteTest, WritingThroughALinkReplacesTheFileItPointsTo) {
    put(QStringLiteral("vrai.zlrack"), "old");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("vrai.zlrack")), path(QStringLiteral("lien.zlrack"))));
    EXPECT_EQ(writeFileSafely(path(QStringLiteral("lien.zlrack")), "new"), std::nullopt);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("lien.zlrack"))).isSymLink());
    EXPECT_EQ(fileBytes(path(QStringLiteral("vrai.zlrack"))), QByteArray("new"));
}

// A write killed half-way leaves "name.XXXXXX" beside the file; the next good write of that file
// takes its own away, and nothing else.
TEST_F(FileWriteTest, AGoodWriteRemovesOnlyItsOwnLeftovers) {
    const QStringList leftovers{QStringLiteral("projet.zlrack.aBcDeF"),
                                QStringLiteral("projet.zlrack.QxwZty")};
    const QStringList kept{
        QStringLiteral("autre.zlrack.aBcDeF"),   // another file's
        QStringLiteral("projet.zlrack.backup"),  // a word the user chose
        QStringLiteral("projet.zlrack.Ancien"),  // a capitalised word
        QStringLiteral("projet.zlrack.COPIE1"),  // not six letters
        QStringLiteral("projet.zlrack.aBcDeFg"), // seven
        QStringLiteral("projet.zlrack.aB-DeF"),  // not letters
        QStringLiteral("xprojet.zlrack.aBcDeF"), // a longer name
    };
    for (const QString& name : leftovers + kept)
        put(name, "debris");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("projet.zlrack.DossIe")));

    // Only writes that succeed clean up.
    {
        writefault::Guard guard(writefault::Fault{writefault::At::Rename});
        EXPECT_TRUE(writeFileSafely(path(), "x"));
    }
    for (const QString& name : leftovers)
        EXPECT_TRUE(QFileInfo::exists(path(name))) << name.toStdString();

    EXPECT_EQ(writeFileSafely(path(), "{}"), std::nullopt);
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_EQ(fileBytes(path(name)), QByteArray("debris")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("projet.zlrack.DossIe"))).isDir());

    // A name with wildcards of its own finds its leftovers, and only those.
    put(QStringLiteral("[a]*?.zlrack.QxwZty"), "debris");
    put(QStringLiteral("a.zlrack.QxwZty"), "debris");
    EXPECT_EQ(writeFileSafely(path(QStringLiteral("[a]*?.zlrack")), "{}"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("[a]*?.zlrack.QxwZty"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("a.zlrack.QxwZty"))));
}

// A file of a batch is written whole or not at all, at every failure point, with the same French
// sentence; the batch's leftovers are removed in one pass, only beside the files it names.
TEST_F(FileWriteTest, ABatchWritesWholeFilesAndCleansItsLeftoversOnce) {
    const QByteArray next = pattern(30001, 'b');
    for (const auto& point : failurePoints()) {
        SCOPED_TRACE(point.name);
        writefault::Guard guard(point.fault);
        const std::optional<QString> sentence = writeFileSafely(path(QStringLiteral("A.front.png")), next, BatchWrite{});
        ASSERT_TRUE(sentence);
        EXPECT_TRUE(sentence->contains(QStringLiteral("plus de place sur le disque pour écrire « A.front.png »")));
        EXPECT_EQ(namesIn(dir.path()), QStringList());
    }
    EXPECT_EQ(writeFileSafely(path(QStringLiteral("A.front.png")), "court", BatchWrite{}), std::nullopt);
    EXPECT_EQ(writeFileSafely(path(QStringLiteral("A.front.png")), next, BatchWrite{}), std::nullopt);
    EXPECT_EQ(fileBytes(path(QStringLiteral("A.front.png"))), next);
    EXPECT_EQ(syncFileSystem(dir.path()), std::nullopt);
    EXPECT_TRUE(syncFileSystem(path(QStringLiteral("absent"))).has_value());

    for (const char* name : {"A.front.png.aBcDeF", "B.rear.png.QxwZty", "notes.txt.aBcDeF", "A.front.png.backup"})
        put(QString::fromLatin1(name), "debris");
    removeLeftovers(dir.path(), [](const QString& target) { return target.endsWith(QLatin1String(".png")); });
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("A.front.png"), QStringLiteral("A.front.png.backup"),
                                                QStringLiteral("notes.txt.aBcDeF")}));
}

// A staged write fails at each point like a plain one: the old file stays byte for byte, nothing
// is left beside it, and the sentence names the file, not its temporary name. Once synced and
// placed, the new bytes are there. Staged files never placed are leftovers that one pass removes.
TEST_F(FileWriteTest, AStagedWriteReplacesTheFileWholeOrNotAtAll) {
    const QByteArray old = pattern(20000, 'A');
    const QByteArray next = pattern(30001, 'k');
    const auto stagedWrite = [](const QString& file, const QByteArray& bytes) -> std::optional<QString> {
        StagedFile staged;
        if (std::optional<QString> refused = stageFile(file, bytes, staged)) return refused;
        EXPECT_TRUE(QFileInfo(staged.temporary).isFile());
        EXPECT_FALSE(fileBytes(file) == bytes) << "nothing is in place before the rename";
        if (std::optional<QString> unsynced = syncStaged({staged}).value(0)) return unsynced;
        return placeStaged(staged);
    };
    for (const auto& point : failurePoints()) {
        SCOPED_TRACE(point.name);
        put(QStringLiteral("A.front.png"), old);
        writefault::Guard guard(point.fault);
        const std::optional<QString> sentence = stagedWrite(path(QStringLiteral("A.front.png")), next);
        ASSERT_TRUE(sentence);
        EXPECT_TRUE(sentence->contains(QStringLiteral("plus de place sur le disque pour écrire « A.front.png »")))
            << sentence->toStdString();
        EXPECT_TRUE(sentence->contains(QStringLiteral("intact")));
        EXPECT_EQ(fileBytes(path(QStringLiteral("A.front.png"))), old);
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("A.front.png")});
    }
    EXPECT_EQ(stagedWrite(path(QStringLiteral("A.front.png")), next), std::nullopt);
    EXPECT_EQ(fileBytes(path(QStringLiteral("A.front.png"))), next);
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("A.front.png")});
    EXPECT_TRUE(stagedWrite(path(QStringLiteral("absent/B.front.png")), next).has_value());

    // Staged and then dropped, or left as an interrupted import leaves them.
    StagedFile dropped;
    ASSERT_EQ(stageFile(path(QStringLiteral("B.rear.png")), next, dropped), std::nullopt);
    discardStaged(dropped);
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("A.front.png")});
    for (int i = 0; i < 60; ++i) {
        StagedFile left;
        ASSERT_EQ(stageFile(path(QStringLiteral("A.front.png")), "court", left), std::nullopt);
    }
    EXPECT_EQ(namesIn(dir.path()).size(), 61);
    removeLeftovers(dir.path(), [](const QString& target) { return target.endsWith(QLatin1String(".png")); });
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("A.front.png")});
    EXPECT_EQ(fileBytes(path(QStringLiteral("A.front.png"))), next);
}

// What the leftovers look like: the temporary file a write makes (named at once, or only just
// before its rename where the system allows unnamed files) takes the target's name, a dot and six
// letters, as any temporary file made from that name.
TEST_F(FileWriteTest, TheTemporaryFileIsNamedAsTheLeftoversAreLookedFor) {
    for (int i = 0; i < 20; ++i) {
        QTemporaryFile file(path());
        ASSERT_TRUE(file.open());
        const QString name = QFileInfo(file.fileName()).fileName();
        ASSERT_EQ(name.size(), QStringLiteral("projet.zlrack.").size() + 6) << name.toStdString();
        EXPECT_TRUE(name.startsWith(QStringLiteral("projet.zlrack.")));
        for (QChar c : name.right(6))
            EXPECT_TRUE((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
                << name.toStdString();
    }
}

// A real full disk, where the tests may mount one.
TEST(FullDisk, AFullDiskKeepsTheOldFileAndSaysSo) {
    zr::testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    // Sizes under a page and around it: those a buffered write used to lose silently.
    const qsizetype sizes[] = {12, 4095, 4096, 9000, 15000, 40000};
    const QString target = disk.path(QStringLiteral("projet.zlrack"));
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QByteArray old = pattern(size, 'o');
        ASSERT_EQ(writeFileSafely(target, old), std::nullopt);
        disk.fill();
        const std::optional<QString> sentence = writeFileSafely(target, pattern(size + 1, 'n'));
        ASSERT_TRUE(sentence) << "the write claimed success on a full disk";
        EXPECT_TRUE(saysNoSpace(*sentence)) << sentence->toStdString();
        EXPECT_EQ(fileBytes(target), old);
        EXPECT_EQ(namesIn(disk.root()),
                  (QStringList{QStringLiteral("projet.zlrack"), QStringLiteral("remplissage")}));
        // Room again: the same write goes through.
        ASSERT_TRUE(disk.free());
        EXPECT_EQ(writeFileSafely(target, pattern(size + 1, 'n')), std::nullopt);
        EXPECT_EQ(fileBytes(target), pattern(size + 1, 'n'));
    }
}

} // namespace
