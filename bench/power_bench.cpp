// GCC 12 sees the generator's optional cable format as possibly uninitialised once inlined here
// (a false positive).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop
#include "model/model.h"
#include "power/audit.h"
#include "power/blanks.h"
#include "power/circuits.h"
#include "power/estimates.h"
#include "power/heat.h"
#include "power/ups.h"

#include <benchmark/benchmark.h>

using namespace zr;

namespace {

Cable link(const PortRef& from, const PortRef& to) {
    Cable c;
    c.from = from;
    c.to = to;
    return c;
}

// Adds a UPS feeding a power strip, which feeds the first devices of the rack through their mains
// input (port group 5 of the benchmark models).
void addUps(Rack& r, int fed) {
    Device ups;
    ups.name = QStringLiteral("Onduleur");
    ups.spec.brand = QStringLiteral("APC");
    ups.spec.model = QStringLiteral("Smart-UPS SRT 3000 VA");
    ups.spec.category = Category::power;
    ups.spec.ports = {{Signal::power, PortDirection::input, 1, QStringLiteral("Secteur"), std::nullopt},
                      {Signal::power, PortDirection::output, 8, QStringLiteral("Secouru"), std::nullopt}};
    ups.rear = true;
    ups.u = 1;
    Device strip = ups;
    strip.id = QUuid::createUuid();
    strip.name = QStringLiteral("Bandeau");
    strip.spec.brand = QStringLiteral("Banc");
    strip.spec.model = QStringLiteral("Bandeau 16 prises");
    strip.spec.ports[1].count = 16;
    strip.bay = 1;
    r.devices.append(ups);
    r.devices.append(strip);
    r.cables.append(link({ups.id, QStringLiteral("1.0")}, {strip.id, QStringLiteral("0.0")}));
    for (int i = 0; i < fed && i < r.devices.size() - 2; ++i) {
        const PortRef outlet{i < 8 ? ups.id : strip.id, QStringLiteral("1.%1").arg(i < 8 ? i + 1 : i - 8)};
        r.cables.append(link(outlet, {r.devices[i].id, QStringLiteral("5.0")}));
    }
}

// A rack of the large show with a UPS and a strip feeding 20 of its devices.
Rack showRack() {
    QRandomGenerator random(20261219);
    Rack r = bench::benchRack(0, random);
    addUps(r, 20);
    return r;
}

// Three bays of 42 U with every unit taken on both faces (252 devices), each front device cabled to
// the rear one behind it, 22 of them on a UPS.
Rack packedRack() {
    Rack r;
    r.units = 42;
    r.bays = 3;
    r.depthMM = 800;
    r.circuits = QList<Circuit>{{QUuid::createUuid(), QStringLiteral("Départ 1"), 16},
                                {QUuid::createUuid(), QStringLiteral("Départ 2"), 16}};
    for (int bay = 0; bay < 3; ++bay)
        for (int u = 1; u <= 42; ++u)
            for (bool rear : {false, true}) {
                Device d;
                d.spec = bench::benchSpec(u % 40);
                d.spec.units = 1;
                d.name = d.spec.model + QStringLiteral(" #%1").arg(r.devices.size() + 1);
                d.bay = bay;
                d.u = u;
                d.rear = rear;
                d.circuitID = (*r.circuits)[u % 2].id;
                r.devices.append(d);
            }
    for (qsizetype i = 0; i + 1 < r.devices.size(); i += 2)
        r.cables.append(
            link({r.devices[i].id, QStringLiteral("1.0")}, {r.devices[i + 1].id, QStringLiteral("0.0")}));
    addUps(r, 22);
    return r;
}

// 400 consumers from 20 W to 515 W, with repeated names and powers.
Rack consumersRack() {
    Rack r;
    r.units = 42;
    for (int i = 0; i < 400; ++i) {
        Device d;
        d.spec = bench::benchSpec(i % 40);
        d.name = QStringLiteral("Appareil %1").arg(i % 97);
        d.spec.powerW = 20 + (i * 37) % 496;
        r.devices.append(d);
    }
    return r;
}

} // namespace

static void AuditShowRack(benchmark::State& state) {
    const Rack r = showRack();
    for (auto _ : state)
        benchmark::DoNotOptimize(audit(r));
    state.counters["findings"] = double(audit(r).size());
    state.counters["devices"] = double(r.devices.size());
    state.counters["cables"] = double(r.cables.size());
}
BENCHMARK(AuditShowRack)->Unit(benchmark::kMicrosecond);

static void AuditPackedRack(benchmark::State& state) {
    const Rack r = packedRack();
    for (auto _ : state)
        benchmark::DoNotOptimize(audit(r));
    state.counters["findings"] = double(audit(r).size());
    state.counters["devices"] = double(r.devices.size());
    state.counters["cables"] = double(r.cables.size());
}
BENCHMARK(AuditPackedRack)->Unit(benchmark::kMicrosecond);

static void UpsStatusesPackedRack(benchmark::State& state) {
    const Rack r = packedRack();
    for (auto _ : state)
        benchmark::DoNotOptimize(upsStatuses(r));
}
BENCHMARK(UpsStatusesPackedRack)->Unit(benchmark::kMicrosecond);

static void Distribute400Consumers(benchmark::State& state) {
    const Rack start = consumersRack();
    for (auto _ : state) {
        Rack r = start;
        distribute(r);
        benchmark::DoNotOptimize(r);
    }
    state.counters["circuits"] = [&] {
        Rack r = start;
        distribute(r);
        return double(feeds(r).size());
    }();
}
BENCHMARK(Distribute400Consumers)->Unit(benchmark::kMicrosecond);

static void EstimatesLargeShow(benchmark::State& state) {
    const Project p = bench::largeShow();
    for (auto _ : state)
        benchmark::DoNotOptimize(estimates(p));
}
BENCHMARK(EstimatesLargeShow)->Unit(benchmark::kMicrosecond);

// Where the time of the check goes: the cable checks of the model, then the power module's own rules.
static void AuditParts(benchmark::State& state) {
    const Rack r = state.range(0) == 0 ? showRack() : packedRack();
    const int part = int(state.range(1));
    for (auto _ : state) {
        switch (part) {
        case 0:
            for (const Cable& c : r.cables)
                benchmark::DoNotOptimize(r.linkProblems(c));
            break;
        case 1:
            benchmark::DoNotOptimize(r.depthConflicts());
            break;
        case 2:
            benchmark::DoNotOptimize(thermalFindings(r));
            break;
        case 3:
            benchmark::DoNotOptimize(upsFindings(r));
            break;
        case 4:
            benchmark::DoNotOptimize(emptyUnits(r));
            break;
        }
    }
}
BENCHMARK(AuditParts)
    ->ArgNames({"packed", "part"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMicrosecond);
