#pragma once

// The rack in its flight cases as a plain 3D scene: a flat list of nodes, each a shape placed by its
// centre and turned by a rotation, wearing one material (or one per face of a box). Built by plain
// code from a Rack, with no GPU and no 3D engine; the 3D view, the snapshots and the USDZ writer all
// draw this one scene.
//
// Scene units are metres: x to the right seen from the front, y up, z towards the viewer. Bay b is
// centred on x = b × 0.64, y = 0 is the bottom of unit 1, z = 0 the front plane of the bay.

#include "model/model.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuaternion>
#include <QVector3D>
#include <memory>
#include <optional>

namespace zr::Export3D {

constexpr double kUnit = 0.04445;    // one rack unit in metres
constexpr double kBayPitch = 0.64;   // x distance between two bay centres
constexpr double kCaseWidth = 0.5486;

// What is built at most from a rack read from a file, so that absurd values never exhaust memory
// and the 3D tab and the USDZ file stay quick: far more than a real show's rack holds (the fullest
// racks of a large show have about 40 devices and 125 cables).
constexpr int kMaxBays = 24;
constexpr int kMaxBayUnits = 100;
constexpr double kMinBayDepth = 0.05;
constexpr double kMaxBayDepth = 4.0;
constexpr int kMaxDevices = 1500;
constexpr int kMaxCables = 1000;

// A picture shared by the materials that show it; compared by identity.
using Picture = std::shared_ptr<const QImage>;

struct Material {
    enum class Lighting { physical, constant };
    QColor color = Qt::white;       // diffuse colour, used when there is no picture
    Picture picture;                // diffuse picture, repeating over the face
    double roughness = 0.5;
    double metalness = 0;
    Lighting lighting = Lighting::physical;
    bool doubleSided = true;
    // The picture's alpha lets what lies behind show through its transparent parts (the case logo);
    // otherwise a picture is opaque, whatever its alpha.
    bool seeThrough = false;
    // How many times the picture repeats across a face (u, v); the laminate's 3 cm tiles.
    double repeatU = 1;
    double repeatV = 1;
    // The relief of the picture as a tangent-space normal map (the laminate's grain), at this intensity.
    Picture normalMap;
    double normalIntensity = 0;

    friend bool operator==(const Material&, const Material&) = default;
};
using MaterialRef = std::shared_ptr<const Material>;

struct Shape {
    enum class Kind { box, cylinder, sphere, plane };
    Kind kind = Kind::box;
    // box: width (x), height (y), length (z); plane: width (x), height (y), facing +z.
    double width = 0;
    double height = 0;   // box and plane height; cylinder height along its axis (y)
    double length = 0;
    double radius = 0;   // cylinder and sphere
    double chamfer = 0;  // box edge radius: the edges are rounded by it
    int segments = 24;   // cylinder radial segments
    bool caps = true;    // a cylinder's two discs; a cable's tube has none (its joints close it)

    friend bool operator==(const Shape&, const Shape&) = default;
};

// Face order of a box's six materials: front (+z), right (+x), back (−z), left (−x), top, bottom.
enum BoxFace { front = 0, right = 1, back = 2, left = 3, top = 4, bottom = 5 };

struct Node {
    Shape shape;
    QVector3D position;
    QQuaternion rotation;
    // One material for the whole shape, or six for a box (BoxFace order).
    QList<MaterialRef> materials;
    // Only device nodes have a name: the device's own (user text, never an identifier).
    std::optional<QString> name;
    // The device a node shows, for device nodes.
    std::optional<QUuid> device;
};

struct Scene {
    QList<Node> nodes;
    // Set when the rack was larger than what is built (bays, units, depth, devices or cables).
    bool capped = false;
};

// ---------------------------------------------------------------- materials and pictures

MaterialRef material(const QColor& color, double roughness, double metalness);
MaterialRef material(const Picture& picture, double roughness, double metalness);
QColor grey(double white);

// The laminate tile (64 × 64) and the studio backdrop (1024 × 512): made once per process.
const Picture& laminateTexture();
const Picture& studio();
// The laminate tile's relief as a normal map (64 × 64, RGB = the normal's x, y, z from 0 to 255, with
// x along the picture's rows and y down its columns): made once per process.
const Picture& laminateNormalMap();
// The rail of a bay of `units` units (64 px wide, 112 px per unit, one hole per third), new each call.
Picture railTexture(int units);

// ---------------------------------------------------------------- the case of one bay

// The bay's height in units and depth in metres, as built (capped).
int caseUnits(const Rack& rack, int bay);
double caseDepth(const Rack& rack, int bay);

// Adds the flight case of one bay. `logo` is the picture on both sides (none: no logo).
void addCase(const Rack& rack, int bay, bool lids, Scene& scene, const std::optional<QImage>& logo);
void lid(double z, int bay, double outerW, double outerBottom, double outerTop, Scene& scene,
         const MaterialRef& laminate, const MaterialRef& alu, const MaterialRef& steel);

// ---------------------------------------------------------------- the rack

struct Explosion {
    double dy = 0;
    double dz = 0;
};
Explosion explosion(const Device& device, const Rack& rack, bool exploded);

// The front plate drawn when a device has no photo: 1200 × max(units, 1) × 110 (units counted up to
// the tallest bay built), every length times `scale`.
QImage plate(const Device& device, const std::optional<QColor>& tint, double scale = 1);
// The pixels of the plates one scene draws at most; past them, every plate is drawn smaller by the
// same scale (a rack of hundreds of devices from a file never fills the memory with plates).
constexpr qint64 kPlatePixelBudget = 8'000'000;

// Where the scene takes the pictures of devices and the case logo; the defaults read the shared
// photo store and settings.
struct Sources {
    std::function<QImage(const DeviceSpec&, bool rear)> photo;
    std::optional<QImage> caseLogo;
    static Sources shared();
};

Scene scene(const Rack& rack, bool cables, bool lids, bool exploded, const Sources& sources = Sources::shared());
void addCables(const Rack& rack, bool exploded, Scene& scene);

// The box of a device, as the scene places it.
struct DeviceBox {
    double x = 0, y = 0, z = 0;
    double width = 0, height = 0, length = 0;
    double lane = 0;
    double bayDepth = 0;
};
DeviceBox deviceBox(const Device& device, const Rack& rack, bool exploded);

// ---------------------------------------------------------------- around the model

struct Camera {
    QVector3D position;
    QVector3D target;
    double fieldOfView = 40; // degrees, vertical
    double nearPlane = 0.05;
    double farPlane = 50;
};
Camera camera(const Rack& rack, bool exploded);

// The studio light, floor and aim point of a rack.
struct Dress {
    QVector3D aim;
    QVector3D light;           // where the directional light stands, pointing at `aim`
    double floorY = -0.129;    // where the castor wheels touch
    QColor floorColor = grey(0.13);
    double floorReflectivity = 0.025;
    double reflectionFalloffEnd = 0.4; // metres above the floor where its reflection has faded out
    double environmentIntensity = 1.7; // the studio picture as the scene's light probe
    double lightIntensity = 900;       // the shadowing light, in lumens (1000: the default light)
};
Dress dress(const Rack& rack);

} // namespace zr::Export3D
