// The exports and the result tab on the large show: the racks PDF of 20 racks, the PNG of a
// six-bay rack with both faces, and the result tab's refresh after one edit of the fullest rack.

// GCC 12 sees the generator's optional cable format as possibly uninitialised once inlined here
// (a false positive).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop
#include "app/document.h"
#include "editor/editorcontroller.h"
#include "editor/resultpanels.h"
#include "export/rackimage.h"
#include "export/rackpdf.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUndoStack>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

Project twentyRacks() {
    Project p = bench::largeShow();
    const QList<Rack> first = p.racks;
    for (int i = 0; p.racks.size() < 20; ++i) {
        Rack copy = first[i % first.size()];
        copy.id = QUuid::createUuid();
        copy.name += QStringLiteral(" bis");
        p.racks.append(copy);
    }
    return p;
}

void BM_RacksPdfOfTwentyRacks(benchmark::State& state) {
    const Project project = twentyRacks();
    for (auto _ : state) {
        const QByteArray pdf = Export::pdfData(project);
        benchmark::DoNotOptimize(pdf.size());
        state.counters["bytes"] = static_cast<double>(pdf.size());
    }
}
BENCHMARK(BM_RacksPdfOfTwentyRacks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RackPngSixBaysBothFaces(benchmark::State& state) {
    Project p = bench::largeShow();
    Rack rack = p.racks.front();
    rack.bays = 6;
    for (int i = 0; i < rack.devices.size(); ++i) rack.devices[i].bay = i % 6;
    for (auto _ : state) {
        const QByteArray png = Export::imageData(rack, {false, true});
        benchmark::DoNotOptimize(png.size());
        state.counters["bytes"] = static_cast<double>(png.size());
    }
}
BENCHMARK(BM_RackPngSixBaysBothFaces)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResultTabRefreshAfterOneEdit(benchmark::State& state) {
    RackDocument document;
    Project p = bench::largeShow();
    qsizetype fullest = 0;
    for (qsizetype i = 0; i < p.racks.size(); ++i)
        if (p.racks[i].devices.size() > p.racks[fullest].devices.size()) fullest = i;
    std::swap(p.racks[0], p.racks[fullest]);
    document.change(nullptr, QString(), [&](Project& project) { project = p; });
    QUndoStack undo;
    EditorController controller(&document, &undo, Tab::front, SideTab::result);
    ResultPanels panels(&controller);
    panels.resize(360, 3000);
    panels.show();
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        // One rename of a device: the panels refresh at once from the new rack.
        controller.edit(QStringLiteral("Renommer"),
                        [&](Rack& rack) { rack.devices.front().name = QStringLiteral("Nom %1").arg(++n); });
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResultTabRefreshAfterOneEdit)->Unit(benchmark::kMillisecond);

} // namespace
