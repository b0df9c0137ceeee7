#include "cabling/autocable.h"
// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop
#include "library/catalogue.h"
#include "library/sample.h"

#include <benchmark/benchmark.h>

using namespace zr;

namespace {

const DeviceSpec& model(const QString& name) {
    for (const DeviceSpec& s : BuiltinLibrary::all())
        if (s.model == name) return s;
    std::abort();
}

// A show rack of `bays` bays × 42 U (8 by default: 400 devices), front and rear: per bay 41 catalogue
// models of the signal chain and the rack's other categories, 7 power strips and 2 switches; no
// cable yet.
Rack fullCatalogueRack(int bays = 8) {
    Rack rack;
    rack.name = QStringLiteral("Régie %1").arg(bays * 50);
    rack.units = 42;
    rack.bays = bays;
    rack.depthMM = 800;
    QList<DeviceSpec> others;
    for (const DeviceSpec& s : BuiltinLibrary::all())
        if (s.category != Category::power && s.category != Category::network) others.append(s);
    const DeviceSpec& strip = model(QStringLiteral("Multiprise 8 PC + disjoncteur"));
    const DeviceSpec& sw = model(QStringLiteral("M4250-26G4XF PoE+"));
    int next = 0;
    for (int bay = 0; bay < bays; ++bay) {
        int top[2] = {42, 42}; // free top unit, front and rear
        for (int k = 0; k < 50; ++k) {
            const DeviceSpec& spec = k < 7 ? strip : k < 9 ? sw : others[next++ % others.size()];
            Device d;
            d.spec = spec;
            d.name = spec.model + QStringLiteral(" #%1").arg(rack.devices.size() + 1);
            d.bay = bay;
            d.rear = top[0] < spec.units;
            int& t = top[d.rear ? 1 : 0];
            d.u = std::max(1, t - spec.units + 1);
            t -= spec.units;
            rack.devices.append(d);
        }
    }
    return rack;
}

} // namespace

static void AutoCableFullCatalogueRack(benchmark::State& state) {
    const Rack start = fullCatalogueRack();
    int added = 0;
    Rack rack;
    for (auto _ : state) {
        state.PauseTiming();
        rack = start; // the previous copy goes while the clock is stopped
        state.ResumeTiming();
        added = autoCable(rack);
        benchmark::DoNotOptimize(rack.cables.data());
    }
    state.counters["devices"] = double(start.devices.size());
    state.counters["cables"] = added;
}
BENCHMARK(AutoCableFullCatalogueRack)->Unit(benchmark::kMillisecond);

// The same rack with 400 to 3 200 devices (8 to 64 bays): the cost per doubling shows how the
// cabling grows. One run each, for an instruction counter (valgrind --tool=callgrind) as well.
static void AutoCableGrowth(benchmark::State& state) {
    const Rack start = fullCatalogueRack(int(state.range(0)) / 50);
    int added = 0;
    Rack rack;
    for (auto _ : state) {
        state.PauseTiming();
        rack = start;
        state.ResumeTiming();
        added = autoCable(rack);
        benchmark::DoNotOptimize(rack.cables.data());
    }
    state.counters["devices"] = double(start.devices.size());
    state.counters["cables"] = added;
}
BENCHMARK(AutoCableGrowth)->Arg(400)->Arg(800)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond);

// Every rack of the large show, each already holding its own cables.
static void AutoCableLargeShow(benchmark::State& state) {
    const Project show = bench::largeShow();
    int added = 0;
    QList<Rack> racks;
    for (auto _ : state) {
        state.PauseTiming();
        racks = show.racks;
        racks.detach();
        state.ResumeTiming();
        added = 0;
        for (Rack& rack : racks)
            added += autoCable(rack);
        benchmark::DoNotOptimize(racks.data());
    }
    state.counters["racks"] = double(show.racks.size());
    state.counters["cables"] = added;
}
BENCHMARK(AutoCableLargeShow)->Unit(benchmark::kMillisecond);

// The demonstration rack, as the built-in template is made.
static void AutoCableDemonstrationRack(benchmark::State& state) {
    const Rack start = Sample::project().racks.first();
    Rack rack;
    for (auto _ : state) {
        state.PauseTiming();
        rack = start;
        state.ResumeTiming();
        benchmark::DoNotOptimize(autoCable(rack));
    }
}
BENCHMARK(AutoCableDemonstrationRack)->Unit(benchmark::kMicrosecond);
