// Datasheet reading: a whole read of a four-page text datasheet (no recognition needed), a read
// whose one page needs recognition, the text rules alone on 100 pages of text, and whole reads
// (pages and pictures, as the analysis and the characteristics editor make them) of hostile files.

#include "library/datasheet.h"
#include "library/datasheetpdf.h"

#include "library/datasheetjob.h"

#include "../tests/library/datasheet_pdfs.h"
#include "../tests/library/hostile_pdfs.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

QString madeFile(QTemporaryDir& dir, const QString& name, const QList<testpdf::Page>& pages) {
    const QString path = dir.filePath(name);
    testpdf::write(path, testpdf::make(pages));
    return path;
}

QList<testpdf::Page> textPages(int n) {
    QList<testpdf::Page> pages;
    for (int i = 0; i < n; ++i)
        pages << testpdf::Page{testpdf::specPage(QStringLiteral("Acme"), QStringLiteral("X1")), {}, {}, false};
    return pages;
}

} // namespace

// Goal: at most 300 ms.
static void ReadFourTextPages(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = madeFile(dir, QStringLiteral("four.pdf"), textPages(4));
    Datasheet::TesseractRecognizer ocr;
    Datasheet::NoLocalModel model;
    for (auto _ : state) {
        const Datasheet::Result r = Datasheet::read(path, {QStringLiteral("Acme")}, model, ocr);
        benchmark::DoNotOptimize(r.units);
    }
}
BENCHMARK(ReadFourTextPages)->Unit(benchmark::kMillisecond);

// Reported: three text pages and one scanned page that needs recognition.
static void ReadWithOneScannedPage(benchmark::State& state) {
    QTemporaryDir dir;
    QList<testpdf::Page> pages = textPages(3);
    pages << testpdf::Page{{},
                           testpdf::scanOf({QStringLiteral("Dimensions: 483 x 44 x 250 mm"),
                                            QStringLiteral("Power consumption: 60 W")}),
                           {},
                           false};
    const QString path = madeFile(dir, QStringLiteral("scan.pdf"), pages);
    Datasheet::TesseractRecognizer ocr;
    Datasheet::NoLocalModel model;
    for (auto _ : state) {
        const Datasheet::Result r = Datasheet::read(path, {}, model, ocr);
        benchmark::DoNotOptimize(r.units);
    }
}
BENCHMARK(ReadWithOneScannedPage)->Unit(benchmark::kMillisecond);

// Goal: at most 50 ms for the measure and connector rules on 100 pages.
static void RulesOnHundredPages(benchmark::State& state) {
    QStringList pages;
    for (int i = 0; i < 100; ++i)
        pages << testpdf::specPage(QStringLiteral("Acme"), QStringLiteral("X%1").arg(i)).join(u'\n');
    const QString text = pages.join(u'\n');
    for (auto _ : state) {
        Datasheet::Result r;
        Datasheet::measures(text, r);
        benchmark::DoNotOptimize(Datasheet::listedConnectors(text));
        benchmark::DoNotOptimize(Datasheet::connectorExcerpt(pages, 6000));
    }
}
BENCHMARK(RulesOnHundredPages)->Unit(benchmark::kMillisecond);

// What reading a datasheet in its own reader process costs, beside the same read in this process
// (whose PDF module and recognition are already loaded after the first round): the whole read of a
// four-page text datasheet with its two product pictures, as the characteristics editor makes it.
// A datasheet is read once, so the reader's start is paid once a file.
static void ReadOneDatasheet(benchmark::State& state) {
    QTemporaryDir dir;
    QList<testpdf::Page> pages = textPages(4);
    pages[0].pictures = {testpdf::productPicture(1), testpdf::productPicture(2)};
    const QString path = madeFile(dir, QStringLiteral("Acme X1.pdf"), pages);
    const bool child = state.range(0) == 1;
    state.SetLabel(child ? "in a reader process" : "in this process");
    const Datasheet::JobWork work = child ? Datasheet::defaultWork() : Datasheet::inProcessWork();
    for (auto _ : state) {
        const Datasheet::JobResult r = work(path, {QStringLiteral("Acme")}, 16, {});
        if (r.pictures.size() != 2 || r.result.units != 2) state.SkipWithError("the read found another datasheet");
        benchmark::DoNotOptimize(r.pictures.size());
    }
}
BENCHMARK(ReadOneDatasheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Goal: every hostile file within 20 s and 1 GB (the figures before the bounds: 100 s and more
// for the declared image, 113 s for a 1 GB content stream, 110 s and 5.2 GB for 24 large pictures).
static void ReadHostileFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.pdf"));
    QByteArray bytes;
    switch (state.range(0)) {
    case 0:
        state.SetLabel("a declared 100000 x 100000 image");
        bytes = hostilepdf::declaredImage(100000, 100000);
        break;
    case 1:
        state.SetLabel("a content stream inflating to 1 GiB");
        bytes = hostilepdf::pagesOf(
            hostilepdf::streamOf("/Filter /FlateDecode", hostilepdf::deflated("0 0 m ", qint64(1) << 30)), {});
        break;
    default:
        state.SetLabel("40 distinct 2400 x 1600 pictures");
        bytes = hostilepdf::distinctPictures(40, 2400, 1600);
        break;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) state.SkipWithError("could not write");
    f.close();
    const Datasheet::JobWork work = Datasheet::defaultWork();
    for (auto _ : state)
        benchmark::DoNotOptimize(work(path, {}, 16, {}).pictures.size());
}
BENCHMARK(ReadHostileFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
