#pragma once

// "Électricité": the mains circuits of the current rack with their load, their name and rating,
// the automatic balancing, the warnings, and each consumer with the source of its power figure and
// the circuit it is plugged into. The panel is updated in place after every change, so that the
// field being typed in keeps its text, cursor and focus.

#include "app/rackedit.h"
#include "model/model.h"

#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class FoldStates;
namespace panel {
class ClickRow;
class LoadBar;
} // namespace panel

class PowerPanel : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(const QUuid&)>;
    PowerPanel(const Rack& rack, RackEdit edit, Select onSelect, QWidget* parent = nullptr, FoldStates* folds = nullptr);
    void setRack(const Rack& rack);

    struct Block {
        QWidget* widget = nullptr;
        QUuid id;
        QLineEdit* name = nullptr;
        QComboBox* rating = nullptr;
        QToolButton* remove = nullptr;
        panel::LoadBar* bar = nullptr;
        QLabel* line = nullptr;
    };
    struct Consumer {
        QWidget* widget = nullptr;
        QUuid id;
        QLabel* mark = nullptr;
        panel::ClickRow* names = nullptr;
        QLabel* name = nullptr;
        QLabel* watts = nullptr;
        QComboBox* circuit = nullptr;
    };

    FoldPanel* section() const { return m_section; }
    QLabel* emptyLabel() const { return m_empty; }
    const std::vector<Block>& blocks() const { return m_blocks; }
    const std::vector<Consumer>& consumers() const { return m_consumers; }
    QPushButton* distributeButton() const { return m_distribute; }
    QPushButton* addButton() const { return m_add; }
    // The three warnings (shown or hidden) in order.
    QList<QLabel*> warnings() const { return m_warnings; }

    // The consumers listed, the largest first; the others are counted below the list.
    static constexpr qsizetype kMaxConsumerRows = 300;
    // "… et 12 autres appareils" under the list when some are not listed; hidden otherwise.
    QLabel* moreConsumers() const { return m_moreConsumers; }

    // "2000 W · 8,7 A sur 16 A", with " — SURCHARGE" or " — plus de marge".
    static QString loadLine(double watts, double amps, double ratio);

private:
    void refresh();
    void updateBlock(Block& block, const Circuit& circuit);
    void updateConsumer(Consumer& row, const Device& device, const QList<Circuit>& circuits);
    void refreshConsumers(const std::vector<const Device*>& consumers, const QList<Circuit>& circuits);
    // Puts the rows of the layout in the order of m_consumers.
    void placeRows();
    Block makeBlock();
    Consumer makeConsumer();
    void changeCircuit(const QUuid& id, const std::function<void(Circuit&)>& change);

    Rack m_rack;
    bool m_built = false;
    RackEdit m_edit;
    Select m_onSelect;
    FoldPanel* m_section;
    QLabel* m_empty;
    QWidget* m_content;
    QVBoxLayout* m_blockList;
    QVBoxLayout* m_consumerList;
    QLabel* m_moreConsumers;
    QPushButton* m_distribute;
    QPushButton* m_add;
    QList<QLabel*> m_warnings;
    QList<QWidget*> m_warningRows;
    std::vector<Block> m_blocks;
    std::vector<Consumer> m_consumers;
};

} // namespace zr
