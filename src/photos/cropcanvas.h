#pragma once

// The photo editor's picture area: the current image fitted to the area, a crop rectangle drawn on it
// with the pointer (kept in unit coordinates of the image, the form ImageOps::crop takes), and the
// dark checkerboard behind it that shows the transparent parts of a photo.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <optional>

class QPainter;

namespace zr {

namespace CropGeometry {

constexpr double kPadding = 8;     // around the picture, on every side
constexpr double kMinDrag = 3;     // a shorter move is a click
constexpr double kMinUnitSide = 0.01;

// The picture fitted into an area (origin top left): scale min(area ÷ pixels), centred.
QRectF imageRect(const QSizeF& area, const QSize& pixels);
// A unit rectangle of the picture in the area's coordinates, and back.
QRectF toView(const QRectF& unit, const QRectF& image);
QRectF toUnit(const QRectF& view, const QRectF& image);
// The selection a drag from `start` to `current` makes: both points clamped to the picture.
QRectF dragSelection(const QPointF& start, const QPointF& current, const QRectF& image);
// What stays of a selection when the drag ends: nothing when narrower or lower than 0.01.
std::optional<QRectF> released(const std::optional<QRectF>& selection);

} // namespace CropGeometry

namespace Checkerboard {
constexpr double kSquare = 12;
// Rows and columns painted in an area: one more than fit whole, so the remainder is covered.
QSize squares(const QSizeF& area);
// Fills the area with squares of grey 0.22 and 0.3, the top-left one dark.
void paint(QPainter& painter, const QSizeF& area);
} // namespace Checkerboard

// The checkerboard filling its area, the picture and its selection on top.
class CropCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CropCanvas(QWidget* parent = nullptr);

    void setImage(const QImage& image); // a null image shows the checkerboard alone
    QImage image() const { return m_image; }
    void setSelection(const std::optional<QRectF>& selection);
    std::optional<QRectF> selection() const { return m_selection; }

    // The picture's rectangle in the widget's coordinates, for the widget's current size.
    QRectF imageRect() const;

    // The whole area (checkerboard, picture, selection) drawn on any device.
    void render(QPainter& painter) const;

signals:
    // Every change made by the pointer.
    void selectionChanged(const std::optional<QRectF>& selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void change(const std::optional<QRectF>& selection);

    QImage m_image;
    std::optional<QRectF> m_selection;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
};

} // namespace zr
