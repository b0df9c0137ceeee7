#pragma once

// The library tab's plain list of models (the user's first, then the built-in catalogue), until the
// library panel takes its place. A model is dragged out as plain text holding its identifier; a
// double click or Return places it on the first free slot.

#include "model/model.h"

#include <QHash>
#include <QListWidget>

namespace zr {

class CatalogueList : public QListWidget {
    Q_OBJECT
public:
    explicit CatalogueList(QWidget* parent = nullptr);

    // Shows these models, keeping the rows of the models already shown (by identifier) and the
    // current row.
    void setModels(const QList<DeviceSpec>& models);
    // The row of a model, or nullptr.
    QListWidgetItem* itemFor(const QString& id) const { return m_items.value(id); }
    std::optional<DeviceSpec> modelOf(const QListWidgetItem* item) const;

    // The text a row shows: "Blackmagic ATEM 2 M/E · 2 U", with ", demi-largeur" for half width.
    static QString rowText(const DeviceSpec& spec);
    static constexpr int kIdRole = Qt::UserRole + 1;

signals:
    void addRequested(const zr::DeviceSpec& spec);

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QHash<QString, QListWidgetItem*> m_items;
    QHash<QString, DeviceSpec> m_models;
};

} // namespace zr
