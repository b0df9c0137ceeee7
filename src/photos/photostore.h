#pragma once

#include "app/filewrite.h"
#include "model/model.h"
#include "photos/archiveimport.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zr {

// The photo bank: one front and one rear photograph per library model, as PNG files in the user's
// folder, falling back on photos shipped with the program. Every change bumps `revision`.
//
// A model's files are named from its identifier (`stem`). Identifiers come from files and may hold
// "/", "..", NUL or anything else: every name built here stays directly inside its folder, and an
// identifier whose name the file system cannot hold (too long) has no files at all: its lookup
// finds nothing and storing a photo for it is refused.
//
// Main thread only, like the views that read it; the few static functions that say otherwise touch
// only files.
class PhotoStore : public QObject {
    Q_OBJECT
public:
    enum class Side { front, rear };

    // Stored photos are at most this wide.
    static constexpr int kMaxWidth = 1600;
    // The longest stem, in UTF-8 bytes, whose files fit the usual 255-byte limit on a file name
    // with the longest suffix the bank uses (".front.heic").
    static constexpr int kMaxNameBytes = 255;
    static constexpr int kMaxStemBytes = kMaxNameBytes - 11;

    // The default folder is "Photos" in the program's folder; an empty `bundleFolder` means the
    // shipped photos beside the program (`defaultBundleFolder`), if any.
    explicit PhotoStore(const QString& folder = QString(), const QString& bundleFolder = QString(),
                        QObject* parent = nullptr);
    static PhotoStore& shared();

    // "front" or "rear": the side's part of every file name.
    static QString sideName(Side side);
    // The name stem of a model: its identifier with every user-perceived character that is neither a
    // letter nor a number replaced by one "-" (no collapsing, no trimming, case kept).
    static QString stem(const QString& id);
    // The stem when it can name a file (not longer than kMaxStemBytes, no "/" or NUL), else nothing.
    static std::optional<QString> fileStem(const QString& id);
    // "ZelvarRack/Photos" in the user's data folder.
    static QString defaultFolder();
    // The folder "BundledPhotos" beside the executable, or in the installed share folder; empty when
    // neither exists.
    static QString defaultBundleFolder();

    // The photo of that model and side (user photo, else shipped photo), or a null image. Cached,
    // misses included. Which files exist comes from an index of both folders, read at the first
    // lookup and kept current by `set` and `remove`: a model without a photo is answered without
    // touching the disk, and files changed behind the store's back are not seen until `rescan`.
    QImage image(const DeviceSpec& spec, Side side) const;
    // Reads both folders again and forgets every cached image, then bumps `revision`: for code
    // that changes the user's folder other than through `set` and `remove` (an import, a tidy-up).
    void rescan();
    // Stores the image as the user's photo, at most kMaxWidth wide. False when the image is empty, the
    // model's name is unusable, or encoding, the folder or the write fails; nothing changes then.
    bool set(const QImage& image, const DeviceSpec& spec, Side side);
    // Deletes the user's photo (errors ignored); always bumps `revision`.
    void remove(const DeviceSpec& spec, Side side);
    // Asks for one image file with a message saying which photo it is for, then stores the picture
    // as that side's photo. Cancelling, an unreadable image or a failed write change nothing and say
    // nothing.
    void choose(const DeviceSpec& spec, Side side);
    // "Façade de NovaStar VX1000 Pro, vue de face de préférence".
    static QString chooseMessage(const DeviceSpec& spec, Side side);
    // Shows the open panel with that message: the chosen file, or nothing. The default one is the
    // platform's file dialog; tests put their own.
    using FileChooser = std::function<std::optional<QString>(const QString& message)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    // The number of entries of the user's folder whose name ends in ".png" (case sensitive).
    int count() const;

    // The user's PNG file of that model and side, whether it exists or not; nothing when the
    // identifier cannot name a file.
    std::optional<QString> userFile(const DeviceSpec& spec, Side side) const;
    // The name alone of that file, with no folder part.
    static std::optional<QString> userFileName(const DeviceSpec& spec, Side side);
    // The shipped HEIC file of that model and side (not tested for existence); nothing without a
    // shipped folder or a usable name.
    std::optional<QString> bundledFile(const DeviceSpec& spec, Side side) const;

    // ---- Bulk work on the bank (photoexchange.cpp, phototidy.cpp). None of it shows anything, so
    // the windows and the command-line modes call the same functions. ----

    // Whether a file name is one of a user photo: it ends with ".front.png" or ".rear.png".
    static bool isPhotoFileName(const QString& name) {
        return name.endsWith(QLatin1String(".front.png")) || name.endsWith(QLatin1String(".rear.png"));
    }

    // The model and side a picture file is for, recognised from its name alone: the last extension
    // and every "(…)" note go, case and accents are folded, only letters, numbers and "+" stay; a
    // trailing "arriere", "rear" or "back" makes it the rear photo, and the side words are stripped.
    // Brand and model joined are tried first, in list order, then the model alone.
    struct Match {
        DeviceSpec spec;
        Side side = Side::front;
    };
    static std::optional<Match> match(const QString& fileName, const QList<DeviceSpec>& models);
    // The comparable form of a text: "(…)" notes removed, case and accents folded, only letters,
    // numbers and "+" kept.
    static QString matchKey(const QString& text);

    // Stores every picture of `folder` (not its sub-folders) whose name names a model, as `set`
    // would; a file that is already what `set` writes (an RGBA PNG at most kMaxWidth wide with no
    // colour profile or text) is copied unchanged. `missed` lists, in the order met, the pictures that
    // named no model or could not be read, `unwritten` those recognised and read whose file could not
    // be written; files that are not pictures are neither counted nor listed.
    struct FolderImport {
        int done = 0;
        QStringList missed;
        QStringList unwritten;
        QString writeFailure; // the first write that failed, in French (a full disk), or empty
        bool cancelled = false; // stopped before the last picture: `left` pictures were not stored
        int left = 0;
        QStringList written; // the bank's file names written, in the folder's order (a name again when rewritten)
    };
    static constexpr int kImportThreads = 4; // pictures read and encoded side by side
    static constexpr int kImportBatch = 16;  // pictures prepared ahead of what is in place
    static constexpr qint64 kMaxCopiedBytes = qint64(64) << 20; // a larger file is encoded again
    FolderImport importImages(const QString& folder, const QList<DeviceSpec>& models);
    // The same in two halves, for work off the main thread. The first writes the files into the bank's
    // folder `bankFolder` and touches no store, so any thread may run it; it reports the pictures
    // looked at out of all of them, and stops before the next picture is written once `cancel` is
    // set (what is written stays). The second, on the main thread, lets the store see those files.
    static FolderImport writeFolderImport(const QString& folder, const QString& bankFolder,
                                          const QList<DeviceSpec>& models,
                                          const PhotoArchive::Progress& progress = {});
    void finishFolderImport(const FolderImport& result);

    // A zip of everything in the photo folder, sub-folders included, written safely to
    // `destination` (the previous archive stays whole when it fails). Nothing means success.
    std::optional<QString> exportArchive(const QString& destination);

    // Takes from a zip, at any depth, the entries whose last name component is a photo file name,
    // into the photo folder under that name (in its composed form), as what they decode to. An existing photo is kept, or replaced (then
    // counted as added). All or nothing (see PhotoArchive::import): every photo is read and decoded
    // before anything is written, entries that are not photos are refused and named, and a failure
    // leaves the bank as it was. Nothing means the archive could not be read, for no reason known;
    // otherwise `failure` says why nothing was imported (an unreadable archive too, when its entry
    // is known), or the photos are in and the cache is emptied and `revision` bumped.
    struct ArchiveImport {
        int added = 0; // photos written, each name once (a replaced photo among them)
        int kept = 0;  // photos of the bank kept, each name once
        QStringList refused;            // one French sentence per entry refused, in archive order
        std::optional<QString> failure; // nothing was imported: why (the bank is as it was)
        bool tooLarge = false;          // refused whole, before anything was written into the bank
        bool cancelled = false;
        bool unreadable = false;        // a damaged archive: `failure` names the entry and why
    };
    std::optional<ArchiveImport> importArchive(const QString& archive, bool replace);
    // The same in two halves, for work off the main thread: `PhotoArchive::import` on `folder()`
    // from any thread, then this, on the main thread, with its outcome.
    std::optional<ArchiveImport> finishArchiveImport(const PhotoArchive::Outcome& outcome);

    // Cleaning up: white backgrounds made transparent, empty margins trimmed, in file-name order.
    // A dry run writes nothing and makes no backup. With a backup file, the bank is zipped there
    // first, and a failed backup stops everything before any photo changes.
    struct Tidy {
        int whiteBackgrounds = 0;
        int trimmed = 0;
        QStringList names; // the files changed (or to be changed), each once, in processing order
        bool backupFailed = false;
        QStringList writeErrors; // a real clean-up: why a changed photo could not be written (it is unchanged)
    };
    Tidy tidy(bool dryRun, const std::optional<QString>& backupTo = std::nullopt);
    // "Photos-avant-nettoyage.zip" in the folder that holds the photo folder.
    QString tidyBackupPath() const;

    // Writes every photo as the shipped set: "stem.side.heic" in `destination`, at most `maxWidth`
    // wide, at that lossy quality (0 to 1). Counts the files written and their bytes; stops at the
    // first file that cannot be written (the earlier file of that name stays whole), with its reason.
    struct BundleExport {
        int count = 0;
        qint64 bytes = 0;
        std::optional<QString> writeError;
    };
    BundleExport exportBundle(const QString& destination, int maxWidth, double quality);

    // The image as `set` would store it (at most kMaxWidth wide, plain RGBA, PNG), without storing
    // it; empty when it cannot be encoded. Touches nothing shared: any thread may call it.
    static QByteArray encodedPhoto(const QImage& image);
    // Stores PNG bytes made by `encodedPhoto` as that model's photo, like `set` does.
    bool setEncoded(const QByteArray& png, const DeviceSpec& spec, Side side);
    // The same, with the French reason of a refusal.
    std::optional<QString> storeEncoded(const QByteArray& png, const DeviceSpec& spec, Side side);

    // Writes one file of the bank by its file name (a plain name, no folder part), safely; creates
    // the folder. Nothing on success, else a French sentence.
    std::optional<QString> writeFile(const QString& fileName, const QByteArray& bytes);
    // The same into the bank folder `bankFolder`, without telling any store: any thread may call it.
    static std::optional<QString> writeBankFile(const QString& bankFolder, const QString& fileName,
                                                const QByteArray& bytes);
    // The first half of that write (see stageFile): the file written under a temporary name
    // beside its place, to be put there with commitStaged.
    static std::optional<QString> stageBankFile(const QString& bankFolder, const QString& fileName,
                                                const QByteArray& bytes, StagedFile& staged);

    int revision() const { return m_revision; }
    QString folder() const { return m_folder; }
    QString bundleFolder() const { return m_bundleFolder; }

signals:
    void changed();

protected:
    // For the bulk operations that change many files at once: the cached images and the index of
    // the folders are forgotten, and read again at the next lookup.
    void clearCache() {
        m_cache.clear();
        m_index.reset();
    }
    void bump();

    QString m_folder;
    QString m_bundleFolder;
    // Key: the user's file path of one model and side; a key with no image is a cached miss.
    mutable QHash<QString, std::optional<QImage>> m_cache;
    int m_revision = 0;
    FileChooser m_chooser;

private:
    // Why a file of that name cannot be written into `bankFolder` (created here when missing).
    static std::optional<QString> bankFileRefusal(const QString& bankFolder, const QString& fileName);
    // The names of the entries of the user's folder and of the shipped folder.
    struct Index {
        QSet<QString> user;
        QSet<QString> bundled;
    };
    const Index& index() const;
    mutable std::optional<Index> m_index;
};

} // namespace zr
