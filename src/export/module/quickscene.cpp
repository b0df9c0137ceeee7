#include "export/module/quickscene.h"

#include <QSet>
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
        addAttribute(Attribute::TangentSemantic, offsetof(Vertex, t), Attribute::F32Type);
        addAttribute(Attribute::BinormalSemantic, offsetof(Vertex, b), Attribute::F32Type);
        addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
        if (!part.vertices.isEmpty()) setBounds(part.low, part.high);
    }
};

} // namespace

QuickPart::QuickPart(const Part& part, QQuick3DTextureData* texture, QQuick3DTextureData* normalTexture,
                     QObject* parent)
    : QObject(parent), m_geometry(new MergedGeometry(part)), m_texture(texture), m_normalTexture(normalTexture),
      m_normalStrength(part.normalStrength), m_color(part.color), m_roughness(part.roughness),
      m_metalness(part.metalness), m_specularAmount(part.specularAmount), m_unlit(part.unlit),
      m_doubleSided(part.doubleSided), m_castsShadows(part.castsShadows), m_blend(part.blend) {
    m_geometry->setParent(this);
}

QQuick3DTextureData* textureData(const QImage& image, QObject* parent, bool alpha) {
    auto* data = new QQuick3DTextureData();
    data->setParent(parent);
    // Straight (not premultiplied) alpha: the material multiplies the colour by it as it blends.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    data->setSize(rgba.size());
    data->setFormat(QQuick3DTextureData::RGBA8);
    data->setHasTransparency(alpha && rgba.hasAlphaChannel());
    data->setTextureData(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()));
    return data;
}

namespace {

// The studio picture's texture data, converted once per process and shared by every view and
// picture (their probes then start from the same bytes).
QQuick3DTextureData* studioData(const QImage& image, QObject* parent) {
    static qint64 key = 0;
    static QByteArray bytes;
    static QSize size;
    if (bytes.isEmpty() || key != image.cacheKey()) {
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        bytes = QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
        size = rgba.size();
        key = image.cacheKey();
    }
    auto* data = new QQuick3DTextureData();
    data->setParent(parent);
    data->setSize(size);
    data->setFormat(QQuick3DTextureData::RGBA8);
    data->setHasTransparency(false);
    data->setTextureData(bytes);
    return data;
}

} // namespace

QuickScene::QuickScene(const QColor& background, QObject* parent) : QObject(parent), m_background(background) {}

QuickScene::~QuickScene() = default;

void QuickScene::setModel(const Model& model) {
    // Every rebuild uploads its pictures anew: texture data shared between an old and a new model
    // is dropped with the old one by Qt Quick 3D (the new model then shows white).
    const QList<QObject*> old = m_parts;
    const QList<QQuick3DTextureData*> oldTextures = m_textures;
    m_textures.clear();
    m_parts.clear();
    // The pictures of blended parts keep their transparency.
    QSet<int> blended;
    for (const Part& part : model.parts)
        if (part.blend && part.texture >= 0) blended.insert(part.texture);
    for (qsizetype i = 0; i < model.textures.size(); ++i)
        m_textures.append(textureData(model.textures[i], this, blended.contains(int(i))));
    for (const Part& part : model.parts) {
        if (part.indices.isEmpty()) continue;
        const auto texture = [&](int i) { return i >= 0 && i < m_textures.size() ? m_textures[i] : nullptr; };
        m_parts.append(new QuickPart(part, texture(part.texture), texture(part.normalTexture), this));
    }
    m_lightPosition = model.lightPosition;
    m_lightRotation = model.lightRotation;
    m_lightProbe = !model.environment.isNull();
    QQuick3DTextureData* oldStudio = nullptr;
    if (m_lightProbe && (!m_studio || m_studioKey != model.environment.cacheKey())) {
        // A new picture only: the same one keeps its texture data, and Qt Quick 3D its prepared probe.
        oldStudio = m_studio;
        m_studio = studioData(model.environment, this);
        m_studioKey = model.environment.cacheKey();
    }
    m_environmentIntensity = model.environmentIntensity;
    m_lightBrightness = model.lightBrightness;
    emit partsChanged();
    for (QObject* o : old) o->deleteLater();
    for (QQuick3DTextureData* t : oldTextures) t->deleteLater();
    if (oldStudio) oldStudio->deleteLater();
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
