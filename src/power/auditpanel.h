#pragma once

// "Contrôle avant départ": the findings of the pre-departure check of the current rack, errors
// and warnings listed, information folded away under "À savoir". A click on a finding that
// concerns a device selects it.

#include "model/model.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;
#include <QToolButton>
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FindingList;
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
    // The errors and warnings, then (folded away under "À savoir") the information.
    FindingList* list() const { return m_list; }
    FindingList* infoList() const { return m_infoList; }
    // None while the check has no information.
    QToolButton* infoToggle() const { return m_infoToggle->isHidden() ? nullptr : m_infoToggle; }
    QWidget* infoBox() const { return m_infoBox; }
    QLabel* emptyLabel() const { return m_empty; }

    // Each list shows at most this many findings, then a row "… et 12 autres constats".
    static constexpr qsizetype kMaxListed = 500;
    static QList<Finding> listed(QList<Finding> findings);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void buildParts();
    void paintSummaryMark();

    Rack m_rack;
    bool m_built = false;
    bool m_infoOpen = false;
    Select m_onSelect;
    FoldPanel* m_section;
    QVBoxLayout* m_body;
    QLabel* m_empty = nullptr;
    QWidget* m_summaryRow = nullptr;
    QLabel* m_summaryMark = nullptr;
    QString m_summarySymbol;
    QColor m_summaryColour;
    QLabel* m_summary = nullptr;
    FindingList* m_list = nullptr;
    QToolButton* m_infoToggle = nullptr;
    QWidget* m_infoBox = nullptr;
    FindingList* m_infoList = nullptr;
};

} // namespace zr
