#include "export/cameracontrol.h"

#include "library/sample.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

CameraControl sampleCamera() {
    return CameraControl(Export3D::camera(Sample::project().racks.first(), false));
}

Export3D::Camera at(double distance) {
    Export3D::Camera c;
    c.target = QVector3D(0.3f, 0.4f, -0.3f);
    c.position = c.target + QVector3D(0.42f, 0.25f, 1).normalized() * float(distance);
    return c;
}

} // namespace

TEST(CameraControl, StartsWhereThePartPutsTheCamera) {
    const Export3D::Camera cam = Export3D::camera(Sample::project().racks.first(), false);
    const CameraControl control(cam);
    EXPECT_LT((control.position() - cam.position).length(), 1e-5);
    EXPECT_EQ(control.target(), cam.target);
    // It looks at the target, its right vector level.
    const QVector3D forward = control.rotation().rotatedVector(QVector3D(0, 0, -1));
    EXPECT_GT(QVector3D::dotProduct(forward, (cam.target - cam.position).normalized()), 0.99999);
    EXPECT_NEAR(control.right().y(), 0, 1e-6);
    const QQuaternion look = lookAt(cam.position, cam.target);
    EXPECT_GT(QVector3D::dotProduct(look.rotatedVector(QVector3D(0, 0, -1)), forward), 0.99999);
}

TEST(CameraControl, HandDragMovesCameraAndTargetTogether) {
    CameraControl control = sampleCamera();
    const QVector3D camera0 = control.position(), target0 = control.target();
    const double distance0 = control.distance();
    const QVector3D right = control.right();
    control.pan(100, 0, 600);
    const QVector3D moved = control.position() - camera0;
    EXPECT_GT(moved.length(), 0.01);
    EXPECT_LT((moved - (control.target() - target0)).length(), 1e-4);
    EXPECT_LT(QVector3D::dotProduct(moved.normalized(), right), -0.99); // the model follows the hand
    EXPECT_NEAR(control.distance(), distance0, 1e-9);
    // One point covers dist × 2 tan(20°) / 600 at the target.
    EXPECT_NEAR(moved.length(), 100 * distance0 * 2 * std::tan(20 * M_PI / 180) / 600, 1e-4);
    // Downwards (Qt's positive dy) moves the camera up.
    const QVector3D before = control.position();
    control.pan(0, 50, 600);
    EXPECT_GT(QVector3D::dotProduct(control.position() - before, control.up()), 0);
    // A view of no height counts as 1 point high.
    CameraControl flat = sampleCamera();
    flat.pan(1, 0, 0);
    EXPECT_NEAR((flat.position() - camera0).length(), distance0 * 2 * std::tan(20 * M_PI / 180), 1e-4);
}

TEST(CameraControl, DollyWithinItsLimits) {
    struct Case {
        const char* name;
        double distance;
        double amount;
        double expected;
    };
    const Case cases[] = {
        {"half way", 3, 0.5, 1.5},
        {"stops at 0.4", 0.5, 0.5, 0.4},
        {"stops at 20", 15, -1, 20},
        {"backwards", 2, -0.5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraControl control(at(c.distance));
        const QVector3D target = control.target();
        const QVector3D direction = (control.position() - target).normalized();
        control.dolly(c.amount);
        EXPECT_NEAR(control.distance(), c.expected, 1e-6);
        EXPECT_EQ(control.target(), target);
        EXPECT_GT(QVector3D::dotProduct((control.position() - target).normalized(), direction), 0.99999);
    }
    Export3D::Camera on;
    on.target = on.position = QVector3D(1, 1, 1);
    CameraControl still(on);
    still.dolly(0.5);
    EXPECT_EQ(still.position(), QVector3D(1, 1, 1));
}

TEST(CameraControl, OrbitTurnsAroundTheTarget) {
    CameraControl control = sampleCamera();
    const double distance = control.distance();
    const QVector3D target = control.target(), camera0 = control.position();
    control.orbit(120, 0);
    EXPECT_NEAR(control.distance(), distance, 1e-9);
    EXPECT_EQ(control.target(), target);
    EXPECT_LT(control.position().x(), camera0.x()); // a drag to the right turns the model to the right
    control.orbit(0, 10000);
    EXPECT_LT(control.pitch(), M_PI / 2);
    EXPECT_GT(control.position().y(), target.y());
}

TEST(CameraControl, TurningKeepsTheCameraAboveTheFloorAndBelowThePole) {
    // A drag up lowers the camera; however far it goes, the camera stops level with the target, or
    // higher when that would put it under the floor (the floor then fills the view from below).
    const Export3D::Dress dress;
    struct Case {
        const char* name;
        Export3D::Camera camera;
        double dy;
        double lowestY; // the camera's height stays at or above this
    };
    Export3D::Camera low = at(2);
    low.target.setY(float(dress.floorY - 0.3)); // panned below the floor
    low.position.setY(float(dress.floorY + 0.8));
    const Export3D::Camera sample = Export3D::camera(Sample::project().racks.first(), false);
    const Case cases[] = {
        {"the rack's camera, a drag of 50 points up", sample, -50, sample.target.y()},
        {"the rack's camera, far up", sample, -5000, sample.target.y()},
        {"a target under the floor", low, -5000, dress.floorY + CameraControl::kFloorClearance},
        {"far down", sample, 5000, sample.target.y()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraControl control(c.camera, dress.floorY);
        const double distance = control.distance();
        for (int i = 0; i < 20; ++i) control.orbit(3, c.dy / 20);
        EXPECT_GE(control.position().y(), c.lowestY - 1e-5);
        EXPECT_GE(control.position().y(), dress.floorY + CameraControl::kFloorClearance - 1e-5);
        EXPECT_GE(control.pitch(), control.lowestPitch() - 1e-12);
        EXPECT_LE(control.pitch(), CameraControl::kHighestPitch);
        EXPECT_NEAR(control.distance(), distance, 1e-9);
        // Still looking at the target, its right vector level.
        const QVector3D forward = control.rotation().rotatedVector(QVector3D(0, 0, -1));
        EXPECT_GT(QVector3D::dotProduct(forward, (control.target() - control.position()).normalized()), 0.9999);
        EXPECT_NEAR(control.right().y(), 0, 1e-5);
        // And it comes back the way it went.
        control.orbit(0, -c.dy / 20);
        EXPECT_GE(control.pitch(), control.lowestPitch() - 1e-12);
    }
    // Without a floor, level with the target is the lowest a turn goes.
    CameraControl free(at(3));
    free.orbit(0, -10000);
    EXPECT_NEAR(free.pitch(), 0, 1e-12);
    EXPECT_NEAR(free.position().y(), free.target().y(), 1e-5);
}
