#pragma once

// The 3D view's camera as plain numbers: a target, a distance, a yaw and a pitch, turned, moved and
// brought closer by the view's gestures. No window, no 3D engine: the view reads position() and
// rotation() after each gesture. Turning works as a turntable: the camera never goes below the
// target's level nor under the floor, and stops just short of straight above, so that the case
// stays in view however far the hand goes.

#include "export/scene3d.h"

#include <QQuaternion>
#include <QVector3D>
#include <limits>

namespace zr {

class CameraControl {
public:
    CameraControl() = default;
    // Stands at `position`, looking at `target`, up being +y, over a floor at height `floorY` (none
    // by default).
    explicit CameraControl(const Export3D::Camera& camera,
                           double floorY = -std::numeric_limits<double>::infinity());

    QVector3D target() const { return m_target; }
    double distance() const { return m_distance; }
    double yaw() const { return m_yaw; }     // radians about +y, 0 looking along −z
    double pitch() const { return m_pitch; } // radians, positive above the target
    double fieldOfView() const { return m_fov; }

    QVector3D position() const;
    // The camera's turn: its −z looks at the target, its +y is as near to +y as the view allows.
    QQuaternion rotation() const;
    QVector3D right() const;
    QVector3D up() const;

    // Turns around the target by a drag of (dx, dy) points: right turns the model to the right, up
    // lowers the camera. The pitch stays within lowestPitch() … kHighestPitch.
    void orbit(double dx, double dy);
    // The lowest pitch a turn reaches: level with the target, and higher when that would put the
    // camera less than kFloorClearance above the floor.
    double lowestPitch() const;
    // Moves camera and target together by a drag of (dx, dy) points in a view `height` points high:
    // the model follows the hand.
    void pan(double dx, double dy, double height);
    // New distance (1 − amount) × distance, kept within 0.4 … 20; nothing when on the target.
    void dolly(double amount);

    static constexpr double kMinDistance = 0.4;
    static constexpr double kMaxDistance = 20;
    static constexpr double kHighestPitch = 1.55; // just short of straight above
    static constexpr double kFloorClearance = 0.1; // metres

private:
    QVector3D m_target;
    double m_distance = 1;
    double m_yaw = 0;
    double m_pitch = 0;
    double m_fov = 40;
    double m_floorY = -std::numeric_limits<double>::infinity();
};

// The rotation of a node at `from` whose −z looks at `to`, up being +y (used for the light too).
QQuaternion lookAt(const QVector3D& from, const QVector3D& to);

} // namespace zr
