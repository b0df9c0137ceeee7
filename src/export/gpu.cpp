#include "export/gpu.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <optional>

namespace zr::Gpu {

namespace {

bool forcedOff = false;
QString rendererName;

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
    if (current) {
        if (const GLubyte* name = context.functions()->glGetString(GL_RENDERER))
            rendererName = QString::fromLatin1(reinterpret_cast<const char*>(name));
        context.doneCurrent();
    }
    return current;
}

} // namespace

bool available() {
    if (forcedOff) return false;
    static const bool answer = probe();
    return answer;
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
