/*
 * Builds a rack's scene, light and camera and has the 3D module draw them, giving an opaque RGB
 * picture or nothing when any step fails.
 */
#include "export/snapshot3d.h"

#include "export/gpu.h"
#include "export/module3d.h"
#include "export/quickmodel.h"

#include <algorithm>

namespace zr::Export3D {

std::optional<QImage> render(const Scene& scene, const Dress& dress, const Camera& camera, const QSize& size) {
    if (!Gpu::available()) return std::nullopt;
    // Without the 3D module, as without a GPU: no picture.
    const Quick3D::Table* module = Quick3D::module();
    if (!module) return std::nullopt;
    // Each side is clamped on its own: a width of 0 becomes 1, one of 10000 becomes 8192.
    const QSize s(std::clamp(size.width(), 1, 8192), std::clamp(size.height(), 1, 8192));
    QImage image;
    if (!module->render(Quick3D::model(scene, dress), Quick3D::pose(camera), s, Quick3D::background(), &image) ||
        image.isNull())
        return std::nullopt;
    if (image.size() != s) image = image.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QImage> snapshot(const Rack& rack, bool lids, bool exploded, const QSize& size, const Sources& sources) {
    // render() checks this too; asking here first spares building the whole scene for nothing.
    if (!Gpu::available()) return std::nullopt;
    return render(scene(rack, exploded, lids, exploded, sources), dress(rack), camera(rack, exploded), size);
}

} // namespace zr::Export3D
