// The project window at work: a drag step on the front elevation of a full rack of 3 bays × 42 U,
// the drop that ends it, and on a large show (16 racks, about 600 devices) placing a device from the
// library, undoing and redoing it, each with the whole window refreshing as it does on screen.

#include "app/document.h"
#include "editor/editorview.h"
#include "editor/elevationpane.h"
#include "elevation/rackview.h"
#include "shell/documentcontroller.h"
#include "shell/documentwindow.h"
#include "library/catalogue.h"
#include "huge_project.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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

// Each tab's first paint on projects of 10 000 to 100 000 devices, in both shapes: the window opens
// on the front elevation (its first paint is the window's), then one tab is chosen and drawn. The
// first rack is the current one. The baseline beside them is the same window on the large show.
const QList<Tab> kFirstPaintTabs{Tab::front, Tab::rear, Tab::side, Tab::links, Tab::cables};

void firstPaint(benchmark::State& state, const Project& project) {
    const int which = int(state.range(2)); // an index in kFirstPaintTabs, or the result tab past them
    for (auto _ : state) {
        state.PauseTiming();
        RackDocument document(project);
        QUndoStack undo;
        const bool front = which == 0;
        if (front) state.ResumeTiming();
        auto view = std::make_unique<EditorView>(&document, Tab::front, SideTab::library, &undo);
        view->resize(1500, 940);
        view->show();
        QCoreApplication::processEvents();
        view->repaint();
        if (!front) {
            state.ResumeTiming();
            if (which < kFirstPaintTabs.size()) view->controller()->setTab(kFirstPaintTabs[which]);
            else view->controller()->setSide(SideTab::result);
            QCoreApplication::processEvents();
            view->repaint();
        }
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["devices"] = bench::deviceTotal(project);
    state.counters["racks"] = double(project.racks.size());
}

const Project& hugeCached(int count, bench::HugeShape shape) {
    static QHash<QPair<int, int>, Project> made;
    const auto key = qMakePair(count, int(shape));
    if (!made.contains(key)) made.insert(key, bench::hugeProject(count, shape));
    return made[key];
}

void BM_HugeTabFirstPaint(benchmark::State& state) {
    const auto shape = bench::HugeShape(state.range(1));
    const int which = int(state.range(2));
    state.SetLabel(std::string(bench::shapeName(shape)) + " " +
                   (which < kFirstPaintTabs.size() ? title(kFirstPaintTabs[which]) : QStringLiteral("Résultat"))
                       .toStdString());
    firstPaint(state, hugeCached(int(state.range(0)), shape));
}
BENCHMARK(BM_HugeTabFirstPaint)
    ->ArgsProduct({{10000, 30000, 100000}, {0, 1, 2}, {0, 1, 2, 3, 4, 5}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_LargeShowTabFirstPaint(benchmark::State& state) {
    const int which = int(state.range(2));
    state.SetLabel(which < kFirstPaintTabs.size() ? title(kFirstPaintTabs[which]).toStdString() : "Résultat");
    firstPaint(state, bench::largeShow());
}
BENCHMARK(BM_LargeShowTabFirstPaint)
    ->ArgsProduct({{600}, {0}, {0, 1, 2, 3, 4, 5}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// File > Open of such a project, up to the window shown on the front elevation and painted; and
// File > Save from that window after one change, up to the window told it is saved. The large show
// beside them is the baseline.
void openInWindow(benchmark::State& state, const Project& project) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Projet.zlrack"));
    if (RackDocument::writeFile(RackDocument::encode(project).value(), file)) {
        state.SkipWithError("write failed");
        return;
    }
    DocumentController controller;
    for (auto _ : state) {
        DocumentWindow* window = controller.openFile(file);
        if (!window) {
            state.SkipWithError("not opened");
            return;
        }
        QCoreApplication::processEvents();
        window->repaint();
        state.PauseTiming();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["devices"] = bench::deviceTotal(project);
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}

void saveFromWindow(benchmark::State& state, const Project& project) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("Projet.zlrack"));
    if (RackDocument::writeFile(RackDocument::encode(project).value(), file)) {
        state.SkipWithError("write failed");
        return;
    }
    DocumentController controller;
    DocumentWindow* window = controller.openFile(file);
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->editor()->controller()->edit(QStringLiteral("Renommer"), [&](Rack& rack) {
            rack.name = QStringLiteral("Régie %1").arg(++round);
        });
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!window->save()) state.SkipWithError("not saved");
        QCoreApplication::processEvents();
    }
    delete window;
    state.counters["devices"] = bench::deviceTotal(project);
}

void BM_HugeOpenInWindow(benchmark::State& state) {
    const auto shape = bench::HugeShape(state.range(1));
    state.SetLabel(bench::shapeName(shape));
    openInWindow(state, hugeCached(int(state.range(0)), shape));
}
BENCHMARK(BM_HugeOpenInWindow)
    ->ArgsProduct({{10000, 30000, 100000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_HugeSaveFromWindow(benchmark::State& state) {
    const auto shape = bench::HugeShape(state.range(1));
    state.SetLabel(bench::shapeName(shape));
    saveFromWindow(state, hugeCached(int(state.range(0)), shape));
}
BENCHMARK(BM_HugeSaveFromWindow)
    ->ArgsProduct({{10000, 30000, 100000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_LargeShowOpenInWindow(benchmark::State& state) {
    openInWindow(state, bench::largeShow());
}
BENCHMARK(BM_LargeShowOpenInWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LargeShowSaveFromWindow(benchmark::State& state) {
    saveFromWindow(state, bench::largeShow());
}
BENCHMARK(BM_LargeShowSaveFromWindow)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
