// The fair baseline of the 3D tab's first frames: a bare Qt Quick 3D scene holding what the tab
// draws, with nothing of the program in it. The tab's own model (the same triangles in the same
// parts, so the same draw calls, with their colours, roughness and culling), its camera, the same
// three lights with the key light's shadow settings, the same multisampling, in a 1200 × 800 window
// made on the clock (as the tab makes its surface), each run in a fresh process. It reads the model that `bench_view3d_tab dump`
// wrote.
//   bench_view3d_fair FILE first [prepared] [textured]     the ms from making the scene to its first
//                                                         frame on screen, drawn as the tab's first
//                                                         (no shadows, no multisampling, no mipmaps)
//   bench_view3d_fair FILE finished [prepared] [textured]  the same until the frame after it, with
//                                                         the shadows and multisampling (and mipmaps)
// "prepared": the QML engine made and the scene compiled before the clock starts, as the program's
// module does ahead; "textured": the tab's pictures too (the plain scene is the baseline).
// Run by view3d_bench, under an X server.

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuaternion>
#include <QQuick3DGeometry>
#include <QQuick3DTextureData>
#include <QQuickItem>
#include <QQuickView>
#include <QVector3D>
#include <cstdio>
#include <memory>

namespace {

struct Vertex {
    float p[3], n[3], uv[2], t[3], b[3];
};

class Part : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuick3DGeometry* geometry MEMBER geometry CONSTANT)
    Q_PROPERTY(QQuick3DTextureData* texture MEMBER texture CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(double roughness MEMBER roughness CONSTANT)
    Q_PROPERTY(double metalness MEMBER metalness CONSTANT)
    Q_PROPERTY(double specularAmount MEMBER specularAmount CONSTANT)
    Q_PROPERTY(bool unlit MEMBER unlit CONSTANT)
    Q_PROPERTY(bool doubleSided MEMBER doubleSided CONSTANT)
    Q_PROPERTY(bool castsShadows MEMBER castsShadows CONSTANT)
public:
    QQuick3DGeometry* geometry = nullptr;
    QQuick3DTextureData* texture = nullptr;
    QColor color;
    double roughness = 0.5, metalness = 0, specularAmount = 0.5;
    bool unlit = false, doubleSided = false, castsShadows = true;
};

class Settings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool finished MEMBER finished NOTIFY finishedChanged)
    Q_PROPERTY(QVector3D cameraPosition MEMBER cameraPosition CONSTANT)
    Q_PROPERTY(QQuaternion cameraRotation MEMBER cameraRotation CONSTANT)
    Q_PROPERTY(double fieldOfView MEMBER fieldOfView CONSTANT)
    Q_PROPERTY(QVector3D lightPosition MEMBER lightPosition CONSTANT)
    Q_PROPERTY(QQuaternion lightRotation MEMBER lightRotation CONSTANT)
public:
    bool finished = false;
    QVector3D cameraPosition, lightPosition;
    QQuaternion cameraRotation, lightRotation;
    double fieldOfView = 40;
signals:
    void finishedChanged();
};

const char* const scene = R"(
import QtQuick
import QtQuick3D
View3D {
    camera: camera
    environment: SceneEnvironment {
        backgroundMode: SceneEnvironment.Color
        clearColor: "#171717"
        antialiasingMode: settings.finished ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
        antialiasingQuality: SceneEnvironment.High
    }
    PerspectiveCamera {
        id: camera
        position: settings.cameraPosition
        rotation: settings.cameraRotation
        fieldOfView: settings.fieldOfView
        fieldOfViewOrientation: PerspectiveCamera.Vertical
        clipNear: 0.05
        clipFar: 50
    }
    DirectionalLight {
        position: settings.lightPosition
        rotation: settings.lightRotation
        brightness: 1.5
        ambientColor: Qt.rgba(0.30, 0.30, 0.32, 1)
        castsShadow: settings.finished
        shadowFactor: 55
        shadowMapQuality: Light.ShadowMapQualityHigh
        shadowMapFar: 12
        shadowBias: 0.002
        shadowFilter: 8
    }
    DirectionalLight { eulerRotation: Qt.vector3d(-25, -40, 0); brightness: 0.55 }
    DirectionalLight { eulerRotation: Qt.vector3d(-90, 0, 0); brightness: 0.35 }
    Repeater3D {
        model: parts
        delegate: Model {
            geometry: modelData.geometry
            castsShadows: modelData.castsShadows
            receivesShadows: true
            materials: PrincipledMaterial {
                baseColor: modelData.color
                baseColorMap: modelData.texture ? picture : null
                roughness: modelData.roughness
                metalness: modelData.metalness * 0.5
                specularAmount: modelData.specularAmount
                lighting: modelData.unlit ? PrincipledMaterial.NoLighting : PrincipledMaterial.FragmentLighting
                cullMode: modelData.doubleSided ? Material.NoCulling : Material.BackFaceCulling
            }
            Texture {
                id: picture
                textureData: modelData.texture
                tilingModeHorizontal: Texture.Repeat
                tilingModeVertical: Texture.Repeat
                generateMipmaps: settings.finished
                mipFilter: settings.finished ? Texture.Linear : Texture.None
            }
        }
    }
}
)";

class Geometry : public QQuick3DGeometry {
public:
    Geometry(const QByteArray& vertices, const QByteArray& indices, const QVector3D& low, const QVector3D& high) {
        setVertexData(vertices);
        setIndexData(indices);
        setStride(sizeof(Vertex));
        setPrimitiveType(PrimitiveType::Triangles);
        addAttribute(Attribute::PositionSemantic, offsetof(Vertex, p), Attribute::F32Type);
        addAttribute(Attribute::NormalSemantic, offsetof(Vertex, n), Attribute::F32Type);
        addAttribute(Attribute::TexCoord0Semantic, offsetof(Vertex, uv), Attribute::F32Type);
        addAttribute(Attribute::TangentSemantic, offsetof(Vertex, t), Attribute::F32Type);
        addAttribute(Attribute::BinormalSemantic, offsetof(Vertex, b), Attribute::F32Type);
        addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
        if (!vertices.isEmpty()) setBounds(low, high);
    }
};

struct Dumped {
    struct P {
        QByteArray vertices, indices;
        QVector3D low, high;
        qint32 texture = -1, normalTexture = -1;
        double normalStrength = 0;
        QColor color;
        double roughness = 0.5, metalness = 0, specularAmount = 0.5;
        bool unlit = false, doubleSided = false, castsShadows = true, blend = false;
    };
    QList<P> parts;
    QList<QImage> textures;
    Settings settings;
};

bool read(const QString& path, Dumped& d) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QDataStream in(&file);
    qint32 n = 0;
    in >> n;
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        Dumped::P p;
        in >> p.vertices >> p.indices >> p.low >> p.high >> p.texture >> p.normalTexture >> p.normalStrength >>
            p.color >> p.roughness >> p.metalness >> p.specularAmount >> p.unlit >> p.doubleSided >> p.castsShadows >>
            p.blend;
        d.parts.append(p);
    }
    in >> d.textures >> d.settings.lightPosition >> d.settings.lightRotation;
    in >> d.settings.cameraPosition >> d.settings.cameraRotation >> d.settings.fieldOfView;
    return in.status() == QDataStream::Ok;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    Dumped dumped;
    if (!read(args.value(1), dumped)) {
        std::fprintf(stderr, "no model in %s\n", qPrintable(args.value(1)));
        return 1;
    }
    const bool finished = args.value(2) == QLatin1String("finished");
    const bool prepared = args.contains(QStringLiteral("prepared"));
    const bool textured = args.contains(QStringLiteral("textured"));
    if (args.contains(QStringLiteral("describe"))) {
        int normal = 0;
        for (const Dumped::P& p : dumped.parts) normal += p.normalTexture >= 0;
        std::fprintf(stderr, "%lld parts (%d with a normal map), %lld pictures:", qsizetype(dumped.parts.size()), normal, qsizetype(dumped.textures.size()));
        for (const QImage& t : dumped.textures) std::fprintf(stderr, " %dx%d", t.width(), t.height());
        std::fprintf(stderr, "\n");
    }

    // The engine and the scene compiled ahead when "prepared"; the window that draws is made on the
    // clock, as the tab makes its own when it is shown.
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    const auto compile = [&] {
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData(scene, QUrl());
    };
    if (prepared) compile();
    QElapsedTimer clock;
    clock.start();
    QList<QObject*> parts;
    QList<QQuick3DTextureData*> textures;
    for (const QImage& image : dumped.textures) {
        auto* data = new QQuick3DTextureData;
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        data->setSize(rgba.size());
        data->setFormat(QQuick3DTextureData::RGBA8);
        data->setTextureData(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()));
        textures.append(data);
    }
    for (const Dumped::P& p : dumped.parts) {
        if (p.indices.isEmpty()) continue;
        auto* part = new Part;
        part->geometry = new Geometry(p.vertices, p.indices, p.low, p.high);
        part->texture = textured && p.texture >= 0 && p.texture < textures.size() ? textures[p.texture] : nullptr;
        part->color = p.color;
        part->roughness = p.roughness;
        part->metalness = p.metalness;
        part->specularAmount = p.specularAmount;
        part->unlit = p.unlit;
        part->doubleSided = p.doubleSided;
        part->castsShadows = p.castsShadows;
        parts.append(part);
    }
    QQmlContext context(&engine);
    context.setContextProperty(QStringLiteral("parts"), QVariant::fromValue(parts));
    context.setContextProperty(QStringLiteral("settings"), &dumped.settings);
    if (!prepared) compile();
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component->create(&context)));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
        return 1;
    }
    QQuickWindow window;
    int shown = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&shown] { ++shown; }, Qt::QueuedConnection);
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(1200, 800));
    window.resize(1200, 800);
    window.show();
    while (shown < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (finished) {
        dumped.settings.finished = true;
        emit dumped.settings.finishedChanged();
        const int draft = shown;
        while (shown <= draft) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    root.reset();
    return 0;
}

#include "view3d_fair.moc"
