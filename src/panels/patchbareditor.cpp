/*
 * Shows the connector groups of a patch bar, one row per group, with the bar's height and a total
 * line, and turns clicks into named edits of the rack. State flows one way: setBar stores the
 * device and rack, and refresh writes them into the widgets. A click does not alter the stored
 * device or rack; it hands a title and a mutation to the RackEdit callback, and the editor shows
 * the result once setBar is called with the new state. The steppers work the same way, emitting
 * the wanted value and waiting for setValue.
 */
#include "panels/patchbareditor.h"

#include "app/labels.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "panels/patchbarrules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

// ---------------------------------------------------------------- PatchStepper

PatchStepper::PatchStepper(int lowest, int highest, const QString& suffix, QWidget* parent)
    : QWidget(parent), m_lowest(lowest), m_highest(highest), m_suffix(suffix), m_label(new QLabel(this)),
      m_down(new QToolButton(this)), m_up(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Digits of one width, so that the column does not move as values change.
    m_label->setFont(Theme::monospacedDigits(m_label->font()));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without a suffix the label keeps one width whatever the number; with one, its width follows
    // its text.
    if (suffix.isEmpty()) m_label->setFixedWidth(26);
    row->addWidget(m_label);
    m_down->setText(QStringLiteral("−"));
    m_down->setAccessibleName(QStringLiteral("Moins"));
    m_up->setText(QStringLiteral("+"));
    m_up->setAccessibleName(QStringLiteral("Plus"));
    row->addWidget(m_down);
    row->addWidget(m_up);
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    setValue(lowest);
}

// Emits nothing, so refresh can call it without starting an edit. The value is not clamped: one at
// or beyond a bound is shown as given, with the button leading further out disabled.
void PatchStepper::setValue(int value) {
    m_value = value;
    m_label->setText(QString::number(value) + m_suffix);
    m_down->setEnabled(value > m_lowest);
    m_up->setEnabled(value < m_highest);
}

// Only asks for the next value: m_value and the label stay as they are until the owner calls
// setValue. When PatchBar::stepped returns no value, nothing is emitted.
void PatchStepper::step(int direction) {
    if (const std::optional<int> next = PatchBar::stepped(m_value, direction, m_lowest, m_highest))
        emit stepped(*next);
}

// ---------------------------------------------------------------- PatchEditor

PatchEditor::PatchEditor(const Device& device, const Rack& rack, RackEdit edit, QWidget* parent)
    : QWidget(parent), m_edit(std::move(edit)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(6);
    col->addWidget(secondaryLabel(QStringLiteral("Connecteurs de la barre"), this));

    auto* rows = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    col->addWidget(rows);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    m_add = new QPushButton(symbolIcon(QStringLiteral("plus"), Theme::blue()),
                            QStringLiteral("Ajouter un type"), this);
    m_add->setFont(Theme::font(TextStyle::caption));
    footer->addWidget(m_add);
    footer->addStretch(1);
    m_height = new PatchStepper(PatchBar::kMinHeight, PatchBar::kMaxHeight, QStringLiteral(" U"), this);
    m_height->setAccessibleName(QStringLiteral("Hauteur de la barre"));
    footer->addWidget(m_height);
    col->addLayout(footer);

    m_total = secondaryLabel(QString(), this);
    col->addWidget(m_total);

    connect(m_add, &QPushButton::clicked, this,
            [this] { change(QStringLiteral("Ajouter des connecteurs"), PatchBar::addGroup); });
    connect(m_height, &PatchStepper::stepped, this, [this](int units) {
        // Refused silently: the stepper goes on showing the stored height.
        if (!PatchBar::canResize(m_rack, bar(), units)) return refresh();
        change(QStringLiteral("Hauteur de la barre"),
               [units](DeviceSpec& s) { PatchBar::setHeight(s, units); });
    });

    // Comes last because refresh writes to m_rowsLayout, m_height and m_total, which must exist by
    // then.
    setBar(device, rack);
}

// Resolved again on each call from m_rack and m_device. The result is a reference, so don't keep
// it across setBar, which reassigns both.
const Device& PatchEditor::bar() const {
    return PatchBar::current(m_rack, m_device);
}

void PatchEditor::setBar(const Device& device, const Rack& rack) {
    m_device = device;
    m_rack = rack;
    refresh();
}

void PatchEditor::change(const QString& title, std::function<void(DeviceSpec&)> mutation) {
    if (!m_edit || !mutation) return;
    // A refused change (a group past the ports a file may hold) leaves no empty undo step.
    DeviceSpec trial = bar().spec;
    mutation(trial);
    if (trial == bar().spec) return;
    // The mutation has already run once on the trial copy and runs again here on the rack, so it
    // must give the same result both times and have no other effect. The device is passed by id,
    // not by a reference into m_rack.
    m_edit(title, [id = m_device.id, mutation = std::move(mutation)](Rack& r) {
        PatchBar::change(r, id, mutation);
    });
}

// The handlers capture the row's position, not its group. This holds because refresh adds and
// drops rows only at the end, so row i stands for group i throughout its life.
PatchEditor::Row PatchEditor::makeRow(int position) {
    Row row;
    row.widget = new QWidget(this);
    auto* h = new QHBoxLayout(row.widget);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    row.type = new QComboBox(row.widget);
    row.type->setAccessibleName(QStringLiteral("Type de connecteur"));
    // The width comes from the minimum length set below, not from the longest item, so a long type
    // name does not widen the row.
    row.type->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row.type->setMinimumContentsLength(6);
    h->addWidget(row.type, 1);
    row.count = new PatchStepper(PatchBar::kMinCount, PatchBar::kMaxCount, QString(), row.widget);
    row.count->setAccessibleName(QStringLiteral("Nombre de connecteurs"));
    h->addWidget(row.count);
    row.remove = new QToolButton(row.widget);
    row.remove->setAutoRaise(true);
    setSecondarySymbolIcon(row.remove, QStringLiteral("xmark"));
    row.remove->setAccessibleName(QStringLiteral("Retirer des connecteurs"));
    h->addWidget(row.remove);

    // QComboBox::activated fires on a user's choice only, even when the same item is picked again,
    // hence the test on the label.
    connect(row.type, &QComboBox::activated, this, [this, position, type = row.type](int index) {
        const QString label = type->itemText(index);
        const QList<PortGroup>& groups = bar().spec.ports;
        if (position < groups.size() && groups[position].label == label) return; // already this type
        change(QStringLiteral("Type de connecteur"),
               [position, label](DeviceSpec& s) { PatchBar::setType(s, position, label); });
    });
    connect(row.count, &PatchStepper::stepped, this, [this, position](int count) {
        change(QStringLiteral("Nombre de connecteurs"),
               [position, count](DeviceSpec& s) { PatchBar::setCount(s, position, count); });
    });
    connect(row.remove, &QToolButton::clicked, this, [this, position] {
        // Not through change(): the later groups' cables follow their connectors.
        if (m_edit)
            m_edit(QStringLiteral("Retirer des connecteurs"),
                   [id = m_device.id, position](Rack& r) { PatchBar::removeGroup(r, id, position); });
    });
    return row;
}

void PatchEditor::refresh() {
    const DeviceSpec& spec = bar().spec;
    const qsizetype n = spec.ports.size();
    // Rows are reused, not rebuilt. If group 0 of 3 is removed, the last row goes and the first
    // two are refilled with the remaining groups.
    while (m_rows.size() > n) {
        // Deleted later: the button whose click led here may still be running.
        QWidget* w = m_rows.takeLast().widget;
        // Hidden and taken out of the layout now, since deleteLater leaves the widget alive until
        // control returns to the event loop.
        w->hide();
        m_rowsLayout->removeWidget(w);
        w->deleteLater();
    }
    while (m_rows.size() < n) {
        m_rows.append(makeRow(int(m_rows.size())));
        m_rowsLayout->addWidget(m_rows.last().widget);
    }
    for (qsizetype i = 0; i < n; ++i) {
        const PortGroup& g = spec.ports[i];
        Row& row = m_rows[i];
        const QStringList choices = PatchBar::typeChoices(g);
        {
            const QSignalBlocker block(row.type);
            QStringList shown;
            for (int k = 0; k < row.type->count(); ++k)
                shown.append(row.type->itemText(k));
            // The list is refilled only when the choices differ, which spares an unchanged combo
            // box a needless reset.
            if (shown != choices) {
                row.type->clear();
                row.type->addItems(choices);
            }
            // A label absent from the choices gives -1, which leaves the box with no selection.
            row.type->setCurrentIndex(int(choices.indexOf(g.label)));
        }
        row.count->setValue(g.count);
        // The last remaining group cannot be removed: with one group its button is disabled, with
        // two both are enabled.
        row.remove->setEnabled(n >= 2);
    }
    m_height->setValue(spec.units);
    m_total->setText(PatchBar::totalText(spec));
}

} // namespace zr
