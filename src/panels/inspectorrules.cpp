/*
 * Answers what a device may do in a rack, makes the changes, and words the texts shown about it.
 * Vertical positions are counted in thirds of a unit, three per U starting from 0 at the bottom of
 * U1. The queries take a const rack, while the setters look the device up with find() and write
 * without checking for room. A caller therefore asks canMoveToLane() or offsetRefusal() before
 * setLane() or setOffset(). tryReplace() works on its own copy, so the caller still has to carry
 * out the replacement.
 */
#include "panels/inspectorrules.h"

#include "model/numbers.h"

namespace zr::Inspector {

QString summary(const DeviceSpec& spec) {
    return QString::number(spec.units) + QStringLiteral(" U · ") +
           QString::number(truncatedInteger(spec.depthMM)) + QStringLiteral(" mm · ") + fr(spec.weightKG) +
           QStringLiteral(" kg · ") + QString::number(truncatedInteger(spec.powerW)) + QStringLiteral(" W");
}

// Bays are stored from 0 and shown from 1, and are named only when the rack has at least two. A
// half-width device without a side reads as the left half.
QString positionText(const Rack& rack, const Device& device) {
    QString text = QStringLiteral("Position : ");
    if (rack.bays >= 2)
        text += QStringLiteral("baie ") + QString::number(device.bay + 1) + QStringLiteral(", ");
    text += device.positionText();
    if (device.spec.isHalf())
        text += device.side.value_or(0) >= 1 ? QStringLiteral(", moitié droite")
                                             : QStringLiteral(", moitié gauche");
    return text;
}

// The pointer leads into rack.devices, so use it before that list is altered.
Device* find(Rack& rack, const QUuid& id) {
    for (Device& d : rack.devices)
        if (d.id == id) return &d;
    return nullptr;
}

bool canTurn(const Rack& rack, const Device& device, bool rear) {
    return rack.isFreeUnits(device.bay, device.u, device.spec.units, rear, device.spec.isHalf(),
                            device.lane(), device.id);
}

// The literal `true` treats the device as half width whatever its product, so callers should ask
// this only for half-width devices.
bool canMoveToLane(const Rack& rack, const Device& device, int lane) {
    return rack.isFree(device.bay, device.start(), device.spec.holeCount(), device.rear, true, lane,
                       device.id);
}

bool canOffset(const Rack& rack, const Device& device, int offset) {
    // The first third covered: U5 with offset 2 gives (5 - 1) * 3 + 2 = 14. The sum is done in 64
    // bits so that a large unit number cannot overflow.
    const qint64 s = (qint64(device.u) - 1) * 3 + offset;
    return rack.isFree(device.bay, s, device.spec.holeCount(), device.rear, device.spec.isHalf(),
                       device.lane(), device.id);
}

std::optional<QString> offsetRefusal(const Rack& rack, const Device& device, int offset) {
    if (canOffset(rack, device, offset)) return std::nullopt;
    const qint64 start = (qint64(device.u) - 1) * 3 + offset;
    // Both ends are inclusive. In a bay of 12 U the thirds run from 0 to 35, so a device of 3
    // thirds at U12 with offset 1 covers 34 to 36 and goes over the top.
    const qint64 last = start + device.spec.holeCount() - 1;
    if (device.bay >= 0 && device.bay < rack.bays && last >= qint64(rack.unitsOf(device.bay)) * 3)
        return QStringLiteral("Décalage impossible : l'appareil dépasserait le haut de la baie.");
    // The device in the way: on the same face and bay, over one of the thirds, in the same lane
    // unless both are half width.
    for (const Device& d : rack.devices) {
        if (d.id == device.id || d.bay != device.bay || d.rear != device.rear) continue;
        // Neighbours that merely touch do not conflict: a device ending at 14 and another starting
        // at 15 pass this test.
        if (last < d.start() || d.end() < start) continue;
        if (device.spec.isHalf() && d.spec.isHalf() && d.lane() != device.lane()) continue;
        return QStringLiteral("Décalage impossible : la place est occupée par « ") + d.name +
               QStringLiteral(" ».");
    }
    // Reached when the place is refused but no single device was found to blame.
    return QStringLiteral("Décalage impossible : la place est occupée.");
}

void setNote(Rack& rack, const QUuid& id, const QString& text) {
    if (Device* d = find(rack, id)) d->note = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void setLabel(Rack& rack, const QUuid& id, std::optional<quint32> hex) {
    if (Device* d = find(rack, id)) d->labelHex = hex;
}

void setLane(Rack& rack, const QUuid& id, int lane) {
    if (Device* d = find(rack, id)) d->side = lane;
}

// Recomputes unit and hole from the absolute third, so an offset of 3 would carry into the next U.
// U5 with offset 2 gives 14, hence U 14 / 3 + 1 = 5 and hole 2; offset 0 gives 12, and the hole is
// cleared instead of stored as 0.
void setOffset(Rack& rack, const QUuid& id, int offset) {
    Device* d = find(rack, id);
    if (!d) return;
    const qint64 s = (qint64(d->u) - 1) * 3 + offset;
    d->u = int(s / 3 + 1);
    d->hole = s % 3 == 0 ? std::nullopt : std::optional<int>(int(s % 3));
}

void unplug(Rack& rack, const QUuid& cable) {
    rack.cables.removeIf([&](const Cable& c) { return c.id == cable; });
}

QList<Cable> cablesOf(const Rack& rack, const QUuid& device) {
    QList<Cable> out;
    for (const Cable& c : rack.cables)
        if (c.from.device == device || c.to.device == device) out.append(c);
    return out;
}

// Written from the given device's point of view: its own port first, then the device at the other
// end, whichever way the cable was stored.
QString cableText(const Rack& rack, const Cable& cable, const QUuid& device) {
    const bool fromHere = cable.from.device == device;
    const PortRef& near = fromHere ? cable.from : cable.to;
    const PortRef& far = fromHere ? cable.to : cable.from;
    const std::optional<Port> port = rack.port(near);
    const Device* other = rack.device(far.device);
    return (port ? port->name : QStringLiteral("?")) + QStringLiteral(" → ") +
           (other ? other->name : QStringLiteral("?"));
}

// Runs the update on a copy and compares the cable counts around it: 5 before and 3 after means 2
// were unplugged, which is reported along with the commit. Too little room gives a message without
// a commit, and an unknown device gives neither.
ReplaceOutcome tryReplace(const Rack& rack, const QUuid& device, const DeviceSpec& product) {
    const Device* d = rack.device(device);
    if (!d) return {};
    Rack copy = rack;
    const qsizetype before = cablesOf(copy, device).size();
    if (!copy.update(device, product, d->name))
        return {false, QStringLiteral("Pas la place pour ") + QString::number(product.units) +
                           QStringLiteral(" U à cet endroit.")};
    const qsizetype dropped = before - cablesOf(copy, device).size();
    if (dropped > 0)
        return {true, product.displayName() + QStringLiteral(" en place. ") + QString::number(dropped) +
                          QStringLiteral(" câble(s) débranché(s) : aucun port équivalent.")};
    return {true, std::nullopt};
}

} // namespace zr::Inspector
