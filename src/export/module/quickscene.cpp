#include "export/module/quickscene.h"

#include <cstddef>

namespace zr::Quick3D {

namespace {

class MergedGeometry : public QQuick3DGeometry {
public:
    explicit MergedGeometry(const Part& part) {
        setVertexData(part.vertices);
        setIndexData(part.indices);
        setStride(sizeof(Vertex));
        setPrimitiveType(PrimitiveType::Triangles);
        addAttribute(Attribute::PositionSemantic, offsetof(Vertex, p), Attribute::F32Type);
        addAttribute(Attribute::NormalSemantic, offsetof(Vertex, n), Attribute::F32Type);
        addAttribute(Attribute::TexCoord0Semantic, offsetof(Vertex, uv), Attribute::F32Type);
        addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
        if (!part.vertices.isEmpty()) setBounds(part.low, part.high);
    }
};

} // namespace

QuickPart::QuickPart(const Part& part, QQuick3DTextureData* texture, QObject* parent)
    : QObject(parent), m_geometry(new MergedGeometry(part)), m_texture(texture), m_color(part.color),
      m_roughness(part.roughness), m_metalness(part.metalness), m_unlit(part.unlit),
      m_doubleSided(part.doubleSided), m_castsShadows(part.castsShadows) {
    m_geometry->setParent(this);
}

QQuick3DTextureData* textureData(const QImage& image, QObject* parent) {
    auto* data = new QQuick3DTextureData();
    data->setParent(parent);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    data->setSize(rgba.size());
    data->setFormat(QQuick3DTextureData::RGBA8);
    data->setHasTransparency(false);
    data->setTextureData(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()));
    return data;
}

QuickScene::QuickScene(const QColor& background, QObject* parent) : QObject(parent), m_background(background) {}

QuickScene::~QuickScene() = default;

void QuickScene::setModel(const Model& model) {
    // Every rebuild uploads its pictures anew: texture data shared between an old and a new model
    // is dropped with the old one by Qt Quick 3D (the new model then shows white).
    const QList<QObject*> old = m_parts;
    const QList<QQuick3DTextureData*> oldTextures = m_textures;
    m_textures.clear();
    m_parts.clear();
    for (const QImage& image : model.textures) m_textures.append(textureData(image, this));
    for (const Part& part : model.parts) {
        if (part.indices.isEmpty()) continue;
        QQuick3DTextureData* texture =
            part.texture >= 0 && part.texture < m_textures.size() ? m_textures[part.texture] : nullptr;
        m_parts.append(new QuickPart(part, texture, this));
    }
    m_lightPosition = model.lightPosition;
    m_lightRotation = model.lightRotation;
    emit partsChanged();
    for (QObject* o : old) o->deleteLater();
    for (QQuick3DTextureData* t : oldTextures) t->deleteLater();
}

void QuickScene::setPose(const Pose& pose) {
    m_pose = pose;
    emit cameraChanged();
}

void QuickScene::setShadows(bool on) {
    if (m_shadows == on) return;
    m_shadows = on;
    emit shadowsChanged();
}

void QuickScene::setMipmaps(bool on) {
    if (m_mipmaps == on) return;
    m_mipmaps = on;
    emit mipmapsChanged();
}

void QuickScene::setMultisampling(bool on) {
    if (m_multisampling == on) return;
    m_multisampling = on;
    emit multisamplingChanged();
}

} // namespace zr::Quick3D
