// Saving a large show: encoding, the atomic write and the automatic copy (with its comparison to
// the newest copy and the pruning), as each save from the File menu does.

#include "app/archives.h"
#include "app/document.h"
#include "huge_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir* folder = nullptr;

int countCables(const zr::Project& p) {
    int n = 0;
    for (const zr::Rack& r : p.racks)
        n += int(r.cables.size());
    return n;
}

int countDevices(const zr::Project& p) {
    int n = 0;
    for (const zr::Rack& r : p.racks)
        n += int(r.devices.size());
    return n;
}

// Each save holds new bytes and comes long enough after the previous one to make a copy.
void BM_SaveLargeShowWithCopy(benchmark::State& state) {
    QSettings settings(folder->filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    zr::RackDocument document(zr::bench::largeShow());
    QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
    document.setWallClock([&] { return now; });
    const QString file = folder->filePath(QStringLiteral("Tournée.zlrack"));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.change(nullptr, QStringLiteral("Renommer"), [&](zr::Project& p) {
            p.racks.first().name = QStringLiteral("Régie %1").arg(++round);
        });
        now = now.addSecs(121);
        state.ResumeTiming();
        if (const auto error = document.save(file, settings))
            state.SkipWithError(error->toUtf8().constData());
    }
    state.counters["devices"] = countDevices(document.project());
    state.counters["cables"] = countCables(document.project());
    state.counters["file_kB"] = double(QFileInfo(file).size()) / 1000.0;
    state.counters["copies_kept"] = double(zr::Archives::list().size());
}
BENCHMARK(BM_SaveLargeShowWithCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A save whose bytes equal the newest copy: the copy is skipped after reading it back.
void BM_SaveLargeShowUnchanged(benchmark::State& state) {
    QSettings settings(folder->filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    zr::RackDocument document(zr::bench::largeShow());
    const QString file = folder->filePath(QStringLiteral("Inchangé.zlrack"));
    for (auto _ : state)
        if (const auto error = document.save(file, settings))
            state.SkipWithError(error->toUtf8().constData());
}
BENCHMARK(BM_SaveLargeShowUnchanged)->Unit(benchmark::kMillisecond);

// The share of the save that is not encoding: the atomic write and the automatic copy.
void BM_WriteAndCopyLargeShow(benchmark::State& state) {
    zr::Project project = zr::bench::largeShow();
    project.uid = QUuid::createUuid();
    QByteArray bytes = zr::RackDocument::encode(project).value();
    QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
    const QString file = folder->filePath(QStringLiteral("Écriture.zlrack"));
    qint64 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray mark = QByteArray::number(++round).rightJustified(12, ' ');
        bytes.replace(bytes.size() - 14, 12, mark); // new bytes, same length
        now = now.addSecs(121);
        state.ResumeTiming();
        if (zr::RackDocument::writeFile(bytes, file)) state.SkipWithError("write failed");
        zr::Archives::archive(bytes, *project.uid, QStringLiteral("Écriture"), 30, now);
    }
}
BENCHMARK(BM_WriteAndCopyLargeShow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EncodeLargeShow(benchmark::State& state) {
    const zr::Project project = zr::bench::largeShow();
    for (auto _ : state)
        benchmark::DoNotOptimize(zr::RackDocument::encode(project));
}
BENCHMARK(BM_EncodeLargeShow)->Unit(benchmark::kMillisecond);

// Opening the large show from its file, as File > Open reads it. Run under a limit on the address
// space (`ulimit -v 900000`) it also shows that opening needs no more memory than the file asks for.
void BM_OpenLargeShow(benchmark::State& state) {
    // ZR_LARGE_SHOW_FILE names where to leave the file, to open it in the program itself.
    const QString kept = qEnvironmentVariable("ZR_LARGE_SHOW_FILE");
    const QString file = kept.isEmpty() ? folder->filePath(QStringLiteral("Ouverture.zlrack")) : kept;
    if (zr::RackDocument::writeFile(zr::RackDocument::encode(zr::bench::largeShow()).value(), file)) {
        state.SkipWithError("write failed");
        return;
    }
    int racks = 0;
    for (auto _ : state) {
        const auto project = zr::RackDocument::read(file);
        if (!project) {
            state.SkipWithError(project.error().toUtf8().constData());
            return;
        }
        racks = int(project.value().racks.size());
    }
    state.counters["racks"] = racks;
    state.counters["file_kB"] = double(QFileInfo(file).size()) / 1000.0;
}
BENCHMARK(BM_OpenLargeShow)->Unit(benchmark::kMillisecond);

// Opening and saving projects of 10 000 to 100 000 devices, in both shapes (one rack holding them
// all, many racks of the large show's kind), beside the large show above: the cost per device shows
// whether something grows faster than the file.
void BM_OpenHugeProject(benchmark::State& state) {
    const auto shape = zr::bench::HugeShape(state.range(1));
    // ZR_HUGE_FOLDER names a folder where to leave the files, to open them in the program itself.
    const QString kept = qEnvironmentVariable("ZR_HUGE_FOLDER");
    const QString name = QStringLiteral("Géant-%1-%2.zlrack").arg(state.range(0)).arg(zr::bench::shapeName(shape));
    const QString file = kept.isEmpty() ? folder->filePath(name) : QDir(kept).filePath(name);
    if (zr::RackDocument::writeFile(
            zr::RackDocument::encode(zr::bench::hugeProject(int(state.range(0)), shape)).value(), file)) {
        state.SkipWithError("write failed");
        return;
    }
    int devices = 0;
    for (auto _ : state) {
        const auto project = zr::RackDocument::read(file);
        if (!project) {
            state.SkipWithError(project.error().toUtf8().constData());
            return;
        }
        devices = countDevices(project.value());
    }
    state.SetLabel(zr::bench::shapeName(shape));
    state.counters["devices"] = devices;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_OpenHugeProject)
    ->ArgsProduct({{10000, 30000, 100000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The save from the File menu, automatic copy included, after one change.
void BM_SaveHugeProject(benchmark::State& state) {
    const auto shape = zr::bench::HugeShape(state.range(1));
    QSettings settings(folder->filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    zr::RackDocument document(zr::bench::hugeProject(int(state.range(0)), shape));
    QDateTime now(QDate(2026, 3, 1), QTime(9, 0));
    document.setWallClock([&] { return now; });
    const QString file = folder->filePath(QStringLiteral("Géant.zlrack"));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.change(nullptr, QStringLiteral("Renommer"), [&](zr::Project& p) {
            p.racks.first().name = QStringLiteral("Régie %1").arg(++round);
        });
        now = now.addSecs(121);
        state.ResumeTiming();
        if (const auto error = document.save(file, settings))
            state.SkipWithError(error->toUtf8().constData());
    }
    state.SetLabel(zr::bench::shapeName(shape));
    state.counters["devices"] = countDevices(document.project());
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_SaveHugeProject)
    ->ArgsProduct({{10000, 30000, 100000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The automatic copies go to a temporary data folder, never the user's.
    QTemporaryDir home;
    folder = &home;
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
