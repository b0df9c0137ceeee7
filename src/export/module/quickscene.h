#pragma once

// The model handed over by the program as Qt Quick 3D objects: one geometry per part, the pictures
// as texture data, and the camera, light and floor, all as properties that the embedded QML scene
// (Rack3D.qml) reads.

#include "export/quick3d.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QQuaternion>
#include <QVector3D>

#include <QQuick3DGeometry>
#include <QQuick3DTextureData>

namespace zr::Quick3D {

class QuickPart : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuick3DGeometry* geometry READ geometry CONSTANT)
    Q_PROPERTY(QQuick3DTextureData* texture READ texture CONSTANT)
    Q_PROPERTY(QQuick3DTextureData* normalTexture READ normalTexture CONSTANT)
    Q_PROPERTY(double normalStrength READ normalStrength CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(double roughness READ roughness CONSTANT)
    Q_PROPERTY(double metalness READ metalness CONSTANT)
    Q_PROPERTY(double specularAmount READ specularAmount CONSTANT)
    Q_PROPERTY(bool unlit READ unlit CONSTANT)
    Q_PROPERTY(bool doubleSided READ doubleSided CONSTANT)
    Q_PROPERTY(bool castsShadows READ castsShadows CONSTANT)
    Q_PROPERTY(bool blend READ blend CONSTANT)
public:
    QuickPart(const Part& part, QQuick3DTextureData* texture, QQuick3DTextureData* normalTexture, QObject* parent);
    QQuick3DGeometry* geometry() const { return m_geometry; }
    QQuick3DTextureData* texture() const { return m_texture; }
    QQuick3DTextureData* normalTexture() const { return m_normalTexture; }
    double normalStrength() const { return m_normalStrength; }
    QColor color() const { return m_color; }
    double roughness() const { return m_roughness; }
    double metalness() const { return m_metalness; }
    double specularAmount() const { return m_specularAmount; }
    bool unlit() const { return m_unlit; }
    bool doubleSided() const { return m_doubleSided; }
    bool castsShadows() const { return m_castsShadows; }
    bool blend() const { return m_blend; }

private:
    QQuick3DGeometry* m_geometry;
    QQuick3DTextureData* m_texture;
    QQuick3DTextureData* m_normalTexture;
    double m_normalStrength;
    QColor m_color;
    double m_roughness;
    double m_metalness;
    double m_specularAmount;
    bool m_unlit;
    bool m_doubleSided;
    bool m_castsShadows;
    bool m_blend;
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
    Q_PROPERTY(bool lightProbe READ lightProbe NOTIFY partsChanged)
    Q_PROPERTY(QQuick3DTextureData* studio READ studio NOTIFY partsChanged)
    Q_PROPERTY(double environmentIntensity READ environmentIntensity NOTIFY partsChanged)
    Q_PROPERTY(double lightBrightness READ lightBrightness NOTIFY partsChanged)
    Q_PROPERTY(bool multisampling READ multisampling NOTIFY multisamplingChanged)
    Q_PROPERTY(bool mipmaps READ mipmaps NOTIFY mipmapsChanged)
public:
    explicit QuickScene(const QColor& background, QObject* parent = nullptr);
    ~QuickScene() override;

    // Replaces the parts with the model's; its pictures are uploaded anew.
    void setModel(const Model& model);
    void setPose(const Pose& pose);

    QList<QObject*> parts() const { return m_parts; }
    QVector3D cameraPosition() const { return m_pose.position; }
    QQuaternion cameraRotation() const { return m_pose.rotation; }
    double fieldOfView() const { return m_pose.fieldOfView; }
    QVector3D lightPosition() const { return m_lightPosition; }
    QQuaternion lightRotation() const { return m_lightRotation; }
    QColor background() const { return m_background; }
    // The key light's shadows; the view leaves them out while the model is being dragged (a software
    // renderer then keeps up with the hand) and draws them again when it stops.
    bool shadows() const { return m_shadows; }
    void setShadows(bool on);
    // The studio light probe, when the model has one: its picture's texture data is made once and
    // kept while the picture stays the same, so that Qt Quick 3D prepares the probe only once.
    bool lightProbe() const { return m_lightProbe; }
    QQuick3DTextureData* studio() const { return m_studio; }
    double environmentIntensity() const { return m_environmentIntensity; }
    double lightBrightness() const { return m_lightBrightness; }
    // 4× multisampling, left out while the camera moves for the same reason.
    bool multisampling() const { return m_multisampling; }
    void setMultisampling(bool on);
    // Whether the pictures are sampled from mipmaps: the view's first frame goes without (making them
    // costs a software renderer about 25 ms a picture, whatever its size), the frames after it and
    // the offscreen pictures have them.
    bool mipmaps() const { return m_mipmaps; }
    void setMipmaps(bool on);

signals:
    void partsChanged();
    void cameraChanged();
    void shadowsChanged();
    void multisamplingChanged();
    void mipmapsChanged();

private:
    QList<QObject*> m_parts;
    QList<QQuick3DTextureData*> m_textures;
    Pose m_pose;
    QColor m_background;
    bool m_shadows = true;
    bool m_multisampling = true;
    bool m_mipmaps = true;
    QVector3D m_lightPosition;
    QQuaternion m_lightRotation;
    bool m_lightProbe = false;
    QQuick3DTextureData* m_studio = nullptr;
    qint64 m_studioKey = 0;
    double m_environmentIntensity = 1;
    double m_lightBrightness = 1;
};

// The texture data of a picture (RGBA, rows as Qt Quick 3D samples them). `alpha`: the picture's
// transparency is kept and announced (straight alpha), for a blended part; otherwise it is opaque.
QQuick3DTextureData* textureData(const QImage& image, QObject* parent, bool alpha = false);

} // namespace zr::Quick3D
