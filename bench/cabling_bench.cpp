#include "cabling/autocable.h"
// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "catalogue_rack.h"
#include "large_show.h"
#pragma GCC diagnostic pop
#include "library/catalogue.h"
#include "library/sample.h"

#include <benchmark/benchmark.h>

using namespace zr;

namespace {

} // namespace

static void AutoCableFullCatalogueRack(benchmark::State& state) {
    const Rack start = bench::fullCatalogueRack();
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
    const Rack start = bench::fullCatalogueRack(int(state.range(0)) / 50);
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
