#include "export/snapshot3d.h"

#include "cabling/autocable.h"
#include "export/gpu.h"
#include "export/quickmodel.h"
#include "library/sample.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::Export3D;

namespace {

QString output(const QString& name) {
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    return QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(name);
}

// Top-left red, top-right green, bottom-left blue, bottom-right white.
QImage quadrants() {
    QImage image(400, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixel(x, y, y < 50 ? (x < 200 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                        : (x < 200 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return image;
}

int distinctGreys(const QImage& image) {
    QSet<int> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) seen.insert(qGray(image.pixel(x, y)) / 8);
    return int(seen.size());
}

double difference(const QImage& a, const QImage& b) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 5)
        for (int x = 0; x < a.width(); x += 5, ++n) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / std::max(n, 1);
}

} // namespace

TEST(Snapshot3D, MachineHasAGpuUnderXvfb) {
    EXPECT_TRUE(Gpu::available());
}

TEST(Snapshot3D, OpenClosedAndExplodedPicturesOfTheSampleRack) {
    const Rack rack = Sample::project().racks.first();
    const auto open = snapshot(rack, false, false, QSize(1400, 1000));
    const auto closed = snapshot(rack, true, false, QSize(1400, 1000));
    const auto exploded = snapshot(rack, false, true, QSize(1400, 1000));
    ASSERT_TRUE(open && closed && exploded);
    EXPECT_EQ(open->size(), QSize(1400, 1000));
    open->save(output(QStringLiteral("3d-open.png")));
    closed->save(output(QStringLiteral("3d-closed.png")));
    exploded->save(output(QStringLiteral("3d-exploded.png")));
    EXPECT_GT(distinctGreys(*open), 12); // not a flat background
    EXPECT_GT(difference(*open, *closed), 1.0);
    EXPECT_GT(difference(*open, *exploded), 1.0);
}

TEST(Snapshot3D, PictureReadsUprightOnADeviceFront) {
    Rack rack;
    rack.units = 4;
    Device d;
    d.spec.units = 4;
    d.spec.depthMM = 400;
    d.name = QStringLiteral("Test");
    rack.devices = {d};
    Sources sources;
    const QImage picture = quadrants();
    sources.photo = [picture](const DeviceSpec&, bool rear) { return rear ? QImage() : picture; };
    // Straight in front of the device, close enough for its face to fill the middle.
    Camera cam = camera(rack, false);
    cam.target = QVector3D(0, float(2 * kUnit), 0);
    cam.position = QVector3D(0, float(2 * kUnit), 0.9f);
    const auto image = render(scene(rack, false, false, false, sources), dress(rack), cam, QSize(800, 600));
    ASSERT_TRUE(image);
    image->save(output(QStringLiteral("3d-upright.png")));
    const auto at = [&](double fx, double fy) { return image->pixelColor(int(fx * 800), int(fy * 600)); };
    // The face spans about ±0.24 m across and ±0.089 m high at 0.9 m: the middle 60 % × 20 %.
    const QColor topLeft = at(0.35, 0.45), topRight = at(0.65, 0.45);
    const QColor bottomLeft = at(0.35, 0.55), bottomRight = at(0.65, 0.55);
    EXPECT_GT(topLeft.red(), topLeft.green() + 40) << "top left should be red";
    EXPECT_GT(topRight.green(), topRight.red() + 40) << "top right should be green";
    EXPECT_GT(bottomLeft.blue(), bottomLeft.red() + 40) << "bottom left should be blue";
    EXPECT_GT(bottomRight.red(), 120);
    EXPECT_GT(bottomRight.blue(), 120);
}

TEST(Snapshot3D, CablesShowBehindTheExplodedRack) {
    Rack rack = Sample::project().racks.first();
    ASSERT_GT(autoCable(rack), 0);
    // From behind and to the left, where the cable planes are.
    Camera cam = camera(rack, true);
    const QVector3D front = cam.position - cam.target;
    cam.position = cam.target + QVector3D(-front.x(), front.y(), -front.z());
    const auto with = render(scene(rack, true, false, true, Sources{}), dress(rack), cam, QSize(1000, 700));
    const auto without = render(scene(rack, false, false, true, Sources{}), dress(rack), cam, QSize(1000, 700));
    ASSERT_TRUE(with && without);
    with->save(output(QStringLiteral("3d-exploded-cables-behind.png")));
    EXPECT_GT(difference(*with, *without), 0.2);
}

TEST(Snapshot3D, NoPictureWithoutGpu) {
    Gpu::ForceOff off;
    EXPECT_FALSE(Gpu::available());
    EXPECT_FALSE(snapshot(Sample::project().racks.first(), false, false, QSize(200, 100)));
}

// The studio picture as light probe, forced here (a software renderer gets the plain lights): the
// picture differs from the plain one, and the floor before the case mirrors the studio, so that it
// is not one flat grey as under the plain lights (where nothing but shadows changes it).
TEST(Snapshot3D, StudioLightProbeLightsTheCaseAndTheFloorMirrorsIt) {
    const Rack rack = Sample::project().racks.first();
    const QSize size(1400, 1000);
    const auto plain = snapshot(rack, false, false, size);
    std::optional<QImage> probed;
    {
        Quick3D::ForceLightProbe probe(true);
        probed = snapshot(rack, false, false, size);
    }
    ASSERT_TRUE(plain && probed);
    probed->save(output(QStringLiteral("3d-light-probe.png")));
    EXPECT_GT(difference(*plain, *probed), 2.0);
    // The strip of floor below the castors, across the picture.
    const auto floorRange = [](const QImage& image) {
        int low = 255, high = 0;
        for (int y = int(image.height() * 0.94); y < int(image.height() * 0.99); y += 4)
            for (int x = int(image.width() * 0.05); x < int(image.width() * 0.95); x += 10) {
                low = std::min(low, qGray(image.pixel(x, y)));
                high = std::max(high, qGray(image.pixel(x, y)));
            }
        return high - low;
    };
    EXPECT_GE(floorRange(*probed), 4);
    EXPECT_GE(floorRange(*probed), floorRange(*plain) + 3);
}

// A logo that is mostly transparent with an opaque white mark in its middle, seen square on from
// the right of a 12 U case: where the logo is transparent the case's side panel shows through, as
// dark as the panel beside the logo (not the white of the transparent pixels' colour), the mark is
// white, and a half-transparent band is half way between the two (its alpha counted once).
TEST(Snapshot3D, CaseLogoShowsThePanelThroughItsTransparentParts) {
    Rack rack;
    rack.units = 12;
    rack.depthMM = 600;
    QImage logo(400, 200, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255, 0));
    for (int y = 60; y < 140; ++y)
        for (int x = 120; x < 280; ++x) logo.setPixel(x, y, qRgba(255, 255, 255, 255));
    // Below the mark, a band of half-transparent white.
    for (int y = 150; y < 180; ++y)
        for (int x = 120; x < 280; ++x) logo.setPixel(x, y, qRgba(255, 255, 255, 128));
    Sources sources;
    sources.photo = [](const DeviceSpec&, bool) { return QImage(); };
    sources.caseLogo = logo;
    // The logo: 0.28 × 0.14 m, centred on (0.2751, H / 2 + 0.05 + (H / 2 − 0.055) / 2, zc) and
    // facing +x; from 0.925 m away it is about 250 × 125 pixels in the middle of the picture.
    const double H = 12 * kUnit;
    const float yc = float(H / 2 + 0.05 + (H / 2 - 0.055) / 2);
    const float zc = float((0.07 - (0.6 + 0.12)) / 2);
    Camera cam = camera(rack, false);
    cam.target = QVector3D(0.2751f, yc, zc);
    cam.position = QVector3D(1.2f, yc, zc);
    const QSize size(800, 600);
    const auto image = render(scene(rack, false, false, false, sources), dress(rack), cam, size);
    ASSERT_TRUE(image);
    image->save(output(QStringLiteral("3d-case-logo.png")));
    // The mean grey of a 9 × 9 pixel patch centred `dx`, `dy` pixels from the picture's middle.
    const auto grey = [&](int dx, int dy) {
        int sum = 0;
        for (int y = -4; y <= 4; ++y)
            for (int x = -4; x <= 4; ++x) sum += qGray(image->pixel(400 + dx + x, 300 + dy + y));
        return sum / 81;
    };
    struct Case {
        const char* where;
        int dx, dy;
        double alpha; // of the logo there
    };
    const Case cases[] = {
        {"middle of the mark", 0, 0, 1},
        {"left of the mark", -30, -10, 1},
        {"right of the mark", 30, 15, 1},
        {"half-transparent band", 0, 41, 0.5},
        {"half-transparent band, left", -40, 41, 0.5},
        {"transparent, left", -95, 0, 0},
        {"transparent, right", 95, 0, 0},
        {"transparent, above", 0, -48, 0},
        {"transparent, below", 0, 56, 0},
        {"transparent, corner", -105, 50, 0},
    };
    // The panel beside the logo, left and right of it, lit as the logo's transparent parts are.
    const int panel = (grey(-200, 0) + grey(200, 0)) / 2;
    EXPECT_LT(panel, 100) << "the side panel's laminate is dark";
    for (const Case& c : cases) {
        const int g = grey(c.dx, c.dy);
        const int expected = int(c.alpha * 255 + (1 - c.alpha) * panel);
        EXPECT_LT(std::abs(g - expected), 30) << c.where << ": grey " << g << " instead of " << expected
                                              << " (white over the panel's " << panel << " at alpha " << c.alpha
                                              << ")";
    }
}
