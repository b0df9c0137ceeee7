#include "photos/archiveimport.h"

#include "app/filewrite.h"
#include "photos/photostore.h"
#include "photos/pngcheck.h"
#include "photos/zipfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zr::PhotoArchive {

namespace {

using ZipFiles::Listed;
using ZipFiles::Read;

// The start of an entry read to learn what picture it holds, before the rest is inflated.
constexpr qint64 kHeaderBytes = qint64(64) << 10;
constexpr int kDecodeThreads = 4;
// Entries read ahead of the one being written, and the bytes they may hold.
constexpr int kAheadEntries = 2 * kDecodeThreads;
constexpr qint64 kAheadBytes = qint64(128) << 20;
// The pixels being decoded at once, as their headers declare them: a decoder holds its whole picture
// (4 to 8 bytes a pixel), so four camera pictures go side by side and the largest alone.
constexpr qint64 kDecodingPixels = kMaxPicturePixels;
// Whole entries kept in memory from the first reading for the second; past this, read again.
constexpr qint64 kKeptBytes = qint64(256) << 20;
// The longest file name written: the safe write's temporary file adds 7 characters to it.
constexpr int kMaxNameBytes = 255 - 7;

QString quoted(const QString& name) {
    return QStringLiteral("« ") + name + QStringLiteral(" »");
}

// "12 Mo", "1,5 Go".
QString sizeText(qint64 bytes) {
    const double mega = double(bytes) / double(1 << 20);
    if (mega < 1024) return QString::number(std::max<qint64>(1, qint64(mega + 0.5))) + QStringLiteral(" Mo");
    const double giga = mega / 1024;
    QString text = giga >= 100 ? QString::number(qint64(giga + 0.5)) : QString::number(giga, 'f', 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    text.remove(QStringLiteral(",0"));
    return text + QStringLiteral(" Go");
}

// "24", "2400": millions of pixels, rounded up.
QString millionsText(qint64 pixels) {
    return QString::number((pixels + 999999) / 1000000);
}

bool allowedFormat(const QByteArray& format) {
    static const QSet<QByteArray> formats = {"png", "jpeg", "jpg", "webp", "gif", "bmp", "tiff"};
    return formats.contains(format.toLower());
}

QString bank(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

QString stagingPath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(kStagingFolder));
}

bool renamePath(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The name a photo has in the bank: the composed form, so that "Café" typed on two systems is one file.
QString bankName(const QString& name) {
    return name.normalized(QString::NormalizationForm_C);
}

// The photo files of the bank's folder, by their composed names (a name the bank holds in another
// form too is listed under each).
QHash<QString, QStringList> bankFiles(const QString& folder) {
    QHash<QString, QStringList> out;
    // A link or a folder under a photo's name is moved aside like a file.
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names)
        if (PhotoStore::isPhotoFileName(name)) out[bankName(name)].append(name);
    return out;
}

// A name as the user can read it, whatever bytes it holds.
QString readableName(const QByteArray& bytes) {
    QString name = QString::fromUtf8(bytes);
    name.replace(QChar(u'\0'), QChar(0x2400));
    return name;
}

bool validUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

// Why libzip would not open an archive, from its central directory read here: the first entry whose
// name is wrong, named, or nothing when the names are not the reason.
std::optional<QString> nameReason(const QList<ZipFiles::StoredName>& names) {
    QSet<QByteArray> seen;
    seen.reserve(names.size());
    for (const ZipFiles::StoredName& stored : names) {
        const QString name = quoted(readableName(stored.bytes));
        if (stored.bytes.contains('\0'))
            return name + QStringLiteral(" a un nom qui contient un caractère nul");
        if (stored.utf8 && !validUtf8(stored.bytes))
            return name +
                   QStringLiteral(" a un nom illisible : l'archive l'annonce en UTF-8, mais il ne l'est pas");
        if (seen.contains(stored.bytes)) return name + QStringLiteral(" figure deux fois dans l'archive");
        seen.insert(stored.bytes);
    }
    return std::nullopt;
}

QString damaged(const QString& name) {
    return quoted(name) +
           QStringLiteral(" est endommagée : son contenu n'est pas celui que l'archive annonce");
}

struct Candidate {
    qsizetype index = 0;
    QString name;        // as the bank will name it
    qint64 declared = 0; // bytes, as the listing announces them
    QByteArray bytes;    // the whole entry, when the first reading got it and it is kept
    qint64 pixels = -1;  // as its header declares them; -1 while unknown
    bool write = true;   // false: kept, only checked
    std::optional<QString> problem;
};

// The reason an entry is refused from its listing alone, or nothing.
std::optional<QString> listingProblem(const Listed& listed, const QString& name) {
    if (listed.link) return quoted(name) + QStringLiteral(" est un lien, pas un fichier");
    if (listed.encrypted) return quoted(name) + QStringLiteral(" est protégée par un mot de passe");
    if (!listed.supported)
        return quoted(name) + QStringLiteral(" est compressée d'une façon que le programme ne lit pas");
    if (listed.declaredSize < 0) return quoted(name) + QStringLiteral(" n'annonce pas sa taille");
    if (listed.declaredSize > kMaxPictureBytes)
        return quoted(name) + QStringLiteral(" annonce ") + sizeText(listed.declaredSize) +
               QStringLiteral(", plus qu'une photo (") + sizeText(kMaxPictureBytes) +
               QStringLiteral(" au plus)");
    if (name.toUtf8().size() > kMaxNameBytes)
        return quoted(name) + QStringLiteral(" a un nom trop long pour le disque");
    return std::nullopt;
}

void report(const Progress& progress, qint64 done, qint64 total) {
    if (progress.report) progress.report(done, total);
}

bool cancelled(const Progress& progress) {
    return progress.cancel && progress.cancel->load();
}

Outcome ended(Outcome::Kind kind, const QString& sentence = QString()) {
    Outcome out;
    out.kind = kind;
    out.sentence = sentence;
    return out;
}

const QString& bankAsItWas() {
    static const QString text = QStringLiteral("La banque de photos est restée telle qu'elle était.");
    return text;
}

QString nothingImported(const QString& reason) {
    return reason + QStringLiteral(". Rien n'a été importé.");
}

// Bytes read by a decoder that gives up as soon as `stop` is set: a large picture being decoded
// does not hold a cancelled import.
class StoppableBuffer : public QBuffer {
public:
    StoppableBuffer(const QByteArray& bytes, const std::atomic<bool>* stop) : m_stop(stop) {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_stop && m_stop->load()) return -1;
        return QBuffer::readData(data, maxSize);
    }

private:
    const std::atomic<bool>* m_stop;
};

// What a picture's header declares: its format and size, or why it is refused. With `whole` false
// the bytes are the start of the file, and a size not found in them is left unknown.
struct Header {
    QByteArray format;
    QSize size; // invalid while unknown
    std::optional<QString> problem;
};

QString tooManyPixels(QSize size) {
    return QStringLiteral("fait %1 × %2 pixels, plus qu'une photo (%3 millions au plus)")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxPicturePixels / 1000000);
}

Header readHeader(const QByteArray& bytes, bool whole) {
    Header out;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("n'est pas une image lisible");
        return out;
    }
    out.format = QImageReader::imageFormat(&buffer);
    if (out.format.isEmpty() || !allowedFormat(out.format)) {
        out.problem = QStringLiteral("n'est pas une image lisible");
        return out;
    }
    buffer.seek(0);
    QImageReader reader(&buffer, out.format);
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();
    // A header longer than the start given (a large colour profile, long texts) is read whole.
    if (!declared.isValid() && !whole) return out;
    if (!declared.isValid() || declared.isEmpty()) {
        out.problem = QStringLiteral("n'est pas une image lisible");
        return out;
    }
    out.size = declared;
    if (qint64(declared.width()) * declared.height() > kMaxPicturePixels)
        out.problem = tooManyPixels(declared);
    return out;
}

// A picture decoded at the size the bank keeps, and the bytes to write for it.
struct Prepared {
    std::optional<QString> problem;
    QByteArray written; // when asked for: the entry itself, or the picture encoded again
    qint64 pixels = 0;  // as the header declares them
};

// A picture written larger than a photo can be is refused.
Prepared sizeChecked(Prepared out) {
    if (out.written.size() > kMaxPictureBytes) {
        out.problem = QStringLiteral("ferait ") + sizeText(out.written.size()) +
                      QStringLiteral(" une fois écrite, plus qu'une photo (") + sizeText(kMaxPictureBytes) +
                      QStringLiteral(" au plus)");
        out.written.clear();
    }
    return out;
}

Prepared prepare(const QByteArray& bytes, bool output, const std::atomic<bool>* stop) {
    Prepared out;
    const Header header = readHeader(bytes, true);
    if (header.problem) {
        out.problem = header.problem;
        return out;
    }
    const QSize declared = header.size;
    out.pixels = qint64(declared.width()) * declared.height();
    const int width = std::min(declared.width(), PhotoStore::kMaxWidth);
    const QSize kept(width, int(std::max<qint64>(1, qint64(declared.height()) * width / declared.width())));
    StoppableBuffer buffer(bytes, stop);
    QImageReader reader(&buffer, header.format);
    reader.setDecideFormatFromContent(false);
    const QImage::Format format = reader.imageFormat();
    const int depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 memory = out.pixels * std::max(1, depth) / 8;
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    const bool decodable = limit <= 0 || memory <= limit;
    // A PNG kept at its size is copied as it is when it is the picture and nothing else: that is
    // checked without decoding it (the inflating alone, a fraction of the decoder's time). Any
    // other picture is decoded and encoded again, as is a PNG the check leaves to the decoder.
    if (header.format == "png" && kept == declared && decodable) {
        const PngCheck::Verdict verdict = PngCheck::check(bytes, stop).verdict;
        if (verdict == PngCheck::Verdict::sound) {
            if (output) out.written = bytes;
            return sizeChecked(std::move(out));
        }
        if (verdict != PngCheck::Verdict::decode) {
            out.problem = QStringLiteral("n'est pas une image lisible");
            return out;
        }
    }
    if (kept != declared) reader.setScaledSize(kept);
    const QImage image = reader.read();
    if (image.isNull() || image.size() != kept) {
        // Qt decodes some formats at their whole size first, and refuses a picture that would take
        // more memory than its limit: that picture is too large, not unreadable.
        if (!decodable)
            out.problem =
                QStringLiteral("fait %1 × %2 pixels, trop pour être décodée (%3 en mémoire, %4 au plus)")
                    .arg(declared.width())
                    .arg(declared.height())
                    .arg(sizeText(memory), sizeText(limit));
        else
            out.problem = QStringLiteral("n'est pas une image lisible");
        return out;
    }
    if (!output) return out;
    out.written = PhotoStore::encodedPhoto(image);
    if (out.written.isEmpty()) out.problem = QStringLiteral("n'a pas pu être encodée de nouveau");
    return sizeChecked(std::move(out));
}

// Pictures read and decoded side by side, in the order they are given, each once its pixels fit
// beside those being decoded. Each decoder reads the entries not in memory yet through a reader of
// its own, so that inflating is shared out too.
class Decoders {
public:
    struct Job {
        QByteArray bytes;    // the whole entry, or empty: read by the decoder
        qsizetype index = 0; // the entry, with the size the listing announces
        qint64 declared = 0;
        qint64 ahead = 0; // the bytes it counts for among those read ahead
        bool output = true;
        qint64 weight = 0;
        Prepared result;
        std::optional<Read> read; // how reading the entry ended, when the decoder read it
        bool done = false;
    };

    Decoders(const QString& archive, int count) : m_archive(archive) {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~Decoders() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
            m_cancel = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    void add(Job* job) {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(job);
        }
        m_wake.notify_all();
    }
    // Waits for `job`, or for `cancel`; false when cancelled first.
    bool wait(Job* job, const std::atomic<bool>* cancel) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (job->done) return true;
            if (cancel && cancel->load()) {
                m_cancel = true;
                return false;
            }
            // Woken by each job done; the cancel is looked at every 20 ms.
            m_finished.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

private:
    void work() {
        std::unique_ptr<ZipFiles::Reader> reader;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] {
                return m_stop || (!m_queue.empty() &&
                                  (m_busy == 0 || m_pixels + m_queue.front()->weight <= kDecodingPixels));
            });
            if (m_stop) return;
            Job* job = m_queue.front();
            m_queue.pop_front();
            ++m_busy;
            m_pixels += job->weight;
            lock.unlock();
            if (job->bytes.isEmpty()) {
                if (!reader) reader = std::make_unique<ZipFiles::Reader>(m_archive);
                job->read =
                    reader->ok() ? reader->read(job->index, job->declared, &job->bytes) : Read::damaged;
            }
            if (!job->read || *job->read == Read::whole)
                job->result = prepare(job->bytes, job->output, &m_cancel);
            job->bytes = QByteArray();
            lock.lock();
            --m_busy;
            m_pixels -= job->weight;
            job->done = true;
            m_finished.notify_all();
            m_wake.notify_all();
        }
    }

    const QString m_archive;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::deque<Job*> m_queue;
    std::vector<std::thread> m_threads;
    qint64 m_pixels = 0;
    int m_busy = 0;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
};

} // namespace

std::optional<QString> pictureProblem(const QByteArray& bytes, bool whole) {
    if (!whole) return readHeader(bytes, false).problem;
    return prepare(bytes, false, nullptr).problem;
}

void recover(const QString& folder) {
    const QString staging = stagingPath(folder);
    if (!QFileInfo(staging).isDir()) return;
    const QDir stage(staging);
    if (QFileInfo(stage.filePath(QStringLiteral("complet"))).isFile()) {
        const QDir fresh(stage.filePath(QStringLiteral("nouvelles")));
        const QStringList names = fresh.entryList(QDir::Files | QDir::Hidden | QDir::System);
        const QHash<QString, QStringList> present = bankFiles(folder);
        for (const QString& name : names) {
            if (!PhotoStore::isPhotoFileName(name)) continue;
            // The same name in another form, not yet set aside, goes: the photo is one file.
            for (const QString& other : present.value(bankName(name)))
                if (other != name) QFile::remove(QDir(folder).filePath(other));
            renamePath(fresh.filePath(name), QDir(folder).filePath(name));
        }
        syncFolder(folder);
    }
    QDir(staging).removeRecursively();
}

Outcome import(const QString& archive, const QString& folder, bool replace, const Progress& progress) {
    const ZipFiles::Reader reader(archive);
    if (!reader.ok()) {
        // libzip says only that the archive is inconsistent: its names may say why.
        const std::optional<QList<ZipFiles::StoredName>> names = ZipFiles::storedNames(archive);
        const std::optional<QString> reason = names ? nameReason(*names) : std::nullopt;
        return ended(Outcome::Kind::unreadable, reason ? nothingImported(*reason) : QString());
    }
    // A NUL in a name comes out of libzip as a space: the stored names say which names hold one.
    std::optional<QList<ZipFiles::StoredName>> stored = ZipFiles::storedNames(archive);
    if (stored && stored->size() != reader.entries().size()) stored.reset();

    // The photos of the listing, and what the listing alone refuses.
    Outcome out;
    std::vector<Candidate> candidates;
    QList<std::pair<qsizetype, QString>> refusals; // by entry index, to keep the archive's order
    qint64 announced = 0;
    for (qsizetype i = 0; i < reader.entries().size(); ++i) {
        const Listed& listed = reader.entries().at(i);
        if (listed.folder) continue;
        const QString name = bankName(ZipFiles::lastComponent(listed.path));
        if (name.isEmpty() || !PhotoStore::isPhotoFileName(name)) continue;
        if (stored && stored->at(i).bytes.contains('\0')) {
            const QByteArray& raw = stored->at(i).bytes;
            const QByteArray last = raw.mid(std::max(raw.lastIndexOf('/'), raw.lastIndexOf('\\')) + 1);
            refusals.append(
                {i, quoted(readableName(last)) + QStringLiteral(" a un nom qui contient un caractère nul")});
            continue;
        }
        if (const std::optional<QString> problem = listingProblem(listed, name)) {
            refusals.append({i, *problem});
            continue;
        }
        announced += listed.declaredSize;
        Candidate c;
        c.index = i;
        c.name = name;
        c.declared = listed.declaredSize;
        candidates.push_back(c);
    }
    if (announced > kMaxTotalBytes)
        return ended(
            Outcome::Kind::refused,
            QStringLiteral("Ses photos font %1 une fois décompressées, plus que la limite de %2. Rien n'a "
                           "été importé.")
                .arg(sizeText(announced), sizeText(kMaxTotalBytes)));

    // First the start of every photo: what its header declares, before any picture is decoded.
    const qint64 count = qint64(candidates.size());
    const qint64 steps = count * 2;
    const qint64 pixelLimit = std::max(kMinArchivePixels, count * kPixelsPerPhoto);
    const auto tooManyInAll = [&](qint64 pixels) {
        return ended(
            Outcome::Kind::refused,
            QStringLiteral("Ses photos font %1 millions de pixels, plus que la limite de %2 millions pour %3 "
                           "photo%4. Rien n'a été importé.")
                .arg(millionsText(pixels), millionsText(pixelLimit))
                .arg(count)
                .arg(count >= 2 ? QStringLiteral("s") : QString()));
    };
    qint64 declaredPixels = 0;
    qint64 keptInMemory = 0;
    qint64 done = 0;
    for (Candidate& c : candidates) {
        if (cancelled(progress)) return ended(Outcome::Kind::cancelled, bankAsItWas());
        QByteArray head;
        const bool small = c.declared <= kHeaderBytes;
        const Read read = reader.read(c.index, small ? c.declared : kHeaderBytes, &head);
        if (read == Read::damaged) return ended(Outcome::Kind::unreadable, nothingImported(damaged(c.name)));
        if (read == Read::refused) {
            c.problem =
                quoted(c.name) + QStringLiteral(" est compressée d'une façon que le programme ne lit pas");
        } else {
            const Header header = readHeader(head, small);
            if (header.problem) {
                c.problem = quoted(c.name) + QLatin1Char(' ') + *header.problem;
            } else if (header.size.isValid()) {
                c.pixels = qint64(header.size.width()) * header.size.height();
                declaredPixels += c.pixels;
            }
            if (!c.problem && small && keptInMemory + head.size() <= kKeptBytes) {
                keptInMemory += head.size();
                c.bytes = head;
            }
        }
        report(progress, ++done, steps);
    }
    if (declaredPixels > pixelLimit) return tooManyInAll(declaredPixels);

    // What is written: with `replace`, the last good entry of each name; without, the first, and
    // none where the bank has the photo already.
    recover(folder);
    const QHash<QString, QStringList> present = bankFiles(folder);
    for (Candidate& c : candidates)
        c.write = replace || !present.contains(c.name);

    // Written aside as they come, in a fresh staging folder; nothing of the bank changes yet.
    if (!QDir().mkpath(folder))
        return ended(Outcome::Kind::failed,
                     QStringLiteral("Le dossier des photos n'a pas pu être créé. ") + bankAsItWas());
    removeLeftovers(folder, &PhotoStore::isPhotoFileName);
    const QString staging = stagingPath(folder);
    const QDir stage(staging);
    const QString freshFolder = stage.filePath(QStringLiteral("nouvelles"));
    const QString oldFolder = stage.filePath(QStringLiteral("anciennes"));
    const auto giveUp = [&](Outcome::Kind kind, const QString& sentence) {
        QDir(staging).removeRecursively();
        return ended(kind, sentence);
    };
    if (!QDir().mkpath(freshFolder) || !QDir().mkpath(oldFolder))
        return giveUp(
            Outcome::Kind::failed,
            QStringLiteral("Le dossier de travail de l'import n'a pas pu être créé dans celui des photos. ") +
                bankAsItWas());

    // Then each photo whole, decoded side by side and written here in the archive's order.
    QStringList staged;
    QSet<QString> stagedNames;
    QSet<QString> keptNames;
    qint64 written = 0;
    {
        const int workers = std::clamp(int(std::thread::hardware_concurrency()), 1, kDecodeThreads);
        // The jobs of candidates [next - ahead.size(), next); the decoders go first when leaving.
        std::deque<std::unique_ptr<Decoders::Job>> ahead;
        Decoders decoders(archive, workers);
        size_t next = 0;
        qint64 aheadBytes = 0;
        for (size_t current = 0; current < candidates.size(); ++current) {
            while (next < candidates.size() && ahead.size() < size_t(kAheadEntries) &&
                   aheadBytes < kAheadBytes) {
                if (cancelled(progress)) return giveUp(Outcome::Kind::cancelled, bankAsItWas());
                Candidate& c = candidates[next++];
                auto job = std::make_unique<Decoders::Job>();
                job->output = c.write;
                if (c.problem) {
                    job->done = true;
                } else {
                    job->bytes = std::exchange(c.bytes, QByteArray());
                    job->index = c.index;
                    job->declared = c.declared;
                    // A picture whose size is not known yet is decoded alone.
                    job->weight = c.pixels < 0 ? kDecodingPixels : std::min(kDecodingPixels, c.pixels);
                    aheadBytes += c.declared;
                    job->ahead = c.declared;
                    decoders.add(job.get());
                }
                ahead.push_back(std::move(job));
            }
            // Taken from the queue only once done: a decoder may still be at it when cancelled.
            if (!decoders.wait(ahead.front().get(), progress.cancel))
                return giveUp(Outcome::Kind::cancelled, bankAsItWas());
            const std::unique_ptr<Decoders::Job> job = std::move(ahead.front());
            ahead.pop_front();
            Candidate& c = candidates[current];
            if (job->read == Read::damaged || job->read == Read::partial)
                return giveUp(Outcome::Kind::unreadable, nothingImported(damaged(c.name)));
            if (job->read == Read::refused)
                c.problem = quoted(c.name) +
                            QStringLiteral(" est compressée d'une façon que le programme ne lit pas");
            if (c.pixels < 0 && job->result.pixels > 0) {
                // A header the first reading could not reach.
                declaredPixels += job->result.pixels;
                if (declaredPixels > pixelLimit) {
                    QDir(staging).removeRecursively();
                    return tooManyInAll(declaredPixels);
                }
            }
            aheadBytes -= job->ahead;
            if (!c.problem && job->result.problem)
                c.problem = quoted(c.name) + QLatin1Char(' ') + *job->result.problem;
            ++done;
            if (!c.problem) {
                if (!c.write) {
                    keptNames.insert(c.name);
                } else if (replace || !stagedNames.contains(c.name)) {
                    written += job->result.written.size();
                    if (written > kMaxTotalBytes)
                        return giveUp(
                            Outcome::Kind::refused,
                            QStringLiteral("Ses photos feraient plus de %1 une fois écrites. Rien n'a été "
                                           "importé.")
                                .arg(sizeText(kMaxTotalBytes)));
                    if (const std::optional<QString> failure = writeFileSafely(
                            QDir(freshFolder).filePath(c.name), job->result.written, BatchWrite{}))
                        return giveUp(Outcome::Kind::failed, *failure + QLatin1Char(' ') + bankAsItWas());
                    if (!stagedNames.contains(c.name)) {
                        stagedNames.insert(c.name);
                        staged.append(c.name);
                    }
                }
            }
            report(progress, done, steps);
        }
    }
    for (const Candidate& c : candidates)
        if (c.problem) refusals.append({c.index, *c.problem});
    std::sort(refusals.begin(), refusals.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& refusal : refusals)
        out.refused.append(refusal.second);
    out.added = int(staged.size());
    out.kept = int(keptNames.size());

    if (cancelled(progress)) return giveUp(Outcome::Kind::cancelled, bankAsItWas());
    if (staged.isEmpty()) {
        QDir(staging).removeRecursively();
        out.kind = Outcome::Kind::imported;
        return out;
    }
    // One sync for every photo written, rather than one each (with thousands of photos, the syncs
    // are most of the time).
    if (const std::optional<QString> failure = syncFileSystem(freshFolder))
        return giveUp(Outcome::Kind::failed, *failure + QLatin1Char(' ') + bankAsItWas());
    syncFolder(freshFolder);
    // From the mark on, the import is whole: a program killed now finishes it at the next start.
    if (const std::optional<QString> failure =
            writeFileSafely(stage.filePath(QStringLiteral("complet")), QByteArray()))
        return giveUp(Outcome::Kind::failed, *failure + QLatin1Char(' ') + bankAsItWas());

    // Into place, the replaced files (under any form of the name) kept aside until every photo is in.
    struct Moved {
        QString name;
        QStringList older; // the bank's files set aside for it
    };
    QList<Moved> moved;
    bool failed = false;
    for (const QString& name : staged) {
        Moved m{name, {}};
        for (const QString& older : present.value(name)) {
            if (!renamePath(bank(folder, older), QDir(oldFolder).filePath(older))) {
                failed = true;
                break;
            }
            m.older.append(older);
        }
        if (!failed && !renamePath(QDir(freshFolder).filePath(name), bank(folder, name))) failed = true;
        if (failed) {
            for (const QString& older : m.older)
                renamePath(QDir(oldFolder).filePath(older), bank(folder, older));
            break;
        }
        moved.append(m);
    }
    if (failed) {
        // Back as it was: the mark goes first, so that a program killed meanwhile does not finish
        // the import.
        QFile::remove(stage.filePath(QStringLiteral("complet")));
        syncFolder(staging);
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            QFile::remove(bank(folder, it->name));
            for (const QString& older : it->older)
                renamePath(QDir(oldFolder).filePath(older), bank(folder, older));
        }
        syncFolder(folder);
        return giveUp(
            Outcome::Kind::failed,
            QStringLiteral("Les photos n'ont pas pu être mises en place dans le dossier des photos. ") +
                bankAsItWas());
    }
    syncFolder(folder);
    QDir(staging).removeRecursively();
    report(progress, steps, steps);
    out.kind = Outcome::Kind::imported;
    return out;
}

} // namespace zr::PhotoArchive
