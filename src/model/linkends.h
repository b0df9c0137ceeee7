#pragma once

// Pieces shared by the connection lookups and the link checks, so that a check resolves each end
// of a cable once. Not part of the library's public face.

#include "model/model.h"

#include <optional>

namespace zr::detail {

// The port with that identifier among spec.allPorts(), built without expanding the others.
std::optional<Port> portOf(const DeviceSpec& spec, const QString& id);

// One resolved end of a cable: its device, its port and the port's rate level.
struct LinkEnd {
    const Device* device = nullptr;
    Port port;
    std::optional<double> level;
};

// Both ends of a cable when its two devices and ports exist.
std::optional<std::pair<LinkEnd, LinkEnd>> linkEnds(const Rack& rack, const Cable& cable);

// The picture-format findings of a cable whose ends are resolved.
QList<LinkProblem> formatFindings(const Cable& cable, const LinkEnd& from, const LinkEnd& to,
                                  const QString& ends);

} // namespace zr::detail
