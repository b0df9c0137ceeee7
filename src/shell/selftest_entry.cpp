#include "shell/selftest_entry.h"

#include "selftest/dispatch.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace zr::SelfTest {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Silence {
    bool on = false;
    int savedError = -1;
    QtMessageHandler previous = nullptr;
};
Silence g_silence;

} // namespace

void silenceIfRequested(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (!match(arguments) || g_silence.on) return;
    // The modes print their results on standard output and nothing anywhere else: Qt's warnings and
    // those the system's libraries write themselves (fontconfig) are kept out of standard error.
    g_silence.on = true;
    g_silence.previous = qInstallMessageHandler(dropMessage);
    std::fflush(stderr);
    g_silence.savedError = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
}

void runIfRequested() {
    if (const std::optional<Request> request = match(QCoreApplication::arguments())) {
        const int status = run(*request);
        std::fflush(stdout);
        std::exit(status);
    }
    // The editor starts: its warnings go where they always go.
    if (!g_silence.on) return;
    if (g_silence.savedError >= 0) {
        ::dup2(g_silence.savedError, STDERR_FILENO);
        ::close(g_silence.savedError);
    }
    qInstallMessageHandler(g_silence.previous);
    g_silence = Silence{};
}

} // namespace zr::SelfTest
