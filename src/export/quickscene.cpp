/*
 * Turns a plain scene into the geometries and textures that Qt Quick 3D draws, and holds the light
 * and camera values beside them. A rebuild bakes every node's mesh into world space, merges
 * triangles by material value, adds the floor, then makes one part per group that has triangles.
 * Parts showing the same picture share one texture, owned by the scene object. The new parts are
 * announced before the old ones are released, and the camera changes separately, without a
 * rebuild.
 */
#include "export/quickscene.h"

#include "export/cameracontrol.h"
#include "export/mesh3d.h"

#include <QQuick3DGeometry>
#include <QQuick3DTextureData>
#include <cstring>

namespace zr {

using namespace Export3D;

namespace {

// Interleaved position, normal and texture coordinates.
struct Vertex {
    float p[3];
    float n[3];
    float uv[2];
};

// The byte arrays are deep copies, so the lists passed in may die after construction. One vertex
// is eight floats: a stride of 32 bytes, with the normal at offset 12 and the texture coordinates
// at 24.
class MergedGeometry : public QQuick3DGeometry {
public:
    MergedGeometry(const QList<Vertex>& vertices, const QList<quint32>& indices) {
        QByteArray v(reinterpret_cast<const char*>(vertices.constData()), vertices.size() * qsizetype(sizeof(Vertex)));
        QByteArray i(reinterpret_cast<const char*>(indices.constData()), indices.size() * qsizetype(sizeof(quint32)));
        setVertexData(v);
        setIndexData(i);
        setStride(sizeof(Vertex));
        setPrimitiveType(PrimitiveType::Triangles);
        addAttribute(Attribute::PositionSemantic, offsetof(Vertex, p), Attribute::F32Type);
        addAttribute(Attribute::NormalSemantic, offsetof(Vertex, n), Attribute::F32Type);
        addAttribute(Attribute::TexCoord0Semantic, offsetof(Vertex, uv), Attribute::F32Type);
        addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
        // The box starts inside out so that the first vertex replaces both corners; with no
        // vertices it would stay inverted, hence the test before setBounds.
        QVector3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
        for (const Vertex& x : vertices)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], x.p[k]);
                hi[k] = std::max(hi[k], x.p[k]);
            }
        if (!vertices.isEmpty()) setBounds(lo, hi);
    }
};

struct Group {
    MaterialRef material;
    QList<Vertex> vertices;
    QList<quint32> indices;
    bool castsShadows = true;
};

// Adds a node's triangles to the group, either all of them or only those of one material. A corner
// shared by triangles is copied once per call: a quad of 4 points and 6 indices adds 4 vertices
// and 6 indices. New indices continue after the vertices already there, so in a group holding 24
// the first new one is 24.
void append(Group& g, const Node& node, const Mesh& m, int materialIndex, bool all) {
    QHash<quint32, quint32> remap;
    for (qsizetype t = 0; t < m.triangleCount(); ++t) {
        if (!all && m.triangleMaterial[t] != materialIndex) continue;
        for (int k = 0; k < 3; ++k) {
            const quint32 src = m.indices[t * 3 + k];
            auto it = remap.find(src);
            if (it == remap.end()) {
                const QVector3D p = world(node, m.points[src]);
                // Normals are directions: they turn with the node but must not take its position.
                const QVector3D n = node.rotation.rotatedVector(m.normals[src]);
                const QVector2D uv = m.uv[src];
                // Texture data is sampled with v from its first row: the mesh's own convention.
                g.vertices.append(Vertex{{p.x(), p.y(), p.z()}, {n.x(), n.y(), n.z()}, {uv.x(), uv.y()}});
                it = remap.insert(src, quint32(g.vertices.size() - 1));
            }
            g.indices.append(*it);
        }
    }
}

} // namespace

QuickPart::QuickPart(QQuick3DGeometry* geometry, QQuick3DTextureData* texture, const Material& material,
                     bool castsShadows, QObject* parent)
    : QObject(parent), m_geometry(geometry), m_texture(texture), m_material(material), m_castsShadows(castsShadows) {
    // The geometry dies with its part. The texture is not adopted, since other parts may show it
    // too.
    if (m_geometry) m_geometry->setParent(this);
}

QQuick3DTextureData* textureData(const QImage& image, QObject* parent) {
    auto* data = new QQuick3DTextureData();
    data->setParent(parent);
    // Four bytes per pixel leave no padding between rows, so the bytes can be handed over in one
    // block: 3 by 2 pixels give 24.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    data->setSize(rgba.size());
    data->setFormat(QQuick3DTextureData::RGBA8);
    data->setHasTransparency(false);
    data->setTextureData(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()));
    return data;
}

QuickScene::QuickScene(QObject* parent) : QObject(parent) {}

QuickScene::~QuickScene() = default;

QQuick3DTextureData* QuickScene::texture(const Picture& picture) {
    if (!picture) return nullptr;
    if (auto it = m_textures.find(picture.get()); it != m_textures.end()) return *it;
    QQuick3DTextureData* data = textureData(*picture, this);
    m_textures.insert(picture.get(), data);
    // The cache is keyed by address, so the picture must stay alive as long as its entry;
    // otherwise another picture could reuse the address and get the wrong texture.
    m_keptPictures.append(picture);
    return data;
}

void QuickScene::setScene(const Scene& scene, const Dress& dress) {
    // Group the triangles of every node by material value: one geometry per material.
    QList<Group> groups;
    QHash<const Material*, qsizetype> byPointer;
    // The reference returned holds only until the next call, which may grow the list and move the
    // groups; this is why the hash stores indices.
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
    // This quarter turn sends +z to +y.
    floor.rotation = QQuaternion::fromAxisAndAngle(1, 0, 0, -90);
    floor.materials = {material(dress.floorColor, 0.55, 0)};
    {
        // Kept out of groupOf, so the floor never merges with a node of equal material and keeps
        // its own setting of casting no shadow.
        Group g{floor.materials.first(), {}, {}, false};
        append(g, floor, mesh(floor), 0, true);
        groups.append(g);
    }

    // Every rebuild uploads its pictures anew: texture data shared between an old and a new model
    // is dropped with the old one by Qt Quick 3D (the new model then shows white).
    const QList<QObject*> old = m_parts;
    const QHash<const QImage*, QQuick3DTextureData*> oldTextures = m_textures;
    const QList<Picture> oldPictures = m_keptPictures;
    m_textures.clear();
    m_keptPictures.clear();
    m_parts.clear();
    for (const Group& g : groups) {
        // A material listed by a node but used by none of its triangles leaves an empty group.
        if (g.indices.isEmpty()) continue;
        auto* geometry = new MergedGeometry(g.vertices, g.indices);
        QQuick3DTextureData* tex = g.material->picture ? texture(g.material->picture) : nullptr;
        auto* part = new QuickPart(geometry, tex, *g.material, g.castsShadows, this);
        part->setTriangles(int(g.indices.size() / 3));
        m_parts.append(part);
    }
    m_lightPosition = dress.light;
    m_lightRotation = lookAt(dress.light, dress.aim);
    // Parts and light are all in place before the signal, and the old objects still exist while
    // listeners let go of them; deleteLater then frees them once control is back in the event
    // loop.
    emit partsChanged();
    for (QObject* o : old) o->deleteLater();
    for (QQuick3DTextureData* t : oldTextures) t->deleteLater();
    Q_UNUSED(oldPictures);
}

void QuickScene::setCamera(const QVector3D& position, const QQuaternion& rotation, double fieldOfView) {
    m_cameraPosition = position;
    m_cameraRotation = rotation;
    m_fov = fieldOfView;
    emit cameraChanged();
}

} // namespace zr
