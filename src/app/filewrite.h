#pragma once

// The one way the program writes a file. Either the whole new content is on the disk (every write
// checked, the size checked, the data synced) before it replaces the old file, or the old file is
// left byte for byte as it was and the caller gets one French sentence saying what happened.
// A bare QSaveFile, alone, is not enough: it buffers small writes, reports them written, and loses the
// failed flush inside commit() on a full disk.

#include <QByteArray>
#include <QString>
#include <QList>
#include <functional>
#include <optional>

namespace zr {

// Writes bytes to path. Nothing means the file is on the disk; a sentence is the refusal, worded for
// the user ("Il n'y a plus de place sur le disque…"), with no system text in English inside it.
// After a success, the temporary files an interrupted earlier write of this same file left beside it
// ("name.XXXXXX") are removed; no other file is touched.
std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes);

// For work that writes many new files into a folder of its own before it moves them into place (an
// import into the photo bank): each file is written and checked the same way, but not synced one by
// one; the caller syncs them all at once with `syncFileSystem` before it relies on them, and syncs
// the folder and removes the leftovers once for the whole batch, with the functions below.
struct BatchWrite {};
std::optional<QString> writeFileSafely(const QString& path, const QByteArray& bytes, BatchWrite);

// Puts on the disk everything written so far on the file system that holds `folder` (one sync for a
// batch of files). Nothing on success, else a French sentence.
std::optional<QString> syncFileSystem(const QString& folder);

// A safe write in steps, for work that prepares many files side by side and puts them in place in
// an order of its own (a folder imported into the photo bank): each file is first written and
// checked, on any thread, under a temporary name beside the file it will replace (named as the
// leftovers of an interrupted write are, so that an interrupted batch leaves only names that
// `removeLeftovers` takes away); then, for a batch of them, every one's data is synced, then each
// is renamed over its file in the batch's order, then the folder is synced (`syncFolder`). Until its
// rename, a file is new and whole or not there at all, and the file it replaces is untouched.
struct StagedFile {
    QString path;      // the file it replaces (the file a link there points to)
    QString temporary; // beside it, "name.XXXXXX"
    int fault = 0;     // the seam's failure left for a later step (writefault::At), in tests
    int faultError = 0;
};
// The first step: nothing on success (`staged` then names the temporary file), else the French
// sentence writeFileSafely would give, with nothing left behind.
std::optional<QString> stageFile(const QString& path, const QByteArray& bytes, StagedFile& staged);
// The data of staged files on the disk: each one's outcome, in the order given (a sentence: that
// file could not be synced, and its temporary file is gone).
QList<std::optional<QString>> syncStaged(const QList<StagedFile>& files);
// A synced staged file renamed over its path: nothing when it is in place, else why (its temporary
// file is gone and the old file intact).
std::optional<QString> placeStaged(const StagedFile& file);
// Removes a staged file that will not be put in place.
void discardStaged(const StagedFile& file);

// Makes the renames done in `folder` last (best effort).
void syncFolder(const QString& folder);

// Removes, in one listing of `folder`, what interrupted writes left beside the files whose names
// `target` accepts (the same leftovers a successful writeFileSafely removes beside its own file).
void removeLeftovers(const QString& folder, const std::function<bool(const QString& fileName)>& target);

// The French sentence for a failed write of path, from the system's error number. It says the
// previous file is intact only when there is one.
QString writeErrorSentence(int errorNumber, const QString& path);

// A seam for tests: the next writes fail as a full disk (or the given error) would, at one point.
namespace writefault {
enum class At { Nowhere, Open, Write, Sync, Rename };
struct Fault {
    At at = At::Nowhere;
    qint64 afterBytes = 0; // with At::Write: the bytes that reach the file before the failure;
                           // negative: counted back from the end (-1: all but the last byte)
    bool half = false;     // with At::Write: half of the bytes reach the file, not afterBytes
    int error = 28;        // ENOSPC
    int sparedCalls = 0;   // calls of writeFileSafely that succeed before the fault applies
};
void set(const Fault& fault); // until reset() or the guard's end
void reset();
// The calls of writeFileSafely since the last set() or reset(), failed ones included.
int calls();
struct Guard {
    explicit Guard(const Fault& fault) { set(fault); }
    ~Guard() { reset(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};
} // namespace writefault

} // namespace zr
