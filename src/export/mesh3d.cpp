/*
 * Turns a node's shape into vertices and triangles. mesh() points a Builder at an empty Mesh, and
 * the method for the shape's kind fills it through vertex() and triangle(), which keep the
 * per-vertex lists and the per-triangle lists in step. Tangents come last, in one pass over the
 * finished triangles, because each vertex needs the sum of those around it. world() then places a
 * point of the mesh in the scene.
 */
#include "export/mesh3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr::Export3D {

namespace {

struct Builder {
    Mesh& m;
    const Node& node;

    // A material index past the end falls back to the node's last material; a node without
    // materials repeats its picture once.
    QVector2D repeat(int material) const {
        if (node.materials.isEmpty()) return {1, 1};
        const Material& mat = *node.materials[std::min<qsizetype>(material, node.materials.size() - 1)];
        return QVector2D(float(mat.repeatU), float(mat.repeatV));
    }
    // The returned index is what triangle() takes. Vertices are not merged: two faces meeting at a
    // point each add their own, so each keeps its normal, coordinates and repeat. With a repeat of
    // 3, a u of 1 is stored as 3.
    quint32 vertex(const QVector3D& p, const QVector3D& n, QVector2D uv, int material) {
        m.points.append(p);
        m.normals.append(n);
        const QVector2D r = repeat(material);
        m.uv.append(QVector2D(uv.x() * r.x(), uv.y() * r.y()));
        return quint32(m.points.size() - 1);
    }
    void triangle(quint32 a, quint32 b, quint32 c, int material) {
        m.indices.append({a, b, c});
        m.triangleMaterial.append(material);
    }
    // A quad given by its four corners: top-left, top-right, bottom-right, bottom-left as seen from
    // outside, with their picture coordinates.
    void quad(const QVector3D& tl, const QVector3D& tr, const QVector3D& br, const QVector3D& bl,
              const QVector3D& n, int material, QVector2D uvTL = {0, 0}, QVector2D uvBR = {1, 1}) {
        // The corners go in counter-clockwise from the bottom left, and both triangles share the
        // diagonal from there to the top right. The bottom corners take the larger v, since v
        // grows downwards.
        const quint32 a = vertex(bl, n, {uvTL.x(), uvBR.y()}, material);
        const quint32 b = vertex(br, n, {uvBR.x(), uvBR.y()}, material);
        const quint32 c = vertex(tr, n, {uvBR.x(), uvTL.y()}, material);
        const quint32 d = vertex(tl, n, {uvTL.x(), uvTL.y()}, material);
        triangle(a, b, c, material);
        triangle(a, c, d, material);
    }

    void box(const Shape& s) {
        const float hx = float(s.width / 2), hy = float(s.height / 2), hz = float(s.length / 2);
        const int count = int(node.materials.size());
        // With six materials or more, each face takes the one at its own place in the table below
        // (0 front to 5 bottom); with fewer, the whole box wears material 0.
        const auto face = [&](int f) { return count >= 6 ? f : 0; };
        // Each face: its normal, the direction of u (right) and of v (down) seen from outside.
        struct Face {
            QVector3D n, right, down;
            float hn, hr, hd;
        };
        // In each row down × right equals n, which is what makes the corner order below
        // counter-clockwise from outside; a new or changed row must keep this. hn, hr and hd are
        // the half sizes along those same three axes.
        const Face faces[6] = {
            {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, hz, hx, hy},  // front
            {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}, hx, hz, hy}, // right
            {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, hz, hx, hy}, // back
            {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}, hx, hz, hy}, // left
            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, hy, hx, hz},   // top
            {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}, hy, hx, hz}, // bottom
        };
        // No more than the smallest half size, or the inner box below would have negative sides
        // and std::clamp a lower bound above its upper one. A chamfer of 5 on a 20 × 6 × 20 box
        // becomes 3.
        const float r = std::min({float(s.chamfer), hx, hy, hz});
        if (!(r > 0)) {
            for (int f = 0; f < 6; ++f) {
                const Face& F = faces[f];
                const QVector3D c = F.n * F.hn;
                const QVector3D rr = F.right * F.hr, d = F.down * F.hd;
                quad(c - rr - d, c + rr - d, c + rr + d, c - rr + d, F.n, face(f));
            }
            return;
        }
        // Rounded edges: each face is a 4 × 4 grid whose outer rows and columns lie on the rounding.
        // A grid point p of the face's plane falls back to the inner box (the box shrunk by r) and goes
        // out again by r along p − inner point: flat in the middle, 45° on the face's border, where
        // the next face's grid meets it point for point.
        const QVector3D inner(hx - r, hy - r, hz - r);
        // With half sizes of 10 and r = 2 the inner box reaches 8. The border point (10, 8, 10)
        // has d = (2, 0, 2), so its normal is (0.71, 0, 0.71) and it lands on (9.41, 8, 9.41),
        // from the front face as from the right one. The grid point (8, 8, 10) has d = (0, 0, 2)
        // and stays where it is.
        const auto round = [&](const QVector3D& p, const QVector3D& n, QVector3D* normal) {
            const QVector3D q(std::clamp(p.x(), -inner.x(), inner.x()), std::clamp(p.y(), -inner.y(), inner.y()),
                              std::clamp(p.z(), -inner.z(), inner.z()));
            const QVector3D d = p - q;
            // Zero only if r is so small that subtracting it from the half size is lost in
            // rounding; the face's own normal then avoids a division by zero.
            const float len = d.length();
            *normal = len > 0 ? d / len : n;
            return q + *normal * r;
        };
        for (int f = 0; f < 6; ++f) {
            const Face& F = faces[f];
            // When r equals a half size the two middle lines coincide, and the triangles between
            // them are merely empty.
            const float along[4] = {-F.hr, -F.hr + r, F.hr - r, F.hr};
            const float across[4] = {-F.hd, -F.hd + r, F.hd - r, F.hd};
            quint32 ids[4][4];
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const QVector3D p = F.n * F.hn + F.right * along[i] + F.down * across[j];
                    QVector3D normal;
                    const QVector3D at = round(p, F.n, &normal);
                    // Taken from the flat point p, not the rounded one, so the picture still spans
                    // the face from border to border: with hr = 10 and r = 2, u runs 0, 0.1, 0.9,
                    // 1.
                    const QVector2D uv((along[i] + F.hr) / (2 * F.hr), (across[j] + F.hd) / (2 * F.hd));
                    ids[j][i] = vertex(at, normal, uv, face(f));
                }
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const quint32 tl = ids[j][i], tr = ids[j][i + 1], br = ids[j + 1][i + 1], bl = ids[j + 1][i];
                    triangle(bl, br, tr, face(f));
                    triangle(bl, tr, tl, face(f));
                }
        }
    }

    void cylinder(const Shape& s) {
        const int n = std::max(3, s.segments);
        const float r = float(s.radius), h = float(s.height / 2);
        const double step = 2 * std::numbers::pi / n;
        for (int i = 0; i < n; ++i) {
            // Angle 0 points to +z and grows towards +x, so d0 is on the left and d1 on the right
            // seen from outside. The last segment ends at u = 1 on vertices of its own, so the
            // picture does not run backwards across the seam.
            const double a0 = i * step, a1 = (i + 1) * step;
            const QVector3D d0(float(std::sin(a0)), 0, float(std::cos(a0)));
            const QVector3D d1(float(std::sin(a1)), 0, float(std::cos(a1)));
            // Side: one quad per segment, its own normals at each edge.
            const quint32 bl = vertex(d0 * r + QVector3D(0, -h, 0), d0, {float(i) / n, 1}, 0);
            const quint32 br = vertex(d1 * r + QVector3D(0, -h, 0), d1, {float(i + 1) / n, 1}, 0);
            const quint32 tr = vertex(d1 * r + QVector3D(0, h, 0), d1, {float(i + 1) / n, 0}, 0);
            const quint32 tl = vertex(d0 * r + QVector3D(0, h, 0), d0, {float(i) / n, 0}, 0);
            triangle(bl, br, tr, 0);
            triangle(bl, tr, tl, 0);
            if (!s.caps) continue;
            // Caps.
            const auto capUV = [](const QVector3D& d) { return QVector2D(0.5f + d.x() / 2, 0.5f + d.z() / 2); };
            // The caps repeat the rim's points with vertical normals, which keeps the edge sharp
            // in the shading. The bottom one lists its rim points the other way round, as it is
            // seen from below.
            const quint32 tc = vertex({0, h, 0}, {0, 1, 0}, {0.5f, 0.5f}, 0);
            const quint32 t0 = vertex(d0 * r + QVector3D(0, h, 0), {0, 1, 0}, capUV(d0), 0);
            const quint32 t1 = vertex(d1 * r + QVector3D(0, h, 0), {0, 1, 0}, capUV(d1), 0);
            triangle(tc, t0, t1, 0);
            const quint32 bc = vertex({0, -h, 0}, {0, -1, 0}, {0.5f, 0.5f}, 0);
            const quint32 b0 = vertex(d0 * r + QVector3D(0, -h, 0), {0, -1, 0}, capUV(d0), 0);
            const quint32 b1 = vertex(d1 * r + QVector3D(0, -h, 0), {0, -1, 0}, capUV(d1), 0);
            triangle(bc, b1, b0, 0);
        }
    }

    void sphere(const Shape& s) {
        // As fine as the cable tubes it joins (eight sides).
        const int around = 8, rings = 4;
        const float r = float(s.radius);
        QList<quint32> ids;
        // Both loops include their end: 5 rows of 9 vertices, from the top pole down. Column 8
        // lies on column 0 but carries u = 1, to close the picture.
        for (int j = 0; j <= rings; ++j) {
            const double phi = std::numbers::pi * j / rings;
            for (int i = 0; i <= around; ++i) {
                const double theta = 2 * std::numbers::pi * i / around;
                const QVector3D d(float(std::sin(phi) * std::sin(theta)), float(std::cos(phi)),
                                  float(std::sin(phi) * std::cos(theta)));
                ids.append(vertex(d * r, d, {float(i) / around, float(j) / rings}, 0));
            }
        }
        const auto at = [&](int i, int j) { return ids[j * (around + 1) + i]; };
        for (int j = 0; j < rings; ++j)
            for (int i = 0; i < around; ++i) {
                // The ring at a pole is one point: one triangle of the quad is empty there.
                if (j + 1 < rings) triangle(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), 0);
                if (j > 0) triangle(at(i, j + 1), at(i + 1, j), at(i, j), 0);
            }
    }

    void plane(const Shape& s) {
        const float hx = float(s.width / 2), hy = float(s.height / 2);
        quad({-hx, hy, 0}, {hx, hy, 0}, {hx, -hy, 0}, {-hx, -hy, 0}, {0, 0, 1}, 0);
    }
};

// Where u and v grow at each vertex: the sum over its triangles, made square to the normal.
void tangents(Mesh& m) {
    const qsizetype n = m.points.size();
    QList<QVector3D> t(n), bt(n);
    for (qsizetype k = 0; k + 2 < m.indices.size(); k += 3) {
        const quint32 a = m.indices[k], b = m.indices[k + 1], c = m.indices[k + 2];
        const QVector3D e1 = m.points[b] - m.points[a], e2 = m.points[c] - m.points[a];
        const QVector2D d1 = m.uv[b] - m.uv[a], d2 = m.uv[c] - m.uv[a];
        // Solves e1 = d1.x·tu + d1.y·tv, and the same for e2. For a 2 × 2 front quad's first
        // triangle, d1 = (1, 0), d2 = (1, -1) and det = -1 give tu = (2, 0, 0) and tv = (0, -2,
        // 0): u to the right, v down. A determinant near zero means the triangle covers no picture
        // area, so it adds nothing.
        const float det = d1.x() * d2.y() - d2.x() * d1.y();
        if (std::abs(det) < 1e-12f) continue;
        const QVector3D tu = (e1 * d2.y() - e2 * d1.y()) / det;
        const QVector3D tv = (e2 * d1.x() - e1 * d2.x()) / det;
        for (quint32 v : {a, b, c}) {
            t[v] += tu;
            bt[v] += tv;
        }
    }
    m.tangents.resize(n);
    m.binormals.resize(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QVector3D normal = m.normals[i];
        QVector3D tu = t[i] - normal * QVector3D::dotProduct(normal, t[i]);
        if (tu.lengthSquared() < 1e-12f) {
            // No picture direction here (a pole, a cap's centre): any direction across the normal.
            tu = QVector3D::crossProduct(normal, std::abs(normal.y()) < 0.9f ? QVector3D(0, 1, 0) : QVector3D(1, 0, 0));
        }
        tu.normalize();
        QVector3D tv = QVector3D::crossProduct(normal, tu);
        // The cross product alone gives one handedness; the summed v direction picks the side. On
        // a front face normal × tu points up while v grows down, so it is turned over.
        if (QVector3D::dotProduct(tv, bt[i]) < 0) tv = -tv;
        m.tangents[i] = tu;
        m.binormals[i] = tv.normalized();
    }
}

} // namespace

Mesh mesh(const Node& node) {
    Mesh m;
    Builder b{m, node};
    switch (node.shape.kind) {
    case Shape::Kind::box: b.box(node.shape); break;
    case Shape::Kind::cylinder: b.cylinder(node.shape); break;
    case Shape::Kind::sphere: b.sphere(node.shape); break;
    case Shape::Kind::plane: b.plane(node.shape); break;
    }
    tangents(m);
    return m;
}

QVector3D world(const Node& node, const QVector3D& local) {
    // Turned about the node's origin first, then moved; in the other order the position would be
    // rotated too. A direction such as a normal needs the rotation alone.
    return node.rotation.rotatedVector(local) + node.position;
}

} // namespace zr::Export3D
