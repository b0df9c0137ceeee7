#include "export/viewer3d.h"

#include "export/gpu.h"
#include "export/module3d.h"
#include "export/quickmodel.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTimer>
#include <QWheelEvent>

namespace zr {

Viewer3D* Viewer3D::make(QWidget* parent, QString* reason) {
    const Quick3D::Table* module = Quick3D::module(reason);
    if (!module) return nullptr;
    auto* viewer = new Viewer3D(parent);
    viewer->m_surface = module->makeSurface(viewer, Quick3D::background());
    if (!viewer->m_surface) {
        delete viewer;
        if (reason) *reason = Gpu::unavailableText();
        return nullptr;
    }
    QWidget* surface = viewer->m_surface->widget();
    surface->setGeometry(viewer->rect());
    // The first frame is drawn as during a drag, without the key light's shadows nor multisampling
    // (nor, in the module, the pictures' mipmaps), which take a software renderer several hundred
    // milliseconds more on the first frame: the finished frame follows it. The second frame is
    // drawn as the first: what stood over the view until the first (the tab's progress mark) goes
    // then, and the window is drawn again at once, holding the main thread while it is drawn;
    // the finished frame comes after that quick one (or soon, when nothing was over the view).
    viewer->m_surface->setShadows(false);
    viewer->m_surface->setMultisampling(false);
    viewer->m_surface->setFrameCallback([viewer] {
        if (++viewer->m_frames >= 2) viewer->finish();
        else QTimer::singleShot(kFinishAfter, viewer, [viewer] { viewer->finish(); });
        emit viewer->frameShown();
    });
    viewer->updateCursor();
    viewer->pushCamera();
    return viewer;
}

Viewer3D* Viewer3D::makeBlank(QWidget* parent) {
    auto* viewer = new Viewer3D(parent);
    viewer->updateCursor();
    return viewer;
}

Viewer3D::Viewer3D(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("viewer3D"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Quick3D::background());
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
}

void Viewer3D::setScene(const Export3D::Scene& scene, const Export3D::Dress& dress) {
    m_floorY = dress.floorY;
    if (m_surface) m_surface->setModel(Quick3D::model(scene, dress));
}

void Viewer3D::setCamera(const Export3D::Camera& camera) {
    m_control = CameraControl(camera, m_floorY);
    pushCamera();
}

void Viewer3D::setHand(bool on) {
    m_hand = on;
    m_dragging = false;
    m_drag = Drag::none;
    updateCursor();
}

void Viewer3D::pan(double dx, double dy) {
    m_control.pan(dx, dy, height());
    pushCamera();
}

void Viewer3D::dolly(double amount) {
    m_control.dolly(amount);
    pushCamera();
}

void Viewer3D::orbit(double dx, double dy) {
    m_control.orbit(dx, dy);
    pushCamera();
}

void Viewer3D::finish() {
    if (m_finished) return;
    m_finished = true;
    if (m_surface && !m_moving) {
        m_surface->setShadows(true);
        m_surface->setMultisampling(true);
    }
}

void Viewer3D::setMoving(bool on) {
    if (m_moving == on) return;
    m_moving = on;
    if (!m_surface) return;
    if (!on) m_finished = true;
    m_surface->setShadows(!on);
    m_surface->setMultisampling(!on);
}

QImage Viewer3D::grabFramebuffer() {
    return m_surface ? m_surface->grab() : QImage();
}

void Viewer3D::pushCamera() {
    if (m_surface) m_surface->setPose(Quick3D::Pose{m_control.position(), m_control.rotation(), m_control.fieldOfView()});
}

void Viewer3D::updateCursor() {
    if (m_hand) setCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else unsetCursor();
}

void Viewer3D::mousePressEvent(QMouseEvent* event) {
    m_last = event->position();
    const bool move = m_hand || event->button() == Qt::MiddleButton ||
                      (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier));
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        m_drag = move ? Drag::move : Drag::turn;
        if (m_hand) {
            m_dragging = true;
            updateCursor();
        }
    }
    event->accept();
}

void Viewer3D::mouseMoveEvent(QMouseEvent* event) {
    const QPointF delta = event->position() - m_last;
    m_last = event->position();
    if (m_drag != Drag::none) setMoving(true);
    if (m_drag == Drag::move) pan(delta.x(), delta.y());
    else if (m_drag == Drag::turn) orbit(delta.x(), delta.y());
    event->accept();
}

void Viewer3D::mouseReleaseEvent(QMouseEvent* event) {
    m_drag = Drag::none;
    setMoving(false);
    if (m_dragging) {
        m_dragging = false;
        updateCursor();
    }
    event->accept();
}

void Viewer3D::wheelEvent(QWheelEvent* event) {
    // A precise (touchpad) delta in points, else 0.1 per notch of a mouse wheel.
    const double amount = !event->pixelDelta().isNull() ? event->pixelDelta().y() * 0.01
                                                        : event->angleDelta().y() / 120.0 * 0.1;
    dolly(amount);
    event->accept();
}

void Viewer3D::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_surface) m_surface->widget()->setGeometry(rect());
}

bool Viewer3D::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            dolly(gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace zr
