// The command-line modes' writers on a disk that fails: each one says why on its error sink and
// reports itself incomplete, and the files that were there before are byte for byte as they were.

#include "app/filewrite.h"
#include "library/sample.h"
#include "photos/photo_fixtures.h"
#include "photos/photostore.h"
#include "selftest/harness.h"
#include "selftest/photoreport.h"
#include "support/writefaults.h"

#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <functional>

using namespace zr;
using namespace zr::test;
using zr::testsupport::failurePoints;
using zr::testsupport::fileBytes;
using zr::testsupport::namesIn;

namespace {

// What the harness prints while a writer runs: the verdict lines and the complaints, apart.
struct Said {
    QStringList out;
    QStringList errors;
    Said() {
        SelfTest::setSink([this](const QByteArray& line) { out << QString::fromUtf8(line).trimmed(); });
        SelfTest::setErrorSink([this](const QByteArray& line) { errors << QString::fromUtf8(line).trimmed(); });
    }
    ~Said() {
        SelfTest::setSink({});
        SelfTest::setErrorSink({});
    }
};

QList<DeviceSpec> someModels(int count) {
    QList<DeviceSpec> models;
    for (int i = 0; i < count; ++i) {
        DeviceSpec s = product(QStringLiteral("Marque"), QStringLiteral("Modèle %1").arg(i));
        s.units = 1 + i % 3;
        models << s;
    }
    return models;
}

// A white-backed photo the clean-up rewrites.
QImage onWhite() {
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(50, 25, 100, 50, QColor(20, 40, 60));
    return image;
}

struct Writer {
    const char* name;
    // Files put in the output folder before the run, by name.
    QStringList before;
    // How many writes of the run succeed before the failing one (the clean-up's backup comes first).
    int spared = 0;
    // Runs the writer into the folder; true when it says every file was written.
    std::function<bool(TempBank& bank, const QString& folder)> run;
};

const Writer kWriters[] = {
    {"photo report", {QStringLiteral("rapport.csv")}, 0,
     [](TempBank& bank, const QString& folder) {
         return SelfTest::writePhotoReport(QDir(folder).filePath(QStringLiteral("rapport.csv")), someModels(3),
                                           bank.store)
             .complete;
     }},
    {"contact sheets", {QStringLiteral("planche-01.png")}, 0,
     [](TempBank& bank, const QString& folder) {
         return SelfTest::writePhotoSheets(folder, someModels(30), bank.store).complete;
     }},
    {"shipped photo set", {QStringLiteral("A.front.heic")}, 0,
     [](TempBank& bank, const QString& folder) {
         // The photo store gives the reason; the command line says it.
         const PhotoStore::BundleExport result = bank.store.exportBundle(folder, 1100, 0.8);
         if (result.writeError) SelfTest::complain(*result.writeError);
         return !result.writeError;
     }},
    {"photo clean-up", {}, 1,
     [](TempBank& bank, const QString&) {
         const PhotoStore::Tidy result = bank.store.tidy(false, bank.store.tidyBackupPath());
         for (const QString& refused : result.writeErrors) SelfTest::complain(refused);
         return !result.backupFailed && result.writeErrors.isEmpty();
     }},
    {"self-test screenshot", {QStringLiteral("vue.png")}, 0,
     [](TempBank&, const QString& folder) {
         return SelfTest::shot([](QPainter& p) { p.fillRect(QRectF(0, 0, 10, 10), Qt::red); }, QSizeF(40, 30),
                               folder, QStringLiteral("vue"));
     }},
    {"self-test window", {QStringLiteral("fenetre.png")}, 0,
     [](TempBank&, const QString& folder) {
         return SelfTest::window(Sample::project(), Tab::front, SideTab::library, folder, QStringLiteral("fenetre"));
     }},
};

void putBank(TempBank& bank) {
    writeBytes(bank.photo(QStringLiteral("A.front.png")), pngBytes(onWhite()));
    writeBytes(bank.photo(QStringLiteral("B.rear.png")), pngBytes(plainPicture(300, 100)));
}

} // namespace

// Every writer at every point a write can fail: not complete, a French reason naming the file on
// the error sink, no verdict line and no failure counted for a picture that was made, and the old
// files (the bank's photos too) unchanged, with nothing left beside them.
TEST(CommandLineWriters, AFailedWriteIsSaidAndKeepsTheOldFiles) {
    for (const Writer& writer : kWriters) {
        for (const auto& point : failurePoints()) {
            SCOPED_TRACE(std::string(writer.name) + ", " + point.name);
            TempBank bank;
            putBank(bank);
            const QString folder = bank.elsewhere(QStringLiteral("sortie"));
            QDir().mkpath(folder);
            for (const QString& name : writer.before)
                writeBytes(QDir(folder).filePath(name), "ancien " + name.toUtf8());
            const auto photos = folderDigest(bank.folder);
            const QStringList names = namesIn(folder);
            const int failures = SelfTest::failures();
            Said said;
            writefault::Fault fault = point.fault;
            fault.sparedCalls = writer.spared;
            bool complete = true;
            {
                writefault::Guard guard(fault);
                complete = writer.run(bank, folder);
            }
            EXPECT_FALSE(complete) << "a failed write was reported as done";
            ASSERT_FALSE(said.errors.isEmpty()) << "nothing was said";
            for (const QString& line : said.errors) {
                EXPECT_TRUE(line.contains(QStringLiteral("plus de place sur le disque"))) << line.toStdString();
                EXPECT_TRUE(line.contains(QStringLiteral("« "))) << line.toStdString();
            }
            EXPECT_TRUE(said.out.isEmpty()) << said.out.join('\n').toStdString();
            EXPECT_EQ(SelfTest::failures(), failures);
            for (const QString& name : writer.before)
                EXPECT_EQ(fileBytes(QDir(folder).filePath(name)), "ancien " + name.toUtf8()) << name.toStdString();
            EXPECT_EQ(namesIn(folder), names);
            EXPECT_EQ(folderDigest(bank.folder), photos);
        }
    }
}

// With room on the disk the same writers say nothing and report every file written.
TEST(CommandLineWriters, WithRoomEveryWriterIsCompleteAndSilent) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TempBank bank;
        putBank(bank);
        const QString folder = bank.elsewhere(QStringLiteral("sortie"));
        QDir().mkpath(folder);
        Said said;
        EXPECT_TRUE(writer.run(bank, folder));
        EXPECT_TRUE(said.errors.isEmpty()) << said.errors.join('\n').toStdString();
    }
}

// Every sheet is tried: one that cannot be written is named, the others are written.
TEST(CommandLineWriters, TheSheetsNameEachOneNotWritten) {
    TempBank bank;
    const QString folder = bank.elsewhere(QStringLiteral("planches"));
    Said said;
    writefault::Fault fault{writefault::At::Write, 0};
    fault.sparedCalls = 1;
    writefault::Guard guard(fault);
    EXPECT_FALSE(SelfTest::writePhotoSheets(folder, someModels(50), bank.store).complete);
    writefault::reset();
    EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("planche-01.png")});
    ASSERT_EQ(said.errors.size(), 2);
    EXPECT_TRUE(said.errors[0].startsWith(QStringLiteral("Image « planche-02.png » non écrite : Il n'y a plus de place")))
        << said.errors[0].toStdString();
    EXPECT_TRUE(said.errors[1].contains(QStringLiteral("« planche-03.png »")));
}

// A picture that cannot be made keeps its verdict line and its failure, and is named with why.
TEST(CommandLineWriters, APictureNotMadeKeepsItsVerdictAndSaysWhy) {
    QTemporaryDir dir;
    Said said;
    const int failures = SelfTest::failures();
    EXPECT_FALSE(SelfTest::shot([](QPainter&) {}, QSizeF(40000, 10), dir.path(), QStringLiteral("immense")));
    EXPECT_EQ(said.out, QStringList{QStringLiteral("KO  capture immense")});
    EXPECT_EQ(said.errors, QStringList{QStringLiteral("Image « immense.png » non faite : la vue est trop grande pour une image.")});
    EXPECT_EQ(SelfTest::failures(), failures + 1);
}

// The samples a series keeps beside its checks (exports, pictures): one that came out empty or
// could not be written is named with its reason, and the verdicts are left alone.
TEST(CommandLineWriters, ASampleNotKeptIsNamedWithItsReason) {
    QTemporaryDir dir;
    writeBytes(QDir(dir.path()).filePath(QStringLiteral("pas-un-dossier")), "un fichier");
    const QString blocked = QDir(dir.path()).filePath(QStringLiteral("pas-un-dossier"));
    struct Case {
        const char* name;
        std::function<bool()> keep;
        QString folder;
        QString said; // the start of the line on the error sink, or nothing
    };
    const Case cases[] = {
        {"an export", [&] { return SelfTest::keep(dir.path(), QStringLiteral("a.pdf"), "%PDF-1.4"); }, dir.path(), {}},
        {"an empty export", [&] { return SelfTest::keep(dir.path(), QStringLiteral("b.pdf"), {}); }, dir.path(),
         QStringLiteral("Fichier « b.pdf » non fait : rien n'a été produit.")},
        {"an empty picture", [&] { return SelfTest::keep(dir.path(), QStringLiteral("c.png"), {}); }, dir.path(),
         QStringLiteral("Image « c.png » non faite : rien n'a été produit.")},
        {"a folder that is a file", [&] { return SelfTest::keep(blocked, QStringLiteral("d.csv"), "x;y"); }, blocked,
         QStringLiteral("Fichier « d.csv » non écrit : ")},
        {"a picture into it", [&] { return SelfTest::keepPicture(blocked, QStringLiteral("e.png"), plainPicture(8, 8)); },
         blocked, QStringLiteral("Image « e.png » non écrite : ")},
        {"no picture at all", [&] { return SelfTest::keepPicture(dir.path(), QStringLiteral("f.png"), QImage()); },
         dir.path(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Said said;
        const int failures = SelfTest::failures();
        const bool written = c.keep();
        EXPECT_TRUE(said.out.isEmpty());
        EXPECT_EQ(SelfTest::failures(), failures);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.errors.isEmpty()) << said.errors.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(said.errors.size(), 1);
            EXPECT_TRUE(said.errors.front().startsWith(c.said)) << said.errors.front().toStdString();
            EXPECT_FALSE(written);
        }
    }
    EXPECT_EQ(fileBytes(QDir(dir.path()).filePath(QStringLiteral("a.pdf"))), "%PDF-1.4");
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("b.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("f.png"))));
}

// The program itself on a real full disk (a small memory file system, where the tests may mount
// one): each writing mode exits non-zero, prints nothing on standard output, says the French reason
// on standard error, and leaves the old files as they were.
TEST(CommandLineWriters, TheProgramOnAFullDiskSaysSoAndFails) {
    struct Mode {
        const char* name;
        QStringList arguments; // "%1" stands for the disk's folder
        QStringList before;    // files on the disk before the run
    };
    const Mode modes[] = {
        {"--photo-report", {QStringLiteral("--photo-report"), QStringLiteral("%1/r.csv")}, {QStringLiteral("r.csv")}},
        {"--photo-sheets",
         {QStringLiteral("--photo-sheets"), QStringLiteral("%1/planches")},
         {QStringLiteral("planches/planche-01.png")}},
        {"--export-bundle-photos",
         {QStringLiteral("--export-bundle-photos"), QStringLiteral("%1/photos"), QStringLiteral("200")},
         {QStringLiteral("photos/Luminex-GigaCore-16t.front.heic")}},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        zr::testsupport::SmallDisk disk;
        if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
        QTemporaryDir home;
        const QString data = QDir(home.path()).filePath(QStringLiteral("data"));
        writeBytes(QDir(data).filePath(QStringLiteral("ZelvarRack/Photos/Luminex-GigaCore-16t.front.png")),
                   pngBytes(plainPicture(600, 60)));
        for (const QString& name : mode.before)
            writeBytes(disk.path(name), "ancien " + name.toUtf8());
        disk.fill();
        QStringList arguments;
        for (const QString& a : mode.arguments)
            arguments << QString(a).replace(QStringLiteral("%1"), disk.root());

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(ZR_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(120000));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
        EXPECT_EQ(out, QString()) << "a success line on a full disk";
        EXPECT_TRUE(err.contains(QStringLiteral("Il n'y a plus de place sur le disque pour écrire « ")))
            << err.toStdString();
        for (const QString& name : mode.before)
            EXPECT_EQ(fileBytes(disk.path(name)), "ancien " + name.toUtf8()) << name.toStdString();
        QStringList expected = mode.before;
        for (QString& name : expected) name = name.section(QLatin1Char('/'), 0, 0);
        expected << QStringLiteral("remplissage");
        expected.sort();
        EXPECT_EQ(namesIn(disk.root()), expected);
    }
}

// The photo import writes into the bank: on a full disk the photos that could not be written are
// named apart from those not recognised, with the reason, said on standard error too, and the run
// fails; the bank keeps what it had.
TEST(CommandLineWriters, ThePhotoImportOnAFullDiskSaysSoAndFails) {
    zr::testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    QTemporaryDir home;
    const QString data = disk.path(QStringLiteral("data"));
    const QString old = QDir(data).filePath(QStringLiteral("ZelvarRack/Photos/Luminex-GigaCore-16t.front.png"));
    const QByteArray oldBytes = pngBytes(plainPicture(60, 6));
    writeBytes(old, oldBytes);
    const QString pictures = QDir(home.path()).filePath(QStringLiteral("photos"));
    writeBytes(QDir(pictures).filePath(QStringLiteral("Luminex GigaCore 16t arriere.png")),
               pngBytes(plainPicture(600, 60)));
    disk.fill();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZR_PROGRAM), {QStringLiteral("--import-photos"), pictures});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 1) << err.toStdString();
    // Recognised, and not written: the line says so, and why.
    EXPECT_TRUE(out.startsWith(QStringLiteral("0 photos importées, non reconnues : [], non écrites : [\"Luminex GigaCore "
                                              "16t arriere.png\"] (Il n'y a plus de place sur le disque pour écrire « ")))
        << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral(")\n"))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Il n'y a plus de place sur le disque pour écrire « "))) << err.toStdString();
    EXPECT_EQ(fileBytes(old), oldBytes);
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("ZelvarRack/Photos/Luminex-GigaCore-16t.rear.png"))));
}

// The clean-up on a disk with room for its backup and for nothing more: the backup is made, the
// photo cannot be rewritten and stays as it was, the reason is said on standard error and the run
// fails.
TEST(CommandLineWriters, TheCleanUpThatCannotRewriteAPhotoSaysSoAndFails) {
    zr::testsupport::SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    QTemporaryDir home;
    const QString data = disk.path(QStringLiteral("data"));
    const QString photo = QDir(data).filePath(QStringLiteral("ZelvarRack/Photos/Luminex-GigaCore-16t.front.png"));
    const QByteArray photoBytes = pngBytes(onWhite());
    writeBytes(photo, photoBytes);
    const QString backup = QDir(data).filePath(QStringLiteral("ZelvarRack/Photos-avant-nettoyage.zip"));
    // The backup of one small photo takes one page of the memory file system.
    disk.fill();
    ASSERT_TRUE(disk.spare(4096));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home.path()).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZR_PROGRAM), {QStringLiteral("--tidy-photos"), QStringLiteral("--apply")});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    ASSERT_TRUE(QFileInfo(backup).isFile()) << "the backup itself was not written\n" << out.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1) << "a photo not rewritten was reported as cleaned\n" << out.toStdString();
    EXPECT_TRUE(err.contains(
        QStringLiteral("Il n'y a plus de place sur le disque pour écrire « Luminex-GigaCore-16t.front.png »")))
        << err.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Sauvegarde impossible"))) << out.toStdString();
    EXPECT_EQ(fileBytes(photo), photoBytes);
    EXPECT_EQ(namesIn(QFileInfo(photo).absolutePath()), QStringList{QStringLiteral("Luminex-GigaCore-16t.front.png")});
}
