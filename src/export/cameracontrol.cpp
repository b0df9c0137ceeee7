/*
 * Holds a camera as a target, a distance and two angles, and works out its position and axes from
 * them when asked. The constructor derives these numbers from a position; orbit then changes only
 * the angles, pan only the target and dolly only the distance. pan moves along right() and up(),
 * which come from rotation(), so it follows the angles left by earlier turns.
 */
#include "export/cameracontrol.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {
constexpr double kTurnPerPoint = 0.008;
} // namespace

QQuaternion lookAt(const QVector3D& from, const QVector3D& to) {
    QVector3D back = from - to;
    if (back.lengthSquared() < 1e-12f) return {};
    back.normalize();
    QVector3D right = QVector3D::crossProduct(QVector3D(0, 1, 0), back);
    // Looking straight up or down leaves no sideways direction to derive from +y, so +x is taken.
    if (right.lengthSquared() < 1e-12f) right = QVector3D(1, 0, 0);
    right.normalize();
    const QVector3D up = QVector3D::crossProduct(back, right);
    return QQuaternion::fromAxes(right, up, back);
}

CameraControl::CameraControl(const Export3D::Camera& camera, double floorY)
    : m_target(camera.target), m_fov(camera.fieldOfView), m_floorY(floorY) {
    const QVector3D v = camera.position - camera.target;
    m_distance = v.length();
    if (m_distance > 0) {
        m_yaw = std::atan2(v.x(), v.z());
        // Rounding in the float length can push the ratio just past 1, where asin gives NaN.
        m_pitch = std::asin(std::clamp(double(v.y()) / m_distance, -1.0, 1.0));
    }
}

QVector3D CameraControl::position() const {
    const double c = std::cos(m_pitch);
    const QVector3D dir(float(std::sin(m_yaw) * c), float(std::sin(m_pitch)), float(std::cos(m_yaw) * c));
    return m_target + dir * float(m_distance);
}

QQuaternion CameraControl::rotation() const {
    // From the angles, so that a camera standing on its target keeps its orientation.
    return QQuaternion::fromAxisAndAngle(0, 1, 0, float(m_yaw * 180 / std::numbers::pi)) *
           QQuaternion::fromAxisAndAngle(1, 0, 0, float(-m_pitch * 180 / std::numbers::pi));
}

QVector3D CameraControl::right() const {
    return rotation().rotatedVector(QVector3D(1, 0, 0));
}

QVector3D CameraControl::up() const {
    return rotation().rotatedVector(QVector3D(0, 1, 0));
}

double CameraControl::lowestPitch() const {
    double lowest = 0;
    if (std::isfinite(m_floorY) && m_distance > 0) {
        // With the floor at 0, the target at 0.05 and a distance of 1, above is 0.05 and the
        // lowest pitch about 0.05 radians.
        const double above = (m_floorY + kFloorClearance - m_target.y()) / m_distance;
        if (above > 0) lowest = std::asin(std::min(above, 1.0));
    }
    return std::min(lowest, kHighestPitch);
}

void CameraControl::orbit(double dx, double dy) {
    m_yaw -= dx * kTurnPerPoint;
    const double pitch = m_pitch + dy * kTurnPerPoint;
    if (std::isfinite(pitch)) m_pitch = std::clamp(pitch, lowestPitch(), kHighestPitch);
}

void CameraControl::pan(double dx, double dy, double height) {
    const double h = std::max(height, 1.0);
    // Metres per point at the target's distance: a distance of 1 and 40 degrees over 800 points
    // give about 0.0009.
    const double scale = m_distance * 2 * std::tan(m_fov * std::numbers::pi / 360) / h;
    const QVector3D offset = right() * float(-dx * scale) + up() * float(dy * scale);
    m_target += offset;
}

void CameraControl::dolly(double amount) {
    if (!(m_distance > 0)) return;
    const double next = (1 - amount) * m_distance;
    if (!std::isfinite(next)) return;
    m_distance = next <= kMinDistance ? kMinDistance : std::min(next, kMaxDistance);
}

} // namespace zr
