#include "photos/photobuttons.h"

#include <QMenu>
#include <QMessageBox>
#include <QPointer>

namespace zr {

QString PhotoButtons::editorLaterMessage() {
    return QStringLiteral("L'éditeur de photos arrivera dans une prochaine version de Zelvar - Rack.");
}

void PhotoButtons::tellEditorLater(QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Éditeur de photos"),
                                editorLaterMessage(), QMessageBox::Ok, parent ? parent->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("photoEditorLater"));
    box->open();
}

void PhotoButtons::fill(QMenu& menu, const DeviceSpec& spec, PhotoStore& store, Opener openEditor) {
    using Side = PhotoStore::Side;
    // The store is process-wide (or a test's own) and outlives the menu; a guard all the same.
    const QPointer<PhotoStore> bank(&store);
    const QPointer<QWidget> owner(menu.parentWidget());
    const auto edit = [spec, openEditor, owner](Side side) {
        if (openEditor)
            openEditor(spec, side);
        else
            tellEditorLater(owner);
    };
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
        if (store.image(spec, side).isNull()) continue;
        QAction* remove = menu.addAction(side == Side::front ? QStringLiteral("Retirer la photo de façade")
                                                             : QStringLiteral("Retirer la photo arrière"));
        QObject::connect(remove, &QAction::triggered, &menu, [bank, spec, side] {
            if (bank) bank->remove(spec, side);
        });
    }
}

} // namespace zr
