#pragma once

// "Chaleur et ventilation": the heat of the current rack in watts and BTU/h, the air to move for a
// rise of 10 K, and each bay's power with a bar coloured by the heat thresholds.

#include "model/model.h"
#include "power/heat.h"

#include <optional>
#include <utility>

#include <QColor>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FoldStates;
namespace panel {
class LoadBar;
}
struct BayHeat;

class ThermalPanel : public QWidget {
    Q_OBJECT
public:
    explicit ThermalPanel(const Rack& rack, QWidget* parent = nullptr, FoldStates* folds = nullptr);
    void setRack(const Rack& rack);

    // The colour of a bay's bar: red from 2500 W, and from 1500 W unless vented; orange from
    // 800 W unless vented; green otherwise.
    static QColor colour(const BayHeat& heat);

    FoldPanel* section() const { return m_section; }
    QList<QLabel*> values() const { return m_values; }
    QList<panel::LoadBar*> bars() const { return m_bars; }
    QList<QLabel*> bayNames() const { return m_names; }
    QLabel* emptyLabel() const { return m_empty; }

private:
    void rebuild();

    Rack m_rack;
    bool m_built = false;
    // What the panel shows, to leave it alone when a change of the rack does not touch it.
    std::optional<std::pair<QList<BayHeat>, bool>> m_shown;
    FoldPanel* m_section;
    QVBoxLayout* m_body;
    QLabel* m_empty = nullptr;
    QList<QLabel*> m_values;
    QList<QLabel*> m_names;
    QList<panel::LoadBar*> m_bars;
};

} // namespace zr
