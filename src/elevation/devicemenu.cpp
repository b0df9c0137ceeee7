/*
 * Builds a context menu whose three items go through one local helper, so each gets its icon and
 * its handler the same way; no command runs until an item is triggered.
 */
#include "elevation/devicemenu.h"

#include "elevation/icons.h"

#include <QMenu>

namespace zr {

QMenu* deviceMenu(const DeviceMenu& menu, const QUuid& id, QWidget* parent) {
    auto* m = new QMenu(parent);
    const QColor ink = m->palette().color(QPalette::WindowText);
    auto add = [&](const QString& text, const char* symbol, const QColor& colour,
                   const std::function<void(const QUuid&)>& command) {
        QAction* a = m->addAction(elevationIcon(QLatin1String(symbol), colour), text);
        // The command and the id are captured by value, because `menu` and `id` are references
        // that may be gone by the time an item is chosen. An empty command does nothing.
        QObject::connect(a, &QAction::triggered, m, [command, id] {
            if (command) command(id);
        });
        return a;
    };
    add(QStringLiteral("Dupliquer"), "plus.square.on.square", ink, menu.duplicate);
    add(QStringLiteral("Modifier les caractéristiques…"), "slider.horizontal.3", ink, menu.modify);
    m->addSeparator();
    QAction* remove = add(QStringLiteral("Supprimer"), "trash", Theme::red(), menu.remove);
    remove->setObjectName(QStringLiteral("destructive"));
    return m;
}

} // namespace zr
