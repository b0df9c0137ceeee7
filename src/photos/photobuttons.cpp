/*
 * Fills a menu with photo actions whose handlers run later, when the user picks one. They
 * therefore hold copies of the model and side, and reach the store through a guarded pointer that
 * turns null once the store is gone.
 */
#include "photos/photobuttons.h"

#include "photos/photoeditor.h"

#include <QMenu>
#include <QPointer>

namespace zr {

void PhotoButtons::fill(QMenu& menu, const DeviceSpec& spec, PhotoStore& store, Opener openEditor) {
    using Side = PhotoStore::Side;
    // The store is process-wide (or a test's own) and outlives the menu; a guard all the same.
    const QPointer<PhotoStore> bank(&store);
    const auto edit = [spec, openEditor, bank](Side side) {
        if (openEditor)
            openEditor(spec, side);
        else if (bank)
            PhotoEditorWindow::open(spec, side, *bank);
    };
    // The menu is the context object, so these connections end with it.
    QObject::connect(menu.addAction(QStringLiteral("Éditer la photo…")), &QAction::triggered, &menu,
                     [edit] { edit(Side::front); });
    QObject::connect(menu.addAction(QStringLiteral("Éditer la photo arrière…")), &QAction::triggered, &menu,
                     [edit] { edit(Side::rear); });
    menu.addSeparator();
    for (const Side side : {Side::front, Side::rear}) {
        QAction* choose = menu.addAction(side == Side::front ? QStringLiteral("Photo de façade…")
                                                             : QStringLiteral("Photo arrière…"));
        QObject::connect(choose, &QAction::triggered, &menu, [bank, spec, side] {
            if (bank) bank->choose(spec, side);
        });
    }
    for (const Side side : {Side::front, Side::rear}) {
        // Checked while the menu is being filled: a photo added or removed afterwards does not
        // change the items until the next filling.
        if (store.image(spec, side).isNull()) continue;
        QAction* remove = menu.addAction(side == Side::front ? QStringLiteral("Retirer la photo de façade")
                                                             : QStringLiteral("Retirer la photo arrière"));
        QObject::connect(remove, &QAction::triggered, &menu, [bank, spec, side] {
            if (bank) bank->remove(spec, side);
        });
    }
}

} // namespace zr
