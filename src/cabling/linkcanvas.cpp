#include "cabling/linkcanvas.h"

#include "app/settings.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace zr {

LinkCanvas::LinkCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("synoptiqueCanvas"));
    setMouseTracking(false);
    relayout();
}

void LinkCanvas::setDiagram(const LinkDiagram& diagram) {
    m_diagram = diagram;
    m_cables.reset();
    relayout();
}

void LinkCanvas::setZoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) zoom = 1;
    m_zoom = zoom;
    m_cables.reset();
    relayout();
}

void LinkCanvas::setDrawStyle(const DrawStyle& style) {
    m_style = style;
    m_cables.reset();
    update();
}

void LinkCanvas::followSettings(AppSettings& settings, ColorScheme fallback) {
    auto apply = [this, &settings, fallback] { setDrawStyle(DrawStyle::fromSettings(settings, fallback)); };
    connect(&settings, &AppSettings::changed, this, apply);
    apply();
}

void LinkCanvas::relayout() {
    // The rows do not depend on a drag: counted once per diagram, not at every step.
    m_rows = LinkLayout::rowsOf(m_diagram.rack, m_diagram.signalSet);
    m_base = LinkLayout::make(m_diagram.rack, m_diagram.selection, m_diagram.signalSet, {}, m_rows,
                              m_diagram.allPorts);
    m_layout = m_state.deviceDrag.isEmpty()
                   ? m_base
                   : LinkLayout::make(m_diagram.rack, m_diagram.selection, m_diagram.signalSet, m_state.deviceDrag,
                                      m_rows, m_diagram.allPorts);
    const QSizeF s = canvasSize(m_diagram.rack, m_layout) * m_zoom;
    const QSize size(int(std::ceil(std::min(s.width(), 1e5))), int(std::ceil(std::min(s.height(), 1e5))));
    setFixedSize(size.expandedTo(QSize(1, 1)));
    update();
}

QSize LinkCanvas::sizeHint() const {
    return size();
}

void LinkCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Only what the scroll area shows is drawn.
    p.setClipRect(event->rect());
    p.fillRect(event->rect(), m_style.background());
    p.scale(m_zoom, m_zoom);
    Diagram::paint(p, m_diagram, m_state, m_layout, m_style, m_cables ? &*m_cables : nullptr);
}

const SynoptiqueZone* LinkCanvas::zone(const QUuid& id) const {
    if (!m_diagram.rack.zones) return nullptr;
    for (const SynoptiqueZone& z : *m_diagram.rack.zones)
        if (z.id == id) return &z;
    return nullptr;
}

void LinkCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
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

void LinkCanvas::keepCables(const QSet<QUuid>& moving) {
    // The cables that stay are drawn once for the whole gesture, over the part on screen.
    const QRect shown = visibleRegion().boundingRect().isEmpty() ? rect() : visibleRegion().boundingRect();
    const QRectF area(QPointF(shown.topLeft()) / m_zoom, QSizeF(shown.size()) / m_zoom);
    m_cables = Diagram::cableLayer(m_diagram, m_base, m_style, area, m_zoom * devicePixelRatioF(), moving);
}

void LinkCanvas::step(QPointF at) {
    using K = Diagram::Hit::Kind;
    const Diagram::Hit& hit = m_press.hit;
    const QPointF t = at - m_press.at;
    // Wires, zones and the marquee move no box: every cable stays.
    const auto still = [this] {
        if (!m_cables) keepCables({});
    };
    switch (hit.kind) {
    case K::port:
        if (m_diagram.onConnect && !m_diagram.rack.cableAt(hit.port)) {
            still();
            m_state.wire = LinkDiagramState::Wire{hit.port, at};
            update();
        }
        return;
    case K::box: {
        if (!m_diagram.onDevicesMove) return;
        const Diagram::BoxDrag drag = Diagram::dragBoxes(m_diagram, m_base, hit.id, t);
        if (drag.corners.isEmpty()) return;
        if (!m_cables) {
            const QList<QUuid> keys = drag.corners.keys();
            keepCables(QSet<QUuid>(keys.begin(), keys.end()));
        }
        m_state.deviceDrag = drag.corners;
        m_state.guideX = drag.guideX;
        m_state.guideY = drag.guideY;
        relayout();
        return;
    }
    case K::handle:
        if (const SynoptiqueZone* z = zone(hit.id); z && m_diagram.onZoneFrame) {
            still();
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
        still();
        m_state.zoneDrag = LinkDiagramState::ZoneDrag{id, frame};
        relayout();
        return;
    }
    case K::background:
        if (!m_diagram.onMulti) return;
        still();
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
    m_cables.reset();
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
        m_cables.reset();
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
