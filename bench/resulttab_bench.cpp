// The sidebar's result tab as the user waits for it: one edit of the current rack, then the layout
// and the paint that follow, until the frame is on the backing store. Racks of 50 to 800 devices,
// so that the growth per doubling shows. The bare baseline beside it is the same sidebar refreshed
// with no change at all (what a frame of it costs by itself).

// GCC 12 sees the generator's optional cable format as possibly uninitialised once inlined here
// (a false positive).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop
#include "app/document.h"
#include "editor/editorcontroller.h"
#include "editor/sidebar.h"

#include <QApplication>
#include <QUndoStack>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

// A rack of `count` one-unit devices, 40 a face in 42 U bays, on two circuits, each device cabled
// to its neighbour; the kinds vary so that the check finds errors, warnings and notes.
Project rackOf(int count) {
    Rack r;
    r.name = QStringLiteral("Rack %1").arg(count);
    r.units = 42;
    r.bays = (count + 79) / 80;
    r.depthMM = 800;
    r.circuits = QList<Circuit>{{QUuid::createUuid(), QStringLiteral("Départ 1"), 16},
                                {QUuid::createUuid(), QStringLiteral("Départ 2"), 16}};
    for (int i = 0; i < count; ++i) {
        DeviceSpec s = bench::benchSpec(i % 40);
        s.units = 1;
        s.half = false;
        Device d;
        d.spec = s;
        d.name = s.model + QStringLiteral(" #%1").arg(i + 1);
        d.bay = i / 80;
        d.rear = (i % 80) >= 40;
        d.u = 41 - (i % 40);
        if (i % 3 != 0) d.circuitID = (*r.circuits)[i % 2].id;
        r.devices.append(d);
    }
    for (int i = 0; i + 1 < count; i += 2) {
        Cable c;
        c.from = {r.devices[i].id, QStringLiteral("1.0")};
        c.to = {r.devices[i + 1].id, QStringLiteral("0.0")};
        r.cables.append(c);
    }
    Project p;
    p.racks = {r};
    return p;
}

struct Sidebar {
    explicit Sidebar(int count) : controller(&document, &undo, Tab::front, SideTab::result) {
        const Project p = rackOf(count);
        document.change(nullptr, QString(), [&](Project& project) { project = p; });
        sidebar = std::make_unique<EditorSidebar>(&controller);
        sidebar->resize(340, 940);
        sidebar->show();
        frame();
    }
    // The layout and the paint of what changed, as the event loop would do them before the frame.
    void frame() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        sidebar->repaint();
    }
    RackDocument document;
    QUndoStack undo;
    EditorController controller;
    std::unique_ptr<EditorSidebar> sidebar;
};

void BM_ResultTabRefreshAfterOneEdit(benchmark::State& state) {
    Sidebar s(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        // One rename of a device, as the inspector's field does it; then the frame.
        s.controller.edit(QStringLiteral("Renommer"),
                          [&](Rack& rack) { rack.devices.front().name = QStringLiteral("Nom %1").arg(++n); });
        s.frame();
    }
}
BENCHMARK(BM_ResultTabRefreshAfterOneEdit)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

// A change of power moves the device in the consumers' order and changes the totals and the check.
void BM_ResultTabRefreshAfterPowerEdit(benchmark::State& state) {
    Sidebar s(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        s.controller.edit(QStringLiteral("Puissance"),
                          [&](Rack& rack) { rack.devices[rack.devices.size() / 2].spec.powerW = 10 + (++n % 2) * 400; });
        s.frame();
    }
}
BENCHMARK(BM_ResultTabRefreshAfterPowerEdit)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_ResultTabFrameWithoutChange(benchmark::State& state) {
    Sidebar s(static_cast<int>(state.range(0)));
    for (auto _ : state) s.frame();
}
BENCHMARK(BM_ResultTabFrameWithoutChange)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace
