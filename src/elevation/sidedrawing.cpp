/*
 * Draws a rack in side view and reports clicks on it. Side::layout() turns the SideDrawing into
 * columns and bars, and both paint() and SideView::deviceAt() start from it, so what is clicked
 * matches what is seen. Side::size() repeats the same sums without the devices and fixes the
 * widget's size, so a change to the spacing or the widths has to be made in both. The view never
 * alters its own selection: it calls onSelect and shows a new one when setDrawing() brings it.
 */
#include "elevation/sidedrawing.h"

#include "app/theme.h"
#include "model/numbers.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <optional>
#include <vector>

namespace zr {
namespace Side {

namespace {

// Both lengths are fixed and do not follow the scale of the metrics.
constexpr double kColumnGap = 30;
constexpr double kSpacing = 6;

QFont titleFont(const QPaintDevice* device) {
    return DrawStyle::font(10, QFont::Normal, device);
}

QFont footerFont(const QPaintDevice* device) {
    return DrawStyle::font(9, QFont::Bold, device);
}

QFont barFont(double zoom, const QPaintDevice* device) {
    return DrawStyle::font(10 * zoom, QFont::DemiBold, device);
}

double lineHeight(const QFont& f, const QPaintDevice* device) {
    return QFontMetricsF(f, const_cast<QPaintDevice*>(device)).height();
}

QString wholeMM(double mm) {
    return QString::number(truncatedInteger(mm));
}

// A depth conflict hides the group colour; a device whose group is not found falls back to grey.
QColor fillOf(const Rack& rack, const Device& d, bool conflict) {
    if (conflict) return DrawStyle::red();
    if (const DeviceGroup* g = rack.group(d.groupID)) return colourOfHex(g->hex);
    return grey(0.55);
}

} // namespace

QList<Column> layout(const SideDrawing& d, const QPaintDevice* device) {
    const RackMetrics& m = d.metrics;
    const Rack& rack = d.rack;
    // Drawing units per millimetre, taken from the 44.45 mm of one rack unit so that depth and
    // height share a scale: at a unit height of 40, a depth of 600 mm is about 540 wide.
    const double q = m.unitHeight() / 44.45;
    const double unit = m.unitHeight();
    const double third = m.thirdHeight();
    const double titleH = lineHeight(titleFont(device), device);
    const double footerH = lineHeight(footerFont(device), device);
    const double tallest = std::max(rack.units, 0) * unit;
    const QSet<QUuid> conflicts = rack.depthConflicts();

    // The devices of each bay, in the rack's order.
    const int bays = std::max(rack.bays, 0);
    // The pointers refer to the devices inside `d.rack`, which must stay unchanged while they are
    // used. A device whose bay is out of range gets no bar.
    std::vector<std::vector<const Device*>> ofBay(static_cast<std::size_t>(bays));
    for (const Device& dev : rack.devices)
        if (dev.bay >= 0 && dev.bay < bays) ofBay[static_cast<std::size_t>(dev.bay)].push_back(&dev);

    QList<Column> out;
    double x = m.margin();
    for (int b = 0; b < bays; ++b) {
        const int c = rack.unitsOf(b);
        const double depth = rack.depthOf(b);
        const double width = std::max(depth * q, 0.0);
        Column col;
        col.bay = b;
        col.title = rack.bays < 2
                        ? QStringLiteral("Profondeur %1 mm").arg(wholeMM(depth))
                        : QStringLiteral("Baie %1 — profondeur %2 mm").arg(b + 1).arg(wholeMM(depth));
        const double top = m.margin();
        col.titleRect = QRectF(x, top, width, titleH);
        const double sectionTop = top + titleH + kSpacing;
        const double ownHeight = std::max(c, 0) * unit;
        // Space is kept for rack.units in every column and a shorter bay is pushed down to the
        // common bottom line: with 12 units of 40 and a bay of 8, the section starts 160 below
        // sectionTop.
        col.section = QRectF(x, sectionTop + tallest - ownHeight, width, ownHeight);
        col.footer = QRectF(x, sectionTop + tallest + kSpacing, width, footerH);
        for (const Device* device : ofBay[static_cast<std::size_t>(b)]) {
            const Device& dev = *device;
            const double w = std::min(dev.spec.depthMM * q, depth * q);
            const double h = third * double(dev.spec.holeCount()) - 2;
            // A rear device is moved right until it touches the rear face: 400 deep in a bay of
            // 600 starts at 200. One deeper than the bay was already cut by `w`, so it starts at
            // 0.
            const double bx = dev.rear ? std::max(depth * q - w, 0.0) : 0;
            // start() counts thirds from the bottom while y grows downwards, hence the
            // subtraction. In a bay of 12 units, a device with 3 holes at start 0 lies 33 thirds
            // down, on the bottom unit. The 1 added here and the 2 taken from `h` leave a gap of 1
            // above and below each bar.
            const double by = third * double(qint64(c) * 3 - dev.start() - dev.spec.holeCount()) + 1;
            Bar bar;
            bar.device = dev.id;
            bar.rect = QRectF(col.section.left() + bx, col.section.top() + by, std::max(w, 0.0), h);
            // The text gives the device's full depth, even when its bar is cut at the bay's.
            bar.text = dev.name + QStringLiteral(" · ") + wholeMM(dev.spec.depthMM);
            bar.conflict = conflicts.contains(dev.id);
            col.bars.append(bar);
        }
        out.append(col);
        x += width + kColumnGap;
    }
    return out;
}

QSizeF size(const SideDrawing& d, const QPaintDevice* device) {
    const RackMetrics& m = d.metrics;
    // The columns' widths, as layout() gives them, without placing the devices.
    const double q = m.unitHeight() / 44.45;
    const int bays = std::max(d.rack.bays, 0);
    double width = 0;
    for (int b = 0; b < bays; ++b)
        width += std::max(d.rack.depthOf(b) * q, 0.0);
    // Gaps lie only between columns, so three bays have two; the gap layout() adds after the last
    // column merely moves `x`.
    width += kColumnGap * std::max(bays - 1, 0);
    const double titleH = lineHeight(titleFont(device), device);
    const double footerH = lineHeight(footerFont(device), device);
    const double height = titleH + kSpacing + std::max(d.rack.units, 0) * m.unitHeight() + kSpacing + footerH;
    return QSizeF(width + 2 * m.margin(), height + 2 * m.margin());
}

void paint(QPainter& p, const SideDrawing& d, const DrawStyle& style) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QList<Column> columns = layout(d, p.device());
    // On screen only what the painter is asked to draw; a picture or a page gets everything.
    const std::optional<QRectF> exposed = p.hasClipping() ? std::optional(p.clipBoundingRect()) : std::nullopt;
    // The margin of 4 covers outlines, which reach outside their rectangle by half the pen's
    // width; without it a partial repaint could leave a piece of the outline missing.
    const auto shows = [&](const QRectF& r) { return !exposed || exposed->intersects(r.adjusted(-4, -4, 4, 4)); };
    for (const Column& col : columns) {
        // A title may be wider than a shallow bay, so it is both tested and drawn with 200 more on
        // each side.
        if (!shows(col.titleRect.adjusted(-200, 0, 200, 0) | col.section | col.footer)) continue;
        p.setFont(titleFont(p.device()));
        p.setPen(style.grey());
        p.drawText(col.titleRect.adjusted(-200, 0, 200, 0),
                   Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, col.title);

        if (col.section.height() > 0 && col.section.width() > 0) {
            p.fillRect(col.section, grey(0.04));
            p.setPen(QPen(grey(0.5), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(col.section);
        }

        for (const Bar& bar : col.bars) {
            if (!shows(bar.rect)) continue;
            const Device* dev = d.rack.device(bar.device);
            // Written as a negated comparison so that a width or height that is not a number is
            // skipped as well as an empty one.
            if (!dev || !(bar.rect.width() > 0) || !(bar.rect.height() > 0)) continue;
            const QColor fill = fillOf(d.rack, *dev, bar.conflict);
            p.fillRect(bar.rect, withAlpha(fill, 0.35));
            // An empty selection equals no device, so nothing is highlighted then.
            QPen outline(d.selection == bar.device ? DrawStyle::blue() : fill,
                         d.selection == bar.device ? 2.5 : 1);
            outline.setJoinStyle(Qt::MiterJoin);
            outline.setMiterLimit(10);
            p.setPen(outline);
            p.setBrush(Qt::NoBrush);
            p.drawRect(bar.rect);
            p.setFont(barFont(d.metrics.zoom, p.device()));
            // The bars stand on the section's dark ground whatever the scheme.
            p.setPen(Qt::white);
            const QFontMetricsF fm(p.font(), p.device());
            p.drawText(bar.rect, Qt::AlignCenter | Qt::TextSingleLine,
                       fm.elidedText(bar.text, Qt::ElideRight, bar.rect.width()));
        }

        // The bars have changed the font and the pen, so both are set again for the footer.
        p.setFont(footerFont(p.device()));
        p.setPen(style.grey());
        p.drawText(col.footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("AVANT"));
        p.drawText(col.footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("ARRIÈRE"));
    }
    p.restore();
}

} // namespace Side

SideView::SideView(SideDrawing drawing, const DrawStyle& style, QWidget* parent)
    : QWidget(parent), m_drawing(std::move(drawing)), m_style(style) {
    // m_drawing is already initialised here, which sizeHint() needs to measure the columns.
    setFixedSize(sizeHint());
}

void SideView::setDrawing(const SideDrawing& drawing) {
    m_drawing = drawing;
    setFixedSize(sizeHint());
    update();
}

void SideView::setDrawStyle(const DrawStyle& style) {
    m_style = style;
    // The style has no part in the layout, so a repaint is enough and the size stays.
    update();
}

QSize SideView::sizeHint() const {
    const QSizeF s = Side::size(m_drawing, this);
    // Rounded up so that a fraction of a pixel does not cut the right or bottom edge.
    return QSize(int(ceiledInteger(s.width())), int(ceiledInteger(s.height())));
}

void SideView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // This clip is what Side::paint() reads to skip the columns and bars outside the exposed part.
    p.setClipRect(event->rect());
    Side::paint(p, m_drawing, m_style);
}

std::optional<QUuid> SideView::deviceAt(QPointF point, bool* onSection) const {
    *onSection = false;
    const QList<Side::Column> columns = Side::layout(m_drawing, this);
    for (const Side::Column& c : columns) {
        // Searched backwards because later bars are painted over earlier ones: where a front and a
        // rear device overlap, the one seen on top is found.
        for (auto it = c.bars.crbegin(); it != c.bars.crend(); ++it)
            if (it->rect.contains(point)) return it->device;
        if (c.section.contains(point)) *onSection = true;
    }
    return std::nullopt;
}

void SideView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_drawing.onSelect) return;
    bool onSection = false;
    const std::optional<QUuid> id = deviceAt(event->position(), &onSection);
    // A click on the bare section clears the selection, while one on a title, a footer or a gap
    // leaves it alone.
    if (id)
        m_drawing.onSelect(id);
    else if (onSection)
        m_drawing.onSelect(std::nullopt);
}

void SideView::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_drawing.menu) return;
    bool onSection = false;
    const std::optional<QUuid> id = deviceAt(event->pos(), &onSection);
    if (!id) return;
    QMenu* menu = deviceMenu(*m_drawing.menu, *id, this);
    // popup() returns at once, so the menu outlives this call and has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace zr
