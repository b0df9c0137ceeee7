// The PDF module's pages: poppler opens the document, gives the page texts and sizes and renders
// pages; Tesseract recognises a page picture. Every call guards against what poppler may refuse
// and nothing thrown leaves the module.

#include "library/module/parts.h"

#include <QStringList>
#include <QVariant>
#include <poppler/qt6/poppler-qt6.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zr::Datasheet::PdfModule {

struct Document {
    std::unique_ptr<Poppler::Document> doc;
    // The page last asked for, kept for the calls on the same page that follow.
    std::unique_ptr<Poppler::Page> page;
    int index = -1;

    // The page `i`, loaded once for the calls that follow on it; null when there is none.
    Poppler::Page* at(int i) {
        if (i != index) {
            page = doc->page(i);
            index = i;
        }
        return page.get();
    }
};

namespace Parts {

namespace {

void quietPoppler() {
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant()); });
}

Document* opened(std::unique_ptr<Poppler::Document> doc) {
    if (!doc || doc->isLocked()) return nullptr;
    auto* document = new Document;
    document->doc = std::move(doc);
    return document;
}

} // namespace

Document* openFile(const QString& path) {
    try {
        quietPoppler();
        return opened(Poppler::Document::load(path));
    } catch (...) {
        return nullptr;
    }
}

Document* openData(const QByteArray& data) {
    try {
        quietPoppler();
        if (data.isEmpty()) return nullptr;
        return opened(Poppler::Document::loadFromData(data));
    } catch (...) {
        return nullptr;
    }
}

void close(Document* document) { delete document; }

int pageCount(Document* document) {
    try {
        return document ? document->doc->numPages() : 0;
    } catch (...) {
        return 0;
    }
}

bool pageText(Document* document, int index, QString* text) {
    try {
        Poppler::Page* page = document ? document->at(index) : nullptr;
        if (!page) return false;
        if (text) *text = page->text(QRectF());
        return true;
    } catch (...) {
        return false;
    }
}

bool pageSize(Document* document, int index, QSizeF* size) {
    try {
        Poppler::Page* page = document ? document->at(index) : nullptr;
        if (!page) return false;
        if (size) *size = page->pageSizeF();
        return true;
    } catch (...) {
        return false;
    }
}

QImage render(Document* document, int index, double dpi) {
    try {
        Poppler::Page* page = document ? document->at(index) : nullptr;
        if (!page) return QImage();
        return page->renderToImage(dpi, dpi);
    } catch (...) {
        return QImage();
    }
}

QString recognise(const QImage& picture) {
    try {
        if (picture.isNull()) return QString();
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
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
    } catch (...) {
        return QString();
    }
}

} // namespace Parts

} // namespace zr::Datasheet::PdfModule
