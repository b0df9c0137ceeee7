#include "elevation/rackdrawing.h"

#include "elevation/annotations.h"
#include "elevation/frontface.h"
#include "elevation/rearface.h"
#include "model/numbers.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zr {

namespace {

bool runsOverlap(const Device& a, const Device& b) {
    return a.start() <= b.end() && b.start() <= a.end();
}

// Whether rear device `p` hides front device `d` on the rear face.
bool hides(const Device& p, const Device& d) {
    if (p.bay != d.bay || !runsOverlap(p, d)) return false;
    if (!p.spec.isHalf() || !d.spec.isHalf()) return true;
    auto physical = [](const Device& x) {
        const int lane = x.side && *x.side >= 1 ? 1 : 0;
        return x.rear ? 1 - lane : lane;
    };
    return physical(p) == physical(d);
}

// Text centred on a point.
void centredText(QPainter& p, QPointF at, const QString& text) {
    p.drawText(QRectF(at.x() - 500, at.y() - 100, 1000, 200), Qt::AlignCenter | Qt::TextSingleLine, text);
}

QFont nameFont(const RackDrawing& d, const DrawStyle& style, const QPaintDevice* device) {
    return DrawStyle::font(12 * d.metrics.zoom * style.textScale(), QFont::Bold, device);
}

// The inline editor's text field and swatch row, stacked: its height at a zoom, for placing it.
double editorHeight(double z, const QPaintDevice* device) {
    const QFontMetricsF fm(DrawStyle::font(12 * z, QFont::Bold, device), const_cast<QPaintDevice*>(device));
    return (fm.height() + 6 * z) + 4 * z + (12 * z + 6 * z);
}

DeviceLayout layoutOne(const RackDrawing& d, const VisibleDevice& item, const DrawStyle& style,
                       const QPaintDevice* device) {
    const double z = d.metrics.zoom;
    DeviceLayout out;
    out.item = item;
    out.rect = d.metrics.deviceRect(d.rack, item.device, d.rearView);
    out.box = out.rect.adjusted(0, 1, 0, -1);
    const QRectF& box = out.box;

    // The editor replaces the label; it is as wide as the room it is given.
    const double editorWidth = item.showRear ? box.width() * 0.6 : box.width() - 40 * z;
    const double eh = editorHeight(z, device);
    const double ey = box.center().y() - eh / 2;
    if (item.showRear)
        out.editor = QRectF(box.right() - 24 * z - editorWidth, ey, editorWidth, eh);
    else
        out.editor = QRectF(box.center().x() - editorWidth / 2, ey, editorWidth, eh);

    if (!d.options.names) return out;
    out.labelFont = nameFont(d, style, device);
    const QFontMetricsF fm(out.labelFont, const_cast<QPaintDevice*>(device));
    const double maxWidth = item.showRear ? box.width() * 0.34 : box.width() - 50 * z;
    const double pad = 10 * z;
    const double room = std::max(maxWidth - 2 * pad, 0.0);
    out.labelText = fm.horizontalAdvance(item.device.name) <= room
                        ? item.device.name
                        : fm.elidedText(item.device.name, Qt::ElideRight, room);
    const double w = std::min(fm.horizontalAdvance(out.labelText) + 2 * pad, std::max(maxWidth, 0.0));
    const double h = fm.height() + 6 * z;
    const double y = box.center().y() - h / 2;
    if (item.showRear)
        out.label = QRectF(box.right() - 24 * z - w, y, w, h);
    else
        out.label = QRectF(box.center().x() - w / 2, y, w, h);
    return out;
}

// The photo over the box: stretched when its proportions are close to the box's, else fitted
// inside a 2-point margin on a dark ground. Drawn from a copy resampled to the pixels covered.
void paintPhoto(QPainter& p, const QImage& photo, const QRectF& box, const RackMetrics& m,
                FacePictures& pictures, const DeviceSpec& spec, PhotoStore::Side side) {
    const QSizeF imageSize = photo.deviceIndependentSize();
    QRectF target = box;
    if (!Elevation::stretchesPhoto(imageSize, box.size())) {
        p.fillRect(box, grey(0.09));
        const QRectF room = box.adjusted(2 * m.zoom, 2 * m.zoom, -2 * m.zoom, -2 * m.zoom);
        if (room.width() <= 0 || room.height() <= 0 || imageSize.isEmpty()) return;
        const QSizeF fitted = imageSize.scaled(room.size(), Qt::KeepAspectRatio);
        target = QRectF(room.center().x() - fitted.width() / 2, room.center().y() - fitted.height() / 2,
                        fitted.width(), fitted.height());
    }
    const QTransform t = p.deviceTransform();
    const QRectF pixels = t.mapRect(target);
    const bool simple = t.type() <= QTransform::TxScale;
    const qint64 pw = roundedInteger(pixels.width());
    const qint64 ph = roundedInteger(pixels.height());
    // Exports at a high resolution (and enlargements) draw the photo itself.
    if (!simple || pw >= photo.width() || ph >= photo.height() || pw < 1 || ph < 1) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, photo);
        p.restore();
        return;
    }
    const QImage scaled = pictures.scaled(spec, side, QSize(int(pw), int(ph)));
    p.drawImage(target, scaled);
}

void paintDevice(QPainter& p, const RackDrawing& d, const DeviceLayout& l, const DrawStyle& style,
                 const RackDrawingState& state, const QSet<QUuid>& conflicts, FacePictures& pictures) {
    const double z = d.metrics.zoom;
    const Device& dev = l.item.device;
    const QRectF& box = l.box;
    if (!(box.width() > 0) || !(box.height() > 0)) return;
    const bool dragged = state.dragging == dev.id;

    if (dragged) {
        // A soft shadow around the lifted device.
        p.save();
        p.setPen(Qt::NoPen);
        for (int i = 4; i >= 1; --i) {
            const double spread = 8.0 * i / 4;
            p.setBrush(withAlpha(Qt::black, 0.7 / 5));
            p.drawRoundedRect(box.adjusted(-spread, -spread, spread, spread), spread, spread);
        }
        p.restore();
    }

    const PhotoStore::Side side = l.item.showRear ? PhotoStore::Side::rear : PhotoStore::Side::front;
    const QImage photo = pictures.photo(dev.spec, side);
    if (!photo.isNull())
        paintPhoto(p, photo, box, d.metrics, pictures, dev.spec, side);
    else if (l.item.showRear)
        RearFace::paint(p, box, dev.spec, Elevation::cabledPorts(d.rack, dev.id));
    else
        FrontFace::paint(p, box, dev.spec);

    if (!l.label.isEmpty() && state.editing != dev.id) {
        QPainterPath back;
        back.addRoundedRect(l.label, 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::black, style.highContrast ? 0.95 : 0.72));
        p.drawPath(back);
        const Rgb c = dev.labelColor();
        p.setPen(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)));
        p.setFont(l.labelFont);
        p.drawText(l.label, Qt::AlignCenter | Qt::TextSingleLine, l.labelText);
    }

    if (d.options.groupColors) {
        if (const DeviceGroup* g = d.rack.group(dev.groupID))
            p.fillRect(QRectF(box.left(), box.top(), 5 * z, box.height()), colourOfHex(g->hex));
    }

    QPen border;
    border.setJoinStyle(Qt::MiterJoin);
    border.setMiterLimit(10);
    if (d.selection == dev.id) {
        border.setColor(DrawStyle::blue());
        border.setWidthF(2.5);
    } else if (conflicts.contains(dev.id)) {
        border.setColor(DrawStyle::red());
        border.setWidthF(2);
    } else {
        border.setColor(withAlpha(Qt::white, 0.15));
        border.setWidthF(1);
    }
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

} // namespace

QList<VisibleDevice> RackDrawing::visible() const {
    QList<VisibleDevice> out;
    QList<const Device*> shown;
    for (const Device& d : rack.devices) {
        if (d.rear == rearView) {
            out.append(VisibleDevice{d, false});
            shown.append(&d);
        }
    }
    if (!rearView) return out;
    for (const Device& d : rack.devices) {
        if (d.rear) continue;
        const bool hidden =
            std::any_of(shown.cbegin(), shown.cend(), [&](const Device* p) { return hides(*p, d); });
        if (!hidden) out.append(VisibleDevice{d, true});
    }
    return out;
}

namespace Elevation {

QList<DeviceLayout> layout(const RackDrawing& drawing, const DrawStyle& style, const QPaintDevice* device) {
    QList<DeviceLayout> out;
    for (const VisibleDevice& v : drawing.visible())
        out.append(layoutOne(drawing, v, style, device));
    return out;
}

void paintFrame(QPainter& p, const RackDrawing& d, const DrawStyle& style) {
    const RackMetrics& m = d.metrics;
    const double z = m.zoom;
    const Rack& rack = d.rack;
    const QSizeF size = d.size();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QPen outline(grey(0.55), 3 * z);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8 * z, 12 * z, size.width() - 16 * z, size.height() - 24 * z), 6, 6);

    const double unit = m.unitHeight();
    const QFont captionFont = DrawStyle::font(10 * z * style.textScale(), QFont::Normal, p.device());
    QPainterPath holes;
    QPainterPath lines;
    for (int i = 0; i < rack.bays; ++i) {
        const int c = rack.unitsOf(i);
        const QRectF r = m.bayRect(rack, i, d.rearView);
        if (c > 0) {
            p.fillRect(r, grey(0.04));
            p.fillRect(QRectF(r.left(), r.top(), m.railWidth(), r.height()), grey(0.24));
            p.fillRect(QRectF(r.right() - m.railWidth(), r.top(), m.railWidth(), r.height()), grey(0.24));
            for (int k = 0; k < 3 * c; ++k) {
                const double y = r.top() + unit * (k + 0.5) / 3 - 2 * z;
                holes.addRect(QRectF(r.left() + m.holeInset(), y, m.holeSize(), m.holeSize()));
                holes.addRect(
                    QRectF(r.right() - m.railWidth() + m.holeInset(), y, m.holeSize(), m.holeSize()));
            }
            for (int j = 1; j < std::max(c, 2); ++j) {
                const double y = r.top() + j * unit;
                lines.moveTo(r.left(), y);
                lines.lineTo(r.right(), y);
            }
        }
        if (rack.bays != 1) {
            p.setFont(captionFont);
            p.setPen(style.caption());
            centredText(p, QPointF(r.center().x(), r.top() - 9 * z), QStringLiteral("Baie %1").arg(i + 1));
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(holes, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    QPen linePen(withAlpha(Qt::white, 0.07), 1);
    p.setPen(linePen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(lines);

    if (d.options.unitNumbers) {
        p.setFont(captionFont);
        p.setPen(style.caption());
        for (int n = 1; n <= std::max(rack.units, 1); ++n)
            centredText(p, QPointF(21 * z, m.margin() + unit * (rack.units - n + 0.5)), QString::number(n));
    }
    p.restore();
}

void paint(QPainter& p, const RackDrawing& d, const DrawStyle& style, const RackDrawingState& state) {
    FacePictures& pictures = d.photos ? *d.photos : FacePictures::shared();
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    paintFrame(p, d, style);

    const QSet<QUuid> conflicts = d.rack.depthConflicts();
    const QList<DeviceLayout> layouts = layout(d, style, p.device());
    const DeviceLayout* lifted = nullptr;
    for (const DeviceLayout& l : layouts) {
        if (state.dragging == l.item.device.id) {
            lifted = &l;
            continue;
        }
        paintDevice(p, d, l, style, state, conflicts, pictures);
    }
    if (lifted) {
        p.save();
        p.translate(state.dragOffset);
        paintDevice(p, d, *lifted, style, state, conflicts, pictures);
        p.restore();
    }

    Annotations::Layer layer;
    layer.rack = &d.rack;
    layer.rear = d.rearView;
    layer.size = d.size();
    layer.zoom = d.metrics.zoom;
    layer.editable = bool(d.onNotes);
    layer.live = &state.liveNotes;
    Annotations::paint(p, layer);
    p.restore();
}

QSet<QString> cabledPorts(const Rack& rack, const QUuid& device) {
    QSet<QString> out;
    for (const Cable& c : rack.cables) {
        if (c.from.device == device) out.insert(c.from.port);
        if (c.to.device == device) out.insert(c.to.port);
    }
    return out;
}

QString tooltip(const Rack& rack, const Device& device) {
    QString text = device.spec.displayName() + QStringLiteral(" — ") + QString::number(device.spec.units) +
                   QStringLiteral(" U, ") + device.positionText();
    if (rack.depthConflicts().contains(device.id))
        text += QStringLiteral("\n\u26A0\uFE0F Conflit de profondeur");
    return text;
}

bool stretchesPhoto(const QSizeF& image, const QSizeF& rect) {
    const double imageRatio = image.width() / std::max(image.height(), 1.0);
    const double boxRatio = rect.width() / std::max(rect.height() - 2, 1.0);
    if (!(boxRatio > 0)) return false;
    const double r = imageRatio / boxRatio;
    return r >= 0.8 && r <= 1.25;
}

Move dragTarget(const RackDrawing& d, const Device& device, QPointF translation, bool fine) {
    const RackMetrics& m = d.metrics;
    const int bays = std::max(d.rack.bays, 1);
    const double step = m.bayWidth() + m.bayGap();
    const QRectF r = m.deviceRect(d.rack, device, d.rearView);
    const int c = RackMetrics::column(d.rack, device.bay, d.rearView);
    qint64 column = 0;
    int lane = 0;
    if (device.spec.isHalf()) {
        const double mid = r.center().x() + translation.x();
        column = std::clamp<qint64>(truncatedInteger(std::floor((mid - m.margin()) / step)), 0, bays - 1);
        const bool rightHalf = mid - (m.margin() + step * double(column)) >= 220 * m.zoom;
        lane = (rightHalf != device.rear) != d.rearView ? 1 : 0;
    } else {
        column = std::clamp<qint64>(c + roundedInteger(translation.x() / step), 0, bays - 1);
    }
    const qint64 e = fine ? 1 : 3;
    const qint64 k = roundedInteger(translation.y() / (m.thirdHeight() * double(e)));
    Move out;
    out.bay = int(d.rearView ? bays - 1 - column : column);
    out.start = device.start() - k * e;
    out.lane = lane;
    return out;
}

} // namespace Elevation
} // namespace zr
