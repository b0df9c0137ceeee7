// The 3D module's table: the view's surface, a QQuickWidget, and the offscreen picture, a window never
// shown. Every call catches what it throws: no exception leaves the module.

#include "app/module.h"
#include "export/module/quickscene.h"

#include <QQmlContext>
#include <QQuickView>
#include <QQuickWidget>

namespace zr::Quick3D {

namespace {

const QUrl& sceneSource() {
    static const QUrl url(QStringLiteral("qrc:/3d/Rack3D.qml"));
    return url;
}

class QuickSurface final : public QQuickWidget, public Surface {
public:
    QuickSurface(QWidget* parent, const QColor& background)
        : QQuickWidget(parent), m_scene(new QuickScene(background, this)) {
        setResizeMode(QQuickWidget::SizeRootObjectToView);
        setClearColor(background);
        rootContext()->setContextProperty(QStringLiteral("scene3d"), m_scene);
        setSource(sceneSource());
    }

    QWidget* widget() override { return this; }

    void setModel(const Model& model) override {
        try {
            m_scene->setModel(model);
        } catch (...) {
        }
    }

    void setPose(const Pose& pose) override { m_scene->setPose(pose); }

    void setShadows(bool on) override { m_scene->setShadows(on); }

    QImage grab() override {
        try {
            return grabFramebuffer();
        } catch (...) {
            return {};
        }
    }

private:
    QuickScene* m_scene;
};

Surface* makeSurface(QWidget* parent, const QColor& background) {
    try {
        auto* surface = new QuickSurface(parent, background);
        if (surface->status() == QQuickWidget::Error) {
            delete surface;
            return nullptr;
        }
        return surface;
    } catch (...) {
        return nullptr;
    }
}

bool render(const Model& model, const Pose& pose, const QSize& size, const QColor& background, QImage* picture) {
    try {
        QuickScene scene(background);
        scene.setModel(model);
        scene.setPose(pose);
        // A window never shown: one frame is rendered offscreen for the grab.
        QQuickView view;
        view.rootContext()->setContextProperty(QStringLiteral("scene3d"), &scene);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
        view.setSource(sceneSource());
        if (view.status() != QQuickView::Ready) return false;
        QImage image = view.grabWindow();
        if (image.isNull()) return false;
        *picture = std::move(image);
        return true;
    } catch (...) {
        return false;
    }
}

const Table table{makeSurface, render};

} // namespace

} // namespace zr::Quick3D

ZR_MODULE_ENTRY {
    return version == zr::Module::kInterface ? &zr::Quick3D::table : nullptr;
}
