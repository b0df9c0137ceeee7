#pragma once

// The "Groupes" section of the rack tab: the rack's device groups with their colour, name and
// number of members; adds, recolours, renames and deletes groups through the edit callback.

#include "model/model.h"
#include "app/rackedit.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FoldStates;

class GroupRow : public QWidget {
    Q_OBJECT
public:
    explicit GroupRow(QWidget* parent = nullptr);
    QToolButton* colorMenu() const { return m_menu; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* members() const { return m_members; }
    QToolButton* removeButton() const { return m_remove; }
    quint32 hex() const { return m_hex; }
    void display(const DeviceGroup& group, qsizetype members);

private:
    QToolButton* m_menu;
    QWidget* m_swatch;
    QLineEdit* m_name;
    QLabel* m_members;
    QToolButton* m_remove;
    quint32 m_hex = 0;
};

class GroupsPanel : public QWidget {
    Q_OBJECT
public:
    GroupsPanel(const Rack& rack, RackEdit edit, QWidget* parent = nullptr, FoldStates* folds = nullptr);

    // Shows another state of the rack; rows are kept by group, a name being typed keeps its focus.
    void setRack(const Rack& rack);

    // Applies a change to the rack's group with this one's identifier, under "Groupe".
    void change(const DeviceGroup& group, std::function<void(DeviceGroup&)> mutation);

    FoldPanel* section() const { return m_section; }
    QPushButton* addButton() const { return m_add; }
    // The rows in the rack's order.
    QList<GroupRow*> rows() const;
    GroupRow* row(const QUuid& id) const { return m_rows.value(id); }

    static QColor tint();

private:
    RackEdit m_edit;
    FoldPanel* m_section;
    QPushButton* m_add;
    QVBoxLayout* m_list;
    QHash<QUuid, GroupRow*> m_rows;
    QList<QUuid> m_order;
};

} // namespace zr
