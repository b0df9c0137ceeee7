// The editor's start-up as the program does it, reporting the moment its first project window has
// been painted: one byte on standard output, then the process ends at once. Files named on the
// command line are opened as the program opens them (without any, a new project), and the process
// ends with status 1 when none of them opens.

#include "shell/application.h"
#include "shell/documentwindow.h"

#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && qobject_cast<zr::DocumentWindow*>(widget->window())) {
                m_seen = true;
                // Once this paint pass, the whole window's, is over: the first event handled after it.
                // What the window queued while it painted (rows built ahead of the view) comes later.
                QMetaObject::invokeMethod(
                    qApp,
                    [] {
                        (void)::write(STDOUT_FILENO, "p", 1);
                        std::_Exit(0);
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    FirstPaint watcher;
    qapp.installEventFilter(&watcher);
    zr::setApplicationNames(QStringLiteral("bench"));
    zr::ZelvarRackApp app;
    if (!app.start(zr::ZelvarRackApp::filesFrom(QApplication::arguments()))) return 1;
    return QApplication::exec();
}
