#pragma once

// A still picture of a rack's dressed 3D scene, rendered offscreen by Qt Quick 3D in the 3D module
// (loaded at the first picture): the studio light, the floor, the default camera, grey-0.09
// background, 4× multisampling. Cables are drawn only in the exploded picture. Nothing when the
// machine has no GPU (Gpu::available()) or the module cannot be loaded.

#include "export/scene3d.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace zr::Export3D {

std::optional<QImage> snapshot(const Rack& rack, bool lids, bool exploded, const QSize& size,
                               const Sources& sources = Sources::shared());

// The picture of an already built scene from a camera (the self-test's own renderings).
std::optional<QImage> render(const Scene& scene, const Dress& dress, const Camera& camera, const QSize& size);

} // namespace zr::Export3D
