// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop
#include "model/model.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace zr;

namespace {

// A 42 U rack of `bays` bays (3 by default) with every unit taken, front and rear, but the bottom
// one of the last bay.
Rack nearlyFullRack(int bays = 3) {
    Rack r;
    r.units = 42;
    r.bays = bays;
    r.depthMM = 800;
    for (int bay = 0; bay < bays; ++bay)
        for (int u = (bay == bays - 1 ? 2 : 1); u <= 42; ++u) {
            Device d;
            d.spec = bench::benchSpec(1);
            d.spec.units = 1;
            d.bay = bay;
            d.u = u;
            r.devices.append(d);
            Device back = d;
            back.id = QUuid::createUuid();
            back.rear = true;
            back.spec.depthMM = 500;
            r.devices.append(back);
        }
    return r;
}

} // namespace

static void IsFreeNearlyFull(benchmark::State& state) {
    const Rack r = nearlyFullRack();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.isFreeUnits(1, 20, 1, false, false, 0));
}
BENCHMARK(IsFreeNearlyFull)->Unit(benchmark::kMicrosecond);

static void FirstFreeSlotNearlyFull(benchmark::State& state) {
    const Rack r = nearlyFullRack();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.firstFreeSlot(1, false, false));
}
BENCHMARK(FirstFreeSlotNearlyFull)->Unit(benchmark::kMicrosecond);

// The same search on nearly full racks of about 400 to 3 200 devices (5 to 38 bays, front and
// rear): the cost per doubling shows how it grows.
static void FirstFreeSlotGrowth(benchmark::State& state) {
    const int bays = std::max(1, int((state.range(0) + 83) / 84));
    const Rack r = nearlyFullRack(bays);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.firstFreeSlot(1, false, false));
    state.counters["devices"] = double(r.devices.size());
}
BENCHMARK(FirstFreeSlotGrowth)->Arg(400)->Arg(800)->Arg(1600)->Arg(3200)->Unit(benchmark::kMicrosecond);

static void DepthConflictsFullRack(benchmark::State& state) {
    const Rack r = nearlyFullRack();
    for (auto _ : state)
        benchmark::DoNotOptimize(r.depthConflicts());
}
BENCHMARK(DepthConflictsFullRack)->Unit(benchmark::kMicrosecond);

static void LinkProblemsLargeShowRack(benchmark::State& state) {
    const Project p = bench::largeShow();
    const Rack& r = p.racks[0];
    for (auto _ : state)
        for (const Cable& c : r.cables)
            benchmark::DoNotOptimize(r.linkProblems(c));
    state.counters["cables"] = double(r.cables.size());
}
BENCHMARK(LinkProblemsLargeShowRack)->Unit(benchmark::kMicrosecond);
