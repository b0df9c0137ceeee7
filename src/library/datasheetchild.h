#pragma once

// Each datasheet is read by a process of its own, the reader (zelvar-fiche, installed beside the
// modules): the PDF libraries run there, under a memory limit, and the program kills the reader at
// a hard deadline. Whatever a file makes those libraries do (abort, overflow their stack, allocate
// gigabytes, loop for minutes), the program goes on, keeps what the reader sent before it stopped
// and says why it stopped.
//
// The reader sends what it reads as it goes, on a pipe, in small frames: a kind byte, the payload's
// length on four bytes (little-endian), then the payload. The program refuses a frame of an unknown
// kind, of a length past its kind's bound, out of order, or whose payload does not read back.

#include "library/datasheet.h"
#include "library/datasheetjob.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <optional>

namespace zr::Datasheet::Reader {

// The reader's file name, in the modules' folder.
inline QString programName() { return QStringLiteral("zelvar-fiche"); }

// The memory the reader may take (its address space).
constexpr qint64 kMemoryLimit = qint64(1) << 30;
// The reader is killed this long after it started: the file's own budget, and time to end the
// picture being decoded when it ran out.
constexpr std::chrono::milliseconds kHardDeadline{23000};
// The status of a reader that ran out of memory.
constexpr int kOutOfMemoryStatus = 86;

// ---------------------------------------------------------------- frames

enum class Kind : char {
    pageCount = 'N', // the document's page count: 4 bytes
    page = 'T',      // one page's text, UTF-8
    pictures = 'P',  // the walk over the pictures begins: no payload
    picture = 'I',   // one kept picture: its page, width and height (4 bytes each), then its samples
    failure = 'F',   // the sentence of a file that did not open, UTF-8, in place of the pages
    end = 'E',       // the read's end: one byte, 1 when time ran out, 2 when a part was too large
};

// The longest page text sent, in UTF-16 code units (a longer one is cut): at most three bytes each.
constexpr qsizetype kMaxTextUnits = qsizetype(1) << 20;
constexpr qint64 kMaxTextBytes = 3 * qint64(kMaxTextUnits);
constexpr qint64 kMaxSentenceBytes = 4096;

QByteArray frame(Kind kind, const QByteArray& payload);
QByteArray pageCountFrame(int count);
QByteArray pageFrame(const QString& text);
QByteArray pictureFrame(int page, const QImage& picture);
QByteArray picturesFrame();
QByteArray failureFrame(const QString& sentence);
QByteArray endFrame(bool pastDeadline, bool pastBounds);

// One frame read back.
struct Message {
    Kind kind = Kind::end;
    int number = 0;       // the page count; a picture's page
    QString text;         // a page's text, a failure's sentence
    QImage picture;       // a picture, ARGB32 premultiplied
    bool pastDeadline = false;
    bool pastBounds = false;
};

// Reads frames from the bytes of the pipe as they come. Once a frame is refused the stream is
// broken and reads nothing more.
class FrameReader {
public:
    explicit FrameReader(int pictureLimit) : m_pictureLimit(pictureLimit) {}
    void feed(const char* data, qsizetype size) { m_bytes.append(data, size); }
    // The next whole frame; nothing when more bytes are needed, or when the stream is broken.
    std::optional<Message> next();
    bool broken() const { return m_broken; }
    // Whether the end frame came (nothing may follow it).
    bool ended() const { return m_ended; }

private:
    std::optional<Message> refuse();

    int m_pictureLimit;
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_broken = false;
    bool m_ended = false;
    bool m_counted = false;
    bool m_failed = false;
    bool m_inPictures = false;
    int m_pages = 0;
    int m_pictures = 0;
};

// ---------------------------------------------------------------- the reader's side

// The reader's whole run: `arguments` are the PDF's path and the number of pictures wanted, and
// for tests "--fault" and one of "abort", "memory", "hang" or "frame", done after the page texts.
// Frames go to the file descriptor `out`. Returns the process's status.
int serve(const QStringList& arguments, int out);

// ---------------------------------------------------------------- the program's side

// Why a reader stopped before its end frame.
enum class Stop { none, deadline, memory, crash, garbage, cancelled, unavailable };

// What the program asks of one read; the defaults are those of every datasheet read.
struct Options {
    std::chrono::milliseconds deadline = kHardDeadline;
    QString program;       // empty: the reader beside the modules
    QStringList arguments; // given after the path and the picture count (the tests' faults)
};

// What a read in the reader gave, beside its result: why it stopped, for the tests and the
// benchmark.
struct Outcome {
    JobResult read;
    Stop stop = Stop::none;
};

// The reader beside the modules (see Module::folders); empty when there is none.
QString program();

// Reads `path` in a reader process: page texts, then up to `pictureLimit` pictures, then the text
// rules on what came. A reader that stopped before its end leaves the sentence of `stoppedProblem`;
// `cancelled`, when given, is looked at while the reader runs and kills it once it is set.
Outcome readInProcess(const QString& path, const QStringList& brands, int pictureLimit,
                      const std::function<void(const QString&)>& progress,
                      const std::atomic<bool>* cancelled = nullptr, const Options& options = {});

// "Ce PDF n'a pas pu être lu en entier : " why the reader stopped, then what was read before it:
// the pages read of the document's count (when it came), and the pictures once their walk began.
QString stoppedProblem(Stop stop, int pagesRead, std::optional<int> pageCount, std::optional<int> pictures);
// "Le lecteur de fiches (zelvar-fiche) est introuvable à côté du programme." and the like.
QString unavailableProblem();

} // namespace zr::Datasheet::Reader
