#pragma once

// "Where to save this export?": a save dialog with one kind of file, or, in tests, a fake that
// answers without any window.

#include <QString>
#include <functional>

class QWidget;

namespace zr {

struct SaveRequest {
    QString suggestedName; // a file name without folder, e.g. "Racks vidéo.pdf"
    QString filterName;    // one name filter, e.g. "Documents PDF (*.pdf)"
    QString suffix;        // the default suffix without its dot, e.g. "pdf"
};

namespace FileChooser {

// The chosen path, or empty when cancelled. The dialog starts in the folder of the last export of
// this session, else the documents folder, else the home folder, on the suggested name made to fit
// the file system; the suffix is added to a typed name that has none.
QString askSavePath(QWidget* parent, const SaveRequest& request);

// A stand-in for the dialog (tests): it receives each request and returns the path (empty:
// cancelled). An empty function brings the dialog back.
using Fake = std::function<QString(const SaveRequest&)>;
void setFake(Fake fake);

struct FakeGuard {
    explicit FakeGuard(Fake fake) { setFake(std::move(fake)); }
    ~FakeGuard() { setFake({}); }
    FakeGuard(const FakeGuard&) = delete;
    FakeGuard& operator=(const FakeGuard&) = delete;
};

// The longest file systems take names of 255 bytes: a longer proposed name is cut between two
// characters, before its suffix, and marked with "…" ("Régie … très long….pdf").
constexpr qsizetype kMaxFileNameBytes = 255;
QString fitFileName(const QString& name, qsizetype maxBytes = kMaxFileNameBytes);

// A proposed file name from a user's name: "/" becomes "-", control characters (line breaks,
// tabs…) a space; a name left empty or made of spaces becomes `fallback` (never a hidden file).
QString safeFileStem(const QString& name, const QString& fallback = QStringLiteral("Rack"));

} // namespace FileChooser

} // namespace zr
