// The 3D tab's side of the figures beside the bare scene (view3d_bare.cpp): a 12 U rack of the
// sample project in the tab, in a 1200 × 800 window already on screen.
//   bench_view3d_tab first [prepared]   the ms from showing the tab to its first frame on screen;
//                                       "prepared": the 3D module made ready first, as the program
//                                       does when the pointer comes over the tab
//   bench_view3d_tab finished [prepared] the same until the finished frame, with the shadows,
//                                       multisampling and mipmaps: the first drawn after the view
//                                       asked for them
//   bench_view3d_tab memory             the resident MB of the process before the tab, with it on
//                                       screen, and once another tab is chosen (the view released)
//   bench_view3d_tab orbit N [shadows]  the mean ms of N frames after the first, the camera turned
//                                       before each as by a drag (without shadows nor multisampling
//                                       unless "shadows" is asked for: then both stay, as at rest)
//   bench_view3d_tab dump FILE          writes the tab's model (geometry, materials, pictures), camera
//                                       and light to FILE for the fair bare scene (view3d_fair.cpp)
// Run by view3d_bench, under an X server.

#include "app/filewrite.h"
#include "export/cameracontrol.h"
#include "export/quickmodel.h"
#include "export/rack3dview.h"
#include "export/scene3d.h"
#include "export/viewer3d.h"
#include "library/sample.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QDataStream>
#include <QFile>
#include <QWindow>
#include <cstdio>

using namespace zr;

namespace {

// Sleeps between events as the program's own loop does: processEvents with a time limit never
// waits, and its spinning would take a core from the renderer's threads.
void waitUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool orbit = args.value(1) == QLatin1String("orbit");
    const int frames = orbit ? std::max(1, args.value(2).toInt()) : 0;
    const bool shadows = args.contains(QStringLiteral("shadows"));

    Rack rack;
    rack.units = 12;
    rack.bays = 1;
    const Project sample = Sample::project();
    for (const Device& d : sample.racks.first().devices)
        if (d.bay == 0) rack.devices.append(d);

    if (args.value(1) == QLatin1String("dump")) {
        // What the tab draws, as the module receives it.
        const Quick3D::Model model = Quick3D::model(Export3D::scene(rack, true, false, false), Export3D::dress(rack));
        const Export3D::Camera camera = Export3D::camera(rack, false);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(model.parts.size());
        for (const Quick3D::Part& part : model.parts)
            out << part.vertices << part.indices << part.low << part.high << qint32(part.texture)
                << qint32(part.normalTexture) << part.normalStrength << part.color << part.roughness << part.metalness
                << part.specularAmount << part.unlit << part.doubleSided << part.castsShadows << part.blend;
        out << model.textures << model.lightPosition << model.lightRotation;
        const CameraControl control(camera);
        out << control.position() << control.rotation() << control.fieldOfView();
        if (const std::optional<QString> failure = writeFileSafely(args.value(2), bytes)) {
            std::fprintf(stderr, "%s\n", qPrintable(*failure));
            return 1;
        }
        return 0;
    }

    QWidget window;
    window.resize(1200, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
    if (args.contains(QStringLiteral("prepared"))) Rack3DView::prepare();
    QCoreApplication::processEvents();

    const double before = residentMB();
    QElapsedTimer clock;
    clock.start();
    auto* view = new Rack3DView;
    view->setRack(rack);
    layout->addWidget(view);
    const bool finished = args.value(1) == QLatin1String("finished");
    // Read when the frame is reported: the finished frame (the first drawn once the view has asked
    // for the shadows) holds the main thread while it is prepared, so the loop below sees the
    // first one late.
    double first = -1;
    bool asked = false;
    QObject::connect(view, &Rack3DView::frameShown, view, [&] {
        if (first < 0 && (!finished || asked)) first = double(clock.nsecsElapsed()) / 1e6;
        asked = asked || view->viewer()->shadows();
    });
    view->show();
    waitUntil([&] { return first >= 0; });
    if (args.value(1) == QLatin1String("memory")) {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const double shown = residentMB();
        // As when another tab is chosen.
        view->reset();
        view->hide();
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        std::printf("%.1f %.1f %.1f\n", before, shown, residentMB());
        return 0;
    }
    if (!orbit) {
        std::printf("%.3f\n", first);
        return 0;
    }
    Viewer3D* viewer = view->viewer();
    viewer->setMoving(!shadows);
    // The frame that follows the change of settings is not an orbit frame.
    int count = viewer->frames();
    viewer->orbit(1, 0);
    waitUntil([&] { return viewer->frames() > count; });
    clock.restart();
    for (int i = 0; i < frames; ++i) {
        count = viewer->frames();
        viewer->orbit(4, 0);
        waitUntil([&] { return viewer->frames() > count; });
    }
    std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6 / frames);
    return 0;
}
