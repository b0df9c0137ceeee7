#pragma once

// The bridge from the plain 3D scene to Qt Quick 3D: the parts that share a material merged into one
// geometry each (a bay is a few draw calls, not hundreds), their pictures as texture data, and the
// camera, light and floor, all as properties that the embedded QML scene (Rack3D.qml) reads.

#include "export/scene3d.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQuaternion>
#include <QVector3D>

#include <QQuick3DGeometry>
#include <QQuick3DTextureData>

namespace zr {

class QuickPart : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuick3DGeometry* geometry READ geometry CONSTANT)
    Q_PROPERTY(QQuick3DTextureData* texture READ texture CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(double roughness READ roughness CONSTANT)
    Q_PROPERTY(double metalness READ metalness CONSTANT)
    Q_PROPERTY(bool unlit READ unlit CONSTANT)
    Q_PROPERTY(bool doubleSided READ doubleSided CONSTANT)
    Q_PROPERTY(bool castsShadows READ castsShadows CONSTANT)
public:
    QuickPart(QQuick3DGeometry* geometry, QQuick3DTextureData* texture, const Export3D::Material& material,
              bool castsShadows, QObject* parent);
    QQuick3DGeometry* geometry() const { return m_geometry; }
    QQuick3DTextureData* texture() const { return m_texture; }
    QColor color() const { return m_material.picture ? QColor(Qt::white) : m_material.color; }
    double roughness() const { return m_material.roughness; }
    // Metals mirror the studio around them; without a light probe on screen, half of that shows.
    double metalness() const { return m_material.metalness * 0.5; }
    bool unlit() const { return m_material.lighting == Export3D::Material::Lighting::constant; }
    bool doubleSided() const { return m_material.doubleSided; }
    bool castsShadows() const { return m_castsShadows; }
    const Export3D::Material& material() const { return m_material; }
    int triangles() const { return m_triangles; }
    void setTriangles(int n) { m_triangles = n; }

private:
    QQuick3DGeometry* m_geometry;
    QQuick3DTextureData* m_texture;
    Export3D::Material m_material;
    bool m_castsShadows;
    int m_triangles = 0;
};

class QuickScene : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> parts READ parts NOTIFY partsChanged)
    Q_PROPERTY(QVector3D cameraPosition READ cameraPosition NOTIFY cameraChanged)
    Q_PROPERTY(QQuaternion cameraRotation READ cameraRotation NOTIFY cameraChanged)
    Q_PROPERTY(double fieldOfView READ fieldOfView NOTIFY cameraChanged)
    Q_PROPERTY(QVector3D lightPosition READ lightPosition NOTIFY partsChanged)
    Q_PROPERTY(QQuaternion lightRotation READ lightRotation NOTIFY partsChanged)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(bool shadows READ shadows NOTIFY shadowsChanged)
public:
    explicit QuickScene(QObject* parent = nullptr);
    ~QuickScene() override;

    // Replaces the model with this scene, standing on the floor and lit as `dress` says.
    void setScene(const Export3D::Scene& scene, const Export3D::Dress& dress);
    void setCamera(const QVector3D& position, const QQuaternion& rotation, double fieldOfView);

    QList<QObject*> parts() const { return m_parts; }
    QVector3D cameraPosition() const { return m_cameraPosition; }
    QQuaternion cameraRotation() const { return m_cameraRotation; }
    double fieldOfView() const { return m_fov; }
    QVector3D lightPosition() const { return m_lightPosition; }
    QQuaternion lightRotation() const { return m_lightRotation; }
    QColor background() const { return Export3D::grey(0.09); }
    // The key light's shadows; the view leaves them out while the model is being dragged (a software
    // renderer then keeps up with the hand) and draws them again when it stops.
    bool shadows() const { return m_shadows; }
    void setShadows(bool on) {
        if (m_shadows == on) return;
        m_shadows = on;
        emit shadowsChanged();
    }

signals:
    void partsChanged();
    void cameraChanged();
    void shadowsChanged();

private:
    QQuick3DTextureData* texture(const Export3D::Picture& picture);

    QList<QObject*> m_parts;
    QHash<const QImage*, QQuick3DTextureData*> m_textures;
    QList<Export3D::Picture> m_keptPictures; // keeps the keys of m_textures alive
    QVector3D m_cameraPosition;
    QQuaternion m_cameraRotation;
    double m_fov = 40;
    bool m_shadows = true;
    QVector3D m_lightPosition;
    QQuaternion m_lightRotation;
};

// The texture data of a picture (RGBA, rows as Qt Quick 3D samples them).
QQuick3DTextureData* textureData(const QImage& image, QObject* parent);

} // namespace zr
