#include "export/quickmodel.h"

#include "export/cameracontrol.h"
#include "export/mesh3d.h"
#include "library/sample.h"

#include <QSet>
#include <cstring>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::Export3D;

namespace {

QList<Quick3D::Vertex> vertices(const Quick3D::Part& part) {
    QList<Quick3D::Vertex> out(part.vertices.size() / qsizetype(sizeof(Quick3D::Vertex)));
    std::memcpy(out.data(), part.vertices.constData(), size_t(out.size()) * sizeof(Quick3D::Vertex));
    return out;
}

QList<quint32> indices(const Quick3D::Part& part) {
    QList<quint32> out(part.indices.size() / qsizetype(sizeof(quint32)));
    std::memcpy(out.data(), part.indices.constData(), size_t(out.size()) * sizeof(quint32));
    return out;
}

// The scene of two boxes, one wearing a picture and one a colour, a third box sharing the picture.
Scene threeBoxes(const Picture& picture) {
    Scene s;
    const MaterialRef pictured = material(picture, 0.4, 0.8);
    const MaterialRef red = material(QColor(200, 10, 10), 0.3, 0);
    for (int i = 0; i < 3; ++i) {
        Node n;
        n.shape.width = n.shape.height = n.shape.length = 0.1;
        n.position = QVector3D(float(i), 0, 0);
        n.materials = {i == 1 ? red : pictured};
        s.nodes.append(n);
    }
    return s;
}

} // namespace

TEST(QuickModel, PartsShareAMaterialAndThePicturesAreListedOnce) {
    const auto picture = std::make_shared<const QImage>(QImage(8, 8, QImage::Format_RGB32));
    const Scene scene = threeBoxes(picture);
    const Dress d;
    const Quick3D::Model model = Quick3D::model(scene, d);
    // The pictured boxes, the red one, and the floor last.
    ASSERT_EQ(model.parts.size(), 3);
    ASSERT_EQ(model.textures.size(), 1);
    const Quick3D::Part& pictured = model.parts[0];
    const Quick3D::Part& red = model.parts[1];
    const Quick3D::Part& floor = model.parts[2];
    EXPECT_EQ(pictured.texture, 0);
    EXPECT_EQ(pictured.color, QColor(Qt::white)); // a picture is shown as it is
    EXPECT_DOUBLE_EQ(pictured.metalness, 0.8);     // the material's own
    EXPECT_EQ(red.texture, -1);
    EXPECT_EQ(red.color, QColor(200, 10, 10));
    EXPECT_TRUE(pictured.castsShadows && red.castsShadows);
    EXPECT_FALSE(floor.castsShadows);
    EXPECT_EQ(floor.color, d.floorColor);

    const qsizetype boxTriangles = mesh(scene.nodes.first()).triangleCount();
    EXPECT_EQ(indices(pictured).size(), 2 * 3 * boxTriangles);
    EXPECT_EQ(indices(red).size(), 3 * boxTriangles);
    EXPECT_EQ(indices(floor).size(), 3 * mesh([&] {
                                              Node n;
                                              n.shape.kind = Shape::Kind::plane;
                                              n.shape.width = n.shape.height = 60;
                                              return n;
                                          }())
                                              .triangleCount());

    // Every index names a vertex, the vertices are in the world, inside the part's bounds.
    for (const Quick3D::Part& part : model.parts) {
        const QList<Quick3D::Vertex> v = vertices(part);
        ASSERT_FALSE(v.isEmpty());
        for (quint32 i : indices(part)) ASSERT_LT(i, quint32(v.size()));
        for (const Quick3D::Vertex& x : v)
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(x.p[k], part.low[k]);
                EXPECT_LE(x.p[k], part.high[k]);
            }
    }
    EXPECT_NEAR(pictured.low.x(), -0.05, 1e-5);
    EXPECT_NEAR(pictured.high.x(), 2.05, 1e-5);
    EXPECT_NEAR(floor.low.y(), d.floorY, 1e-5);
    EXPECT_NEAR(floor.high.y(), d.floorY, 1e-5);
}

TEST(QuickModel, TheSampleRackKeepsEveryTriangleAndItsLightAimsAtTheRack) {
    const Rack rack = Sample::project().racks.first();
    const Scene scene = Export3D::scene(rack, true, false, false, Sources{});
    const Dress d = dress(rack);
    const Quick3D::Model model = Quick3D::model(scene, d);
    qsizetype expected = 2; // the floor
    QSet<const QImage*> pictures;
    for (const Node& n : scene.nodes) {
        if (n.materials.isEmpty()) continue;
        expected += mesh(n).triangleCount();
        for (const MaterialRef& m : n.materials)
            for (const Picture& p : {m->picture, m->normalMap})
                if (p) pictures.insert(p.get());
    }
    qsizetype triangles = 0;
    for (const Quick3D::Part& p : model.parts) triangles += indices(p).size() / 3;
    EXPECT_EQ(triangles, expected);
    EXPECT_LE(model.textures.size(), pictures.size());
    EXPECT_GT(model.textures.size(), 0);
    EXPECT_LT(model.parts.size(), 60); // merged: a few draw calls for the whole rack
    EXPECT_EQ(model.lightPosition, d.light);
    EXPECT_EQ(model.lightRotation, lookAt(d.light, d.aim));
}

TEST(QuickModel, ThePoseLooksAtTheCameraTarget) {
    const Camera c = camera(Sample::project().racks.first(), false);
    const Quick3D::Pose p = Quick3D::pose(c);
    EXPECT_EQ(p.position, c.position);
    EXPECT_DOUBLE_EQ(p.fieldOfView, c.fieldOfView);
    const QVector3D forward = p.rotation.rotatedVector(QVector3D(0, 0, -1));
    EXPECT_GT(QVector3D::dotProduct(forward, (c.target - c.position).normalized()), 0.9999f);
}

// The laminate's parts wear its normal map at the laminate's intensity; the studio light probe, when
// this renderer gets it (forced here), comes with the dress's intensities and a floor mirroring as
// much as its reflectivity; without it, the plain lights.
TEST(QuickModel, LaminateReliefAndTheStudioLightProbe) {
    const Rack rack = Sample::project().racks.first();
    const Scene scene = Export3D::scene(rack, false, false, false, Sources{});
    const Dress d = dress(rack);
    struct Case {
        const char* what;
        bool probe;
    };
    for (const Case& c : {Case{"plain lights", false}, Case{"light probe", true}}) {
        SCOPED_TRACE(c.what);
        Quick3D::ForceLightProbe force(c.probe);
        const Quick3D::Model model = Quick3D::model(scene, d);
        int relief = 0;
        for (const Quick3D::Part& p : model.parts) {
            if (p.normalTexture < 0) continue;
            ++relief;
            EXPECT_EQ(model.textures[p.normalTexture], *laminateNormalMap());
            EXPECT_EQ(model.textures[p.texture], *laminateTexture());
            EXPECT_DOUBLE_EQ(p.normalStrength, 0.25);
        }
        EXPECT_GE(relief, 1);
        const Quick3D::Part& floor = model.parts.last();
        if (c.probe) {
            EXPECT_EQ(model.environment, *studio());
            EXPECT_DOUBLE_EQ(model.environmentIntensity, 1.7);
            EXPECT_DOUBLE_EQ(model.lightBrightness, 0.9);
            EXPECT_DOUBLE_EQ(floor.specularAmount, 0.025 / 0.04 * 0.5);
        } else {
            EXPECT_TRUE(model.environment.isNull());
            EXPECT_DOUBLE_EQ(floor.specularAmount, 0.5);
        }
    }
}

// Devices' pictures share atlas pages: hundreds of different plates make a few parts and textures,
// and every picture still shows on its own face, upright, each corner where it belongs.
TEST(QuickModel, PicturesShareAtlasPagesAndShowWhereTheyBelong) {
    Rack rack;
    rack.units = 60;
    rack.bays = 4;
    const auto quadrants = [](int i) {
        // Four colours in the corners, one set per device.
        QImage image(300 + i, 90, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x < image.width() / 2 ? 250 : 10, y < image.height() / 2 ? 240 : 20, i));
        return image;
    };
    QList<QImage> photos;
    for (int i = 0; i < 240; ++i) {
        Device d;
        d.spec.id = QStringLiteral("test/%1").arg(i);
        d.spec.units = 1;
        d.spec.depthMM = 300;
        d.bay = i / 60;
        d.u = 1 + i % 60;
        rack.devices.append(d);
        photos.append(quadrants(i));
    }
    Sources sources;
    sources.photo = [&](const DeviceSpec& spec, bool rear) {
        return rear ? QImage() : photos[spec.id.section(QLatin1Char('/'), 1).toInt()];
    };
    const Scene s = Export3D::scene(rack, false, false, false, sources);
    const Quick3D::Model model = Quick3D::model(s, Dress{});
    EXPECT_LT(model.parts.size(), 40);
    EXPECT_LT(model.textures.size(), 20);
    // Each device's front face: its four corners in the picture of its own colour set.
    int checked = 0;
    for (const Quick3D::Part& part : model.parts) {
        if (part.texture < 0) continue;
        const QImage& page = model.textures[part.texture];
        for (const Quick3D::Vertex& x : vertices(part)) {
            if (x.n[2] < 0.99f || std::abs(x.p[2]) > 1e-5f || x.p[1] < 0) continue; // the devices' front faces
            // The device from where the corner is: 1 U each from the bottom, bays 0.64 apart.
            const int bay = int(std::lround(x.p[0] / 0.64));
            const int below = int(std::floor(x.p[1] / kUnit));
            const int i = bay * 60 + below;
            ASSERT_LT(i, 240);
            const bool right = x.p[0] > bay * 0.64f, top = x.p[1] - below * kUnit > kUnit / 2;
            // Sampled a little inwards from the corner.
            const QRgb at = page.pixel(std::clamp(int(x.uv[0] * page.width()) + (right ? -3 : 3), 0, page.width() - 1),
                                       std::clamp(int(x.uv[1] * page.height()) + (top ? 3 : -3), 0, page.height() - 1));
            EXPECT_EQ(qRed(at), right ? 10 : 250) << i;
            EXPECT_EQ(qGreen(at), top ? 240 : 20) << i;
            EXPECT_EQ(qBlue(at), i);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 240 * 4);
}

// Only the case logo's part blends by its picture's alpha, and it casts no shadow (its shadow would
// be its whole rectangle); the device photos, even with an alpha channel, and every other part stay
// opaque and keep their shadows.
TEST(QuickModel, OnlyTheCaseLogoBlendsByItsAlpha) {
    Rack rack;
    rack.units = 12;
    Device d;
    d.spec.units = 2;
    d.spec.depthMM = 300;
    rack.devices = {d};
    QImage logo(100, 50, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255, 0));
    QImage photo(60, 20, QImage::Format_ARGB32);
    photo.fill(QColor(10, 200, 30, 128));
    struct Case {
        const char* what;
        std::optional<QImage> logo;
        int blended;
    };
    const Case cases[] = {
        {"transparent logo", logo, 1},
        {"opaque logo", logo.convertToFormat(QImage::Format_RGB32), 0},
        {"no logo", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sources sources;
        sources.photo = [photo](const DeviceSpec&, bool rear) { return rear ? QImage() : photo; };
        sources.caseLogo = c.logo;
        const Quick3D::Model m = Quick3D::model(scene(rack, false, false, false, sources), dress(rack));
        int blended = 0;
        for (const Quick3D::Part& p : m.parts) {
            if (!p.blend) continue;
            ++blended;
            ASSERT_GE(p.texture, 0);
            EXPECT_EQ(m.textures[p.texture].size(), logo.size());
            EXPECT_TRUE(p.unlit);
            EXPECT_FALSE(p.castsShadows);
        }
        EXPECT_EQ(blended, c.blended);
        // The photo's part keeps its shadow.
        bool photoSeen = false;
        for (const Quick3D::Part& p : m.parts)
            if (p.texture >= 0 && m.textures[p.texture].size() == photo.size()) {
                photoSeen = true;
                EXPECT_TRUE(p.castsShadows);
            }
        EXPECT_TRUE(photoSeen);
    }
}

// Closed shapes are drawn from outside only; a part holding a plane or a tube without its discs
// (seen from behind as well) stays drawn from both sides, on an atlas page too. The floor, a plane,
// is drawn from both sides.
TEST(QuickModel, OnlyPartsThatCanBeSeenFromBehindAreDoubleSided) {
    const auto photo = [](int size) {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return std::make_shared<const QImage>(image);
    };
    const auto node = [](Shape::Kind kind, const MaterialRef& m, bool caps = true) {
        Node n;
        n.shape.kind = kind;
        n.shape.width = n.shape.height = n.shape.length = 0.1;
        n.shape.radius = 0.02;
        n.shape.caps = caps;
        n.materials = {m};
        return n;
    };
    const MaterialRef grey = material(QColor(90, 90, 90), 0.5, 0);
    auto oneSided = std::make_shared<Material>(*grey);
    oneSided->doubleSided = false;
    const MaterialRef pictureA = material(photo(16), 0.5, 0), pictureB = material(photo(24), 0.5, 0);
    struct Case {
        const char* what;
        QList<Node> nodes;
        bool doubleSided; // the first part's
    };
    const Case cases[] = {
        {"a box", {node(Shape::Kind::box, grey)}, false},
        {"a capped cylinder", {node(Shape::Kind::cylinder, grey)}, false},
        {"a sphere", {node(Shape::Kind::sphere, grey)}, false},
        {"a plane", {node(Shape::Kind::plane, grey)}, true},
        {"a tube without its discs", {node(Shape::Kind::cylinder, grey, false)}, true},
        {"a box and a plane of one material", {node(Shape::Kind::box, grey), node(Shape::Kind::plane, grey)}, true},
        {"a plane of a one-sided material", {node(Shape::Kind::plane, oneSided)}, false},
        {"two pictured boxes on a page", {node(Shape::Kind::box, pictureA), node(Shape::Kind::box, pictureB)}, false},
        {"a pictured box and plane on a page",
         {node(Shape::Kind::box, pictureA), node(Shape::Kind::plane, pictureB)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.nodes = c.nodes;
        const Quick3D::Model model = Quick3D::model(scene, Dress{});
        ASSERT_EQ(model.parts.size(), 2);
        EXPECT_EQ(model.parts.first().doubleSided, c.doubleSided);
        EXPECT_TRUE(model.parts.last().doubleSided);
    }
}
