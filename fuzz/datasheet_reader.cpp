#include "app/module.h"
#include "library/datasheetpdf.h"
#include "library/pdfmodule.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

// Feeds arbitrary bytes to the datasheet reader as a PDF: page texts, the text rules and the
// pictures. Whatever the bytes, a read returns a result with a model name or a sentence, at most 16
// pictures within the kept size, and ends within the file's budget (CI's time and memory limits
// make a slower or larger read a failure).

namespace {

struct NoRecognition : zr::Datasheet::Recognizer {
    QString recognise(const QImage&) override { return QString(); }
};

QTemporaryDir* folder = nullptr;

} // namespace

// The PDF module's entry, compiled into the fuzzer.
extern "C" const void* zelvar_module_entry(int version);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    zr::Module::registerBuiltIn(zr::Datasheet::PdfModule::name(), zelvar_module_entry);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = QDir(folder->path()).filePath(QStringLiteral("Fiche.pdf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    NoRecognition ocr;
    zr::Datasheet::NoLocalModel model;
    // One budget for the file's pages and pictures, as every reader of datasheets gives it.
    zr::Datasheet::Budget budget;
    const zr::Datasheet::Result r = zr::Datasheet::read(path, {QStringLiteral("Acme")}, model, ocr, budget);
    if (r.model.isEmpty() && !r.aiProblem) std::abort();
    const QList<QImage> pictures = zr::Datasheet::images(path, 16, budget);
    if (pictures.size() > 16) std::abort();
    for (const QImage& picture : pictures)
        if (picture.width() > zr::Datasheet::kPictureSide || picture.height() > zr::Datasheet::kPictureSide) std::abort();
    return 0;
}
