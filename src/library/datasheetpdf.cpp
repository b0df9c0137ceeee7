#include "library/datasheetpdf.h"

#include "library/pdfmodule.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zr::Datasheet {

namespace {

struct Closer {
    const PdfModule::Table* pdf;
    void operator()(PdfModule::Document* document) const { pdf->close(document); }
};
using Document = std::unique_ptr<PdfModule::Document, Closer>;

// An opened document; the module guards every call against what the PDF library may refuse.
class ModulePages : public PageSource {
public:
    ModulePages(Document doc, Recognizer& recognizer) : m_doc(std::move(doc)), m_recognizer(recognizer) {}

    int count() const override { return pdf().pageCount(m_doc.get()); }

    std::optional<QString> text(int index) override {
        QString text;
        m_index = index;
        m_hasPage = pdf().pageText(m_doc.get(), index, &text);
        if (!m_hasPage) return std::nullopt;
        return text;
    }

    QString recognised(int index) override {
        if (index != m_index || !m_hasPage) return QString();
        QSizeF size;
        if (!pdf().pageSize(m_doc.get(), index, &size)) return QString();
        const double longer = std::max({size.width(), size.height(), 1.0});
        const double dpi = 72.0 * kRecognitionSize / longer;
        if (!std::isfinite(dpi)) return QString();
        const QImage picture = pdf().render(m_doc.get(), index, dpi);
        if (picture.isNull()) return QString();
        return m_recognizer.recognise(picture);
    }

private:
    const PdfModule::Table& pdf() const { return *m_doc.get_deleter().pdf; }

    Document m_doc;
    Recognizer& m_recognizer;
    bool m_hasPage = false;
    int m_index = -1;
};

} // namespace

QString TesseractRecognizer::recognise(const QImage& page) {
    const PdfModule::Table* pdf = PdfModule::table();
    if (!pdf || page.isNull()) return QString();
    return pdf->recognise(page);
}

QStringList pageTexts(PageSource& source, int limit) {
    QStringList out;
    const int n = std::min(limit, source.count());
    for (int i = 0; i < n; ++i) {
        std::optional<QString> text = source.text(i);
        if (!text) continue;
        if (graphemeCount(text->trimmed()) < kRecognitionThreshold) *text += u'\n' + source.recognised(i);
        out << *text;
    }
    return out;
}

QStringList pages(const QString& path, int limit, Recognizer& recognizer) {
    const PdfModule::Table* pdf = PdfModule::table();
    if (!pdf) return {};
    Document doc(pdf->openFile(path), Closer{pdf});
    if (!doc) return {};
    ModulePages source(std::move(doc), recognizer);
    return pageTexts(source, limit);
}

Result read(const QString& path, const QStringList& brands, LocalModel& model, Recognizer& recognizer,
            const std::function<void(const QString&)>& progress) {
    if (progress) progress(readingProgress());
    QString reason;
    if (!PdfModule::table(&reason)) {
        // Without the PDF module no datasheet can be read: the read says why.
        Result result;
        result.aiProblem = reason;
        return result;
    }
    const QStringList texts = pages(path, kPageLimit, recognizer);
    return fromPages(texts, QFileInfo(path).fileName(), brands, model, progress);
}

} // namespace zr::Datasheet
