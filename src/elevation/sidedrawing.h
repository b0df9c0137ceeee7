#pragma once

// A rack seen from the side, one section per bay at the elevations' scale: each bay as deep as it
// is (front at the left, rear at the right) and as high as its units, each device a bar as deep as
// the device and flush with its face, cut at the bay's depth, red when in a depth conflict.

#include "app/drawstyle.h"
#include "elevation/devicemenu.h"
#include "elevation/metrics.h"
#include "model/model.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPainter;
class QPaintDevice;

namespace zr {

struct SideDrawing {
    Rack rack;
    RackMetrics metrics;
    std::optional<QUuid> selection;
    std::function<void(const std::optional<QUuid>&)> onSelect;
    std::optional<DeviceMenu> menu;
};

namespace Side {

struct Bar {
    QUuid device;
    QRectF rect;
    QString text;
    bool conflict = false;
};

struct Column {
    int bay = 0;
    QString title;
    QRectF titleRect;
    QRectF section; // the bay's own height, on the common bottom line
    QRectF footer;  // "AVANT" … "ARRIÈRE"
    QList<Bar> bars;
};

// The columns of every bay, in bay order, and the whole picture's size; texts measured on `device`.
QList<Column> layout(const SideDrawing& drawing, const QPaintDevice* device);
QSizeF size(const SideDrawing& drawing, const QPaintDevice* device);

void paint(QPainter& painter, const SideDrawing& drawing, const DrawStyle& style);

} // namespace Side

class SideView : public QWidget {
    Q_OBJECT
public:
    explicit SideView(SideDrawing drawing = SideDrawing(), const DrawStyle& style = DrawStyle::dark(),
                      QWidget* parent = nullptr);

    const SideDrawing& drawing() const { return m_drawing; }
    void setDrawing(const SideDrawing& drawing);
    void setDrawStyle(const DrawStyle& style);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<QUuid> deviceAt(QPointF point, bool* onSection) const;

    SideDrawing m_drawing;
    DrawStyle m_style;
};

} // namespace zr
