// The synoptic: the layout of a 400-device rack cabled automatically (with Graphviz's dot laying
// out the same graph for comparison), one step of a box drag with its repaint on a 200-device
// synoptic, the synoptic's PDF and PNG, and the clicks, drops, zoom and scroll steps of the whole
// project window showing the tab (the Window* figures, offscreen and under xcb).

#include "app/document.h"
#include "cabling/autocable.h"
#include "cabling/linkcanvas.h"
#include "cabling/linkdiagram.h"
#include "cabling/linksview.h"
#include "catalogue_rack.h"
#include "editor/editorview.h"
#include "export/synoptiqueexport.h"
#include "library/catalogue.h"
#include "shell/documentcontroller.h"
#include "shell/documentwindow.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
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
// layout, and the repaint of the part of the canvas a window shows (1600 × 1000 points) as the
// canvas does it: the still layer comes from the picture made at the drag's first step, which the
// first-step variant (argument 1) makes inside the step, whole.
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
    QImage still(window.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    const auto drawStill = [&](const LinkLayout& l) {
        still.fill(Qt::black);
        QPainter p(&still);
        p.setClipRect(still.rect());
        Diagram::paint(p, d, {}, l, DrawStyle::dark(), Diagram::Layer::still({dragged}));
    };
    if (!firstStep) drawStill(first);
    int step = 0;
    for (auto _ : state) {
        const LinkLayout base = LinkLayout::make(d.rack, std::nullopt, d.signalSet, {}, rows, false);
        const Diagram::BoxDrag drag = Diagram::dragBoxes(d, base, dragged, QPointF(3 * (step % 50), 2 * (step % 40)));
        ++step;
        if (firstStep) drawStill(base);
        LinkDiagramState s;
        s.deviceDrag = drag.corners;
        s.guideX = drag.guideX;
        s.guideY = drag.guideY;
        const LinkLayout moving = LinkLayout::make(d.rack, std::nullopt, d.signalSet, s.deviceDrag, rows, false);
        QPainter p(&image);
        p.drawImage(0, 0, still);
        p.setClipRect(image.rect());
        Diagram::paint(p, d, s, moving, DrawStyle::dark(), Diagram::Layer::live({dragged}));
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

// The PNG of 200 devices at two pixels a point as the export makes it: painted and encoded in bands
// on several threads (wall time).
static void SynoptiquePng200(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray png = Export::synoptiqueImageData(rack200());
        benchmark::DoNotOptimize(png.size());
        state.counters["bytes"] = double(png.size());
    }
    const Export::SynoptiquePng job(rack200());
    state.counters["pixels"] = double(job.pixels().width()) * job.pixels().height();
    state.counters["bands"] = job.bands();
}
BENCHMARK(SynoptiquePng200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// "Synoptique dans le presse-papiers" of 200 devices. What the window's thread does: the job made
// (settings read, diagram laid out) before the worker runs; then the worker's wall time, which the
// progress window waits for: the PNG with the whole picture kept beside it. The window once waited
// for SynoptiqueCopyOnTheWindow200: the PNG, then its pixels decoded from it (here past the readers'
// default allocation limit, which then refused them and left the clipboard without the image).
static void SynoptiqueCopyWindowThread200(benchmark::State& state) {
    for (auto _ : state) {
        const Export::SynoptiquePng job(rack200(), 2'000'000, true);
        benchmark::DoNotOptimize(job.bands());
    }
}
BENCHMARK(SynoptiqueCopyWindowThread200)->Unit(benchmark::kMillisecond)->Iterations(3);

static void SynoptiqueCopyWorker200(benchmark::State& state) {
    for (auto _ : state) {
        Export::SynoptiquePng job(rack200(), 2'000'000, true);
        const QByteArray png = job.run();
        const QImage picture = job.picture();
        benchmark::DoNotOptimize(picture.constBits());
        state.counters["bytes"] = double(png.size());
        state.counters["picture"] = picture.isNull() ? 0 : 1;
    }
}
BENCHMARK(SynoptiqueCopyWorker200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

static void SynoptiqueCopyOnTheWindow200(benchmark::State& state) {
    for (auto _ : state) {
        const QByteArray png = Export::synoptiqueImageData(rack200());
        QBuffer buffer;
        buffer.setData(png);
        QImageReader reader(&buffer, "png");
        reader.setAllocationLimit(0);
        const QImage picture = reader.read();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(SynoptiqueCopyOnTheWindow200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Its baseline on one core: the same picture painted whole, then encoded by Qt's PNG writer.
static void SynoptiquePngPaint200(benchmark::State& state) {
    for (auto _ : state) {
        const QImage image = Export::synoptiqueImage(rack200());
        benchmark::DoNotOptimize(image.constBits());
        state.counters["pixels"] = double(image.width()) * image.height();
    }
}
BENCHMARK(SynoptiquePngPaint200)->Unit(benchmark::kMillisecond)->Iterations(3);

static void SynoptiquePngEncode200(benchmark::State& state) {
    const QImage image = Export::synoptiqueImage(rack200());
    for (auto _ : state) {
        const QByteArray png = Export::synoptiquePNG(image);
        benchmark::DoNotOptimize(png.size());
        state.counters["bytes"] = double(png.size());
    }
}
BENCHMARK(SynoptiquePngEncode200)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// The canvas as the user waits for it: a 200-device synoptic in a 1600 × 1000 scroll area, each
// figure running from the change (an update, a pointer move) through the layout and the paint
// until the window's frame is done.
namespace {

class FrameCounter : public QObject {
public:
    int frames = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++frames;
        return false;
    }
};

struct CanvasWindow {
    QScrollArea scroll;
    LinkCanvas* canvas = new LinkCanvas;
    FrameCounter counter;
    QPointF grip; // the middle of a box in the window's part of the canvas

    CanvasWindow() {
        LinkDiagram d = LinkDiagram::readOnly(rack200());
        d.onDevicesMove = [](const QHash<QUuid, QPointF>&) {};
        d.onSelect = [](const QUuid&) {};
        d.onMulti = [](const QSet<QUuid>&) {};
        canvas->setDiagram(d);
        scroll.setWidget(canvas);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.resize(1600 + scroll.verticalScrollBar()->sizeHint().width(),
                      1000 + scroll.horizontalScrollBar()->sizeHint().height());
        canvas->installEventFilter(&counter);
        scroll.show();
        const LinkLayout& l = canvas->layout();
        for (const QUuid& id : l.deviceOrder) {
            const QRectF f = l.frames.value(id);
            if (f.top() > 100 && f.left() > 300 && f.bottom() < 900 && f.right() < 1500) {
                grip = f.center();
                break;
            }
        }
        frame();
    }
    // Waits for the canvas's next paint.
    void frame() {
        const int before = counter.frames;
        for (int i = 0; i < 1000 && counter.frames == before; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    void mouse(QEvent::Type type, QPointF at) {
        const QPointF w = at * canvas->zoom();
        QMouseEvent event(type, w, canvas->mapToGlobal(w), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    }
};

} // namespace

// A full repaint of the window's part of the canvas, nothing changed.
static void CanvasRepaint200(benchmark::State& state) {
    CanvasWindow w;
    for (auto _ : state) {
        w.canvas->update();
        w.frame();
    }
}
BENCHMARK(CanvasRepaint200)->Unit(benchmark::kMillisecond);

// One step of a box drag in progress: the pointer moves, the boxes are laid out, the frame painted.
static void CanvasDragStep200(benchmark::State& state) {
    CanvasWindow w;
    w.mouse(QEvent::MouseButtonPress, w.grip);
    w.mouse(QEvent::MouseMove, w.grip + QPointF(20, 10));
    w.frame();
    int step = 0;
    for (auto _ : state) {
        ++step;
        w.mouse(QEvent::MouseMove, w.grip + QPointF(20 + 3 * (step % 50), 10 + 2 * (step % 40)));
        w.frame();
    }
    w.mouse(QEvent::MouseButtonRelease, w.grip);
}
BENCHMARK(CanvasDragStep200)->Unit(benchmark::kMillisecond);

// The first step of a box drag, from a canvas at rest: what the drag starts by costs the user too.
static void CanvasFirstDragStep200(benchmark::State& state) {
    CanvasWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        w.mouse(QEvent::MouseButtonPress, w.grip);
        state.ResumeTiming();
        w.mouse(QEvent::MouseMove, w.grip + QPointF(20, 10));
        w.frame();
        state.PauseTiming();
        w.mouse(QEvent::MouseButtonRelease, w.grip + QPointF(20, 10));
        w.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(CanvasFirstDragStep200)->Unit(benchmark::kMillisecond);

// Racks a file can hold but no show does, on the catalogue rack of 200 devices: 10 000 zones; six
// boxes placed at plus or minus 1e300; twelve zones of 1e308 sides.
namespace {

Rack hostileRack(int kind) {
    Rack r = rack200();
    if (kind == 3) {
        // Every zone around fifty boxes.
        QList<SynoptiqueZone> zones;
        for (int i = 0; i < 10000; ++i) {
            SynoptiqueZone z;
            z.name = QStringLiteral("Zone %1").arg(i);
            for (int k = 0; k < 50; ++k)
                z.deviceIDs.append(r.devices[(i + 7 * k) % r.devices.size()].id);
            zones.append(z);
        }
        r.zones = zones;
    } else if (kind == 0) {
        QList<SynoptiqueZone> zones;
        for (int i = 0; i < 10000; ++i) {
            SynoptiqueZone z;
            z.name = QStringLiteral("Zone %1").arg(i);
            z.x = 20.0 * (i % 100);
            z.y = 20.0 * (i / 100);
            z.w = 300;
            z.h = 200;
            if (i % 3 == 0) z.deviceIDs = {r.devices[i % r.devices.size()].id};
            zones.append(z);
        }
        r.zones = zones;
    } else if (kind == 1) {
        QMap<QUuid, Point> places;
        const double xs[] = {1e300, -1e300, 1e300, -1e300, 0, 1e300};
        const double ys[] = {1e300, 1e300, -1e300, -1e300, 1e300, 0};
        for (int i = 0; i < 6; ++i)
            places.insert(r.devices[i].id, Point{xs[i], ys[i]});
        r.nodePos = places;
    } else {
        QList<SynoptiqueZone> zones;
        for (int i = 0; i < 12; ++i) {
            SynoptiqueZone z;
            z.name = QStringLiteral("Immense %1").arg(i);
            z.x = i % 2 ? -1e308 : 0;
            z.y = 0;
            z.w = 1e308;
            z.h = 1e308;
            z.border = SynoptiqueZone::Border(i % 3);
            zones.append(z);
        }
        r.zones = zones;
    }
    return r;
}

const char* hostileName(int kind) {
    const char* names[] = {"10000 zones", "boxes at 1e300", "zones of 1e308", "10000 zones around 50 boxes"};
    return names[std::clamp(kind, 0, 3)];
}

} // namespace

// Choosing the synoptic tab on such a rack: the view made, laid out and painted in a 1600 × 1000
// window until its canvas's first frame is done.
static void SynoptiqueTabHostile(benchmark::State& state) {
    const Rack rack = hostileRack(int(state.range(0)));
    for (auto _ : state) {
        LinksView view(rack, std::nullopt, [](const std::optional<QUuid>&) {},
                       [](const QString&, std::function<void(Rack&)>) {}, 1.0);
        view.resize(1600, 1000);
        FrameCounter counter;
        view.canvas()->installEventFilter(&counter);
        view.show();
        for (int i = 0; i < 1000 && counter.frames == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        benchmark::DoNotOptimize(counter.frames);
    }
    state.SetLabel(hostileName(int(state.range(0))));
}
BENCHMARK(SynoptiqueTabHostile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

static void SynoptiquePngHostile(benchmark::State& state) {
    const Rack rack = hostileRack(int(state.range(0)));
    for (auto _ : state) {
        const QByteArray png = Export::synoptiqueImageData(rack);
        benchmark::DoNotOptimize(png.size());
        state.counters["bytes"] = double(png.size());
    }
    state.SetLabel(hostileName(int(state.range(0))));
}
BENCHMARK(SynoptiquePngHostile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// A click that selects another box: the host gives the canvas its new diagram, and the whole
// window's part of the canvas is drawn again (the cables fade but those of the selected box).
static void CanvasSelect200(benchmark::State& state) {
    CanvasWindow w;
    LinkDiagram d = w.canvas->diagram();
    const QList<QUuid> ids = w.canvas->layout().deviceOrder;
    int n = 0;
    for (auto _ : state) {
        d.selection = ids.at(n++ % std::min<qsizetype>(ids.size(), 20));
        w.canvas->setDiagram(d);
        w.frame();
    }
}
BENCHMARK(CanvasSelect200)->Unit(benchmark::kMillisecond);

// The synoptic as the user meets it: the whole project window at 1 920 × 1 200 with the
// "Synoptique" tab shown, on the 200-device show (740 cables). Each figure runs from the input
// event, sent to the window as the platform sends it, to the end of the frames it causes: the
// window's repaint flushed and nothing left queued. Run it offscreen, and under an X server with
// QT_QPA_PLATFORM=xcb (xvfb-run -s "-screen 0 1920x1200x24"). The repaint of the canvas with
// nothing changed is the floor beside them.
namespace {

class WindowFrames : public QObject {
public:
    int frames = 0;       // the window's repaints, done and flushed
    int canvasPaints = 0; // the canvas's paint events
    QObject* canvas = nullptr;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == canvas && event->type() == QEvent::Paint) ++canvasPaints;
        if (watched != canvas && event->type() == QEvent::UpdateRequest) {
            // The window paints and flushes while it handles this event: done here, it is over.
            watched->removeEventFilter(this);
            watched->event(event);
            watched->installEventFilter(this);
            ++frames;
            return true;
        }
        return false;
    }
};

struct EditorWindow {
    DocumentController controller;
    DocumentWindow* window = nullptr;
    EditorView* editor = nullptr;
    LinksView* links = nullptr;
    LinkCanvas* canvas = nullptr;
    WindowFrames watch;
    double worst = 0; // the slowest interaction timed, in milliseconds

    EditorWindow() {
        Project project;
        project.racks = {rack200()};
        window = new DocumentWindow(&controller, new RackDocument(project), QString(), QStringLiteral("Banc"));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        editor = window->editor();
        window->resize(1920, 1200);
        window->show();
        editor->controller()->setTab(Tab::links);
        links = editor->linksView();
        canvas = links->canvas();
        watch.canvas = canvas;
        window->installEventFilter(&watch);
        canvas->installEventFilter(&watch);
        // The window at rest: shown, laid out, painted, what it queued done.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        settle();
    }
    ~EditorWindow() {
        window->removeEventFilter(&watch);
        delete window;
    }
    // Until the canvas has been painted in a finished frame, then until nothing is left queued.
    void settle(int paintsBefore = -1) {
        QElapsedTimer t;
        t.start();
        if (paintsBefore >= 0)
            while (watch.canvasPaints == paintsBefore && t.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
        for (int i = 0; i < 100 && dispatcher->processEvents(QEventLoop::AllEvents); ++i) {
        }
    }
    // Until the canvas has prepared, at rest, what a click or a scroll step will want.
    void rest() {
        settle();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 3 * LinkCanvas::restDelay() || (canvas->drawsAhead() && t.elapsed() < 10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        settle();
    }
    QWindow* handle() const { return window->windowHandle(); }
    QPointF inWindow(QPointF canvasPoint) const {
        return QPointF(canvas->mapTo(window, canvas->toWidget(canvasPoint)));
    }
    void mouse(QEvent::Type type, QPointF canvasPoint) {
        const QPointF at = inWindow(canvasPoint);
        QMouseEvent event(type, at, at, window->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle(), &event);
    }
    void click(QPointF canvasPoint) {
        mouse(QEvent::MouseButtonPress, canvasPoint);
        mouse(QEvent::MouseButtonRelease, canvasPoint);
    }
    void clickWidget(QWidget* w) {
        const QPointF at = QPointF(w->mapTo(window, w->rect().center()));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(handle(), &event);
        }
    }
    // A notch of the wheel over the middle of the canvas's viewport, where the window sends it.
    void wheel(int notches) {
        QWidget* viewport = links->scrollArea()->viewport();
        const QPointF at = QPointF(viewport->rect().center());
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    }
    // The middles of boxes wholly on screen, in canvas points.
    QList<QUuid> boxesOnScreen() const {
        const QRect shown = canvas->visibleRegion().boundingRect();
        QList<QUuid> out;
        for (const QUuid& id : canvas->layout().deviceOrder) {
            const QRectF f = canvas->layout().frames.value(id);
            if (QRectF(shown).contains(QRectF(f.topLeft() * canvas->zoom(), f.size() * canvas->zoom()).adjusted(-10, -10, 10, 10)))
                out.append(id);
        }
        return out;
    }
    QPointF middle(const QUuid& id) const { return canvas->layout().frames.value(id).center(); }
    // A click on a box selects it, a click on the selected box clears the selection.
    void select(const std::optional<QUuid>& id) {
        const std::optional<QUuid> now = canvas->diagram().selection;
        if (now == id) return;
        const int before = watch.canvasPaints;
        click(middle(id ? *id : *now));
        settle(before);
    }
};

// Times one interaction: `act` sends its input events, the clock stops once its frames are done.
template <typename Act>
void timeFrame(benchmark::State& state, EditorWindow& w, Act act) {
    const int before = w.watch.canvasPaints;
    QElapsedTimer t;
    t.start();
    act();
    w.settle(before);
    w.worst = std::max(w.worst, t.nsecsElapsed() / 1e6);
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
}

void describe(benchmark::State& state, const EditorWindow& w) {
    state.counters["devices"] = double(w.canvas->diagram().rack.devices.size());
    state.counters["cables"] = double(w.canvas->diagram().rack.cables.size());
    state.counters["worst_ms"] = w.worst;
    state.SetLabel(QGuiApplication::platformName().toStdString());
}

} // namespace

// The canvas repainted with nothing changed: the floor of every figure below.
static void WindowRepaint200(benchmark::State& state) {
    EditorWindow w;
    for (auto _ : state)
        timeFrame(state, w, [&] { w.canvas->update(); });
    describe(state, w);
}
BENCHMARK(WindowRepaint200)->UseManualTime()->Unit(benchmark::kMillisecond);

// The drop at the end of a box drag: the release, the move made in the project, the frame.
static void WindowDrop200(benchmark::State& state) {
    EditorWindow w;
    const QUuid box = w.boxesOnScreen().value(3);
    int n = 0;
    for (auto _ : state) {
        const QPointF grip = w.middle(box);
        const QPointF to = grip + QPointF(n++ % 2 ? -40 : 40, 0);
        const int before = w.watch.canvasPaints;
        w.mouse(QEvent::MouseButtonPress, grip);
        w.mouse(QEvent::MouseMove, grip + (to - grip) / 2);
        w.mouse(QEvent::MouseMove, to);
        w.settle(before);
        timeFrame(state, w, [&] { w.mouse(QEvent::MouseButtonRelease, to); });
    }
    describe(state, w);
}
BENCHMARK(WindowDrop200)->UseManualTime()->Unit(benchmark::kMillisecond);

// A click on a box: 0 with nothing selected before, 1 with another box selected; and a click on
// the selected box, which clears the selection (2).
static void WindowSelect200(benchmark::State& state) {
    EditorWindow w;
    const QList<QUuid> boxes = w.boxesOnScreen();
    const QUuid a = boxes.value(2), b = boxes.value(5);
    const int kind = int(state.range(0));
    int n = 0;
    for (auto _ : state) {
        const QUuid target = kind == 1 && n++ % 2 ? b : a;
        if (kind == 0) w.select(std::nullopt);
        if (kind == 1) w.select(target == a ? b : a);
        if (kind == 2) w.select(a);
        timeFrame(state, w, [&] { w.click(w.middle(target)); });
    }
    describe(state, w);
    state.SetLabel(std::string(kind == 0 ? "first selection" : kind == 1 ? "another box" : "cleared") + ", " +
                   QGuiApplication::platformName().toStdString());
}
BENCHMARK(WindowSelect200)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// One step of the zoom buttons, in and out in turn.
static void WindowZoomStep200(benchmark::State& state) {
    EditorWindow w;
    auto* in = w.window->findChild<QToolButton*>(QStringLiteral("zoomIn"));
    auto* out = w.window->findChild<QToolButton*>(QStringLiteral("zoomOut"));
    if (!in || !out) {
        state.SkipWithError("no zoom buttons");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        timeFrame(state, w, [&] { w.clickWidget(n++ % 2 ? out : in); });
        // The sharp picture once the zoom rests, outside the figure.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2 * LinkCanvas::sharpDelay() + LinkCanvas::restDelay())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        w.settle();
    }
    describe(state, w);
}
BENCHMARK(WindowZoomStep200)->UseManualTime()->Unit(benchmark::kMillisecond);

// A click on a free port of the selected box starts a click wiring (0); a second click on it
// gives it up (1). Clicked as a user does, after a pause once the canvas rests (second argument
// 1), at once after the previous click (0), or started at once after a click that selects its
// box on a canvas at rest with nothing selected (2).
static void WindowPendingPort200(benchmark::State& state) {
    EditorWindow w;
    // A box on screen with a free port the filter shows.
    const Rack& rack = w.canvas->diagram().rack;
    QUuid box;
    for (const QUuid& id : w.boxesOnScreen()) {
        for (const Port& p : rack.device(id)->spec.allPorts())
            if (w.canvas->diagram().signalSet.contains(p.signal) && !rack.cableAt(PortRef{id, p.id})) box = id;
        if (!box.isNull()) break;
    }
    w.select(box);
    std::optional<PortRef> free;
    for (const PortRef& ref : w.canvas->layout().portOrder)
        if (ref.device == box && !w.canvas->diagram().rack.cableAt(ref)) {
            free = ref;
            break;
        }
    if (!free) {
        state.SkipWithError("no free port on screen");
        return;
    }
    const QPointF dot = w.canvas->layout().ports.value(*free);
    const QRectF row = Diagram::portRowRect(dot, w.canvas->layout().frames.value(box));
    const QPointF at = row.center();
    const bool cancel = state.range(0) != 0;
    const bool pause = state.range(1) == 1;
    const bool afterSelecting = state.range(1) == 2;
    for (auto _ : state) {
        // Started and given up in turn; one of the two timed.
        for (int k = 0; k < 2; ++k) {
            if (k == int(cancel)) {
                if (pause) w.rest();
                if (afterSelecting) {
                    w.select(std::nullopt);
                    w.rest();
                    w.select(box);
                }
                timeFrame(state, w, [&] { w.click(at); });
            } else {
                const int before = w.watch.canvasPaints;
                w.click(at);
                w.settle(before);
            }
        }
        if (!w.canvas->diagram().selection) w.select(box);
    }
    describe(state, w);
    state.SetLabel(std::string(cancel ? "cancelled" : "started") +
                   (pause ? " after a pause" : afterSelecting ? " at once after selecting its box" : " at once") + ", " +
                   QGuiApplication::platformName().toStdString());
}
BENCHMARK(WindowPendingPort200)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One notch of the wheel over the canvas, from a canvas at rest (0), and each notch of a scroll
// that goes on without a pause, from the middle of the canvas once it rests there: six notches
// down then six up (1), and twenty-four down then twenty-four up (2), beyond what rest prepares.
static void WindowScrollStep200(benchmark::State& state) {
    EditorWindow w;
    w.links->scrollArea()->verticalScrollBar()->setValue(w.links->scrollArea()->verticalScrollBar()->maximum() / 2);
    w.rest();
    const bool goesOn = state.range(0) != 0;
    int n = 0;
    for (auto _ : state) {
        if (!goesOn) w.rest();
        const int run = state.range(0) == 2 ? 24 : 6;
        timeFrame(state, w, [&] { w.wheel(goesOn ? (n++ / run % 2 ? 1 : -1) : (n++ % 2 ? 1 : -1)); });
    }
    describe(state, w);
    state.SetLabel(std::string(!goesOn ? "from rest" : state.range(0) == 2 ? "a long scroll going on" : "a scroll going on") +
                   ", " + QGuiApplication::platformName().toStdString());
}
BENCHMARK(WindowScrollStep200)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
