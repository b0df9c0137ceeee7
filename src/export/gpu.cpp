#include "export/gpu.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <optional>

namespace zr::Gpu {

namespace {

bool forcedOff = false;

bool probe() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid()) return false;
    const bool current = context.makeCurrent(&surface);
    if (current) context.doneCurrent();
    return current;
}

} // namespace

bool available() {
    if (forcedOff) return false;
    static const bool answer = probe();
    return answer;
}

void forceUnavailable(bool off) {
    forcedOff = off;
}

} // namespace zr::Gpu
