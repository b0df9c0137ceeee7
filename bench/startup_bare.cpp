// The yardstick for the start-up: a bare Qt Widgets window of the same size, reporting its first
// paint the same way.

#include <QApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <cstdlib>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Once this paint pass is over, as the editor's benchmark reports.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    (void)::write(STDOUT_FILENO, "p", 1);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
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
    QMainWindow window;
    window.resize(1500, 940);
    window.show();
    return QApplication::exec();
}
