#pragma once

// The "Câbles" tab: every cable of the current rack as one editable row, with its link problems.
// Rows are built and refreshed as they come into view, so that a rack of a thousand cables shows
// as quickly as a small one.

#include "app/rackedit.h"
#include "model/model.h"

#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zr {

class CableRow;
class RowList;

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

    // Where a row's cable is: its number in the list and its place in the rack's cables.
    struct Shown {
        int index;
        int cable;
    };

    RackEdit m_edit;
    QIcon m_unplugIcon;
    // The rack shown, which the rows read as they come into view.
    Rack m_rack;
    bool m_hasRack = false;
    QList<Shown> m_shown;
    QLabel* m_empty = nullptr;
    QWidget* m_content = nullptr;
    RowList* m_list = nullptr;
    QLabel* m_summary = nullptr;
    QToolButton* m_formatMenu = nullptr;
    QPushButton* m_unplugAll = nullptr;
};

} // namespace zr
