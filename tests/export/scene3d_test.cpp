/*
 * Builds small racks by hand, turns them into 3D scenes, and checks the resulting nodes, cameras
 * and plate pictures against figures worked out in the tests. The helpers at the top make a device
 * specification, a device and a 12 U rack; a test puts them together, calls scene() and finds a
 * device's node again by the device's id. Several tests build the scene twice, with and without
 * cables or exploded and not, and compare the two results. Depths go in as millimetres and come
 * out as metres, with x across the rack, y upwards and z running from 0 at the front to negative
 * values at the back.
 */
#include "export/scene3d.h"

#include "library/sample.h"

#include <QDir>
#include <gtest/gtest.h>
#include <set>

using namespace zr;
using namespace zr::Export3D;

namespace {

// Empty sources have no photo callback, so a device's front face falls back to the picture that
// plate() draws. PlateHasItsDevicesProportionsAtEveryHeight relies on that.
Sources noPictures() {
    return Sources{};
}

DeviceSpec spec(int units, double depthMM, bool half = false) {
    DeviceSpec s;
    s.id = QStringLiteral("test/box");
    s.brand = QStringLiteral("Marque");
    s.model = QStringLiteral("Boîte");
    s.units = units;
    s.depthMM = depthMM;
    // Left untouched unless asked for, so a full-width specification keeps the field's default.
    if (half) s.half = true;
    // Cables address a port as "group.index", counted from zero in the order of this list: "0.0"
    // is the first output, "1.1" the second input. Reordering or shortening the groups changes
    // which cable ends the tests find.
    s.ports = {PortGroup{Signal::sdi, PortDirection::output, 2, QStringLiteral("SDI"), std::nullopt},
               PortGroup{Signal::sdi, PortDirection::input, 2, QStringLiteral("SDI"), std::nullopt}};
    return s;
}

// The id is left as the Device type sets it. Copying a device into rack.devices keeps that id,
// which is how a test later finds the copy's node from its own variable.
Device device(const DeviceSpec& s, int u, bool rear = false, std::optional<int> side = std::nullopt) {
    Device d;
    d.spec = s;
    d.name = QStringLiteral("Appareil");
    d.u = u;
    d.rear = rear;
    d.side = side;
    return d;
}

// The expected values below rest on these two numbers: the back of the rack lies at z = −0.6 and
// its mid-height at 6 U.
Rack rack12() {
    Rack r;
    r.units = 12;
    r.depthMM = 600;
    return r;
}

// The pointer goes into the scene's own node list, so the scene must outlive it and stay
// unchanged; a temporary scene would leave it dangling. A device without a node gives null, and
// several callers dereference the result straight away.
const Node* deviceNode(const Scene& s, const QUuid& id) {
    for (const Node& n : s.nodes)
        if (n.device == id) return &n;
    return nullptr;
}

} // namespace

TEST(Scene3D, EmptyRackIsTheCasesAlone) {
    Rack r = rack12();
    r.bays = 2;
    const Scene plain = scene(r, false, false, false, noPictures());
    const Scene withCables = scene(r, true, false, false, noPictures());
    // One 12 U case is made of 153 nodes, so two bays give 306. A change in how a case is built
    // has to be carried over here.
    EXPECT_EQ(plain.nodes.size(), 2 * 153);
    EXPECT_EQ(withCables.nodes.size(), plain.nodes.size());
    // Case parts must stay nameless, because SampleRackHasOneNodePerDevice counts devices by their
    // names.
    for (const Node& n : plain.nodes) EXPECT_FALSE(n.name);
}

TEST(Scene3D, DeviceBoxes) {
    struct Case {
        const char* name;
        Device device;
        double x, y, z, width, height, length;
    };
    // Heights are written in thirds of a unit, so the middle of a 1 U device is 1.5 thirds above
    // its base. A device at position u starts u − 1 units up: 2 U at U3 starts at 6 thirds and its
    // centre is 3 further up, 9 thirds or 3 U. Each box is 2 mm lower than the units it fills.
    const double third = kUnit / 3;
    // z is the centre of the box: 300 mm from the front gives −0.15, and 200 mm from the back
    // gives −0.6 + 0.1 = −0.5. A depth of 900 mm is cut to the rack's 600, hence length 0.6 and
    // centre −0.3. Half width is 0.4826 / 2 = 0.2413, with its centre a quarter width, 0.12065,
    // off the middle; lane 0 has the opposite sign at the rear.
    const Case cases[] = {
        {"front 1 U at U1, flush with z = 0", device(spec(1, 300), 1), 0, 1.5 * third, -0.15, 0.4826,
         3 * third - 0.002, 0.3},
        {"deeper than its bay", device(spec(2, 900), 3), 0, (6 + 3) * third, -0.3, 0.4826, 6 * third - 0.002,
         0.6},
        {"rear device flush with the back", device(spec(1, 200), 5, true), 0, (12 + 1.5) * third, 0.1 - 0.6,
         0.4826, 3 * third - 0.002, 0.2},
        {"half width front, lane 0", device(spec(1, 200, true), 1), -0.12065, 1.5 * third, -0.1, 0.2413,
         3 * third - 0.002, 0.2},
        {"half width rear, lane 0, is on the right", device(spec(1, 200, true), 1, true), 0.12065, 1.5 * third,
         0.1 - 0.6, 0.2413, 3 * third - 0.002, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = rack12();
        r.devices = {c.device};
        const DeviceBox b = deviceBox(c.device, r, false);
        EXPECT_NEAR(b.x, c.x, 1e-9);
        EXPECT_NEAR(b.y, c.y, 1e-9);
        EXPECT_NEAR(b.z, c.z, 1e-9);
        EXPECT_NEAR(b.width, c.width, 1e-9);
        EXPECT_NEAR(b.height, c.height, 1e-9);
        EXPECT_NEAR(b.length, c.length, 1e-9);
        const Scene s = scene(r, false, false, false, noPictures());
        const Node* n = deviceNode(s, c.device.id);
        // Stops here when the node is missing, since the next lines dereference it.
        ASSERT_TRUE(n);
        EXPECT_EQ(n->name, QStringLiteral("Appareil"));
        // Node positions are floats in a QVector3D, so they cannot meet the 1e-9 asked of the box
        // itself.
        EXPECT_NEAR(n->position.z(), c.z, 1e-6);
    }
}

TEST(Scene3D, FacesShowTheSideTheDeviceIsMountedOn) {
    Rack r = rack12();
    const Device front = device(spec(1, 300), 1);
    const Device rear = device(spec(1, 300), 3, true);
    r.devices = {front, rear};
    QImage frontPhoto(40, 10, QImage::Format_RGB32);
    frontPhoto.fill(Qt::green);
    Sources sources;
    // The callback holds frontPhoto by reference, so the picture must live until scene() has
    // returned. A null QImage stands for a photo that does not exist, here the rear one.
    sources.photo = [&](const DeviceSpec&, bool isRear) { return isRear ? QImage() : frontPhoto; };
    const Scene s = scene(r, false, false, false, sources);
    const Node* f = deviceNode(s, front.id);
    const Node* b = deviceNode(s, rear.id);
    ASSERT_TRUE(f && b);
    // One material per face, indexed by BoxFace. The size is asserted first because the indexing
    // below would run past a shorter list.
    ASSERT_EQ(f->materials.size(), 6);
    EXPECT_EQ(f->materials[BoxFace::front]->picture->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_FALSE(f->materials[BoxFace::back]->picture); // no rear photo: the side material
    EXPECT_EQ(f->materials[BoxFace::back], f->materials[BoxFace::right]);
    // A rear device's front photo is on its −z face, towards the back of the rack.
    EXPECT_EQ(b->materials[BoxFace::back]->picture->pixelColor(0, 0), QColor(Qt::green));
    // The face turned to the front of the rack is this device's rear, for which there is no photo.
    EXPECT_FALSE(b->materials[BoxFace::front]->picture);
}

TEST(Scene3D, ExplodedLayoutMovesDevicesOut) {
    Rack r = rack12();
    const Device front = device(spec(2, 300), 6);  // centred on 6 U: the bay's mid-height
    const Device rear = device(spec(1, 300), 1, true);
    r.devices = {front, rear};
    const Scene plain = scene(r, false, false, false, noPictures());
    const Scene exploded = scene(r, false, false, true, noPictures());
    EXPECT_EQ(plain.nodes.size(), exploded.nodes.size());
    const QVector3D f0 = deviceNode(plain, front.id)->position, f1 = deviceNode(exploded, front.id)->position;
    const QVector3D b0 = deviceNode(plain, rear.id)->position, b1 = deviceNode(exploded, rear.id)->position;
    // Front and rear devices part by 0.45 m each, in opposite directions along z.
    EXPECT_NEAR(f1.z() - f0.z(), 0.45, 1e-6);
    EXPECT_NEAR(f1.y(), f0.y(), 1e-6);
    EXPECT_NEAR(b1.z() - b0.z(), -0.45, 1e-6);
    // The low device moves down by 35 % of its distance to mid-height.
    const double yc = 1.5 * kUnit / 3;
    // With yc at half a unit and mid-height at 6 U, the shift is −5.5 × 0.35 = −1.925 U, so
    // downwards. The front device is centred on 6 U, has no distance to scale and keeps its y.
    EXPECT_NEAR(b1.y() - b0.y(), (yc - 6 * kUnit) * 0.35, 1e-6);
}

TEST(Scene3D, CablesAreTubesBehindTheRack) {
    Rack r = rack12();
    const DeviceSpec s = spec(1, 300);
    Device a = device(s, 1), b = device(s, 4);
    r.devices = {a, b};
    // Thirteen cables, numbered 0 to 12, so that cable 12 exists for the plane check below, which
    // expects it back in the plane of cable 0.
    for (int i = 0; i < 13; ++i) {
        Cable cable;
        cable.from = {a.id, QStringLiteral("0.0")};
        cable.to = {b.id, i % 2 ? QStringLiteral("1.1") : QStringLiteral("1.0")};
        r.cables.append(cable);
    }
    // Port "9.9" matches no group of the specification, so one end of this cable cannot be placed.
    // It has to be skipped whole, without a loose tube or joint.
    Cable lost;
    lost.from = {a.id, QStringLiteral("9.9")};
    lost.to = {b.id, QStringLiteral("1.0")};
    r.cables.append(lost);
    const Scene without = scene(r, false, false, false, noPictures());
    // The first node past the cable-free scene is the first tube of cable 0. Its position is its
    // middle, halfway from the device's rear face at −0.3 to the cable plane at −0.63, which is
    // −0.465.
    const Scene with = scene(r, true, false, false, noPictures());
    // Every found cable: four tubes (all longer than 0.5 mm here) and five joints; the lost one none.
    EXPECT_EQ(with.nodes.size() - without.nodes.size(), 13 * 9);
    // The joints of cable 0 and cable 12 lie in the same plane, 3 cm behind the rack's depth;
    // cable 1's plane is 7 mm further back.
    QList<float> planes;
    // Cable nodes come after the rack's own, so starting at the size of the cable-free scene skips
    // cases and devices. Joints are the spheres, five a cable in order: joint j of cable i is
    // planes[5 * i + j].
    for (qsizetype i = without.nodes.size(); i < with.nodes.size(); ++i) {
        const Node& n = with.nodes[i];
        if (n.shape.kind == Shape::Kind::sphere) planes.append(n.position.z());
    }
    ASSERT_EQ(planes.size(), 13 * 5);
    // Joint 0 is the port itself; joint 1 is the first one on the cable's plane, at −0.6 − 0.03.
    EXPECT_NEAR(planes[1], -0.63, 1e-5);
    EXPECT_NEAR(planes[5 + 1], -0.637, 1e-5);
    EXPECT_NEAR(planes[12 * 5 + 1], -0.63, 1e-5);
    // The first point is port 0 of 4 on the first device's rear face.
    EXPECT_NEAR(with.nodes[without.nodes.size()].position.z(), (-0.3 + -0.63) / 2, 1e-5);
    const Scene exploded = scene(r, true, false, true, noPictures());
    QList<float> explodedPlanes;
    // Takes spheres from the whole scene, so index 0 is the first port only as long as cases and
    // devices contain no sphere.
    for (const Node& n : exploded.nodes)
        if (n.shape.kind == Shape::Kind::sphere) explodedPlanes.append(n.position.z());
    ASSERT_GE(explodedPlanes.size(), 2);
    EXPECT_NEAR(explodedPlanes[0], 0.45 - 0.3, 1e-5); // the port, on the pulled-out device
    // The plane moves back by 0.5 m, from −0.63 to −1.13. That keeps it behind a rear device
    // pulled out by 0.45 m, whose back then lies at −1.05.
    EXPECT_NEAR(explodedPlanes[1], -1.13, 1e-5);
}

TEST(Scene3D, TubesPointAlongTheirSegment) {
    Rack r = rack12();
    const DeviceSpec s = spec(1, 300);
    Device a = device(s, 1), b = device(s, 6);
    r.devices = {a, b};
    Cable cable;
    cable.from = {a.id, QStringLiteral("0.0")};
    cable.to = {b.id, QStringLiteral("1.0")};
    r.cables = {cable};
    const Scene sc = scene(r, true, false, false, noPictures());
    int tubes = 0;
    for (const Node& n : sc.nodes) {
        // Eight segments around tell a cable tube from the other cylinders of a scene. Giving
        // tubes another roundness would make the count below fail.
        if (n.shape.kind != Shape::Kind::cylinder || n.shape.segments != 8) continue;
        ++tubes;
        // An unrotated cylinder stands along y, so rotating that unit vector gives the direction
        // of the tube.
        const QVector3D axis = n.rotation.rotatedVector(QVector3D(0, 1, 0));
        EXPECT_NEAR(axis.length(), 1, 1e-5);
        // Each segment runs along one axis of the scene.
        const float biggest = std::max({std::abs(axis.x()), std::abs(axis.y()), std::abs(axis.z())});
        // In a unit vector the largest component reaches 1 only when the other two are zero, so a
        // slanted tube fails here.
        EXPECT_NEAR(biggest, 1, 1e-5);
    }
    EXPECT_EQ(tubes, 4);
}

TEST(Scene3D, CameraStandsFurtherBackWhenExploded) {
    const Rack r = Sample::project().racks.first();
    const Camera plain = camera(r, false);
    const Camera exploded = camera(r, true);
    EXPECT_EQ(plain.target, exploded.target);
    // The target stays put while the camera slides 0.7 m back and 0.7 × 0.42 = 0.294 m sideways,
    // at the same height.
    EXPECT_NEAR(exploded.position.z() - plain.position.z(), 0.7, 1e-5);
    EXPECT_NEAR(exploded.position.x() - plain.position.x(), 0.294, 1e-5);
    EXPECT_NEAR(exploded.position.y(), plain.position.y(), 1e-6);
    const double Hc = 12 * kUnit + 0.2;
    EXPECT_NEAR(plain.target.y(), Hc / 2 - 0.06, 1e-6);
    EXPECT_NEAR(plain.target.x(), 0.32, 1e-6);
    // The larger of 1.22 and the height Hc sets the distance: a rack lower than 1.22 m gives 0.3 +
    // 1.22 × 1.25 = 1.825 m.
    const double distance = 0.3 + std::max(0.64 + 0.58, Hc) * 1.25;
    EXPECT_NEAR(plain.position.z() - plain.target.z(), distance, 1e-5);
    EXPECT_EQ(plain.fieldOfView, 40);
}

TEST(Scene3D, PlateOfAGroupColour) {
    Device d = device(spec(2, 300), 1);
    d.name = QStringLiteral("Mélangeur");
    const QImage tinted = plate(d, QColor(0xFF, 0x6B, 0x1A));
    EXPECT_EQ(tinted.size(), QSize(1200, 220));
    const QColor corner = tinted.pixelColor(2, 2);
    // The fill is the group colour at 22 %: 255, 107 and 26 become about 56, 24 and 6. Pixel (2,
    // 2) lies in the corner, clear of the text, and the margin of 1.5 covers rounding to whole
    // values.
    EXPECT_NEAR(corner.red(), 0xFF * 0.22, 1.5);
    EXPECT_NEAR(corner.green(), 0x6B * 0.22, 1.5);
    EXPECT_NEAR(corner.blue(), 0x1A * 0.22, 1.5);
    int white = 0;
    // Samples one pixel in four, 600 × 110 in all, so 200 bright samples stand for roughly 800
    // pixels.
    for (int x = 0; x < 1200; x += 2)
        for (int y = 0; y < 220; y += 2)
            if (qGray(tinted.pixel(x, y)) > 230) ++white;
    EXPECT_GT(white, 200); // the two lines of white text
    // Without a group colour the fill is a grey of 0.14 × 255 = 35.7.
    const QImage plain = plate(d, std::nullopt);
    EXPECT_NEAR(qGray(plain.pixel(2, 2)), 0.14 * 255, 1.5);
}

// The two lines of a plate (the device's name, then its model) stay inside the plate, clear of its
// top and bottom edges, whatever their length: on a 1 U plate they once ran past both edges, so
// that the neighbouring units seemed to carry half a line of text.
TEST(Scene3D, PlateLabelsFitTheirPlate) {
    struct Case {
        const char* name;
        int units;
        QString device, model;
        double scale;
    };
    const QString longName = QStringLiteral("Mélangeur principal de la régie vidéo du plateau B, côté jardin");
    const Case cases[] = {
        {"1 U, short", 1, QStringLiteral("Mélangeur"), QStringLiteral("ATEM 2 M/E"), 1},
        {"1 U, names that wrap", 1, longName, QStringLiteral("Blackmagic ATEM 2 M/E Constellation HD 4K"), 1},
        {"1 U, drawn smaller", 1, longName, QStringLiteral("Blackmagic ATEM 2 M/E Constellation HD 4K"), 0.3},
        {"2 U, names that wrap", 2, longName.repeated(2), QStringLiteral("Constellation 8K").repeated(4), 1},
        {"1 U, one word past the width", 1, QStringLiteral("W").repeated(80), QStringLiteral("X").repeated(60), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device d = device(spec(c.units, 300), 1);
        d.name = c.device;
        // Emptied so that no brand can add to the text lengths chosen in the cases.
        d.spec.brand = QString();
        d.spec.model = c.model;
        const QImage picture = plate(d, std::nullopt, c.scale);
        // Pixel (0, 0) is taken as the background, and ink is whatever differs from it, soft
        // letter edges included.
        const QRgb fill = picture.pixel(0, 0);
        // Starts as an inside-out rectangle, so the first ink pixel sets the four bounds. Without
        // ink, bottom stays −1 and the assertion after the loop fails.
        int top = picture.height(), bottom = -1, left = picture.width(), right = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != fill) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0) << "the plate must carry its text";
        // Four per cent of the height, but at least one pixel: 4 on a plate 110 high, 8 on 220,
        // and 1 on 33, where 1.32 is cut down.
        const int edge = std::max(1, int(picture.height() * 0.04));
        EXPECT_GE(top, edge) << "text cut at the top";
        EXPECT_LT(bottom, picture.height() - edge) << "text cut at the bottom";
        EXPECT_GT(left, 0);
        EXPECT_LT(right, picture.width() - 1);
        // Both lines are there: ink in the upper and the lower half of the text block.
        const int middle = (top + bottom) / 2;
        int upper = 0, lower = 0;
        // The threshold of 180 counts the bright strokes and skips the dim edge pixels that the
        // bounds above took in.
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) > 180) ++(y < middle ? upper : lower);
        EXPECT_GT(upper, 0);
        EXPECT_GT(lower, 0);
        const QString folder = QStringLiteral(ZR_TEST_OUTPUT);
        QDir().mkpath(folder);
        // Spaces become hyphens and commas go, so "1 U, short" is saved as plate-1-U-short.png.
        picture.save(QDir(folder).filePath(QStringLiteral("plate-%1.png").arg(QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')))));
    }
}

// A plate is 1200 × units × 110 for every height a device may have, tall ones too: the face of a
// device is never stretched.
TEST(Scene3D, PlateHasItsDevicesProportionsAtEveryHeight) {
    for (int units : {1, 2, 12, 16, 17, 20}) {
        SCOPED_TRACE(units);
        Rack r = rack12();
        // Leaves room for the tallest case, 20 U starting at U1.
        r.units = 24;
        Device d = device(spec(units, 300), 1);
        r.devices = {d};
        EXPECT_EQ(plate(d, std::nullopt).size(), QSize(1200, units * 110));
        const Scene s = scene(r, false, false, false, noPictures());
        // Refers to the picture held by the scene, so s has to stay alive while it is used. The
        // proportion is compared and not the size, because a scene may draw its plates smaller to
        // keep within the pixel budget.
        const QImage& shown = *deviceNode(s, d.id)->materials[BoxFace::front]->picture;
        EXPECT_DOUBLE_EQ(double(shown.height()) / shown.width(), units * 110 / 1200.0);
    }
}

// A rack with more cables than the scene draws: the first ones are drawn, the scene says it is
// capped (the 3D tab then says that only a part is shown).
TEST(Scene3D, CablesPastTheirCapAreLeftOut) {
    struct Case {
        int cables;
        bool capped;
    };
    // Exactly at the cap nothing is left out and the flag stays false; one more cable sets it.
    // Cables between the same two ports count separately.
    for (const Case& c : {Case{kMaxCables, false}, Case{kMaxCables + 1, true}, Case{3 * kMaxCables, true}}) {
        SCOPED_TRACE(c.cables);
        Rack r = rack12();
        const DeviceSpec s = spec(1, 300);
        Device a = device(s, 1), b = device(s, 4);
        r.devices = {a, b};
        for (int i = 0; i < c.cables; ++i) {
            Cable cable;
            cable.from = {a.id, QStringLiteral("0.0")};
            cable.to = {b.id, QStringLiteral("1.0")};
            r.cables.append(cable);
        }
        const Scene without = scene(r, false, false, false, noPictures());
        const Scene with = scene(r, true, false, false, noPictures());
        EXPECT_EQ(with.capped, c.capped);
        EXPECT_EQ(with.nodes.size() - without.nodes.size(), std::min(c.cables, kMaxCables) * 9);
    }
}

TEST(Scene3D, AbsurdRacksAreCapped) {
    Rack r = rack12();
    r.bays = 256;
    r.units = 1000;
    r.depthMM = 1e6;
    Device d = device(spec(1000, 1e6), 1);
    d.bay = 200;
    r.devices = {d};
    const Scene s = scene(r, true, true, true, noPictures());
    EXPECT_TRUE(s.capped);
    // A 12 U case takes 153 nodes, so 400 a bay leaves room for a taller one while still showing
    // that the count follows the cap and not the 256 bays asked for.
    EXPECT_LT(s.nodes.size(), kMaxBays * 400);
    const Camera cam = camera(r, false);
    // camera() gets the same unlimited rack and not the scene, so it has to hold the dimensions
    // down itself.
    EXPECT_LT(cam.position.length(), 100);
}

TEST(Scene3D, SampleRackHasOneNodePerDevice) {
    const Rack r = Sample::project().racks.first();
    const Scene s = scene(r, true, false, false, noPictures());
    int named = 0;
    // Cable tubes and joints are in this scene too; they must carry no name for the count to match
    // the devices.
    for (const Node& n : s.nodes) named += n.name ? 1 : 0;
    EXPECT_EQ(named, r.devices.size());
    EXPECT_FALSE(s.capped);
}

TEST(Scene3D, ManyDevicesKeepPlatesWithinTheirBudget) {
    Rack r = rack12();
    r.units = 100;
    // Hundreds of different 40 U devices (each full-size plate 1200 × 4400) from a file.
    for (int i = 0; i < 600; ++i) {
        Device d = device(spec(40, 300), 1 + (i % 60));
        // Different names keep the plates from being shared. At 1200 × 4400, 600 full-size plates
        // would come to about 3.2 thousand million pixels.
        d.name = QStringLiteral("Appareil %1").arg(i);
        // Sixty devices a bay, at U1 to U60: the highest ends at U99, within the 100 U. i / 60
        // runs from 0 to 9, matching the ten bays set below.
        d.bay = i / 60;
        r.devices.append(d);
    }
    r.bays = 10;
    const Scene s = scene(r, false, false, false, Sources{});
    qint64 pixels = 0;
    // Nodes may share a plate, so pictures are counted once by address. The scene s keeps them
    // alive, which keeps these raw pointers valid.
    QSet<const QImage*> seen;
    for (const Node& n : s.nodes) {
        if (!n.device) continue;
        const QImage* image = n.materials[BoxFace::front]->picture.get();
        if (seen.contains(image)) continue;
        seen.insert(image);
        pixels += qint64(image->width()) * image->height();
    }
    EXPECT_LE(pixels, kPlatePixelBudget * 101 / 100); // a pixel's rounding per side
    // All of them drawn smaller by the same scale, keeping the plate's proportions.
    std::set<std::pair<int, int>> sizes;
    for (const QImage* image : seen) sizes.insert({image->width(), image->height()});
    ASSERT_EQ(sizes.size(), 1u);
    // Rounding to whole pixels shifts the proportion of a reduced plate a little, hence the margin
    // of 0.05 around 3.667.
    EXPECT_NEAR(double(sizes.begin()->second) / sizes.begin()->first, 4400.0 / 1200, 0.05);
    // The same device twice shares one plate.
    Rack twins = rack12();
    twins.devices = {device(spec(1, 300), 1), device(spec(1, 300), 3)};
    const Scene t = scene(twins, false, false, false, Sources{});
    // Compares the pointers and not the pixels: the two devices differ in place and id, but in
    // nothing that the plate shows.
    EXPECT_EQ(deviceNode(t, twins.devices[0].id)->materials[BoxFace::front]->picture,
              deviceNode(t, twins.devices[1].id)->materials[BoxFace::front]->picture);
}
