#pragma once

// The legend of a rack's synoptic: the signals its cables carry (from their start ports, in signal
// order, mains included) and its named zones, in rows of 4 (compact) or 8 under the title
// "LÉGENDE". One paint function for the tab's column, the PNG and the PDF page.

#include "app/drawstyle.h"
#include "model/model.h"

#include <QSizeF>
#include <QWidget>

class QPainter;
class QPaintDevice;

namespace zr {

struct LegendItem {
    std::optional<Signal> signal; // a signal item, else a zone item
    SynoptiqueZone zone;
    QString text;
};

namespace Legend {
QList<LegendItem> items(const Rack& rack);
// The rows of items, 4 or 8 a row.
QList<QList<LegendItem>> rows(const Rack& rack, bool compact);
QString title();
// The legend's whole box, margins included. Within a `width` (0: as wide as its rows), a row's
// items that do not fit go on to the next line and an item wider than the box is elided.
QSizeF size(const Rack& rack, bool compact, const QPaintDevice* device, double width = 0);
void paint(QPainter& painter, const Rack& rack, bool compact, QPointF origin, const DrawStyle& style,
           double width = 0);
} // namespace Legend

// The compact legend beside the synoptic tab, laid out within the width it is given.
class LegendView : public QWidget {
    Q_OBJECT
public:
    explicit LegendView(QWidget* parent = nullptr);
    void setRack(const Rack& rack);
    void setDrawStyle(const DrawStyle& style);
    const Rack& rack() const { return m_rack; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Rack m_rack;
    DrawStyle m_style = DrawStyle::dark();
};

} // namespace zr
