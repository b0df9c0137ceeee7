#pragma once

// The datasheet PDF itself: page texts with recognition for sparse pages, the product pictures
// among its image objects, and one whole read from a file. These are blocking calls that never
// fail and never throw; run them off the main thread (see DatasheetJob). The PDF libraries are
// those of the PDF module (library/pdfmodule.h), loaded at the first read.

#include "library/datasheet.h"
#include "library/datasheetimages.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace zr::Datasheet {

// Text recognition of one page picture: its lines in reading order joined with "\n", or "".
class Recognizer {
public:
    virtual ~Recognizer() = default;
    virtual QString recognise(const QImage& page) = 0;
};

// Tesseract 5, French and English LSTM models, dictionaries off. A missing language file (or a
// missing PDF module) gives "".
class TesseractRecognizer : public Recognizer {
public:
    QString recognise(const QImage& page) override;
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
QStringList pageTexts(PageSource& source, int limit);

// The page texts of the PDF at `path`; a file that does not open (or is locked) gives none, and so
// does every file when the PDF module cannot be loaded.
QStringList pages(const QString& path, int limit, Recognizer& recognizer);

// One read of the PDF at `path`: "Lecture du PDF…", the page texts, then `fromPages`. When the PDF
// module cannot be loaded the read gives nothing but the reason, as its `aiProblem`.
Result read(const QString& path, const QStringList& brands, LocalModel& model, Recognizer& recognizer,
            const std::function<void(const QString&)>& progress = {});

} // namespace zr::Datasheet
