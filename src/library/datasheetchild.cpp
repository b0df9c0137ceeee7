/*
 * Reads a PDF in a child process, so that a crash or runaway memory there leaves the calling
 * program standing. In the child, serve() limits its resources, reads pages and pictures, and
 * writes each as a frame as soon as it has it. In the program, readInProcess() spawns the child,
 * feeds its bytes to FrameReader, gathers the messages in Collected and runs the text rules on
 * them. Both sides share one order of frames: a page count and its pages, or else a failure; then
 * a pictures mark and its pictures, if wanted; then an end frame, after which no byte is accepted.
 */
#include "library/datasheetchild.h"

#include "app/module.h"
#include "library/datasheetimages.h"
#include "library/datasheetpdf.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

// POSIX leaves this declaration to the program; readInProcess() copies the variables to hand them
// to the child.
extern char** environ;

namespace zr::Datasheet::Reader {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test is nested because a compiler without __has_feature could not parse the call, even
// behind a defined() check on the same line.
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

// Lowest byte first, whatever the machine's own order: 0x0102 is written as 02 01 00 00.
void putNumber(QByteArray& out, quint32 n) {
    for (int i = 0; i < 4; ++i)
        out += char((n >> (8 * i)) & 0xff);
}

// The caller must have checked that four bytes exist from `at`. The step through uchar keeps a
// byte of 0x80 or more from being sign-extended over the higher bits.
quint32 numberAt(const QByteArray& bytes, qsizetype at) {
    quint32 n = 0;
    for (int i = 0; i < 4; ++i)
        n |= quint32(uchar(bytes[at + i])) << (8 * i);
    return n;
}

// The longest payload of each kind; an unknown kind has none.
std::optional<qint64> longest(char kind) {
    // The byte comes from the child and may match no Kind; there is no default case, so such a
    // value falls through to the empty result and next() refuses it.
    switch (Kind(kind)) {
    case Kind::pageCount: return 4;
    case Kind::page: return kMaxTextBytes;
    case Kind::pictures: return 0;
    // Twelve bytes for page, width and height, then four per pixel of the largest square allowed;
    // the product is taken in 64 bits.
    case Kind::picture: return 12 + qint64(kPictureSide) * kPictureSide * 4;
    case Kind::failure: return kMaxSentenceBytes;
    case Kind::end: return 1;
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- frames

QByteArray frame(Kind kind, const QByteArray& payload) {
    // Layout: one kind byte, four length bytes, the payload. The payload is not measured against
    // longest() here, so each builder must keep within it: one frame over its bound makes the
    // receiver refuse the whole stream.
    QByteArray out;
    out.reserve(5 + payload.size());
    out += char(kind);
    putNumber(out, quint32(payload.size()));
    out += payload;
    return out;
}

QByteArray pageCountFrame(int count) {
    QByteArray payload;
    // A negative count becomes 0 instead of wrapping to a huge unsigned number.
    putNumber(payload, quint32(std::max(count, 0)));
    return frame(Kind::pageCount, payload);
}

QByteArray pageFrame(const QString& text) {
    // The cut is made in UTF-16 units before the conversion; one unit gives at most three bytes of
    // UTF-8, which bounds the payload.
    QString cut = text.left(kMaxTextUnits);
    // Never half a surrogate pair.
    if (cut.size() < text.size() && !cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    return frame(Kind::page, cut.toUtf8());
}

QByteArray picturesFrame() { return frame(Kind::pictures, {}); }

QByteArray pictureFrame(int page, const QImage& picture) {
    // One fixed format gives four bytes per pixel, and next() rebuilds the image in this same
    // format. The two must change together.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray payload;
    payload.reserve(12 + qsizetype(image.width()) * image.height() * 4);
    putNumber(payload, quint32(page));
    putNumber(payload, quint32(image.width()));
    putNumber(payload, quint32(image.height()));
    // Rows are copied one at a time at exactly width * 4 bytes, so the image's own line stride
    // never enters the payload.
    for (int y = 0; y < image.height(); ++y)
        payload.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return frame(Kind::picture, payload);
}

QByteArray failureFrame(const QString& sentence) { return frame(Kind::failure, sentence.toUtf8().left(kMaxSentenceBytes)); }

// Bit 0 is the deadline and bit 1 the bounds, so both together give 3, the largest value next()
// accepts.
QByteArray endFrame(bool pastDeadline, bool pastBounds) {
    return frame(Kind::end, QByteArray(1, char((pastDeadline ? 1 : 0) | (pastBounds ? 2 : 0))));
}

// Refusal is final. Only the lengths tell where the next frame starts, so after one bad frame
// there is no place to resume from.
std::optional<Message> FrameReader::refuse() {
    m_broken = true;
    m_bytes.clear();
    return std::nullopt;
}

// Gives one message per call. An empty result means either that more bytes are needed or that the
// stream was refused; broken() tells the two apart.
std::optional<Message> FrameReader::next() {
    if (m_broken) return std::nullopt;
    const qsizetype left = m_bytes.size() - m_at;
    if (left < 1) return std::nullopt;
    const char kind = m_bytes[m_at];
    const std::optional<qint64> bound = longest(kind);
    // Checked from the first byte on, before the length has arrived: an unknown kind, or anything
    // at all after the end frame, is refused at once.
    if (!bound || m_ended) return refuse();
    if (left < 5) return std::nullopt;
    const qint64 length = numberAt(m_bytes, m_at + 1);
    // A length over its kind's bound is refused from the five header bytes alone, so no memory is
    // spent waiting for a payload that was only announced.
    if (length > *bound) return refuse();
    if (left < 5 + length) return std::nullopt;
    const QByteArray payload = m_bytes.mid(m_at + 5, qsizetype(length));
    m_at += 5 + qsizetype(length);
    // What has been read is let go now and then, not at every frame.
    if (m_at > (qsizetype(1) << 20) && m_at * 2 > m_bytes.size()) {
        // What remains is shorter than what is dropped, so these moves never cost more than the
        // bytes already consumed. The payload was copied out above and is not touched.
        m_bytes.remove(0, m_at);
        m_at = 0;
    }

    Message m;
    m.kind = Kind(kind);
    // A page count and a failure exclude each other: whichever comes first opens the stream, and a
    // second of either kind is refused. A stream that failed therefore carries no page text.
    const bool opened = m_counted || m_failed;
    switch (m.kind) {
    case Kind::pageCount:
        if (opened || length != 4) return refuse();
        // The count travels as unsigned; values beyond an int are held at INT_MAX rather than
        // turning negative.
        m.number = int(std::min<quint32>(numberAt(payload, 0), quint32(INT_MAX)));
        m_counted = true;
        break;
    case Kind::page:
        if (!m_counted || m_inPictures || m_pages >= kPageLimit) return refuse();
        ++m_pages;
        m.text = QString::fromUtf8(payload);
        break;
    case Kind::failure:
        if (opened) return refuse();
        m_failed = true;
        m.text = QString::fromUtf8(payload);
        break;
    case Kind::pictures:
        // Pictures may follow a failure as well as pages, but the mark comes once, and only if
        // pictures were asked for; serve() sends none for a limit of 0.
        if (!opened || m_inPictures || m_pictureLimit <= 0) return refuse();
        m_inPictures = true;
        break;
    case Kind::picture: {
        if (!m_inPictures || m_pictures >= PictureBox::mostTaken(m_pictureLimit) || length < 12) return refuse();
        const quint32 page = numberAt(payload, 0), width = numberAt(payload, 4), height = numberAt(payload, 8);
        // Both sides are bounded before they are multiplied, and the length must match exactly: a
        // 2 by 3 picture needs 12 + 2 * 3 * 4 = 36 bytes. The row copies below rely on this to
        // stay inside the payload.
        if (page >= 1000 || width < 1 || height < 1 || width > quint32(kPictureSide) || height > quint32(kPictureSide) ||
            length != 12 + qint64(width) * height * 4)
            return refuse();
        QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        // QImage is null when its pixels could not be allocated.
        if (image.isNull()) return refuse();
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.scanLine(y), payload.constData() + 12 + qsizetype(y) * width * 4, size_t(width) * 4);
        ++m_pictures;
        m.number = int(page);
        m.picture = image;
        break;
    }
    case Kind::end: {
        if (!opened || length != 1 || uchar(payload[0]) > 3) return refuse();
        m.pastDeadline = payload[0] & 1;
        m.pastBounds = payload[0] & 2;
        m_ended = true;
        break;
    }
    }
    return m;
}

// ---------------------------------------------------------------- the reader's side

namespace {

// Writes whole frames; false once the program is no longer there to read them.
class Writer {
public:
    explicit Writer(int fd) : m_fd(fd) {}
    bool send(const QByteArray& bytes) {
        const char* at = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0 && m_open) {
            // write() may take only part of the bytes, hence the loop. An error other than an
            // interruption closes the writer for good, and later sends do nothing. This needs
            // SIGPIPE ignored, as serve() does, or a vanished program would end the child here.
            const ssize_t n = ::write(m_fd, at, size_t(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_open = false;
                break;
            }
            at += n;
            left -= n;
        }
        return m_open;
    }

private:
    int m_fd;
    bool m_open = true;
};

// Installed as the new handler, which must not simply return: operator new would try again
// forever. _exit() also skips destructors and exit handlers, which might allocate in turn.
void outOfMemory() { ::_exit(kOutOfMemoryStatus); }

// The reader's bounds: its address space, no core file, and a failed allocation ends it with the
// status the program reads as "out of memory". A sanitizer reserves terabytes of address space, so
// under one the limit is left to the sanitizer's own bounds (see readInProcess).
void limitResources() {
    const rlimit core{0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    if (!kUnderSanitizer) {
        // Soft and hard limit are the same, so an ordinary process cannot raise it again later.
        const rlimit memory{rlim_t(kMemoryLimit), rlim_t(kMemoryLimit)};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    // This covers operator new only. Failed allocations elsewhere have to be recognised by what
    // they print, see saysOutOfMemory().
    std::set_new_handler(outOfMemory);
}

// Makes the child fail on request, each name leading to a different Stop in the program: "abort"
// to crash, "memory" to memory, "hang" to deadline, "frame" to garbage. Any other name does
// nothing.
void fault(const QString& name, Writer& out) {
    if (name == QStringLiteral("abort")) std::abort();
    if (name == QStringLiteral("memory")) {
        // Under a sanitizer nothing bounds the address space: the reader says it ran out at once.
        if (kUnderSanitizer) outOfMemory();
        std::vector<std::unique_ptr<char[]>> held;
        for (;;) {
            held.emplace_back(new char[64 << 20]);
            // Writing to the block makes the system really provide its pages.
            std::memset(held.back().get(), 1, 64 << 20);
        }
    }
    if (name == QStringLiteral("hang"))
        for (;;)
            QThread::sleep(1);
    if (name == QStringLiteral("frame")) {
        QByteArray bogus(1, char(Kind::page));
        putNumber(bogus, 0xfffffff0u);
        out.send(bogus);
        // Keeps the pipe open, so that the read ends on the refused length and not on the child's
        // exit.
        QThread::sleep(60);
    }
}

} // namespace

// Takes the path, the picture limit from 0 to 64, then optionally "--fault" and a name. Bad
// arguments return 2 before any frame is sent, which the program sees as a crash.
int serve(const QStringList& arguments, int out) {
    if (arguments.size() < 2) return 2;
    bool ok = false;
    const int limit = arguments[1].toInt(&ok);
    if (!ok || limit < 0 || limit > 64) return 2;
    const QString faultName = arguments.size() >= 4 && arguments[2] == QStringLiteral("--fault") ? arguments[3] : QString();
    // The limits come before the recognizer is built and the file opened, so both fall under them.
    limitResources();
    ::signal(SIGPIPE, SIG_IGN);

    const QString path = arguments[0];
    Writer writer(out);
    TesseractRecognizer recognizer;
    Budget budget;
    // Pages leave as they are read, so those already sent survive a later crash. The same budget
    // goes on to images(), and the end frame reports its flags for both stages.
    const std::optional<QString> failure = readPages(
        path, recognizer, budget, [&writer](int count) { writer.send(pageCountFrame(count)); },
        [&writer](const QString& text) { writer.send(pageFrame(text)); });
    if (failure) writer.send(failureFrame(*failure));
    if (!faultName.isEmpty()) fault(faultName, writer);
    if (limit > 0 && !refusal(path)) {
        writer.send(picturesFrame());
        images(path, limit, budget, [&writer](int page, const QImage& picture) { writer.send(pictureFrame(page, picture)); });
    }
    // Must come last: without it the program takes the read for a crash, even at exit status 0.
    writer.send(endFrame(budget.pastDeadline, budget.pastBounds));
    return 0;
}

// ---------------------------------------------------------------- the program's side

QString program() {
    // The first folder holding an executable file of that name wins; an empty string means none
    // does.
    for (const QString& folder : Module::folders()) {
        const QString path = QDir(folder).filePath(programName());
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable()) return path;
    }
    return QString();
}

QString unavailableProblem() {
    return QStringLiteral("Le lecteur de fiches « %1 » est introuvable à côté du programme : le PDF n'a pas été lu.")
        .arg(programName());
}

namespace {

QString notStartedProblem() {
    return QStringLiteral("Le lecteur de fiches « %1 » n'a pas pu être lancé : le PDF n'a pas été lu.").arg(programName());
}

QString counted(int n, const char* one, const char* many) {
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace

QString stoppedProblem(Stop stop, int pagesRead, std::optional<int> pageCount, std::optional<int> pictures) {
    QString why;
    switch (stop) {
    case Stop::deadline:
        why = QStringLiteral("sa lecture a dépassé %1 s et a été arrêtée.")
                  .arg(std::chrono::duration_cast<std::chrono::seconds>(kFileWork).count());
        break;
    case Stop::memory: why = QStringLiteral("sa lecture demandait plus que la mémoire permise (1 Go)."); break;
    case Stop::garbage: why = QStringLiteral("le lecteur de PDF a renvoyé des données illisibles."); break;
    case Stop::cancelled: why = QStringLiteral("la lecture a été annulée."); break;
    case Stop::none:
    case Stop::crash:
    case Stop::unavailable: why = QStringLiteral("le lecteur de PDF s'est arrêté sur une erreur."); break;
    }
    // With 3 pages read of 12 and no picture kept, this gives "3 pages sur 12, aucune image". The
    // total is left out when no page was read, and the pictures when their stage never began.
    QString kept = pagesRead == 0 ? QStringLiteral("aucune page") : counted(pagesRead, "page", "pages");
    if (pagesRead > 0 && pageCount) kept += QStringLiteral(" sur ") + QString::number(*pageCount);
    if (pictures) kept += QStringLiteral(", ") + (*pictures == 0 ? QStringLiteral("aucune image") : counted(*pictures, "image", "images"));
    return QStringLiteral("Ce PDF n'a pas pu être lu en entier : ") + why + QStringLiteral(" Lu avant l'arrêt : ") + kept +
           QStringLiteral(" ; le reste n'a pas été lu.");
}

namespace {

// A pipe whose ends are closed on exec; the program's end does not block.
bool makePipe(int fds[2]) {
    // Close-on-exec keeps these ends from leaking into child processes. Only the reading end is
    // made non-blocking; the child's writes wait while the pipe is full.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    // The -1 makes a second close harmless and tells the read loop that this pipe is done.
    fd = -1;
}

// What came from the reader so far.
struct Collected {
    QStringList texts;
    std::optional<int> pageCount;
    std::optional<QString> failure;
    std::optional<PictureBox> box;
    int pictures = 0;
    std::optional<Message> end;
};

// Relies on FrameReader having checked order and sizes; nothing is verified again here.
void apply(Message&& m, Collected& c, int pictureLimit) {
    switch (m.kind) {
    case Kind::pageCount: c.pageCount = m.number; break;
    case Kind::page: c.texts << std::move(m.text); break;
    case Kind::failure: c.failure = std::move(m.text); break;
    case Kind::pictures: c.box.emplace(pictureLimit); break;
    case Kind::picture:
        if (c.box && c.box->put(m.number, m.picture)) ++c.pictures;
        break;
    case Kind::end: c.end = std::move(m); break;
    }
}

// Whether what the reader left on its standard error says that an allocation failed.
bool saysOutOfMemory(const QByteArray& tail) {
    for (const char* sign : {"Out of memory", "out of memory", "Bogus memory allocation", "bad_alloc",
                             "memory exhausted", "Cannot allocate memory", "allocation-size-too-big",
                             "rss limit exhausted"})
        if (tail.contains(sign)) return true;
    return false;
}

} // namespace

// Pages and pictures received before a stop are kept, and the text rules still run on them.
// `cancelled` may be null, and `progress` empty. The call blocks until the child has been reaped.
Outcome readInProcess(const QString& path, const QStringList& brands, int pictureLimit,
                      const std::function<void(const QString&)>& progress, const std::atomic<bool>* cancelled,
                      const Options& options) {
    Outcome out;
    if (progress) progress(readingProgress());
    const auto alone = [&out](const QString& sentence, Stop stop) {
        out.read = JobResult{};
        out.read.result.aiProblem = sentence;
        out.stop = stop;
        return out;
    };
    // The cheap checks first: no reader is started for what is no PDF file.
    if (const std::optional<QString> why = refusal(path)) return alone(*why, Stop::none);
    const QString reader = options.program.isEmpty() ? program() : options.program;
    if (reader.isEmpty()) return alone(unavailableProblem(), Stop::unavailable);
    // The same range as serve() accepts; a value outside it would make the child quit at once.
    pictureLimit = std::clamp(pictureLimit, 0, 64);

    // Starting at -1 lets the failure path close all four, even if the second pipe was never made.
    int frames[2] = {-1, -1}, errors[2] = {-1, -1};
    if (!makePipe(frames) || !makePipe(errors)) {
        closeFd(frames[0]), closeFd(frames[1]), closeFd(errors[0]), closeFd(errors[1]);
        return alone(notStartedProblem(), Stop::unavailable);
    }
    // `args` owns the bytes that `argv` points into, so it must stay alive and unchanged until
    // posix_spawn() has returned.
    std::vector<QByteArray> args{QFile::encodeName(reader), QFile::encodeName(path), QByteArray::number(pictureLimit)};
    for (const QString& a : options.arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Standard output joins the errors, so that anything a library prints cannot land among the
    // frames.
    posix_spawn_file_actions_adddup2(&actions, errors[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    // The copies do not inherit close-on-exec, so the child keeps 1, 2 and 3 while the originals
    // close. The error pipe is copied first because one of its ends might itself be number 3.
    posix_spawn_file_actions_adddup2(&actions, frames[1], 3);
    // Under a sanitizer, which cannot run within an address-space limit, the sanitizer's own
    // bounds hold the reader to the same memory.
    std::vector<QByteArray> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    if (kUnderSanitizer) {
        const QByteArray bounds = ":hard_rss_limit_mb=" + QByteArray::number(kMemoryLimit >> 20) +
                                  ":max_allocation_size_mb=" + QByteArray::number(kMemoryLimit >> 20);
        auto asan = std::find_if(environment.begin(), environment.end(),
                                 [](const QByteArray& e) { return e.startsWith("ASAN_OPTIONS="); });
        // The bounds start with a colon to follow existing options; mid(1) drops it when they
        // stand alone.
        if (asan == environment.end())
            environment.push_back("ASAN_OPTIONS=" + bounds.mid(1));
        else
            *asan += bounds;
    }
    std::vector<char*> envp;
    for (QByteArray& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The program must give up its own writing ends, or the pipes would never report their end
    // once the child is gone.
    closeFd(frames[1]);
    closeFd(errors[1]);
    if (spawned != 0) {
        closeFd(frames[0]), closeFd(errors[0]);
        return alone(notStartedProblem(), Stop::unavailable);
    }

    // One deadline covers both the reading loop and the wait for the child's exit.
    const QDeadlineTimer deadline(options.deadline);
    FrameReader frameReader(pictureLimit);
    Collected c;
    QByteArray errorTail; // the last bytes of the reader's standard error, where a sign may begin
    bool saidOutOfMemory = false;
    Stop stop = Stop::none;
    bool killed = false;
    // Only signals and records the reason; the child is reaped by the waitpid() loop below. A
    // recorded reason also keeps this SIGKILL from being taken for the system's.
    const auto kill = [&](Stop why) {
        stop = why;
        ::kill(pid, SIGKILL);
        killed = true;
    };
    std::vector<char> buffer(1 << 16);
    while (frames[0] >= 0 || errors[0] >= 0) {
        if (cancelled && cancelled->load()) {
            kill(Stop::cancelled);
            break;
        }
        if (deadline.hasExpired()) {
            kill(Stop::deadline);
            break;
        }
        pollfd fds[2];
        nfds_t n = 0;
        for (int fd : {frames[0], errors[0]})
            if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
        // Waits at most 50 ms, so that a cancellation is noticed soon, and less when the deadline
        // is nearer: with 20 ms left it waits 20.
        const int wait = int(std::clamp<qint64>(deadline.remainingTime(), 0, 50));
        if (::poll(fds, n, wait) < 0 && errno != EINTR) break;
        for (nfds_t i = 0; i < n; ++i) {
            // A hang-up or error must lead to a read too, since only a read of 0 bytes closes the
            // descriptor and lets the loop end.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            int& fd = fds[i].fd == frames[0] ? frames[0] : errors[0];
            for (;;) {
                const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) break; // nothing more for now
                if (got == 0) {
                    closeFd(fd);
                    break;
                }
                if (&fd == &frames[0]) {
                    frameReader.feed(buffer.data(), qsizetype(got));
                } else {
                    // Looked through as it comes (a sanitizer's report may run on for pages).
                    const QByteArray chunk(buffer.data(), qsizetype(got));
                    // The end of the previous chunk is put in front, so a sign that begins in one
                    // read and finishes in the next is still found.
                    saidOutOfMemory = saidOutOfMemory || saysOutOfMemory(errorTail + chunk);
                    errorTail = chunk.right(64);
                }
                if (&fd == &frames[0]) break; // frames are taken before more is read
            }
        }
        // One read may complete several frames or none, so all whole ones are taken before the
        // stream is judged.
        while (std::optional<Message> m = frameReader.next())
            apply(std::move(*m), c, pictureLimit);
        if (frameReader.broken()) {
            kill(Stop::garbage);
            break;
        }
    }
    closeFd(frames[0]);
    closeFd(errors[0]);
    // The reader ends once its pipes closed; one that lingers is killed at the deadline too.
    int status = 0;
    for (;;) {
        // After a kill the wait may block, as the child cannot outlive SIGKILL. Otherwise it is
        // polled every 5 ms, so the deadline and a cancellation still count for a child that
        // closed its pipes but lingers.
        const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (done == 0) {
            if (deadline.hasExpired() || (cancelled && cancelled->load())) {
                kill(deadline.hasExpired() ? Stop::deadline : Stop::cancelled);
                continue;
            }
            QThread::msleep(5);
        }
    }
    if (stop == Stop::none) {
        // Exit status 0 is not enough: the end frame must have arrived too. This is also what
        // allows `c.end` to be read below when there was no stop.
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0 && c.end;
        if (!clean) {
            if ((WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryStatus) || saidOutOfMemory ||
                (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
                stop = Stop::memory; // a kill that is not the program's is the system's, out of memory
            else
                stop = Stop::crash;
        }
    }
    out.stop = stop;

    NoLocalModel model;
    if (c.failure) {
        out.read.result.aiProblem = *c.failure;
    } else {
        // Runs here rather than in the child, on whatever pages arrived, even none. The sentence
        // it may leave in aiProblem is replaced below if the read was cut short.
        out.read.result = fromPages(c.texts, QFileInfo(path).fileName(), brands, model, progress);
    }
    if (c.box) out.read.pictures = c.box->pictures();
    // A failure sentence from the child outlasts a stop. After a normal end, the time limit is
    // reported ahead of the size limit when both were passed.
    if (stop != Stop::none) {
        if (!c.failure)
            out.read.result.aiProblem = stoppedProblem(stop, int(c.texts.size()), c.pageCount,
                                                       c.box ? std::optional<int>(int(out.read.pictures.size())) : std::nullopt);
    } else if (c.end->pastDeadline) {
        out.read.result.aiProblem = timeLimitProblem();
    } else if (c.end->pastBounds) {
        out.read.result.aiProblem = sizeLimitProblem();
    }
    return out;
}

} // namespace zr::Datasheet::Reader
