// The PDF module's pages: poppler opens the document, gives the page texts and sizes and renders
// pages; Tesseract recognises a page picture. Every call guards against what poppler may refuse
// and nothing thrown leaves the module.

#include "library/module/parts.h"

#include <QStringList>
#include <QVariant>
#include <poppler/qt6/poppler-qt6.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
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
    // The file as qpdf reads it, opened at the first question on a page's cost.
    QString path;
    bool costsTried = false;
    std::unique_ptr<Parts::QpdfFile, void (*)(Parts::QpdfFile*)> costs{nullptr, Parts::closeQpdf};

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

Document* opened(std::unique_ptr<Poppler::Document> doc, OpenFailure* failure) {
    if (failure) *failure = !doc ? OpenFailure::unreadable : doc->isLocked() ? OpenFailure::locked : OpenFailure::none;
    if (!doc || doc->isLocked()) return nullptr;
    auto* document = new Document;
    document->doc = std::move(doc);
    return document;
}

bool expired(const QVariant& deadline) { return QDeadlineTimer::current().deadline() >= deadline.toLongLong(); }

// OpenMP's threads for this thread's recognition: one. Tesseract asks for four in its parallel
// loops, whose helpers, spinning on a busy machine, slow a recognition many times over; the reader
// reads one page at a time anyway. OpenMP is loaded with the program (before any environment
// variable of ours could reach it), so its settings for this thread are made here: at most one
// thread, and the team size may be lowered to it, which also lowers a loop's own request.
void oneRecognitionThread() {
    struct OpenMp {
        void (*setThreads)(int) = nullptr;
        void (*setDynamic)(int) = nullptr;
    };
    static const OpenMp omp = [] {
        OpenMp found;
        if (void* gomp = dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD)) {
            found.setThreads = reinterpret_cast<void (*)(int)>(dlsym(gomp, "omp_set_num_threads"));
            found.setDynamic = reinterpret_cast<void (*)(int)>(dlsym(gomp, "omp_set_dynamic"));
        }
        return found;
    }();
    if (omp.setThreads) omp.setThreads(1);
    if (omp.setDynamic) omp.setDynamic(1);
}

} // namespace

Document* openFile(const QString& path, OpenFailure* failure) {
    try {
        quietPoppler();
        Document* document = opened(Poppler::Document::load(path), failure);
        if (document) document->path = path;
        return document;
    } catch (...) {
        if (failure) *failure = OpenFailure::unreadable;
        return nullptr;
    }
}

Document* openData(const QByteArray& data) {
    try {
        quietPoppler();
        if (data.isEmpty()) return nullptr;
        return opened(Poppler::Document::loadFromData(data), nullptr);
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

bool pageCost(Document* document, int index, PageCost* cost) {
    try {
        if (!document || document->path.isEmpty()) return false;
        if (!document->costsTried) {
            document->costsTried = true;
            document->costs.reset(openQpdf(document->path));
        }
        return qpdfPageCost(document->costs.get(), index, cost);
    } catch (...) {
        return false;
    }
}

QImage render(Document* document, int index, double dpi, const QDeadlineTimer& deadline) {
    try {
        Poppler::Page* page = document ? document->at(index) : nullptr;
        if (!page || deadline.hasExpired()) return QImage();
        const QVariant until(qlonglong(deadline.deadline()));
        QImage out = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr, expired,
                                         until);
        // A rendering stopped at the deadline is not the page.
        return deadline.hasExpired() ? QImage() : out;
    } catch (...) {
        return QImage();
    }
}

QString recognise(const QImage& picture, const QDeadlineTimer& deadline) {
    try {
        if (picture.isNull() || deadline.hasExpired()) return QString();
        oneRecognitionThread();
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        tesseract::TessBaseAPI api;
        // Dictionaries can only be switched off when the engine starts.
        const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg", "debug_file"};
        const std::vector<std::string> values{"0", "0", "/dev/null"};
        if (api.Init(nullptr, "fra+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0)
            return QString();
        api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        api.SetSourceResolution(300);
        tesseract::ETEXT_DESC monitor;
        if (!deadline.isForever())
            monitor.set_deadline_msecs(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1 << 30)));
        if (api.Recognize(&monitor) != 0 || deadline.hasExpired()) return QString();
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
