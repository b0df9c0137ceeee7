// The 3D module's table: the view's surface, a Qt Quick window inside a window container, and the
// offscreen picture, a window never shown. Every call catches what it throws: no exception leaves
// the module.
//
// The view's frames are drawn by a window of their own (a native child of the main window) rather
// than by a QQuickWidget: an OpenGL-composed widget would switch the whole top-level window to
// OpenGL composition the first time it is added, re-creating the window and leaving it black until
// its first composed frame.

#include "app/module.h"
#include "export/module/quickscene.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QWidget>
#include <memory>
#include <utility>

namespace zr::Quick3D {

namespace {

const QUrl& sceneSource() {
    static const QUrl url(QStringLiteral("qrc:/3d/Rack3D.qml"));
    return url;
}

// One engine for every view of the process, with the scene compiled once: the second view and the
// ones after it start without compiling QML again.
struct Shared {
    QQmlEngine engine;
    QQmlComponent component{&engine};
    Shared() { component.loadUrl(sceneSource(), QQmlComponent::PreferSynchronous); }
};

Shared* shared() {
    static QPointer<QCoreApplication> app;
    static std::unique_ptr<Shared> value;
    if (!value || app != QCoreApplication::instance()) {
        value = std::make_unique<Shared>();
        app = QCoreApplication::instance();
        // Gone with the application object, before the objects of its thread are.
        qAddPostRoutine([] { value.reset(); });
    }
    return value.get();
}

void prepare() {
    try {
        (void)shared();
    } catch (...) {
    }
}

class QuickSurface final : public QQuickWindow, public Surface {
public:
    QuickSurface(QWidget* parent, const QColor& background, QQuickItem* root, QQmlContext* context, QuickScene* scene)
        : m_target(parent), m_root(root), m_context(context), m_scene(scene) {
        setColor(background);
        m_scene->setObjectName(QStringLiteral("scene3d"));
        m_scene->setParent(this);
        m_context->setParent(this);
        m_root->setParent(this);
        m_root->setParentItem(contentItem());
        m_container = QWidget::createWindowContainer(this, parent);
        m_container->setObjectName(QStringLiteral("surface3D"));
        // The mouse, the wheel and pinches go to the view the surface was made for.
        m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_container->setFocusPolicy(Qt::NoFocus);
        parent->installEventFilter(&m_cursorWatch);
        m_cursorWatch.surface = this;
        // The scene takes the container's size as soon as it has it, before the window is told: the
        // first frame, drawn when the window appears, is drawn at its size.
        m_root->setSize(parent->size());
        m_container->installEventFilter(&m_cursorWatch);
        // The first frames without mipmaps, every one from the first with shadows on with them.
        m_scene->setMipmaps(false);
        // Whether the frame being drawn holds the model: read while the window's thread waits for
        // the sync, told with the frame once it is on screen.
        connect(this, &QQuickWindow::afterSynchronizing, this, [this] { m_syncedModel = m_hasModel; },
                Qt::DirectConnection);
        connect(this, &QQuickWindow::frameSwapped, this, [this] {
            const bool withModel = m_syncedModel;
            QMetaObject::invokeMethod(m_container, [this, withModel] { swapped(withModel); }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
    }

    ~QuickSurface() override {
        // The scene's items go before the window that draws them, as a QQuickView's do.
        delete m_root;
    }

    QWidget* widget() override { return m_container; }
    QWindow* window() override { return this; }

    void setModel(const Model& model) override {
        // Until the window has drawn once, the model waits: the first frame of a window holds the
        // window's thread until it is drawn, and an empty one is drawn at once. The model's first
        // frame is then drawn while that thread stays free (the progress mark above keeps turning).
        if (!m_drawn) {
            m_pending = model;
            m_hasPending = true;
            return;
        }
        apply(model);
    }

    void setPose(const Pose& pose) override { m_scene->setPose(pose); }
    void setShadows(bool on) override {
        m_scene->setShadows(on);
        if (on) m_scene->setMipmaps(true);
    }
    void setMultisampling(bool on) override { m_scene->setMultisampling(on); }
    void setFrameCallback(std::function<void()> callback) override { m_frame = std::move(callback); }

    QImage grab() override {
        try {
            return grabWindow();
        } catch (...) {
            return {};
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QQuickWindow::resizeEvent(event);
        m_root->setSize(size());
    }

    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::NativeGesture: {
            // The window fills the view from its corner: its positions are the view's.
            std::unique_ptr<QEvent> copy(event->clone());
            QCoreApplication::sendEvent(m_target, copy.get());
            event->setAccepted(copy->isAccepted());
            return true;
        }
        default:
            return QQuickWindow::event(event);
        }
    }

private:
    void apply(const Model& model) {
        try {
            m_scene->setModel(model);
            m_hasModel = true;
        } catch (...) {
        }
    }

    // A frame reached the screen; only those drawn with the model are told.
    void swapped(bool withModel) {
        if (!m_drawn) {
            m_drawn = true;
            if (m_hasPending) {
                m_hasPending = false;
                apply(std::exchange(m_pending, Model()));
            }
        }
        if (!withModel) return;
        if (m_frame) m_frame();
    }

    // The view's cursor (the hand tool's) shown over the window as well, and the container's size
    // given to the scene.
    struct CursorWatch : QObject {
        QuickSurface* surface = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize && surface && watched == surface->m_container) {
                surface->m_root->setSize(static_cast<QResizeEvent*>(event)->size());
                return false;
            }
            if (event->type() == QEvent::CursorChange && surface) {
                auto* w = static_cast<QWidget*>(watched);
                if (w->testAttribute(Qt::WA_SetCursor)) surface->setCursor(w->cursor());
                else surface->unsetCursor();
            }
            return false;
        }
    };

    QWidget* m_target;
    QWidget* m_container = nullptr;
    QQuickItem* m_root;
    QQmlContext* m_context;
    QuickScene* m_scene;
    CursorWatch m_cursorWatch;
    std::function<void()> m_frame;
    bool m_drawn = false;     // a frame of the window reached the screen
    bool m_hasModel = false;  // a model was given to the scene
    bool m_syncedModel = false; // the frame being drawn holds it (written on the render thread)
    bool m_hasPending = false;
    Model m_pending;
};

Surface* makeSurface(QWidget* parent, const QColor& background) {
    try {
        Shared* s = shared();
        if (!s->component.isReady()) return nullptr;
        auto* scene = new QuickScene(background);
        auto* context = new QQmlContext(&s->engine);
        context->setContextProperty(QStringLiteral("scene3d"), scene);
        auto* root = qobject_cast<QQuickItem*>(s->component.create(context));
        if (!root) {
            delete context;
            delete scene;
            return nullptr;
        }
        return new QuickSurface(parent, background, root, context, scene);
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

const Table table{makeSurface, render, prepare};

} // namespace

} // namespace zr::Quick3D

ZR_MODULE_ENTRY {
    return version == zr::Module::kInterface ? &zr::Quick3D::table : nullptr;
}
