// Import from a folder by name, and the zip exchange of the whole bank.

#include "app/filewrite.h"
#include "photos/archiveimport.h"
#include "photos/picturefile.h"
#include "photos/pngcheck.h"
#include "photos/photostore.h"
#include "photos/zipfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zr {

namespace {

// Steps of the name key on a text whose extension is already gone.
QString foldedKey(const QString& text) {
    static const QRegularExpression notes(QStringLiteral("\\(.*?\\)"));
    QString s = text;
    s.remove(notes);
    // Accents: decomposed, then the combining marks dropped; case: folded (no locale involved).
    const QString decomposed = s.normalized(QString::NormalizationForm_D).toCaseFolded();
    QString out;
    out.reserve(decomposed.size());
    const QList<uint> codes = decomposed.toUcs4();
    for (uint value : codes) {
        const char32_t code = char32_t(value);
        const auto category = QChar::category(code);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        if (QChar::isLetterOrNumber(code) || code == U'+') out.append(QString::fromUcs4(&code, 1));
    }
    // Folding once more: a decomposed capital folds only after its mark is gone in a few scripts.
    return out.toCaseFolded();
}

struct NameKey {
    QString key;
    PhotoStore::Side side = PhotoStore::Side::front;
};

NameKey fileKey(const QString& fileName) {
    QString stem = fileName;
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) stem.truncate(dot);
    NameKey out;
    out.key = foldedKey(stem);
    for (const char* rear : {"arriere", "rear", "back"})
        if (out.key.endsWith(QLatin1String(rear))) out.side = PhotoStore::Side::rear;
    for (const char* word : {"arriere", "rear", "back", "avant", "front"})
        if (out.key.endsWith(QLatin1String(word))) out.key.chop(qsizetype(qstrlen(word)));
    return out;
}

// The two keys of every model, worked out once for a whole folder.
class ModelIndex {
public:
    explicit ModelIndex(const QList<DeviceSpec>& models) : m_models(models) {
        m_brandModel.reserve(models.size());
        m_model.reserve(models.size());
        for (const DeviceSpec& spec : models) {
            m_brandModel.append(foldedKey(spec.brand + spec.model));
            m_model.append(foldedKey(spec.model));
        }
    }
    std::optional<PhotoStore::Match> find(const QString& fileName) const {
        const NameKey name = fileKey(fileName);
        for (const QStringList* keys : {&m_brandModel, &m_model})
            for (qsizetype i = 0; i < keys->size(); ++i)
                if (keys->at(i) == name.key) return PhotoStore::Match{m_models.at(i), name.side};
        return std::nullopt;
    }

private:
    const QList<DeviceSpec>& m_models;
    QStringList m_brandModel;
    QStringList m_model;
};

// Whether a file can go into the bank byte for byte: a PNG as the bank writes its own, 8-bit RGBA,
// not interlaced, at most kMaxWidth wide, with no chunk but the image's own and its resolution (no
// colour profile, gamma or text that the bank's encoding would drop).
bool storableAsIs(const QByteArray& bytes) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature)) return false;
    const auto be32 = [&](qsizetype at) {
        return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 |
               quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
    };
    qsizetype at = signature.size();
    bool header = false;
    while (at + 12 <= bytes.size()) {
        const qint64 length = be32(at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (length > bytes.size() - at - 12) return false;
        if (!header) {
            // IHDR: width, height, bit depth 8, colour type 6 (RGBA), no interlace.
            if (type != "IHDR" || length != 13) return false;
            const quint32 width = be32(at + 8);
            if (width < 1 || width > quint32(PhotoStore::kMaxWidth) || be32(at + 12) < 1) return false;
            if (bytes[at + 16] != 8 || bytes[at + 17] != 6 || bytes[at + 20] != 0) return false;
            header = true;
        } else if (type == "IEND") {
            return true;
        } else if (type != "IDAT" && type != "pHYs") {
            return false;
        }
        at += 12 + qsizetype(length);
    }
    return false;
}

} // namespace

QString PhotoStore::matchKey(const QString& text) {
    return foldedKey(text);
}

std::optional<PhotoStore::Match> PhotoStore::match(const QString& fileName, const QList<DeviceSpec>& models) {
    return ModelIndex(models).find(fileName);
}

PhotoStore::FolderImport PhotoStore::importImages(const QString& folder, const QList<DeviceSpec>& models) {
    const FolderImport result = writeFolderImport(folder, m_folder, models);
    finishFolderImport(result);
    return result;
}

PhotoStore::FolderImport PhotoStore::writeFolderImport(const QString& folder, const QString& bankFolder,
                                                       const QList<DeviceSpec>& models,
                                                       const PhotoArchive::Progress& progress) {
    FolderImport result;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return result;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Unsorted);
    const ModelIndex index(models);
    const auto cancelled = [&progress] { return progress.cancel && progress.cancel->load(); };
    const auto report = [&progress](qsizetype done, qsizetype total) {
        if (progress.report) progress.report(done, total);
    };

    // Reading, encoding and writing a photo take most of the time and share nothing, so pictures are
    // prepared side by side on worker threads, each written whole under a temporary name beside its
    // file, at most a batch ahead of what is put in place. Here, in the folder's order, the files
    // ready are put in place a run at a time (their data synced together, then each renamed over its
    // file), while the workers go on with the next ones.
    struct Item {
        QString name;
        QString path;
        std::optional<Match> match;
        QString fileName;
        StagedFile staged;
        bool isStaged = false;
        std::optional<QString> failure; // why a picture read could not be written
    };
    std::vector<Item> items;
    for (const QString& name : names)
        if (PictureFile::hasImageExtension(name)) {
            Item item;
            item.name = name;
            item.path = dir.filePath(name);
            item.match = index.find(name);
            items.push_back(std::move(item));
        }
    const qsizetype count = qsizetype(items.size());
    report(0, count);
    // What an interrupted import left under temporary names goes before this one writes its own.
    if (QFileInfo(bankFolder).isDir()) removeLeftovers(bankFolder, &PhotoStore::isPhotoFileName);

    const auto prepare = [&](Item& item) {
        if (!item.match) return;
        // A file that is already what the bank would write, and checks out whole, is copied as it
        // is without decoding it; any other is decoded and encoded again.
        QByteArray png;
        QFile file(item.path);
        if (file.size() <= kMaxCopiedBytes && file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            if (storableAsIs(bytes)) {
                const PngCheck::Result checked = PngCheck::check(bytes);
                const qint64 memory = 4 * qint64(checked.size.width()) * checked.size.height();
                const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
                if (checked.verdict == PngCheck::Verdict::sound && (limit <= 0 || memory <= limit))
                    png = std::move(bytes);
            }
        }
        if (png.isEmpty()) {
            const QImage picture = PictureFile::read(item.path);
            if (picture.isNull()) return;
            png = encodedPhoto(picture);
            if (png.isEmpty()) return;
        }
        item.fileName = userFileName(item.match->spec, item.match->side).value_or(QString());
        item.failure = stageBankFile(bankFolder, item.fileName, png, item.staged);
        item.isStaged = !item.failure;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> ready(size_t(count), 0);
    qsizetype next = 0, stored = 0;
    bool stopping = false;
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || next >= count || next < stored + kImportBatch; });
            if (stopping || next >= count) return;
            const qsizetype i = next++;
            lock.unlock();
            if (!cancelled()) prepare(items[size_t(i)]);
            lock.lock();
            ready[size_t(i)] = 1;
            changed.notify_all();
        }
    };
    const int workers = std::clamp(int(std::thread::hardware_concurrency()), 1, kImportThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < workers && t < count; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break; // those started do the work; with none, it is done here
        }
    }
    const auto finish = [&] {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (std::thread& t : threads)
            t.join();
    };
    for (qsizetype i = 0; i < count;) {
        // The run of pictures ready from here on, the next one at least.
        qsizetype end = i + 1;
        if (threads.empty()) {
            if (!cancelled()) prepare(items[size_t(i)]);
        } else {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return ready[size_t(i)] != 0; });
            while (end < count && end < i + kImportBatch && ready[size_t(end)] != 0) ++end;
        }
        // The run's data on the disk first, then each file moved into place in order, as long as the
        // import is not cancelled.
        QList<StagedFile> run;
        for (qsizetype k = i; k < end; ++k)
            if (items[size_t(k)].isStaged) run.append(items[size_t(k)].staged);
        const QList<std::optional<QString>> synced = syncStaged(run);
        qsizetype inRun = 0;
        bool placed = false;
        for (qsizetype k = i; k < end; ++k) {
            Item& item = items[size_t(k)];
            if (item.isStaged) item.failure = synced.value(inRun++);
            if (cancelled()) {
                if (placed) syncFolder(bankFolder);
                finish();
                // Nothing from here on is in place: the files the workers wrote ahead go too.
                for (qsizetype rest = k; rest < count; ++rest)
                    if (items[size_t(rest)].isStaged && !items[size_t(rest)].failure)
                        discardStaged(items[size_t(rest)].staged);
                result.cancelled = true;
                result.left = int(count - k);
                return result;
            }
            if (item.isStaged && !item.failure) {
                item.failure = placeStaged(item.staged);
                placed = placed || !item.failure;
            }
            if (item.failure) {
                result.unwritten.append(item.name);
                if (result.writeFailure.isEmpty()) result.writeFailure = *item.failure;
            } else if (item.isStaged) {
                ++result.done;
                result.written.append(item.fileName);
            } else {
                result.missed.append(item.name);
            }
            item.isStaged = false;
            report(k + 1, count);
        }
        if (placed) syncFolder(bankFolder);
        {
            const std::lock_guard lock(mutex);
            stored = end;
        }
        changed.notify_all();
        i = end;
    }
    finish();
    return result;
}

void PhotoStore::finishFolderImport(const FolderImport& result) {
    if (result.written.isEmpty()) return;
    for (const QString& fileName : result.written) {
        m_cache.remove(QDir(m_folder).filePath(fileName));
        if (m_index) m_index->user.insert(fileName);
    }
    bump();
}

std::optional<QString> PhotoStore::bankFileRefusal(const QString& bankFolder, const QString& fileName) {
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QChar(u'\0')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String("..") ||
        fileName.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("Ce nom de fichier ne convient pas à la banque de photos.");
    if (!QDir().mkpath(bankFolder))
        return QStringLiteral("Le dossier des photos n'a pas pu être créé.");
    return std::nullopt;
}

std::optional<QString> PhotoStore::writeBankFile(const QString& bankFolder, const QString& fileName,
                                                 const QByteArray& bytes) {
    if (std::optional<QString> refused = bankFileRefusal(bankFolder, fileName)) return refused;
    return writeFileSafely(QDir(bankFolder).filePath(fileName), bytes);
}

std::optional<QString> PhotoStore::stageBankFile(const QString& bankFolder, const QString& fileName,
                                                 const QByteArray& bytes, StagedFile& staged) {
    if (std::optional<QString> refused = bankFileRefusal(bankFolder, fileName)) return refused;
    return stageFile(QDir(bankFolder).filePath(fileName), bytes, staged);
}

std::optional<QString> PhotoStore::writeFile(const QString& fileName, const QByteArray& bytes) {
    if (std::optional<QString> refused = writeBankFile(m_folder, fileName, bytes)) return refused;
    const QString path = QDir(m_folder).filePath(fileName);
    m_cache.remove(path);
    if (m_index) m_index->user.insert(fileName);
    return std::nullopt;
}

std::optional<QString> PhotoStore::exportArchive(const QString& destination) {
    QDir().mkpath(m_folder);
    PhotoArchive::recover(m_folder);
    return ZipFiles::writeFolderZip(m_folder, destination);
}

std::optional<PhotoStore::ArchiveImport> PhotoStore::importArchive(const QString& archive, bool replace) {
    return finishArchiveImport(PhotoArchive::import(archive, m_folder, replace));
}

std::optional<PhotoStore::ArchiveImport> PhotoStore::finishArchiveImport(const PhotoArchive::Outcome& outcome) {
    using Kind = PhotoArchive::Outcome::Kind;
    if (outcome.kind == Kind::unreadable && outcome.sentence.isEmpty()) return std::nullopt;
    ArchiveImport result;
    result.added = outcome.added;
    result.kept = outcome.kept;
    result.refused = outcome.refused;
    if (outcome.kind != Kind::imported) {
        result.added = result.kept = 0;
        result.failure = outcome.sentence;
        result.cancelled = outcome.kind == Kind::cancelled;
        result.tooLarge = outcome.kind == Kind::refused;
        result.unreadable = outcome.kind == Kind::unreadable;
        return result;
    }
    rescan();
    return result;
}

} // namespace zr
