// Opening project files: the time and the peak resident memory of RackDocument::read, for the large
// show and for files at the size limit whose bulk the reader ignores. The memory is the peak of
// the resident set during the read, less the resident set before it, per byte of file.

#include "app/document.h"
#include "large_show.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <string>

namespace {

QTemporaryDir* folder = nullptr;

// A line of /proc/self/status, in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size())) * 1024;
    return -1;
}

// Starts a new peak: the memory freed earlier goes back to the system, then the kernel sets the
// high-water mark back to the present resident set.
void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = folder->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

// Reads the file once per iteration; the counters give the file's size and the worst peak seen.
void readAndMeasure(benchmark::State& state, const QString& path, bool mustOpen) {
    const qint64 size = QFile(path).size();
    qint64 worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const qint64 before = statusBytes("VmRSS");
        state.ResumeTiming();
        {
            const zr::Result<zr::Project> project = zr::RackDocument::read(path);
            if (project.ok() != mustOpen) {
                state.SkipWithError(project.ok() ? "opened" : project.error().toUtf8().constData());
                break;
            }
            benchmark::DoNotOptimize(project);
        }
        state.PauseTiming();
        worst = std::max(worst, statusBytes("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["peak_MB"] = double(worst) / 1e6;
    state.counters["bytes_per_byte"] = size > 0 ? double(worst) / double(size) : 0.0;
}

void BM_ReadLargeShow(benchmark::State& state) {
    zr::Project project = zr::bench::largeShow();
    project.uid = QUuid::createUuid();
    const QString path = writeFile(QStringLiteral("grand.zlrack"), zr::RackDocument::encode(project).value());
    readAndMeasure(state, path, true);
}
BENCHMARK(BM_ReadLargeShow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_EncodeLargeShow(benchmark::State& state) {
    zr::Project project = zr::bench::largeShow();
    project.uid = QUuid::createUuid();
    for (auto _ : state)
        benchmark::DoNotOptimize(zr::RackDocument::encode(project));
}
BENCHMARK(BM_EncodeLargeShow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A legal project just under the limit whose bulk sits under keys the reader does not know.
QByteArray ignoredBulk(const char* item, qint64 limit) {
    QByteArray bytes = "{\"racks\":[],\"ignored\":[";
    const QByteArray piece(item);
    bytes.reserve(limit);
    while (bytes.size() + piece.size() + 8 < limit)
        bytes += piece;
    bytes += "0]}";
    return bytes;
}

constexpr qint64 kLimit = 64ll * 1024 * 1024;

void BM_ReadSmallNumbersAtTheLimit(benchmark::State& state) {
    const QString path = writeFile(QStringLiteral("nombres.zlrack"), ignoredBulk("0,", kLimit));
    readAndMeasure(state, path, true);
}
BENCHMARK(BM_ReadSmallNumbersAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadEmptyRecordsAtTheLimit(benchmark::State& state) {
    const QString path = writeFile(QStringLiteral("objets.zlrack"), ignoredBulk("{\"a\":0},", kLimit));
    readAndMeasure(state, path, true);
}
BENCHMARK(BM_ReadEmptyRecordsAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadNestedListsAtTheLimit(benchmark::State& state) {
    const QString path = writeFile(QStringLiteral("listes.zlrack"), ignoredBulk("[],", kLimit));
    readAndMeasure(state, path, true);
}
BENCHMARK(BM_ReadNestedListsAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseAFileOverTheLimit(benchmark::State& state) {
    const QString path = writeFile(QStringLiteral("trop.zlrack"), ignoredBulk("0,", kLimit + 4096));
    readAndMeasure(state, path, false);
}
BENCHMARK(BM_RefuseAFileOverTheLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
