/*
 * Times photo lookup, background removal, trimming, subject cut-out and PNG encoding on pictures
 * drawn in memory, so no image files have to be supplied. Each benchmark prepares its input before
 * its timing loop, which leaves setup out of the measured time. The photo operations work from one
 * shared product shot, while the PNG benchmark takes two arguments, the kind of picture and the
 * encoder, and reports output size next to time.
 */
#include "app/pngfile.h"
#include "photos/cutout.h"
#include "photos/imageops.h"
#include "photos/photostore.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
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
    // Declared before the store so that the folder outlives it.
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
    // Steps of 20 give photos to devices 0, 20, ... 180: 10 of the 200.
    for (int i = 0; i < 200; i += 20)
        store.set(photo, specs[i], PhotoStore::Side::front);
    // An untimed pass over the devices, with and without photos, keeps first-lookup costs out of
    // the loop.
    for (const DeviceSpec& s : specs)
        store.image(s, PhotoStore::Side::front);
    // One iteration is 200 lookups, so divide the reported time by 200 for a single one.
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
    // Removed once here, so the loop times trimming alone.
    const QImage image = *ImageOps::removeBackground(productShot(), 12);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageOps::trimTransparent(image));
}
BENCHMARK(TrimTransparent)->Unit(benchmark::kMillisecond);

static void SubjectCutOut(benchmark::State& state) {
    const QImage image = productShot();
    // The cutter is built anew in each iteration, so its construction counts in the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(GrabCutCutout().cut(image));
}
BENCHMARK(SubjectCutOut)->Unit(benchmark::kMillisecond);

namespace {

// Three kinds of 1600 × 900 pictures the program writes as PNG: a product photo with grain, a
// drawing of boxes and lines, photographic noise.
QImage pngSubject(int kind) {
    QImage image(1600, 900, QImage::Format_ARGB32);
    // The fixed seed repeats the same picture on each call, which keeps times and sizes comparable
    // between encoders.
    QRandomGenerator random(5);
    if (kind == 0) {
        image = productShot().scaled(1600, 900).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); y += 3) {
            // The cast relies on 32-bit pixels, hence the conversion to ARGB32 above.
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); x += 5) {
                // Ranges from -6 to 5 and is shared by the three channels; on white, 255 + 5 is
                // clamped back to 255.
                const int d = int(random.bounded(12)) - 6;
                row[x] = qRgb(std::clamp(qRed(row[x]) + d, 0, 255), std::clamp(qGreen(row[x]) + d, 0, 255),
                              std::clamp(qBlue(row[x]) + d, 0, 255));
            }
        }
    } else if (kind == 1) {
        image.fill(QColor(30, 30, 34));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 400; ++i) {
            p.setBrush(QColor::fromHsv(int(random.bounded(360)), 150, 200));
            const int x = int(random.bounded(1600));
            const int y = int(random.bounded(900));
            p.drawRoundedRect(x, y, 80, 30, 5, 5);
            p.drawLine(x + 6, y + 15, x + 70, y + 15); // a line of text stands for one
            p.drawEllipse(x + 60, y + 5, 8, 8);
        }
    } else {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // A diagonal gradient from 0 at the top left to (254 + 254) / 2 = 254 at the
                // bottom right.
                const int base = (x * 255 / 1600 + y * 255 / 900) / 2;
                const auto grain = [&] { return std::clamp(base + int(random.bounded(30)) - 15, 0, 255); };
                image.setPixel(x, y, qRgb(grain(), grain(), grain()));
            }
    }
    return image;
}

// Indexed by the kind given to pngSubject, so the order must follow its branches.
const char* const kPngSubjects[] = {"product photo", "drawing", "noise"};

QByteArray qtDefaultPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

} // namespace

// The program's PNG encoding against Qt's default level, which it used before: time, and the size
// of the file against the default's (goal: at most 1.3).
static void EncodePng1600x900(benchmark::State& state) {
    const QImage image = pngSubject(int(state.range(0)));
    const bool fast = state.range(1) == 1;
    QByteArray bytes;
    // The last encoding stays in bytes for the size counters below.
    for (auto _ : state)
        bytes = fast ? encodePng(image) : qtDefaultPng(image);
    state.SetLabel(std::string(kPngSubjects[state.range(0)]) + (fast ? ", encodePng" : ", Qt default (before)"));
    state.counters["KB"] = double(bytes.size()) / 1024;
    // Encodes once more outside the timed loop; the Qt runs serve as the reference, with a ratio
    // of 1.
    state.counters["sizeVsDefault"] = double(bytes.size()) / double(qtDefaultPng(image).size());
}
// Six runs: {1, 1}, for example, is the drawing through encodePng.
BENCHMARK(EncodePng1600x900)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);
