/*
 * Decides whether OpenGL can be used by making a context current on an offscreen surface, once,
 * and keeps the answer and the renderer's name for later questions. warmUp() may first create a
 * throwaway context on another thread to get the driver loaded, and available() joins that thread
 * before it probes. renderer() and hardware() go through available(), so the name is read only
 * after the probe has had its chance to fill it.
 */
#include "export/gpu.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <atomic>
#include <optional>
#include <thread>

namespace zr::Gpu {

namespace {

bool forcedOff = false;
QString rendererName;
bool probed = false;
// Loads the OpenGL driver (a software renderer takes about a tenth of a second) while the main
// thread does other work; joined before the probe.
std::thread warmer;
// Atomic because the warming thread clears it while warmedUp() may be reading it.
std::atomic<bool> warming{false};

bool openGLPlatform() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void joinWarmer() {
    if (warmer.joinable()) warmer.join();
}

bool probe() {
    if (!openGLPlatform()) return false;
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid()) return false;
    const bool current = context.makeCurrent(&surface);
    if (current) {
        if (const GLubyte* name = context.functions()->glGetString(GL_RENDERER))
            rendererName = QString::fromLatin1(reinterpret_cast<const char*>(name));
        context.doneCurrent();
    }
    return current;
}

} // namespace

bool available() {
    // Tested before the static below, so a forced answer is never cached: once lifted, the probe
    // runs or its earlier answer returns.
    if (forcedOff) return false;
    joinWarmer();
    static const bool answer = probe();
    probed = true;
    return answer;
}

bool warmUp() {
    if (forcedOff || !openGLPlatform()) return false;
    if (probed) return available();
    static bool once = false;
    if (once) return true;
    once = true;
    // Joined at the latest as the application object goes, before what the context needs.
    qAddPostRoutine(joinWarmer);
    // Set before the thread starts: set afterwards, it could overwrite the thread's own false and
    // leave warmedUp() false for good.
    warming = true;
    warmer = std::thread([] {
        {
            QOpenGLContext context;
            (void)context.create();
        }
        warming = false;
    });
    return true;
}

bool warmedUp() {
    return !warming;
}

QString renderer() {
    return available() ? rendererName : QString();
}

bool hardware() {
    if (!available() || rendererName.isEmpty()) return false;
    return !rendererName.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive) &&
           !rendererName.contains(QLatin1String("softpipe"), Qt::CaseInsensitive);
}

void forceUnavailable(bool off) {
    forcedOff = off;
}

} // namespace zr::Gpu
