/*
 * Shows the heat given off by the bays: the total, the air flow for it, and a bar for each bay.
 * setRack() ignores an equal rack, and rebuild() ignores one whose figures and naming match
 * m_shown; otherwise the body is emptied and its widgets are built anew. The lists of labels and
 * bars are refilled in the same pass.
 */
#include "power/thermalpanel.h"

#include "app/foldpanel.h"
#include "power/heat.h"
#include "power/panelparts.h"
#include "power/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace zr {

// The order of the tests matters. At kVentedBayWatts or more a bay is red even when vented; below
// that, a vented bay is green and never reaches the hot and warm limits, which apply only to bays
// without ventilation.
QColor ThermalPanel::colour(const BayHeat& heat) {
    const double w = heat.watts;
    if (w >= kVentedBayWatts) return Theme::red();
    if (heat.vented) return panel::green();
    if (w >= kHotBayWatts) return Theme::red();
    if (w >= kWarmBayWatts) return Theme::orange();
    return panel::green();
}

ThermalPanel::ThermalPanel(const Rack& rack, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_rack(rack) {
    setObjectName(QStringLiteral("thermalPanel"));
    const panel::Section section = panel::addSection(this, QStringLiteral("Chaleur et ventilation"),
                                                     QStringLiteral("thermometer.medium"), Theme::orange(),
                                                     QStringLiteral("thermal"), folds);
    m_section = section.fold;
    m_body = section.body;
    rebuild();
}

// The constructor has already built the panel once, so an equal rack needs no work.
void ThermalPanel::setRack(const Rack& rack) {
    if (m_built && rack == m_rack) return;
    m_rack = rack;
    rebuild();
}

void ThermalPanel::rebuild() {
    const QList<BayHeat> bays = bayHeat(m_rack);
    // The flag is kept beside the figures because it changes the wording: going from one bay to
    // two turns "Rack" into "Baie 1" even if the heat of that bay is the same.
    std::pair<QList<BayHeat>, bool> shown{bays, m_rack.bays < 2};
    if (m_built && m_shown == shown) return;
    m_shown = std::move(shown);
    m_built = true;
    panel::clear(m_body);
    // The pointers from the previous build are dropped along with its widgets. m_empty stays null
    // unless the message is created below.
    m_values.clear();
    m_names.clear();
    m_bars.clear();
    m_empty = nullptr;
    QWidget* body = m_section->content();

    double total = 0;
    double most = bays.isEmpty() ? 1 : 0;
    for (const BayHeat& h : bays) {
        total += h.watts;
        most = std::max(most, h.watts);
    }
    // The scale is at least 1 W, which keeps the division for the bars away from zero: a lone bay
    // of 0.4 W fills 0.4 of its bar.
    most = std::max(most, 1.0);
    // Written as a negation so that a total that is not a number also ends here. The value, name
    // and bar lists then stay empty.
    if (!(total > 0)) {
        m_empty = panel::label(QStringLiteral("Aucune puissance renseignée."), TextStyle::callout,
                               Theme::secondaryText(), false, body);
        m_body->addWidget(m_empty);
        return;
    }
    // valueRow() hands back the label of the figure through this pointer, which is reused for the
    // second row. m_values therefore holds the heat first and the air flow second.
    QLabel* value = nullptr;
    m_body->addWidget(panel::valueRow(QStringLiteral("Chaleur dégagée"),
                                      power::wholeText(total) + QStringLiteral(" W · ") +
                                          QString::number(btuPerHour(total)) + QStringLiteral(" BTU/h"),
                                      TextStyle::callout, body, &value));
    m_values << value;
    m_body->addWidget(panel::valueRow(QStringLiteral("Air à brasser (10 K)"),
                                      QString::number(airFlow(total)) + QStringLiteral(" m³/h"),
                                      TextStyle::callout, body, &value));
    m_values << value;
    for (const BayHeat& h : bays) {
        auto* block = new QWidget(body);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        // Bays are numbered from 0 in the data and from 1 on screen.
        QLabel* name =
            panel::label(m_rack.bays < 2 ? QStringLiteral("Rack") : QStringLiteral("Baie %1").arg(h.bay + 1),
                         TextStyle::callout, QColor(), false, block);
        m_names << name;
        line->addWidget(name);
        if (h.vented) {
            line->addWidget(panel::symbol(QStringLiteral("fan"), panel::green(), 12, block));
            QLabel* vented =
                panel::label(QStringLiteral("ventilée"), TextStyle::caption, panel::green(), false, block);
            vented->setObjectName(QStringLiteral("vented"));
            line->addWidget(vented);
        }
        line->addStretch(1);
        line->addWidget(panel::label(power::wholeText(h.watts) + QStringLiteral(" W"), TextStyle::callout,
                                     QColor(), false, block));
        column->addLayout(line);
        auto* bar = new panel::LoadBar(5, false, block);
        // The length is relative to the hottest bay, the colour to fixed limits: with 300 W and
        // 600 W the bars are at 0.5 and 1, so a full bar can still be green.
        bar->setLoad(h.watts / most, colour(h), 3, 0.85);
        m_bars << bar;
        column->addWidget(bar);
        m_body->addWidget(block);
    }
    QLabel* note =
        panel::label(QStringLiteral("Estimation : toute la puissance consommée devient de la chaleur. Pour "
                                    "10 K d'écart entre l'air entrant et sortant, comptez environ 0,3 m³/h "
                                    "par watt."),
                     TextStyle::caption, Theme::secondaryText(), false, body);
    note->setWordWrap(true);
    m_body->addWidget(note);
}

} // namespace zr
