#include "export/snapshot3d.h"

#include "export/cameracontrol.h"
#include "export/gpu.h"
#include "export/quickscene.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <algorithm>

namespace zr::Export3D {

std::optional<QImage> render(const Scene& scene, const Dress& dress, const Camera& camera, const QSize& size) {
    if (!Gpu::available()) return std::nullopt;
    const QSize s(std::clamp(size.width(), 1, 8192), std::clamp(size.height(), 1, 8192));
    QuickScene model;
    model.setScene(scene, dress);
    model.setCamera(camera.position, lookAt(camera.position, camera.target), camera.fieldOfView);
    // A window never shown: one frame is rendered offscreen for the grab.
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("scene3d"), &model);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(s);
    view.setSource(QUrl(QStringLiteral("qrc:/3d/Rack3D.qml")));
    if (view.status() != QQuickView::Ready) return std::nullopt;
    QImage image = view.grabWindow();
    if (image.isNull()) return std::nullopt;
    if (image.size() != s) image = image.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QImage> snapshot(const Rack& rack, bool lids, bool exploded, const QSize& size, const Sources& sources) {
    if (!Gpu::available()) return std::nullopt;
    return render(scene(rack, exploded, lids, exploded, sources), dress(rack), camera(rack, exploded), size);
}

} // namespace zr::Export3D
