// The project window at work: a drag step on the front elevation of a full rack of 3 bays × 42 U,
// the drop that ends it, and on a large show (16 racks, about 600 devices) placing a device from the
// library, undoing and redoing it, each with the whole window refreshing as it does on screen.

#include "app/document.h"
#include "editor/editorview.h"
#include "editor/elevationpane.h"
#include "elevation/rackview.h"
#include "library/catalogue.h"
// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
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

// Each command returns to the event loop with every widget of the window refreshed in place; the
// repaint that follows is timed on its own below.
void BM_AddDeviceToLargeShow(benchmark::State& state) {
    Window w;
    const int before = deviceCount(w.document.project());
    for (auto _ : state) {
        w.editor().add(w.model);
        state.PauseTiming();
        w.settle();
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
        state.PauseTiming();
        w.settle();
        state.ResumeTiming();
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
        state.PauseTiming();
        w.settle();
        w.undo.undo();
        w.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RedoAddOnLargeShow)->Unit(benchmark::kMillisecond);

// The repaint after one of those commands: the whole window, the current rack's elevation in it.
void BM_RepaintAfterAddOnLargeShow(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        state.PauseTiming();
        w.editor().add(w.model);
        state.ResumeTiming();
        w.settle();
        state.PauseTiming();
        w.undo.undo();
        w.settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RepaintAfterAddOnLargeShow)->Unit(benchmark::kMillisecond);

// 3 bays of 42 U, front and rear, every unit taken by 1 U catalogue models but the top unit of the
// first bay's front.
Project fullRackProject() {
    QList<DeviceSpec> oneUnit;
    for (const DeviceSpec& s : BuiltinLibrary::all())
        if (s.units == 1 && !s.isHalf()) oneUnit.append(s);
    Project p;
    Rack& rack = p.racks.first();
    rack.name = QStringLiteral("Régie 3 × 42 U");
    rack.bays = 3;
    rack.units = 42;
    rack.depthMM = 800;
    int n = 0;
    for (bool rear : {false, true})
        for (int bay = 0; bay < 3; ++bay)
            for (int u = 1; u <= 42; ++u) {
                if (!rear && bay == 0 && u == 42) continue;
                Device d;
                d.spec = oneUnit[n % oneUnit.size()];
                d.name = d.spec.model + QStringLiteral(" %1").arg(++n);
                d.bay = bay;
                d.u = u;
                d.rear = rear;
                rack.devices.append(d);
            }
    return p;
}

struct DragWindow {
    RackDocument document{fullRackProject()};
    QUndoStack undo;
    EditorView view{&document, Tab::front, SideTab::library, &undo};
    RackView* rackView = nullptr;
    QUuid dragged;
    QPointF grab;

    DragWindow() {
        view.resize(1500, 940);
        view.show();
        QCoreApplication::processEvents();
        rackView = view.frontPane()->rackView();
        const Rack& rack = document.project().racks.first();
        for (const Device& d : rack.devices)
            if (!d.rear && d.bay == 0 && d.u == 41) dragged = d.id;
        const RackDrawing& drawing = rackView->drawing();
        grab = drawing.metrics.deviceRect(drawing.rack, *drawing.rack.device(dragged), false).center();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, rackView->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(rackView, &e);
    }
};

// One step of a device drag: the pointer moves, the view draws the device under it.
void BM_DragStepOnFullRack(benchmark::State& state) {
    DragWindow w;
    w.mouse(QEvent::MouseButtonPress, w.grab, Qt::LeftButton);
    int i = 0;
    for (auto _ : state) {
        const double dy = -10.0 - 5.0 * (i++ % 8);
        w.mouse(QEvent::MouseMove, w.grab + QPointF(3, dy), Qt::LeftButton);
        w.rackView->repaint();
    }
    w.mouse(QEvent::MouseButtonRelease, w.grab, Qt::NoButton);
    state.counters["devices"] = double(w.document.project().racks.first().devices.size());
}
BENCHMARK(BM_DragStepOnFullRack)->Unit(benchmark::kMillisecond);

// The end of the drag: the controller moves the device one unit up, the project changes, the
// window refreshes and the elevation is drawn again.
void BM_DropMoveOnFullRack(benchmark::State& state) {
    DragWindow w;
    const double unit = w.rackView->drawing().metrics.unitHeight();
    for (auto _ : state) {
        w.mouse(QEvent::MouseButtonPress, w.grab, Qt::LeftButton);
        w.mouse(QEvent::MouseMove, w.grab + QPointF(0, -unit), Qt::LeftButton);
        w.mouse(QEvent::MouseButtonRelease, w.grab + QPointF(0, -unit), Qt::NoButton);
        w.rackView->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (w.undo.canUndo()) w.undo.undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["moved"] = w.undo.count();
}
BENCHMARK(BM_DropMoveOnFullRack)->Unit(benchmark::kMillisecond);

// The same drop, up to the refreshed window, before its repaint: the editor's own share.
void BM_DropMoveOnFullRackBeforePaint(benchmark::State& state) {
    DragWindow w;
    const double unit = w.rackView->drawing().metrics.unitHeight();
    for (auto _ : state) {
        w.mouse(QEvent::MouseButtonPress, w.grab, Qt::LeftButton);
        w.mouse(QEvent::MouseMove, w.grab + QPointF(0, -unit), Qt::LeftButton);
        w.mouse(QEvent::MouseButtonRelease, w.grab + QPointF(0, -unit), Qt::NoButton);
        state.PauseTiming();
        QCoreApplication::processEvents();
        if (w.undo.canUndo()) w.undo.undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropMoveOnFullRackBeforePaint)->Unit(benchmark::kMillisecond);

} // namespace
