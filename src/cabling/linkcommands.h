#pragma once

// The commands of the synoptic tab on the zones of the current rack and on the places of its
// boxes: add, duplicate, delete, reorder and change a zone; move or resize a zone (a free zone
// carries the boxes inside it); store and remove manual box places; align and distribute boxes;
// change the number of rows. Each change is one call of the edit callback with its French undo
// title, so each is one undo step. Rules only: the model and Qt Core.

#include "app/rackedit.h"
#include "cabling/linklayout.h"

#include <QSet>
#include <functional>
#include <optional>

namespace zr {

// The modes of the align menu, in menu order.
enum class Align { left, centerH, right, top, centerV, bottom, distributeH, distributeV };

namespace LinkTitles {
inline QString addZone() { return QStringLiteral("Ajouter une zone"); }
inline QString duplicateZone() { return QStringLiteral("Dupliquer la zone"); }
inline QString deleteZone() { return QStringLiteral("Supprimer la zone"); }
inline QString reorderZone() { return QStringLiteral("Ordre des zones"); }
inline QString moveZone() { return QStringLiteral("Déplacer la zone"); }
inline QString moveDevices() { return QStringLiteral("Déplacer les appareils"); }
inline QString rows() { return QStringLiteral("Rangées du synoptique"); }
inline QString connect() { return QStringLiteral("Câbler"); }
inline QString disconnect() { return QStringLiteral("Débrancher"); }
} // namespace LinkTitles

// The align menu's entry of a mode.
QString alignLabel(Align mode);

// The plain operations behind the commands.
namespace LinkOps {
// The zone the addition appends to a rack: "Zone n+1", the palette's colour n mod 8, at
// 40 + 30 × (n mod 6) in both directions, n being the rack's zone count.
SynoptiqueZone newZone(const Rack& rack);
// A copy with a new identifier, " (copie)" after its name, 30 further right and down.
SynoptiqueZone copyOf(const SynoptiqueZone& zone);
void reorder(Rack& rack, const QUuid& zone, bool front);
// The boxes a free zone carries when it moves to `frame`: those whose centre lay inside its
// stored rectangle, when the size is unchanged (within half a point).
QList<QUuid> carried(const SynoptiqueZone& zone, const LinkLayout& layout, const QRectF& frame);
// Sets the given corners (a point) or removes them (none); an empty map becomes none.
void moveDevices(Rack& rack, const QList<std::pair<QUuid, std::optional<QPointF>>>& moves);
// The new corners of the boxes of `multi` for a mode; empty with fewer than 2 boxes.
QList<std::pair<QUuid, QPointF>> aligned(const LinkLayout& layout, const QSet<QUuid>& multi, Align mode);
} // namespace LinkOps

class LinkCommands {
public:
    explicit LinkCommands(RackEdit edit) : m_edit(std::move(edit)) {}

    // Each returns the zone to show in the inspector afterwards where the command sets it.
    QUuid addZone(const Rack& rack);
    QUuid duplicateZone(const SynoptiqueZone& zone);
    void deleteZone(const QUuid& zone);
    void reorderZone(const QUuid& zone, bool front);
    void changeZone(const QUuid& zone, const QString& title, std::function<void(SynoptiqueZone&)> mutation);
    // Does nothing when the rack has no such zone. `layout` is the tab's layout.
    void moveZone(const Rack& rack, const LinkLayout& layout, const QUuid& zone, const QRectF& frame);
    void moveDevices(const QList<std::pair<QUuid, std::optional<QPointF>>>& moves);
    void moveDevices(const QHash<QUuid, QPointF>& moves, const QList<QUuid>& order);
    void resetDevice(const QUuid& device);
    // No edit with fewer than 2 boxes of `multi` in the layout.
    void align(const LinkLayout& layout, const QSet<QUuid>& multi, Align mode);
    void setRows(int rows);

private:
    RackEdit m_edit;
};

} // namespace zr
