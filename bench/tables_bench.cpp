// The "Câbles" tab of the project window: choosing it again on the demonstration project, and its
// first showing after another rack becomes current, for racks of 125 and 1 000 cables, each up to
// the window painted (off screen).

#include "app/document.h"
#include "cabling/autocable.h"
#include "cabling/cableslist.h"
#include "editor/editorview.h"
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
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zr;

namespace {

// The demonstration project with every rack cabled.
Project cabledSample() {
    Project p = Sample::project();
    for (Rack& r : p.racks)
        autoCable(r);
    return p;
}

// A rack of the large show holding `cables` cables between its devices' SDI ports (some of them
// sharing a port, which the list shows as it is).
Rack rackOfCables(int index, int cables) {
    QRandomGenerator random(20261219 + quint32(index));
    Rack r = bench::benchRack(index, random);
    r.name = QStringLiteral("Rack %1 câbles").arg(cables);
    r.cables.clear();
    const int n = int(r.devices.size());
    for (int k = 0; k < cables; ++k) {
        Cable c;
        c.id = QUuid::createUuid();
        c.from = {r.devices[k % n].id, QStringLiteral("1.%1").arg((k / n) % 8)};
        c.to = {r.devices[(k + 1 + k / n) % n].id, QStringLiteral("0.%1").arg(k % 8)};
        if (k % 3 == 0) c.length = 2.5 + k % 30;
        if (k % 4 == 1) c.format = QStringLiteral("1080p50");
        r.cables.append(c);
    }
    return r;
}

struct Window {
    RackDocument document;
    QUndoStack undo;
    EditorView view;

    explicit Window(Project project, Tab tab)
        : document(std::move(project)), view(&document, tab, SideTab::library, &undo) {
        view.resize(1500, 940);
        view.show();
        settle();
    }
    EditorController& editor() { return *view.controller(); }
    void settle() { QCoreApplication::processEvents(); }
    // Up to the window painted: the event loop lays out and paints what changed, as on screen.
    void paint() {
        settle();
        settle();
    }
};

// Choosing the "Câbles" tab again, the rack unchanged since it was last shown.
void BM_CablesTabSwitch(benchmark::State& state) {
    Window w(cabledSample(), Tab::front);
    w.editor().setTab(Tab::cables);
    w.paint();
    for (auto _ : state) {
        state.PauseTiming();
        w.editor().setTab(Tab::front);
        w.paint();
        state.ResumeTiming();
        w.editor().setTab(Tab::cables);
        w.paint();
    }
    state.counters["cables"] = double(w.editor().rack().cables.size());
}
BENCHMARK(BM_CablesTabSwitch)->Unit(benchmark::kMillisecond);

// The "Câbles" tab on screen while another rack of as many cables becomes current.
void BM_CablesAfterRackChange(benchmark::State& state) {
    const int cables = int(state.range(0));
    Project p;
    p.racks = {rackOfCables(0, cables), rackOfCables(1, cables)};
    const QUuid ids[2] = {p.racks[0].id, p.racks[1].id};
    Window w(std::move(p), Tab::cables);
    w.paint();
    int next = 1;
    for (auto _ : state) {
        w.editor().chooseRack(ids[next]);
        w.paint();
        next = 1 - next;
    }
    state.counters["cables"] = cables;
}
BENCHMARK(BM_CablesAfterRackChange)->Arg(125)->Arg(1000)->Unit(benchmark::kMillisecond);

// A window opening on the large show, up to its first paint, the "Câbles" tab not chosen.
void BM_OpenLargeShowWindow(benchmark::State& state) {
    const Project show = bench::largeShow();
    for (auto _ : state) {
        auto w = std::make_unique<Window>(show, Tab::front);
        w->paint();
        state.PauseTiming();
        w.reset(); // the window goes while the clock is stopped
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargeShowWindow)->Unit(benchmark::kMillisecond);

} // namespace
