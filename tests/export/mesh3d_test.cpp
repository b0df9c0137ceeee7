#include "export/mesh3d.h"

#include <QHash>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace zr;
using namespace zr::Export3D;

namespace {

Node box(double w, double h, double l, double chamfer, int materials = 1) {
    Node n;
    n.shape.kind = Shape::Kind::box;
    n.shape.width = w;
    n.shape.height = h;
    n.shape.length = l;
    n.shape.chamfer = chamfer;
    for (int i = 0; i < materials; ++i) n.materials.append(material(grey(0.1 * i), 0.5, 0));
    return n;
}

// A point as a key, so that vertices at the same place on two faces meet.
std::tuple<long, long, long> key(const QVector3D& p) {
    return {std::lround(p.x() * 1e5), std::lround(p.y() * 1e5), std::lround(p.z() * 1e5)};
}

} // namespace

// Rounded boxes: every point inside the box and on its rounding, every edge of the surface shared by
// two triangles (no crack between a face and the next), the corners cut, the normals outwards, and
// the faces' middles flat where the face lies. A box without chamfer (a device, a rail) stays
// twelve triangles.
TEST(Mesh3D, ChamferedBoxesAreClosedAndRounded) {
    struct Case {
        const char* what;
        double w, h, l, chamfer;
        qsizetype triangles;
    };
    const Case cases[] = {
        {"square device box", 0.4826, 0.0424, 0.3, 0, 12},
        {"side panel", 0.013, 0.5634, 0.79, 0.0025, 108},
        {"corner cube", 0.026, 0.026, 0.026, 0.0025, 108},
        {"lid edge", 0.016, 0.5, 0.02, 0.002, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Node n = box(c.w, c.h, c.l, c.chamfer);
        const Mesh m = mesh(n);
        EXPECT_EQ(m.triangleCount(), c.triangles);
        const QVector3D half(float(c.w / 2), float(c.h / 2), float(c.l / 2));
        const float r = float(c.chamfer);
        std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
        for (qsizetype t = 0; t < m.triangleCount(); ++t)
            for (int k = 0; k < 3; ++k) {
                auto a = key(m.points[m.indices[t * 3 + k]]), b = key(m.points[m.indices[t * 3 + (k + 1) % 3]]);
                if (b < a) std::swap(a, b);
                ++edges[{a, b}];
            }
        for (const auto& [edge, count] : edges) ASSERT_EQ(count, 2);
        bool flatMiddle = false;
        for (qsizetype i = 0; i < m.points.size(); ++i) {
            const QVector3D p = m.points[i], normal = m.normals[i];
            for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(p[k]), half[k] + 1e-6f);
            EXPECT_NEAR(normal.length(), 1, 1e-5);
            EXPECT_GT(QVector3D::dotProduct(normal, p), 0);
            // Nothing nearer a corner of the box than the rounding lets.
            const QVector3D corner(std::copysign(half.x(), p.x()), std::copysign(half.y(), p.y()),
                                   std::copysign(half.z(), p.z()));
            EXPECT_GE((corner - p).length(), r * (std::sqrt(3.0f) - 1) * 0.99f);
            if (std::abs(p.z() - half.z()) < 1e-6f && std::abs(p.x()) < half.x() - r + 1e-6f &&
                std::abs(p.y()) < half.y() - r + 1e-6f && normal.z() > 0.9999f)
                flatMiddle = true;
        }
        EXPECT_TRUE(flatMiddle);
    }
}

// The directions in which the picture's u and v grow, for the laminate's normal map: across the
// normal, u to the right and v down each face as seen from outside, on rounded boxes too.
TEST(Mesh3D, TangentsFollowThePicture) {
    for (double chamfer : {0.0, 0.0025}) {
        SCOPED_TRACE(chamfer);
        const Mesh m = mesh(box(0.5, 0.3, 0.2, chamfer, 6));
        ASSERT_EQ(m.tangents.size(), m.points.size());
        ASSERT_EQ(m.binormals.size(), m.points.size());
        for (qsizetype i = 0; i < m.points.size(); ++i) {
            EXPECT_NEAR(m.tangents[i].length(), 1, 1e-5);
            EXPECT_NEAR(QVector3D::dotProduct(m.tangents[i], m.normals[i]), 0, 1e-5);
            EXPECT_NEAR(QVector3D::dotProduct(m.binormals[i], m.normals[i]), 0, 1e-5);
            EXPECT_NEAR(QVector3D::dotProduct(m.binormals[i], m.tangents[i]), 0, 1e-5);
        }
        // The front face's middle: u along +x, v along −y; the top's: u along +x, v along +z.
        for (qsizetype t = 0; t < m.triangleCount(); ++t) {
            const quint32 v = m.indices[t * 3];
            if (m.normals[v].z() > 0.9999f) {
                EXPECT_GT(m.tangents[v].x(), 0.999f);
                EXPECT_LT(m.binormals[v].y(), -0.999f);
            }
            if (m.normals[v].y() > 0.9999f) {
                EXPECT_GT(m.tangents[v].x(), 0.999f);
                EXPECT_GT(m.binormals[v].z(), 0.999f);
            }
        }
    }
}

// The laminate's relief: flat (straight up) between the grain's lines, tilted across them both
// ways, and it repeats like its picture (the first and last columns meet as any two neighbours).
TEST(Mesh3D, LaminateNormalMapIsTheGrainsRelief) {
    const QImage& map = *laminateNormalMap();
    const QImage& tile = *laminateTexture();
    ASSERT_EQ(map.size(), tile.size());
    int flat = 0, tiltedLeft = 0, tiltedRight = 0;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            const QRgb n = map.pixel(x, y);
            const double nx = qRed(n) / 127.5 - 1, ny = qGreen(n) / 127.5 - 1, nz = qBlue(n) / 127.5 - 1;
            ASSERT_NEAR(nx * nx + ny * ny + nz * nz, 1, 0.03);
            ASSERT_GT(nz, 0);
            if (std::abs(nx) < 0.01 && std::abs(ny) < 0.01) ++flat;
            if (nx < -0.2) ++tiltedLeft;
            if (nx > 0.2) ++tiltedRight;
        }
    EXPECT_GT(flat, map.width() * map.height() / 4);
    EXPECT_GT(tiltedLeft, 100);
    EXPECT_GT(tiltedRight, 100);
    // Seamless: the jump from the last column to the first is no larger than inside the tile.
    const auto jump = [&](int a, int b) {
        int worst = 0;
        for (int y = 0; y < map.height(); ++y)
            worst = std::max(worst, std::abs(qRed(map.pixel(a, y)) - qRed(map.pixel(b, y))));
        return worst;
    };
    int inside = 0;
    for (int x = 0; x + 1 < map.width(); ++x) inside = std::max(inside, jump(x, x + 1));
    EXPECT_LE(jump(map.width() - 1, 0), inside);
}

// The closed shapes, drawn from outside only in the 3D view, have every triangle wound
// counter-clockwise seen from outside: its face normal points away from the shape's centre.
TEST(Mesh3D, ClosedShapesAreWoundOutwards) {
    struct Case {
        const char* what;
        Shape::Kind kind;
        double w, h, l, radius, chamfer;
    };
    const Case cases[] = {
        {"device box", Shape::Kind::box, 0.48, 0.04, 0.3, 0, 0},
        {"rounded side panel", Shape::Kind::box, 0.013, 0.56, 0.79, 0, 0.0025},
        {"rivet", Shape::Kind::cylinder, 0, 0.004, 0, 0.003, 0},
        {"castor axle", Shape::Kind::cylinder, 0, 0.5, 0, 0.02, 0},
        {"cable joint", Shape::Kind::sphere, 0, 0, 0, 0.004, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node n;
        n.shape.kind = c.kind;
        n.shape.width = c.w;
        n.shape.height = c.h;
        n.shape.length = c.l;
        n.shape.radius = c.radius;
        n.shape.chamfer = c.chamfer;
        n.materials = {material(grey(0.5), 0.5, 0)};
        const Mesh m = mesh(n);
        ASSERT_GT(m.triangleCount(), 0);
        for (qsizetype t = 0; t < m.triangleCount(); ++t) {
            const QVector3D a = m.points[m.indices[t * 3]], b = m.points[m.indices[t * 3 + 1]],
                            cc = m.points[m.indices[t * 3 + 2]];
            const QVector3D face = QVector3D::crossProduct(b - a, cc - a);
            if (face.length() < 1e-12f) continue; // a pole's sliver
            ASSERT_GT(QVector3D::dotProduct(face, (a + b + cc) / 3), 0) << "triangle " << t;
        }
    }
}
