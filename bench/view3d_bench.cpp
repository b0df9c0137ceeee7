// The 3D model: the scene of the large show's fullest rack (3 bays × 42 U, cables on, exploded), its
// USDZ file, the 3D module's loading and the tab's first show, and on a 12 U rack the 3D tab's
// rebuild after one edit and a frame while orbiting (drawn without the shadows, as during a drag).
// The tab's figures need an OpenGL context: run under xvfb-run with QT_QPA_PLATFORM=xcb.

#include "export/gpu.h"
#include "export/module3d.h"
#include "export/rack3dview.h"
#include "export/scene3d.h"
#include "export/usdz.h"
#include "export/viewer3d.h"
#include "library/sample.h"
// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

Rack fullestRack() {
    const Project show = bench::largeShow();
    Rack best = show.racks.first();
    for (const Rack& r : show.racks)
        if (r.devices.size() + r.cables.size() > best.devices.size() + best.cables.size()) best = r;
    return best;
}

void BM_SceneOfTheFullestRack(benchmark::State& state) {
    const Rack rack = fullestRack();
    const Export3D::Sources sources = Export3D::Sources::shared();
    qsizetype nodes = 0;
    for (auto _ : state) {
        const Export3D::Scene s = Export3D::scene(rack, true, false, true, sources);
        nodes = s.nodes.size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["devices"] = double(rack.devices.size());
    state.counters["cables"] = double(rack.cables.size());
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_SceneOfTheFullestRack)->Unit(benchmark::kMillisecond);

void BM_UsdzOfTheFullestRack(benchmark::State& state) {
    const Rack rack = fullestRack();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray file = Export3D::usdzData(rack);
        size = file.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["MB"] = double(size) / 1e6;
}
BENCHMARK(BM_UsdzOfTheFullestRack)->Unit(benchmark::kMillisecond);

// Whether 3D can be drawn here; without an OpenGL context the benchmark says so and is skipped.
bool drawable(benchmark::State& state) {
    if (Gpu::available()) return true;
    state.SkipWithError("no OpenGL context (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    return false;
}

struct Tab3D {
    Rack rack;
    Rack3DView view;
    Tab3D() {
        rack.units = 12;
        rack.bays = 1;
        const Project sample = Sample::project();
        for (const Device& d : sample.racks.first().devices)
            if (d.bay == 0) rack.devices.append(d);
        view.resize(1200, 800);
        view.show();
        for (int i = 0; i < 20 && !view.windowHandle()->isExposed(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        view.setRack(rack);
        QCoreApplication::processEvents();
    }
};

// Loading the 3D module with Qt Quick, Qml and Quick 3D, as the first 3D view or picture of a process
// does. One iteration only: run the program once per figure (--benchmark_filter=BM_ModuleFirstLoad).
void BM_ModuleFirstLoad(benchmark::State& state) {
    for (auto _ : state) {
        QString reason;
        const Quick3D::Table* table = Quick3D::module(&reason);
        if (!table) state.SkipWithError(reason.toStdString().c_str());
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ModuleFirstLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tab's first show in this process, as when the user first opens it: the view made (Qt Quick 3D
// at work for the first time), the model built and the first frame drawn. One iteration only: run
// the program once per figure (--benchmark_filter=BM_TabFirstShow).
void BM_TabFirstShow(benchmark::State& state) {
    if (!drawable(state)) return;
    const Project sample = Sample::project();
    Rack rack;
    rack.units = 12;
    rack.bays = 1;
    for (const Device& d : sample.racks.first().devices)
        if (d.bay == 0) rack.devices.append(d);
    for (auto _ : state) {
        Rack3DView view;
        view.resize(1200, 800);
        view.setRack(rack);
        view.show();
        for (int i = 0; i < 20 && !view.windowHandle()->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        benchmark::DoNotOptimize(view.viewer()->grabFramebuffer());
    }
}
BENCHMARK(BM_TabFirstShow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TabRebuildAfterOneEdit(benchmark::State& state) {
    if (!drawable(state)) return;
    Tab3D tab;
    int i = 0;
    for (auto _ : state) {
        Rack edited = tab.rack;
        edited.name = QStringLiteral("Rack %1").arg(++i);
        tab.view.setRack(edited);
        // Until the new model is on screen.
        benchmark::DoNotOptimize(tab.view.viewer()->grabFramebuffer());
    }
}
BENCHMARK(BM_TabRebuildAfterOneEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same edit without waiting for the frame: building the scene, merging it and handing it over.
void BM_TabRebuildModelOnly(benchmark::State& state) {
    if (!drawable(state)) return;
    Tab3D tab;
    int i = 0;
    for (auto _ : state) {
        Rack edited = tab.rack;
        edited.name = QStringLiteral("Rack %1").arg(++i);
        tab.view.setRack(edited);
    }
}
BENCHMARK(BM_TabRebuildModelOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TabOrbitFrame(benchmark::State& state) {
    if (!drawable(state)) return;
    Tab3D tab;
    // As during a drag: the shadows come back when the hand stops.
    tab.view.viewer()->setShadows(false);
    for (auto _ : state) {
        tab.view.viewer()->orbit(4, 0);
        // One rendered frame, read back (an upper bound of what the screen needs).
        benchmark::DoNotOptimize(tab.view.viewer()->grabFramebuffer());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TabOrbitFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
