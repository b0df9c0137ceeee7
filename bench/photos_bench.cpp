#include "photos/cutout.h"
#include "photos/imageops.h"
#include "photos/photostore.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

// A 1600 × 1200 product shot: a dark box with a lighter front on a white background.
QImage productShot() {
    QImage image(1600, 1200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(200, 300, 1200, 600, QColor(40, 40, 45));
    p.fillRect(260, 360, 1080, 480, QColor(90, 95, 100));
    return image;
}

} // namespace

// An elevation asks for a photo per drawn device at every redraw: 200 devices, a few with photos.
static void CachedLookups(benchmark::State& state) {
    QTemporaryDir dir;
    PhotoStore store(QDir(dir.path()).filePath(QStringLiteral("Photos")),
                     QDir(dir.path()).filePath(QStringLiteral("Bundled")));
    QList<DeviceSpec> specs;
    for (int i = 0; i < 200; ++i) {
        DeviceSpec s;
        s.id = QStringLiteral("Marque|Modèle %1").arg(i);
        specs.append(s);
    }
    QImage photo(400, 100, QImage::Format_ARGB32);
    photo.fill(Qt::gray);
    for (int i = 0; i < 200; i += 20)
        store.set(photo, specs[i], PhotoStore::Side::front);
    for (const DeviceSpec& s : specs)
        store.image(s, PhotoStore::Side::front);
    for (auto _ : state)
        for (const DeviceSpec& s : specs)
            benchmark::DoNotOptimize(store.image(s, PhotoStore::Side::front));
}
BENCHMARK(CachedLookups)->Unit(benchmark::kMicrosecond);

static void RemoveBackground(benchmark::State& state) {
    const QImage image = productShot();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageOps::removeBackground(image, 12));
}
BENCHMARK(RemoveBackground)->Unit(benchmark::kMillisecond);

static void TrimTransparent(benchmark::State& state) {
    const QImage image = *ImageOps::removeBackground(productShot(), 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageOps::trimTransparent(image));
}
BENCHMARK(TrimTransparent)->Unit(benchmark::kMillisecond);

static void SubjectCutOut(benchmark::State& state) {
    const QImage image = productShot();
    for (auto _ : state)
        benchmark::DoNotOptimize(GrabCutCutout().cut(image));
}
BENCHMARK(SubjectCutOut)->Unit(benchmark::kMillisecond);
