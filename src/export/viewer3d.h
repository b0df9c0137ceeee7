#pragma once

// The interactive 3D view: the rack's scene drawn by the 3D module (Qt Quick 3D) in a surface that
// fills this widget, turned, moved and brought closer with the mouse by the program's own camera
// control. With the hand tool, a drag moves the view and the wheel or a pinch goes forward and back;
// without it ("free control"), a drag turns around the target, Alt-drag or a middle-button drag
// moves the view (many Linux window managers keep Alt-drag for moving windows), and the wheel zooms.

#include "export/cameracontrol.h"
#include "export/quick3d.h"

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <limits>

namespace zr {

class Viewer3D : public QWidget {
    Q_OBJECT
public:
    // A view, the 3D module loaded at the first one; null with the French reason when the module
    // cannot be loaded or cannot draw (then as without a GPU).
    static Viewer3D* make(QWidget* parent = nullptr, QString* reason = nullptr);
    // A view that draws nothing, where no GPU is: its camera and its tools answer as in a drawn view
    // (the camera is plain arithmetic), for whoever checks them without OpenGL.
    static Viewer3D* makeBlank(QWidget* parent = nullptr);

    void setScene(const Export3D::Scene& scene, const Export3D::Dress& dress);
    // Stands at the camera's position, aiming at its target; turning keeps it above the floor of the
    // scene last given.
    void setCamera(const Export3D::Camera& camera);

    bool hand() const { return m_hand; }
    void setHand(bool on);
    // The turning control of the view, off while the hand tool is on.
    bool freeControl() const { return !m_hand; }
    bool dragging() const { return m_dragging; }

    const CameraControl& control() const { return m_control; }
    QVector3D cameraPosition() const { return m_control.position(); }
    QVector3D target() const { return m_control.target(); }
    QVector3D cameraRight() const { return m_control.right(); }

    void pan(double dx, double dy);
    void dolly(double amount);
    void orbit(double dx, double dy);

    // The key light's shadows and the 4× multisampling, both left out while the model is being
    // dragged (a software renderer then keeps up with the hand). Both also wait for the third
    // frame (or kFinishAfter ms after the first).
    bool shadows() const { return m_finished && !m_moving; }
    bool moving() const { return m_moving; }
    void setMoving(bool on);

    // The frame as drawn now (none for a blank view).
    QImage grabFramebuffer();
    // The module's widget drawing the frames (it lets the mouse through to this view); null for a
    // blank view.
    QWidget* surface() const { return m_surface ? m_surface->widget() : nullptr; }
    // The window inside it that draws them and hands its mouse events to this view (null for a
    // blank view).
    QWindow* surfaceWindow() const { return m_surface ? m_surface->window() : nullptr; }
    // Frames on screen so far.
    int frames() const { return m_frames; }

signals:
    // A frame reached the screen.
    void frameShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

    static constexpr int kFinishAfter = 150;

private:
    explicit Viewer3D(QWidget* parent);
    // The shadows and the multisampling from the next frame on, unless a drag is under way.
    void finish();
    void pushCamera();
    void updateCursor();

    Quick3D::Surface* m_surface = nullptr;
    CameraControl m_control;
    bool m_hand = false;
    bool m_dragging = false;
    bool m_moving = false;
    bool m_finished = false;
    int m_frames = 0;
    double m_floorY = -std::numeric_limits<double>::infinity();
    enum class Drag { none, turn, move } m_drag = Drag::none;
    QPointF m_last;
};

} // namespace zr
