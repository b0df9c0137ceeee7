/*
 * Keeps one row per model identifier and sends the row's model with addRequested. setModels()
 * updates the rows in place; m_items maps an identifier to its row and m_models to its model, and
 * both must hold the same keys. A row carries its identifier under kIdRole, which modelOf() looks
 * up and mimeData() drags out.
 */
#include "editor/cataloguelist.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QSet>
#include <QSignalBlocker>

namespace zr {

CatalogueList::CatalogueList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("catalogue"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (const auto spec = modelOf(item)) emit addRequested(*spec);
    });
}

QString CatalogueList::rowText(const DeviceSpec& spec) {
    return spec.displayName() + QStringLiteral(" · ") + QString::number(spec.units) + QStringLiteral(" U") +
           (spec.isHalf() ? QStringLiteral(", demi-largeur") : QString());
}

void CatalogueList::setModels(const QList<DeviceSpec>& models) {
    // Rows are taken out and put back below; listeners must not see those steps as changes of the
    // current row.
    const QSignalBlocker blocker(this);
    // The first model of each identifier wins, as a drop looks it up.
    QList<const DeviceSpec*> shown;
    QSet<QString> seen;
    for (const DeviceSpec& spec : models) {
        if (seen.contains(spec.id)) continue;
        seen.insert(spec.id);
        shown.append(&spec);
    }
    // Rows whose model is gone leave first, so that the positions compared below count kept rows
    // only. takeItem() gives up ownership, hence the delete.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        delete takeItem(row(it.value()));
        m_models.remove(it.key());
        it = m_items.erase(it);
    }
    // Rows before i are already final. With rows A, B, C and models C, A: B is gone, C moves from
    // 1 to 0, and A, now at 1, stays.
    for (int i = 0; i < shown.size(); ++i) {
        const DeviceSpec& spec = *shown[i];
        QListWidgetItem* item = m_items.value(spec.id);
        if (!item) {
            item = new QListWidgetItem;
            item->setData(kIdRole, spec.id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            insertItem(i, item);
            m_items.insert(spec.id, item);
        } else if (row(item) != i) {
            // Taking a row out makes another one current, so this is read before the move.
            const bool current = currentItem() == item;
            takeItem(row(item));
            insertItem(i, item);
            if (current) setCurrentItem(item);
        }
        const QString text = rowText(spec);
        if (item->text() != text) item->setText(text);
        item->setToolTip(spec.id);
        m_models.insert(spec.id, spec);
    }
}

std::optional<DeviceSpec> CatalogueList::modelOf(const QListWidgetItem* item) const {
    if (!item) return std::nullopt;
    const auto it = m_models.constFind(item->data(kIdRole).toString());
    if (it == m_models.constEnd()) return std::nullopt;
    return *it;
}

QStringList CatalogueList::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

QMimeData* CatalogueList::mimeData(const QList<QListWidgetItem*>& items) const {
    // A null result makes the view start no drag.
    if (items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setText(items.first()->data(kIdRole).toString());
    return data;
}

void CatalogueList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const auto spec = modelOf(currentItem())) {
            emit addRequested(*spec);
            event->accept();
            return;
        }
    }
    // Return with no model under the current row also ends here.
    QListWidget::keyPressEvent(event);
}

} // namespace zr
