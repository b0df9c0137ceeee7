// The 3D model: the scene of the large show's fullest rack (3 bays × 42 U, cables on, exploded), its
// USDZ file, the 3D module's loading and the tab's first show, and on a 12 U rack the 3D tab's
// rebuild after one edit and a frame while orbiting (drawn without the shadows, as during a drag).
// The first frame and the orbit frames are also timed beside a bare Qt Quick 3D scene of the same
// size (view3d_bare.cpp), each in a process of its own (BM_FirstFrame/…, BM_OrbitFrame/…), and the
// first and finished frames beside the fair bare scene (view3d_fair.cpp: the tab's own model,
// camera, lights, shadows and multisampling; BM_AgainstTheFairBareScene/…): the tab's figure over
// the bare scene's is the one to read on a loaded machine.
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
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

void BM_SceneOfTheFullestRack(benchmark::State& state) {
    const Rack rack = bench::fullestRack();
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
    const Rack rack = bench::fullestRack();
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

void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The next frame of the view on screen.
void nextFrame(Viewer3D& viewer) {
    const int count = viewer.frames();
    waitUntil([&] { return viewer.frames() > count; });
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
        waitUntil([this] { return view.viewer() && view.viewer()->frames() >= 1; });
    }
    // One view for every run of a benchmark: its making and first frame are not timed again. Kept to
    // the end of the process (a widget cannot outlive the application object).
    static Tab3D& shared() {
        static Tab3D* tab = new Tab3D;
        return *tab;
    }
};

// One figure in milliseconds printed by a child process, or a negative one when it failed.
double childFigure(const char* program, const QStringList& arguments) {
    QProcess child;
    child.start(QString::fromUtf8(program), arguments);
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

void childFigures(benchmark::State& state, const char* program, const QStringList& arguments) {
    if (!drawable(state)) return;
    for (auto _ : state) {
        const double ms = childFigure(program, arguments);
        if (ms < 0) {
            state.SkipWithError("the child process gave no figure");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
}

// From making the view to its first frame on screen, in a new process each time (Qt Quick 3D at
// work for the first time): the bare scene (no shadows), the tab cold, and the tab once the program
// has made the module ready (when the pointer came over the tab; its first frame is drawn as during a drag:
// without shadows, multisampling nor mipmaps; the finished frame follows).
void BM_FirstFrame(benchmark::State& state, const char* program, QStringList arguments) {
    childFigures(state, program, arguments);
}
BENCHMARK_CAPTURE(BM_FirstFrame, bare_scene, ZR_VIEW3D_BARE, {QStringLiteral("first")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, tab_cold, ZR_VIEW3D_TAB, {QStringLiteral("first")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, tab_prepared, ZR_VIEW3D_TAB, {QStringLiteral("first"), QStringLiteral("prepared")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// Until the finished frame (shadows, multisampling, mipmaps).
BENCHMARK_CAPTURE(BM_FirstFrame, tab_prepared_finished, ZR_VIEW3D_TAB,
                  {QStringLiteral("finished"), QStringLiteral("prepared")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The tab's model, camera and light as bench_view3d_tab writes them for the fair bare scene: once.
QString fairModel() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty() && dir.isValid()) {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("tab-model.bin"));
        QProcess child;
        child.start(QStringLiteral(ZR_VIEW3D_TAB), {QStringLiteral("dump"), file});
        if (child.waitForFinished(300000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            path = file;
    }
    return path;
}

// The tab's first frame (the draft) or its finished one against the fair bare scene
// (view3d_fair.cpp: the tab's own triangles, draw calls, camera, lights, shadows and
// multisampling, drawn by Qt Quick 3D alone), cold or with the QML side made ready first: both in
// fresh processes, in a random order each round. The time is the tab's; the counters give both
// medians and their ratio.
void BM_AgainstTheFairBareScene(benchmark::State& state, bool finished, bool prepared) {
    if (!drawable(state)) return;
    const QString model = fairModel();
    if (model.isEmpty()) {
        state.SkipWithError("the tab's model could not be written");
        return;
    }
    QStringList tabArguments{finished ? QStringLiteral("finished") : QStringLiteral("first")};
    QStringList fairArguments{model, tabArguments.first()};
    if (prepared) {
        tabArguments << QStringLiteral("prepared");
        fairArguments << QStringLiteral("prepared");
    }
    QRandomGenerator random(20261227);
    std::vector<double> tab, fair;
    for (auto _ : state) {
        double a = -1, b = -1;
        if (random.bounded(2)) {
            a = childFigure(ZR_VIEW3D_TAB, tabArguments);
            b = childFigure(ZR_VIEW3D_FAIR, fairArguments);
        } else {
            b = childFigure(ZR_VIEW3D_FAIR, fairArguments);
            a = childFigure(ZR_VIEW3D_TAB, tabArguments);
        }
        if (a < 0 || b < 0) {
            state.SkipWithError("a child process gave no figure");
            return;
        }
        state.SetIterationTime(a / 1000);
        tab.push_back(a);
        fair.push_back(b);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    state.counters["tab_median_ms"] = median(tab);
    state.counters["fair_median_ms"] = median(fair);
    state.counters["ratio_of_medians"] = median(tab) / std::max(median(fair), 1e-9);
}
BENCHMARK_CAPTURE(BM_AgainstTheFairBareScene, draft_cold, false, false)
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AgainstTheFairBareScene, draft_prepared, false, true)
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AgainstTheFairBareScene, finished_cold, true, false)
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AgainstTheFairBareScene, finished_prepared, true, true)
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The resident memory of the tab's process before the tab, with it on screen and once another tab
// is chosen (its view released), in MB.
void BM_TabMemory(benchmark::State& state) {
    if (!drawable(state)) return;
    for (auto _ : state) {
        QProcess child;
        child.start(QStringLiteral(ZR_VIEW3D_TAB), {QStringLiteral("memory")});
        child.waitForFinished(300000);
        const QList<QByteArray> mb = child.readAllStandardOutput().trimmed().split(' ');
        if (mb.size() != 3) {
            state.SkipWithError("the child process gave no figure");
            break;
        }
        state.counters["MB_before"] = mb[0].toDouble();
        state.counters["MB_shown"] = mb[1].toDouble();
        state.counters["MB_released"] = mb[2].toDouble();
    }
}
BENCHMARK(BM_TabMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The mean of 20 frames of one view after its first, the camera turned before each: the bare scene
// without and with its shadows, the tab as during a drag and as at rest (shadows, multisampling).
void BM_OrbitFrame(benchmark::State& state, const char* program, QStringList arguments) {
    childFigures(state, program, arguments);
}
BENCHMARK_CAPTURE(BM_OrbitFrame, bare_scene, ZR_VIEW3D_BARE, {QStringLiteral("orbit"), QStringLiteral("20")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrbitFrame, tab_drag, ZR_VIEW3D_TAB, {QStringLiteral("orbit"), QStringLiteral("20")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrbitFrame, bare_scene_shadows, ZR_VIEW3D_BARE,
                  {QStringLiteral("orbit"), QStringLiteral("20"), QStringLiteral("shadows")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OrbitFrame, tab_shadows, ZR_VIEW3D_TAB,
                  {QStringLiteral("orbit"), QStringLiteral("20"), QStringLiteral("shadows")})
    ->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
        waitUntil([&] { return view.viewer() && view.viewer()->frames() >= 1; });
    }
}
BENCHMARK(BM_TabFirstShow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TabRebuildAfterOneEdit(benchmark::State& state) {
    if (!drawable(state)) return;
    Tab3D& tab = Tab3D::shared();
    int i = 0;
    for (auto _ : state) {
        Rack edited = tab.rack;
        edited.name = QStringLiteral("Rack %1").arg(++i);
        tab.view.setRack(edited);
        // Until the new model is on screen.
        nextFrame(*tab.view.viewer());
    }
}
BENCHMARK(BM_TabRebuildAfterOneEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same edit without waiting for the frame: building the scene, merging it and handing it over.
void BM_TabRebuildModelOnly(benchmark::State& state) {
    if (!drawable(state)) return;
    Tab3D& tab = Tab3D::shared();
    int i = 0;
    for (auto _ : state) {
        Rack edited = tab.rack;
        edited.name = QStringLiteral("Rack %1").arg(++i);
        tab.view.setRack(edited);
    }
}
BENCHMARK(BM_TabRebuildModelOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames of one view after its first, as during a drag: shadows and multisampling come back when
// the hand stops.
void BM_TabOrbitFrame(benchmark::State& state) {
    if (!drawable(state)) return;
    Tab3D& tab = Tab3D::shared();
    Viewer3D& viewer = *tab.view.viewer();
    if (!viewer.moving()) {
        viewer.setMoving(true);
        viewer.orbit(1, 0);
        nextFrame(viewer);
    }
    for (auto _ : state) {
        viewer.orbit(4, 0);
        nextFrame(viewer);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TabOrbitFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
