/*
 * Turns the PDF at a path into page texts and those into a datasheet result, reaching the PDF
 * libraries through the PDF module's function table. A path is first checked by `refusal`, then
 * the document is opened and its pages are pulled one by one through a PageSource, which adds
 * recognised text where a page has little of its own. One Budget goes by reference through these
 * steps: they note in it what they left, and `read` turns the notes into its closing sentence. For
 * each page `text` must come before `recognised`, which relies on what the first call measured.
 */
#include "library/datasheetpdf.h"

#include "library/pdfmodule.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zr::Datasheet {

namespace {

// Carries the table along with the document, so that closing goes through the table that opened
// it; `ModulePages::pdf()` takes its table from here too.
struct Closer {
    const PdfModule::Table* pdf;
    void operator()(PdfModule::Document* document) const { pdf->close(document); }
};
using Document = std::unique_ptr<PdfModule::Document, Closer>;

// An opened document; the module guards every call against what the PDF library may refuse.
class ModulePages : public PageSource {
public:
    ModulePages(Document doc, Recognizer& recognizer, Budget& budget)
        : m_doc(std::move(doc)), m_recognizer(recognizer), m_budget(budget) {}

    int count() const override { return pdf().pageCount(m_doc.get()); }

    std::optional<QString> text(int index) override {
        QString text;
        // Set before any return, so that `recognised` can tell whether its page is the one
        // measured here.
        m_index = index;
        // What the page would cost is measured first: a page whose content inflates past the
        // bound is left whole, one that draws an image past the pixel bound is not rendered.
        PdfModule::PageCost cost;
        if (!pdf().pageCost(m_doc.get(), index, &cost)) cost = PdfModule::PageCost{};
        m_renders = cost.contentFits && cost.imagesFit;
        if (!cost.contentFits) {
            m_budget.pastBounds = true;
            // An index outside the document gives nothing and is skipped by `pageTexts`; a page
            // that exists but is too heavy gives "" and keeps its place in the list.
            m_hasPage = index >= 0 && index < count();
            if (!m_hasPage) return std::nullopt;
            return QString();
        }
        m_hasPage = pdf().pageText(m_doc.get(), index, &text);
        if (!m_hasPage) return std::nullopt;
        return text;
    }

    QString recognised(int index) override {
        // The flags describe the last page asked of `text`; for another page they would say
        // nothing.
        if (index != m_index || !m_hasPage) return QString();
        if (!m_renders) {
            m_budget.pastBounds = true;
            return QString();
        }
        if (m_budget.expired()) return QString();
        QSizeF size;
        if (!pdf().pageSize(m_doc.get(), index, &size)) return QString();
        const double longer = std::max({size.width(), size.height(), 1.0});
        // Page sizes are in points, 72 to the inch: an A4 page 842 points high gives 72 * 2600 /
        // 842, about 222 dpi. The floor of 1.0 above keeps an empty size from dividing by zero.
        const double dpi = 72.0 * kRecognitionSize / longer;
        if (!std::isfinite(dpi)) return QString();
        const QImage picture = pdf().render(m_doc.get(), index, dpi, m_budget.deadline);
        // `expired` is asked again after the slow step, both to drop a picture that may be
        // unfinished and to record that something was left.
        if (m_budget.expired() || picture.isNull()) return QString();
        const QString text = m_recognizer.recognise(picture, m_budget.deadline);
        return m_budget.expired() ? QString() : text;
    }

private:
    const PdfModule::Table& pdf() const { return *m_doc.get_deleter().pdf; }

    Document m_doc;
    Recognizer& m_recognizer;
    Budget& m_budget;
    bool m_hasPage = false;
    bool m_renders = true;
    int m_index = -1;
};

} // namespace

std::optional<QString> Budget::problem() const {
    // The deadline comes first when both flags are set, since one sentence is all a result can
    // hold.
    if (pastDeadline) return timeLimitProblem();
    if (pastBounds) return sizeLimitProblem();
    return std::nullopt;
}

QString TesseractRecognizer::recognise(const QImage& page) {
    return recognise(page, QDeadlineTimer(QDeadlineTimer::Forever));
}

QString TesseractRecognizer::recognise(const QImage& page, const QDeadlineTimer& deadline) {
    const PdfModule::Table* pdf = PdfModule::table();
    if (!pdf || page.isNull()) return QString();
    return pdf->recognise(page, deadline);
}

QStringList pageTexts(PageSource& source, int limit, Budget* budget,
                      const std::function<void(const QString&)>& each) {
    QStringList out;
    const int n = std::min(limit, source.count());
    for (int i = 0; i < n; ++i) {
        if (budget && budget->expired()) break;
        std::optional<QString> text = source.text(i);
        // A page that is not there leaves no gap, so positions in the list may differ from page
        // numbers.
        if (!text) continue;
        // 300 characters ask for recognition, 301 do not. The line break is added even when
        // recognition gives "", so a blank page yields "\n".
        if (graphemeCount(text->trimmed()) < kRecognitionThreshold) *text += u'\n' + source.recognised(i);
        out << *text;
        if (each) each(*text);
    }
    return out;
}

QStringList pages(const QString& path, int limit, Recognizer& recognizer, Budget* budget) {
    const PdfModule::Table* pdf = PdfModule::table();
    if (!pdf || refusal(path)) return {};
    Document doc(pdf->openFile(path, nullptr), Closer{pdf});
    if (!doc) return {};
    Budget unbounded;
    // A fresh Budget would stop after kFileWork; a caller that gave none gets no time limit.
    unbounded.deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    Budget& spent = budget ? *budget : unbounded;
    ModulePages source(std::move(doc), recognizer, spent);
    return pageTexts(source, limit, &spent);
}

std::optional<QString> refusal(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return missingFileProblem(); // a link to nothing too
    if (info.isDir()) return folderProblem();
    // Pipes, sockets and devices may never end (a pipe may not even open): none is opened.
    if (!info.isFile()) return notAFileProblem();
    // Size and kind are asked of the file system before the file is opened.
    if (info.size() > kMaxFileBytes) return tooLargeProblem();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadableProblem();
    // A PDF starts with its header, which readers look for in the first kilobyte.
    if (!file.read(1024).contains("%PDF-")) return notPdfProblem();
    return std::nullopt;
}

Result read(const QString& path, const QStringList& brands, LocalModel& model, Recognizer& recognizer,
            const std::function<void(const QString&)>& progress) {
    // The clock starts here, so opening the document counts against the time too.
    Budget budget;
    return read(path, brands, model, recognizer, budget, progress);
}

std::optional<QString> readPages(const QString& path, Recognizer& recognizer, Budget& budget,
                                 const std::function<void(int count)>& opened,
                                 const std::function<void(const QString&)>& page) {
    QString reason;
    // Without the PDF module no datasheet can be read: the read says why.
    const PdfModule::Table* pdf = PdfModule::table(&reason);
    if (!pdf) return reason;
    if (const std::optional<QString> why = refusal(path)) return why;
    PdfModule::OpenFailure failure = PdfModule::OpenFailure::none;
    Document doc(pdf->openFile(path, &failure), Closer{pdf});
    if (!doc) return failure == PdfModule::OpenFailure::locked ? lockedProblem() : damagedProblem();
    ModulePages source(std::move(doc), recognizer, budget);
    // This is the whole document's count, not capped: a document of 50 pages announces 50, then
    // hands over at most 30.
    if (opened) opened(source.count());
    pageTexts(source, kPageLimit, &budget, page);
    // Pages left for time or size still count as success here; the budget holds that news.
    return std::nullopt;
}

Result read(const QString& path, const QStringList& brands, LocalModel& model, Recognizer& recognizer,
            Budget& budget, const std::function<void(const QString&)>& progress) {
    if (progress) progress(readingProgress());
    QStringList texts;
    if (const std::optional<QString> why =
            readPages(path, recognizer, budget, {}, [&texts](const QString& text) { texts << text; })) {
        Result result;
        result.aiProblem = *why;
        return result;
    }
    Result result = fromPages(texts, QFileInfo(path).fileName(), brands, model, progress);
    // Replaces whatever problem `fromPages` reported.
    if (const std::optional<QString> left = budget.problem()) result.aiProblem = *left;
    return result;
}

} // namespace zr::Datasheet
