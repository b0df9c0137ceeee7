// The 3D scene's content: the triangles of the large show's fullest rack as the 3D tab first shows it,
// and a show's largest rack (60 U × 8 bays, one 1 U device per unit, each with its synoptic zone and
// its cable) as the 3D tab, the USDZ file and a picture take it. The studio light probe's first
// picture against the picture with the plain lights gives the probe's preparation on this renderer.
// The figures that draw need an OpenGL context: run under xvfb-run with QT_QPA_PLATFORM=xcb.

#include "export/gpu.h"
#include "export/quickmodel.h"
#include "export/rack3dview.h"
#include "export/scene3d.h"
#include "export/snapshot3d.h"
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
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

// 60 U × 8 bays filled with 480 different 1 U devices, each in its own synoptic zone, with SDI
// cables between them.
Rack zoneRack() {
    Rack rack;
    rack.name = QStringLiteral("Grand rack");
    rack.units = 60;
    rack.bays = 8;
    QList<SynoptiqueZone> zones;
    for (int i = 0; i < 480; ++i) {
        Device d;
        d.spec = bench::benchSpec(i % 7);
        d.spec.units = 1;
        d.spec.holes = std::nullopt;
        d.spec.half = std::nullopt;
        d.spec.id = QStringLiteral("bench/%1").arg(i);
        d.spec.model = QStringLiteral("Modèle %1").arg(i);
        d.name = QStringLiteral("Appareil %1").arg(i);
        d.bay = i / 60;
        d.u = 1 + i % 60;
        rack.devices.append(d);
        SynoptiqueZone z;
        z.name = QStringLiteral("Zone %1").arg(i);
        z.x = 40 + (i % 24) * 120;
        z.y = 40 + (i / 24) * 90;
        z.w = 100;
        z.h = 70;
        zones.append(z);
    }
    rack.zones = zones;
    // Each device to its neighbours above, in the next bay and a few units away: about 1900 cables.
    for (int i = 0; i < rack.devices.size(); ++i) {
        const QList<Port> from = rack.devices[i].spec.allPorts();
        int k = 0;
        for (int step : {1, 7, 60, 61}) {
            if (i + step >= rack.devices.size()) continue;
            const QList<Port> to = rack.devices[i + step].spec.allPorts();
            Cable c;
            c.from = PortRef{rack.devices[i].id, from[8 + k].id};
            c.to = PortRef{rack.devices[i + step].id, to[k].id};
            rack.cables.append(c);
            ++k;
        }
    }
    return rack;
}

qsizetype triangles(const Quick3D::Model& model) {
    qsizetype n = 0;
    for (const Quick3D::Part& p : model.parts) n += p.indices.size() / qsizetype(3 * sizeof(quint32));
    return n;
}

// The scene of the fullest rack as the 3D tab first shows it (cables, no lids, not exploded), merged.
void BM_FullestRackModel(benchmark::State& state) {
    const Rack rack = bench::fullestRack();
    const Export3D::Sources sources = Export3D::Sources::shared();
    qsizetype count = 0;
    for (auto _ : state) {
        const Quick3D::Model m = Quick3D::model(Export3D::scene(rack, true, false, false, sources), Export3D::dress(rack));
        count = triangles(m);
        benchmark::DoNotOptimize(count);
    }
    state.counters["triangles"] = double(count);
}
BENCHMARK(BM_FullestRackModel)->Unit(benchmark::kMillisecond);

void BM_ZoneRackModel(benchmark::State& state) {
    const Rack rack = zoneRack();
    const Export3D::Sources sources = Export3D::Sources::shared();
    qsizetype count = 0, pixels = 0;
    for (auto _ : state) {
        const Quick3D::Model m = Quick3D::model(Export3D::scene(rack, true, false, false, sources), Export3D::dress(rack));
        count = triangles(m);
        pixels = 0;
        for (const QImage& t : m.textures) pixels += qsizetype(t.width()) * t.height();
        benchmark::DoNotOptimize(count);
    }
    state.counters["triangles"] = double(count);
    state.counters["Mpixels"] = double(pixels) / 1e6;
}
BENCHMARK(BM_ZoneRackModel)->Unit(benchmark::kMillisecond);

void BM_ZoneRackUsdz(benchmark::State& state) {
    const Rack rack = zoneRack();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray file = Export3D::usdzData(rack);
        size = file.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["MB"] = double(size) / 1e6;
    const Usdz::Layer layer = Usdz::layer(Export3D::scene(rack, true, false, false));
    state.counters["layerMB"] = double(layer.text.size()) / 1e6;
    state.counters["pictures"] = double(layer.textures.size());
    state.counters["cables"] = double(rack.cables.size());
}
BENCHMARK(BM_ZoneRackUsdz)->Unit(benchmark::kMillisecond);

// What the window's thread still does for "Modèle 3D (USDZ)": the scene taken from the rack (photos,
// plates and settings read there) before the worker makes and writes the file. Beside it, the file's
// safe write, which the window once waited for after BM_ZoneRackUsdz (the whole file made on one
// thread) and which the worker now does.
void BM_ZoneRackUsdzWindowThread(benchmark::State& state) {
    const Rack rack = zoneRack();
    qsizetype nodes = 0;
    for (auto _ : state) {
        const Export3D::Scene scene = Export3D::scene(rack, true, false, false);
        nodes = scene.nodes.size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_ZoneRackUsdzWindowThread)->Unit(benchmark::kMillisecond);

void BM_ZoneRackUsdzWrite(benchmark::State& state) {
    const QByteArray file = Export3D::usdzData(zoneRack());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rack.usdz"));
    for (auto _ : state)
        if (Export3D::writeUsdz(file, path)) state.SkipWithError("the file could not be written");
    state.counters["MB"] = double(file.size()) / 1e6;
}
BENCHMARK(BM_ZoneRackUsdzWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demonstration rack's USDZ file, as "Exporter en USDZ" writes it.
void BM_DemonstrationUsdz(benchmark::State& state) {
    const Rack rack = Sample::project().racks.first();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray file = Export3D::usdzData(rack);
        size = file.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["MB"] = double(size) / 1e6;
    const Usdz::Layer layer = Usdz::layer(Export3D::scene(rack, true, false, false));
    state.counters["layerMB"] = double(layer.text.size()) / 1e6;
}
BENCHMARK(BM_DemonstrationUsdz)->Unit(benchmark::kMillisecond);

bool drawable(benchmark::State& state) {
    if (Gpu::available()) return true;
    state.SkipWithError("no OpenGL context (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    return false;
}

// The 3D tab showing the large rack: the model built, handed over and its first frame drawn.
// One iteration only: the first view of a process pays for Qt Quick 3D's start, so run it alone
// (--benchmark_filter=BM_ZoneRackTabFirstShow) for the first show, after another one for a later show.
void BM_ZoneRackTabFirstShow(benchmark::State& state) {
    if (!drawable(state)) return;
    const Rack rack = zoneRack();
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
BENCHMARK(BM_ZoneRackTabFirstShow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 1400 × 1000 picture of the fullest rack, with the lights this renderer gets and, forced, with
// the studio light probe: the difference of their first pictures is the probe's preparation.
void snapshotOf(benchmark::State& state, bool probe) {
    if (!drawable(state)) return;
    const Rack rack = bench::fullestRack();
    Quick3D::ForceLightProbe force(probe);
    for (auto _ : state) benchmark::DoNotOptimize(Export3D::snapshot(rack, false, false, QSize(1400, 1000)));
}
void BM_SnapshotPlainLights(benchmark::State& state) {
    snapshotOf(state, false);
}
void BM_SnapshotLightProbe(benchmark::State& state) {
    snapshotOf(state, true);
}
BENCHMARK(BM_SnapshotPlainLights)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SnapshotLightProbe)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
