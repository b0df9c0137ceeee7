/*
 * Imports zip archives into a bank of photos and checks that the bank ends up either as it was or
 * with the photos the alert counts. Archives are built byte by byte, so their sizes, flags and
 * names can lie. An import reads and checks the entries, writes the accepted photos into a staging
 * folder, marks it complete and then renames them into place. The tests break that path at each
 * stage, through refused content, failed writes, failed renames, cancelling, a full disk and a
 * killed process, and compare digests of the folders taken before and after.
 */
#include "app/filewrite.h"
#include "photos/archiveimport.h"
#include "photos/hostile_zips.h"
#include "photos/photo_fixtures.h"
#include "photos/photocommands.h"
#include "photos/photostore.h"
#include "support/writefaults.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <zip.h>

using namespace zr;
using namespace zr::test;
using namespace zr::test::zips;

namespace {

QByteArray photoPng(int width, int height, QColor colour) {
    return png(plainPicture(width, height, colour));
}

// A bank holding one photo, a zip beside it, and the alert the import command shows.
struct Bank {
    TempBank bank;
    QByteArray mine = photoPng(30, 10, Qt::darkGreen);
    Bank() {
        // writeFile returns a value when it fails, so false means the photo was written.
        EXPECT_FALSE(bank.store.writeFile(u"X.front.png"_qs, mine));
        // Lies outside the photo folder but inside the digested root, so an import that touches
        // files beside the bank is noticed.
        writeBytes(bank.elsewhere(u"outside.front.png"_qs), "outside");
    }
    std::optional<PhotoStore::ArchiveImport> import(const QByteArray& zip, bool replace) {
        const QString path = bank.elsewhere(u"in.zip"_qs);
        writeBytes(path, zip);
        return bank.store.importArchive(path, replace);
    }
    // The digest covers the whole root and not just the photo folder. The zip is left out because
    // import() writes it after the first digest is taken, which would make any two digests differ.
    QMap<QString, QByteArray> files() const {
        QMap<QString, QByteArray> all = folderDigest(bank.root.path());
        all.remove(u"in.zip"_qs);
        return all;
    }
};

// The same bytes under many names, compressed once.
QList<RawEntry> copies(const RawEntry& entry, int count, const QByteArray& prefix, const QByteArray& suffix) {
    QList<RawEntry> all;
    for (int i = 0; i < count; ++i) {
        // Only the name changes from copy to copy: the prefix "Z", a count of 16 and the suffix
        // ".front.png" give Z0.front.png to Z15.front.png.
        RawEntry e = entry;
        e.name = prefix + QByteArray::number(i) + suffix;
        all.append(e);
    }
    return all;
}

// The bytes of every file under a folder.
qint64 bytesIn(const QString& folder) {
    qint64 total = 0;
    // Hidden and system files are included so that leftovers count towards the size too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

} // namespace

// Hostile archives, each into a bank holding one photo: what the user reads, and a bank left byte
// for byte as it was (nothing written beside it either), or holding the photos counted and no more
// bytes than the pictures are.
TEST(ArchiveImport, HostileArchivesAreRefusedAndNamedWithTheBankUntouched) {
    struct Case {
        const char* name;
        // A function and not the bytes, so that each archive is built when its case runs and the
        // large ones are not all in memory together.
        std::function<QByteArray()> zip;
        const char* message;
        const char* informative; // what the informative text starts with
        QStringList added = {};  // the photos the bank gains; none: the bank stays byte for byte
        qint64 maxBytes = 0;     // what the bank may hold then, in all
    };
    // Sizes in the messages use units of 1024: 60 << 20 bytes read "60 Mo". The 16-bit picture
    // reads 183 Mo because 6000 × 4000 pixels at 8 bytes each are 192 000 000 bytes. The white
    // pictures have 24 million pixels each, so 100 of them make the 2400 million reported. A fault
    // in one photo refuses that file alone, whereas totals over a limit, repeated names, names
    // that are not valid UTF-8 and contents that contradict the archive refuse the whole archive.
    const Case cases[] = {
        {"text named as a photo, over a photo",
         [] { return archive({stored("X.front.png", "ceci n'est pas une image")}); }, "0 photo ajoutée",
         "1 fichier refusé : « X.front.png » n'est pas une image lisible."},
        {"16 entries of 60 MB of zeros",
         [] { return archive(copies(deflatedEntry("Z.front.png", QByteArray(60 << 20, '\0')), 16, "Z", ".front.png")); },
         "0 photo ajoutée", "16 fichiers refusés : « Z0.front.png » annonce 60 Mo, plus qu'une photo (32 Mo au plus) ;"},
        {"bzip2 of 30 MB of zeros", [] { return bzip2Zip("B.rear.png", QByteArray(30 << 20, '\0')); },
         "0 photo ajoutée", "1 fichier refusé : « B.rear.png » n'est pas une image lisible."},
        {"a ZIP64 size that lies",
         [] {
             RawEntry e = stored("L.front.png", tinyPng(1));
             e.zip64 = true;
             // 2^60 bytes divided by 2^30 give the 1073741824 Go of the message. The picture
             // itself is tiny, so the refusal rests on the announced size.
             e.declaredSize = quint64(1) << 60;
             return archive({e});
         },
         "0 photo ajoutée", "1 fichier refusé : « L.front.png » annonce 1073741824 Go, plus qu'une photo"},
        {"an encrypted entry",
         [] {
             RawEntry e = stored("S.front.png", tinyPng(2));
             e.encrypted = true;
             return archive({e});
         },
         "0 photo ajoutée", "1 fichier refusé : « S.front.png » est protégée par un mot de passe."},
        {"a picture larger than a photo can be",
         [] { return archive({deflatedEntry("H.front.png", plainPng(12000, 9000, 1, 1, 0))}); }, "0 photo ajoutée",
         "1 fichier refusé : « H.front.png » fait 12000 × 9000 pixels, plus qu'une photo (100 millions au plus)."},
        {"a picture whose header lies about its size",
         [] {
             QByteArray bytes = tinyPng(3);
             // In a PNG, 8 bytes of signature, 4 of length and 4 of chunk type come before the
             // width, so byte 16 is its highest byte. The header's checksum is not recomputed, and
             // the expected text stops after the name, leaving the reason open.
             bytes[16] = char(0x7f); // the width: 2 billion pixels
             return archive({stored("W.front.png", bytes)});
         },
         "0 photo ajoutée", "1 fichier refusé : « W.front.png » "},
        {"a 16-bit picture of 24 Mpx, more than a decoder may hold",
         [] { return archive({deflatedEntry("G.front.png", plainPng(6000, 4000, 3, 16))}); }, "0 photo ajoutée",
         "1 fichier refusé : « G.front.png » fait 6000 × 4000 pixels, trop pour être décodée (183 Mo en mémoire, 128 "
         "Mo au plus)."},
        {"a truncated picture",
         [] { return archive({stored("T.front.png", photoPng(300, 200, Qt::red).left(120))}); }, "0 photo ajoutée",
         "1 fichier refusé : « T.front.png » n'est pas une image lisible."},
        {"40 entries announcing 30 MB each",
         [] {
             QList<RawEntry> all;
             for (int i = 0; i < 40; ++i) {
                 RawEntry e = stored("O" + QByteArray::number(i) + ".front.png", tinyPng(i));
                 // Each entry stays under the 32 MB allowed for one photo, but 40 × 30 MB are 1200
                 // MB, or about 1,2 Go, over the limit for the whole archive.
                 e.declaredSize = 30 << 20;
                 all.append(e);
             }
             return archive(all);
         },
         "Archive refusée", "Ses photos font 1,2 Go une fois décompressées, plus que la limite de 1 Go."},
        {"100 white camera pictures in 100 KB",
         [] { return archive(copies(deflatedEntry("", plainPng(6000, 4000)), 100, "P", ".front.png")); },
         "Archive refusée",
         "Ses photos font 2400 millions de pixels, plus que la limite de 500 millions pour 100 photos. Rien n'a été "
         "importé."},
        {"not a zip", [] { return QByteArray("PK\x03\x04 rien"); }, "Archive illisible", ""},
        {"a size that understates the entry",
         [] {
             RawEntry e = deflatedEntry("U.front.png", photoPng(50, 50, Qt::blue) + QByteArray(100000, 'u'));
             // The entry holds more than 100 000 bytes but announces 100. The size cannot be
             // believed, so the archive as a whole is refused and not just this photo.
             e.declaredSize = 100;
             return archive({e});
         },
         "Archive illisible", "« U.front.png » est endommagée : son contenu n'est pas celui que l'archive annonce. Rien "
                              "n'a été importé."},
        {"a name flagged UTF-8 that is not",
         [] { return archive({stored("A.front.png", tinyPng(4)), stored("Caf\xe9.front.png", tinyPng(5))}); },
         "Archive illisible",
         "« Caf\xef\xbf\xbd.front.png » a un nom illisible : l'archive l'annonce en UTF-8, mais il ne l'est pas. Rien "
         "n'a été importé."},
        {"two entries of the same name",
         [] { return archive({stored("D.front.png", tinyPng(6)), stored("D.front.png", tinyPng(7))}); },
         "Archive illisible", "« D.front.png » figure deux fois dans l'archive. Rien n'a été importé."},
        {"a NUL in a name",
         [] { return archive({stored(QByteArray("N\0B.front.png", 13), tinyPng(8))}); }, "0 photo ajoutée",
         "1 fichier refusé : « N\xe2\x90\x80" "B.front.png » a un nom qui contient un caractère nul."},
        {"31 pictures of 8 × 8 pixels, each followed by nearly 32 MB of zeros",
         [] {
             // Each entry stays just under 32 MB and the 31 together just under 1 GB, so no size
             // limit applies. The bank may then hold 64 KB in all, which means the zeros after
             // each picture must not be stored.
             const QByteArray padded = photoPng(8, 8, Qt::red) + QByteArray((32 << 20) - 1000, '\0');
             return archive(copies(deflatedEntry("", padded), 31, "J", ".front.png"));
         },
         "31 photos ajoutées", "", [] {
             QStringList names;
             for (int i = 0; i < 31; ++i)
                 names.append(QStringLiteral("J%1.front.png").arg(i));
             return names;
         }(),
         64 << 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bank b;
        const QMap<QString, QByteArray> before = b.files();
        const int revision = b.bank.store.revision();
        // Replacing is allowed in all of these cases, so a bad entry named X.front.png would
        // overwrite the bank's photo if it were accepted.
        const std::optional<PhotoStore::ArchiveImport> result = b.import(c.zip(), true);
        const PhotoCommands::Alert alert = PhotoCommands::archiveImportAlert(result);
        EXPECT_EQ(alert.message, QString::fromUtf8(c.message));
        // A text given in the table is compared as a beginning; an empty one means that the alert
        // must have no informative text at all.
        if (*c.informative)
            EXPECT_TRUE(alert.informative.startsWith(QString::fromUtf8(c.informative))) << alert.informative.toStdString();
        else
            EXPECT_EQ(alert.informative, QString());
        if (c.added.isEmpty()) {
            EXPECT_EQ(b.files(), before);
            // The revision is compared only when the import gave no result or failed. An import
            // that ran and added nothing is not held to it.
            if (!result || result->failure) {
                EXPECT_EQ(b.bank.store.revision(), revision);
            }
        } else {
            QStringList expected = c.added + QStringList{u"X.front.png"_qs};
            // The digest is a map, whose keys come out sorted, so the expected names must be
            // sorted as well.
            expected.sort();
            EXPECT_EQ(QStringList(folderDigest(b.bank.folder).keys()), expected);
            EXPECT_LE(bytesIn(b.bank.folder), c.maxBytes);
            // Cutting the padding must not damage the pictures: each one still has to load.
            for (const QString& name : c.added)
                EXPECT_FALSE(QImage(b.bank.photo(name)).isNull()) << name.toStdString();
        }
    }
}

// What is refused does not stop what is sound: the photos of the archive come in, the others are
// named in the archive's order.
TEST(ArchiveImport, GoodPhotosComeInBesideTheRefusedOnes) {
    Bank b;
    const QByteArray red = photoPng(12, 8, Qt::red);
    const QByteArray blue = photoPng(20, 8, Qt::blue);
    // The same bytes as the accepted red photo, so the encryption flag is what gets this entry
    // refused.
    RawEntry secret = stored("Secret.front.png", red);
    secret.encrypted = true;
    const std::optional<PhotoStore::ArchiveImport> result =
        b.import(archive({stored("dossier/A.front.png", red), stored("Texte.rear.png", "texte"), secret,
                          deflatedEntry("B.rear.png", blue), stored("notes.txt", "ignoré")}),
                 false);
    ASSERT_TRUE(result);
    // Two added and two refused out of five entries: notes.txt does not have a photo's name and is
    // passed over without being counted. The folder in "dossier/A.front.png" is dropped from the
    // name.
    EXPECT_EQ(result->added, 2);
    EXPECT_EQ(result->refused, (QStringList{u"« Texte.rear.png » n'est pas une image lisible"_qs,
                                            u"« Secret.front.png » est protégée par un mot de passe"_qs}));
    const QMap<QString, QByteArray> files = folderDigest(b.bank.folder);
    EXPECT_EQ(files.keys(), (QList<QString>{u"A.front.png"_qs, u"B.rear.png"_qs, u"X.front.png"_qs}));
    QFile a(b.bank.photo(u"A.front.png"_qs));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), red); // copied unchanged
    EXPECT_EQ(PhotoCommands::archiveImportAlert(result).informative,
              u"2 fichiers refusés : « Texte.rear.png » n'est pas une image lisible ; « Secret.front.png » est "
              "protégée par un mot de passe."_qs);
}

// What the alert counts is what happened to the bank: each photo once, whatever the number of
// entries that hold it; a name written in composed or decomposed form is one photo.
TEST(ArchiveImport, EachPhotoIsCountedOnceUnderItsComposedName) {
    const QByteArray first = photoPng(10, 10, Qt::red);
    const QByteArray last = photoPng(12, 10, Qt::blue);
    const QByteArray cafe = QStringLiteral(u"Café.front.png").toUtf8();
    const QByteArray decomposed = QStringLiteral(u"Café.front.png").normalized(QString::NormalizationForm_D).toUtf8();
    ASSERT_NE(cafe, decomposed);
    // N appears in two folders, which makes it one photo, and X is already in the bank. When
    // replacing, the last N wins and N, M and X make 3 added. When keeping, the first N wins and N
    // and M make 2 added, with X kept; the second N is not counted as kept.
    const QList<RawEntry> twice = {stored("a/N.front.png", first), stored("b/N.front.png", last),
                                   stored("M.rear.png", first), stored("X.front.png", last)};
    struct Case {
        const char* name;
        QList<RawEntry> entries;
        bool replace;
        QByteArray before;                        // a photo the bank holds besides X, under this name
        const char* message;
        const char* informative;
        QMap<QString, QByteArray> after;          // the bank's files then, name and bytes
    };
    const Case cases[] = {
        {"replacing, a name twice and one photo there", twice, true, {}, "3 photos ajoutées", "",
         {{u"M.rear.png"_qs, first}, {u"N.front.png"_qs, last}, {u"X.front.png"_qs, last}}},
        {"keeping, a name twice and one photo there", twice, false, {}, "2 photos ajoutées",
         "1 déjà présente (conservée).", {{u"M.rear.png"_qs, first}, {u"N.front.png"_qs, first}, {}}},
        {"one name in both forms", {stored(cafe, first), stored(decomposed, last)}, true, {}, "1 photo ajoutée", "",
         {{QString::fromUtf8(cafe), last}, {}}},
        {"the bank's decomposed name replaced", {stored(cafe, last)}, true, decomposed, "1 photo ajoutée", "",
         {{QString::fromUtf8(cafe), last}, {}}},
        {"the bank's decomposed name kept", {stored(cafe, last)}, false, decomposed, "0 photo ajoutée",
         "1 déjà présente (conservée).", {{QString::fromUtf8(decomposed), first}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bank b;
        // Written straight into the folder, under exactly the form of name the case gives, to
        // stand for a bank that already holds a decomposed name.
        if (!c.before.isEmpty()) writeBytes(b.bank.photo(QString::fromUtf8(c.before)), first);
        const PhotoCommands::Alert alert = PhotoCommands::archiveImportAlert(b.import(archive(c.entries), c.replace));
        EXPECT_EQ(alert.message, QString::fromUtf8(c.message));
        EXPECT_EQ(alert.informative, QString::fromUtf8(c.informative));
        QMap<QString, QByteArray> expected;
        // Some cases carry a pair with an empty name, which stands for no file.
        for (auto it = c.after.cbegin(); it != c.after.cend(); ++it)
            if (!it.key().isEmpty()) expected.insert(it.key(), it.value());
        // A case that does not mention X expects it unchanged, with the bank's own bytes.
        if (!expected.contains(u"X.front.png"_qs)) expected.insert(u"X.front.png"_qs, b.mine);
        QMap<QString, QByteArray> actual;
        // Hidden entries and folders are listed too, so a staging folder left behind would appear
        // as an unexpected name.
        for (const QString& name : QDir(b.bank.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile f(b.bank.photo(name));
            actual.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not a file)"));
        }
        // Names are compared first because a failure there prints something readable; the contents
        // are then compared as a single true or false.
        EXPECT_EQ(actual.keys(), expected.keys());
        EXPECT_TRUE(actual == expected);
    }
}

// A photo that cannot be moved into place (something took its name meanwhile) puts back every
// photo moved before it: the new ones leave, the replaced ones return.
TEST(ArchiveImport, AFailedMoveIntoPlacePutsTheBankBack) {
    Bank b;
    const QByteArray fresh = photoPng(10, 10, Qt::red);
    const QString path = b.bank.elsewhere(u"in.zip"_qs);
    // B comes last, so by the time it fails a new photo (A) and a replaced one (X) have been
    // handled, and both kinds of undoing are needed.
    writeBytes(path, archive({stored("A.front.png", fresh), stored("X.front.png", fresh), stored("B.rear.png", fresh)}));
    const QMap<QString, QByteArray> before = b.files();
    // Once every photo is written aside, a folder holding a file appears under the last one's name.
    const QString blocker = b.bank.photo(u"B.rear.png"_qs);
    PhotoArchive::Progress progress;
    progress.report = [&](qint64 done, qint64 total) {
        // The test for existence makes sure the blocker is created once, even if the end of the
        // progress is reported again.
        if (done == total && !QFileInfo::exists(blocker)) writeBytes(QDir(blocker).filePath(u"dedans"_qs), "autre");
    };
    // Called without the store, which gives direct access to the outcome and lets the test pass
    // its own progress.
    const PhotoArchive::Outcome outcome = PhotoArchive::import(path, b.bank.folder, true, progress);
    EXPECT_EQ(outcome.kind, PhotoArchive::Outcome::Kind::failed);
    EXPECT_EQ(outcome.sentence, u"Les photos n'ont pas pu être mises en place dans le dossier des photos. La banque "
                                "de photos est restée telle qu'elle était."_qs);
    QMap<QString, QByteArray> expected = before;
    // The blocker belongs to someone else and must survive the undoing, so it is added to the
    // expected digest. X.front.png keeps its digest from before the import.
    expected.insert(u"ZelvarRack/Photos/B.rear.png/dedans"_qs, folderDigest(blocker).value(u"dedans"_qs));
    EXPECT_EQ(b.files(), expected);
}

// A write that fails part-way, at any write of the import, leaves the bank as it was, and the alert
// says why and that nothing changed.
TEST(ArchiveImport, AFailedWriteLeavesTheBankAsItWas) {
    const QByteArray zip = archive({stored("A.front.png", photoPng(10, 10, Qt::red)),
                                    stored("X.front.png", photoPng(11, 10, Qt::blue)),
                                    stored("B.rear.png", photoPng(12, 10, Qt::green))});
    struct Case {
        const char* name;
        writefault::Fault fault;
        const char* reason;
    };
    // The last number of a fault says how many calls succeed before the one that fails. Photos are
    // written in archive order, so 0 hits A.front.png, 1 hits X.front.png and 2 hits B.rear.png;
    // the open numbered 3 comes after the three photos and is the one for the mark.
    const Case cases[] = {
        {"full disk at the first photo", {writefault::At::Write, 0, true, 28, 0},
         "Il n'y a plus de place sur le disque pour écrire « A.front.png »."},
        {"full disk at the third photo", {writefault::At::Write, 0, true, 28, 2},
         "Il n'y a plus de place sur le disque pour écrire « B.rear.png »."},
        {"a sync that fails", {writefault::At::Sync, 0, false, 5, 1},
         "Le disque a signalé une erreur en écrivant « X.front.png »."},
        {"full disk at the mark that ends the writing", {writefault::At::Open, 0, false, 28, 3},
         "Il n'y a plus de place sur le disque pour écrire"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bank b;
        const QMap<QString, QByteArray> before = b.files();
        std::optional<PhotoStore::ArchiveImport> result;
        {
            // The fault ends with this scope, so building the alert and reading the bank back are
            // not affected by it.
            const writefault::Guard guard(c.fault);
            result = b.import(zip, true);
        }
        const PhotoCommands::Alert alert = PhotoCommands::archiveImportAlert(result);
        EXPECT_EQ(alert.message, u"L'import a échoué"_qs);
        EXPECT_TRUE(alert.informative.startsWith(QString::fromUtf8(c.reason))) << alert.informative.toStdString();
        EXPECT_TRUE(alert.informative.endsWith(u"La banque de photos est restée telle qu'elle était."_qs));
        EXPECT_EQ(b.files(), before);
    }
}

// 10 000 small photos in one import: all of them in, each written once; kept when they are there.
TEST(ArchiveImport, TenThousandEntriesComeInWhole) {
    QList<RawEntry> entries;
    // The number makes each name unique and its parity picks the side: T0.front.png, T1.rear.png
    // and so on.
    for (int i = 0; i < 10000; ++i)
        entries.append(stored("T" + QByteArray::number(i) + (i % 2 ? ".rear.png" : ".front.png"), tinyPng(i)));
    const QByteArray zip = archive(entries);
    Bank b;
    std::optional<PhotoStore::ArchiveImport> result = b.import(zip, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 10000);
    EXPECT_TRUE(result->refused.isEmpty());
    // The 10 000 imported photos and the one the bank started with.
    EXPECT_EQ(b.bank.store.count(), 10001);
    EXPECT_FALSE(QFileInfo::exists(QDir(b.bank.folder).filePath(QString::fromLatin1(PhotoArchive::kStagingFolder))));
    // The same archive again without replacing: nothing is added and each of its photos counts as
    // kept.
    result = b.import(zip, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 0);
    EXPECT_EQ(result->kept, 10000);
}

// A cancelled import, at any point of its reading or writing, writes nothing.
TEST(ArchiveImport, ACancelledImportLeavesTheBankAsItWas) {
    QList<RawEntry> entries;
    for (int i = 0; i < 200; ++i)
        entries.append(stored("C" + QByteArray::number(i) + ".front.png", tinyPng(i)));
    Bank b;
    const QString path = b.bank.elsewhere(u"in.zip"_qs);
    writeBytes(path, archive(entries));
    // The points are spread over the progress of the import. If `done` never reached 399, the last
    // round would end as a full import and fail the test. The bank is shared by the rounds, which
    // works because a cancelled import leaves it unchanged.
    for (const qint64 at : {qint64(0), qint64(40), qint64(250), qint64(399)}) {
        SCOPED_TRACE(at);
        const QMap<QString, QByteArray> before = b.files();
        // For point 0 the flag is set before the import starts, so it must also be looked at
        // before any work is done.
        std::atomic<bool> cancel{at == 0};
        PhotoArchive::Progress progress;
        progress.cancel = &cancel;
        progress.report = [&](qint64 done, qint64) {
            if (done >= at) cancel = true;
        };
        const PhotoArchive::Outcome outcome = PhotoArchive::import(path, b.bank.folder, false, progress);
        EXPECT_EQ(outcome.kind, PhotoArchive::Outcome::Kind::cancelled);
        EXPECT_EQ(b.files(), before);
        // The store turns the outcome of an import run outside it into the result the alert is
        // made from.
        EXPECT_EQ(PhotoCommands::archiveImportAlert(b.bank.store.finishArchiveImport(outcome)).message,
                  u"Import annulé"_qs);
    }
}

// The progress window's button pressed while camera pictures are being decoded: the decoders stop
// where they are, and nothing is written.
TEST(ArchiveImport, ACancelWhileDecodingStopsTheDecodersAndLeavesTheBankAsItWas) {
    Bank b;
    const QString path = b.bank.elsewhere(u"in.zip"_qs);
    // Eight pictures of 24 million pixels each are meant to keep the decoders busy for longer than
    // the delays below. An import that finished sooner would not end as cancelled.
    writeBytes(path, archive(copies(deflatedEntry("", plainPng(6000, 4000)), 8, "C", ".front.png")));
    const QMap<QString, QByteArray> before = b.files();
    for (const int delayMs : {20, 120}) {
        SCOPED_TRACE(delayMs);
        std::atomic<bool> cancel{false};
        PhotoArchive::Progress progress;
        progress.cancel = &cancel;
        // The import blocks this thread, so the flag has to be set from another one.
        std::thread button([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            cancel = true;
        });
        const PhotoArchive::Outcome outcome = PhotoArchive::import(path, b.bank.folder, true, progress);
        // The thread writes to `cancel`, so it must end before that variable goes out of scope.
        button.join();
        EXPECT_EQ(outcome.kind, PhotoArchive::Outcome::Kind::cancelled);
        EXPECT_EQ(b.files(), before);
    }
}

// A program killed during an import leaves a staging folder: without its mark the bank is as it
// was, with it the import is completed when the bank is next opened.
TEST(ArchiveImport, AKilledImportIsUndoneOrCompletedAtTheNextOpening) {
    struct Case {
        const char* name;
        bool marked;
        QStringList expected;
    };
    const Case cases[] = {
        {"killed while writing", false, {u"X.front.png"_qs}},
        {"killed while renaming", true, {u"A.front.png"_qs, u"B.rear.png"_qs, u"X.front.png"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempBank bank;
        const QByteArray old = photoPng(10, 10, Qt::red);
        const QByteArray fresh = photoPng(10, 10, Qt::blue);
        writeBytes(bank.photo(u"X.front.png"_qs), old);
        // Inside the staging folder, "nouvelles" holds the photos written aside, "anciennes" the
        // replaced ones moved out of the way, and the file "complet" is the mark.
        const QDir staging(QDir(bank.folder).filePath(QString::fromLatin1(PhotoArchive::kStagingFolder)));
        writeBytes(staging.filePath(u"nouvelles/X.front.png"_qs), fresh);
        writeBytes(staging.filePath(u"nouvelles/B.rear.png"_qs), fresh);
        if (c.marked) {
            // Killed after A was renamed in and X set aside, before X and B were renamed.
            writeBytes(staging.filePath(u"complet"_qs), "");
            writeBytes(bank.photo(u"A.front.png"_qs), fresh);
            QDir().mkpath(staging.filePath(u"anciennes"_qs));
            QFile::rename(bank.photo(u"X.front.png"_qs), staging.filePath(u"anciennes/X.front.png"_qs));
        } else {
            // Without the mark the renaming has not begun, so A is still in the staging folder and
            // must not reach the bank.
            writeBytes(staging.filePath(u"nouvelles/A.front.png"_qs), fresh);
        }
        // Opening the store is what undoes or completes the import; no other call is needed.
        PhotoStore reopened(bank.folder, bank.bundle);
        EXPECT_EQ(folderDigest(bank.folder).keys(), c.expected);
        QFile x(bank.photo(u"X.front.png"_qs));
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        // With the mark the new X is moved in and the old one set aside is dropped; without it the
        // old X was never touched.
        EXPECT_EQ(x.readAll(), c.marked ? fresh : old);
        EXPECT_FALSE(staging.exists());
    }
}

// Leftovers of interrupted writes of photos are removed once per import; other files stay.
TEST(ArchiveImport, LeftoversOfPhotosAreRemovedOnce) {
    Bank b;
    // The name of a photo followed by a further suffix is taken for a leftover. The same suffix
    // after notes.txt is not, because what comes before it is not a photo's name.
    writeBytes(b.bank.photo(u"X.front.png.aBcDeF"_qs), "reste");
    writeBytes(b.bank.photo(u"notes.txt.aBcDeF"_qs), "autre");
    const std::optional<PhotoStore::ArchiveImport> result = b.import(archive({stored("A.front.png", tinyPng(1))}), false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 1);
    EXPECT_EQ(folderDigest(b.bank.folder).keys(),
              (QList<QString>{u"A.front.png"_qs, u"X.front.png"_qs, u"notes.txt.aBcDeF"_qs}));
}

TEST(ArchiveImport, PicturesAreCheckedFromTheirHeaderThenWhole) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool whole;
        bool ok;
    };
    const QByteArray good = photoPng(40, 30, Qt::red);
    QImage jpeg(64, 48, QImage::Format_RGB32);
    jpeg.fill(Qt::yellow);
    QByteArray jpegBytes;
    {
        // The buffer writes into jpegBytes and is closed at the end of this scope, before the
        // bytes are copied into the cases.
        QBuffer buffer(&jpegBytes);
        buffer.open(QIODevice::WriteOnly);
        jpeg.save(&buffer, "JPEG");
    }
    // A PNG's signature takes 8 bytes and its header chunk 25, so the first 40 bytes contain the
    // full header: enough for the header check, not for the whole one. The zeros fail on the
    // header alone.
    const Case cases[] = {
        {"a PNG", good, true, true},
        {"the start of a PNG, header only", good.left(40), false, true},
        {"the start of a PNG, whole", good.left(40), true, false},
        {"a JPEG", jpegBytes, true, true},
        {"text", "bonjour", true, false},
        {"zeros", QByteArray(70000, '\0'), false, false},
        {"nothing", QByteArray(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // pictureProblem returns the reason for a refusal, so no value means the picture is
        // accepted.
        EXPECT_EQ(!PhotoArchive::pictureProblem(c.bytes, c.whole).has_value(), c.ok);
    }
}

// A real disk that fills up during the import: the alert says so, and the bank is as it was.
TEST(ArchiveImport, AFullDiskIsAnErrorAndTheBankStaysAsItWas) {
    zr::testsupport::SmallDisk disk("size=512k");
    // Mounting can be impossible where the tests run; the test is then skipped and does not fail.
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    const QString folder = disk.path(u"Photos"_qs);
    PhotoStore store(folder, disk.path(u"Aucune"_qs));
    const QByteArray mine = photoPng(30, 10, Qt::darkGreen);
    ASSERT_FALSE(store.writeFile(u"X.front.png"_qs, mine));
    // Photos of noise, which do not compress: more than the disk holds.
    QList<RawEntry> entries;
    // A fixed seed gives the same pictures on each run.
    QRandomGenerator random(3);
    for (int i = 0; i < 6; ++i) {
        QImage noise(200, 200, QImage::Format_ARGB32);
        // Three random bytes for each of 40 000 pixels make about 120 KB a picture, so six need
        // around 720 KB on a disk of 512 KB. The mask makes each pixel opaque.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                noise.setPixel(x, y, random.generate() | 0xff000000u);
        entries.append(stored("N" + QByteArray::number(i) + ".front.png", png(noise)));
    }
    // This entry would replace the bank's own photo, which must still be there unchanged after the
    // failure.
    entries.append(stored("X.front.png", photoPng(31, 10, Qt::red)));
    // The archive is larger than the small disk, so it is kept elsewhere.
    QTemporaryDir elsewhere;
    const QString zip = QDir(elsewhere.path()).filePath(u"in.zip"_qs);
    writeBytes(zip, archive(entries));
    const QMap<QString, QByteArray> before = folderDigest(disk.root());
    const std::optional<PhotoStore::ArchiveImport> result = store.importArchive(zip, true);
    const PhotoCommands::Alert alert = PhotoCommands::archiveImportAlert(result);
    EXPECT_EQ(alert.message, u"L'import a échoué"_qs);
    // The expected text stops at "N" because which of the noise photos meets the full disk is not
    // fixed.
    EXPECT_TRUE(alert.informative.startsWith(u"Il n'y a plus de place sur le disque pour écrire « N"_qs))
        << alert.informative.toStdString();
    EXPECT_TRUE(alert.informative.endsWith(u"La banque de photos est restée telle qu'elle était."_qs));
    EXPECT_EQ(folderDigest(disk.root()), before);
}

// The child of the test below: imports the archive it is given into the bank it is given, then
// waits to be killed. Without those, it does nothing.
TEST(ArchiveImportChild, ImportsWhatTheParentSays) {
    const QString archivePath = qEnvironmentVariable("ZR_IMPORT_ARCHIVE");
    const QString folder = qEnvironmentVariable("ZR_IMPORT_FOLDER");
    // In an ordinary run of all the tests the variables are not set, and this one passes at once.
    if (archivePath.isEmpty() || folder.isEmpty()) return;
    PhotoArchive::import(archivePath, folder, true);
    std::fputs("imported\n", stdout);
    // Output to a pipe is buffered; without the flush the parent would not see the word while the
    // child sleeps.
    std::fflush(stdout);
    // Keeps the process alive so that the parent's kill ends it, rather than a normal exit.
    QThread::sleep(60);
}

// The program killed at any moment of an import: when the bank is opened again, it is as it was
// before the import, or holds the whole import, never a part of it.
TEST(ArchiveImport, AKillAtAnyMomentLeavesTheBankAsItWasOrComplete) {
    QList<RawEntry> entries;
    for (int i = 0; i < 1500; ++i)
        entries.append(stored("K" + QByteArray::number(i) + ".front.png", tinyPng(i)));
    const QByteArray fresh = photoPng(12, 12, Qt::blue);
    // With the 1500 new photos this makes 1501 names after a complete import, and X tells by its
    // bytes which side of the import the bank is on.
    entries.append(stored("X.front.png", fresh));
    QTemporaryDir work;
    const QString zip = QDir(work.path()).filePath(u"in.zip"_qs);
    writeBytes(zip, archive(entries));
    const QByteArray old = photoPng(10, 10, Qt::red);
    int before = 0;
    int complete = 0;
    // Killed after fixed delays, and last once the child has said the import is done, so that the
    // late end is met however slow the machine is.
    constexpr int kOnceImported = -1;
    for (const int delayMs : {0, 30, 80, 150, 250, 400, 600, 900, 1300, 1800, kOnceImported}) {
        SCOPED_TRACE(delayMs);
        // Each round has its own folder, so what a killed import leaves behind does not reach the
        // next round.
        const QString folder = QDir(work.path()).filePath(QStringLiteral("Photos%1").arg(delayMs));
        writeBytes(QDir(folder).filePath(u"X.front.png"_qs), old);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"ZR_IMPORT_ARCHIVE"_qs, zip);
        env.insert(u"ZR_IMPORT_FOLDER"_qs, folder);
        child.setProcessEnvironment(env);
        // Starts this same test program again, limited to the child test above.
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=ArchiveImportChild.ImportsWhatTheParentSays"_qs});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (delayMs == kOnceImported) {
            QElapsedTimer waited;
            waited.start();
            QByteArray said;
            // The test framework prints lines of its own and the word may arrive in pieces, so the
            // output is gathered before it is searched. After two minutes the wait is given up and
            // the child is killed all the same.
            while (!said.contains("imported") && waited.elapsed() < 120000) {
                child.waitForReadyRead(1000);
                said += child.readAllStandardOutput();
            }
        } else {
            QThread::msleep(ulong(delayMs));
        }
        // The child gets no chance to clean up. Waiting for its end matters too, since the bank
        // must not be opened while the child can still write to it.
        child.kill();
        child.waitForFinished(10000);

        // Opening the bank undoes or completes whatever the child left, so the folder is listed
        // only after this.
        PhotoStore reopened(folder, QDir(work.path()).filePath(u"Aucune"_qs));
        // Hidden entries are listed as well, so a staging folder left behind would change the
        // number of names.
        const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QFile x(QDir(folder).filePath(u"X.front.png"_qs));
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        const QByteArray xBytes = x.readAll();
        // X alone must mean the old X: the new bytes here would be a part of the import. In the
        // other case the count and the new bytes are both required.
        if (names == QStringList{u"X.front.png"_qs}) {
            EXPECT_EQ(xBytes, old);
            ++before;
        } else {
            EXPECT_EQ(names.size(), 1501) << "a part of the import is in the bank";
            EXPECT_EQ(xBytes, fresh);
            ++complete;
        }
    }
    // Both ends were met (the early kills before the import, the late ones after it).
    EXPECT_GT(before, 0);
    EXPECT_GT(complete, 0);
}
