#include "library/datasheetchild.h"
#include "library/datasheetjob.h"
#include "library/datasheetpdf.h"
#include "library/hostile_pdfs.h"
#include "library/pdfmodule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <atomic>
#include <mutex>
#include <sys/stat.h>
#include <thread>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace zr;
using namespace zr::Datasheet;

// Files that would hold the reader for minutes, take gigabytes or never end, and files that are no
// PDF: each read ends within a generous guard and a memory bound, and says what is true.

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresMemory = false; // the sanitizer's own memory hides the reader's
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasuresMemory = false;
#else
constexpr bool kMeasuresMemory = true;
#endif
#else
constexpr bool kMeasuresMemory = true;
#endif

constexpr qint64 kMiB = qint64(1) << 20;

qint64 statusKiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The process's peak resident memory since the last reset, in bytes; the reset sets the peak to
// what is resident now.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
qint64 peakBytes() { return statusKiB("VmHWM:") * 1024; }
qint64 residentBytes() { return statusKiB("VmRSS:") * 1024; }

// Ends the whole test program when a call outlives its guard: a read that never ends must fail
// the run, not hang it.
class Guard {
public:
    Guard(const std::string& name, std::chrono::seconds limit)
        : m_thread([this, name, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; })) {
                  std::fprintf(stderr, "%s: still reading after %lld s\n", name.c_str(), qlonglong(limit.count()));
                  std::_Exit(1);
              }
          }) {}
    ~Guard() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

struct Measured {
    JobResult read;
    qint64 milliseconds = 0;
    qint64 peakGrowth = 0; // bytes above what was resident before the call
};

Measured measured(const std::string& name, const std::function<JobResult()>& call) {
    Measured out;
    resetPeak();
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    {
        Guard guard(name, std::chrono::seconds(120));
        out.read = call();
    }
    out.milliseconds = clock.elapsed();
    out.peakGrowth = peakBytes() - before;
    return out;
}

struct Folder {
    QTemporaryDir dir;
    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
};

} // namespace

TEST(DatasheetHostile, EachFileIsReadWithinBoundsAndSaysWhatIsTrue) {
    Folder files;
    struct Case {
        const char* name;
        std::function<QString(Folder&)> make;
        QString sentence;
    };
    const Case cases[] = {
        {"a missing file", [](Folder& d) { return d.dir.filePath("absente.pdf"); }, missingFileProblem()},
        {"a folder named x.pdf",
         [](Folder& d) {
             QDir(d.dir.path()).mkdir("x.pdf");
             return d.dir.filePath("x.pdf");
         },
         folderProblem()},
        {"a pipe named y.pdf",
         [](Folder& d) {
             const QString path = d.dir.filePath("y.pdf");
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         notAFileProblem()},
        {"a link to /dev/zero",
         [](Folder& d) {
             const QString path = d.dir.filePath("zero.pdf");
             EXPECT_TRUE(QFile::link("/dev/zero", path));
             return path;
         },
         notAFileProblem()},
        {"/dev/urandom itself", [](Folder&) { return QStringLiteral("/dev/urandom"); }, notAFileProblem()},
        {"a PNG named .pdf", [](Folder& d) { return d.put("photo.pdf", hostilepdf::png()); }, notPdfProblem()},
        {"a PDF locked by a password", [](Folder& d) { return d.put("locked.pdf", hostilepdf::locked()); },
         lockedProblem()},
        {"a PDF header and nothing else", [](Folder& d) { return d.put("header.pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"); },
         damagedProblem()},
        {"a page drawing a declared 100000 x 100000 image",
         [](Folder& d) { return d.put("side.pdf", hostilepdf::declaredImage(100000, 100000)); }, sizeLimitProblem()},
        {"a page drawing a declared 30000 x 30000 image 50 times",
         [](Folder& d) { return d.put("drawn.pdf", hostilepdf::declaredImage(30000, 30000, 50)); },
         sizeLimitProblem()},
        {"a content stream inflating to 80 MiB",
         [](Folder& d) {
             return d.put("content.pdf", hostilepdf::pagesOf(hostilepdf::streamOf("/Filter /FlateDecode",
                                                                                   hostilepdf::deflated("0 0 m ", 80 * kMiB)),
                                                            {}));
         },
         sizeLimitProblem()},
        {"a 2000 x 1000 image inflating to 80 MiB",
         [](Folder& d) {
             return d.put("bomb.pdf", hostilepdf::pagesOf(hostilepdf::drawing(1),
                                                         {hostilepdf::imageOf(2000, 1000, hostilepdf::deflated("\x80", 80 * kMiB))}));
         },
         modelMissingProblem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make(files);
        const Measured m = measured(c.name, [&] { return defaultWork()(path, {"Acme"}, 16, {}); });
        EXPECT_EQ(m.read.result.aiProblem, c.sentence);
        EXPECT_TRUE(m.read.pictures.isEmpty());
        // Guards far above what a read takes, against a return of the minutes these files took.
        EXPECT_LT(m.milliseconds, 60000);
        if (kMeasuresMemory) {
            EXPECT_LT(m.peakGrowth, 1024 * kMiB);
        }
        if (c.sentence == notAFileProblem()) {
            // The steps of a read refuse it too: none of them opens it.
            struct NoOcr : Recognizer {
                QString recognise(const QImage&) override { return QString(); }
            } ocr;
            const Measured steps = measured(c.name, [&] {
                JobResult r;
                r.pictures = images(path, 16);
                EXPECT_TRUE(pages(path, 30, ocr).isEmpty());
                return r;
            });
            EXPECT_TRUE(steps.read.pictures.isEmpty());
        }
    }
}

// Forty distinct 2400 x 1600 pictures: no more than the 16 returned are ever held, each at most
// 1600 pixels wide, so that memory does not grow with the number of pictures.
TEST(DatasheetHostile, PicturesAreKeptOnlyAsFarAsTheyAreReturned) {
    Folder files;
    const QString path = files.put("many.pdf", hostilepdf::distinctPictures(40, 2400, 1600));
    const Measured m = measured("many pictures", [&] {
        JobResult r;
        r.pictures = images(path, 16);
        return r;
    });
    ASSERT_EQ(m.read.pictures.size(), 16);
    for (const QImage& picture : m.read.pictures)
        EXPECT_LE(picture.width(), kPictureSide);
    // Held whole, the forty pictures take 600 MB; sixteen at the kept size about 110 MB.
    if (kMeasuresMemory) {
        EXPECT_LT(m.peakGrowth, 300 * kMiB);
    }
    EXPECT_LT(m.milliseconds, 60000);

    // Fewer wanted, fewer held: the answer is the same as the first of the longer one.
    const QList<QImage> three = images(path, 3);
    ASSERT_EQ(three.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three[i], m.read.pictures[i]);
}

// Thirty pages that each need recognition, read with a one-second budget: the read stops, keeps
// what it read and says that the rest was left.
TEST(DatasheetHostile, TheDeadlineEndsARecognitionHeavyRead) {
    Folder files;
    QByteArray noise(1200 * 900, '\0');
    quint32 seed = 1;
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = char((seed >> 24) & 0x80 ? 0xff : 0);
    }
    const QString path = files.put(
        "scans.pdf", hostilepdf::pagesOf(hostilepdf::streamOf({}, "q 595 0 0 842 0 0 cm /Im0 Do Q\n"),
                                         {hostilepdf::imageOf(1200, 900, hostilepdf::deflated(noise, noise.size()))}, 30));
    TesseractRecognizer tesseract;
    NoLocalModel none;
    Budget budget;
    budget.deadline = QDeadlineTimer(1000);
    const Measured m = measured("recognition", [&] {
        JobResult r;
        r.result = read(path, {}, none, tesseract, budget);
        return r;
    });
    EXPECT_TRUE(budget.pastDeadline);
    EXPECT_EQ(m.read.result.aiProblem, timeLimitProblem());
    EXPECT_EQ(m.read.result.model, "scans");
    // One page's recognition at most runs past the deadline before it stops.
    EXPECT_LT(m.milliseconds, 30000);

    // With time enough, nothing is said about the budget.
    Budget enough;
    const QString small = files.put("small.pdf", hostilepdf::pagesOf(hostilepdf::streamOf({}, "BT ET"), {}));
    EXPECT_EQ(read(small, {}, none, tesseract, enough).aiProblem, modelMissingProblem());
    EXPECT_FALSE(enough.pastDeadline || enough.pastBounds);
}

// The walk over pictures stops at the deadline too.
TEST(DatasheetHostile, ThePictureWalkStopsAtTheDeadline) {
    Folder files;
    const QString path = files.put("many.pdf", hostilepdf::distinctPictures(20, 2400, 1600));
    Budget spent;
    spent.deadline = QDeadlineTimer(0);
    EXPECT_TRUE(images(path, 16, spent).isEmpty());
    EXPECT_TRUE(spent.pastDeadline);
    EXPECT_EQ(spent.problem(), timeLimitProblem());
}

// The walk itself, through the PDF module: its deadline passing while it walks, or its decoded
// bytes spent, ends it before the next picture.
TEST(DatasheetHostile, ThePictureWalkEndsWhereItsDeadlineOrItsBytesRunOut) {
    Folder files;
    const QString path = files.put("many.pdf", hostilepdf::distinctPictures(20, 900, 600));
    const PdfModule::Table* pdf = PdfModule::table();
    ASSERT_NE(pdf, nullptr);
    struct Walked {
        int taken = 0;
        std::chrono::milliseconds pause{0};
    };
    struct Case {
        const char* name;
        qint64 deadline; // milliseconds
        qint64 bytes;
        std::chrono::milliseconds pause; // each picture taken holds the walk this long
        PdfModule::ImageVisitor::Stop stop;
        int taken;
    };
    const Case cases[] = {
        {"time enough, bytes enough", 60000, PdfModule::kMaxDecodedBytes, std::chrono::milliseconds(0),
         PdfModule::ImageVisitor::Stop::none, 20},
        {"the deadline passes during the first picture", 300, PdfModule::kMaxDecodedBytes,
         std::chrono::milliseconds(500), PdfModule::ImageVisitor::Stop::deadline, 1},
        {"the bytes of one picture", 60000, 900 * 600, std::chrono::milliseconds(0),
         PdfModule::ImageVisitor::Stop::bytes, 1},
        {"the bytes of three pictures", 60000, 3 * 900 * 600, std::chrono::milliseconds(0),
         PdfModule::ImageVisitor::Stop::bytes, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Walked walked{0, c.pause};
        PdfModule::ImageVisitor visitor;
        visitor.context = &walked;
        visitor.wants = [](void*, qint64, qint64) { return true; };
        visitor.take = [](void* context, int, const QImage&, const QImage&) {
            auto* w = static_cast<Walked*>(context);
            ++w->taken;
            std::this_thread::sleep_for(w->pause);
        };
        visitor.deadline = QDeadlineTimer(c.deadline);
        visitor.bytes = c.bytes;
        {
            Guard guard(c.name, std::chrono::seconds(60));
            pdf->images(path, 20, visitor);
        }
        EXPECT_EQ(visitor.stop, c.stop);
        EXPECT_EQ(walked.taken, c.taken);
    }
}

// ---------------------------------------------------------------- the reader process

namespace {

// A datasheet of text read well: the file read after each hostile one.
QByteArray goodDatasheet() {
    return hostilepdf::pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 << /Type "
                              "/Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /Contents 4 0 R >>",
                              hostilepdf::streamOf({}, "BT /F1 11 Tf 60 780 Td 14 TL (Acme Rackmaster 2000) Tj "
                                                       "T* (2U rack unit) Tj T* (Dimensions \\(W x H x D\\): 483 x 88 x 350 mm) Tj "
                                                       "T* (Net weight 4.2 kg) Tj T* (Power consumption: 45 W) Tj "
                                                       "T* (Inputs) Tj T* (4 x 12G-SDI) Tj ET")});
}

void expectGood(const Reader::Outcome& read) {
    EXPECT_EQ(read.stop, Reader::Stop::none);
    EXPECT_EQ(read.read.result.brand, "Acme");
    EXPECT_EQ(read.read.result.units, 2);
    EXPECT_EQ(read.read.result.depthMM, 350.0);
    EXPECT_EQ(read.read.result.powerW, 45.0);
}

QString stoppedStart() { return QStringLiteral("Ce PDF n'a pas pu être lu en entier : "); }

} // namespace

// Files that crash the PDF libraries, take them past every budget or past any memory: each ends
// with the reader process, within the hard deadline, with a sentence that says why and what was
// read before; the program goes on and the good file read after it is read whole.
TEST(DatasheetHostile, FilesThatStopTheReaderEndWithTheirSentenceAndTheNextFileIsRead) {
    ASSERT_FALSE(Reader::program().isEmpty());
    Folder files;
    const QString good = files.put("good.pdf", goodDatasheet());
    const QString past = Reader::stoppedProblem(Reader::Stop::deadline, 0, 1, std::nullopt).section(u'.', 0, 0);
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        // The sentence begins with one of these: the reader's stop, or the sentence of a read that
        // ended by itself (the reader's memory limit makes some libraries give up early, and well;
        // under a sanitizer the same limit stops the reader instead; a huge image drawn takes
        // the reader most of its budget, and on a loaded machine all of it).
        QStringList begins;
    };
    const QString crash = stoppedStart() + QStringLiteral("le lecteur de PDF s'est arrêté sur une erreur.");
    const QString memory = stoppedStart() + QStringLiteral("sa lecture demandait plus que la mémoire permise (1 Go).");
    const Case cases[] = {
        {"a glyph map inflating to 600 MiB", [] { return hostilepdf::cidToGidMapBomb(600 * kMiB); }, {memory}},
        {"a page tree 30000 levels deep", [] { return hostilepdf::deepPageTree(30000); }, {crash}},
        {"a Type 1 font program of 4 GiB, deflated twice",
         [] { return hostilepdf::fontProgramBomb("/FontFile", qint64(4) << 30); }, {memory}},
        {"a CFF font program of 1 GiB", [] { return hostilepdf::fontProgramBomb("/FontFile3", qint64(1) << 30); }, {memory}},
        {"a character map of 1 GiB", [] { return hostilepdf::fontProgramBomb("/ToUnicode", qint64(1) << 30); }, {memory}},
        {"a JBIG2 stream declaring 65535 x 65535", [] { return hostilepdf::jbig2Declared(65535); },
         {modelMissingProblem(), memory}},
        {"forms ten per level, 10^6 text draws", [] { return hostilepdf::nestedForms(6); }, {past}},
        {"an inline image declaring 10^6 x 10^6", [] { return hostilepdf::inlineImage(1000000); }, {past}},
        {"a CCITT image declaring 10^6 by /W /H", [] { return hostilepdf::ccittAbbreviated(1000000); }, {past}},
        {"an image sized in real numbers", [] { return hostilepdf::realSizedImage(60000); }, {modelMissingProblem(), timeLimitProblem(), past}},
        {"an image in a form 12 deep", [] { return hostilepdf::deepFormImage(12, 60000); }, {modelMissingProblem(), timeLimitProblem(), past}},
        {"an image in an annotation", [] { return hostilepdf::annotationImage(60000); }, {modelMissingProblem(), timeLimitProblem(), past}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.put(QString::fromUtf8(c.name).replace(QRegularExpression("[^A-Za-z0-9]"), "_") + ".pdf", c.make());
        const Measured m = measured(c.name, [&] {
            Reader::Outcome out = Reader::readInProcess(path, {"Acme"}, 16, {});
            EXPECT_NE(out.stop, Reader::Stop::garbage);
            return out.read;
        });
        const QString sentence = m.read.result.aiProblem.value_or(QString());
        // On a busy machine any read may reach the deadline before its own end: then the deadline's
        // sentence is the true one.
        const bool reachedDeadline = m.milliseconds >= Reader::kHardDeadline.count() - 1000;
        EXPECT_TRUE(std::any_of(c.begins.begin(), c.begins.end(), [&](const QString& b) { return sentence.startsWith(b); }) ||
                    (reachedDeadline && sentence.startsWith(past)))
            << sentence.toStdString() << " after " << m.milliseconds << " ms";
        EXPECT_LT(m.milliseconds, Reader::kHardDeadline.count() + 5000);
        // The reader's memory is its own: the program's grows by no more than what came back.
        if (kMeasuresMemory) {
            EXPECT_LT(m.peakGrowth, 200 * kMiB);
        }
        expectGood(Reader::readInProcess(good, {"Acme"}, 16, {}));
    }
}

// Sparse files that begin as a PDF: one of a terabyte is refused at once for its size; one just
// below the bound is given up at the deadline (by its reader, or by the program that kills it), or
// found damaged by a reader that gets through its zeros just before then.
TEST(DatasheetHostile, SparseFilesEndAtOnceOrAtTheDeadline) {
    Folder files;
    struct Case {
        const char* name;
        qint64 size;
        qint64 within; // milliseconds
        QStringList begins; // the sentence begins with one of these
    };
    const Case cases[] = {
        {"a terabyte", qint64(1) << 40, 5000, {tooLargeProblem()}},
        {"just below the bound", kMaxFileBytes, Reader::kHardDeadline.count() + 5000,
         {timeLimitProblem(), stoppedStart() + "sa lecture a dépassé 20 s", damagedProblem()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.put(QString::fromUtf8(c.name).replace(u' ', u'_') + ".pdf", "%PDF-1.4\n");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            if (!f.resize(c.size)) GTEST_SKIP() << "this file system holds no sparse file of that size";
        }
        const Measured m = measured(c.name, [&] { return Reader::readInProcess(path, {}, 16, {}).read; });
        const QString sentence = m.read.result.aiProblem.value_or(QString());
        EXPECT_TRUE(std::any_of(c.begins.begin(), c.begins.end(), [&](const QString& b) { return sentence.startsWith(b); }))
            << sentence.toStdString();
        EXPECT_LT(m.milliseconds, c.within);
    }
}

// The reader made to fail on purpose, after it sent its page texts: whatever the way it ends, the
// program survives, keeps the pages and says why; the next file is read.
TEST(DatasheetHostile, AReaderThatFailsKeepsWhatItSentAndSaysWhy) {
    Folder files;
    const QString good = files.put("good.pdf", goodDatasheet());
    struct Case {
        const char* fault;
        std::chrono::milliseconds deadline;
        Reader::Stop stop;
        QString why;
    };
    const Case cases[] = {
        {"abort", Reader::kHardDeadline, Reader::Stop::crash, "le lecteur de PDF s'est arrêté sur une erreur."},
        {"memory", Reader::kHardDeadline, Reader::Stop::memory, "sa lecture demandait plus que la mémoire permise (1 Go)."},
        // Long enough for a reader started on a busy machine to send its page first.
        {"hang", std::chrono::milliseconds(10000), Reader::Stop::deadline, "sa lecture a dépassé 20 s et a été arrêtée."},
        {"frame", Reader::kHardDeadline, Reader::Stop::garbage, "le lecteur de PDF a renvoyé des données illisibles."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Reader::Options options;
        options.deadline = c.deadline;
        options.arguments = {"--fault", c.fault};
        QElapsedTimer clock;
        clock.start();
        Reader::Outcome out;
        {
            Guard guard(c.fault, std::chrono::seconds(60));
            out = Reader::readInProcess(good, {"Acme"}, 16, {}, nullptr, options);
        }
        EXPECT_EQ(out.stop, c.stop);
        EXPECT_EQ(out.read.result.aiProblem,
                  stoppedStart() + c.why + " Lu avant l'arrêt : 1 page sur 1 ; le reste n'a pas été lu.");
        // The page sent before the fault is read by the rules.
        EXPECT_EQ(out.read.result.units, 2);
        EXPECT_EQ(out.read.result.depthMM, 350.0);
        // The bogus frame is refused at once, not at the deadline.
        if (c.stop == Reader::Stop::garbage) {
            EXPECT_LT(clock.elapsed(), 15000);
        }
        expectGood(Reader::readInProcess(good, {"Acme"}, 16, {}));
    }
}

// A read whose job is cancelled kills its reader at once.
TEST(DatasheetHostile, CancellingKillsTheReader) {
    Folder files;
    const QString good = files.put("good.pdf", goodDatasheet());
    Reader::Options options;
    options.arguments = {"--fault", "hang"};
    std::atomic<bool> cancelled{false};
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cancelled = true;
    });
    QElapsedTimer clock;
    clock.start();
    const Reader::Outcome out = Reader::readInProcess(good, {}, 16, {}, &cancelled, options);
    cancel.join();
    EXPECT_EQ(out.stop, Reader::Stop::cancelled);
    EXPECT_LT(clock.elapsed(), 10000);
}

// The frames the program takes from the reader, and those it refuses.
TEST(DatasheetHostile, TheReadersFramesAreReadStrictly) {
    using namespace Reader;
    const auto read = [](const QByteArray& bytes, int pictures = 16) {
        FrameReader r(pictures);
        QList<Message> out;
        // Fed a byte at a time: a frame is taken only once it is whole.
        for (char b : bytes) {
            r.feed(&b, 1);
            while (std::optional<Message> m = r.next())
                out << *m;
        }
        return std::make_pair(out, r.broken());
    };
    QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(10, 20, 30, 255));
    const QByteArray whole = pageCountFrame(2) + pageFrame("Hauteur 2U") + pageFrame("é") + picturesFrame() +
                             pictureFrame(1, picture) + endFrame(false, true);
    const auto [messages, broken] = read(whole);
    EXPECT_FALSE(broken);
    ASSERT_EQ(messages.size(), 6);
    EXPECT_EQ(messages[0].number, 2);
    EXPECT_EQ(messages[2].text, "é");
    EXPECT_EQ(messages[4].picture, picture);
    EXPECT_TRUE(messages[5].pastBounds && !messages[5].pastDeadline);

    QByteArray tooLong(1, 'T');
    for (int i = 0; i < 4; ++i)
        tooLong += char(0xff);
    QByteArray wrongSize = pictureFrame(1, picture);
    wrongSize[5 + 4] = 9; // a width that the samples do not fill
    QByteArray tooWide = pictureFrame(0, picture);
    tooWide[5 + 4] = char(0x41), tooWide[5 + 5] = char(0x06); // 1601 pixels
    const struct {
        const char* name;
        QByteArray bytes;
        int pictures;
    } bogus[] = {
        {"an unknown kind", pageCountFrame(1) + frame(Kind(char('Z')), "x"), 16},
        {"a text longer than its bound", pageCountFrame(1) + tooLong, 16},
        {"a page before the count", pageFrame("x"), 16},
        {"a second count", pageCountFrame(1) + pageCountFrame(1), 16},
        {"a count of two bytes", frame(Kind::pageCount, "ab"), 16},
        {"a picture outside the walk", pageCountFrame(1) + pictureFrame(0, picture), 16},
        {"pictures that were not asked for", pageCountFrame(1) + picturesFrame(), 0},
        {"a picture whose samples do not fit its size", pageCountFrame(1) + picturesFrame() + wrongSize, 16},
        {"a picture wider than any kept", pageCountFrame(1) + picturesFrame() + tooWide, 16},
        {"more pictures than a box takes in",
         pageCountFrame(1) + picturesFrame() + pictureFrame(1, picture) + pictureFrame(1, picture) + pictureFrame(1, picture), 1},
        {"a frame after the end", pageCountFrame(1) + endFrame(false, false) + pageFrame("x"), 16},
        {"an end with unknown flags", pageCountFrame(1) + frame(Kind::end, "\x07"), 16},
        {"31 pages", [] {
             QByteArray b = pageCountFrame(40);
             for (int i = 0; i < 31; ++i)
                 b += pageFrame("x");
             return b;
         }(), 16},
    };
    for (const auto& b : bogus) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(read(b.bytes, b.pictures).second);
    }
}

// A reader that cannot be started reads nothing and says so; the program goes on.
TEST(DatasheetHostile, AReaderThatCannotStartSaysSo) {
    Folder files;
    const QString good = files.put("good.pdf", goodDatasheet());
    Reader::Options options;
    options.program = files.dir.filePath("zelvar-fiche");
    const Reader::Outcome out = Reader::readInProcess(good, {"Acme"}, 16, {}, nullptr, options);
    EXPECT_EQ(out.stop, Reader::Stop::unavailable);
    EXPECT_EQ(out.read.result.aiProblem,
              "Le lecteur de fiches « zelvar-fiche » n'a pas pu être lancé : le PDF n'a pas été lu.");
    EXPECT_FALSE(out.read.result.units.has_value());
}

// The pictures the reader sends as it keeps them make, in the program, the same answer as a walk
// in this process: the same sixteen of twenty-four, in the same order, with the same pixels.
TEST(DatasheetHostile, PicturesFromTheReaderAreThoseOfTheWalkHere) {
    Folder files;
    const QString path = files.put("many.pdf", hostilepdf::distinctPictures(24, 900, 600));
    const QList<QImage> here = images(path, 16);
    const Reader::Outcome there = Reader::readInProcess(path, {}, 16, {});
    EXPECT_EQ(there.stop, Reader::Stop::none);
    ASSERT_EQ(there.read.pictures.size(), here.size());
    for (qsizetype i = 0; i < here.size(); ++i)
        EXPECT_EQ(there.read.pictures[i], here[i].convertToFormat(QImage::Format_ARGB32_Premultiplied)) << i;
}
