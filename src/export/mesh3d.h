#pragma once

// Triangles of the scene's shapes, in the node's own frame (centred on its origin, not yet turned or
// moved). The USDZ writer and the 3D view both draw these meshes, so the file and the screen agree.
//
// Texture coordinates follow the pictures' rows: u grows to the right and v downwards, (0, 0) being
// the picture's top-left corner, as seen from outside the face. A material's repeat is applied.
// Each vertex also has the directions in which u and v grow on the surface (for the normal maps).
//
// A box with a chamfer has its twelve edges rounded by that radius, each in two facets of 45°
// whose vertex normals turn smoothly from one face to the next; the corners close by themselves.

#include "export/scene3d.h"

#include <QList>
#include <QVector2D>
#include <QVector3D>

namespace zr::Export3D {

struct Mesh {
    QList<QVector3D> points;
    QList<QVector3D> normals;
    QList<QVector2D> uv;
    QList<QVector3D> tangents;  // where u grows, unit length, across the normal
    QList<QVector3D> binormals; // where v grows, unit length, across the normal and the tangent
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
