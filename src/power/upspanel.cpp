/*
 * Shows one block per UPS of the rack: a clickable name with its VA, a load bar, and a line with
 * watts and autonomy. The constructor makes the section once, and rebuild() fills its body from
 * upsStatuses. setRack() leads back to rebuild() through two filters, an unchanged rack and then
 * unchanged statuses, so the widgets are replaced only when something they show may differ. The
 * widget lists always describe the latest build.
 */
#include "power/upspanel.h"

#include "app/foldpanel.h"
#include "model/numbers.h"
#include "power/panelparts.h"
#include "power/text.h"
#include "power/ups.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zr {

UPSPanel::UPSPanel(const Rack& rack, Select onSelect, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_rack(rack), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("upsPanel"));
    const panel::Section section =
        panel::addSection(this, QStringLiteral("Onduleurs"), QStringLiteral("battery.100.bolt"),
                          panel::sectionTint(), QStringLiteral("ups"), folds);
    m_section = section.fold;
    m_body = section.body;
    // Must come after m_section and m_body are set, since rebuild() uses both.
    rebuild();
}

void UPSPanel::setRack(const Rack& rack) {
    if (m_built && rack == m_rack) return;
    m_rack = rack;
    rebuild();
}

void UPSPanel::rebuild() {
    const QList<UPSStatus> statuses = upsStatuses(m_rack);
    // Statuses compare whole devices, loads included, so renaming a UPS rebuilds the panel while
    // moving a server that no UPS feeds does not.
    if (m_built && m_shown == statuses) return;
    // Stored before the early return below, so an empty result is remembered as well.
    m_shown = statuses;
    m_built = true;
    panel::clear(m_body);
    // These lists point to the widgets of the previous build, so they are emptied together with
    // the body, before any return.
    m_nameRows.clear();
    m_bars.clear();
    m_loads.clear();
    m_autonomies.clear();
    // No section at all without a UPS (a widget without a parent is never shown as a window).
    if (statuses.isEmpty()) {
        hide();
        return;
    }
    // Undoes the hide() of an earlier pass that found no UPS.
    if (isHidden() && parentWidget()) show();
    QWidget* body = m_section->content();
    for (const UPSStatus& s : statuses) {
        auto* block = new QWidget(body);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        auto* nameRow = new panel::ClickRow(block);
        nameRow->setObjectName(QStringLiteral("upsName"));
        auto* h = new QHBoxLayout(nameRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(panel::label(s.device.name, TextStyle::callout, QColor(), true, nameRow));
        h->addStretch(1);
        h->addWidget(panel::label(power::wholeText(s.va) + QStringLiteral(" VA"), TextStyle::caption,
                                  Theme::secondaryText(), false, nameRow));
        // Copied for the lambda: "s" refers to a list that is gone by the time of a click.
        const QUuid id = s.device.id;
        nameRow->onClick = [this, id] {
            if (m_onSelect) m_onSelect(id);
        };
        m_nameRows << nameRow;
        column->addWidget(nameRow);

        // A rating of 0 would divide by zero; it gives an empty green bar instead.
        const double r = s.ratedW > 0 ? s.loadW / s.ratedW : 0;
        // The limits 1 and 0.8 repeat those of upsFindings. Change them together, or the bar's
        // colour and the finding will disagree.
        const QColor colour = s.ratedW > 0 && r > 1     ? Theme::red()
                              : s.ratedW > 0 && r > 0.8 ? Theme::orange()
                                                        : panel::green();
        auto* bar = new panel::LoadBar(6, true, block);
        // The length stops at full while the colour uses the uncapped ratio: 1000 W on 975 W gives
        // 1.03, a full red bar.
        bar->setLoad(s.ratedW > 0 ? std::min(r, 1.0) : 0, colour);
        m_bars << bar;
        column->addWidget(bar);

        auto* line = new QHBoxLayout;
        QLabel* load = panel::label(power::wholeText(s.loadW) + QStringLiteral(" W sur ~") +
                                        power::wholeText(s.ratedW) + QStringLiteral(" W"),
                                    TextStyle::caption, QColor(), false, block);
        m_loads << load;
        line->addWidget(load);
        line->addStretch(1);
        QLabel* autonomy = nullptr;
        // minutes() is empty exactly when the load is not above 0, so a UPS whose devices all
        // declare 0 W also reads "aucune charge".
        if (s.loadW > 0 && s.minutes())
            autonomy = panel::label(QStringLiteral("≈ ") + QString::number(roundedInteger(*s.minutes())) +
                                        QStringLiteral(" min"),
                                    TextStyle::caption, QColor(), false, block);
        else
            autonomy = panel::label(QStringLiteral("aucune charge"), TextStyle::caption,
                                    Theme::secondaryText(), false, block);
        m_autonomies << autonomy;
        line->addWidget(autonomy);
        column->addLayout(line);
        m_body->addWidget(block);
    }
    // Added once after all the blocks, and only when there is at least one UPS.
    QLabel* note = panel::label(
        QStringLiteral("Puissance active et autonomie estimées à partir des VA : à confirmer sur la "
                       "courbe du constructeur."),
        TextStyle::caption, Theme::secondaryText(), false, body);
    note->setWordWrap(true);
    m_body->addWidget(note);
}

} // namespace zr
