#include "library/datasheetjob.h"
#include "library/datasheetpdf.h"
#include "library/hostile_pdfs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
        if (kMeasuresMemory) EXPECT_LT(m.peakGrowth, 1024 * kMiB);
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
    if (kMeasuresMemory) EXPECT_LT(m.peakGrowth, 300 * kMiB);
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
