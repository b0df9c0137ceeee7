/*
 * Packs a folder into a zip held in memory, and reads entries out of zip files on disk. Packing
 * lists the tree first, registers folders and files with libzip, and gets the bytes after
 * zip_close has written them. Reading goes through an opaque handle: openZip creates it and lists
 * the entries, readZip takes an index into that list, and closeZip must end it once. Output
 * parameters are filled on success; readZip also empties its own at the start.
 */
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

using ZipFiles::Listed;

namespace {

// The end-of-central-directory record of an archive without entries: libzip writes no file at all
// for one, the exchange format wants a valid (empty) zip.
QByteArray emptyArchive() {
    // Four signature bytes followed by 18 zeros: the record then states no entries, an empty
    // directory and no comment.
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}

// Goes by the suffix alone, in any letter case. These formats are already compressed, so deflating
// them again would cost time for almost no gain.
bool storedAsIs(const QString& name) {
    static const char* const compressed[] = {".png", ".heic", ".heif", ".jpg", ".jpeg", ".zip", ".webp"};
    const QString lower = name.toLower();
    for (const char* suffix : compressed)
        if (lower.endsWith(QLatin1String(suffix))) return true;
    return false;
}

// Discarding closes the archive without writing anything, which is what an early return needs.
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

bool folderArchive(const QString& folder, QByteArray* result) {
    const QDir dir(folder);
    // Every file and folder below `folder`, links left out, parents before what they hold.
    QList<QFileInfo> files;
    QStringList folders;
    if (dir.exists()) {
        // A queue of paths relative to the folder, the empty string being the folder itself.
        // Taking from the front and adding at the back puts "a" and "b" before "a/x".
        QStringList pending{QString()};
        while (!pending.isEmpty()) {
            const QString relative = pending.takeFirst();
            const QDir here(relative.isEmpty() ? folder : dir.filePath(relative));
            const QFileInfoList all = here.entryInfoList(
                QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& info : all) {
                // Links must be dropped before isDir(), which follows them: a link to a parent
                // folder would keep the walk going without end. Pipes and sockets, which
                // QDir::System also lists, fail both tests below.
                if (info.isSymLink()) continue;
                const QString path = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
                if (info.isDir()) {
                    folders.append(path);
                    pending.append(path);
                } else if (info.isFile()) {
                    files.append(info);
                }
            }
        }
    }
    // A folder that does not exist also ends here, and so counts as a success with an empty
    // archive.
    if (files.isEmpty() && folders.isEmpty()) {
        *result = emptyArchive();
        return true;
    }

    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer that libzip grows as it writes. If opening the archive fails, this pointer
    // still owns the source and frees it.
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

    // Folders get entries of their own, so empty ones survive the round trip.
    for (const QString& path : folders)
        if (zip_dir_add(archive.get(), path.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0) return false;
    for (const QFileInfo& info : files) {
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        // Read when the archive is closed, one file at a time.
        zip_source_t* source = zip_source_file(archive.get(), path.constData(), 0, -1);
        if (!source) return false;
        const QByteArray name = dir.relativeFilePath(info.absoluteFilePath()).toUtf8();
        const zip_int64_t index = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        // libzip takes over the source only when adding succeeds; after a failure it is still ours
        // to free.
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        if (storedAsIs(info.fileName()) &&
            zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_STORE, 0) != 0)
            return false;
    }
    // The files are read and compressed here, so one that has vanished or become unreadable since
    // the listing fails the whole call. After a failure zip_close leaves the archive open, and the
    // deleter discards it.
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
    // A short read counts as failure, so a truncated archive is not handed on.
    if (read < 0 || zip_uint64_t(read) != stat.size) return false;
    *result = bytes;
    return true;
}

namespace {

// What the opaque handle points to. The declared sizes stand in the same order as the entries
// listed by openZip, so one index serves both.
struct OpenArchive {
    std::unique_ptr<zip_t, ArchiveCloser> zip;
    QList<qint64> declared;
};

} // namespace

void* openZip(const QString& archivePath, QList<Listed>* result) {
    // libzip would wait for ever on a pipe: only a plain file is opened.
    if (!QFileInfo(archivePath).isFile()) return nullptr;
    int errorCode = 0;
    auto open = std::make_unique<OpenArchive>();
    open->zip.reset(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode));
    if (!open->zip) return nullptr;
    const zip_int64_t count = zip_get_num_entries(open->zip.get(), 0);
    if (count < 0) return nullptr;
    QList<Listed> entries;
    // The count comes from the file, so the advance reservation stops at 1,048,576 entries; a
    // longer list still grows as needed.
    entries.reserve(qsizetype(std::min<zip_int64_t>(count, 1 << 20)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = zip_uint64_t(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(open->zip.get(), index, 0, &stat) != 0) return nullptr;
        Listed listed;
        if ((stat.valid & ZIP_STAT_NAME) && stat.name != nullptr) listed.path = QString::fromUtf8(stat.name);
        listed.folder = listed.path.endsWith(QLatin1Char('/')) || listed.path.endsWith(QLatin1Char('\\'));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(open->zip.get(), index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // Unix archivers keep the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA1FF,
            // whose type bits 0xA000 mean a symbolic link.
            const zip_uint32_t mode = attributes >> 16;
            if ((mode & S_IFMT) == S_IFLNK) listed.link = true;
            if ((mode & S_IFMT) == S_IFDIR) listed.folder = true;
        }
        listed.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
        // An entry that does not state its method passes as supported; opening it in readZip then
        // decides.
        listed.supported = !(stat.valid & ZIP_STAT_COMP_METHOD) ||
                           zip_compression_method_supported(zip_int32_t(stat.comp_method), 0) != 0;
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size <= zip_uint64_t(std::numeric_limits<qint64>::max()))
            listed.declaredSize = qint64(stat.size);
        open->declared.append(listed.declaredSize);
        entries.append(listed);
    }
    *result = entries;
    // Ownership passes to the caller. The earlier returns free the archive through the unique_ptr.
    return open.release();
}

int readZip(void* handle, qsizetype index, qint64 maxBytes, QByteArray* bytes) {
    using ZipFiles::Read;
    auto* open = static_cast<OpenArchive*>(handle);
    bytes->clear();
    if (index < 0 || index >= open->declared.size()) return int(Read::refused);
    const qint64 declared = open->declared.at(index);
    if (declared < 0 || maxBytes < 0) return int(Read::refused);
    // With 100 bytes declared, a limit of 100 reads to the end, while a limit of 40 gives the
    // first 40 bytes as partial, with the checksum left unchecked.
    const bool toTheEnd = maxBytes >= declared;
    const qint64 want = toTheEnd ? declared : maxBytes;
    if (want > std::numeric_limits<qsizetype>::max() / 2) return int(Read::refused);
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(open->zip.get(), zip_uint64_t(index), 0));
    if (!file) {
        // A missing password or an unknown method means the entry cannot be read here, which is
        // told apart from broken data.
        const int error = zip_error_code_zip(zip_get_error(open->zip.get()));
        return int(error == ZIP_ER_COMPNOTSUPP || error == ZIP_ER_ENCRNOTSUPP || error == ZIP_ER_NOPASSWD ||
                           error == ZIP_ER_WRONGPASSWD
                       ? Read::refused
                       : Read::damaged);
    }
    // To the end, one byte more than announced is asked for: an entry that gives it is not what
    // it says, and the read that finds the end is the one that checks the checksum.
    QByteArray out;
    out.resize(qsizetype(want) + (toTheEnd ? 1 : 0));
    qint64 got = 0;
    while (got < out.size()) {
        const zip_int64_t n = zip_fread(file.get(), out.data() + got, zip_uint64_t(out.size() - got));
        if (n < 0) return int(Read::damaged);
        // The end of the data; whether it came too early is settled by the counts below. An empty
        // entry stops here at once and is whole.
        if (n == 0) break;
        got += n;
    }
    if (toTheEnd) {
        if (got != declared) return int(Read::damaged);
    } else if (got != want) {
        return int(Read::damaged);
    }
    out.resize(qsizetype(got));
    *bytes = out;
    return int(toTheEnd ? Read::whole : Read::partial);
}

void closeZip(void* handle) {
    delete static_cast<OpenArchive*>(handle);
}

} // namespace zr::PhotosModuleParts
