// The yardstick for the start-up: a bare Qt Widgets window of the same size, reporting its first
// paint, and watched after it, the same way (startup_mark.h).

#include "startup_mark.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    zr::bench::StartupMark mark([](QWidget*) { return true; });
    qapp.installEventFilter(&mark);
    QMainWindow window;
    window.resize(1500, 940);
    window.show();
    return QApplication::exec();
}
