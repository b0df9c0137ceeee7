#pragma once

// The face of the 3D module (libzelvar-3d.so, src/export/module/), the only code that uses Qt Quick
// and Qt Quick 3D: the program hands it a model already merged into plain geometry (quickmodel.h)
// and a camera, and gets back a widget drawing them, or one picture drawn offscreen. Everything
// crosses as plain data and Qt values; nothing here is a function of the program's libraries, and no
// exception crosses: the module answers null or false instead.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QQuaternion>
#include <QSize>
#include <QVector3D>
#include <functional>

class QWidget;
class QWindow;

namespace zr::Quick3D {

// One vertex of a part's geometry: position, normal, texture coordinates and the directions in which
// they grow (for the normal maps), interleaved.
struct Vertex {
    float p[3];
    float n[3];
    float uv[2];
    float t[3];
    float b[3];
};

// The triangles of one material: one geometry and one draw call.
struct Part {
    QByteArray vertices; // Vertex after Vertex
    QByteArray indices;  // quint32 triples
    QVector3D low, high; // bounds of the vertices
    int texture = -1;    // index in Model::textures, or none
    int normalTexture = -1; // the normal map, an index in Model::textures, or none
    double normalStrength = 0;
    QColor color;        // the base colour (white under a picture)
    double roughness = 0.5;
    double metalness = 0;
    double specularAmount = 0.5; // how much a non-metal mirrors (0.5: 4 % at normal incidence)
    bool unlit = false;
    bool doubleSided = false;
    bool castsShadows = true;
    // Blended by its picture's alpha, so that the surface behind shows through its transparent parts
    // (the case logo). Its texture keeps its alpha; every other texture is uploaded opaque.
    bool blend = false;
};

struct Model {
    QList<Part> parts;
    QList<QImage> textures; // each uploaded once, shared by the parts that name it
    QVector3D lightPosition;
    QQuaternion lightRotation;
    // The studio picture lighting the scene as its light probe, with the one shadowing light, the
    // floor mirroring it; none: the plain lights (a key light, two fills and an ambient share).
    QImage environment;
    double environmentIntensity = 1;
    double lightBrightness = 1;      // the shadowing light with the probe (1: the default light)
};

struct Pose {
    QVector3D position;
    QQuaternion rotation;
    double fieldOfView = 40; // vertical, in degrees
};

// A widget drawing a model: a child of the widget it was made for, deleted with it. The frames are
// drawn by a window of their own inside it, whose mouse, wheel and pinch events go to that widget
// and which shows that widget's cursor.
class Surface {
public:
    virtual QWidget* widget() = 0;
    // The window drawing the frames.
    virtual QWindow* window() = 0;
    // Replaces the model; its pictures are uploaded anew. The first model waits until the window
    // has drawn once (empty, at once), so that the model's first frame leaves the main thread free.
    virtual void setModel(const Model& model) = 0;
    virtual void setPose(const Pose& pose) = 0;
    // The key light's shadows; the pictures' mipmaps come with the first frame that has them, and
    // stay.
    virtual void setShadows(bool on) = 0;
    // 4× multisampling.
    virtual void setMultisampling(bool on) = 0;
    // Called on the main thread after each frame showing the model is on screen.
    virtual void setFrameCallback(std::function<void()> callback) = 0;
    // The frame as drawn now (rendered first when needed).
    virtual QImage grab() = 0;

protected:
    ~Surface() = default;
};

// The module's table (zr::Module::table<Table>("3d")).
struct Table {
    // A surface drawing on `background`, a child of `parent`; null when Qt Quick cannot make it.
    Surface* (*makeSurface)(QWidget* parent, const QColor& background);
    // The model from the pose in a picture of `size`, drawn in a window never shown; false when no
    // picture could be made.
    bool (*render)(const Model& model, const Pose& pose, const QSize& size, const QColor& background,
                   QImage* picture);
    // Makes the QML engine and compiles the view's scene, as the first surface would (main thread).
    void (*prepare)();
};

} // namespace zr::Quick3D
