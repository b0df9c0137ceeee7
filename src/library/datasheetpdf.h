#pragma once

// The datasheet PDF itself: page texts with recognition for sparse pages, the product pictures
// among its image objects, and one whole read from a file. These are blocking calls that never
// fail and never throw; run them off the main thread (see DatasheetJob). The PDF libraries are
// those of the PDF module (library/pdfmodule.h), loaded at the first read.

#include "library/datasheet.h"
#include "library/datasheetimages.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zr::Datasheet {

// The work one file may take: its pages, recognition and pictures together.
constexpr std::chrono::milliseconds kFileWork{20000};

// What one file's read may still spend, and what it left because of it. Every step of a read
// looks at it: past the deadline nothing more is read, and a page or picture beyond the bounds of
// the PDF module (library/pdfmodule.h) is left while the rest is read.
struct Budget {
    QDeadlineTimer deadline{kFileWork};
    bool pastDeadline = false; // something was left when the deadline passed
    bool pastBounds = false;   // a page or picture was left for its size

    // Whether the deadline has passed (remembered as something left).
    bool expired() {
        if (deadline.hasExpired()) pastDeadline = true;
        return pastDeadline;
    }
    // The sentence saying what was left, when something was.
    std::optional<QString> problem() const;
};

// Text recognition of one page picture: its lines in reading order joined with "\n", or "".
class Recognizer {
public:
    virtual ~Recognizer() = default;
    virtual QString recognise(const QImage& page) = 0;
    // The same, stopping at the deadline ("" then).
    virtual QString recognise(const QImage& page, const QDeadlineTimer&) { return recognise(page); }
};

// Tesseract 5, French and English LSTM models, dictionaries off. A missing language file (or a
// missing PDF module) gives "".
class TesseractRecognizer : public Recognizer {
public:
    QString recognise(const QImage& page) override;
    QString recognise(const QImage& page, const QDeadlineTimer& deadline) override;
};

// The pages of one document, as the page-text rule needs them.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int count() const = 0;
    // The page's text ("" when it has none), nothing when the document gives no page there.
    virtual std::optional<QString> text(int index) = 0;
    // The recognised text of the page rendered with its longer side at 2600 pixels.
    virtual QString recognised(int index) = 0;
};

// Pages below this many characters (trimmed) get their recognised text appended.
constexpr qsizetype kRecognitionThreshold = 301;
// The longer side of a page picture given to recognition.
constexpr int kRecognitionSize = 2600;
// Pages read by a datasheet read.
constexpr int kPageLimit = 30;

// One text per page read, for at most `limit` pages; a sparse page gets "\n" and its recognised text.
// Once the budget's deadline has passed no further page is read. `each`, when given, receives each
// text as soon as it is read.
QStringList pageTexts(PageSource& source, int limit, Budget* budget = nullptr,
                      const std::function<void(const QString&)>& each = {});

// The page texts of the PDF at `path`; a file that does not open (or is locked, or is refused by
// `refusal`) gives none, and so does every file when the PDF module cannot be loaded. A page whose content streams inflate past
// the module's bound gives an empty text; one that draws an image past its pixel bound is not
// recognised; both count as left in the budget.
QStringList pages(const QString& path, int limit, Recognizer& recognizer, Budget* budget = nullptr);

// The largest file read as a datasheet (a sparse file may declare a terabyte).
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Why the file at `path` cannot be read as a PDF at all, before any PDF library opens it: missing,
// a folder, not a regular file (a pipe or a device, which could be read for ever), larger than
// kMaxFileBytes, unreadable, or not starting as a PDF does. Nothing when it may be one.
std::optional<QString> refusal(const QString& path);

// The page texts of the PDF at `path` (at most kPageLimit), each handed to `page` as soon as it is
// read, after `opened` has been told the document's page count. Nothing when the file opened; else
// the one sentence saying why it did not (no PDF module, no PDF, locked or damaged), and no page.
std::optional<QString> readPages(const QString& path, Recognizer& recognizer, Budget& budget,
                                 const std::function<void(int count)>& opened,
                                 const std::function<void(const QString&)>& page);

// One read of the PDF at `path`: "Lecture du PDF…", the page texts, then `fromPages`. When the PDF
// module cannot be loaded the read gives nothing but the reason, as its `aiProblem`. A file that is
// no PDF, or is locked by a password, gives nothing but that sentence. What the budget left is said
// last, so that it is the sentence the read ends with.
Result read(const QString& path, const QStringList& brands, LocalModel& model, Recognizer& recognizer,
            const std::function<void(const QString&)>& progress = {});
Result read(const QString& path, const QStringList& brands, LocalModel& model, Recognizer& recognizer,
            Budget& budget, const std::function<void(const QString&)>& progress = {});

} // namespace zr::Datasheet
