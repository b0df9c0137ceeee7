#pragma once

// "Contrôle avant départ": the findings of the pre-departure check of the current rack, errors
// and warnings listed, information folded away under "À savoir". A click on a finding that
// concerns a device selects it.

#include "model/model.h"

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FoldStates;

class AuditPanel : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(const QUuid&)>;
    AuditPanel(const Rack& rack, Select onSelect, QWidget* parent = nullptr, FoldStates* folds = nullptr);

    // Shows another rack (nothing is rebuilt when it is the same).
    void setRack(const Rack& rack);

    FoldPanel* section() const { return m_section; }
    QLabel* summary() const { return m_summary; }
    // The rows of errors and warnings, then those of information, in order.
    QList<QWidget*> rows() const { return m_rows; }
    QToolButton* infoToggle() const { return m_infoToggle; }
    QWidget* infoBox() const { return m_infoBox; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild();
    QWidget* row(const Finding& finding, QWidget* parent);

    Rack m_rack;
    bool m_built = false;
    bool m_infoOpen = false;
    Select m_onSelect;
    FoldPanel* m_section;
    QVBoxLayout* m_body;
    QLabel* m_summary = nullptr;
    QLabel* m_empty = nullptr;
    QToolButton* m_infoToggle = nullptr;
    QWidget* m_infoBox = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace zr
