// The exports on the large show: the racks PDF of 20 racks and the PNG of a six-bay rack with both
// faces. The result tab has its own benchmark (resulttab_bench).

// GCC 12 sees the generator's optional cable format as possibly uninitialised once inlined here
// (a false positive).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop
#include "export/rackimage.h"
#include "export/rackpdf.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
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

} // namespace
