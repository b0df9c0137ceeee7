#pragma once

// Triangles of the scene's shapes, in the node's own frame (centred on its origin, not yet turned or
// moved). The USDZ writer and the 3D view both draw these meshes, so the file and the screen agree.
//
// Texture coordinates follow the pictures' rows: u grows to the right and v downwards, (0, 0) being
// the picture's top-left corner, as seen from outside the face. A material's repeat is applied.

#include "export/scene3d.h"

#include <QList>
#include <QVector2D>
#include <QVector3D>

namespace zr::Export3D {

struct Mesh {
    QList<QVector3D> points;
    QList<QVector3D> normals;
    QList<QVector2D> uv;
    // Three indices into the vertex lists per triangle, counter-clockwise seen from outside.
    QList<quint32> indices;
    // For each triangle, the index of its material among the node's materials.
    QList<int> triangleMaterial;

    qsizetype triangleCount() const { return indices.size() / 3; }
};

Mesh mesh(const Node& node);

// The node's transform applied to a point of its mesh.
QVector3D world(const Node& node, const QVector3D& local);

} // namespace zr::Export3D
