/*
 * Drives Diagram::dropTarget with points worked out from a finished layout and turns each answer
 * into a verdict line. The rack handed in is never changed: the cases with taken inputs and with a
 * real connection work on copies. The port found by dropping on the box is used again by the last
 * step, which connects the source to it.
 */
#include "selftest/drops.h"

#include "cabling/linkdiagram.h"
#include "selftest/harness.h"

namespace zr::SelfTest {

void dropChecks(const Rack& rack, const LinkLayout& layout, const PortRef& source, const PortRef& monitor,
                const DeviceSpec& monitorModel) {
    const auto dot = layout.ports.constFind(monitor);
    if (dot != layout.ports.constEnd()) {
        // Dropped 20 to the right of the dot, so a drop beside the port must choose it too.
        const Diagram::Drop drop = Diagram::dropTarget(rack, layout, *dot + QPointF(20, 0), source);
        check(drop.ref == monitor, QStringLiteral("synoptique : lâcher sur un port le choisit"));
    }

    // The middle of the monitor's box, just under its top edge: on the box, not on a port row.
    const QRectF box = layout.frames.value(monitor.device);
    const QPointF onBox(box.center().x(), box.top() + 4);
    const Diagram::Drop onDevice = Diagram::dropTarget(rack, layout, onBox, source);
    bool free = false;
    if (onDevice.ref) {
        const std::optional<Port> port = rack.port(*onDevice.ref);
        // An output or a port of another signal does not count, nor does a reference the rack
        // cannot resolve.
        free = port && port->direction != PortDirection::output && port->signal == Signal::hdmi;
    }
    check(free, QStringLiteral("synoptique : lâcher sur un appareil prend un port libre compatible"));

    // Missing everything is not the same as finding no input: neither a port nor a message is
    // expected.
    const Diagram::Drop nowhere = Diagram::dropTarget(rack, layout, QPointF(-50, -50), source);
    check(!nowhere.ref && !nowhere.error, QStringLiteral("synoptique : lâcher dans le vide ne fait rien"));

    // Every hdmi input of the monitor taken by a wire from an invented port of the source.
    Rack saturated = rack;
    for (const Port& p : monitorModel.allPorts()) {
        if (p.signal != Signal::hdmi || !p.canReceive()) continue;
        Cable cable;
        // The "x." prefix gives each wire a source end of its own, so no two share one.
        cable.from = PortRef{source.device, QStringLiteral("x.") + p.id};
        cable.to = PortRef{monitor.device, p.id};
        saturated.cables << cable;
    }
    const Diagram::Drop full = Diagram::dropTarget(saturated, layout, onBox, source);
    check(!full.ref && full.error.has_value(), QStringLiteral("synoptique : aucune entrée libre → message"));

    if (onDevice.ref) {
        Rack wired = rack;
        const std::optional<QString> refusal = wired.connect(source, *onDevice.ref);
        // The count of one supposes that the rack came in without cables.
        check(!refusal && wired.cables.size() == 1 && wired.cables.first().from == source,
              QStringLiteral("synoptique : la liaison tracée relie sortie → entrée"));
    }
}

} // namespace zr::SelfTest
