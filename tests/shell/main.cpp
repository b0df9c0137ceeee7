#include "saveloop.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

// The shell's tests run headless, with the configuration and data folders in a temporary folder.
// Started as "tests_shell --save-loop FILE" the program instead saves a project to FILE over and
// over until it is killed: the crash test runs it as its child.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kSaveLoopOption) == 0) return runSaveLoop(argv[2]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
