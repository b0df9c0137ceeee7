#include "photos/archiveimport.h"

#include "app/filewrite.h"
#include "photos/photostore.h"
#include "photos/zipfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace zr::PhotoArchive {

namespace {

using ZipFiles::Listed;
using ZipFiles::Read;

// The start of an entry read to learn what picture it holds, before the rest is inflated.
constexpr qint64 kHeaderBytes = qint64(64) << 10;
// Entries read ahead and decoded side by side, and the bytes they may hold.
constexpr int kBatchEntries = 32;
constexpr qint64 kBatchBytes = qint64(64) << 20;
constexpr int kDecodeThreads = 4;
// Pictures above this many pixels are decoded one at a time (16-bit pictures take 8 bytes a pixel).
constexpr qint64 kLargePixels = qint64(4) << 20;
// Checked photos kept in memory for the writing; past this, they are read from the archive again.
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

bool allowedFormat(const QByteArray& format) {
    static const QSet<QByteArray> formats = {"png", "jpeg", "jpg", "webp", "gif", "bmp", "tiff"};
    return formats.contains(format.toLower());
}

QString stagingPath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(kStagingFolder));
}

bool renamePath(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct Candidate {
    qsizetype index = 0;
    QString name;
    qint64 declared = 0;
    QByteArray bytes;    // while checking, and afterwards when kept in memory
    bool large = false;  // decoded on its own
    bool again = false;  // to be read from the archive again for the writing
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
               QStringLiteral(", plus qu'une photo (") + sizeText(kMaxPictureBytes) + QStringLiteral(" au plus)");
    if (name.toUtf8().size() > kMaxNameBytes) return quoted(name) + QStringLiteral(" a un nom trop long pour le disque");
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

} // namespace

std::optional<QString> pictureProblem(const QByteArray& bytes, bool whole) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return QStringLiteral("n'est pas une image lisible");
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty() || !allowedFormat(format)) return QStringLiteral("n'est pas une image lisible");
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize declared = reader.size();
    // A header longer than the start given (a large colour profile, long texts) is read whole.
    if (!declared.isValid() && !whole) return std::nullopt;
    if (!declared.isValid() || declared.isEmpty()) return QStringLiteral("n'est pas une image lisible");
    if (qint64(declared.width()) * declared.height() > kMaxPicturePixels)
        return QStringLiteral("fait %1 × %2 pixels, plus qu'une photo (%3 millions au plus)")
            .arg(declared.width())
            .arg(declared.height())
            .arg(kMaxPicturePixels / 1000000);
    if (!whole) return std::nullopt;
    const QImage image = reader.read();
    if (image.isNull() || image.size() != declared) return QStringLiteral("n'est pas une image lisible");
    return std::nullopt;
}

void recover(const QString& folder) {
    const QString staging = stagingPath(folder);
    if (!QFileInfo(staging).isDir()) return;
    const QDir stage(staging);
    if (QFileInfo(stage.filePath(QStringLiteral("complet"))).isFile()) {
        const QDir fresh(stage.filePath(QStringLiteral("nouvelles")));
        const QStringList names = fresh.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names)
            if (PhotoStore::isPhotoFileName(name)) renamePath(fresh.filePath(name), QDir(folder).filePath(name));
        syncFolder(folder);
    }
    QDir(staging).removeRecursively();
}

Outcome import(const QString& archive, const QString& folder, bool replace, const Progress& progress) {
    const ZipFiles::Reader reader(archive);
    if (!reader.ok()) return ended(Outcome::Kind::unreadable);

    // The photos of the listing, and what the listing alone refuses.
    Outcome out;
    std::vector<Candidate> candidates;
    QList<std::pair<qsizetype, QString>> refusals; // by entry index, to keep the archive's order
    qint64 announced = 0;
    for (qsizetype i = 0; i < reader.entries().size(); ++i) {
        const Listed& listed = reader.entries().at(i);
        if (listed.folder) continue;
        const QString name = ZipFiles::lastComponent(listed.path);
        if (name.isEmpty() || !PhotoStore::isPhotoFileName(name)) continue;
        if (const std::optional<QString> problem = listingProblem(listed, name)) {
            refusals.append({i, *problem});
            continue;
        }
        announced += listed.declaredSize;
        candidates.push_back({i, name, listed.declaredSize, {}, false, false, std::nullopt});
    }
    if (announced > kMaxTotalBytes)
        return ended(Outcome::Kind::refused,
                     QStringLiteral("Ses photos font %1 une fois décompressées, plus que la limite de %2. Rien n'a "
                                    "été importé.")
                         .arg(sizeText(announced), sizeText(kMaxTotalBytes)));

    // Read and check every photo before anything is written.
    const qint64 steps = qint64(candidates.size()) * 2;
    qint64 done = 0;
    qint64 keptInMemory = 0;
    const size_t count = candidates.size();
    for (size_t start = 0; start < count;) {
        if (cancelled(progress)) return ended(Outcome::Kind::cancelled, bankAsItWas());
        size_t end = start;
        qint64 batchBytes = 0;
        for (; end < count && end - start < size_t(kBatchEntries) && batchBytes < kBatchBytes; ++end) {
            Candidate& c = candidates[end];
            const bool small = c.declared <= kHeaderBytes;
            const Read head = reader.read(c.index, small ? c.declared : kHeaderBytes, &c.bytes);
            if (head == Read::damaged) return ended(Outcome::Kind::unreadable);
            if (head == Read::refused) {
                c.problem = quoted(c.name) + QStringLiteral(" est compressée d'une façon que le programme ne lit pas");
                continue;
            }
            if (const std::optional<QString> problem = pictureProblem(c.bytes, false)) {
                c.problem = quoted(c.name) + QLatin1Char(' ') + *problem;
                c.bytes.clear();
                continue;
            }
            {
                QBuffer buffer(&c.bytes);
                buffer.open(QIODevice::ReadOnly);
                const QSize size = QImageReader(&buffer).size();
                c.large = qint64(size.width()) * size.height() > kLargePixels;
            }
            if (!small && reader.read(c.index, c.declared, &c.bytes) != Read::whole)
                return ended(Outcome::Kind::unreadable);
            batchBytes += c.bytes.size();
        }
        // Decoding takes most of the time and shares nothing: the small pictures side by side, the
        // large ones one at a time.
        std::atomic<size_t> next{start};
        const auto decode = [&](bool large) {
            for (size_t i = next++; i < end; i = next++) {
                Candidate& c = candidates[i];
                if (c.problem || c.bytes.isEmpty() || c.large != large) continue;
                if (const std::optional<QString> problem = pictureProblem(c.bytes, true))
                    c.problem = quoted(c.name) + QLatin1Char(' ') + *problem;
            }
        };
        std::vector<std::thread> threads;
        const int workers = std::clamp(int(std::thread::hardware_concurrency()), 1, kDecodeThreads);
        for (int t = 1; t < workers && size_t(t) < end - start; ++t)
            threads.emplace_back(decode, false);
        decode(false);
        for (std::thread& t : threads)
            t.join();
        next = start;
        decode(true);
        for (size_t i = start; i < end; ++i) {
            Candidate& c = candidates[i];
            if (c.problem) {
                c.bytes.clear();
            } else if (keptInMemory + c.bytes.size() > kKeptBytes) {
                c.bytes.clear();
                c.again = true;
            } else {
                keptInMemory += c.bytes.size();
            }
        }
        done += qint64(end - start);
        report(progress, done, steps);
        start = end;
    }
    for (const Candidate& c : candidates)
        if (c.problem) refusals.append({c.index, *c.problem});
    std::sort(refusals.begin(), refusals.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& refusal : refusals)
        out.refused.append(refusal.second);

    // Written aside, in a fresh staging folder; nothing of the bank changes yet.
    recover(folder);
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
        return giveUp(Outcome::Kind::failed,
                      QStringLiteral("Le dossier de travail de l'import n'a pas pu être créé dans celui des photos. ") +
                          bankAsItWas());
    const QDir bank(folder);
    QStringList staged;
    QSet<QString> stagedNames;
    for (Candidate& c : candidates) {
        ++done;
        if (c.problem) continue;
        if (cancelled(progress)) return giveUp(Outcome::Kind::cancelled, bankAsItWas());
        const bool present = stagedNames.contains(c.name) || QFileInfo::exists(bank.filePath(c.name));
        if (present && !replace) {
            ++out.kept;
            continue;
        }
        if (c.again && reader.read(c.index, c.declared, &c.bytes) != Read::whole)
            return giveUp(Outcome::Kind::unreadable, QString());
        if (const std::optional<QString> failure =
                writeFileSafely(QDir(freshFolder).filePath(c.name), c.bytes, BatchWrite{}))
            return giveUp(Outcome::Kind::failed, *failure + QLatin1Char(' ') + bankAsItWas());
        c.bytes = QByteArray();
        ++out.added;
        if (!stagedNames.contains(c.name)) {
            stagedNames.insert(c.name);
            staged.append(c.name);
        }
        report(progress, done, steps);
    }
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
    if (const std::optional<QString> failure = writeFileSafely(stage.filePath(QStringLiteral("complet")), QByteArray()))
        return giveUp(Outcome::Kind::failed, *failure + QLatin1Char(' ') + bankAsItWas());

    // Into place, the replaced files kept aside until every photo is in.
    QList<std::pair<QString, bool>> moved; // name, whether an older file was set aside
    bool failed = false;
    for (const QString& name : staged) {
        const QString target = bank.filePath(name);
        const bool older = QFileInfo(target).exists() || QFileInfo(target).isSymLink();
        if (older && !renamePath(target, QDir(oldFolder).filePath(name))) {
            failed = true;
            break;
        }
        if (!renamePath(QDir(freshFolder).filePath(name), target)) {
            if (older) renamePath(QDir(oldFolder).filePath(name), target);
            failed = true;
            break;
        }
        moved.append({name, older});
    }
    if (failed) {
        // Back as it was: the mark goes first, so that a program killed meanwhile does not finish
        // the import.
        QFile::remove(stage.filePath(QStringLiteral("complet")));
        syncFolder(staging);
        for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
            const QString target = bank.filePath(it->first);
            if (it->second)
                renamePath(QDir(oldFolder).filePath(it->first), target);
            else
                QFile::remove(target);
        }
        syncFolder(folder);
        return giveUp(Outcome::Kind::failed,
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
