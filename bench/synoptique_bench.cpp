// The synoptic: the layout of a 400-device rack cabled automatically (with Graphviz's dot laying
// out the same graph for comparison), one step of a box drag with its repaint on a 200-device
// synoptic, and the synoptic's PDF and PNG.

#include "cabling/autocable.h"
#include "cabling/linkdiagram.h"
#include "catalogue_rack.h"
#include "export/synoptiqueexport.h"
#include "library/catalogue.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

// The catalogue rack, cabled automatically.
Rack showRack(int bays) {
    Rack rack = bench::fullCatalogueRack(bays);
    autoCable(rack);
    return rack;
}

const Rack& rack400() {
    static const Rack r = showRack(8);
    return r;
}
const Rack& rack200() {
    static const Rack r = showRack(4);
    return r;
}

} // namespace

// One layout with the rows already known (what a drag step and every command compute).
static void LayoutFixedRows400(benchmark::State& state) {
    const Rack& rack = rack400();
    const int rows = LinkLayout::rowsOf(rack, SignalSet::exported());
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkLayout::make(rack, std::nullopt, SignalSet::exported(), {}, rows, false));
    state.counters["devices"] = double(rack.devices.size());
    state.counters["cables"] = double(rack.cables.size());
    state.counters["rows"] = rows;
}
BENCHMARK(LayoutFixedRows400)->Unit(benchmark::kMillisecond);

// The tab's layout with automatic rows: four layouts to choose, then the one shown.
static void LayoutAutomaticRows400(benchmark::State& state) {
    const Rack& rack = rack400();
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkLayout::make(rack, std::nullopt, SignalSet::exported(), {}, false));
}
BENCHMARK(LayoutAutomaticRows400)->Unit(benchmark::kMillisecond);

// Graphviz's dot on the same graph: one node per laid-out device, one edge per cable shown, left to
// right, as plain output (process start included, as a program calling it would pay).
static void GraphvizDot400(benchmark::State& state) {
    const Rack& rack = rack400();
    const LinkLayout l = LinkLayout::make(rack, std::nullopt, SignalSet::exported(), {}, 1, false);
    QByteArray dot = "digraph synoptique {\n rankdir=LR;\n node [shape=box,width=3.2,height=0.6];\n";
    QHash<QUuid, int> index;
    for (const QUuid& id : l.deviceOrder) {
        index.insert(id, int(index.size()));
        const QRectF f = l.frames.value(id);
        dot += QByteArray(" n") + QByteArray::number(index.value(id)) + " [height=" + QByteArray::number(f.height() / 72) +
               "];\n";
    }
    int edges = 0;
    for (const Cable& c : rack.cables)
        if (l.ports.contains(c.from) && l.ports.contains(c.to)) {
            dot += QByteArray(" n") + QByteArray::number(index.value(c.from.device)) + " -> n" +
                   QByteArray::number(index.value(c.to.device)) + ";\n";
            ++edges;
        }
    dot += "}\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("synoptique.dot"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(dot);
    file.close();
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("dot"), {QStringLiteral("-Tplain"), path});
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            state.SkipWithError("dot failed or is missing");
            break;
        }
        benchmark::DoNotOptimize(process.readAllStandardOutput().size());
    }
    state.counters["nodes"] = double(index.size());
    state.counters["edges"] = edges;
}
BENCHMARK(GraphvizDot400)->Unit(benchmark::kMillisecond)->Iterations(3);

// One step of a box drag on the 200-device synoptic: the base layout, the snapping, the moving
// layout, and the repaint of the part of the canvas a window shows (1600 × 1000 points), as the
// canvas does it: the still cables come from the picture made at the drag's first step, which
// the first-step variant (argument 1) makes inside the step.
static void DragStep200(benchmark::State& state) {
    const bool firstStep = state.range(0) != 0;
    LinkDiagram d = LinkDiagram::readOnly(rack200());
    d.onDevicesMove = [](const QHash<QUuid, QPointF>&) {};
    const int rows = LinkLayout::rowsOf(d.rack, d.signalSet);
    const LinkLayout first = LinkLayout::make(d.rack, std::nullopt, d.signalSet, {}, rows, false);
    // A box near the top left, in the window's part of the canvas.
    QUuid dragged = first.deviceOrder.first();
    for (const QUuid& id : first.deviceOrder)
        if (first.frames.value(id).top() > 100 && first.frames.value(id).left() > 300 &&
            first.frames.value(id).bottom() < 900) {
            dragged = id;
            break;
        }
    const QRectF window(0, 0, 1600, 1000);
    QImage image(window.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    std::optional<Diagram::CableLayer> layer;
    if (!firstStep) layer = Diagram::cableLayer(d, first, DrawStyle::dark(), window, 1, {dragged});
    int step = 0;
    for (auto _ : state) {
        const LinkLayout base = LinkLayout::make(d.rack, std::nullopt, d.signalSet, {}, rows, false);
        const Diagram::BoxDrag drag = Diagram::dragBoxes(d, base, dragged, QPointF(3 * (step % 50), 2 * (step % 40)));
        ++step;
        if (firstStep) layer = Diagram::cableLayer(d, base, DrawStyle::dark(), window, 1, {dragged});
        LinkDiagramState s;
        s.deviceDrag = drag.corners;
        s.guideX = drag.guideX;
        s.guideY = drag.guideY;
        const LinkLayout moving = LinkLayout::make(d.rack, std::nullopt, d.signalSet, s.deviceDrag, rows, false);
        image.fill(Qt::black);
        QPainter p(&image);
        p.setClipRect(image.rect());
        Diagram::paint(p, d, s, moving, DrawStyle::dark(), &*layer);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["devices"] = double(d.rack.devices.size());
    state.counters["cables"] = double(d.rack.cables.size());
}
BENCHMARK(DragStep200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void SynoptiquePdf200(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray pdf = Export::synoptiquePDF(rack200(), SynoptiqueFormat{});
        benchmark::DoNotOptimize(pdf.size());
        state.counters["bytes"] = double(pdf.size());
    }
}
BENCHMARK(SynoptiquePdf200)->Unit(benchmark::kMillisecond)->Iterations(3);

static void SynoptiquePng200(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray png = Export::synoptiqueImageData(rack200());
        benchmark::DoNotOptimize(png.size());
        state.counters["bytes"] = double(png.size());
    }
}
BENCHMARK(SynoptiquePng200)->Unit(benchmark::kMillisecond)->Iterations(3);


// The two halves of a drag step, apart.
static void DragLayouts200(benchmark::State& state) {
    LinkDiagram d = LinkDiagram::readOnly(rack200());
    d.onDevicesMove = [](const QHash<QUuid, QPointF>&) {};
    const int rows = LinkLayout::rowsOf(d.rack, d.signalSet);
    const LinkLayout first = LinkLayout::make(d.rack, std::nullopt, d.signalSet, {}, rows, false);
    const QUuid dragged = first.deviceOrder.at(first.deviceOrder.size() / 2);
    int step = 0;
    for (auto _ : state) {
        const LinkLayout base = LinkLayout::make(d.rack, std::nullopt, d.signalSet, {}, rows, false);
        const Diagram::BoxDrag drag = Diagram::dragBoxes(d, base, dragged, QPointF(3 * (step % 50), 2 * (step % 40)));
        ++step;
        benchmark::DoNotOptimize(LinkLayout::make(d.rack, std::nullopt, d.signalSet, drag.corners, rows, false));
    }
}
BENCHMARK(DragLayouts200)->Unit(benchmark::kMillisecond);

// A repaint of a window's part of the canvas without a drag (every cable stroked).
static void Repaint200(benchmark::State& state) {
    const LinkDiagram d = LinkDiagram::readOnly(rack200());
    const LinkLayout l = Diagram::layout(d);
    QImage image(QSize(1600, 1000), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        p.setClipRect(image.rect());
        Diagram::paint(p, d, {}, l, DrawStyle::dark());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(Repaint200)->Unit(benchmark::kMillisecond);
