// The photo bank's bulk work and the editor's cut-out: a folder of 300 photos 1600 pixels wide
// imported by name (goal: 10 s at most), the zip export and import of that bank (export: 3 s at
// most), and the editor's cut-out of a 1600 × 900 photo with the longest pause of the main thread
// while it runs (the work is on a thread of its own).

#include "library/catalogue.h"
#include "photos/photoeditor.h"
#include "photos/photostore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace zr;

namespace {

// A product shot with a gradient and some grain, so that its PNG is not trivially small.
QImage productShot(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QLinearGradient face(0, 0, width, height);
    face.setColorAt(0, QColor(40, 40, 48));
    face.setColorAt(1, QColor(110, 115, 125));
    p.fillRect(width / 10, height / 5, width * 8 / 10, height * 3 / 5, face);
    p.end();
    QRandomGenerator grain(7);
    for (int y = 0; y < height; y += 3) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; x += 5) {
            const int d = int(grain.bounded(12)) - 6;
            const QColor c = QColor::fromRgb(row[x]);
            row[x] = qRgb(std::clamp(c.red() + d, 0, 255), std::clamp(c.green() + d, 0, 255),
                          std::clamp(c.blue() + d, 0, 255));
        }
    }
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 300 photos named after 150 built-in models, front and rear, made once.
struct IncomingFolder {
    QTemporaryDir dir;
    QList<DeviceSpec> models = BuiltinLibrary::all();
    qint64 bytes = 0;
    IncomingFolder() {
        const QByteArray front = png(productShot(1600, 500));
        const QByteArray rear = png(productShot(1600, 480));
        for (int i = 0; i < 150; ++i) {
            const DeviceSpec& s = models.at(i);
            for (const bool isRear : {false, true}) {
                QFile f(QDir(dir.path()).filePath(s.brand + QLatin1Char(' ') + s.model +
                                                  (isRear ? QStringLiteral(" arriere.png") : QStringLiteral(".png"))));
                if (f.open(QIODevice::WriteOnly)) bytes += f.write(isRear ? rear : front);
            }
        }
    }
    static IncomingFolder& shared() {
        static IncomingFolder folder;
        return folder;
    }
};

} // namespace

static void ImportFolderOf300Photos(benchmark::State& state) {
    IncomingFolder& in = IncomingFolder::shared();
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir bank;
        PhotoStore store(QDir(bank.path()).filePath(QStringLiteral("Photos")), QDir(bank.path()).filePath(QStringLiteral("None")));
        state.ResumeTiming();
        done = store.importImages(in.dir.path(), in.models).done;
    }
    state.counters["photos"] = done;
    state.counters["MB"] = double(in.bytes) / 1e6;
}
BENCHMARK(ImportFolderOf300Photos)->Unit(benchmark::kMillisecond)->Iterations(2);

static void ZipExportAndImportOf300Photos(benchmark::State& state) {
    IncomingFolder& in = IncomingFolder::shared();
    QTemporaryDir bank;
    PhotoStore store(QDir(bank.path()).filePath(QStringLiteral("Photos")), QDir(bank.path()).filePath(QStringLiteral("None")));
    store.importImages(in.dir.path(), in.models);
    const QString zip = QDir(bank.path()).filePath(QStringLiteral("photos.zip"));
    const bool exporting = state.range(0) == 0;
    if (!exporting) store.exportArchive(zip);
    int added = 0;
    for (auto _ : state) {
        if (exporting) {
            benchmark::DoNotOptimize(store.exportArchive(zip));
        } else {
            state.PauseTiming();
            QTemporaryDir other;
            PhotoStore fresh(QDir(other.path()).filePath(QStringLiteral("Photos")), QDir(other.path()).filePath(QStringLiteral("None")));
            state.ResumeTiming();
            added = fresh.importArchive(zip, false).value_or(PhotoStore::ArchiveImport{}).added;
        }
    }
    state.SetLabel(exporting ? "export" : "import");
    state.counters["zipMB"] = double(QFileInfo(zip).size()) / 1e6;
    if (!exporting) state.counters["added"] = added;
}
BENCHMARK(ZipExportAndImportOf300Photos)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The editor's cut-out: the time until its result is in the history, and the longest gap between
// two turns of the main thread's event loop meanwhile (a 5 ms timer ticks there).
static void EditorCutOut1600x900(benchmark::State& state) {
    QTemporaryDir bank;
    PhotoStore store(QDir(bank.path()).filePath(QStringLiteral("Photos")), QDir(bank.path()).filePath(QStringLiteral("None")));
    DeviceSpec spec;
    spec.id = QStringLiteral("Marque|Modèle");
    const QImage photo = productShot(1600, 900);
    double longestGap = 0;
    for (auto _ : state) {
        PhotoEditorModel model(spec, PhotoStore::Side::front, store);
        model.openImage(photo);
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceTick.restart()));
        });
        QEventLoop loop;
        QObject::connect(&model, &PhotoEditorModel::cutoutFinished, &loop, &QEventLoop::quit);
        sinceTick.start();
        tick.start();
        model.autoCutout();
        loop.exec();
        tick.stop();
        if (model.history().size() != 2) state.SkipWithError("no subject found");
    }
    state.counters["mainThreadLongestGapMs"] = longestGap;
}
BENCHMARK(EditorCutOut1600x900)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
