// The project window at work on a large show (16 racks, about 600 devices): placing a device from
// the library, undoing and redoing it, each with the whole window refreshing as it does on screen.

#include "app/document.h"
#include "editor/editorview.h"
#include "library/catalogue.h"
// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zr;

namespace {

int deviceCount(const Project& p) {
    int n = 0;
    for (const Rack& r : p.racks)
        n += int(r.devices.size());
    return n;
}

// A window on the large show, shown (off screen) so that every refresh really happens.
struct Window {
    RackDocument document{bench::largeShow()};
    QUndoStack undo;
    EditorView view{&document, Tab::front, SideTab::library, &undo};
    DeviceSpec model = BuiltinLibrary::all().first();

    Window() {
        view.resize(1500, 940);
        view.show();
        QCoreApplication::processEvents();
    }
    EditorController& editor() { return *view.controller(); }
    void settle() { QCoreApplication::processEvents(); }
};

void BM_AddDeviceToLargeShow(benchmark::State& state) {
    Window w;
    const int before = deviceCount(w.document.project());
    for (auto _ : state) {
        w.editor().add(w.model);
        w.settle();
        state.PauseTiming();
        w.undo.undo();
        w.settle();
        state.ResumeTiming();
    }
    state.counters["devices"] = before;
}
BENCHMARK(BM_AddDeviceToLargeShow)->Unit(benchmark::kMillisecond);

void BM_UndoAddOnLargeShow(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        state.PauseTiming();
        w.editor().add(w.model);
        w.settle();
        state.ResumeTiming();
        w.undo.undo();
        w.settle();
    }
}
BENCHMARK(BM_UndoAddOnLargeShow)->Unit(benchmark::kMillisecond);

void BM_RedoAddOnLargeShow(benchmark::State& state) {
    Window w;
    w.editor().add(w.model);
    w.undo.undo();
    w.settle();
    for (auto _ : state) {
        w.undo.redo();
        w.settle();
        state.PauseTiming();
        w.undo.undo();
        w.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RedoAddOnLargeShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's settings and files stay untouched.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
