// Painting the front elevation of a full three-bay rack into an image at screen scale; and the faces
// of the sixteen styles painted from scratch, as a rack of new models first shown paints them.

#include "elevation/frontface.h"
#include "elevation/rackdrawing.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace zr;

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "elevation_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* a = new QGuiApplication(argc, argv);
    return *a;
}

// 3 bays of 42 U, every unit holding a 1 U device of one of 16 models.
Rack fullRack() {
    Rack rack;
    rack.bays = 3;
    rack.units = 42;
    int n = 0;
    for (int bay = 0; bay < 3; ++bay) {
        for (int u = 1; u <= 42; ++u, ++n) {
            Device d;
            d.spec.id = QStringLiteral("Marque|Modèle %1").arg(n % 16);
            d.spec.brand = QStringLiteral("Marque");
            d.spec.model = QStringLiteral("Modèle %1").arg(n % 16);
            d.spec.face = FaceStyle(n % 16);
            d.spec.units = 1;
            d.spec.depthMM = 400;
            d.name = QStringLiteral("Appareil %1").arg(n);
            d.bay = bay;
            d.u = u;
            rack.devices.append(d);
        }
    }
    return rack;
}

// A photo per model: 1200 × 110 pixels, about the proportions of a 1 U front.
QImage photoFor(const DeviceSpec& spec) {
    QImage img(1200, 110, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromHsv(int(qHash(spec.id) % 360), 120, 160));
    QPainter p(&img);
    p.fillRect(QRect(40, 20, 300, 70), Qt::black);
    return img;
}

void paintOnce(const RackDrawing& drawing, QImage& target) {
    target.fill(Qt::transparent);
    QPainter p(&target);
    Elevation::paint(p, drawing, DrawStyle::dark());
}

void BM_FrontWithPhotos(benchmark::State& state) {
    app();
    int decoded = 0;
    FacePictures pictures(
        [&](const DeviceSpec& spec, PhotoStore::Side) {
            ++decoded;
            return photoFor(spec);
        },
        [] { return 1; });
    RackDrawing drawing;
    drawing.rack = fullRack();
    drawing.photos = &pictures;
    const QSizeF size = drawing.size();
    QImage target(size.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    paintOnce(drawing, target); // fills the caches
    const int before = decoded;
    for (auto _ : state)
        paintOnce(drawing, target);
    state.counters["lookups_after_first_paint"] = double(decoded - before);
    state.counters["resamplings"] = double(pictures.resamplings());
}
BENCHMARK(BM_FrontWithPhotos)->Unit(benchmark::kMillisecond);

void BM_FrontWithArtwork(benchmark::State& state) {
    app();
    FacePictures none([](const DeviceSpec&, PhotoStore::Side) { return QImage(); }, [] { return 1; });
    RackDrawing drawing;
    drawing.rack = fullRack();
    drawing.photos = &none;
    QImage target(drawing.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintOnce(drawing, target);
}
BENCHMARK(BM_FrontWithArtwork)->Unit(benchmark::kMillisecond);

void BM_RearWithArtwork(benchmark::State& state) {
    app();
    FacePictures none([](const DeviceSpec&, PhotoStore::Side) { return QImage(); }, [] { return 1; });
    RackDrawing drawing;
    drawing.rack = fullRack();
    for (Device& d : drawing.rack.devices)
        d.spec.ports = {PortGroup{Signal::sdi, PortDirection::input, 8, {}, {}},
                        PortGroup{Signal::ethernet, PortDirection::both, 2, {}, {}}};
    drawing.rearView = true;
    drawing.photos = &none;
    QImage target(drawing.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paintOnce(drawing, target);
}
BENCHMARK(BM_RearWithArtwork)->Unit(benchmark::kMillisecond);

// Each style's front at 2 U and the elevation's screen scale, painted from scratch into its own
// picture, as the face cache does for a model it has not kept yet. The baseline is the rack above
// drawn from kept faces.
void BM_FrontFacesFromScratch(benchmark::State& state) {
    app();
    const int units = 2;
    const QSize pixels(690, int(units * 44.45 * 1.55));
    QImage target(pixels, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int style = 0; style < 16; ++style) {
            DeviceSpec spec;
            spec.brand = QStringLiteral("Marque");
            spec.model = QStringLiteral("Modèle %1").arg(style);
            spec.face = FaceStyle(style);
            spec.units = units;
            target.fill(Qt::transparent);
            QPainter p(&target);
            FrontFace::paint(p, QRectF(QPointF(0, 0), QSizeF(pixels)), spec);
        }
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_FrontFacesFromScratch)->Unit(benchmark::kMillisecond);

} // namespace
