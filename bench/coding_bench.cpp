/*
 * Times the project codec on the large show in both directions, each with its input built before
 * the timed loop.
 */
#include "large_show.h"
#include "model/coding.h"

#include <benchmark/benchmark.h>

using namespace zr;

static void DecodeLargeShow(benchmark::State& state) {
    const QByteArray bytes = encodeProject(bench::largeShow()).value();
    for (auto _ : state) {
        // The decoded result is destroyed at the end of each round, so the time includes freeing
        // it.
        auto p = decodeProject(bytes);
        benchmark::DoNotOptimize(p);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(DecodeLargeShow)->Unit(benchmark::kMillisecond);

static void EncodeLargeShow(benchmark::State& state) {
    const Project p = bench::largeShow();
    for (auto _ : state) {
        auto bytes = encodeProject(p);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(EncodeLargeShow)->Unit(benchmark::kMillisecond);
