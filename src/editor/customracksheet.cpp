/*
 * Builds the custom-rack dialog and keeps it in step with one CustomRack, m_state. Each control
 * writes its value into m_state, and those that affect the layout or the case text then call
 * refresh(), which derives labels, enabled buttons and visible rows from the state. Number fields
 * report through committed() once their text has been read and limited. createRack() first commits
 * the field still being typed in, then hands over the rack built from the state and closes the
 * dialog.
 */
#include "editor/customracksheet.h"

#include "app/labels.h"
#include "app/theme.h"
#include "model/numbers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zr {

namespace {

QLabel* fixedLabel(const QString& text, int width, Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    keepAccentsWhole(label);
    return label;
}

// The number the text holds in the user's locale (or plainly written), whole part only.
std::optional<qint64> readNumber(const QString& text) {
    // The locale is tried before the plain form because the same text can mean two numbers:
    // "1.500" is 1500 in German but 1.5 when written plainly. Decimals come last: "12,7" in French
    // fails both integer readings, then reads as 12.7 and gives 12.
    const QString t = text.trimmed();
    bool ok = false;
    const QLocale locale;
    const qint64 whole = locale.toLongLong(t, &ok);
    if (ok) return whole;
    const qint64 plain = t.toLongLong(&ok);
    if (ok) return plain;
    double real = locale.toDouble(t, &ok);
    if (!ok) real = t.toDouble(&ok);
    // "inf" and "nan" can be read as doubles but have no whole part, so they count as no number.
    if (ok && std::isfinite(real)) return truncatedInteger(real);
    return std::nullopt;
}

} // namespace

NumberField::NumberField(const QString& unit, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_minimum(minimum), m_maximum(maximum), m_value(minimum) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit->setFixedWidth(66);
    row->addWidget(m_edit);
    auto* unitLabel = new QLabel(unit, this);
    QPalette p = unitLabel->palette();
    p.setColor(QPalette::WindowText, Theme::secondaryText(p));
    unitLabel->setPalette(p);
    row->addWidget(unitLabel);
    // editingFinished comes with Return and with the loss of focus, so both go through commit().
    connect(m_edit, &QLineEdit::editingFinished, this, &NumberField::commit);
    setValue(minimum);
}

// Limits the value and rewrites the text, but does not emit committed(). The sheet can thus fill
// its fields while it is being built without running its handlers.
void NumberField::setValue(int value) {
    m_value = std::clamp(value, m_minimum, m_maximum);
    QLocale locale;
    // Without this option a depth of 1500 could show a thousands separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_edit->setText(locale.toString(m_value));
}

// Text that is no number restores the last value and emits nothing. A number is limited while
// still 64 bits wide, then stored and reported: 2000 in the depth field becomes 1500. committed()
// is emitted even when the value is the same as before.
void NumberField::commit() {
    const std::optional<qint64> typed = readNumber(m_edit->text());
    if (!typed) {
        setValue(m_value);
        return;
    }
    setValue(int(std::clamp<qint64>(*typed, m_minimum, m_maximum)));
    emit committed(m_value);
}

CustomRackSheet::CustomRackSheet(Create create, QWidget* parent)
    : QDialog(parent), m_create(std::move(create)) {
    setObjectName(QStringLiteral("customRack"));
    setWindowTitle(QStringLiteral("Rack sur mesure"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    column->addWidget(sheetTitle(QStringLiteral("Rack sur mesure"), this));

    // The text is given before the connection is made: refresh() uses widgets that do not exist
    // yet at this point.
    m_name = new QLineEdit(m_state.name, this);
    m_name->setPlaceholderText(QStringLiteral("Nom"));
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.name = text;
        refresh();
    });
    column->addWidget(m_name);

    auto* stepper = new QHBoxLayout;
    stepper->setSpacing(6);
    m_baysLabel = new QLabel(this);
    m_baysLabel->setFont(Theme::monospacedDigits(m_baysLabel->font()));
    m_fewer = new QToolButton(this);
    m_fewer->setText(QStringLiteral("−"));
    m_fewer->setAccessibleName(QStringLiteral("Moins de baies"));
    m_more = new QToolButton(this);
    m_more->setText(QStringLiteral("+"));
    m_more->setAccessibleName(QStringLiteral("Plus de baies"));
    // Both buttons go through setBays(), which limits the count.
    connect(m_fewer, &QToolButton::clicked, this, [this] { setBays(m_state.bays - 1); });
    connect(m_more, &QToolButton::clicked, this, [this] { setBays(m_state.bays + 1); });
    stepper->addWidget(m_baysLabel);
    stepper->addStretch(1);
    stepper->addWidget(m_fewer);
    stepper->addWidget(m_more);
    column->addLayout(stepper);

    m_perBay = new QCheckBox(QStringLiteral("Dimensions différentes pour chaque baie"), this);
    connect(m_perBay, &QCheckBox::toggled, this, [this](bool on) {
        m_state.perBay = on;
        refresh();
    });
    column->addWidget(m_perBay);

    m_sharedRow = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_sharedRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(fixedLabel(QStringLiteral("Hauteur"), 70, Qt::AlignLeft, m_sharedRow));
        m_units =
            new NumberField(QStringLiteral("U"), CustomRack::kMinUnits, CustomRack::kMaxUnits, m_sharedRow);
        m_units->setValue(m_state.units);
        row->addWidget(m_units);
        row->addWidget(fixedLabel(QStringLiteral("Profondeur"), 84, Qt::AlignRight, m_sharedRow));
        m_depth =
            new NumberField(QStringLiteral("mm"), CustomRack::kMinDepth, CustomRack::kMaxDepth, m_sharedRow);
        m_depth->setValue(m_state.depth);
        row->addWidget(m_depth);
        row->addStretch(1);
        // The value arrives already limited to the field's range, so it is stored as it is.
        connect(m_units, &NumberField::committed, this, [this](int v) {
            m_state.units = v;
            refresh();
        });
        connect(m_depth, &NumberField::committed, this, [this](int v) {
            m_state.depth = v;
            refresh();
        });
    }
    column->addWidget(m_sharedRow);

    // All the rows are made once and refresh() only hides or shows them, so a bay that goes and
    // comes back keeps its values. The three lists share the bay's index, which the handlers
    // capture by value.
    for (int i = 0; i < CustomRack::kMaxBays; ++i) {
        auto* rowWidget = new QWidget(this);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(
            fixedLabel(QStringLiteral("Baie ") + QString::number(i + 1), 56, Qt::AlignLeft, rowWidget));
        auto* units =
            new NumberField(QStringLiteral("U"), CustomRack::kMinUnits, CustomRack::kMaxUnits, rowWidget);
        units->setValue(m_state.bayUnits[i]);
        auto* depth =
            new NumberField(QStringLiteral("mm"), CustomRack::kMinDepth, CustomRack::kMaxDepth, rowWidget);
        depth->setValue(m_state.bayDepths[i]);
        row->addWidget(units);
        row->addWidget(depth);
        row->addStretch(1);
        connect(units, &NumberField::committed, this, [this, i](int v) {
            m_state.bayUnits[i] = v;
            refresh();
        });
        connect(depth, &NumberField::committed, this, [this, i](int v) {
            m_state.bayDepths[i] = v;
            refresh();
        });
        m_bayRows.append(rowWidget);
        m_bayUnits.append(units);
        m_bayDepths.append(depth);
        column->addWidget(rowWidget);
    }

    auto* bounds = secondaryLabel(
        QStringLiteral("Largeur : 19 pouces (482,6 mm) entre montants, comme tout le matériel "
                       "de la bibliothèque. Hauteur de 1 à 60 U, profondeur de 150 à 1500 mm."),
        this);
    bounds->setWordWrap(true);
    column->addWidget(bounds);
    m_case = secondaryLabel(QString(), this);
    m_case->setObjectName(QStringLiteral("caseText"));
    m_case->setWordWrap(true);
    column->addWidget(m_case);

    m_favourite = new QCheckBox(QStringLiteral("Garder ces dimensions en favori (bibliothèque)"), this);
    // The switch changes nothing on screen, so no refresh() is needed.
    connect(m_favourite, &QCheckBox::toggled, this, [this](bool on) { m_state.favourite = on; });
    column->addWidget(m_favourite);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Annuler"), this);
    // An auto-default button would take over Return when focused; Return must stay with "Créer".
    m_cancelButton->setAutoDefault(false);
    m_createButton = new QPushButton(QStringLiteral("Créer"), this);
    m_createButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_createButton, &QPushButton::clicked, this, &CustomRackSheet::createRack);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_createButton);
    column->addLayout(buttons);

    setFixedWidth(460);
    // Last, since it touches the widgets made above; it also sets which rows are hidden before the
    // dialog first shows.
    refresh();
}

CustomRackSheet::~CustomRackSheet() {
    // A field that loses the focus while the children go would report into a state already gone.
    for (NumberField* f : findChildren<NumberField*>())
        f->disconnect(this);
    // The name's handler writes into m_state as well. Members are destroyed right after this body,
    // while QWidget deletes the children later, so the links have to be cut here.
    m_name->disconnect(this);
}

bool CustomRackSheet::perBayRowsShown() const {
    // The first row is enough: whenever per-bay rows are used there are at least two bays.
    // isHidden() reads the row's own flag, so the answer holds while the dialog is not shown.
    return !m_bayRows.first()->isHidden();
}

void CustomRackSheet::setBays(int bays) {
    m_state.bays = CustomRack::clampBays(bays);
    refresh();
}

// Reads m_state and writes only to widgets, so it can be called after any change and as often as
// needed.
void CustomRackSheet::refresh() {
    m_baysLabel->setText(CustomRack::baysText(m_state.bays));
    m_fewer->setEnabled(m_state.bays > CustomRack::kMinBays);
    m_more->setEnabled(m_state.bays < CustomRack::kMaxBays);
    // Disabled at one bay, but it keeps its state for when bays come back.
    m_perBay->setEnabled(m_state.bays > 1);
    const bool perBay = m_state.showsPerBay();
    m_sharedRow->setHidden(perBay);
    // With three bays and the switch on, rows 0 to 2 show and rows 3 to 7 hide; with the switch
    // off or one bay, they all hide.
    for (int i = 0; i < m_bayRows.size(); ++i)
        m_bayRows[i]->setHidden(!perBay || i >= m_state.bays);
    m_case->setText(m_state.caseText());
    // Fits the height to the rows now shown; before the first show there is nothing to resize.
    if (isVisible()) adjustSize();
}

void CustomRackSheet::createRack() {
    // A value still being typed counts, as if the field had been left.
    for (NumberField* f : findChildren<NumberField*>())
        if (f->lineEdit()->hasFocus()) f->commit();
    // The state is read after the commits above, whose handlers have stored the last typed value.
    // The caller runs before the dialog closes.
    if (m_create) m_create(m_state.result(), m_state.favourite);
    accept();
}

} // namespace zr
