#pragma once

// The "Câbles" tab: every cable of the current rack as one editable row, with its link problems.

#include "model/model.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

// A change of the current rack, under an undo title.
using RackEdit = std::function<void(const QString& title, std::function<void(Rack&)>)>;

class CableRow;

class CablesView : public QWidget {
    Q_OBJECT
public:
    CablesView(const Rack& rack, RackEdit edit, QWidget* parent = nullptr);
    ~CablesView() override;

    // Shows a new value of the rack, updating the rows in place (a field being typed in keeps
    // its focus and its text).
    void setRack(const Rack& rack);

    // The row of a cable, by identifier; null when the rack has no such cable.
    QWidget* rowOf(const QUuid& cable) const;
    QString summary() const;

private:
    friend class CableRow;
    void chooseFormat(const std::optional<QString>& format);
    void changeCable(const QUuid& cable, std::function<void(Cable&)> change);

    RackEdit m_edit;
    QLabel* m_empty = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_summary = nullptr;
    QToolButton* m_formatMenu = nullptr;
    QPushButton* m_unplugAll = nullptr;
    QHash<QUuid, CableRow*> m_byId;
};

} // namespace zr
