#include "shell/selftest_entry.h"

#include "selftest/dispatch.h"
#include "selftest/harness.h"

#include <QCoreApplication>

#include <cerrno>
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

bool wantsOffscreen(const QStringList& arguments, bool display, bool waylandDisplay, bool platformSet) {
    return !display && !waylandDisplay && !platformSet && !arguments.contains(QStringLiteral("-platform"));
}

void prepareIfRequested(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (!match(arguments) || g_silence.on) return;
    if (wantsOffscreen(arguments, !qEnvironmentVariableIsEmpty("DISPLAY"),
                       !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"), !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    // What the mode has to say about a file it could not write still reaches the real standard error.
    setErrorSink([](const QByteArray& line) {
        std::fflush(stdout);
        const int fd = g_silence.savedError >= 0 ? g_silence.savedError : STDERR_FILENO;
        qsizetype done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
    });
}

void runIfRequested() {
    if (const std::optional<Request> request = match(QCoreApplication::arguments())) {
        const int status = run(*request);
        std::fflush(stdout);
        std::exit(status);
    }
    // The editor starts: its warnings go where they always go.
    if (!g_silence.on) return;
    setErrorSink({});
    if (g_silence.savedError >= 0) {
        ::dup2(g_silence.savedError, STDERR_FILENO);
        ::close(g_silence.savedError);
    }
    qInstallMessageHandler(g_silence.previous);
    g_silence = Silence{};
}

} // namespace zr::SelfTest
