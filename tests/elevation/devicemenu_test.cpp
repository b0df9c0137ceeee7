/*
 * Builds a device's context menu from three callbacks, triggers its actions directly and checks
 * which callbacks ran and with which id.
 */
#include "elevation/devicemenu.h"

#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

using namespace zr;

TEST(DeviceMenu, EachItemCallsItsCommandWithTheDevice) {
    const QUuid id = QUuid::createUuid();
    QStringList calls;
    // Each callback logs its name, with a question mark added if the id is a different one, so a
    // single list comparison checks order and ids.
    DeviceMenu commands{[&](const QUuid& d) { calls << "dupliquer" + QString(d == id ? "" : "?"); },
                        [&](const QUuid& d) { calls << "modifier" + QString(d == id ? "" : "?"); },
                        [&](const QUuid& d) { calls << "supprimer" + QString(d == id ? "" : "?"); }};
    std::unique_ptr<QMenu> menu(deviceMenu(commands, id, nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[1]->text(), QString::fromUtf8("Modifier les caractéristiques…"));
    for (int i : {0, 1, 3})
        actions[i]->trigger();
    EXPECT_EQ(calls, (QStringList{"dupliquer", "modifier", "supprimer"}));

    // A command the window did not give does nothing.
    std::unique_ptr<QMenu> partial(deviceMenu(DeviceMenu{}, id, nullptr));
    // A default DeviceMenu has no callbacks set, so the item must check before it calls.
    partial->actions()[0]->trigger();
}
