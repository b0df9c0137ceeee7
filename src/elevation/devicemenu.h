#pragma once

// The context menu of a device in the elevations and the side section: duplicate, edit its
// characteristics, delete. The window that shows the views supplies the commands; without them
// there is no menu.

#include <QUuid>
#include <functional>

class QMenu;
class QWidget;

namespace zr {

struct DeviceMenu {
    std::function<void(const QUuid&)> duplicate;
    std::function<void(const QUuid&)> modify;
    std::function<void(const QUuid&)> remove; // "Supprimer"
};

// The menu for device `id`, owned by `parent`; each item calls its command with the id.
QMenu* deviceMenu(const DeviceMenu& menu, const QUuid& id, QWidget* parent);

} // namespace zr
