#pragma once

// Bringing a zip of photos into the bank's folder, all or nothing. Shows nothing and touches no
// store: PhotoStore::importArchive and the import command call it, on any one thread.
//
// 1. The archive's central directory is read; an archive whose photos announce more than
//    kMaxTotalBytes in all is refused before anything is inflated. Names are taken in Unicode's
//    composed form (NFC), so that one name written two ways is one photo.
// 2. The start of every entry named like a photo is read: what its picture header declares is
//    checked (a picture format, at most kMaxPicturePixels), and an archive whose pictures declare
//    more pixels in all than its share (kPixelsPerPhoto a photo, at least kMinArchivePixels) is
//    refused before any picture is decoded.
// 3. Each picture is then decoded, several side by side, at the size the bank keeps (at most
//    PhotoStore::kMaxWidth wide), and written as what it decodes to: a PNG that needs no scaling and
//    is the picture and nothing else is copied byte for byte (checked without decoding it: see
//    PngCheck), any other is encoded again as the bank encodes its photos. An entry that is none, is larger than a photo can be, is encrypted, a link,
//    or compressed in a way not read here, is refused (named, with its reason). A damaged entry makes
//    the archive unreadable. What is written counts against the limits, not what was announced.
// 4. The photos are written under staging names in a hidden folder of the bank's folder, all synced
//    at once; then a mark says the import is whole, and each photo is renamed into place, the
//    replaced files kept aside until the end. A failure puts the bank back as it was. A program
//    killed before the mark leaves the bank as it was; killed after it, `recover` completes the
//    import the next time the bank is opened.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

namespace zr::PhotoArchive {

// What a photo in an archive can be: a file of at most this many bytes, read and as written, holding
// a picture that declares at most this many pixels (the bank keeps photos 1600 wide at most).
constexpr qint64 kMaxPictureBytes = qint64(32) << 20;
constexpr qint64 kMaxPicturePixels = qint64(100) * 1000 * 1000;
// The photos of one archive in all: inflated, and as written.
constexpr qint64 kMaxTotalBytes = qint64(1) << 30;
// The pixels the pictures of one archive may declare in all: a share for each photo (a bank photo of
// 1600 × 1250), and at least about twenty camera pictures. Decoding takes time by the pixel.
constexpr qint64 kPixelsPerPhoto = qint64(2) * 1000 * 1000;
constexpr qint64 kMinArchivePixels = qint64(500) * 1000 * 1000;
// The hidden folder of the bank's folder that holds an import while it is written.
inline constexpr char kStagingFolder[] = ".import-en-cours";

// Why bytes are not a photo the bank can take ("n'est pas une image lisible"), or nothing. The
// declared size in the picture's header is checked before any pixel is decoded; with `whole` false
// the bytes are the start of the file, and only what they tell for sure is refused (not a picture
// format, or too many pixels). With `whole`, the picture is decoded as the import decodes it.
std::optional<QString> pictureProblem(const QByteArray& bytes, bool whole);

struct Progress {
    // Called after each step, from the importing thread: steps done and steps in all.
    std::function<void(qint64 done, qint64 total)> report;
    // Set from any thread: the import stops soon (a picture being decoded stops too), before
    // anything is renamed into the bank.
    const std::atomic<bool>* cancel = nullptr;
};

struct Outcome {
    enum class Kind {
        imported,   // the photos taken are in the folder (maybe none)
        unreadable, // not a zip, or damaged: nothing written; `sentence` says why when it is known
        refused,    // too large in all: nothing written, `sentence` says why
        failed,     // a write failed: the folder is as it was, `sentence` says why
        cancelled,  // nothing written
    };
    Kind kind = Kind::unreadable;
    int added = 0; // photos written into the bank, new or replacing one, each name once
    int kept = 0;  // photos of the bank left as they were because the archive holds them too
    QStringList refused; // one sentence per entry refused, in archive order
    QString sentence;
};

// Imports `archive` into `folder` (created when needed). An existing photo is kept, or replaced
// when `replace` (then counted as added); of two entries of the same name (in different folders of
// the archive), the first is taken, or with `replace` the last; the photo is counted once.
Outcome import(const QString& archive, const QString& folder, bool replace, const Progress& progress = {});

// Completes an import that was stopped after its mark (the program was killed), or removes what an
// import stopped before it left; nothing when no import was under way. Cheap when there is none.
void recover(const QString& folder);

} // namespace zr::PhotoArchive
