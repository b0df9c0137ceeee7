/*
 * Opens PDF bytes through the PDF module's function table and reads back their text or the first
 * page's width. Both readers get their document from open(), whose handle carries the table in its
 * deleter: the same table serves to read the document and to close it.
 */
#include "selftest/pdfreadback.h"

#include "library/pdfmodule.h"

#include <cmath>
#include <memory>

namespace zr::SelfTest {

namespace {

namespace Pdf = Datasheet::PdfModule;

struct Closer {
    const Pdf::Table* pdf;
    void operator()(Pdf::Document* document) const { pdf->close(document); }
};
using Document = std::unique_ptr<Pdf::Document, Closer>;

// The document of the bytes, read by the PDF module; null when it does not open, is locked or the
// module cannot be loaded.
Document open(const QByteArray& data) {
    const Pdf::Table* pdf = Pdf::table();
    // The deleter may hold a null table here, because unique_ptr does not call it for a null
    // document.
    if (!pdf || data.isEmpty()) return Document(nullptr, Closer{pdf});
    return Document(pdf->openData(data), Closer{pdf});
}

} // namespace

std::optional<QString> pdfText(const QByteArray& data) {
    const Document doc = open(data);
    if (!doc) return std::nullopt;
    const Pdf::Table& pdf = *doc.get_deleter().pdf;
    QString text;
    for (int i = 0, n = pdf.pageCount(doc.get()); i < n; ++i) {
        QString page;
        // A page that gives no text is passed over, so a PDF that opens without any text yields an
        // empty string, not nothing.
        if (pdf.pageText(doc.get(), i, &page)) text += page;
    }
    return text.normalized(QString::NormalizationForm_KC);
}

std::optional<double> firstPageWidth(const QByteArray& data) {
    const Document doc = open(data);
    if (!doc) return std::nullopt;
    const Pdf::Table& pdf = *doc.get_deleter().pdf;
    QSizeF size;
    // The page count is checked first, so page 0 is asked for only when it exists.
    if (pdf.pageCount(doc.get()) < 1 || !pdf.pageSize(doc.get(), 0, &size)) return std::nullopt;
    const double width = size.width();
    if (!std::isfinite(width) || width <= 0) return std::nullopt;
    return width;
}

} // namespace zr::SelfTest
