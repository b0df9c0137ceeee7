#pragma once

// "Cache-vides": the empty front units of the current rack, the blanking panels that close them,
// and whether they go into the preparation checklist.

#include "app/rackedit.h"
#include "model/model.h"
#include "power/blanks.h"

#include <optional>

#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FoldStates;

class BlanksPanel : public QWidget {
    Q_OBJECT
public:
    BlanksPanel(const Rack& rack, RackEdit edit, QWidget* parent = nullptr, FoldStates* folds = nullptr);
    void setRack(const Rack& rack);

    FoldPanel* section() const { return m_section; }
    QCheckBox* toggle() const { return m_toggle; }
    QLabel* totalLabel() const { return m_total; }
    // "Cache-vide n U" and "× count", one pair per height.
    QList<QPair<QLabel*, QLabel*>> panelRows() const { return m_rows; }
    QLabel* emptyLabel() const { return m_none; }

private:
    void rebuild();

    Rack m_rack;
    bool m_built = false;
    // What the panel shows, to leave it alone when a change of the rack does not touch it.
    struct Shown {
        bool empty = true;
        qint64 units = 0;
        QList<BlankPanelLine> lines;
        bool toggled = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> m_shown;
    RackEdit m_edit;
    FoldPanel* m_section;
    QVBoxLayout* m_body;
    QCheckBox* m_toggle = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_none = nullptr;
    QList<QPair<QLabel*, QLabel*>> m_rows;
};

} // namespace zr
