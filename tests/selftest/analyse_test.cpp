/*
 * Checks the analysis of datasheets step by step: picking files among the arguments, gathering
 * brands, writing numbers, laying out one file's block, then whole runs. A run takes the files,
 * the known brands, a sink called with each block's bytes and, if given, the function that does
 * one read. One test passes its own read function to watch threads and order, another leaves it
 * out and gets the real reader. The last test starts the program itself as a child process and
 * judges it by its output and exit code. Expected blocks are compared as text, spaces included.
 */
#include "selftest/analyse.h"

#include "library/catalogue.h"
#include "library/datasheet_pdfs.h"
#include "library/hostile_pdfs.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zr;
using namespace zr::SelfTest;

namespace {

// Keeps one string per call of the sink, so a test can count the calls as well as compare their
// text.
QStringList splitBlocks(const QList<QByteArray>& blocks) {
    QStringList out;
    for (const QByteArray& b : blocks)
        out << QString::fromUtf8(b);
    return out;
}

} // namespace

TEST(Analyse, OnlyArgumentsEndingInPdfAreRead) {
    const QStringList args{"a.pdf", "b.PDF", "--selftest", "notes.txt", "dir/c d.pdf", ".pdf.bak", "x.pdf"};
    // The suffix is matched with its case and only at the very end: "b.PDF" and ".pdf.bak" both
    // drop out, while the space in "dir/c d.pdf" does no harm. The order of the arguments is kept.
    EXPECT_EQ(datasheetFiles(args), (QStringList{"a.pdf", "dir/c d.pdf", "x.pdf"}));
    EXPECT_TRUE(datasheetFiles({"--apply", "fiche.Pdf"}).isEmpty());
}

TEST(Analyse, EachBrandOnceInTheOrderMet) {
    QList<DeviceSpec> models(4);
    models[0].brand = "AJA";
    models[1].brand = "Barco";
    models[2].brand = "AJA";
    models[3].brand = "aja";
    // Brands are compared exactly: the second "AJA" is dropped, but "aja" stays as a brand of its
    // own.
    EXPECT_EQ(distinctBrands(models), (QStringList{"AJA", "Barco", "aja"}));
    const QStringList real = distinctBrands(BuiltinLibrary::all());
    EXPECT_TRUE(real.contains("Blackmagic"));
    // A set drops duplicates, so the sizes agree only if no brand came out twice.
    EXPECT_EQ(QSet<QString>(real.begin(), real.end()).size(), real.size());
}

TEST(Analyse, NumbersInTheirShortestFormWithAPoint) {
    struct Case {
        std::optional<double> value;
        const char* text;
    };
    // The text has the fewest digits that still read back as the same double, so 1/3 needs sixteen
    // of them. A whole number gets ".0", and very small or large values are written out without an
    // exponent. A missing value, NaN and infinity all become "?".
    const Case cases[] = {
        {600, "600.0"},
        {2.5, "2.5"},
        {0.35, "0.35"},
        {0.1, "0.1"},
        {0, "0.0"},
        {1e-7, "0.0000001"},
        {1e16, "10000000000000000.0"},
        {-3, "-3.0"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::nullopt, "?"},
        {std::numeric_limits<double>::quiet_NaN(), "?"},
        {std::numeric_limits<double>::infinity(), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = shortestNumber(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        // Tests for a value before dereferencing it, and leaves out NaN and infinity, whose "?"
        // cannot be read back. The comparison is exact on purpose: a near value would mean that
        // digits were lost.
        if (c.value && std::isfinite(*c.value)) {
            EXPECT_EQ(text.toDouble(), *c.value);
        }
    }
}

TEST(Analyse, TheBlockOfAFile) {
    Datasheet::Result full;
    full.brand = "Blackmagic";
    full.model = "Teranex Mini";
    full.category = Category::converter;
    full.units = 1;
    full.half = true; // not printed
    full.depthMM = 600;
    full.weightKG = 2.5;
    full.powerW = 0.35;
    full.ports = {PortGroup{Signal::sdi, PortDirection::input, 4, "SDI in", QString("12G")},
                  PortGroup{Signal::hdmi, PortDirection::output, 1, "HDMI", std::nullopt}};
    // Nothing but the problem is set, which shows what each missing value prints.
    Datasheet::Result empty;
    empty.aiProblem = Datasheet::noTextProblem();

    struct Case {
        const char* name;
        QString file;
        Datasheet::Result result;
        int pictures;
        // When empty, only the capped picture count is checked.
        QString block;
    };
    // The layout is the same with or without findings: empty brand and model leave their
    // separators in place, and the line of ports is still printed with its three spaces. A problem
    // adds a last line starting with "!".
    const Case cases[] = {
        {"everything found", "teranex.pdf", full, 3,
         "== teranex.pdf\n"
         "   Blackmagic | Teranex Mini | converter | 1 U | 600.0 mm | 2.5 kg | 0.35 W | images 3\n"
         "   4×sdi:input 1×hdmi:output\n"},
        {"nothing found", "vide.pdf", empty, 0,
         "== vide.pdf\n"
         "    |  | ? | ? U | ? mm | ? kg | ? W | images 0\n"
         "   \n"
         "   ! Aucun texte lisible dans ce PDF.\n"},
        {"pictures capped", "photos.pdf", full, 40, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString block = analysisBlock(c.file, c.result, c.pictures);
        if (!c.block.isEmpty())
            EXPECT_EQ(block, c.block);
        else
            EXPECT_TRUE(block.contains(" W | images 16\n"));
    }
}

// The reads run one after the other on a thread of their own while the main thread serves its
// events: a read that needs the main thread (as the reader's progress does) finishes.
TEST(Analyse, ReadsInOrderOffTheMainThreadWhileTheMainThreadServes) {
    QThread* main = QThread::currentThread();
    QStringList order;
    QList<QByteArray> blocks;
    // offMain starts true and is and-ed at each read, so a single read on the main thread turns it
    // false for good.
    bool offMain = true, served = false;
    int running = 0, overlap = 0;
    auto work = [&](const QString& path, const QStringList& brands, int limit,
                    const std::function<void(const QString&)>&) {
        // Counts this read before comparing, so overlap keeps the highest number of reads under
        // way at once. Two reads together would make it 2.
        overlap = std::max(overlap, ++running);
        offMain = offMain && QThread::currentThread() != main;
        EXPECT_EQ(limit, 16);
        EXPECT_EQ(brands, QStringList{"AJA"});
        // Blocks until the main thread has run it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { served = true; }, Qt::BlockingQueuedConnection);
        // Reached only after the main thread has run the call above. If analyseDatasheets waited
        // without serving events, the two threads would block each other and the test would hang
        // rather than fail.
        order << path;
        Datasheet::JobResult r;
        r.result.brand = "AJA";
        // The images are null, as only their number matters. Twenty for b.pdf goes past the limit
        // of 16 that was passed in, which shows that the block caps the count itself.
        r.pictures = QList<QImage>(path == "b.pdf" ? 20 : 1);
        // Leaves before running is lowered. That is harmless only because c.pdf is the last file:
        // a read after it would push overlap to 2.
        if (path == "c.pdf") throw std::runtime_error("broken library");
        --running;
        return r;
    };
    const int status = analyseDatasheets(
        {"dir/a.pdf", "b.pdf", "c.pdf"}, {"AJA"}, [&](const QByteArray& b) { blocks << b; }, work);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(offMain);
    EXPECT_TRUE(served);
    EXPECT_EQ(overlap, 1);
    EXPECT_EQ(order, (QStringList{"dir/a.pdf", "b.pdf", "c.pdf"}));
    const QStringList text = splitBlocks(blocks);
    ASSERT_EQ(text.size(), 3);
    // The header carries the file name alone: "dir/a.pdf" becomes "a.pdf".
    EXPECT_TRUE(text[0].startsWith("== a.pdf\n   AJA | "));
    EXPECT_TRUE(text[0].contains("images 1\n"));
    EXPECT_TRUE(text[1].contains("images 16\n"));
    // A read that throws reads as a file without text, and the run goes on to its end.
    EXPECT_TRUE(text[2].endsWith("   ! Aucun texte lisible dans ce PDF.\n"));
}

// An empty list is a success: status 0, with neither the read function nor the sink called.
TEST(Analyse, NoFileReadsNothingAndPrintsNothing) {
    bool called = false;
    QList<QByteArray> blocks;
    auto work = [&](const QString&, const QStringList&, int, const std::function<void(const QString&)>&) {
        called = true;
        return Datasheet::JobResult{};
    };
    EXPECT_EQ(analyseDatasheets(
                  {}, {"AJA"}, [&](const QByteArray& b) { blocks << b; }, work),
              0);
    EXPECT_FALSE(called);
    EXPECT_TRUE(blocks.isEmpty());
}

// The real reader on two datasheets made here, with a word that is no PDF between them.
TEST(Analyse, TwoMadeDatasheetsThroughTheRealReader) {
    QTemporaryDir dir;
    const QString first = QDir(dir.path()).filePath("Blackmagic X1 Pro.pdf");
    const QString second = QDir(dir.path()).filePath("vide.pdf");
    ASSERT_TRUE(testpdf::write(
        first, testpdf::make({testpdf::Page{testpdf::specPage("Blackmagic", "X1 Pro"),
                                            {},
                                            {testpdf::productPicture(1), testpdf::productPicture(2)},
                                            false}})));
    // The name passes the argument filter, but the content is plain text, so the refusal comes
    // from the reader, with another sentence than for a PDF without text.
    ASSERT_TRUE(testpdf::write(second, "pas un PDF\n"));
    const QStringList files = datasheetFiles({first, "--apply", second});
    ASSERT_EQ(files.size(), 2);
    QList<QByteArray> blocks;
    // No read function is passed here, so the default one does the work.
    EXPECT_EQ(analyseDatasheets(files, distinctBrands(BuiltinLibrary::all()),
                                [&](const QByteArray& b) { blocks << b; }),
              0);
    const QStringList text = splitBlocks(blocks);
    ASSERT_EQ(text.size(), 2);
    const QStringList lines = text[0].split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "== Blackmagic X1 Pro.pdf");
    EXPECT_TRUE(lines[1].startsWith("   Blackmagic | X1 Pro | ")) << lines[1].toStdString();
    // Start and end of the line are checked apart, which leaves the category between them open.
    EXPECT_TRUE(lines[1].endsWith(" | 2 U | 350.0 mm | 4.2 kg | 45.0 W | images 2"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("   4×sdi:input 2×hdmi:output")) << lines[2].toStdString();
    EXPECT_EQ(text[1], "== vide.pdf\n    |  | ? | ? U | ? mm | ? kg | ? W | images 0\n   \n"
                       "   ! Ce fichier n'est pas un PDF.\n");
}

// Datasheets that crash the PDF libraries or take them past all memory, given to the program
// itself between good ones: each gets its block and its sentence, each good file after one is read,
// and the run ends with status 0 and nothing on standard error.
TEST(Analyse, TheProgramOutlivesDatasheetsThatCrashTheirReader) {
    QTemporaryDir dir;
    // Uses EXPECT_TRUE because the ASSERT macros return without a value, which a lambda returning
    // a path does not allow.
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        EXPECT_TRUE(testpdf::write(path, bytes));
        return path;
    };
    const QString good = put("Blackmagic X1 Pro.pdf",
                             testpdf::make({testpdf::Page{testpdf::specPage("Blackmagic", "X1 Pro"), {}, {}, false}}));
    // Each entry holds the file's name, its bytes and the end of the sentence expected for it. The
    // qint64 matters: 4 << 30 is 4294967296, too large for a 32-bit int.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } kinds[] = {
        {"glyphes.pdf", hostilepdf::cidToGidMapBomb(qint64(600) << 20),
         "sa lecture demandait plus que la mémoire permise (1 Go)."},
        {"arbre.pdf", hostilepdf::deepPageTree(30000), "le lecteur de PDF s'est arrêté sur une erreur."},
        {"police.pdf", hostilepdf::fontProgramBomb("/FontFile", qint64(4) << 30),
         "sa lecture demandait plus que la mémoire permise (1 Go)."},
    };
    QStringList arguments{"--analyse-fiche"};
    // A good file follows each bad one, so bad blocks land at even places and good ones at odd
    // places, six in all.
    for (const auto& k : kinds)
        arguments << put(k.name, k.bytes) << good;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display, and the two XDG folders keep the run away from the
    // user's own settings and data.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ZR_PROGRAM), arguments);
    ASSERT_TRUE(program.waitForFinished(5 * 60 * 1000));
    // The exit code means something only after a normal exit, so a crash of the program is ruled
    // out first.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError(), QByteArray());
    // Splitting removes the "== " mark, so each piece starts with its file name. The empty piece
    // before the first mark is skipped, or there would be seven.
    const QStringList blocks = QString::fromUtf8(program.readAllStandardOutput()).split("== ", Qt::SkipEmptyParts);
    ASSERT_EQ(blocks.size(), 6);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(kinds[i].name);
        EXPECT_TRUE(blocks[2 * i].startsWith(kinds[i].name));
        EXPECT_TRUE(blocks[2 * i].contains(QStringLiteral("   ! Ce PDF n'a pas pu être lu en entier : ") + kinds[i].why))
            << blocks[2 * i].toStdString();
        EXPECT_TRUE(blocks[2 * i + 1].contains(" | 2 U | 350.0 mm | 4.2 kg | 45.0 W | images 0")) << blocks[2 * i + 1].toStdString();
    }
}
