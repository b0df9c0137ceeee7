/*
 * Builds the controls that show and change the current rack's name, number of bays, heights and
 * depths. Values go one way and requests the other: RackShapePanel::refresh reads the rack from
 * the controller and pushes values into the steppers and depth rows, while clicks and typed text
 * only call controller commands. The panel swaps between a single-bay block and a list with one
 * block per bay, and it keeps existing blocks so that focus and typing survive a refresh. A depth
 * being typed is protected by the field's modified flag, which setDepth and commit both clear at
 * the points where the text may be replaced.
 */
#include "editor/rackshape.h"
#include "app/labels.h"

#include "app/segments.h"
#include "app/theme.h"
#include "editor/editorcontroller.h"
#include "editor/widgets.h"
#include "model/limits.h"
#include "model/numbers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// A compact button: the bay row has to fit the narrowest sidebar.
QToolButton* smallButton(const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFont(Theme::font(TextStyle::caption));
    return b;
}

// With auto-default off, Enter pressed in a dialog does not trigger the link.
QPushButton* linkButton(QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    // Blue while it can be used, grey and dimmed when not, in either appearance.
    styleLink(b);
    return b;
}

} // namespace

// ---------------------------------------------------------------- Stepper

Stepper::Stepper(int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_value(minimum) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The interface font's digits share one width, so the buttons stay put while the value changes.
    m_label = new QLabel(this);
    row->addWidget(m_label);
    m_down = new QToolButton(this);
    m_down->setText(QStringLiteral("−"));
    m_down->setAccessibleName(QStringLiteral("Moins"));
    m_up = new QToolButton(this);
    m_up->setText(QStringLiteral("+"));
    m_up->setAccessibleName(QStringLiteral("Plus"));
    for (QToolButton* b : {m_down, m_up}) {
        b->setFixedWidth(22);
        row->addWidget(b);
    }
    row->addStretch(1);
    // The click only asks for a value; m_value stays as it is until the owner calls setValue.
    // Clamping also brings back a value that was out of range: with limits 1 to 4 and a value of
    // 10, "−" asks for 4, not 9.
    connect(m_down, &QToolButton::clicked, this,
            [this] { emit stepped(std::clamp(m_value - 1, m_minimum, m_maximum)); });
    connect(m_up, &QToolButton::clicked, this,
            [this] { emit stepped(std::clamp(m_value + 1, m_minimum, m_maximum)); });
    // Needs the label and both buttons, so it comes last. The text stays empty until the owner
    // supplies one.
    setValue(minimum, QString());
}

// Stores the value without clamping it and emits nothing, so a refresh can call this without
// starting another command. At a limit, or beyond it, the button leading further out is disabled
// and the other stays usable.
void Stepper::setValue(int value, const QString& label) {
    m_value = value;
    m_label->setText(label);
    m_down->setEnabled(value > m_minimum);
    m_up->setEnabled(value < m_maximum);
}

// ---------------------------------------------------------------- DepthRow

DepthRow::DepthRow(EditorController* controller, int bay, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_bay(bay) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont callout = Theme::font(TextStyle::callout);
    auto* title = new SecondaryLabel(QStringLiteral("Profondeur"), this);
    title->setFont(callout);
    row->addWidget(title);
    m_field = new QLineEdit(this);
    m_field->setFont(callout);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setFixedWidth(62);
    m_field->setPlaceholderText(QStringLiteral("mm"));
    m_field->setAccessibleName(QStringLiteral("Profondeur"));
    row->addWidget(m_field);
    auto* unit = new SecondaryLabel(QStringLiteral("mm"), this);
    unit->setFont(callout);
    row->addWidget(unit);
    m_presets = new QToolButton(this);
    m_presets->setAutoRaise(true);
    m_presets->setPopupMode(QToolButton::InstantPopup);
    followPalette(m_presets, QStringLiteral("icon"), [this] {
        m_presets->setIcon(editorIcon(QStringLiteral("chevron.down"), Theme::secondaryText(palette())));
    });
    m_presets->setToolTip(
        QStringLiteral("Profondeurs courantes ; la valeur se tape aussi librement (150 à 1500 mm)"));
    m_presets->setAccessibleName(QStringLiteral("Profondeurs courantes"));
    // The chevron icon already marks the menu, so Qt's own menu arrow is removed.
    m_presets->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(m_presets);
    for (int preset : EditorController::depthPresets()) {
        QAction* action = menu->addAction(QString::number(preset) + QStringLiteral(" mm"));
        // The menu may outlive a refresh that drops this row: the action names its bay itself.
        connect(action, &QAction::triggered, this, [this, preset] { m_controller->setDepth(preset, m_bay); });
    }
    m_presets->setMenu(menu);
    row->addWidget(m_presets);
    row->addStretch(1);
    // editingFinished comes on Enter and again when the focus leaves, so commit can run twice for
    // one entry; the modified flag turns the second run into a no-op.
    connect(m_field, &QLineEdit::editingFinished, this, &DepthRow::commit);
}

// Grouping is turned off so that 1200 shows as "1200" in every locale, without a separator to edit
// around.
QString DepthRow::depthText(double depth) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(truncatedInteger(depth));
}

// The user's locale is tried first, then the plain notation with a point. In a German locale
// "1.200" is therefore 1200 and not 1.2; in a French one "600,5" passes the first attempt and
// "600.5" the second. Empty text fails both and gives nothing.
std::optional<double> DepthRow::readDepth(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(t, &ok);
    if (!ok) value = t.toDouble(&ok);
    // The conversions report success for "inf" and "nan", so ok alone is not enough before
    // rounding.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    // The field holds whole millimetres.
    return double(roundedInteger(value));
}

// The flag has to be cleared before the test below it, otherwise the text typed for another rack
// would be kept. Typed text is preserved only while the field is both modified and focused.
void DepthRow::setDepth(double depth, bool discardTyping) {
    m_depth = depth;
    const QString text = depthText(depth);
    if (discardTyping) m_field->setModified(false);
    if (m_field->isModified() && m_field->hasFocus()) return;
    // Setting the text moves the cursor and clears the undo history, so an unchanged text is left
    // alone.
    if (m_field->text() != text) {
        const QSignalBlocker block(m_field);
        m_field->setText(text);
    }
}

void DepthRow::commit() {
    // Without this test, merely passing through the field would send the displayed whole number
    // back and drop any fraction the rack's depth had.
    if (!m_field->isModified()) return;
    // Cleared before the command runs: if the command leads to a refresh while the field still has
    // focus, setDepth must be free to replace the text.
    m_field->setModified(false);
    const std::optional<double> typed = readDepth(m_field->text());
    if (typed) m_controller->setDepth(*typed, m_bay);
    // What the rack holds now, typed value brought into range or text that was no number.
    const QSignalBlocker block(m_field);
    m_field->setText(depthText(m_controller->rack().depthOf(m_bay)));
}

// ---------------------------------------------------------------- RackShapePanel

QString RackShapePanel::baysText(int bays) {
    if (bays == 1) return QStringLiteral("1 baie (simple)");
    return QString::number(bays) + QStringLiteral(" baies");
}

QString RackShapePanel::heightText(int units) {
    return QStringLiteral("Hauteur : ") + QString::number(units) + QStringLiteral(" U");
}

QString RackShapePanel::bayText(int bay, int units) {
    // Bays count from 0 in the code and from 1 on screen: bay 0 with 12 units reads "Baie 1 : 12
    // U". The widening to 64 bits keeps the + 1 from overflowing.
    return QStringLiteral("Baie ") + QString::number(qint64(bay) + 1) + QStringLiteral(" : ") +
           QString::number(units) + QStringLiteral(" U");
}

QString RackShapePanel::sameHeightText(const Rack& rack) {
    return QStringLiteral("Même hauteur partout (") + QString::number(rack.units) + QStringLiteral(" U)");
}

QString RackShapePanel::sameDepthText(const Rack& rack) {
    return QStringLiteral("Même profondeur partout (") + QString::number(truncatedInteger(rack.depthMM)) +
           QStringLiteral(" mm)");
}

RackShapePanel::RackShapePanel(EditorController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("rackShape"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("rackName"));
    m_name->setPlaceholderText(QStringLiteral("Nom du rack"));
    m_name->setAccessibleName(QStringLiteral("Nom du rack"));
    // Every keystroke is its own step, the text as typed.
    connect(m_name, &QLineEdit::textEdited, m_controller, &EditorController::renameRack);
    column->addWidget(m_name);

    auto* baysRow = new QHBoxLayout;
    baysRow->setSpacing(8);
    m_bays = new Stepper(EditorController::kMinBays, EditorController::kMaxBays, this);
    m_bays->setObjectName(QStringLiteral("baysStepper"));
    connect(m_bays, &Stepper::stepped, m_controller, &EditorController::setBays);
    baysRow->addWidget(m_bays, 1);
    m_simple = smallButton(QStringLiteral("Simple"), this);
    m_double = smallButton(QStringLiteral("Double"), this);
    connect(m_simple, &QToolButton::clicked, m_controller, [this] { m_controller->setBays(1); });
    connect(m_double, &QToolButton::clicked, m_controller, [this] { m_controller->setBays(2); });
    baysRow->addWidget(m_simple);
    baysRow->addWidget(m_double);
    column->addLayout(baysRow);

    // One bay: the rack's height and bay 0's depth.
    m_single = new QWidget(this);
    auto* single = new QVBoxLayout(m_single);
    single->setContentsMargins(0, 0, 0, 0);
    single->setSpacing(6);
    m_height = new Stepper(EditorController::kMinUnits, EditorController::kMaxUnits, m_single);
    m_height->setObjectName(QStringLiteral("heightStepper"));
    // No bay is passed here, unlike in makeBay, where the stepper names the bay it belongs to.
    connect(m_height, &Stepper::stepped, m_controller, [this](int units) { m_controller->setUnits(units); });
    single->addWidget(m_height);
    m_singleDepth = new DepthRow(m_controller, 0, m_single);
    single->addWidget(m_singleDepth);
    column->addWidget(m_single);

    // Two bays or more: a block per bay, then the two evening buttons.
    m_multiple = new QWidget(this);
    auto* multiple = new QVBoxLayout(m_multiple);
    multiple->setContentsMargins(0, 0, 0, 0);
    multiple->setSpacing(8);
    m_bayList = new QVBoxLayout;
    m_bayList->setSpacing(8);
    multiple->addLayout(m_bayList);
    m_sameHeight = linkButton(m_multiple);
    m_sameHeight->setObjectName(QStringLiteral("sameHeight"));
    connect(m_sameHeight, &QPushButton::clicked, m_controller, &EditorController::sameHeights);
    multiple->addWidget(m_sameHeight);
    m_sameDepth = linkButton(m_multiple);
    m_sameDepth->setObjectName(QStringLiteral("sameDepth"));
    connect(m_sameDepth, &QPushButton::clicked, m_controller, &EditorController::sameDepths);
    multiple->addWidget(m_sameDepth);
    column->addWidget(m_multiple);

    // Runs once every widget exists; it fills in the values and decides which of the two blocks is
    // shown.
    refresh();
}

// The bay number is fixed in the stepper's connection and in the depth row, so a block is only
// right at its own index. That holds because refresh adds and removes blocks at the end of the
// list only. The caller puts the block into the layout.
RackShapePanel::BayBlock RackShapePanel::makeBay(int bay) {
    BayBlock b;
    b.block = new QWidget(m_multiple);
    auto* col = new QVBoxLayout(b.block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    b.height = new Stepper(EditorController::kMinUnits, EditorController::kMaxUnits, b.block);
    connect(b.height, &Stepper::stepped, m_controller,
            [this, bay](int units) { m_controller->setUnits(units, bay); });
    col->addWidget(b.height);
    b.depth = new DepthRow(m_controller, bay, b.block);
    col->addWidget(b.depth);
    return b;
}

Stepper* RackShapePanel::bayStepper(int bay) const {
    // isHidden tells whether this widget itself was hidden, whatever its parents do, so the answer
    // stays right while the whole tab is out of sight; isVisible would not. Blocks left over from
    // an earlier rack are not handed out in single-bay mode.
    if (bay < 0 || bay >= m_bayBlocks.size() || m_multiple->isHidden()) return nullptr;
    return m_bayBlocks[bay].height;
}

DepthRow* RackShapePanel::depthRow(int bay) const {
    if (m_multiple->isHidden()) return bay == 0 ? m_singleDepth : nullptr;
    if (bay < 0 || bay >= m_bayBlocks.size()) return nullptr;
    return m_bayBlocks[bay].depth;
}

void RackShapePanel::refresh() {
    const Rack rack = m_controller->rack();
    // What was being typed for another rack never reaches this one.
    const bool otherRack = rack.id != m_shownRack;
    m_shownRack = rack.id;
    // When the rack already holds the typed name, the field is not touched and the cursor stays
    // where the user is typing.
    if (m_name->text() != rack.name) {
        const QSignalBlocker block(m_name);
        m_name->setText(rack.name);
    }
    m_bays->setValue(rack.bays, baysText(rack.bays));
    // Each shortcut is disabled when the rack already has that number of bays; with three bays
    // both can be used.
    m_simple->setEnabled(rack.bays != 1);
    m_double->setEnabled(rack.bays != 2);

    // A count of zero or less is shown as a single bay too.
    const bool one = rack.bays <= 1;
    m_single->setVisible(one);
    m_multiple->setVisible(!one);
    if (one) {
        m_height->setValue(rack.units, heightText(rack.units));
        m_singleDepth->setDepth(rack.depthOf(0), otherRack);
        // Blocks built for a rack with more bays stay in the list, hidden and not updated; the
        // next refresh with several bays trims or fills them.
        return;
    }
    // Blocks are kept by bay, so a depth being typed keeps its focus.
    const int count = int(std::clamp<qint64>(rack.bays, 0, limits::kBays));
    while (m_bayBlocks.size() > count) {
        BayBlock gone = m_bayBlocks.takeLast();
        // The refresh may have been started by a signal from a widget inside this block, so
        // deletion waits for the event loop. Hiding takes the block off the screen at once.
        gone.block->hide();
        gone.block->deleteLater();
    }
    while (m_bayBlocks.size() < count) {
        // The list's size is the index of the next bay: with one block left and three wanted, this
        // makes bays 1 and 2.
        m_bayBlocks.append(makeBay(int(m_bayBlocks.size())));
        m_bayList->addWidget(m_bayBlocks.last().block);
    }
    for (int bay = 0; bay < count; ++bay) {
        m_bayBlocks[bay].height->setValue(rack.unitsOf(bay), bayText(bay, rack.unitsOf(bay)));
        m_bayBlocks[bay].depth->setDepth(rack.depthOf(bay), otherRack);
    }
    m_sameHeight->setText(sameHeightText(rack));
    // Enabled by the presence of per-bay heights, not by comparing them, so the button stays
    // usable even when those heights happen to be equal. The depth button follows the same rule.
    m_sameHeight->setEnabled(rack.bayUnits.has_value());
    m_sameDepth->setText(sameDepthText(rack));
    m_sameDepth->setEnabled(rack.bayDepths.has_value());
}

} // namespace zr
