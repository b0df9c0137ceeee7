/*
 * Fits a picture into a widget, paints it over a checkerboard and turns left-button drags into a
 * crop selection. The selection is held in unit coordinates of the picture, so it survives a
 * resize; painting and dragging both recompute the picture's rectangle from the current size. A
 * press records its point, a move past the threshold starts the drag and reports the selection
 * live, and the release keeps it, drops it when too small, or clears it after a plain click.
 * Pointer changes go through one helper that repaints and emits, while the public setters only
 * repaint.
 */
#include "photos/cropcanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zr {

namespace CropGeometry {

// The smaller ratio wins, so the whole picture shows. For an area of 400 × 300 and 1600 × 800
// pixels, s = min(0.25, 0.375) = 0.25, giving 400 × 200 placed at (0, 50). The scale has no
// ceiling at 1, so small pictures are enlarged. An empty picture or area gives an empty rectangle,
// which callers test for.
QRectF imageRect(const QSizeF& area, const QSize& pixels) {
    if (pixels.width() < 1 || pixels.height() < 1 || area.width() <= 0 || area.height() <= 0) return QRectF();
    const double s = std::min(area.width() / pixels.width(), area.height() / pixels.height());
    const double w = s * pixels.width();
    const double h = s * pixels.height();
    return QRectF((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

QRectF toView(const QRectF& unit, const QRectF& image) {
    return QRectF(image.x() + unit.x() * image.width(), image.y() + unit.y() * image.height(),
                  unit.width() * image.width(), unit.height() * image.height());
}

// Inverse of toView; an empty picture rectangle would divide by zero, so it gives an empty result.
QRectF toUnit(const QRectF& view, const QRectF& image) {
    if (image.width() <= 0 || image.height() <= 0) return QRectF();
    return QRectF((view.x() - image.x()) / image.width(), (view.y() - image.y()) / image.height(),
                  view.width() / image.width(), view.height() / image.height());
}

// Clamping lets a drag begin or end in the margin and still reach the picture's edge. Taking the
// minimum and the absolute difference makes all four drag directions give the same rectangle, with
// no negative size.
QRectF dragSelection(const QPointF& start, const QPointF& current, const QRectF& image) {
    const auto clamp = [&image](const QPointF& p) {
        return QPointF(std::clamp(p.x(), image.left(), image.right()),
                       std::clamp(p.y(), image.top(), image.bottom()));
    };
    const QPointF a = clamp(start);
    const QPointF b = clamp(current);
    const QRectF view(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                      std::abs(a.y() - b.y()));
    return toUnit(view, image);
}

// The limit is relative to the picture: shown 400 wide, a selection narrower than 4 is dropped.
std::optional<QRectF> released(const std::optional<QRectF>& selection) {
    if (selection && (selection->width() < kMinUnitSide || selection->height() < kMinUnitSide))
        return std::nullopt;
    return selection;
}

} // namespace CropGeometry

namespace Checkerboard {

// A width of 30 holds 2 whole squares, so 3 columns cover it. An exact multiple such as 24 also
// gives 3, the last one lying outside the area.
QSize squares(const QSizeF& area) {
    const int rows = std::max(0, int(area.height() / kSquare));
    const int columns = std::max(0, int(area.width() / kSquare));
    return QSize(columns + 1, rows + 1);
}

void paint(QPainter& painter, const QSizeF& area) {
    const QSize n = squares(area);
    painter.save();
    // The last row and column overhang the area; the clip cuts them, and intersecting respects a
    // clip the caller has already set.
    painter.setClipRect(QRectF(QPointF(0, 0), area), Qt::IntersectClip);
    const QColor dark = QColor::fromRgbF(0.22f, 0.22f, 0.22f);
    const QColor light = QColor::fromRgbF(0.3f, 0.3f, 0.3f);
    for (int i = 0; i < n.height(); ++i)
        for (int j = 0; j < n.width(); ++j)
            painter.fillRect(QRectF(kSquare * j, kSquare * i, kSquare, kSquare), (i + j) % 2 == 0 ? dark : light);
    painter.restore();
}

} // namespace Checkerboard

CropCanvas::CropCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cropCanvas"));
    setMouseTracking(false);
    setCursor(Qt::CrossCursor);
}

// Forgets a drag under way, so further moves do nothing until the next press. The selection stays
// as it was, now relative to the new picture.
void CropCanvas::setImage(const QImage& image) {
    m_image = image;
    m_pressAt.reset();
    m_dragging = false;
    update();
}

// Emits nothing, so a slot connected to selectionChanged may call this without looping.
void CropCanvas::setSelection(const std::optional<QRectF>& selection) {
    if (m_selection == selection) return;
    m_selection = selection;
    update();
}

QRectF CropCanvas::imageRect() const {
    const double p = CropGeometry::kPadding;
    const QSizeF area(std::max(0.0, width() - 2 * p), std::max(0.0, height() - 2 * p));
    return CropGeometry::imageRect(area, m_image.size()).translated(p, p);
}

void CropCanvas::render(QPainter& painter) const {
    Checkerboard::paint(painter, QSizeF(size()));
    if (m_image.isNull()) return;
    const QRectF image = imageRect();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawImage(image, m_image);
    if (m_selection) {
        const QRectF v = CropGeometry::toView(*m_selection, image);
        QPainterPath shade;
        // With the odd-even rule the selection, covered by both rectangles, counts as outside the
        // path: only the picture around it is darkened.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(image);
        shade.addRect(v);
        painter.fillPath(shade, QColor(0, 0, 0, 128));
        QPen outline(Qt::white, 1.5);
        // Dashes come out 6 long with gaps of 4.
        outline.setDashPattern({6 / 1.5, 4 / 1.5}); // in units of the pen's width
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(v);
    }
    painter.restore();
}

void CropCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

void CropCanvas::change(const std::optional<QRectF>& selection) {
    m_selection = selection;
    update();
    emit selectionChanged(selection);
}

void CropCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressAt = event->position();
    m_dragging = false;
}

void CropCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    const QPointF at = event->position();
    // The threshold counts only until the drag has begun; after that, coming back close to the
    // start still updates the selection.
    if (!m_dragging && std::hypot(at.x() - m_pressAt->x(), at.y() - m_pressAt->y()) < CropGeometry::kMinDrag)
        return;
    m_dragging = true;
    const QRectF image = imageRect();
    if (m_image.isNull() || image.isEmpty()) return;
    change(CropGeometry::dragSelection(*m_pressAt, at, image));
}

void CropCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressAt) return QWidget::mouseReleaseEvent(event);
    const bool dragged = m_dragging;
    m_pressAt.reset();
    m_dragging = false;
    if (dragged) {
        // The moves have already reported this selection, so the release emits again only when it
        // is dropped for being too small.
        const std::optional<QRectF> kept = CropGeometry::released(m_selection);
        if (kept != m_selection) change(kept);
    } else {
        change(std::nullopt);
    }
}

} // namespace zr
