/*
 * Builds the changes made to a rack's zones, stored device places and row count. The LinkOps
 * functions do the work on plain values, a rack or a layout, while the LinkCommands methods wrap
 * them in a titled function over the rack and hand it to m_edit. Places that depend on the drawn
 * layout are worked out before that call. The functions capture what they need by value, so they
 * hold no reference to the caller's layout or zone, and they look zones up by id in the rack they
 * are given.
 */
#include "cabling/linkcommands.h"

#include <algorithm>
#include <cmath>

namespace zr {

QString alignLabel(Align mode) {
    switch (mode) {
    case Align::left:
        return QStringLiteral("Aligner à gauche");
    case Align::centerH:
        return QStringLiteral("Centrer horizontalement");
    case Align::right:
        return QStringLiteral("Aligner à droite");
    case Align::top:
        return QStringLiteral("Aligner en haut");
    case Align::centerV:
        return QStringLiteral("Centrer verticalement");
    case Align::bottom:
        return QStringLiteral("Aligner en bas");
    case Align::distributeH:
        return QStringLiteral("Répartir horizontalement");
    case Align::distributeV:
        return QStringLiteral("Répartir verticalement");
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can
    // still warn when a new mode lacks its label.
    return {};
}

namespace LinkOps {

// The number of zones already there drives the name, colour and place. With 7 zones the new one is
// "Zone 8", takes palette entry 7 and sits at 40 + 30 * 1 = 70 on both axes. The palette must hold
// at least 8 entries.
SynoptiqueZone newZone(const Rack& rack) {
    const int n = rack.zones ? int(rack.zones->size()) : 0;
    SynoptiqueZone z;
    z.name = QStringLiteral("Zone ") + QString::number(n + 1);
    z.fillHex = SynoptiqueZone::palette().at(n % 8);
    z.x = z.y = 40 + 30 * (n % 6);
    return z;
}

SynoptiqueZone copyOf(const SynoptiqueZone& zone) {
    SynoptiqueZone copy = zone;
    // Zones are looked up by id and the search stops at the first match, so a copy keeping the old
    // id could not be edited apart from its source.
    copy.id = freshId();
    copy.name = zone.name + QStringLiteral(" (copie)");
    copy.x += 30;
    copy.y += 30;
    return copy;
}

// The front is the end of the list. An unknown id leaves the order as it was.
void reorder(Rack& rack, const QUuid& zone, bool front) {
    if (!rack.zones) return;
    QList<SynoptiqueZone>& zones = *rack.zones;
    for (int i = 0; i < zones.size(); ++i) {
        if (zones[i].id != zone) continue;
        SynoptiqueZone z = zones.takeAt(i);
        if (front)
            zones.append(z);
        else
            zones.prepend(z);
        // Leaving here matters: the list has just been changed, and going on could meet the same
        // zone again at its new index.
        return;
    }
}

// Devices travel with a zone only when it is moved, not resized (both sides within half a unit of
// the stored size), and only when it lists no devices of its own. Those whose box centre lay in
// the old frame are taken, in layout order.
QList<QUuid> carried(const SynoptiqueZone& zone, const LinkLayout& layout, const QRectF& frame) {
    QList<QUuid> out;
    if (!(std::abs(frame.width() - zone.w) < 0.5 && zone.deviceIDs.isEmpty() &&
          std::abs(frame.height() - zone.h) < 0.5))
        return out;
    const QRectF before(zone.x, zone.y, zone.w, zone.h);
    for (const QUuid& id : layout.deviceOrder)
        if (before.contains(layout.frames.value(id).center())) out.append(id);
    return out;
}

// A corner stores a place; nullopt forgets it, which returns the box to its automatic place.
void moveDevices(Rack& rack, const QList<std::pair<QUuid, std::optional<QPointF>>>& moves) {
    QMap<QUuid, Point> map = rack.nodePos.value_or(QMap<QUuid, Point>());
    for (const auto& [id, corner] : moves) {
        if (corner)
            map.insert(id, Point{corner->x(), corner->y()});
        else
            map.remove(id);
    }
    // An empty map is stored as no map at all, so a rack has a single form for "nothing placed by
    // hand".
    if (map.isEmpty())
        rack.nodePos.reset();
    else
        rack.nodePos = std::move(map);
}

// Returns new top-left corners without touching the rack. Ids absent from the layout are ignored,
// and fewer than two boxes give an empty list.
QList<std::pair<QUuid, QPointF>> aligned(const LinkLayout& layout, const QSet<QUuid>& multi, Align mode) {
    QList<std::pair<QUuid, QRectF>> boxes;
    for (const QUuid& id : layout.deviceOrder)
        if (multi.contains(id)) boxes.append({id, layout.frames.value(id)});
    QList<std::pair<QUuid, QPointF>> out;
    if (boxes.size() < 2) return out;
    double minX = boxes[0].second.left(), maxX = boxes[0].second.right();
    double minY = boxes[0].second.top(), maxY = boxes[0].second.bottom();
    for (const auto& [id, r] : boxes) {
        minX = std::min(minX, r.left());
        maxX = std::max(maxX, r.right());
        minY = std::min(minY, r.top());
        maxY = std::max(maxY, r.bottom());
    }
    const bool horizontal = mode == Align::distributeH;
    if (mode == Align::distributeH || mode == Align::distributeV) {
        // The stable sort keeps boxes with equal edges in layout order, so the result is
        // repeatable.
        std::stable_sort(boxes.begin(), boxes.end(), [horizontal](const auto& a, const auto& b) {
            return horizontal ? a.second.left() < b.second.left() : a.second.top() < b.second.top();
        });
        double sum = 0;
        for (const auto& b : boxes)
            sum += horizontal ? b.second.width() : b.second.height();
        const double span = horizontal ? maxX - minX : maxY - minY;
        // The free space is shared between neighbours: widths 100, 50 and 100 over a span of 400
        // leave 150, hence two gaps of 75.
        double gap = (span - sum) / double(boxes.size() - 1);
        // Crowded or overlapping boxes would give a tiny or negative gap; with the floor of 10
        // they are spread apart instead, and the last may end beyond the old span.
        if (gap <= 10) gap = 10;
        double t = horizontal ? minX : minY;
        for (const auto& [id, r] : boxes) {
            out.append({id, horizontal ? QPointF(t, r.top()) : QPointF(r.left(), t)});
            t += (horizontal ? r.width() : r.height()) + gap;
        }
        return out;
    }
    for (const auto& [id, r] : boxes) {
        QPointF c = r.topLeft();
        switch (mode) {
        case Align::left:
            c.setX(minX);
            break;
        case Align::centerH:
            // Centres on the middle of the overall extent, not on the average of the centres: from
            // 0 to 300, a box 100 wide goes to 100.
            c.setX((minX + maxX) / 2 - r.width() / 2);
            break;
        case Align::right:
            c.setX(maxX - r.width());
            break;
        case Align::top:
            c.setY(minY);
            break;
        case Align::centerV:
            c.setY((minY + maxY) / 2 - r.height() / 2);
            break;
        case Align::bottom:
            c.setY(maxY - r.height());
            break;
        default:
            break;
        }
        out.append({id, c});
    }
    return out;
}

} // namespace LinkOps

// The zone is built before the edit so that the id returned is the one appended.
QUuid LinkCommands::addZone(const Rack& rack) {
    const SynoptiqueZone zone = LinkOps::newZone(rack);
    m_edit(LinkTitles::addZone(), [zone](Rack& r) {
        if (!r.zones) r.zones = QList<SynoptiqueZone>();
        r.zones->append(zone);
    });
    return zone.id;
}

QUuid LinkCommands::duplicateZone(const SynoptiqueZone& zone) {
    const SynoptiqueZone copy = LinkOps::copyOf(zone);
    m_edit(LinkTitles::duplicateZone(), [copy](Rack& r) {
        if (!r.zones) r.zones = QList<SynoptiqueZone>();
        r.zones->append(copy);
    });
    return copy.id;
}

void LinkCommands::deleteZone(const QUuid& zone) {
    m_edit(LinkTitles::deleteZone(), [zone](Rack& r) {
        QList<SynoptiqueZone> kept;
        for (const SynoptiqueZone& z : r.zones.value_or(QList<SynoptiqueZone>()))
            if (z.id != zone) kept.append(z);
        // Deleting the last zone leaves an empty list rather than none; newZone counts both as
        // zero.
        r.zones = kept;
    });
}

void LinkCommands::reorderZone(const QUuid& zone, bool front) {
    m_edit(LinkTitles::reorderZone(), [zone, front](Rack& r) { LinkOps::reorder(r, zone, front); });
}

// The mutation receives the zone in place. An unknown id changes nothing, though the edit is still
// submitted.
void LinkCommands::changeZone(const QUuid& zone, const QString& title,
                              std::function<void(SynoptiqueZone&)> mutation) {
    m_edit(title, [zone, mutation](Rack& r) {
        if (!r.zones) return;
        for (SynoptiqueZone& z : *r.zones)
            if (z.id == zone) {
                mutation(z);
                return;
            }
    });
}

// Moves or resizes a zone together with the boxes it carries, in one edit. An unknown zone submits
// no edit.
void LinkCommands::moveZone(const Rack& rack, const LinkLayout& layout, const QUuid& zone, const QRectF& frame) {
    if (!rack.zones) return;
    const SynoptiqueZone* found = nullptr;
    for (const SynoptiqueZone& z : *rack.zones)
        if (z.id == zone) {
            found = &z;
            break;
        }
    if (!found) return;
    const double dx = frame.left() - found->x;
    const double dy = frame.top() - found->y;
    QList<std::pair<QUuid, std::optional<QPointF>>> corners;
    // The carried boxes are found against the stored frame, so this must come before the zone
    // takes its new one.
    for (const QUuid& id : LinkOps::carried(*found, layout, frame)) {
        const QRectF box = layout.frames.value(id);
        const double x = box.left() + dx;
        const double y = box.top() + dy;
        // Each box is held at zero on its own: one at x = 20 moved by -50 lands at 0, not -30. The
        // zone's frame is not held.
        corners.append({id, QPointF(x <= 0 ? 0 : x, y <= 0 ? 0 : y)});
    }
    m_edit(LinkTitles::moveZone(), [zone, frame, corners](Rack& r) {
        if (!r.zones) return;
        for (SynoptiqueZone& z : *r.zones)
            if (z.id == zone) {
                z.x = frame.left();
                z.y = frame.top();
                z.w = frame.width();
                z.h = frame.height();
                break;
            }
        if (!corners.isEmpty()) LinkOps::moveDevices(r, corners);
    });
}

void LinkCommands::moveDevices(const QList<std::pair<QUuid, std::optional<QPointF>>>& moves) {
    m_edit(LinkTitles::moveDevices(), [moves](Rack& r) { LinkOps::moveDevices(r, moves); });
}

// Moves follow the given order first; devices it omits come after, so none is lost.
void LinkCommands::moveDevices(const QHash<QUuid, QPointF>& moves, const QList<QUuid>& order) {
    QList<std::pair<QUuid, std::optional<QPointF>>> list;
    for (const QUuid& id : order)
        if (auto it = moves.constFind(id); it != moves.constEnd()) list.append({id, *it});
    for (auto it = moves.constBegin(); it != moves.constEnd(); ++it)
        if (!order.contains(it.key())) list.append({it.key(), it.value()});
    moveDevices(list);
}

void LinkCommands::resetDevice(const QUuid& device) {
    moveDevices(QList<std::pair<QUuid, std::optional<QPointF>>>{{device, std::nullopt}});
}

void LinkCommands::align(const LinkLayout& layout, const QSet<QUuid>& multi, Align mode) {
    const QList<std::pair<QUuid, QPointF>> corners = LinkOps::aligned(layout, multi, mode);
    // Fewer than two boxes yield no corners, and no edit is submitted.
    if (corners.isEmpty()) return;
    QList<std::pair<QUuid, std::optional<QPointF>>> moves;
    for (const auto& [id, c] : corners)
        moves.append({id, c});
    moveDevices(moves);
}

// Zero clears the chosen count. Stored places are dropped in the same edit, so every box returns
// to its automatic place.
void LinkCommands::setRows(int rows) {
    m_edit(LinkTitles::rows(), [rows](Rack& r) {
        r.synoptiqueRows = rows == 0 ? std::nullopt : std::optional<int>(rows);
        r.nodePos.reset();
    });
}

} // namespace zr
