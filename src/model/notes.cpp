/*
 * Builds the two preset annotations and filters a rack's annotations by face, keeping their stored
 * order because that is the stacking order.
 */
#include "model/model.h"

namespace zr {

RackNote RackNote::postit(bool rear) {
    RackNote n;
    n.kind = Kind::postit;
    n.rear = rear;
    n.text = QStringLiteral("Attention");
    n.hex = 0xFFD60A;
    n.x = 0.5;
    n.y = 0.45;
    n.x2 = 0.7;
    n.y2 = 0.5;
    return n;
}

RackNote RackNote::arrow(bool rear) {
    RackNote n;
    n.kind = Kind::arrow;
    n.rear = rear;
    // Clears the default "Note" text that every new RackNote starts with.
    n.text = QString();
    n.hex = 0xFF453A;
    n.x = 0.35;
    n.y = 0.3;
    n.x2 = 0.55;
    n.y2 = 0.4;
    return n;
}

QList<RackNote> Rack::notesRear(bool rear) const {
    QList<RackNote> out;
    if (!annotations) return out;
    for (const RackNote& n : *annotations)
        if (n.rear == rear) out.append(n);
    return out;
}

} // namespace zr
