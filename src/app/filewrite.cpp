#include "app/filewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace zr {

namespace {

writefault::Fault g_fault;
// Counted by the writes of any thread (an export writes its file from a worker).
std::atomic<int> g_calls{0};

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The fault of the seam, when it applies to this call.
const writefault::Fault& activeFault() {
    static const writefault::Fault none;
    return g_calls.load() > g_fault.sparedCalls ? g_fault : none;
}

// Writes all of bytes to an unbuffered file, so that every failure of the system's write is seen
// here and not later inside a flush.
bool writeAll(QFileDevice& file, const QByteArray& bytes, int& error, const writefault::Fault& fault) {
    qint64 done = 0;
    const qint64 total = bytes.size();
    const qint64 failAfter = fault.half             ? total / 2
                             : fault.afterBytes < 0 ? total + fault.afterBytes
                                                    : fault.afterBytes;
    while (done < total) {
        qint64 chunk = std::min<qint64>(total - done, qint64(1) << 20);
        if (fault.at == writefault::At::Write) {
            const qint64 room = failAfter - done;
            if (room <= 0) {
                error = fault.error;
                return false;
            }
            chunk = std::min(chunk, room);
        }
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, chunk);
        if (n <= 0) {
            error = errno != 0 ? errno : EIO;
            return false;
        }
        done += n;
    }
    if (!file.flush()) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    if (file.size() != total) {
        error = EIO;
        return false;
    }
    return true;
}

// Whether a name is one a QSaveFile gives its temporary file: the target's name, a dot and six
// random letters. Six letters all of one case, or a capital and five small ones, read as a word
// ("copie.zlrack.backup", "Ancien") and are left alone.
bool isLeftoverName(const QString& name, const QString& target) {
    if (name.size() != target.size() + 7 || !name.startsWith(target) ||
        name[target.size()] != QLatin1Char('.'))
        return false;
    int upper = 0;
    for (qsizetype i = target.size() + 1; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            ++upper;
        else if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return false;
    }
    const QChar first = name[target.size() + 1];
    const bool capitalised = upper == 1 && first >= QLatin1Char('A') && first <= QLatin1Char('Z');
    return upper != 0 && upper != 6 && !capitalised;
}

// Removes what interrupted writes of `path` left beside it; `path` has just been written.
void removeLeftovers(const QString& path) {
    const QFileInfo written(QFileInfo(path).canonicalFilePath());
    if (written.fileName().isEmpty()) return;
    const QDir dir = written.absoluteDir();
    const QString target = written.fileName();
    // A name holding a wildcard of its own is looked for among every file.
    const bool plain = !target.contains(QLatin1Char('*')) && !target.contains(QLatin1Char('?')) &&
                       !target.contains(QLatin1Char('['));
    const QStringList filter = plain ? QStringList{target + QStringLiteral(".*")} : QStringList{};
    const QStringList names = dir.entryList(filter, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isLeftoverName(name, target)) continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isFile() && !info.isSymLink()) QFile::remove(info.filePath());
    }
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes, bool batch);

} // namespace

// Makes the rename itself last: the folder's entry is synced too. Best effort: the data is
// already safe, and a failure here cannot be undone.
void syncFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<QString> syncFileSystem(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return writeErrorSentence(errno, QDir(folder).filePath(QStringLiteral(".")));
    const int result = ::syncfs(fd);
    ::close(fd);
    if (result != 0)
        return QStringLiteral("Le disque a signalé une erreur en écrivant dans le dossier « %1 ».")
            .arg(shown(folder));
    return std::nullopt;
}

void removeLeftovers(const QString& folder, const std::function<bool(const QString& fileName)>& target) {
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.size() < 8 || name[name.size() - 7] != QLatin1Char('.')) continue;
        const QString written = name.left(name.size() - 7);
        if (!target(written) || !isLeftoverName(name, written)) continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isFile() && !info.isSymLink()) QFile::remove(info.filePath());
    }
}

namespace writefault {
void set(const Fault& fault) {
    g_fault = fault;
    g_calls.store(0);
}
void reset() {
    set(Fault{});
}
int calls() {
    return g_calls.load();
}
} // namespace writefault

QString writeErrorSentence(int errorNumber, const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString folder = shown(info.absolutePath());
    const QString intact = info.isFile() ? QStringLiteral(" Le fichier précédent est intact.") : QString();
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Il n'y a plus de place sur le disque pour écrire « %1 ».").arg(name) + intact;
    case EACCES:
    case EPERM:
        return QStringLiteral("Vous n'avez pas le droit d'écrire « %1 » dans le dossier « %2 ».")
            .arg(name, folder);
    case EROFS:
        return QStringLiteral("Le disque du dossier « %1 » est en lecture seule.").arg(folder);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Le dossier « %1 » n'existe pas.").arg(folder);
    case EISDIR:
        return QStringLiteral("« %1 » est un dossier.").arg(name);
    case ENAMETOOLONG:
        return QStringLiteral("Le nom « %1 » est trop long pour le disque.").arg(name);
    case EFBIG:
        return QStringLiteral("« %1 » est trop grand pour le disque.").arg(name) + intact;
    case EIO:
        return QStringLiteral("Le disque a signalé une erreur en écrivant « %1 ».").arg(name) + intact;
    default:
        return QStringLiteral("L'écriture de « %1 » sur le disque a échoué.").arg(name) + intact;
    }
}

std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes) {
    return writeFile(path, bytes, false);
}

std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes, BatchWrite) {
    return writeFile(path, bytes, true);
}

namespace {

// A file of a batch: a new file in a folder of the batch's own, which nothing reads before the
// batch is synced and moved into place, so it is written where it is (QSaveFile would sync it).
std::optional<QString> writeNewFile(const QString& path, const QByteArray& bytes, const writefault::Fault& fault) {
    if (fault.at == writefault::At::Open) return writeErrorSentence(fault.error, path);
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const int error = errno != 0 ? errno : EACCES;
        return writeErrorSentence(error, path);
    }
    int error = 0;
    const bool written = writeAll(file, bytes, error, fault);
    if (written && (fault.at == writefault::At::Sync || fault.at == writefault::At::Rename)) error = fault.error;
    errno = 0;
    file.close();
    if (written && error == 0 && file.error() != QFileDevice::NoError) error = errno != 0 ? errno : EIO;
    if (!written || error != 0) {
        QFile::remove(path);
        return writeErrorSentence(error != 0 ? error : EIO, path);
    }
    return std::nullopt;
}

// Why the file `target` (that of `path`, or the one it links to) cannot be written, found before
// anything is: no name, a folder in its place, no folder for it, or protected.
std::optional<QString> refusal(const QString& path, const QFileInfo& target) {
    if (path.isEmpty()) return writeErrorSentence(ENOENT, path);
    if (target.isDir()) return writeErrorSentence(EISDIR, path);
    if (!QFileInfo(target.absolutePath()).isDir()) return writeErrorSentence(ENOENT, path);
    if (target.exists() && !target.isWritable())
        return QStringLiteral("Le fichier « %1 » est protégé en écriture.").arg(target.fileName());
    return std::nullopt;
}

std::optional<QString> writeFile(const QString& path, const QByteArray& bytes, bool batch) {
    ++g_calls;
    const writefault::Fault& fault = activeFault();
    const QFileInfo target(path);
    if (std::optional<QString> refused = refusal(path, target)) return refused;

    if (batch) return writeNewFile(path, bytes, fault);

    QSaveFile file(path);
    // Never write in place: a failure must leave the old file whole.
    file.setDirectWriteFallback(false);
    if (fault.at == writefault::At::Open) return writeErrorSentence(fault.error, path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno != 0 ? errno : EACCES;
        return writeErrorSentence(error, path);
    }
    int error = 0;
    if (!writeAll(file, bytes, error, fault)) {
        file.cancelWriting();
        return writeErrorSentence(error, path);
    }
    if (fault.at == writefault::At::Sync) {
        file.cancelWriting();
        return writeErrorSentence(fault.error, path);
    }
    const int fd = file.handle();
    if (!batch && fd >= 0 && ::fsync(fd) != 0) {
        const int syncError = errno;
        file.cancelWriting();
        return writeErrorSentence(syncError, path);
    }
    if (fault.at == writefault::At::Rename) {
        file.cancelWriting();
        return writeErrorSentence(fault.error, path);
    }
    errno = 0;
    if (!file.commit()) {
        const int commitError = errno != 0 ? errno : EIO;
        return writeErrorSentence(commitError, path);
    }
    if (!batch) {
        syncFolder(QFileInfo(path).absolutePath());
        removeLeftovers(path);
    }
    return std::nullopt;
}

// The name of a staged file: the target's, a dot and six letters that removeLeftovers takes for a
// temporary file's (a small one first, a capital next, so never a word).
QString temporaryName(const QString& path) {
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        const char base = i == 0 ? 'a' : i == 1 ? 'A' : QRandomGenerator::global()->bounded(2) ? 'a' : 'A';
        suffix.append(QLatin1Char(char(base + QRandomGenerator::global()->bounded(26))));
    }
    return path + QLatin1Char('.') + suffix;
}

bool syncData(const QString& path, int& error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool ok = ::fdatasync(fd) == 0;
    error = ok ? 0 : errno;
    ::close(fd);
    return ok;
}

} // namespace

std::optional<QString> stageFile(const QString& path, const QByteArray& bytes, StagedFile& staged) {
    ++g_calls;
    const writefault::Fault fault = activeFault();
    staged = StagedFile{};
    QFileInfo target(path);
    // Through a link, the file it points to is replaced, as writeFileSafely does.
    if (target.isSymLink()) {
        const QString pointed = target.canonicalFilePath();
        target = QFileInfo(pointed.isEmpty() ? target.symLinkTarget() : pointed);
    }
    const QString file = target.filePath();
    if (std::optional<QString> refused = refusal(path, target)) return refused;
    if (fault.at == writefault::At::Open) return writeErrorSentence(fault.error, file);

    QFile out;
    for (int attempt = 0; attempt < 8; ++attempt) {
        out.setFileName(temporaryName(file));
        errno = 0;
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) break;
        if (errno != EEXIST || attempt == 7) return writeErrorSentence(errno != 0 ? errno : EACCES, file);
    }
    int error = 0;
    const bool written = writeAll(out, bytes, error, fault);
    if (written && target.exists()) out.setPermissions(target.permissions());
    errno = 0;
    out.close();
    if (written && error == 0 && out.error() != QFileDevice::NoError) error = errno != 0 ? errno : EIO;
    if (!written || error != 0) {
        QFile::remove(out.fileName());
        return writeErrorSentence(error != 0 ? error : EIO, file);
    }
    staged.path = file;
    staged.temporary = out.fileName();
    if (fault.at == writefault::At::Sync || fault.at == writefault::At::Rename) {
        staged.fault = int(fault.at);
        staged.faultError = fault.error;
    }
    return std::nullopt;
}

QList<std::optional<QString>> syncStaged(const QList<StagedFile>& files) {
    QList<std::optional<QString>> out(files.size());
    // Each file is synced on its own, rather than the whole file system at once, so that a failure
    // names its file and the other programs' writes are not waited for.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const StagedFile& f = files[i];
        int error = f.fault == int(writefault::At::Sync) ? f.faultError : 0;
        if (error == 0 && !syncData(f.temporary, error) && error == 0) error = EIO;
        if (error != 0) {
            QFile::remove(f.temporary);
            out[i] = writeErrorSentence(error, f.path);
        }
    }
    return out;
}

std::optional<QString> placeStaged(const StagedFile& file) {
    errno = 0;
    const int error =
        file.fault == int(writefault::At::Rename) ? file.faultError
        : std::rename(QFile::encodeName(file.temporary).constData(), QFile::encodeName(file.path).constData()) == 0
            ? 0
            : (errno != 0 ? errno : EIO);
    if (error == 0) return std::nullopt;
    QFile::remove(file.temporary);
    return writeErrorSentence(error, file.path);
}

void discardStaged(const StagedFile& file) {
    if (!file.temporary.isEmpty()) QFile::remove(file.temporary);
}

} // namespace zr
