// Start-up time, from the start of the process to the first painted project window (offscreen),
// against a bare Qt Widgets window built and measured the same way.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Milliseconds from spawning `program` to its byte on standard output; negative on failure.
double timeToFirstPaint(const char* program) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    double ms = -1;
    char byte = 0;
    if (spawned == 0 && ::read(pipeEnds[0], &byte, 1) == 1)
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ::close(pipeEnds[0]);
    if (spawned == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return ms;
}

// Both programs in turn, so that the machine's state weighs on both alike. The time reported is the
// editor's; the counters give both means and their ratio.
void BM_StartupVersusBareQt(benchmark::State& state) {
    double app = 0, bare = 0;
    int runs = 0;
    for (auto _ : state) {
        const double a = timeToFirstPaint(ZR_STARTUP_APP);
        const double b = timeToFirstPaint(ZR_STARTUP_BARE);
        if (a < 0 || b < 0) {
            state.SkipWithError("a start-up program did not report its first paint");
            return;
        }
        state.SetIterationTime(a / 1000.0);
        app += a;
        bare += b;
        ++runs;
    }
    state.counters["editor_ms"] = app / runs;
    state.counters["bare_qt_ms"] = bare / runs;
    state.counters["ratio"] = app / bare;
}
BENCHMARK(BM_StartupVersusBareQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    // Headless, and away from the user's settings and files.
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
