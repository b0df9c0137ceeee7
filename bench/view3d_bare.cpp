// The baseline of the 3D tab's figures: a bare Qt Quick 3D scene of the tab's size, with nothing of
// the program in it. 19 models of 490 triangles each (9 310 triangles, 19 draw calls), plain
// principled materials, three directional lights of which one casts shadows, 4× multisampling, in a
// 1200 × 800 window on screen.
//   bench_view3d_bare first             the ms from making the window to its first frame on screen
//   bench_view3d_bare orbit N [shadows] the mean ms of N frames after that one, the camera turned by
//                                       one degree before each (shadows off unless asked for)
// Run by view3d_bench, under an X server.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuick3DGeometry>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QVector3D>
#include <cmath>
#include <cstdio>

namespace {

// A gently waved sheet of 7 × 35 quads: 490 triangles.
class Sheet : public QQuick3DGeometry {
public:
    explicit Sheet(int index) {
        constexpr int nx = 7, ny = 35;
        QByteArray vertices, indices;
        QVector3D low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i) {
                const float x = -0.24f + 0.48f * float(i) / nx, y = 0.04f * float(index) + 0.04f * float(j) / ny;
                const float z = 0.01f * std::sin(float(i + j + index));
                const float v[6] = {x, y, z, 0, 0, 1};
                vertices.append(reinterpret_cast<const char*>(v), sizeof v);
                low = QVector3D(std::min(low.x(), x), std::min(low.y(), y), std::min(low.z(), z));
                high = QVector3D(std::max(high.x(), x), std::max(high.y(), y), std::max(high.z(), z));
            }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const quint32 a = quint32(j * (nx + 1) + i), b = a + 1, c = a + nx + 1, d = c + 1;
                const quint32 t[6] = {a, b, d, a, d, c};
                indices.append(reinterpret_cast<const char*>(t), sizeof t);
            }
        setVertexData(vertices);
        setIndexData(indices);
        setStride(6 * sizeof(float));
        setPrimitiveType(PrimitiveType::Triangles);
        addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
        addAttribute(Attribute::NormalSemantic, 3 * sizeof(float), Attribute::F32Type);
        addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
        setBounds(low, high);
    }
};

const char* const scene = R"(
import QtQuick
import QtQuick3D
View3D {
    environment: SceneEnvironment {
        backgroundMode: SceneEnvironment.Color
        clearColor: "#171717"
        antialiasingMode: SceneEnvironment.MSAA
        antialiasingQuality: SceneEnvironment.High
    }
    camera: camera
    Node {
        objectName: "pivot"
        PerspectiveCamera {
            id: camera
            position: Qt.vector3d(0, 0.4, 1.6)
            clipNear: 0.05
            clipFar: 50
        }
    }
    DirectionalLight {
        eulerRotation: Qt.vector3d(-40, 30, 0)
        brightness: 1.5
        castsShadow: shadows
        shadowMapQuality: Light.ShadowMapQualityHigh
        shadowFilter: 8
    }
    DirectionalLight { eulerRotation: Qt.vector3d(-25, -40, 0); brightness: 0.55 }
    DirectionalLight { eulerRotation: Qt.vector3d(-90, 0, 0); brightness: 0.35 }
    Repeater3D {
        model: sheets
        delegate: Model {
            geometry: modelData
            materials: PrincipledMaterial { baseColor: Qt.hsla(index / 19, 0.4, 0.5, 1); roughness: 0.55; metalness: 0.1 }
        }
    }
}
)";

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool orbit = args.value(1) == QLatin1String("orbit");
    const int frames = orbit ? std::max(1, args.value(2).toInt()) : 0;
    const bool shadows = args.contains(QStringLiteral("shadows"));

    QElapsedTimer clock;
    clock.start();
    QList<QObject*> sheets;
    for (int i = 0; i < 19; ++i) sheets.append(new Sheet(i));
    QQuickView view;
    int shown = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&shown] { ++shown; }, Qt::QueuedConnection);
    view.rootContext()->setContextProperty(QStringLiteral("sheets"), QVariant::fromValue(sheets));
    view.rootContext()->setContextProperty(QStringLiteral("shadows"), shadows);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1200, 800);
    QQmlComponent component(view.engine());
    component.setData(scene, QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create(view.rootContext()));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    root->setParentItem(view.contentItem());
    root->setSize(QSizeF(1200, 800));
    view.show();
    while (shown < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double first = double(clock.nsecsElapsed()) / 1e6;
    if (!orbit) {
        std::printf("%.3f\n", first);
        return 0;
    }
    QObject* pivot = root->findChild<QObject*>(QStringLiteral("pivot"));
    clock.restart();
    for (int i = 1; i <= frames; ++i) {
        pivot->setProperty("eulerRotation", QVector3D(0, float(i), 0));
        const int before = shown;
        while (shown == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6 / frames);
    return 0;
}
