#include "library/datasheetpdf.h"

#include <QFileInfo>
#include <QVariant>
#include <poppler/qt6/poppler-qt6.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zr::Datasheet {

namespace {

void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()); });
}

// An opened document; every call guards against what poppler may refuse.
class PopplerPages : public PageSource {
public:
    PopplerPages(std::unique_ptr<Poppler::Document> doc, Recognizer& recognizer)
        : m_doc(std::move(doc)), m_recognizer(recognizer) {}

    int count() const override { return m_doc->numPages(); }

    std::optional<QString> text(int index) override {
        m_page = m_doc->page(index);
        m_index = index;
        if (!m_page) return std::nullopt;
        return m_page->text(QRectF());
    }

    QString recognised(int index) override {
        if (index != m_index || !m_page) return QString();
        const QSizeF size = m_page->pageSizeF();
        const double longer = std::max({size.width(), size.height(), 1.0});
        const double dpi = 72.0 * kRecognitionSize / longer;
        if (!std::isfinite(dpi)) return QString();
        const QImage picture = m_page->renderToImage(dpi, dpi);
        if (picture.isNull()) return QString();
        return m_recognizer.recognise(picture);
    }

private:
    std::unique_ptr<Poppler::Document> m_doc;
    Recognizer& m_recognizer;
    std::unique_ptr<Poppler::Page> m_page;
    int m_index = -1;
};

} // namespace

QString TesseractRecognizer::recognise(const QImage& page) {
    if (page.isNull()) return QString();
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    tesseract::TessBaseAPI api;
    // Dictionaries can only be switched off when the engine starts.
    const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "debug_file"};
    const std::vector<std::string> values{"0", "0", "/dev/null"};
    if (api.Init(nullptr, "fra+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
        return QString();
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0) return QString();
    QStringList lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text) continue;
            QString line = QString::fromUtf8(text.get());
            while (line.endsWith(u'\n'))
                line.chop(1);
            if (!line.isEmpty()) lines << line;
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.End();
    return lines.join(u'\n');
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
    quietPoppler();
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc || doc->isLocked()) return {};
    PopplerPages source(std::move(doc), recognizer);
    return pageTexts(source, limit);
}

Result read(const QString& path, const QStringList& brands, LocalModel& model, Recognizer& recognizer,
            const std::function<void(const QString&)>& progress) {
    if (progress) progress(readingProgress());
    const QStringList texts = pages(path, kPageLimit, recognizer);
    return fromPages(texts, QFileInfo(path).fileName(), brands, model, progress);
}

} // namespace zr::Datasheet
