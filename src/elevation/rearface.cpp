/*
 * Places one cell per port on the back of a device, then paints the plate, the symbols and the
 * name. RearLayout works on a canvas whose origin is 0,0 and derives its lengths from the width,
 * so paint() first moves the painter to the rectangle's corner and then uses the cells as they
 * come. For each cell the port's signal picks the colour and the shape, symbol() turns the shape
 * into a path, and `cabled` decides between a coloured and a black fill. Nothing is kept between
 * calls.
 */
#include "elevation/rearface.h"

#include "app/drawstyle.h"
#include "model/numbers.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zr {

RearLayout::RearLayout(const DeviceSpec& spec, const QSizeF& size) {
    const QList<Port> ports = spec.allPorts();
    const double w = size.width();
    const double h = size.height();
    // The cell sizes are multiples of the width: without a width nothing can be laid out.
    if (ports.isEmpty() || !std::isfinite(w) || !std::isfinite(h) || w <= 0) return;
    const double c = w / 440;
    QList<qint64> counts;
    for (const PortGroup& g : spec.ports)
        if (g.count >= 1) counts.append(g.count);
    const qint64 groups = counts.size();
    // The 26c at each side clear the 20c ears that paint() draws, and the 11c at the top leave
    // room for the name.
    const QRectF area(26 * c, 11 * c, w - 52 * c, h - 14 * c);
    const double gap = 5 * c;

    // At least one row, even when the area's height is zero or negative, so the divisions by the
    // row count below stay valid.
    auto rowsFor = [&](double cell) { return std::max<qint64>(1, truncatedInteger(area.height() / cell)); };
    // Tried from 22c down by half steps to 3.5c; when none fits, 3c, and the blocks run past the edge.
    double cell = 3 * c;
    for (int k = 0; k < 38; ++k) {
        const double candidate = c * (22 - 0.5 * k);
        const qint64 rows = rowsFor(candidate);
        qint64 columns = 0;
        for (qint64 n : counts)
            columns += (n + rows - 1) / rows;
        // With w = 440 and h = 44 the area is 388 by 30: one group of 20 ports needs 390 at a cell
        // of 19.5, so the search stops at 19, a single row 380 wide.
        const double needed = gap * double(groups - 1) + candidate * double(columns);
        if (needed <= area.width()) {
            cell = candidate;
            break;
        }
    }

    const qint64 rows = rowsFor(cell);
    const double inset = 0.08 * cell;
    double x = area.left();
    qint64 k = 0;
    for (qint64 n : counts) {
        // A group with fewer ports than rows is one column of its own height, so it is centred too
        // instead of hanging from the top.
        const qint64 per = std::min(n, rows);
        const qint64 cols = (n + rows - 1) / rows;
        const double top = area.center().y() - cell * double(per) / 2;
        for (qint64 j = 0; j < n; ++j) {
            // Ports run down a column before starting the next: with 2 per column, the port at j =
            // 3 goes to column 1, row 1.
            const QRectF r(x + cell * double(j / per), top + cell * double(j % per), cell, cell);
            cells.append(Cell{ports[k + j], r.adjusted(inset, inset, -inset, -inset)});
        }
        x += gap + cell * double(cols);
        // `k` is the index of the group's first port, which needs allPorts() to list the ports
        // group after group in the order of spec.ports.
        k += n;
    }
}

namespace RearFace {

QColor colour(Signal signal) {
    switch (signal) {
    case Signal::sdi:
        return QColor::fromRgbF(0.16f, 0.82f, 0.96f);
    case Signal::hdmi:
        return QColor::fromRgbF(0.62f, 0.48f, 1.00f);
    case Signal::dp:
        return QColor::fromRgbF(1.00f, 0.42f, 0.72f);
    case Signal::ethernet:
        return QColor::fromRgbF(0.20f, 0.82f, 0.52f);
    case Signal::fiber:
        return QColor::fromRgbF(1.00f, 0.62f, 0.18f);
    case Signal::ref:
        return QColor::fromRgbF(0.75f, 0.78f, 0.82f);
    case Signal::usb:
        return QColor::fromRgbF(0.35f, 0.55f, 1.00f);
    case Signal::audio:
        return QColor::fromRgbF(0.95f, 0.35f, 0.35f);
    case Signal::power:
        return QColor::fromRgbF(0.96f, 0.80f, 0.20f);
    case Signal::dmx:
        return QColor::fromRgbF(0.90f, 0.45f, 0.95f);
    }
    return Qt::white;
}

Shape shape(Signal signal) {
    switch (signal) {
    case Signal::sdi:
    case Signal::ref:
    case Signal::audio:
        return Shape::circle;
    case Signal::hdmi:
    case Signal::dp:
    case Signal::usb:
        return Shape::flatBar;
    case Signal::ethernet:
    case Signal::fiber:
    case Signal::dmx:
        return Shape::square;
    case Signal::power:
        return Shape::roundedSquare;
    }
    return Shape::square;
}

namespace {

// The flat bar keeps the middle 60 % of the cell's height. Corner radii are held to half the
// sides: a 10 by 10 cell gives a 10 by 6 bar with a radius of 1.5.
QPainterPath symbol(Shape shape, const QRectF& c) {
    QPainterPath path;
    switch (shape) {
    case Shape::circle:
        path.addEllipse(c);
        break;
    case Shape::square:
        path.addRect(c);
        break;
    case Shape::flatBar: {
        const QRectF bar = c.adjusted(0, 0.2 * c.height(), 0, -0.2 * c.height());
        const double r = std::min({1.5, bar.width() / 2, bar.height() / 2});
        path.addRoundedRect(bar, r, r);
        break;
    }
    case Shape::roundedSquare: {
        const double r = std::min(0.3 * c.width(), c.height() / 2);
        path.addRoundedRect(c, r, r);
        break;
    }
    }
    return path;
}

} // namespace

void paint(QPainter& p, const QRectF& rect, const DeviceSpec& spec, const QSet<QString>& cabled) {
    const double w = rect.width();
    const double h = rect.height();
    if (!(w > 0) || !(h > 0)) return;
    const double s = w / 440;
    p.save();
    p.translate(rect.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, w, h), grey(0.13));
    p.setPen(Qt::NoPen);
    for (double x0 : {0.0, w - 20 * s}) {
        p.fillRect(QRectF(x0, 0, 20 * s, h), grey(0.17));
        p.setBrush(grey(0.50));
        p.drawEllipse(QPointF(x0 + 10 * s, 0.22 * h), 3 * s, 3 * s);
        p.drawEllipse(QPointF(x0 + 10 * s, 0.78 * h), 3 * s, 3 * s);
    }

    const RearLayout layout(spec, QSizeF(w, h));
    // Below a width of about 293 the scaled outline would be thinner than 0.8, so it stops
    // shrinking there.
    const double outline = std::max(1.2 * s, 0.8);
    for (const RearLayout::Cell& cell : layout.cells) {
        const QColor c = colour(cell.port.signal);
        const QPainterPath path = symbol(shape(cell.port.signal), cell.rect);
        QPen pen(c, outline);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(cabled.contains(cell.port.id) ? c : QColor(Qt::black));
        p.drawPath(path);
    }

    p.setFont(DrawStyle::font(7 * s, QFont::DemiBold, p.device()));
    p.setPen(withAlpha(Qt::white, 0.50));
    p.drawText(QRectF(26 * s, 2 * s, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               spec.displayName());
    p.restore();
}

} // namespace RearFace
} // namespace zr
