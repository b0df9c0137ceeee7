/*
 * Shows how many front units are empty, how many blanking panels of each height close them, and a
 * checkbox that puts the panels on the preparation sheet. The checkbox does not change the panel's
 * own copy of the rack: it passes a change to the edit callback, and the panel takes on a new
 * state through setRack. The rows are made afresh only when the figures differ, so widget pointers
 * obtained from the accessors hold only until such a rebuild.
 */
#include "power/blankspanel.h"

#include "app/foldpanel.h"
#include "power/blanks.h"
#include "power/panelparts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zr {

BlanksPanel::BlanksPanel(const Rack& rack, RackEdit edit, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_rack(rack), m_edit(std::move(edit)) {
    setObjectName(QStringLiteral("blanksPanel"));
    const panel::Section section =
        panel::addSection(this, QStringLiteral("Cache-vides"), QStringLiteral("rectangle.dashed"),
                          panel::sectionTint(), QStringLiteral("blanks"), folds, 6);
    m_section = section.fold;
    m_body = section.body;
    rebuild();
}

void BlanksPanel::setRack(const Rack& rack) {
    if (m_built && rack == m_rack) return;
    // Only the toggle's state changed: keep the widgets (and the keyboard focus on the toggle).
    Rack withoutFlag = rack;
    // Giving the new rack the old flag makes the comparison below blind to that one field, so
    // equality means nothing else changed.
    withoutFlag.blanks = m_rack.blanks;
    const bool onlyFlag = m_built && m_toggle && withoutFlag == m_rack;
    m_rack = rack;
    if (onlyFlag) {
        // Without the blocker, setChecked would emit toggled and send the edit callback a change
        // that the rack already contains.
        const QSignalBlocker block(m_toggle);
        m_toggle->setChecked(m_rack.blanks.value_or(false));
        return;
    }
    rebuild();
}

void BlanksPanel::rebuild() {
    Shown shown;
    // When nothing is empty, units and lines keep their defaults, so two racks without gaps
    // compare equal here.
    shown.empty = emptyRuns(m_rack).isEmpty();
    if (!shown.empty) {
        shown.units = emptyUnits(m_rack);
        shown.lines = blankPanels(m_rack);
    }
    shown.toggled = m_rack.blanks.value_or(false);
    if (m_built && m_shown) {
        // The recorded tick is overwritten before comparing, so only the figures decide whether
        // the widgets stay. It may be out of date anyway, as the short path in setRack does not
        // update m_shown; the checkbox itself is asked for its state below.
        Shown before = *m_shown;
        before.toggled = shown.toggled;
        if (before == shown) {
            m_shown = shown;
            if (m_toggle && m_toggle->isChecked() != shown.toggled) {
                const QSignalBlocker block(m_toggle);
                m_toggle->setChecked(shown.toggled);
            }
            return;
        }
    }
    m_shown = shown;
    m_built = true;
    panel::clear(m_body);
    m_rows.clear();
    // The pointers are reset with the rows they belong to. m_toggle stays null when no front unit
    // is empty, which is why setRack and the shortcut above test it.
    m_toggle = nullptr;
    m_total = nullptr;
    m_none = nullptr;
    QWidget* body = m_section->content();
    if (emptyRuns(m_rack).isEmpty()) {
        auto* row = new QWidget(body);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(panel::symbol(QStringLiteral("checkmark.circle.fill"), panel::green(), 14, row));
        m_none = panel::label(QStringLiteral("Aucun U vide en façade"), TextStyle::callout, panel::green(),
                              false, row);
        h->addWidget(m_none, 1);
        m_body->addWidget(row);
        return;
    }
    m_body->addWidget(panel::valueRow(QStringLiteral("U vides en façade"),
                                      QString::number(emptyUnits(m_rack)) + QStringLiteral(" U"),
                                      TextStyle::callout, body, &m_total));
    // Runs of 2, 2 and 5 units give a total of 9 U and two rows, "Cache-vide 2 U" with "× 2" and
    // "Cache-vide 5 U" with "× 1".
    for (const BlankPanelLine& line : blankPanels(m_rack)) {
        auto* row = new QWidget(body);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        QLabel* name = panel::label(QStringLiteral("Cache-vide %1 U").arg(line.height), TextStyle::callout,
                                    QColor(), false, row);
        QLabel* count =
            panel::label(QStringLiteral("× %1").arg(line.count), TextStyle::callout, QColor(), false, row);
        h->addWidget(name);
        h->addStretch(1);
        h->addWidget(count);
        m_rows.append(qMakePair(name, count));
        m_body->addWidget(row);
    }
    // The box's text wraps within the column rather than widen it; a click on the text ticks the
    // box too.
    const QString toggleText = QStringLiteral("Prévoir les cache-vides dans la fiche de préparation");
    auto* toggleRow = new panel::ClickRow(body);
    toggleRow->setObjectName(QStringLiteral("blanksToggleRow"));
    toggleRow->setCursor(Qt::ArrowCursor);
    auto* toggleLine = new QHBoxLayout(toggleRow);
    toggleLine->setContentsMargins(0, 0, 0, 0);
    toggleLine->setSpacing(6);
    m_toggle = new QCheckBox(toggleRow);
    m_toggle->setObjectName(QStringLiteral("blanksToggle"));
    m_toggle->setAccessibleName(toggleText);
    // Set before the signal is connected, so that building the row does not count as an edit.
    m_toggle->setChecked(m_rack.blanks.value_or(false));
    QLabel* toggleLabel = panel::label(toggleText, TextStyle::callout, QColor(), false, toggleRow);
    toggleLabel->setObjectName(QStringLiteral("blanksToggleText"));
    toggleLabel->setWordWrap(true);
    toggleLine->addWidget(m_toggle, 0, Qt::AlignTop);
    toggleLine->addWidget(toggleLabel, 1);
    // A click, unlike a plain redraw, flips the box and emits toggled, so the text and the box
    // take the same path to the edit. The captured checkbox is a child of the row that holds this
    // function.
    toggleRow->onClick = [toggle = m_toggle] { toggle->click(); };
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_edit) return;
        // The change captures only the new value, neither the panel nor its widgets, so it does
        // not depend on them if the edit leads to a rebuild. An absent flag reads as off through
        // value_or(false).
        m_edit(QStringLiteral("Cache-vides"), [on](Rack& rack) {
            if (on)
                rack.blanks = true;
            else
                rack.blanks.reset(); // never stored as false
        });
    });
    m_body->addWidget(toggleRow);
    QLabel* note =
        panel::label(QStringLiteral("Ils limitent la recirculation de l'air chaud devant le rack."),
                     TextStyle::caption, Theme::secondaryText(), false, body);
    note->setWordWrap(true);
    m_body->addWidget(note);
}

} // namespace zr
