#include "cabling/linkcanvas.h"

#include "app/paintpool.h"
#include "app/settings.h"
#include "model/numbers.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <cmath>
#include <memory>

namespace zr {

LinkCanvas::LinkCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("synoptiqueCanvas"));
    setMouseTracking(false);
    // What a click or a scroll step will want is drawn once the canvas has been still a moment.
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestDelay);
    connect(&m_rest, &QTimer::timeout, this, &LinkCanvas::prepareAtRest);
    m_sharp.setSingleShot(true);
    m_sharp.setInterval(kSharpDelay);
    connect(&m_sharp, &QTimer::timeout, this, &LinkCanvas::endScaled);
    m_painter.setMaxThreadCount(1);
    rebase();
}

LinkCanvas::~LinkCanvas() {
    // A picture drawn ahead holds nothing of the canvas but its address, which it posts its result to.
    m_painter.clear();
    m_painter.waitForDone();
}

namespace {

// Beyond this many pixels a frame is drawn whole rather than kept (a grab of a whole big canvas).
constexpr qint64 kMaxStillPixels = 24LL * 1000 * 1000;
// Beyond this many pixels the picture neither reaches beyond what is shown nor has a spare.
constexpr qint64 kMaxExtraPixels = 8LL * 1000 * 1000;
// From this many pixels a piece of a picture is drawn on a thread of Qt's pool (see paintOnPoolThread).
constexpr qint64 kSharedPixels = 250 * 1000;
// The widest and tallest canvas, in widget pixels.
constexpr qint64 kMaxSide = 100000;

} // namespace

namespace {

// Whether two racks draw alike but for the places of their boxes, which the picture follows box by
// box. Lists the two share are compared at once.
bool drawnAlike(const Rack& a, const Rack& b) {
    if (a.nodePos == b.nodePos) return a == b;
    Rack placed = a;
    placed.nodePos = b.nodePos;
    return placed == b;
}

qint64 pixelsOf(const QRect& area, double ratio) {
    return qint64(std::ceil(area.width() * ratio)) * qint64(std::ceil(area.height() * ratio));
}

QImage pictureImage(const QRect& area, double ratio) {
    QImage image(QSize(int(ceiledInteger(area.width() * ratio)), int(ceiledInteger(area.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    return image;
}

// The rows [top, top + count) of a picture, sharing its pixels: the part keeps the whole alive.
QImage rowsOf(QImage&& whole, int top, int count) {
    if (whole.isNull() || top < 0 || count <= 0 || top + count > whole.height()) return whole;
    auto* keep = new QImage(std::move(whole));
    uchar* first = keep->bits() + qsizetype(top) * keep->bytesPerLine();
    QImage part(first, keep->width(), count, keep->bytesPerLine(), keep->format(),
                [](void* info) { delete static_cast<QImage*>(info); }, keep);
    part.setDevicePixelRatio(keep->devicePixelRatio());
    return part;
}

// What a picture shows: a diagram on a layout at a zoom, without the boxes of `moving`.
struct Scene {
    const LinkDiagram& d;
    const LinkDiagramState& state;
    const LinkLayout& layout;
    const DrawStyle& style;
    double zoom;
    const QSet<QUuid>& moving;
    bool dimRows = false; // every row dimmed, with no port active
};

// Draws pieces (widget pixels) of a picture over `area` again: the zones and cables of `underPieces`
// in the picture under the boxes, then, in `overPieces`, that picture copied and the boxes and rows
// drawn over it. One pass for each, under the clip the pieces make, drawing only what touches one of
// them, or everything when a piece is the whole area.
void drawPieces(QImage& image, QImage& under, const QRect& area, const QList<QRect>& underPieces,
                const QList<QRect>& overPieces, const Scene& s) {
    const auto clipOf = [&area, &s](const QList<QRect>& pieces, QRegion& clip, QList<QRectF>& within) {
        if (pieces.contains(area)) {
            clip = area;
            return;
        }
        for (const QRect& r : pieces) {
            clip += r;
            within.append(QRectF(QPointF(r.topLeft()) / s.zoom, QSizeF(r.size()) / s.zoom).adjusted(-2, -2, 2, 2));
        }
    };
    if (!underPieces.isEmpty()) {
        QRegion clip;
        QList<QRectF> within;
        clipOf(underPieces, clip, within);
        qint64 pixels = 0;
        for (const QRect& r : clip)
            pixels += pixelsOf(r, under.devicePixelRatio());
        // A large piece of the cables is hundreds of thin strokes: drawn where Qt does not share each
        // one out to its threads. A small one is drawn on the spot, where handing it over would cost
        // more. (The boxes and rows stay on the thread whose shaped texts they keep.)
        const auto pass = [&] {
            QPainter p(&under);
            p.translate(-area.topLeft());
            p.setClipRegion(clip);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : clip)
                p.fillRect(r, s.style.background());
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.scale(s.zoom, s.zoom);
            Diagram::Layer layer = Diagram::Layer::stillUnder(s.moving);
            layer.within = within;
            Diagram::paint(p, s.d, s.state, s.layout, s.style, layer);
        };
        if (pixels >= kSharedPixels) paintOnPoolThread(pass);
        else pass();
    }
    if (overPieces.isEmpty()) return;
    QRegion clip;
    QList<QRectF> within;
    clipOf(overPieces, clip, within);
    QPainter p(&image);
    p.translate(-area.topLeft());
    p.setClipRegion(clip);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPointF(area.topLeft()), under);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.scale(s.zoom, s.zoom);
    Diagram::Layer layer = Diagram::Layer::stillOver(s.moving);
    layer.within = within;
    layer.dimRows = s.dimRows;
    Diagram::paint(p, s.d, s.state, s.layout, s.style, layer);
}

} // namespace

void LinkCanvas::setDiagram(const LinkDiagram& diagram) {
    // Another selection, multiple selection or zone selection, boxes placed elsewhere or another
    // pending port, in the same drawing, change only what they touch; anything else draws the
    // whole picture again.
    ++m_revision;
    const LinkDiagram& old = m_diagram;
    const bool alike = drawnAlike(old.rack, diagram.rack);
    const bool sameRows = alike && old.rack.nodePos == diagram.rack.nodePos && old.signalSet == diagram.signalSet;
    // A selection that dims the cables, or its clearing that lights them all, takes the spare
    // picture of the other state when there is one.
    const bool dimChanges = bool(old.selection) != bool(diagram.selection);
    const bool spareReady = m_spare && m_spare->generation == m_generation && m_spare->dim == bool(diagram.selection);
    // A pending port only dims rows, which the picture draws again over its zones and cables.
    const bool sameDrawing = m_still && alike && old.signalSet == diagram.signalSet && old.allPorts == diagram.allPorts &&
                             bool(old.onZoneFrame) == bool(diagram.onZoneFrame) && (!dimChanges || spareReady);
    if (!sameDrawing) {
        m_diagram = diagram;
        ++m_generation;
        m_spare.reset();
        m_rowsSpare.reset();
        endScaled();
        rebase(sameRows);
        return;
    }
    QSet<QUuid> touched = (old.multi - diagram.multi) + (diagram.multi - old.multi);
    if (old.selection != diagram.selection) {
        if (old.selection) touched.insert(*old.selection);
        if (diagram.selection) touched.insert(*diagram.selection);
    }
    QList<QRectF> areas = Diagram::areasOf(old, m_layout, touched);
    const auto zoneAreas = [&areas](const LinkDiagram& d, const LinkLayout& l) {
        if (!d.zoneSelection || !d.rack.zones) return;
        for (qsizetype i = 0; i < l.zoneFrames.size() && i < d.rack.zones->size(); ++i)
            if (d.rack.zones->at(i).id == *d.zoneSelection) areas.append(Diagram::zoneArea(d.rack.zones->at(i), l.zoneFrames[i]));
    };
    const bool zoneChanged = old.zoneSelection != diagram.zoneSelection;
    if (zoneChanged) zoneAreas(old, m_layout);
    // The boxes stay where they are when neither the rack, the selection nor the ports shown change.
    const bool sameLayout = sameRows && old.selection == diagram.selection && old.allPorts == diagram.allPorts;
    m_diagram = diagram;
    if (sameLayout)
        update();
    else
        rebase(sameRows);
    areas += Diagram::areasOf(m_diagram, m_layout, touched);
    if (zoneChanged) zoneAreas(m_diagram, m_layout);
    if (!areas.isEmpty()) endScaled();
    m_still->dirty += areas;
    if (m_spare) m_spare->dirty += areas;
    if (m_rowsSpare) m_rowsSpare->dirty += areas;
    // The spare was given, with the rest, the areas of the selection it last showed when it was
    // put aside (or it shows none).
    if (dimChanges) {
        std::swap(m_still, m_spare);
        // The rows' spare is of the cables' state left.
        m_rowsSpare.reset();
        update();
    }
}

void LinkCanvas::setZoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) zoom = 1;
    if (zoom == m_zoom) return;
    ++m_revision;
    // The picture of the zoom left is shown scaled at once, and drawn sharp once the zoom rests.
    if (!m_scaled && m_keepsPicture && m_still && m_still->generation == m_generation)
        m_scaled = Scaled{m_still->image, m_still->area, m_zoom};
    if (m_scaled) m_sharp.start();
    m_zoom = zoom;
    ++m_generation;
    m_spare.reset();
    m_rowsSpare.reset();
    relayout();
}

void LinkCanvas::endScaled() {
    if (!m_scaled) return;
    m_scaled.reset();
    m_sharp.stop();
    update();
}

void LinkCanvas::setDrawStyle(const DrawStyle& style) {
    m_style = style;
    ++m_generation;
    ++m_revision;
    update();
}

void LinkCanvas::setKeepsPicture(bool keeps) {
    m_keepsPicture = keeps;
    ++m_revision;
    m_scaled.reset();
    m_still.reset();
    m_spare.reset();
    m_rowsSpare.reset();
    update();
}

void LinkCanvas::followSettings(AppSettings& settings, ColorScheme fallback) {
    auto apply = [this, &settings, fallback] { setDrawStyle(DrawStyle::fromSettings(settings, fallback)); };
    connect(&settings, &AppSettings::changed, this, apply);
    apply();
}

void LinkCanvas::rebase(bool sameRows) {
    // The rows and the boxes at rest do not depend on a gesture: laid out once per diagram, the
    // rows once per rack and filter.
    if (!sameRows) m_rows = LinkLayout::rowsOf(m_diagram.rack, m_diagram.signalSet);
    m_base = LinkLayout::make(m_diagram.rack, m_diagram.selection, m_diagram.signalSet, {}, m_rows,
                              m_diagram.allPorts);
    relayout();
}

void LinkCanvas::relayout() {
    ++m_revision;
    m_layout = m_state.deviceDrag.isEmpty()
                   ? m_base
                   : LinkLayout::make(m_diagram.rack, m_diagram.selection, m_diagram.signalSet, m_state.deviceDrag,
                                      m_rows, m_diagram.allPorts);
    const QSizeF s = canvasSize(m_diagram.rack, m_layout) * m_zoom;
    const QSize size(int(std::clamp<qint64>(ceiledInteger(s.width()), 1, kMaxSide)),
                     int(std::clamp<qint64>(ceiledInteger(s.height()), 1, kMaxSide)));
    setFixedSize(size);
    update();
}

QSize LinkCanvas::sizeHint() const {
    return size();
}

QRect LinkCanvas::toWidgetRect(const QRectF& canvas) const {
    const QRectF r(canvas.topLeft() * m_zoom, canvas.size() * m_zoom);
    if (!r.intersects(QRectF(rect()))) return {};
    return (r & QRectF(rect())).toAlignedRect().adjusted(-1, -1, 1, 1);
}

bool LinkCanvas::refreshStill(const QRect& needed) {
    const QRect shown = visibleRegion().boundingRect();
    const double ratio = devicePixelRatioF();
    // A picture that holds what is shown is kept where it is (it may reach beyond, drawn at rest).
    // One that is moved (the view scrolled past it) reaches beyond at once, so that the next steps
    // of a scroll find it drawn.
    // When every row is drawn again (a port that starts or stops dimming them), only what is shown
    // is: the rest follows at rest.
    QSet<QUuid> moving;
    for (auto it = m_state.deviceDrag.cbegin(); it != m_state.deviceDrag.cend(); ++it)
        moving.insert(it.key());
    const std::optional<PortRef> active = m_state.wire ? std::optional<PortRef>(m_state.wire->from) : m_diagram.pending;
    QRect area = shown.united(needed) & rect();
    const bool current = m_still && m_still->ratio == ratio && m_still->generation == m_generation;
    // A scroll that outruns the picture takes what the canvas has drawn ahead if it is done.
    if (current && m_ahead && m_ahead->done.load() && !m_still->area.contains(area)) takeAhead(m_ahead);
    // A port that starts or stops dimming the rows takes the picture kept in the other state of the
    // rows, which has only the rows the port lights to draw again.
    const bool dimmed = active && Diagram::dimsRows(m_diagram, *active);
    if (current && rowsSpareReady() && rowsDimmed(*m_rowsSpare) == dimmed) {
        std::swap(m_still, m_rowsSpare);
        ++m_revision;
    }
    const bool rowsChange = current && (m_still->active != active || m_still->dimRows) &&
                            !(dimmed && rowsDimmed(*m_still));
    if (rowsChange) {
        // Every row is drawn again. The picture left is kept as the one in the other state of the
        // rows: the port given up at once (a double click) takes it back.
        m_rowsSpare = *m_still;
    } else if (m_still && m_still->ratio == ratio && m_still->area.contains(area) &&
               (m_still->area & rect()) == m_still->area) {
        area = m_still->area;
    } else if (current && ratio == std::floor(ratio)) {
        area = widened(area, ratio);
    }
    if (area.isEmpty()) return false;
    if (!bringUpToDate(m_still, m_diagram, m_layout, area, ratio, moving, active)) {
        m_still.reset();
        m_spare.reset();
        m_rowsSpare.reset();
        return false;
    }
    return true;
}

bool LinkCanvas::rowsDimmed(const Still& still) const {
    return still.active ? Diagram::dimsRows(m_diagram, *still.active) : still.dimRows;
}

bool LinkCanvas::rowsSpareReady() const {
    return m_still && m_rowsSpare && m_rowsSpare->generation == m_generation && m_rowsSpare->ratio == m_still->ratio &&
           m_rowsSpare->dim == m_still->dim && rowsDimmed(*m_rowsSpare) != rowsDimmed(*m_still);
}

bool LinkCanvas::bringUpToDate(std::optional<Still>& slot, const LinkDiagram& d, const LinkLayout& layout,
                               const QRect& area, double ratio, const QSet<QUuid>& moving,
                               const std::optional<PortRef>& active, bool dimRows) {
    // An active port sets the state of every row.
    if (active) dimRows = false;
    if (pixelsOf(area, ratio) > kMaxStillPixels) return false;
    const QList<QRectF> zones = Diagram::zoneFrames(d, layout, m_state);
    const auto newImage = [&area, ratio] { return pictureImage(area, ratio); };
    // What the kept picture shows changes: a picture being drawn ahead from it is of no more use.
    const auto changes = [this, &slot] {
        if (&slot == &m_still) ++m_revision;
    };
    // A picture at a whole pixel ratio can be moved by whole pixels when the view scrolls.
    const bool wholeRatio = ratio == std::floor(ratio);
    const bool whole = !slot || slot->generation != m_generation || slot->ratio != ratio ||
                       (slot->area != area && !wholeRatio);
    // The rectangles of the picture to draw again, and whether every box and row is.
    QList<QRect> redo, rowsRedo;
    bool overAll = false;
    const auto add = [&redo, &area](const QRect& r) {
        if (const QRect in = r & area; !in.isEmpty()) redo.append(in);
    };
    if (whole) {
        changes();
        slot = Still{newImage(), newImage(), area, ratio, m_generation, moving, active, dimRows, zones, layout, {}, false};
        if (slot->image.isNull() || slot->under.isNull()) return false;
        add(area);
    } else {
        Still& still = *slot;
        // From rows dimmed but those a port lights to rows dimmed but those another lights (or none),
        // only the rows lit before or now change; any other change of the rows changes them all.
        // Those lit before are found where the picture drew them.
        if (still.active != active || still.dimRows != dimRows) {
            const auto lit = [&d](const LinkLayout& l, const std::optional<PortRef>& port, bool dim) {
                if (port) return Diagram::litRows(d, l, *port);
                return dim ? std::optional<QList<QRectF>>(QList<QRectF>()) : std::nullopt;
            };
            const std::optional<QList<QRectF>> before = lit(still.layout, still.active, still.dimRows);
            const std::optional<QList<QRectF>> now = before ? lit(layout, active, dimRows) : std::nullopt;
            if (before && now) {
                for (const QRectF& r : *before + *now)
                    rowsRedo.append(toWidgetRect(r));
            } else {
                overAll = true;
            }
            still.active = active;
            still.dimRows = dimRows;
        }
        if (still.area != area) {
            changes();
            // Scrolled or resized: what both cover is moved, the rest drawn.
            QImage next = newImage(), nextUnder = newImage();
            if (next.isNull() || nextUnder.isNull()) return false;
            const QRect kept = still.area & area;
            if (!kept.isEmpty()) {
                for (auto [from, to] : {std::pair{&still.image, &next}, std::pair{&still.under, &nextUnder}}) {
                    QPainter copy(to);
                    copy.setCompositionMode(QPainter::CompositionMode_Source);
                    copy.drawImage(QPointF(still.area.topLeft() - area.topLeft()), *from);
                }
            }
            for (const QRect& r : QRegion(area).subtracted(QRegion(kept)))
                add(r);
            still.image = next;
            still.under = nextUnder;
            still.area = area;
        }
        // The boxes that start moving leave where they were drawn, those that stop come back;
        // a still box that moves (the rows below a box dragged lower) is drawn again at both places.
        QSet<QUuid> gone = moving - still.moving;
        QSet<QUuid> back = still.moving - moving;
        for (auto it = layout.frames.cbegin(); it != layout.frames.cend(); ++it) {
            if (moving.contains(it.key())) continue;
            auto was = still.layout.frames.constFind(it.key());
            if (was == still.layout.frames.cend() || *was != *it) {
                gone.insert(it.key());
                back.insert(it.key());
            }
        }
        for (const QRectF& r : std::as_const(still.dirty))
            add(toWidgetRect(r));
        still.dirty.clear();
        for (const QRectF& r : Diagram::areasOf(d, still.layout, gone))
            add(toWidgetRect(r));
        for (const QRectF& r : Diagram::areasOf(d, layout, back))
            add(toWidgetRect(r));
        still.moving = moving;
        still.layout = layout;
        const auto zoneAt = [&d](qsizetype i) -> const SynoptiqueZone* {
            return d.rack.zones && i < d.rack.zones->size() ? &d.rack.zones->at(i) : nullptr;
        };
        const qsizetype count = std::max(still.zones.size(), zones.size());
        for (qsizetype i = 0; i < count; ++i) {
            const bool before = i < still.zones.size(), after = i < zones.size();
            if (before && after && still.zones[i] == zones[i]) continue;
            const SynoptiqueZone* z = zoneAt(i);
            if (!z) {
                add(area);
                break;
            }
            if (before) add(toWidgetRect(Diagram::zoneArea(*z, still.zones[i])));
            if (after) add(toWidgetRect(Diagram::zoneArea(*z, zones[i])));
        }
        still.zones = zones;
        // A change is drawn again only a little beyond what is shown: the picture lets go of the
        // reach drawn at rest, keeping its rows where they are, and rest draws it again.
        if (&slot == &m_still && !redo.isEmpty() && !m_ahead && wholeRatio) {
            const QRect core = widened(visibleRegion().boundingRect(), ratio) & still.area;
            if (!core.isEmpty() && core != still.area && core.left() == still.area.left() &&
                core.width() == still.area.width()) {
                const int top = int(ratio) * (core.top() - still.area.top()), rows = int(ratio) * core.height();
                still.image = rowsOf(std::move(still.image), top, rows);
                still.under = rowsOf(std::move(still.under), top, rows);
                still.area = core;
                changes();
                QList<QRect> within;
                for (const QRect& r : std::as_const(redo))
                    if (const QRect in = r & core; !in.isEmpty()) within.append(in);
                redo = within;
            }
        }
    }
    Still& still = *slot;
    still.dim = d.selection.has_value();
    // The rows that change alone lie over zones and cables that do not.
    QList<QRect> over = redo;
    for (const QRect& r : std::as_const(rowsRedo))
        if (const QRect in = r & still.area; !in.isEmpty()) over.append(in);
    if (over.isEmpty() && !overAll) return true;
    changes();
    drawPieces(still.image, still.under, still.area, redo, overAll ? QList<QRect>{still.area} : over,
               Scene{d, m_state, layout, m_style, m_zoom, moving, still.dimRows});
    return true;
}

QRect LinkCanvas::widened(const QRect& shown, double ratio, int above, int below) const {
    // Above and below, where the wheel scrolls; nearer when the pixels it would take are too many.
    for (const auto& [up, down] : {std::pair{above, below}, std::pair{kRestMargin, kRestMargin}}) {
        const QRect wider = shown.adjusted(0, -up, 0, down) & rect();
        if (pixelsOf(wider, ratio) <= kMaxExtraPixels) return wider;
    }
    return shown;
}

void LinkCanvas::drawAhead(const QRect& target) {
    const bool gesture = m_press.active || !m_state.deviceDrag.isEmpty() || m_state.zoneDrag || m_state.marquee ||
                         m_state.wire;
    if (m_ahead || !m_keepsPicture || gesture || !m_still || m_still->generation != m_generation ||
        m_revision != m_paintedRevision || !m_still->dirty.isEmpty() || !m_still->moving.isEmpty())
        return;
    const double ratio = m_still->ratio;
    if (ratio != std::floor(ratio) || target.isEmpty() || target == m_still->area ||
        pixelsOf(target, ratio) > kMaxExtraPixels)
        return;
    // The thread draws from copies: the pictures are shared until one side writes to its own.
    struct Job {
        LinkDiagram d;
        LinkDiagramState state;
        LinkLayout layout;
        DrawStyle style;
        double zoom;
        bool dimRows;
        QImage image, under;
    };
    auto job = std::make_shared<Job>(Job{m_diagram, m_state, m_layout, m_style, m_zoom, m_still->dimRows,
                                         m_still->image, m_still->under});
    m_ahead = std::make_shared<Ahead>();
    m_ahead->from = m_still->area;
    m_ahead->area = target;
    m_ahead->generation = m_generation;
    m_ahead->revision = m_revision;
    m_ahead->ratio = ratio;
    LinkCanvas* canvas = this;
    m_painter.start([job, ahead = m_ahead, canvas] {
        Ahead& a = *ahead;
        a.image = pictureImage(a.area, a.ratio);
        a.under = pictureImage(a.area, a.ratio);
        if (!a.image.isNull() && !a.under.isNull()) {
            // What both cover is moved, the rest drawn.
            const QRect kept = a.from & a.area;
            if (!kept.isEmpty())
                for (auto [from, to] : {std::pair{&job->image, &a.image}, std::pair{&job->under, &a.under}}) {
                    QPainter copy(to);
                    copy.setCompositionMode(QPainter::CompositionMode_Source);
                    copy.drawImage(QPointF(a.from.topLeft() - a.area.topLeft()), *from);
                }
            // Let go at once, so that the canvas writes to its picture without copying it.
            job->image = QImage();
            job->under = QImage();
            QList<QRect> pieces;
            for (const QRect& r : QRegion(a.area).subtracted(QRegion(kept)))
                pieces.append(r);
            const QSet<QUuid> none;
            drawPieces(a.image, a.under, a.area, pieces, pieces,
                       Scene{job->d, job->state, job->layout, job->style, job->zoom, none, job->dimRows});
        } else {
            a.image = QImage();
        }
        ahead->done.store(true);
        // The canvas waits for this thread before it goes, so it is there to take the picture.
        QMetaObject::invokeMethod(canvas, [canvas, ahead] { canvas->takeAhead(ahead); }, Qt::QueuedConnection);
    });
}

void LinkCanvas::takeAhead(std::shared_ptr<Ahead> ahead) {
    if (!ahead || ahead != m_ahead) return;
    m_ahead.reset();
    const Ahead& a = *ahead;
    // Taken only when the picture it was drawn from is still the one kept, showing the same.
    if (a.image.isNull() || !m_still || m_still->generation != a.generation || m_revision != a.revision ||
        m_still->area != a.from || m_still->ratio != a.ratio)
        return;
    m_still->image = a.image;
    m_still->under = a.under;
    m_still->area = a.area;
    m_paintedRevision = ++m_revision;
    // What rest prepares is looked at again with this picture.
    m_rest.start();
}

void LinkCanvas::reachAhead(const QRect& shown) {
    const int dy = shown.top() - m_lastTop;
    m_lastTop = shown.top();
    if (dy == 0 || !m_still || m_still->area.isEmpty()) return;
    // Drawn again once what lies ahead is less than half the reach.
    const QRect& area = m_still->area;
    const int ahead = dy > 0 ? area.bottom() - shown.bottom() : shown.top() - area.top();
    const bool end = dy > 0 ? area.bottom() >= rect().bottom() : area.top() <= 0;
    if (end || ahead >= kAheadMargin / 2) return;
    // A band costs little more to draw than a strip: the whole reach is drawn at once.
    drawAhead(widened(shown, m_still->ratio, dy > 0 ? kRestMargin : kAheadMargin, dy > 0 ? kAheadMargin : kRestMargin));
}

void LinkCanvas::prepareAtRest() {
    // Only a canvas at rest, on screen, whose picture is up to date.
    const bool gesture = m_press.active || !m_state.deviceDrag.isEmpty() || m_state.zoneDrag || m_state.marquee ||
                         m_state.wire;
    if (!m_keepsPicture || gesture || !m_still || m_still->generation != m_generation || !isVisible()) return;
    const QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty()) return;
    const double ratio = m_still->ratio;
    const bool wholeRatio = ratio == std::floor(ratio);
    // The picture reaches far beyond what is shown, drawn on the canvas's thread, so that the steps of
    // a scroll find it drawn.
    if (wholeRatio) {
        const QRect& area = m_still->area;
        const bool near = shown.top() - area.top() < kAheadMargin / 2 && area.top() > 0;
        const bool far = area.bottom() - shown.bottom() < kAheadMargin / 2 && area.bottom() < rect().bottom();
        if (near || far) drawAhead(widened(shown, ratio, kAheadMargin, kAheadMargin));
    }
    // The spares reach a little beyond what is shown. One is drawn at a time; the other follows once
    // what waits meanwhile (a click, a key) is handled, unless the canvas is busy again.
    const QRect area = wholeRatio ? widened(shown, ratio) : m_still->area;
    if (pixelsOf(area, ratio) > kMaxExtraPixels) return;
    const bool rowsReady = rowsSpareReady();
    if (!(m_spare && m_spare->generation == m_generation && m_spare->dim != m_still->dim)) {
        // The picture in the other state of the cables: every one bright, or every one dimmed but
        // those of the selection (none yet: a selection that matches no box).
        LinkDiagram other = m_diagram;
        if (m_still->dim) other.selection.reset();
        else other.selection = QUuid(0x5e1ec7ed, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
        const LinkLayout layout = m_diagram.selection == other.selection || !m_diagram.selection
                                      ? m_layout
                                      : LinkLayout::make(other.rack, other.selection, other.signalSet, {}, m_rows,
                                                         other.allPorts);
        m_spare.reset();
        if (!bringUpToDate(m_spare, other, layout, area, ratio, {}, m_still->active, m_still->dimRows))
            m_spare.reset();
        if (!rowsReady && m_spare)
            QTimer::singleShot(0, this, [this] {
                if (!m_rest.isActive()) prepareAtRest();
            });
        return;
    }
    if (rowsReady) return;
    // The picture in the other state of the rows: every one dimmed, or every one bright while a port
    // is pending. It starts from the one shown, whose zones and cables it shares.
    m_rowsSpare = *m_still;
    LinkDiagram rows = m_diagram;
    rows.pending.reset();
    if (!bringUpToDate(m_rowsSpare, rows, m_layout, area, ratio, {}, std::nullopt, !rowsDimmed(*m_still)))
        m_rowsSpare.reset();
}

void LinkCanvas::paintEvent(QPaintEvent* event) {
    const QRect needed = event->rect();
    if (m_scaled) {
        // The picture of the zoom left, scaled, and what a gesture moves drawn sharp over it.
        QPainter p(this);
        p.setClipRect(needed);
        p.fillRect(needed, m_style.background());
        const double f = m_zoom / m_scaled->zoom;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(m_scaled->area.topLeft()) * f, QSizeF(m_scaled->area.size()) * f), m_scaled->image);
        p.scale(m_zoom, m_zoom);
        Diagram::paint(p, m_diagram, m_state, m_layout, m_style, Diagram::Layer::live(drawnLive()));
        return;
    }
    if (m_keepsPicture && refreshStill(needed)) {
        QPainter p(this);
        const Still& still = *m_still;
        const QRect part = needed & still.area;
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRectF(part), still.image,
                    QRectF(QPointF(part.topLeft() - still.area.topLeft()) * still.ratio, QSizeF(part.size()) * still.ratio));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setClipRect(needed);
        p.scale(m_zoom, m_zoom);
        Diagram::paint(p, m_diagram, m_state, m_layout, m_style, Diagram::Layer::live(still.moving));
        p.end();
        m_paintedRevision = m_revision;
        reachAhead(visibleRegion().boundingRect());
        m_rest.start();
        return;
    }
    QPainter p(this);
    // Only what the scroll area shows is drawn.
    p.setClipRect(needed);
    p.fillRect(needed, m_style.background());
    p.scale(m_zoom, m_zoom);
    Diagram::paint(p, m_diagram, m_state, m_layout, m_style);
}

const SynoptiqueZone* LinkCanvas::zone(const QUuid& id) const {
    if (!m_diagram.rack.zones) return nullptr;
    for (const SynoptiqueZone& z : *m_diagram.rack.zones)
        if (z.id == id) return &z;
    return nullptr;
}

void LinkCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    endScaled();
    const QPointF at = toCanvas(event->position());
    m_press = Press{true, Diagram::hitTest(m_diagram, m_layout, m_state, at), at, false};
    // A handle's drag has no minimum distance: the resize starts at the press.
    if (m_press.hit.kind == Diagram::Hit::Kind::handle) {
        m_press.moved = true;
        step(at);
    }
}

void LinkCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_press.active) return;
    const QPointF at = toCanvas(event->position());
    if (!m_press.moved) {
        const QPointF d = at - m_press.at;
        if (std::hypot(d.x(), d.y()) < Diagram::dragThreshold(m_press.hit.kind)) return;
        m_press.moved = true;
    }
    step(at);
}

void LinkCanvas::step(QPointF at) {
    using K = Diagram::Hit::Kind;
    const Diagram::Hit& hit = m_press.hit;
    const QPointF t = at - m_press.at;
    switch (hit.kind) {
    case K::port:
        if (m_diagram.onConnect && !m_diagram.rack.cableAt(hit.port)) {
            m_state.wire = LinkDiagramState::Wire{hit.port, at};
            update();
        }
        return;
    case K::box: {
        if (!m_diagram.onDevicesMove) return;
        const Diagram::BoxDrag drag = Diagram::dragBoxes(m_diagram, m_base, hit.id, t);
        if (drag.corners.isEmpty()) return;
        m_state.deviceDrag = drag.corners;
        m_state.guideX = drag.guideX;
        m_state.guideY = drag.guideY;
        relayout();
        return;
    }
    case K::handle:
        if (const SynoptiqueZone* z = zone(hit.id); z && m_diagram.onZoneFrame) {
            m_state.zoneDrag = LinkDiagramState::ZoneDrag{z->id, Diagram::resizedZone(*z, hit.corner, at)};
            relayout();
        }
        return;
    case K::zone: {
        const SynoptiqueZone* z = zone(hit.id);
        if (!z || !m_diagram.onZoneFrame || z->locked || !z->deviceIDs.isEmpty()) return;
        const QRectF frame = Diagram::movedZone(*z, t);
        const QUuid id = z->id;
        if (m_diagram.zoneSelection != id && m_diagram.onZoneSelect) m_diagram.onZoneSelect(id);
        m_state.zoneDrag = LinkDiagramState::ZoneDrag{id, frame};
        relayout();
        return;
    }
    case K::background:
        if (!m_diagram.onMulti) return;
        m_state.marquee = QRectF(QPointF(std::min(at.x(), m_press.at.x()), std::min(at.y(), m_press.at.y())),
                                 QSizeF(std::abs(t.x()), std::abs(t.y())));
        update();
        return;
    }
}

void LinkCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_press.active) return;
    const Press press = m_press;
    m_press = Press{};
    const QPointF at = toCanvas(event->position());
    const LinkDiagram d = m_diagram; // the callbacks may give the canvas a new diagram
    using K = Diagram::Hit::Kind;
    if (!press.moved) {
        switch (press.hit.kind) {
        case K::port:
            if (d.onPort) d.onPort(press.hit.port);
            break;
        case K::box: {
            const bool shift = (event->modifiers() | QGuiApplication::keyboardModifiers()) & Qt::ShiftModifier;
            if (shift && d.onMulti) {
                d.onMulti(Diagram::shiftClick(d, press.hit.id));
            } else {
                if (d.onMulti) d.onMulti({});
                if (d.onSelect) d.onSelect(press.hit.id);
            }
            break;
        }
        case K::zone:
            if (d.onZoneSelect) d.onZoneSelect(press.hit.id);
            break;
        case K::background:
            if (d.onZoneSelect) d.onZoneSelect(std::nullopt);
            if (d.onMulti) d.onMulti({});
            break;
        case K::handle:
            break;
        }
        return;
    }
    switch (press.hit.kind) {
    case K::port: {
        const bool free = !d.rack.cableAt(press.hit.port);
        const LinkLayout drawn = m_layout;
        m_state.wire.reset();
        update();
        if (!d.onConnect || !free) break;
        const Diagram::Drop drop = Diagram::dropTarget(d.rack, drawn, at, press.hit.port);
        if (drop.error && d.onWireError) d.onWireError(*drop.error);
        if (drop.ref) d.onConnect(press.hit.port, *drop.ref);
        break;
    }
    case K::box: {
        const QHash<QUuid, QPointF> moved = m_state.deviceDrag;
        m_state.deviceDrag.clear();
        m_state.guideX.reset();
        m_state.guideY.reset();
        relayout();
        if (!moved.isEmpty() && d.onDevicesMove) d.onDevicesMove(moved);
        break;
    }
    case K::handle:
    case K::zone: {
        const std::optional<LinkDiagramState::ZoneDrag> drag = m_state.zoneDrag;
        m_state.zoneDrag.reset();
        relayout();
        if (drag && drag->id == press.hit.id && d.onZoneFrame) d.onZoneFrame(drag->id, drag->frame);
        break;
    }
    case K::background: {
        const std::optional<QRectF> marquee = m_state.marquee;
        m_state.marquee.reset();
        update();
        if (marquee && d.onMulti) d.onMulti(Diagram::inMarquee(m_layout, *marquee));
        break;
    }
    }
}

QMenu* LinkCanvas::menuAt(QPointF at, QWidget* parent) {
    const Diagram::Hit hit = Diagram::hitTest(m_diagram, m_layout, m_state, at);
    if (hit.kind == Diagram::Hit::Kind::port && m_diagram.onDisconnect && m_diagram.rack.cableAt(hit.port)) {
        auto* menu = new QMenu(parent);
        const PortRef port = hit.port;
        const auto callback = m_diagram.onDisconnect;
        menu->addAction(QStringLiteral("Débrancher"), menu, [callback, port] { callback(port); });
        return menu;
    }
    if (hit.kind == Diagram::Hit::Kind::box && m_diagram.onDeviceReset && m_diagram.rack.nodePos &&
        m_diagram.rack.nodePos->contains(hit.id)) {
        auto* menu = new QMenu(parent);
        const QUuid id = hit.id;
        const auto callback = m_diagram.onDeviceReset;
        menu->addAction(QStringLiteral("Position automatique"), menu, [callback, id] { callback(id); });
        return menu;
    }
    return nullptr;
}

void LinkCanvas::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = menuAt(toCanvas(event->pos()), this);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace zr
