#pragma once

// The plain scene as the 3D module draws it: the parts that share a material merged into one
// geometry each (a bay is a few draw calls, not hundreds), their pictures listed once, the floor,
// and the key light aimed as the dress says.

#include "export/quick3d.h"
#include "export/scene3d.h"

namespace zr::Quick3D {

Model model(const Export3D::Scene& scene, const Export3D::Dress& dress);

// Whether the studio light probe is used here: where OpenGL runs on hardware (a software renderer
// takes seconds to prepare it); ForceLightProbe decides instead while it lives.
bool lightProbe();
struct ForceLightProbe {
    explicit ForceLightProbe(bool on);
    ~ForceLightProbe();
    ForceLightProbe(const ForceLightProbe&) = delete;
    ForceLightProbe& operator=(const ForceLightProbe&) = delete;
};

// The camera standing at `camera.position`, aiming at its target.
Pose pose(const Export3D::Camera& camera);

// The view's background: grey 0.09.
QColor background();

} // namespace zr::Quick3D
