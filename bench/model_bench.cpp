#include "large_show.h"
#include "model/model.h"

#include <benchmark/benchmark.h>

using namespace zr;

namespace {

// A 3-bay 42 U rack with every unit taken but the bottom one of the last bay.
Rack nearlyFullRack() {
    Rack r;
    r.units = 42;
    r.bays = 3;
    r.depthMM = 800;
    for (int bay = 0; bay < 3; ++bay)
        for (int u = (bay == 2 ? 2 : 1); u <= 42; ++u) {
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
