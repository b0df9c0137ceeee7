// Start-up time, from the start of the process to the first painted project window, against a bare
// Qt Widgets window built and measured the same way, on two platforms: "offscreen", and X ("xcb"),
// with how long each loop stays deaf after it and the memory each holds; and the same with the
// large show opened, on X; and how long the window stays deaf once the pointer comes over its 3D tab.
// Without an X server the program runs itself again under xvfb-run, so that one run measures both.
// Each platform reports the medians of both programs and their ratio.

#include <QByteArray>
#include <QDir>
#include <QProcess>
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

struct Start {
    double ms = -1;    // from spawning the program to its mark; negative on failure
    double stall = -1; // the longest wait of its loop in the watch after the mark
    double rss = -1;   // its resident MB at the end of the watch
};

// One start of `program` (with `file` to open when given).
Start start(const char* program, const QByteArray& file = {}) {
    Start result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv{const_cast<char*>(program)};
    if (!file.isEmpty()) argv.push_back(const_cast<char*>(file.constData()));
    argv.push_back(nullptr);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char byte = 0;
    if (spawned == 0 && ::read(pipeEnds[0], &byte, 1) == 1) {
        result.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        // Then the watch's line, up to the end of the process.
        QByteArray rest;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) rest.append(buffer, n);
        const QList<QByteArray> figures = rest.trimmed().split(' ');
        if (figures.size() == 2) {
            result.stall = figures[0].toDouble();
            result.rss = figures[1].toDouble();
        }
    }
    ::close(pipeEnds[0]);
    if (spawned == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return result;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The large show's project file, written once by the editor's start-up program.
const QByteArray& largeShowFile() {
    static QTemporaryDir dir;
    static QByteArray path;
    if (path.isEmpty() && dir.isValid()) {
        const QByteArray file = QDir(dir.path()).filePath(QStringLiteral("Grand spectacle.zlrack")).toLocal8Bit();
        QProcess writer;
        writer.start(QString::fromLocal8Bit(ZR_STARTUP_APP), {QStringLiteral("--write-large-show"), QString::fromLocal8Bit(file)});
        if (writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0)
            path = file;
    }
    return path;
}

// Both programs in turn, so that the machine's state weighs on both alike, on the platform named by
// the benchmark's argument; the editor opens the large show when `largeShow` is set. The time
// reported is the editor's; the counters give both medians, both minimums and the ratio of the
// medians, and the medians of the watch after the mark: the longest wait of each loop (what a click
// made just after the window appeared would wait) and each one's resident memory.
void startup(benchmark::State& state, const char* platform, bool largeShow) {
    qputenv("QT_QPA_PLATFORM", platform);
    const QByteArray file = largeShow ? largeShowFile() : QByteArray();
    if (largeShow && file.isEmpty()) {
        state.SkipWithError("the large show's file could not be written");
        return;
    }
    std::vector<double> app, bare, appStall, bareStall, appRss, bareRss;
    for (auto _ : state) {
        const Start a = start(ZR_STARTUP_APP, file);
        const Start b = start(ZR_STARTUP_BARE);
        if (a.ms < 0 || b.ms < 0) {
            state.SkipWithError("a start-up program did not report its first paint");
            return;
        }
        state.SetIterationTime(a.ms / 1000.0);
        app.push_back(a.ms);
        bare.push_back(b.ms);
        appStall.push_back(a.stall);
        bareStall.push_back(b.stall);
        appRss.push_back(a.rss);
        bareRss.push_back(b.rss);
    }
    const double medianApp = median(app), medianBare = median(bare);
    state.counters["editor_median_ms"] = medianApp;
    state.counters["bare_qt_median_ms"] = medianBare;
    state.counters["editor_min_ms"] = *std::min_element(app.begin(), app.end());
    state.counters["bare_qt_min_ms"] = *std::min_element(bare.begin(), bare.end());
    state.counters["ratio_of_medians"] = medianApp / medianBare;
    state.counters["editor_stall_ms"] = median(appStall);
    state.counters["bare_qt_stall_ms"] = median(bareStall);
    state.counters["editor_rss_mb"] = median(appRss);
    state.counters["bare_qt_rss_mb"] = median(bareRss);
}

void BM_StartupVersusBareQt(benchmark::State& state, const char* platform) {
    startup(state, platform, false);
}
BENCHMARK_CAPTURE(BM_StartupVersusBareQt, offscreen, "offscreen")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK_CAPTURE(BM_StartupVersusBareQt, xcb, "xcb")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The pointer coming over the 3D tab's button just after the large show's window appeared: how long
// the loop stays deaf in the 3 s after it (the tab's module made ready meanwhile), against the bare
// window's loop watched as long.
void BM_Hover3DVersusBareQt(benchmark::State& state, const char* platform) {
    qputenv("ZR_STARTUP_HOVER_3D", "1");
    startup(state, platform, true);
    qunsetenv("ZR_STARTUP_HOVER_3D");
}
BENCHMARK_CAPTURE(BM_Hover3DVersusBareQt, xcb, "xcb")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The large show (16 racks, about 600 devices), the 3D tab never opened.
void BM_LargeShowVersusBareQt(benchmark::State& state, const char* platform) {
    startup(state, platform, true);
}
BENCHMARK_CAPTURE(BM_LargeShowVersusBareQt, xcb, "xcb")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
