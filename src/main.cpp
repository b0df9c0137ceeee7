/*
 * Runs the program: the self-test hook and early start-up come before QApplication is built, and a
 * failed start returns exit code 1.
 */
#include "shell/application.h"
#include "shell/selftest_entry.h"

#include <QApplication>

int main(int argc, char** argv) {
    zr::SelfTest::prepareIfRequested(argc, argv);
    zr::ZelvarRackApp::startEarly(argc, argv);
    QApplication qapp(argc, argv);
    zr::setApplicationNames(QStringLiteral(ZR_VERSION));
    zr::ZelvarRackApp app;
    if (!app.start(zr::ZelvarRackApp::filesFrom(QCoreApplication::arguments()))) return 1;
    return QApplication::exec();
}
