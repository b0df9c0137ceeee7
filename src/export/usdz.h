#pragma once

// The USDZ file of a 3D scene, written by the program itself: a text layer (.usda) with one Mesh per
// node, each holding its own geometry (no references or classes: many readers have no
// composition), UsdPreviewSurface materials and UsdUVTexture pictures, inside a zip whose entries are stored
// uncompressed with each entry's data at a 64-byte-aligned offset, the layer first, then the PNG
// pictures, each picture once however many materials show it.
//
// Prim names, paths and entry names are generated ASCII identifiers ("Device_0003",
// "textures/t0007.png"); a device's own name is kept only as escaped text in the prim's customData.

#include "export/scene3d.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>

namespace zr::Usdz {

struct Entry {
    QString name;
    QByteArray data;
};

// How far a file being made on another thread has gone, and a request to stop it: `done` counts
// the scene's nodes written, then one for the zip; a stop is seen between two nodes.
struct Progress {
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    static int steps(const Export3D::Scene& scene) { return int(std::min<qsizetype>(scene.nodes.size(), INT_MAX - 1)) + 1; }
};

// The layer and its pictures (entry names relative to the layer); empty when stopped.
struct Layer {
    QByteArray text;
    QList<Entry> textures;
};
Layer layer(const Export3D::Scene& scene, Progress* progress = nullptr);

// A zip of stored entries, in the given order, each entry's data starting at a multiple of 64.
QByteArray storedZip(const QList<Entry>& entries);

// The whole file: "scene.usda" then the pictures; empty when stopped. Reads the scene only: any
// thread may make it from a scene that no other thread changes meanwhile.
QByteArray file(const Export3D::Scene& scene, Progress* progress = nullptr);

// A text as a USDA string literal, quotes included.
QByteArray quoted(const QString& text);

} // namespace zr::Usdz

namespace zr::Export3D {

// The USDZ file of a rack: its cases, devices and cables, without lids, not exploded.
QByteArray usdzData(const Rack& rack, const Sources& sources = Sources::shared());
// Writes it to path through the program's safe write: nothing, or the French sentence of the failure.
std::optional<QString> write(const Rack& rack, const QString& path, const Sources& sources = Sources::shared());
// Writes a file made by Usdz::file the same way (empty or too large for the zip: a failure); any
// thread may call it.
std::optional<QString> writeUsdz(const QByteArray& data, const QString& path);

// The name proposed for a rack's USDZ file: its name with every "/" replaced by "-", then ".usdz".
QString usdzFileName(const Rack& rack);
// The one message shown when the file could not be made.
inline QString usdzFailure() { return QStringLiteral("Le modèle 3D n'a pas pu être créé."); }

} // namespace zr::Export3D
