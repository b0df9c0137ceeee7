#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Mesa's software driver is loaded when the first OpenGL context is made and unloaded when the
// display closes, before the leak checker runs; what it keeps for the whole process then sits in a
// module that no longer exists and cannot be told apart from a leak of ours. Holding it loaded to
// the end lets the checker name it (and its suppression apply).
void keepTheOpenGlDriverLoaded() {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb")) return;
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"})
        if (dlopen(driver, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) return;
}

} // namespace

// Widget tests run headless, and never touch the user's settings or files: the configuration and
// data folders point into a temporary folder for the whole run.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    keepTheOpenGlDriverLoaded();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
