// Start-up time, from the start of the process to the first painted project window, against a bare
// Qt Widgets window built and measured the same way, on two platforms: "offscreen", and X ("xcb").
// Without an X server the program runs itself again under xvfb-run, so that one run measures both.
// Each platform reports the medians of both programs and their ratio.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both programs in turn, so that the machine's state weighs on both alike, on the platform named by
// the benchmark's argument. The time reported is the editor's; the counters give both medians,
// both minimums and the ratio of the medians.
void BM_StartupVersusBareQt(benchmark::State& state, const char* platform) {
    qputenv("QT_QPA_PLATFORM", platform);
    std::vector<double> app, bare;
    for (auto _ : state) {
        const double a = timeToFirstPaint(ZR_STARTUP_APP);
        const double b = timeToFirstPaint(ZR_STARTUP_BARE);
        if (a < 0 || b < 0) {
            state.SkipWithError("a start-up program did not report its first paint");
            return;
        }
        state.SetIterationTime(a / 1000.0);
        app.push_back(a);
        bare.push_back(b);
    }
    const double medianApp = median(app), medianBare = median(bare);
    state.counters["editor_median_ms"] = medianApp;
    state.counters["bare_qt_median_ms"] = medianBare;
    state.counters["editor_min_ms"] = *std::min_element(app.begin(), app.end());
    state.counters["bare_qt_min_ms"] = *std::min_element(bare.begin(), bare.end());
    state.counters["ratio_of_medians"] = medianApp / medianBare;
}
BENCHMARK_CAPTURE(BM_StartupVersusBareQt, offscreen, "offscreen")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BM_StartupVersusBareQt, xcb, "xcb")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    // Without an X server: the same run again under xvfb-run, when there is one.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("ZR_STARTUP_UNDER_XVFB")) {
        qputenv("ZR_STARTUP_UNDER_XVFB", "1");
        std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                 const_cast<char*>("-s"), const_cast<char*>("-screen 0 1920x1080x24")};
        for (int i = 0; i < argc; ++i)
            again.push_back(argv[i]);
        again.push_back(nullptr);
        ::execvp("xvfb-run", again.data());
        // No xvfb-run: the X measure fails with its message, the offscreen one stands.
    }
    // Away from the user's settings and files.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
