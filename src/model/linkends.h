#pragma once

// Pieces shared by the connection lookups and the link checks, so that a check resolves each end
// of a cable once. Not part of the library's public face.

#include "model/model.h"

#include <functional>
#include <optional>

namespace zr::detail {

// A port's name and rate as allPorts gives them.
QString portName(const PortGroup& group, int index);
std::optional<QString> portRate(const PortGroup& group, const DeviceSpec& spec);

// The port with that identifier among spec.allPorts(), built without expanding the others.
std::optional<Port> portOf(const DeviceSpec& spec, const QString& id);

// The group and the index within it of the port "group.index", in the canonical form allPorts
// writes; nothing for any other text.
std::optional<std::pair<const PortGroup*, int>> groupOf(const DeviceSpec& spec, const QString& id);

// One resolved end of a cable: its device, its port's group and index, and the port's rate level.
// The port's name is only built when a finding quotes it.
struct LinkEnd {
    const Device* device = nullptr;
    const PortGroup* group = nullptr;
    int index = 0;
    std::optional<double> level;

    Signal signal() const { return group->signal; }
    QString name() const;
};

// Both ends of a cable when its two devices and ports exist.
std::optional<std::pair<LinkEnd, LinkEnd>> linkEnds(const Rack& rack, const Cable& cable);

// The picture-format findings of a cable whose ends are resolved.
// `ends` names the two ends; it is called only when a finding is made.
QList<LinkProblem> formatFindings(const Cable& cable, const LinkEnd& from, const LinkEnd& to,
                                  const std::function<const QString&()>& ends);

} // namespace zr::detail
