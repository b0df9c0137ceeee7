#include "export/quickmodel.h"

#include "export/cameracontrol.h"
#include "export/gpu.h"
#include "export/mesh3d.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace zr::Quick3D {

using namespace Export3D;

namespace {

std::optional<bool> forcedProbe;

struct Group {
    MaterialRef material;
    QList<Vertex> vertices;
    QList<quint32> indices;
    bool castsShadows = true;
};

void append(Group& g, const Node& node, const Mesh& m, int materialIndex, bool all) {
    QHash<quint32, quint32> remap;
    for (qsizetype t = 0; t < m.triangleCount(); ++t) {
        if (!all && m.triangleMaterial[t] != materialIndex) continue;
        for (int k = 0; k < 3; ++k) {
            const quint32 src = m.indices[t * 3 + k];
            auto it = remap.find(src);
            if (it == remap.end()) {
                const QVector3D p = world(node, m.points[src]);
                const QVector3D n = node.rotation.rotatedVector(m.normals[src]);
                const QVector3D t = node.rotation.rotatedVector(m.tangents[src]);
                const QVector3D b = node.rotation.rotatedVector(m.binormals[src]);
                const QVector2D uv = m.uv[src];
                // Texture data is sampled with v from its first row: the mesh's own convention.
                g.vertices.append(Vertex{{p.x(), p.y(), p.z()},
                                         {n.x(), n.y(), n.z()},
                                         {uv.x(), uv.y()},
                                         {t.x(), t.y(), t.z()},
                                         {b.x(), b.y(), b.z()}});
                it = remap.insert(src, quint32(g.vertices.size() - 1));
            }
            g.indices.append(*it);
        }
    }
}

Part part(const Group& g) {
    Part part;
    part.vertices = QByteArray(reinterpret_cast<const char*>(g.vertices.constData()),
                               g.vertices.size() * qsizetype(sizeof(Vertex)));
    part.indices = QByteArray(reinterpret_cast<const char*>(g.indices.constData()),
                              g.indices.size() * qsizetype(sizeof(quint32)));
    QVector3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const Vertex& x : g.vertices)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], x.p[k]);
            hi[k] = std::max(hi[k], x.p[k]);
        }
    part.low = lo;
    part.high = hi;
    const Material& m = *g.material;
    part.color = m.picture ? QColor(Qt::white) : m.color;
    part.roughness = m.roughness;
    part.metalness = m.metalness;
    part.normalStrength = m.normalMap ? m.normalIntensity : 0;
    part.unlit = m.lighting == Material::Lighting::constant;
    part.doubleSided = m.doubleSided;
    part.castsShadows = g.castsShadows;
    return part;
}

} // namespace

Model model(const Scene& scene, const Dress& dress) {
    // Group the triangles of every node by material value: one geometry per material.
    QList<Group> groups;
    QHash<const Material*, qsizetype> byPointer;
    const auto groupOf = [&](const MaterialRef& m) -> Group& {
        if (auto it = byPointer.find(m.get()); it != byPointer.end()) return groups[*it];
        qsizetype index = -1;
        for (qsizetype i = 0; i < groups.size(); ++i)
            if (*groups[i].material == *m) {
                index = i;
                break;
            }
        if (index < 0) {
            groups.append(Group{m, {}, {}, true});
            index = groups.size() - 1;
        }
        byPointer.insert(m.get(), index);
        return groups[index];
    };
    for (const Node& node : scene.nodes) {
        if (node.materials.isEmpty()) continue;
        const Mesh m = mesh(node);
        if (node.materials.size() == 1) {
            append(groupOf(node.materials.first()), node, m, 0, true);
        } else {
            for (int i = 0; i < node.materials.size(); ++i) append(groupOf(node.materials[i]), node, m, i, false);
        }
    }
    // The floor: a large plane where the castor wheels touch.
    Node floor;
    floor.shape.kind = Shape::Kind::plane;
    floor.shape.width = 60;
    floor.shape.height = 60;
    floor.position = QVector3D(0, float(dress.floorY), 0);
    floor.rotation = QQuaternion::fromAxisAndAngle(1, 0, 0, -90);
    floor.materials = {material(dress.floorColor, 0.55, 0)};
    {
        Group g{floor.materials.first(), {}, {}, false};
        append(g, floor, mesh(floor), 0, true);
        groups.append(g);
    }

    Model result;
    // One texture per picture, shared by the parts that show it.
    QHash<const QImage*, int> textures;
    const auto texture = [&](const Picture& picture) {
        auto it = textures.find(picture.get());
        if (it == textures.end()) {
            it = textures.insert(picture.get(), int(result.textures.size()));
            result.textures.append(*picture);
        }
        return *it;
    };
    for (const Group& g : groups) {
        if (g.indices.isEmpty()) continue;
        Part p = part(g);
        if (const Picture& picture = g.material->picture) p.texture = texture(picture);
        if (const Picture& relief = g.material->normalMap) p.normalTexture = texture(relief);
        result.parts.append(std::move(p));
    }
    if (lightProbe()) {
        // The floor (the last part) mirrors as much as its reflectivity says: a non-metal's specular
        // amount of 0.5 mirrors 4 %.
        result.parts.last().specularAmount = std::clamp(dress.floorReflectivity / 0.04 * 0.5, 0.0, 1.0);
        result.environment = *studio();
        result.environmentIntensity = dress.environmentIntensity;
        result.lightBrightness = dress.lightIntensity / 1000;
    }
    result.lightPosition = dress.light;
    result.lightRotation = lookAt(dress.light, dress.aim);
    return result;
}

bool lightProbe() {
    if (forcedProbe) return *forcedProbe;
    return Gpu::available() && Gpu::hardware();
}

ForceLightProbe::ForceLightProbe(bool on) {
    forcedProbe = on;
}

ForceLightProbe::~ForceLightProbe() {
    forcedProbe.reset();
}

Pose pose(const Camera& camera) {
    return Pose{camera.position, lookAt(camera.position, camera.target), camera.fieldOfView};
}

QColor background() {
    return grey(0.09);
}

} // namespace zr::Quick3D
