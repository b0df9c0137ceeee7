// The editor's start-up as the program does it, reporting the moment its first project window has
// been painted and watching the window after it (startup_mark.h). Files named on the command line
// are opened as the program opens them (without any, a new project), and the process ends with
// status 1 when none of them opens.
//   bench_startup_app --write-large-show FILE   writes the large show's project file and ends

#include "app/filewrite.h"
#include "editor/editorview.h"
#include "editor/mainarea.h"
#include "model/coding.h"
#include "shell/application.h"
#include "shell/documentwindow.h"
#include "startup_mark.h"
// GCC 12 sees the large show's cables, built inline here, as maybe uninitialised (a false positive
// of std::optional<QString>).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "large_show.h"
#pragma GCC diagnostic pop

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--write-large-show") {
        const zr::Result<QByteArray> bytes = zr::encodeProject(zr::bench::largeShow());
        if (!bytes.ok()) return 1;
        if (const std::optional<QString> failure = zr::writeFileSafely(QString::fromLocal8Bit(argv[2]), bytes.value())) {
            std::fprintf(stderr, "%s\n", qPrintable(*failure));
            return 1;
        }
        return 0;
    }
    zr::ZelvarRackApp::startEarly(argc, argv);
    QApplication qapp(argc, argv);
    zr::DocumentWindow* window = nullptr;
    zr::bench::StartupMark mark([](QWidget* w) { return qobject_cast<zr::DocumentWindow*>(w->window()) != nullptr; },
                                [&window] {
                                    // The pointer comes over the 3D tab's button, as the user moves to it.
                                    QAbstractButton* tab = window->editor()->mainArea()->tabButton(zr::Tab::view3D);
                                    QEnterEvent over(QPointF(2, 2), QPointF(2, 2), tab->mapToGlobal(QPointF(2, 2)));
                                    QCoreApplication::sendEvent(tab, &over);
                                });
    qapp.installEventFilter(&mark);
    zr::setApplicationNames(QStringLiteral("bench"));
    zr::ZelvarRackApp app;
    if (!app.start(zr::ZelvarRackApp::filesFrom(QApplication::arguments()))) return 1;
    window = app.documents().windows().first();
    return QApplication::exec();
}
