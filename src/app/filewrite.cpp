#include "app/filewrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace zr {

namespace {

writefault::Fault g_fault;

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Writes all of bytes to an unbuffered file, so that every failure of the system's write is seen
// here and not later inside a flush.
bool writeAll(QSaveFile& file, const QByteArray& bytes, int& error) {
    qint64 done = 0;
    const qint64 total = bytes.size();
    while (done < total) {
        qint64 chunk = std::min<qint64>(total - done, qint64(1) << 20);
        if (g_fault.at == writefault::At::Write) {
            const qint64 room = g_fault.afterBytes - done;
            if (room <= 0) {
                error = g_fault.error;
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

} // namespace

namespace writefault {
void set(const Fault& fault) { g_fault = fault; }
void reset() { g_fault = Fault{}; }
} // namespace writefault

QString writeErrorSentence(int errorNumber, const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString folder = shown(info.absolutePath());
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Il n'y a plus de place sur le disque pour écrire « %1 ». "
                              "Le fichier précédent est intact.")
            .arg(name);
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
        return QStringLiteral("« %1 » est trop grand pour le disque.").arg(name);
    default:
        return QStringLiteral("L'écriture de « %1 » sur le disque a échoué. Le fichier précédent "
                              "est intact.")
            .arg(name);
    }
}

std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (target.isDir()) return writeErrorSentence(EISDIR, path);
    if (!folder.isDir()) return writeErrorSentence(ENOENT, path);
    if (target.exists() && !target.isWritable())
        return QStringLiteral("Le fichier « %1 » est protégé en écriture.").arg(target.fileName());

    QSaveFile file(path);
    // Never write in place: a failure must leave the old file whole.
    file.setDirectWriteFallback(false);
    errno = 0;
    if (g_fault.at == writefault::At::Open) return writeErrorSentence(g_fault.error, path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno != 0 ? errno : EACCES;
        return writeErrorSentence(error, path);
    }
    int error = 0;
    if (!writeAll(file, bytes, error)) {
        file.cancelWriting();
        return writeErrorSentence(error, path);
    }
    if (g_fault.at == writefault::At::Sync) {
        file.cancelWriting();
        return writeErrorSentence(g_fault.error, path);
    }
    const int fd = file.handle();
    if (fd >= 0 && ::fsync(fd) != 0) {
        const int syncError = errno;
        file.cancelWriting();
        return writeErrorSentence(syncError, path);
    }
    if (g_fault.at == writefault::At::Rename) {
        file.cancelWriting();
        return writeErrorSentence(g_fault.error, path);
    }
    errno = 0;
    if (!file.commit()) {
        const int commitError = errno != 0 ? errno : EIO;
        return writeErrorSentence(commitError, path);
    }
    return std::nullopt;
}

} // namespace zr
