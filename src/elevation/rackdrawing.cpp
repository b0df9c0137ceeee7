#include "elevation/rackdrawing.h"

#include "elevation/annotations.h"
#include "elevation/facecache.h"
#include "elevation/frontface.h"
#include "elevation/rearface.h"
#include "model/numbers.h"
#include "model/spans.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace zr {

namespace {

// Text centred on a point.
void centredText(QPainter& p, QPointF at, const QString& text) {
    p.drawText(QRectF(at.x() - 500, at.y() - 100, 1000, 200), Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Device names laid out once and kept: shaping text is the dearest part of painting a full rack.
// Each is laid out for the device it is drawn on (a font's size in points gives other widths at
// other resolutions), and keyed by the font, that device's resolution and the text.
class ShapedNames {
public:
    const QStaticText& get(const QFont& font, const QString& text, const QPaintDevice* device) {
        const int dpi = device ? device->logicalDpiY() : 0;
        // A font's key is dear to make: the last one is kept.
        if (!(font == m_font) || dpi != m_dpi || m_fontKey.isEmpty()) {
            m_font = font;
            m_dpi = dpi;
            m_fontKey = font.key() + QChar(0x1F) + QString::number(dpi);
        }
        const QString key = m_fontKey + QChar(0x1F) + text;
        auto it = m_texts.find(key);
        if (it != m_texts.end()) return *it;
        if (m_texts.size() >= 4096) m_texts.clear();
        QStaticText shaped(text);
        shaped.setTextFormat(Qt::PlainText);
        shaped.prepare(QTransform(), device ? QFont(font, device) : font);
        return *m_texts.insert(key, shaped);
    }

private:
    QHash<QString, QStaticText> m_texts;
    QFont m_font;
    int m_dpi = 0;
    QString m_fontKey;
};

ShapedNames& shapedNames() {
    static ShapedNames names;
    return names;
}

// What every device's label shares: measured once per layout.
struct LabelMetrics {
    double size;
    QFont font;
    QFontMetricsF metrics;
    double editorHeight;
    const QPaintDevice* device; // what the labels are measured on
};

LabelMetrics labelMetrics(const RackDrawing& d, const DrawStyle& style, const QPaintDevice* device) {
    const double z = d.metrics.zoom;
    auto* pd = const_cast<QPaintDevice*>(device);
    const double size = 12 * z * style.textScale();
    const QFont font = DrawStyle::font(size, QFont::Bold, device);
    // The inline editor: its text field (12 z, not scaled by the settings) over its swatch row.
    const QFontMetricsF editorFont(DrawStyle::font(12 * z, QFont::Bold, device), pd);
    const double editorHeight = (editorFont.height() + 6 * z) + 4 * z + (12 * z + 6 * z);
    return LabelMetrics{size, font, QFontMetricsF(font, pd), editorHeight, device};
}

DeviceLayout layoutOne(const RackDrawing& d, const VisibleDevice& item, const LabelMetrics& lm, bool labels = true) {
    const double z = d.metrics.zoom;
    DeviceLayout out;
    out.item = item;
    out.rect = d.metrics.deviceRect(d.rack, item.device, d.rearView);
    out.box = out.rect.adjusted(0, 1, 0, -1);
    const QRectF& box = out.box;

    // The editor replaces the label; it is as wide as the room it is given.
    const double editorWidth = item.showRear ? box.width() * 0.6 : box.width() - 40 * z;
    const double ey = box.center().y() - lm.editorHeight / 2;
    if (item.showRear)
        out.editor = QRectF(box.right() - 24 * z - editorWidth, ey, editorWidth, lm.editorHeight);
    else
        out.editor = QRectF(box.center().x() - editorWidth / 2, ey, editorWidth, lm.editorHeight);

    if (!d.options.names || !labels) return out;
    out.labelFont = lm.font;
    out.labelSize = lm.size;
    const QFontMetricsF& fm = lm.metrics;
    const double maxWidth = item.showRear ? box.width() * 0.34 : box.width() - 50 * z;
    const double pad = 10 * z;
    const double room = std::max(maxWidth - 2 * pad, 0.0);
    const double full = shapedNames().get(lm.font, item.device.name, lm.device).size().width();
    out.labelText = full <= room ? item.device.name : fm.elidedText(item.device.name, Qt::ElideRight, room);
    const double textWidth =
        full <= room ? full : shapedNames().get(lm.font, out.labelText, lm.device).size().width();
    const double w = std::min(textWidth + 2 * pad, std::max(maxWidth, 0.0));
    const double h = fm.height() + 6 * z;
    const double y = box.center().y() - h / 2;
    if (item.showRear)
        out.label = QRectF(box.right() - 24 * z - w, y, w, h);
    else
        out.label = QRectF(box.center().x() - w / 2, y, w, h);
    return out;
}

// The device pixels a rectangle covers, snapped to the grid; nothing when the painter turns,
// shears or enlarges past `limit` (exports at high resolution draw vectors and full photos).
struct Snapped {
    QPoint topLeft;
    QSize size;
    double ratio = 1;
};

std::optional<Snapped> snapped(const QPainter& p, const QRectF& target) {
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale) return std::nullopt;
    const QRectF pixels = t.mapRect(target);
    const qint64 left = roundedInteger(pixels.left());
    const qint64 top = roundedInteger(pixels.top());
    const qint64 w = roundedInteger(pixels.right()) - left;
    const qint64 h = roundedInteger(pixels.bottom()) - top;
    // Bounds far above any screen: a bigger picture is drawn directly rather than kept.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return std::nullopt;
    const double ratio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    return Snapped{QPoint(int(left), int(top)), QSize(int(w), int(h)), ratio > 0 ? ratio : 1.0};
}

bool isRaster(const QPainter& p) {
    return p.device() && p.device()->devType() != QInternal::Printer && p.paintEngine() &&
           p.paintEngine()->type() == QPaintEngine::Raster;
}

// A name label: the text on one line over a dark rounded chip, centred, or from the left padding
// when it was cut to fit.
void paintLabel(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& ink,
                double shade, double z, bool shaped) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath back;
    back.addRoundedRect(r, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, shade));
    p.drawPath(back);
    p.setPen(ink);
    p.setFont(font);
    const double room = r.width() - 20 * z;
    if (shaped) {
        const QStaticText& st = shapedNames().get(font, text, p.device());
        const QSizeF ts = st.size();
        p.drawStaticText(QPointF(ts.width() <= room ? r.center().x() - ts.width() / 2 : r.left() + 10 * z,
                                 r.center().y() - ts.height() / 2),
                         st);
    } else {
        p.drawText(r.adjusted(10 * z, 0, -10 * z, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}

// Copies a picture made for exactly those pixels, pixel for pixel.
void blit(QPainter& p, const Snapped& at, const QImage& image) {
    const QTransform world = p.worldTransform();
    p.setWorldTransform(QTransform());
    // Without the world transform the painter still places the widget in its window and scales to
    // device pixels: undo exactly that, or a widget away from its window's corner draws off place.
    const QTransform base = p.deviceTransform();
    p.drawImage(base.inverted().map(QPointF(at.topLeft)), image);
    p.setWorldTransform(world);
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
    const std::optional<Snapped> at = snapped(p, target);
    // Enlargements and high-resolution exports draw the photo itself.
    if (!at || !isRaster(p) || at->size.width() >= photo.width() || at->size.height() >= photo.height()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The PDF writer fades a picture by the alpha of the painter's brush: none is set here.
        p.setBrush(Qt::NoBrush);
        p.drawImage(target, photo);
        p.restore();
        return;
    }
    blit(p, *at, pictures.scaled(spec, side, at->size, at->ratio));
}

// The generated face: from the kept pictures on screen and in images, as vectors elsewhere.
void paintArtwork(QPainter& p, const VisibleDevice& item, const QRectF& box,
                  const QHash<QUuid, QSet<QString>>& cabledPorts) {
    const std::optional<Snapped> at = snapped(p, box);
    const bool raster = isRaster(p);
    if (item.showRear) {
        const QSet<QString> cabled = cabledPorts.value(item.device.id);
        if (at && raster)
            blit(p, *at, FaceCache::shared().rear(item.device.spec, cabled, at->size, at->ratio));
        else
            RearFace::paint(p, box, item.device.spec, cabled);
    } else if (at && raster) {
        blit(p, *at, FaceCache::shared().front(item.device.spec, at->size, at->ratio));
    } else {
        FrontFace::paint(p, box, item.device.spec);
    }
}

// What every device of one paint shares.
struct PaintShared {
    QSet<QUuid> conflicts;
    FacePictures& pictures;
    QString labelLook; // the part of a label's key common to every device
    QHash<QUuid, QSet<QString>> cabled; // the rear view's cabled ports, by device
};

void paintDevice(QPainter& p, const RackDrawing& d, const DeviceLayout& l, const DrawStyle& style,
                 const RackDrawingState& state, const PaintShared& shared) {
    const QSet<QUuid>& conflicts = shared.conflicts;
    FacePictures& pictures = shared.pictures;
    const double z = d.metrics.zoom;
    const Device& dev = l.item.device;
    const QRectF& box = l.box;
    if (!(box.width() > 0) || !(box.height() > 0)) return;
    const bool dragged = state.dragging == dev.id;
    // Nothing one device sets (the border's translucent brush, a font, a pen) reaches the next.
    p.save();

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
    else
        paintArtwork(p, l.item, box, shared.cabled);

    if (!l.label.isEmpty() && state.editing != dev.id) {
        const Rgb c = dev.labelColor();
        const QColor ink = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
        const double shade = style.highContrast ? 0.95 : 0.72;
        const std::optional<Snapped> at = snapped(p, l.label);
        // The kept picture is painted in the drawing's units, at the painter's scale: a picture
        // drawn three times larger has its labels three times larger.
        const double k = at ? p.deviceTransform().m11() / at->ratio : 0;
        if (at && isRaster(p) && k > 0 && std::isfinite(k)) {
            const QString key = QStringLiteral("L|") + l.labelText + QChar(0x1F) +
                                QString::number(ink.rgba(), 16) + QChar(0x1F) + shared.labelLook + QChar(0x1F) +
                                QString::number(k);
            blit(p, *at,
                 FaceCache::shared().picture(key, at->size, at->ratio, [&](QPainter& q, const QRectF& r) {
                     q.scale(k, k);
                     paintLabel(q, QRectF(r.topLeft() / k, r.size() / k), l.labelText,
                                DrawStyle::font(l.labelSize, QFont::Bold, q.device()), ink, shade, z, false);
                 }));
        } else {
            paintLabel(p, l.label, l.labelText, l.labelFont, ink, shade, z, true);
        }
    }

    if (d.options.groupColors) {
        if (const DeviceGroup* g = d.rack.group(dev.groupID))
            p.fillRect(QRectF(box.left(), box.top(), 5 * z, box.height()), colourOfHex(g->hex));
    }

    // The border, centred on the box's edge, as four bands: much cheaper than a stroke for the
    // hundred devices of a tall rack.
    QColor colour = withAlpha(Qt::white, 0.15);
    double width = 1;
    if (d.selection == dev.id) {
        colour = DrawStyle::blue();
        width = 2.5;
    } else if (conflicts.contains(dev.id)) {
        colour = DrawStyle::red();
        width = 2;
    }
    const double h = width / 2;
    const QRectF outer = box.adjusted(-h, -h, h, h);
    const QRectF bands[] = {
        QRectF(outer.left(), outer.top(), outer.width(), width),
        QRectF(outer.left(), outer.bottom() - width, outer.width(), width),
        QRectF(outer.left(), outer.top() + width, width, outer.height() - 2 * width),
        QRectF(outer.right() - width, outer.top() + width, width, outer.height() - 2 * width)};
    p.setRenderHint(QPainter::Antialiasing, width != 1);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRects(bands, 4);
    p.restore();
}

} // namespace


QList<VisibleDevice> RackDrawing::visible() const {
    QList<VisibleDevice> out;
    // The rear devices of each bay: the full-width ones, and the half-width ones by the lane they
    // take as seen from the rear.
    struct Bay {
        Spans full, half[2];
    };
    QHash<int, Bay> rearOf;
    const auto physical = [](const Device& x) {
        const int lane = x.side && *x.side >= 1 ? 1 : 0;
        return x.rear ? 1 - lane : lane;
    };
    for (const Device& d : rack.devices) {
        if (d.rear != rearView) continue;
        out.append(VisibleDevice{d, false});
        if (!rearView) continue;
        Bay& bay = rearOf[d.bay];
        (d.spec.isHalf() ? bay.half[physical(d)] : bay.full).add(d.start(), d.end());
    }
    if (!rearView) return out;
    for (Bay& bay : rearOf) {
        bay.full.prepare();
        bay.half[0].prepare();
        bay.half[1].prepare();
    }
    // A front device shows through the rear face unless a rear device covers it: any rear device
    // over the same holes, but for two half-width ones in different lanes.
    for (const Device& d : rack.devices) {
        if (d.rear) continue;
        const auto bay = rearOf.constFind(d.bay);
        bool hidden = false;
        if (bay != rearOf.constEnd()) {
            const qint64 start = d.start(), end = d.end();
            hidden = bay->full.overlaps(start, end) ||
                     (d.spec.isHalf() ? bay->half[physical(d)].overlaps(start, end)
                                      : bay->half[0].overlaps(start, end) || bay->half[1].overlaps(start, end));
        }
        if (!hidden) out.append(VisibleDevice{d, true});
    }
    return out;
}

namespace Elevation {

QList<DeviceLayout> layout(const RackDrawing& drawing, const DrawStyle& style, const QPaintDevice* device,
                           bool labels) {
    QList<DeviceLayout> out;
    const QList<VisibleDevice> visible = drawing.visible();
    if (visible.isEmpty()) return out; // no label to measure
    const LabelMetrics lm = labelMetrics(drawing, style, device);
    out.reserve(visible.size());
    for (const VisibleDevice& v : visible)
        out.append(layoutOne(drawing, v, lm, labels));
    return out;
}

DeviceLayout layoutOf(const RackDrawing& drawing, const DrawStyle& style, const QPaintDevice* device,
                      const VisibleDevice& item) {
    return layoutOne(drawing, item, labelMetrics(drawing, style, device));
}

namespace {

// Heights of a bay hidden under opaque devices, as sorted, merged (top, bottom) spans.
using Spans = QList<std::pair<double, double>>;

Spans merged(Spans spans) {
    std::sort(spans.begin(), spans.end());
    Spans out;
    for (const auto& s : spans) {
        if (!out.isEmpty() && s.first <= out.last().second)
            out.last().second = std::max(out.last().second, s.second);
        else
            out.append(s);
    }
    return out;
}

// The parts of [top, bottom] that no span covers.
Spans uncovered(double top, double bottom, const Spans& covered) {
    Spans out;
    double y = top;
    for (const auto& [a, b] : covered) {
        if (b <= y) continue;
        if (a >= bottom) break;
        if (a > y) out.append({y, a});
        y = std::max(y, b);
    }
    if (y < bottom) out.append({y, bottom});
    return out;
}

bool within(double top, double bottom, const Spans& covered) {
    for (const auto& [a, b] : covered)
        if (a <= top && bottom <= b) return true;
    return false;
}

// The frame; the ground, rails and holes that opaque devices will cover anyway are left out.
void frame(QPainter& p, const RackDrawing& d, const DrawStyle& style, const QHash<int, Spans>& hidden,
           const std::optional<QRectF>& exposed = std::nullopt) {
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

    // Straight edges need no antialiasing, and the rasteriser is much faster without it.
    p.setRenderHint(QPainter::Antialiasing, false);
    const double unit = m.unitHeight();
    const QFont captionFont = DrawStyle::font(10 * z * style.textScale(), QFont::Normal, p.device());
    // Hundreds of holes and lines: drawn as lists, not as one complex path; a line is a rectangle
    // one point high centred on its height.
    QList<QRectF> holes;
    QList<QRectF> lines;
    for (int i = 0; i < rack.bays; ++i) {
        const int c = rack.unitsOf(i);
        const QRectF r = m.bayRect(rack, i, d.rearView);
        // The bay with its caption above it.
        if (exposed && !exposed->intersects(r.adjusted(-4 * z, -30 * z, 4 * z, 4 * z))) continue;
        if (c > 0) {
            const Spans covered = hidden.value(RackMetrics::column(rack, i, d.rearView));
            for (const auto& [top, bottom] : uncovered(r.top(), r.bottom(), covered)) {
                p.fillRect(QRectF(r.left(), top, r.width(), bottom - top), grey(0.04));
                p.fillRect(QRectF(r.left(), top, m.railWidth(), bottom - top), grey(0.24));
                p.fillRect(QRectF(r.right() - m.railWidth(), top, m.railWidth(), bottom - top), grey(0.24));
            }
            for (int k = 0; k < 3 * c; ++k) {
                const double y = r.top() + unit * (k + 0.5) / 3 - 2 * z;
                if (within(y, y + m.holeSize(), covered)) continue;
                holes.append(QRectF(r.left() + m.holeInset(), y, m.holeSize(), m.holeSize()));
                holes.append(
                    QRectF(r.right() - m.railWidth() + m.holeInset(), y, m.holeSize(), m.holeSize()));
            }
            for (int j = 1; j < std::max(c, 2); ++j) {
                const double y = r.top() + j * unit;
                lines.append(QRectF(r.left(), y - 0.5, r.width(), 1));
            }
        }
        if (rack.bays != 1) {
            p.setFont(captionFont);
            p.setPen(style.caption());
            centredText(p, QPointF(r.center().x(), r.top() - 9 * z), QStringLiteral("Baie %1").arg(i + 1));
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRects(holes.constData(), int(holes.size()));
    p.setBrush(withAlpha(Qt::white, 0.07));
    p.drawRects(lines.constData(), int(lines.size()));
    p.setRenderHint(QPainter::Antialiasing);

    if (d.options.unitNumbers) {
        p.setFont(captionFont);
        p.setPen(style.caption());
        for (int n = 1; n <= std::max(rack.units, 1); ++n) {
            const QPointF at(21 * z, m.margin() + unit * (rack.units - n + 0.5));
            if (exposed && !exposed->intersects(QRectF(at.x() - 500, at.y() - 100, 1000, 200))) continue;
            centredText(p, at, QString::number(n));
        }
    }
    p.restore();
}

} // namespace

void paintFrame(QPainter& p, const RackDrawing& d, const DrawStyle& style) {
    frame(p, d, style, {});
}

void paint(QPainter& p, const RackDrawing& d, const DrawStyle& style, const RackDrawingState& state) {
    FacePictures& pictures = d.photos ? *d.photos : FacePictures::shared();
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);

    // On screen only what the painter is asked to draw (a rack of many bays is far larger than the
    // window); a picture or a page gets everything. The device being dragged is drawn wherever it is.
    const std::optional<QRectF> exposed = p.hasClipping() ? std::optional(p.clipBoundingRect()) : std::nullopt;
    QList<DeviceLayout> layouts;
    if (!exposed) {
        layouts = layout(d, style, p.device());
    } else {
        QList<VisibleDevice> shown;
        const double reach = 8 * d.metrics.zoom; // shadows and outlines past a device's box
        for (const VisibleDevice& v : d.visible())
            if (v.device.id == state.dragging ||
                exposed->intersects(d.metrics.deviceRect(d.rack, v.device, d.rearView).adjusted(-reach, -reach, reach, reach)))
                shown.append(v);
        if (!shown.isEmpty()) {
            const LabelMetrics lm = labelMetrics(d, style, p.device());
            layouts.reserve(shown.size());
            for (const VisibleDevice& v : shown)
                layouts.append(layoutOne(d, v, lm));
        }
    }
    const double shade = style.highContrast ? 0.95 : 0.72;
    const double labelSize = 12 * d.metrics.zoom * style.textScale();
    PaintShared shared{d.rack.depthConflicts(), pictures,
                       QString::number(shade) + QChar(0x1F) + QString::number(labelSize) + QChar(0x1F) +
                           QString::number(d.metrics.zoom),
                       {}};
    if (d.rearView) {
        for (const Cable& c : d.rack.cables) {
            shared.cabled[c.from.device].insert(c.from.port);
            shared.cabled[c.to.device].insert(c.to.port);
        }
    }

    // Under a full-width device whose picture is opaque the frame cannot be seen: in a full rack
    // that is most of it. A point is kept at each end for the antialiased edges.
    QHash<int, Spans> hidden;
    for (const DeviceLayout& l : layouts) {
        const Device& dev = l.item.device;
        if (dev.spec.isHalf() || state.dragging == dev.id || l.box.height() <= 2) continue;
        const PhotoStore::Side side = l.item.showRear ? PhotoStore::Side::rear : PhotoStore::Side::front;
        const QImage photo = pictures.photo(dev.spec, side);
        if (!photo.isNull() && stretchesPhoto(photo.deviceIndependentSize(), l.box.size()) &&
            !pictures.isOpaque(dev.spec, side))
            continue;
        hidden[RackMetrics::column(d.rack, dev.bay, d.rearView)].append(
            {l.box.top() + 1, l.box.bottom() - 1});
    }
    for (Spans& spans : hidden)
        spans = merged(spans);
    frame(p, d, style, hidden, exposed);

    // The faces this paint copies, those not kept yet painted side by side first.
    if (isRaster(p)) {
        QList<FaceCache::Wanted> wanted;
        for (const DeviceLayout& l : layouts) {
            const Device& dev = l.item.device;
            if (state.dragging == dev.id || !(l.box.width() > 0) || !(l.box.height() > 0)) continue;
            const PhotoStore::Side side = l.item.showRear ? PhotoStore::Side::rear : PhotoStore::Side::front;
            if (!pictures.photo(dev.spec, side).isNull()) continue;
            const std::optional<Snapped> at = snapped(p, l.box);
            if (!at) continue;
            wanted.append({&dev.spec, l.item.showRear, l.item.showRear ? shared.cabled.value(dev.id) : QSet<QString>(),
                           at->size, at->ratio});
        }
        FaceCache::shared().prepare(wanted);
    }

    const DeviceLayout* lifted = nullptr;
    for (const DeviceLayout& l : layouts) {
        if (state.dragging == l.item.device.id) {
            lifted = &l;
            continue;
        }
        paintDevice(p, d, l, style, state, shared);
    }
    if (lifted) {
        p.save();
        p.translate(state.dragOffset);
        paintDevice(p, d, *lifted, style, state, shared);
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
