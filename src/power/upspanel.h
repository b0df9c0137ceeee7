#pragma once

// "Onduleurs": for each UPS of the current rack, its rating, its load with a bar and the
// estimated autonomy. No section at all without a UPS.

#include "model/model.h"
#include "power/ups.h"

#include <optional>

#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FoldStates;
namespace panel {
class LoadBar;
}

class UPSPanel : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(const QUuid&)>;
    UPSPanel(const Rack& rack, Select onSelect, QWidget* parent = nullptr, FoldStates* folds = nullptr);
    void setRack(const Rack& rack);

    FoldPanel* section() const { return m_section; }
    QList<QWidget*> nameRows() const { return m_nameRows; }
    QList<panel::LoadBar*> bars() const { return m_bars; }
    QList<QLabel*> loadLines() const { return m_loads; }
    QList<QLabel*> autonomies() const { return m_autonomies; }

private:
    void rebuild();

    Rack m_rack;
    bool m_built = false;
    // What the panel shows, to leave it alone when a change of the rack does not touch it.
    std::optional<QList<UPSStatus>> m_shown;
    Select m_onSelect;
    FoldPanel* m_section;
    QVBoxLayout* m_body;
    QList<QWidget*> m_nameRows;
    QList<panel::LoadBar*> m_bars;
    QList<QLabel*> m_loads;
    QList<QLabel*> m_autonomies;
};

} // namespace zr
