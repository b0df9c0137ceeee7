#include "photos/module/parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace zr::PhotosModuleParts {

using ZipFiles::Entry;
using ZipFiles::lastComponent;
using ZipFiles::Limits;

namespace {

// The end-of-central-directory record of an archive without entries: libzip writes no file at all
// for one, the exchange format wants a valid (empty) zip.
QByteArray emptyArchive() {
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

bool storedAsIs(const QString& name) {
    static const char* const compressed[] = {".png", ".heic", ".heif", ".jpg", ".jpeg", ".zip", ".webp"};
    const QString lower = name.toLower();
    for (const char* suffix : compressed)
        if (lower.endsWith(QLatin1String(suffix))) return true;
    return false;
}

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace

bool flatArchive(const QString& folder, QByteArray* result) {
    const QDir dir(folder);
    QFileInfoList files;
    if (dir.exists()) {
        const QFileInfoList all = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : all)
            if (info.isFile() && !info.isSymLink()) files.append(info);
    }
    if (files.isEmpty()) {
        *result = emptyArchive();
        return true;
    }

    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> memory(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!memory) return false;
    zip_error_init(&error);
    zip_t* raw = zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!raw) return false;
    // The archive takes the buffer; we keep our own reference to read the result after closing.
    zip_source_keep(memory.get());
    std::unique_ptr<zip_t, ArchiveCloser> archive(raw);

    for (const QFileInfo& info : files) {
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        // Read when the archive is closed, one file at a time.
        zip_source_t* source = zip_source_file(archive.get(), path.constData(), 0, -1);
        if (!source) return false;
        const QByteArray name = info.fileName().toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        if (storedAsIs(info.fileName()) &&
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            return false;
    }
    if (zip_close(archive.get()) != 0) return false;
    archive.release(); // closed and freed by zip_close

    zip_source_t* out = memory.get();
    if (zip_source_is_deleted(out)) {
        *result = emptyArchive();
        return true;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(out, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return false;
    if (stat.size > zip_uint64_t(std::numeric_limits<qsizetype>::max() / 2)) return false;
    QByteArray bytes;
    bytes.resize(qsizetype(stat.size));
    if (zip_source_open(out) != 0) return false;
    const zip_int64_t read = zip_source_read(out, bytes.data(), stat.size);
    zip_source_close(out);
    if (read < 0 || zip_uint64_t(read) != stat.size) return false;
    *result = bytes;
    return true;
}

bool readEntries(const QString& archivePath, const std::function<bool(const QString& name)>& accept,
                 const Limits& limits, QList<Entry>* result) {
    // libzip would wait for ever on a pipe: only a plain file is opened.
    if (!QFileInfo(archivePath).isFile()) return false;
    int errorCode = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode));
    if (!archive) return false;

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) return false;
    QList<Entry> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0) return false;
        if (!(stat.valid & ZIP_STAT_NAME) || stat.name == nullptr) continue;
        const QString path = QString::fromUtf8(stat.name);
        if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) continue;
        const QString name = lastComponent(path);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) continue;
        if (!accept(name)) continue;

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t mode = attributes >> 16;
            if ((mode & S_IFMT) == S_IFLNK || (mode & S_IFMT) == S_IFDIR) continue;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) continue;
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > zip_uint64_t(limits.entryBytes)) continue;
        if (total + qint64(stat.size) > limits.totalBytes) return false;

        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), index, 0));
        if (!file) return false;
        // One byte more than declared may be asked for: an entry that gives it is not what it says.
        QByteArray bytes;
        bytes.resize(qsizetype(stat.size) + 1);
        qint64 got = 0;
        while (got < bytes.size()) {
            const zip_int64_t n = zip_fread(file.get(), bytes.data() + got, zip_uint64_t(bytes.size() - got));
            if (n < 0) return false;
            if (n == 0) break;
            got += n;
        }
        if (got != qint64(stat.size)) return false;
        bytes.resize(qsizetype(got));
        total += got;
        entries.append({name, bytes});
    }
    *result = entries;
    return true;
}

} // namespace zr::PhotosModuleParts
