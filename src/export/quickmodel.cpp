#include "export/quickmodel.h"

#include "export/cameracontrol.h"
#include "export/gpu.h"
#include "export/mesh3d.h"

#include <QHash>
#include <QMatrix3x3>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace zr::Quick3D {

using namespace Export3D;

namespace {

std::optional<bool> forcedProbe;

struct Group {
    MaterialRef material;
    QList<Vertex> vertices;
    QList<quint32> indices;
    bool castsShadows = true;
    // Whether a shape of the group can be seen from behind (a plane, a tube without its discs): the
    // faces of closed shapes are only drawn from outside, as half of them never shows.
    bool open = false;
};

bool closed(const Shape& shape) {
    return shape.kind != Shape::Kind::plane && (shape.kind != Shape::Kind::cylinder || shape.caps);
}

// `stretch`: the mesh is that of the node's cylinder at unit height, stretched along y to its own.
void append(Group& g, const Node& node, const Mesh& m, int materialIndex, bool all, float stretch = 1) {
    if (!closed(node.shape)) g.open = true;
    const QMatrix3x3 r = node.rotation.toRotationMatrix();
    const auto turn = [&](const QVector3D& v) {
        return QVector3D(r(0, 0) * v.x() + r(0, 1) * v.y() + r(0, 2) * v.z(),
                         r(1, 0) * v.x() + r(1, 1) * v.y() + r(1, 2) * v.z(),
                         r(2, 0) * v.x() + r(2, 1) * v.y() + r(2, 2) * v.z());
    };
    const auto vertex = [&](quint32 src) {
        const QVector3D local = m.points[src];
        const QVector3D p = turn(QVector3D(local.x(), local.y() * stretch, local.z())) + node.position;
        const QVector3D n = turn(m.normals[src]);
        const QVector3D t = turn(m.tangents[src]);
        const QVector3D b = turn(m.binormals[src]);
        const QVector2D uv = m.uv[src];
        // Texture data is sampled with v from its first row: the mesh's own convention.
        g.vertices.append(Vertex{{p.x(), p.y(), p.z()},
                                 {n.x(), n.y(), n.z()},
                                 {uv.x(), uv.y()},
                                 {t.x(), t.y(), t.z()},
                                 {b.x(), b.y(), b.z()}});
        return quint32(g.vertices.size() - 1);
    };
    if (all) {
        const quint32 base = quint32(g.vertices.size());
        for (qsizetype v = 0; v < m.points.size(); ++v) vertex(quint32(v));
        for (quint32 k : m.indices) g.indices.append(base + k);
        return;
    }
    QList<qint64> remap(m.points.size(), -1);
    for (qsizetype t = 0; t < m.triangleCount(); ++t) {
        if (m.triangleMaterial[t] != materialIndex) continue;
        for (int k = 0; k < 3; ++k) {
            const quint32 src = m.indices[t * 3 + k];
            if (remap[src] < 0) remap[src] = vertex(src);
            g.indices.append(quint32(remap[src]));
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
    part.doubleSided = m.doubleSided && g.open;
    part.blend = m.seeThrough && m.picture && m.picture->hasAlphaChannel();
    // A blended part's shadow would be that of its whole rectangle, transparent parts included.
    part.castsShadows = g.castsShadows && !part.blend;
    return part;
}

// Pictures shown once across a face (device photos and plates) gathered on a few atlas pages:
// their parts become one part per page and look, a few draw calls and textures however many devices
// there are. Each picture keeps a border of its own edge pixels, so that the pages' smaller
// mipmap levels do not bleed one picture into the next.
constexpr int kAtlasPage = 4096;
constexpr int kAtlasBorder = 4;
constexpr int kAtlasLargest = 2048; // larger pictures keep a texture of their own

bool atlased(const Group& g) {
    const Material& m = *g.material;
    // Pictures with transparency (a logo) keep their own texture, shown as they are.
    return m.picture && !m.normalMap && m.repeatU == 1 && m.repeatV == 1 && !m.picture->hasAlphaChannel() &&
           m.lighting == Material::Lighting::physical && m.picture->width() > 0 &&
           m.picture->height() > 0 && m.picture->width() <= kAtlasLargest && m.picture->height() <= kAtlasLargest;
}

void gatherOnPages(QList<Group>& groups) {
    // The groups that differ by their picture only, together.
    QList<QList<qsizetype>> families;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (!atlased(groups[i])) continue;
        Material look = *groups[i].material;
        look.picture.reset();
        bool placed = false;
        for (QList<qsizetype>& f : families) {
            Material other = *groups[f.first()].material;
            other.picture.reset();
            if (other == look && groups[f.first()].castsShadows == groups[i].castsShadows) {
                f.append(i);
                placed = true;
                break;
            }
        }
        if (!placed) families.append(QList<qsizetype>{i});
    }
    QList<bool> gone(groups.size(), false);
    QList<Group> pages;
    for (QList<qsizetype>& family : families) {
        if (family.size() < 2) continue;
        // Tallest first, in rows across the page.
        std::stable_sort(family.begin(), family.end(), [&](qsizetype a, qsizetype b) {
            return groups[a].material->picture->height() > groups[b].material->picture->height();
        });
        struct Place {
            qsizetype group;
            int page, x, y;
        };
        QList<Place> places;
        QList<int> pageHeights, pageWidths;
        int x = 0, y = 0, row = 0;
        for (qsizetype i : family) {
            const QImage& picture = *groups[i].material->picture;
            const int w = picture.width() + 2 * kAtlasBorder, h = picture.height() + 2 * kAtlasBorder;
            if (pageHeights.isEmpty()) {
                pageHeights.append(0);
                pageWidths.append(0);
            }
            if (x + w > kAtlasPage) {
                x = 0;
                y += row;
                row = 0;
            }
            if (y + h > kAtlasPage) {
                pageHeights.append(0);
                pageWidths.append(0);
                x = y = row = 0;
            }
            places.append({i, int(pageHeights.size() - 1), x, y});
            x += w;
            row = std::max(row, h);
            pageHeights.last() = std::max(pageHeights.last(), y + row);
            pageWidths.last() = std::max(pageWidths.last(), x);
        }
        QList<QImage> images;
        for (qsizetype k = 0; k < pageHeights.size(); ++k) {
            QImage image(std::max(pageWidths[k], 1), std::max(pageHeights[k], 1), QImage::Format_RGB32);
            image.fill(Qt::black);
            images.append(image);
        }
        {
            std::vector<std::unique_ptr<QPainter>> painters;
            for (QImage& image : images) painters.push_back(std::make_unique<QPainter>(&image));
            for (const Place& p : places) {
                const QImage& picture = *groups[p.group].material->picture;
                QPainter& painter = *painters[p.page];
                painter.drawImage(QRect(p.x, p.y, picture.width() + 2 * kAtlasBorder, picture.height() + 2 * kAtlasBorder),
                                  picture);
                painter.drawImage(QPoint(p.x + kAtlasBorder, p.y + kAtlasBorder), picture);
            }
        }
        QList<Group> familyPages;
        for (const QImage& image : images) {
            auto look = std::make_shared<Material>(*groups[family.first()].material);
            look->picture = std::make_shared<const QImage>(image);
            familyPages.append(Group{look, {}, {}, groups[family.first()].castsShadows, false});
        }
        for (const Place& p : places) {
            Group& from = groups[p.group];
            Group& to = familyPages[p.page];
            const QImage& picture = *from.material->picture;
            const QImage& page = *to.material->picture;
            const float u0 = float(p.x + kAtlasBorder) / float(page.width());
            const float v0 = float(p.y + kAtlasBorder) / float(page.height());
            const float du = float(picture.width()) / float(page.width());
            const float dv = float(picture.height()) / float(page.height());
            const quint32 base = quint32(to.vertices.size());
            for (Vertex v : from.vertices) {
                v.uv[0] = u0 + v.uv[0] * du;
                v.uv[1] = v0 + v.uv[1] * dv;
                to.vertices.append(v);
            }
            for (quint32 k : from.indices) to.indices.append(base + k);
            to.open = to.open || from.open;
            gone[p.group] = true;
        }
        pages += familyPages;
    }
    QList<Group> kept;
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (!gone[i]) kept.append(std::move(groups[i]));
    kept += pages;
    groups = std::move(kept);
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
    // The meshes of the small round parts (rivets, bolts, cable tubes and joints) are made once per
    // shape: a cylinder's at unit height, stretched along its axis to each node's (its normals and
    // picture directions stay the same).
    QHash<QString, Mesh> shapes;
    const auto shared = [&](const Node& node, float* stretch) -> const Mesh& {
        Node unit = node;
        unit.position = QVector3D();
        unit.rotation = QQuaternion();
        *stretch = 1;
        if (node.shape.kind == Shape::Kind::cylinder) {
            *stretch = float(node.shape.height);
            unit.shape.height = 1;
        }
        const Material& mat = *node.materials.first();
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                .arg(int(unit.shape.kind))
                                .arg(unit.shape.radius, 0, 'g', 9)
                                .arg(unit.shape.segments)
                                .arg(unit.shape.caps)
                                .arg(mat.repeatU, 0, 'g', 9)
                                .arg(mat.repeatV, 0, 'g', 9)
                                .arg(unit.shape.height, 0, 'g', 9);
        auto it = shapes.find(key);
        if (it == shapes.end()) it = shapes.insert(key, mesh(unit));
        return *it;
    };
    for (const Node& node : scene.nodes) {
        if (node.materials.isEmpty()) continue;
        const bool round = node.shape.kind == Shape::Kind::sphere ||
                           (node.shape.kind == Shape::Kind::cylinder && node.shape.height > 0);
        if (round && node.materials.size() == 1) {
            float stretch = 1;
            const Mesh& m = shared(node, &stretch);
            append(groupOf(node.materials.first()), node, m, 0, true, stretch);
            continue;
        }
        const Mesh m = mesh(node);
        if (node.materials.size() == 1) {
            append(groupOf(node.materials.first()), node, m, 0, true);
        } else {
            for (int i = 0; i < node.materials.size(); ++i) append(groupOf(node.materials[i]), node, m, i, false);
        }
    }
    gatherOnPages(groups);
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
