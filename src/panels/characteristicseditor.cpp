/*
 * Edits a copy of a device's specification in a dialog and hands it to a callback on saving.
 * Controls write to m_spec, mostly through SpecRules, then refresh() redraws steppers, ticks, the
 * refusal and the save button from it. Text fields are filled by fillFields() alone, at opening
 * and after a read, so refresh() does not disturb typing. An unmounted device also gets a box for
 * a PDF: analyse() starts the reader, whose callbacks advance m_read and fill the same m_spec. The
 * opener receives nothing before save().
 */
#include "panels/characteristicseditor.h"

#include "app/labels.h"
#include "power/panelparts.h"
#include "app/sheetscroll.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "photos/photostore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zr {

namespace {

// The datasheet box's background: a rounded rectangle in the window colour.
class RoundedBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is taken from the palette at each paint, so it follows a change of theme.
        p.setBrush(Theme::background(palette()));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Their integer values index m_measureFields and m_checkedBoxes. refresh() uses the tick box of
// each one without a null test, so a measure added here also needs its measureRow() in
// buildForm().
const QList<Measure> kMeasures{Measure::depth, Measure::weight, Measure::power};

} // namespace

// ---------------------------------------------------------------- read state

void SpecReadState::start() {
    // This optional text is also the flag that a read is under way: while it is set, saving is
    // refused and a second read is not started.
    reading = QStringLiteral("Lecture du PDF…");
    // What the last read left is dropped, so its pictures and the choice made among them cannot be
    // stored with the new file's values.
    sheet.reset();
    pictures.clear();
    choice = {};
}

void SpecReadState::progress(const QString& text) {
    // Progress that comes after the end is ignored. Writing it would set the flag again with no
    // read left to clear it.
    if (reading) reading = text;
}

void SpecReadState::finish(DeviceSpec& spec, DatasheetOutcome outcome) {
    pictures = outcome.pictures.mid(0, SpecRules::kMaxPictures);
    // An outcome may carry no function to apply; the specification then stays as it was, while the
    // missing list and the problem are still shown.
    if (outcome.apply) outcome.apply(spec);
    sheet = Sheet{outcome.missing, outcome.aiProblem};
    reading.reset();
}

int SpecReadState::savePictures(PhotoStore& photos, const DeviceSpec& spec) const {
    int stored = 0;
    // Each pair gives a picture's index and whether it is the rear one. A picture the store does
    // not accept is left out of the count and does not stop the other.
    for (const auto& [index, rear] : SpecRules::photosToStore(choice, pictures.size()))
        if (photos.set(pictures[index], spec, rear ? PhotoStore::Side::rear : PhotoStore::Side::front))
            ++stored;
    return stored;
}

// ---------------------------------------------------------------- stepper

SpecStepper::SpecStepper(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_minus(new QToolButton(this)),
      m_plus(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_label, 1);
    m_minus->setText(QStringLiteral("−"));
    m_minus->setAccessibleName(QStringLiteral("Moins"));
    m_plus->setText(QStringLiteral("+"));
    m_plus->setAccessibleName(QStringLiteral("Plus"));
    for (QToolButton* b : {m_minus, m_plus}) {
        b->setFixedWidth(22);
        row->addWidget(b);
    }
    connect(m_minus, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_plus, &QToolButton::clicked, this, [this] { step(1); });
}

void SpecStepper::setCompact() {
    layout()->setSpacing(2);
    m_minus->setFixedWidth(16);
    m_plus->setFixedWidth(16);
}

// Sets the state without emitting stepped(), so refresh() can call it from a handler of that
// signal without a loop.
void SpecStepper::display(qint64 value, qint64 low, qint64 high, const QString& text) {
    m_value = value;
    m_low = low;
    m_high = high;
    m_label->setText(text);
    // A low limit above the high one stands for an empty range: both buttons are disabled and
    // step() does nothing.
    const bool usable = low <= high;
    m_minus->setEnabled(usable && value > low);
    m_plus->setEnabled(usable && value < high);
}

void SpecStepper::step(int delta) {
    if (m_low > m_high) return;
    // std::clamp needs low <= high, hence the test above. At 5 in a range of 1 to 5, plus gives 6,
    // clamped to 5: no change and no signal. A value of 9 in that range goes to 5 on minus, since
    // 8 is clamped too.
    const qint64 next = std::clamp(m_value + delta, m_low, m_high);
    if (next == m_value) return;
    // Stored before the signal, so a handler that calls display() has the last word on the value.
    // The label is not touched here: it changes through that call.
    m_value = next;
    emit stepped(next);
}

// ---------------------------------------------------------------- the dialog

QString SpecEditor::unavailableText() {
    return QStringLiteral("La lecture des fiches techniques PDF n'est pas encore disponible.");
}

// Works on its own copy of `spec`, so cancelling leaves the caller's as it was. `mounted` selects
// between two layouts: a note and a rack name field, or the datasheet box. Later methods test
// m_name and m_box for null for that reason.
SpecEditor::SpecEditor(const DeviceSpec& spec, const QString& label, bool mounted, Refusal refusal,
                       OnSave onSave, QWidget* parent)
    : QDialog(parent), m_spec(spec), m_label(label), m_mounted(mounted), m_refusal(std::move(refusal)),
      m_onSave(std::move(onSave)) {
    setObjectName(QStringLiteral("specEditor"));
    const QString title =
        mounted ? QStringLiteral("Caractéristiques de l'appareil") : QStringLiteral("Fiche matériel");
    setWindowTitle(title);
    setModal(true);
    setAcceptDrops(true);

    // The body scrolls within the sheet when the window is too short for it; the buttons stay.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bodyScroll = new SheetScroll(this);
    auto* body = new QWidget(m_bodyScroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 8);
    column->setSpacing(12);
    m_bodyScroll->setWidget(body);
    outer->addWidget(m_bodyScroll, 1);
    keepInsideWindow(this);

    m_title = new QLabel(title, this);
    QFont titleFont = Theme::font(TextStyle::title3);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    column->addWidget(m_title);

    if (mounted) {
        m_note = styledLabel(
            QStringLiteral("Les changements concernent cet appareil seulement, pas la bibliothèque."), this,
            TextStyle::caption, Theme::secondaryText());
        column->addWidget(m_note);
    } else {
        buildBox(column);
    }
    buildForm(column);

    column->addWidget(styledLabel(QStringLiteral("Connectique"), this, TextStyle::headline));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_portScroll = scroll;
    scrollPastFields(scroll);
    m_portList = new QWidget(scroll);
    m_portLayout = new QVBoxLayout(m_portList);
    m_portLayout->setContentsMargins(0, 0, 0, 0);
    m_portLayout->setSpacing(6);
    // Called once the layout has its spacing, which the scroll step includes.
    fitPortScroll(portRowHeight());
    // This stretch stays the last item of the list; buildPortRows() counts on it when it inserts
    // rows.
    m_portLayout->addStretch(1);
    scroll->setWidget(m_portList);
    column->addWidget(scroll);

    m_addPorts = new QPushButton(QStringLiteral("Ajouter des ports"), this);
    m_addPorts->setAutoDefault(false);
    connect(m_addPorts, &QPushButton::clicked, this, [this] {
        SpecRules::addPort(m_spec);
        // The number of port groups has changed, so the rows are rebuilt before refresh() goes
        // through them by index.
        buildPortRows();
        refresh();
    });
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_addPorts);
    addRow->addStretch(1);
    column->addLayout(addRow);

    auto* footer = new QHBoxLayout;
    m_refusalLine = styledLabel(QString(), this, TextStyle::caption, Theme::red());
    m_refusalLine->setObjectName(QStringLiteral("refusal"));
    // The stretch keeps the buttons on the right while no sentence is shown.
    footer->addWidget(m_refusalLine, 1);
    footer->addStretch(0);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Enregistrer"), this);
    // Return saves; the other push buttons of the dialog give up autoDefault so that focus on one
    // of them does not take the key over.
    m_save->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SpecEditor::save);
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    footer->setContentsMargins(20, 8, 20, 20);
    outer->addLayout(footer);

    setFixedWidth(kWidth);
    // fillFields() creates the port rows that refresh() then updates, and both need the widgets
    // made above.
    fillFields();
    refresh();
}

// The reader's callbacks share m_alive. Once it is false, those that arrive later return before
// they touch a member of the destroyed dialog.
SpecEditor::~SpecEditor() {
    *m_alive = false;
    // A field that loses the focus while the children go would report into a state already gone.
    for (QLineEdit* f : findChildren<QLineEdit*>())
        f->disconnect(this);
}

void SpecEditor::setReader(std::shared_ptr<DatasheetReader> reader) {
    // The reader can be set after construction, or set to null. refresh() then updates the choose
    // button and the hint to match.
    m_reader = std::move(reader);
    refresh();
}

// Creates the lines the box can show; refreshBox() decides which of them are visible.
void SpecEditor::buildBox(QVBoxLayout* column) {
    m_box = new RoundedBox(this);
    m_box->setObjectName(QStringLiteral("datasheetBox"));
    auto* box = new QVBoxLayout(m_box);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Falls back to the plain magnifying glass where the first symbol is not available.
    const QString symbol = hasSymbol(QStringLiteral("doc.text.magnifyingglass"))
                               ? QStringLiteral("doc.text.magnifyingglass")
                               : QStringLiteral("magnifyingglass");
    m_choose = new QPushButton(symbolIcon(symbol, Theme::blue()),
                               QStringLiteral("Remplir depuis une fiche PDF…"), m_box);
    m_choose->setAutoDefault(false);
    connect(m_choose, &QPushButton::clicked, this, &SpecEditor::choose);
    row->addWidget(m_choose);
    auto* busy = new QProgressBar(m_box);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(40, 10);
    m_busy = busy;
    row->addWidget(m_busy);
    m_hint = styledLabel(QString(), m_box, TextStyle::caption, Theme::secondaryText());
    row->addWidget(m_hint, 1);
    box->addLayout(row);

    m_sheetLine = styledLabel(
        QStringLiteral("Fiche lue : relisez chaque valeur et la connectique avant d'enregistrer."), m_box,
        TextStyle::caption);
    box->addWidget(m_sheetLine);
    m_missingLine = styledLabel(QString(), m_box, TextStyle::caption, Theme::orange());
    box->addWidget(m_missingLine);
    m_problemLine = styledLabel(QString(), m_box, TextStyle::caption, Theme::orange());
    box->addWidget(m_problemLine);

    m_picturesLine = styledLabel(QStringLiteral("Images du PDF : choisissez la façade et la face arrière."),
                                 m_box, TextStyle::caption, Theme::secondaryText());
    box->addWidget(m_picturesLine);
    auto* strip = new QScrollArea(m_box);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(120);
    m_stripCells = new QWidget(strip);
    auto* cells = new QHBoxLayout(m_stripCells);
    cells->setContentsMargins(0, 0, 0, 6);
    cells->setSpacing(10);
    cells->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    strip->setWidget(m_stripCells);
    m_strip = strip;
    box->addWidget(m_strip);
    column->addWidget(m_box);
}

void SpecEditor::buildForm(QVBoxLayout* column) {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto field = [this](const QString& title) {
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(title);
        edit->setAccessibleName(title);
        return edit;
    };

    if (m_mounted) {
        m_name = field(QStringLiteral("Nom dans le rack"));
        // The rack name lives in m_label, outside the specification, and plays no part in whether
        // saving is allowed, so no refresh is needed.
        connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) { m_label = t; });
        form->addRow(QStringLiteral("Nom dans le rack"), m_name);
    }
    m_brand = field(QStringLiteral("Marque"));
    // textEdited is emitted for typing and not for setText(), so filling the field from m_spec
    // does not write back to it.
    connect(m_brand, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_spec.brand = t;
        refresh();
    });
    form->addRow(QStringLiteral("Marque"), m_brand);
    m_model = field(QStringLiteral("Modèle"));
    connect(m_model, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_spec.model = t;
        refresh();
    });
    form->addRow(QStringLiteral("Modèle"), m_model);

    m_category = new QComboBox(this);
    m_category->setAccessibleName(QStringLiteral("Famille"));
    // Entries follow allCases(), while fillFields() selects one by the enum's integer value. The
    // two agree as long as the values run from 0 in that same order.
    for (Category c : allCases<Category>())
        m_category->addItem(zr::label(c));
    connect(m_category, &QComboBox::activated, this, [this](int i) {
        const QList<Category> all = allCases<Category>();
        if (i < 0 || i >= all.size()) return;
        m_spec.category = all[i];
        refresh();
    });
    form->addRow(QStringLiteral("Famille"), m_category);

    m_half = new QCheckBox(QStringLiteral("Demi-largeur (½ rack)"), this);
    // `clicked` comes from the user and not from setChecked(), so the redraw in refresh() cannot
    // trigger this handler.
    connect(m_half, &QCheckBox::clicked, this, [this](bool on) {
        SpecRules::setHalf(m_spec, on);
        refresh();
    });
    form->addRow(m_half);

    m_height = new SpecStepper(this);
    // Height and holes describe the same device, so a step on either redraws both through
    // refresh(), along with the range allowed for the holes.
    connect(m_height, &SpecStepper::stepped, this, [this](qint64 v) {
        SpecRules::setUnits(m_spec, int(v));
        refresh();
    });
    form->addRow(m_height);
    m_holes = new SpecStepper(this);
    connect(m_holes, &SpecStepper::stepped, this, [this](qint64 v) {
        SpecRules::setHoles(m_spec, v);
        refresh();
    });
    form->addRow(m_holes);

    form->addRow(QStringLiteral("Profondeur (mm)"),
                 measureRow(QStringLiteral("Profondeur (mm)"), Measure::depth));
    form->addRow(QStringLiteral("Poids (kg)"), measureRow(QStringLiteral("Poids (kg)"), Measure::weight));
    form->addRow(QStringLiteral("Puissance (W)"),
                 measureRow(QStringLiteral("Puissance (W)"), Measure::power));

    const QString formatTitle = QStringLiteral("Format d'image max (4K60, 1080p50…)");
    m_maxFormat = field(formatTitle);
    m_maxFormat->setToolTip(
        QStringLiteral("Utilisé pour vérifier que l'appareil accepte le format des liaisons vidéo"));
    connect(m_maxFormat, &QLineEdit::textEdited, this, [this](const QString& t) {
        SpecRules::setMaxFormat(m_spec, t);
        refresh();
    });
    form->addRow(formatTitle, m_maxFormat);
    column->addLayout(form);
}

// Builds a number field and its tick box, and files both under the measure's integer value for
// fillFields() and refresh() to find.
QWidget* SpecEditor::measureRow(const QString& title, Measure m) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setPlaceholderText(title);
    edit->setAccessibleName(title);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(edit, 1);
    auto* box = new QCheckBox(QStringLiteral("d'après la fiche"), row);
    box->setFont(Theme::font(TextStyle::caption));
    box->setToolTip(QStringLiteral("Décoché : la valeur est une estimation"));
    layout->addWidget(box);
    m_measureFields[int(m)] = edit;
    m_checkedBoxes[int(m)] = box;
    // The value follows the typing; leaving the field shows the number kept.
    connect(edit, &QLineEdit::textEdited, this, [this, m](const QString& t) {
        // Text that gives no number leaves the last value in place, so a half-typed entry does not
        // erase it. Reading and writing use the same default locale and so agree on the decimal
        // mark.
        if (const std::optional<double> v = SpecRules::readNumber(t, QLocale())) {
            SpecRules::setMeasure(m_spec, m, *v);
            refresh();
        }
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, m, edit] {
        // Puts the stored value back in the field, which replaces unreadable text. setText() emits
        // no textEdited, so this does not count as an edit.
        edit->setText(SpecRules::numberText(SpecRules::measure(m_spec, m), QLocale()));
    });
    connect(box, &QCheckBox::clicked, this, [this, m](bool on) {
        SpecRules::setChecked(m_spec, m, on);
        refresh();
    });
    return row;
}

// Measures throwaway controls, so that a row's height is known even when the device has no ports.
int SpecEditor::portRowHeight() const {
    // The tallest control of a port row, as the row lays them out.
    QComboBox combo;
    QLineEdit line;
    SpecStepper stepper;
    stepper.setCompact();
    // These widgets have no parent to inherit a font from, and their size hints depend on it.
    combo.setFont(font());
    line.setFont(font());
    return std::max({combo.sizeHint().height(), line.sizeHint().height(), stepper.sizeHint().height()});
}

// Replaces all the rows instead of patching them, because the handlers of a row hold its index.
// Typing in a row must not come through here: it would destroy the field in use.
void SpecEditor::buildPortRows() {
    for (const SpecPortRow& r : m_rows) {
        m_portLayout->removeWidget(r.row);
        // Deletion waits for the event loop, so the old row is hidden at once and does not show
        // among the new ones.
        r.row->hide();
        // The row may be the one whose button is being handled.
        r.row->deleteLater();
    }
    m_rows.clear();
    const QList<Signal> signalCases = allCases<Signal>();
    const QList<PortDirection> directions = allCases<PortDirection>();
    for (qsizetype i = 0; i < m_spec.ports.size(); ++i) {
        const PortGroup g = SpecRules::portAt(m_spec, i);
        SpecPortRow r;
        r.row = new QWidget(m_portList);
        auto* layout = new QHBoxLayout(r.row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        r.signal = new QComboBox(r.row);
        r.signal->setAccessibleName(QStringLiteral("Signal"));
        for (Signal s : signalCases)
            r.signal->addItem(zr::label(s));
        // The list is in allCases() order and the index is the enum's integer value, so the same
        // condition holds as for the family; the direction below relies on it too.
        r.signal->setCurrentIndex(int(g.signal));
        r.signal->setFixedWidth(120);
        r.direction = new QComboBox(r.row);
        r.direction->setAccessibleName(QStringLiteral("Sens"));
        for (PortDirection d : directions)
            r.direction->addItem(SpecRules::directionLabel(d));
        r.direction->setCurrentIndex(int(g.direction));
        r.direction->setFixedWidth(100);
        r.name = new QLineEdit(g.label, r.row);
        r.name->setPlaceholderText(QStringLiteral("Nom"));
        r.name->setAccessibleName(QStringLiteral("Nom"));
        r.rate = new QLineEdit(g.rate.value_or(QString()), r.row);
        r.rate->setPlaceholderText(QStringLiteral("Débit"));
        r.rate->setAccessibleName(QStringLiteral("Débit"));
        r.rate->setToolTip(
            QStringLiteral("Débit ou version : 12G, 3G, 2.0, 10G… (vide : déduit du nom, sinon inconnu)"));
        r.rate->setFixedWidth(64);
        r.count = new SpecStepper(r.row);
        // "× 128" and its two buttons in the row's fixed width.
        r.count->setCompact();
        r.count->setFixedWidth(kCountWidth);
        // Set before the row is first measured, so its size hint includes the count text.
        r.count->display(g.count, SpecRules::kMinCount, SpecRules::kMaxCount, SpecRules::countText(g.count));
        r.remove = new QToolButton(r.row);
        r.remove->setAutoRaise(true);
        setSecondarySymbolIcon(r.remove, QStringLiteral("xmark"));
        r.remove->setAccessibleName(QStringLiteral("Retirer"));
        layout->addWidget(r.signal);
        layout->addWidget(r.direction);
        layout->addWidget(r.name, 1);
        layout->addWidget(r.rate);
        layout->addWidget(r.count);
        layout->addWidget(r.remove);

        // The case list is copied into the handler because the local one ends with this method.
        // The inner lambda may capture by reference, as editPort() calls it before returning.
        connect(r.signal, &QComboBox::activated, this, [this, i, signalCases](int k) {
            if (k < 0 || k >= signalCases.size()) return;
            editPort(i, [&](PortGroup& p) { p.signal = signalCases[k]; });
        });
        connect(r.direction, &QComboBox::activated, this, [this, i, directions](int k) {
            if (k < 0 || k >= directions.size()) return;
            editPort(i, [&](PortGroup& p) { p.direction = directions[k]; });
        });
        connect(r.name, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { editPort(i, [&](PortGroup& p) { p.label = t; }); });
        connect(r.rate, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            editPort(i, [&](PortGroup& p) { p.rate = SpecRules::optionalText(t); });
        });
        connect(r.count, &SpecStepper::stepped, this,
                [this, i](qint64 v) { editPort(i, [&](PortGroup& p) { p.count = int(v); }); });
        connect(r.remove, &QToolButton::clicked, this, [this, i] {
            // A removed row lives on until the event loop deletes it, so its index is checked
            // before use.
            if (i >= m_spec.ports.size()) return;
            SpecRules::removePort(m_spec, i);
            // Removing group 1 of 0, 1 and 2 turns group 2 into group 1, while its handlers still
            // hold 2. The rebuild gives them the new index.
            buildPortRows();
            refresh();
        });
        // count() - 1 is the position of the final stretch. The first row goes in at 0, the second
        // at 1, and the stretch stays below them.
        m_portLayout->insertWidget(m_portLayout->count() - 1, r.row);
        m_rows.append(r);
    }
    // Uses a real row's height where there is one, and otherwise the height worked out from sample
    // controls.
    fitPortScroll(m_rows.isEmpty() ? portRowHeight() : m_rows.first().row->sizeHint().height());
}

void SpecEditor::fitPortScroll(int rowHeight) {
    // The list keeps its height whatever the rows; it scrolls one row at a time.
    if (!m_portScroll || rowHeight <= 0) return;
    const int spacing = m_portLayout->spacing();
    m_portScroll->setFixedHeight(kPortListHeight);
    // One step is a row and the gap below it: with rows of 26 and a spacing of 6, that is 32.
    m_portScroll->verticalScrollBar()->setSingleStep(rowHeight + spacing);
    // A page is the list height less one row, so that one row stays in view, but not less than one
    // step. For a height of 50 and rows of 30 spaced by 6, 50 - 30 = 20 gives way to 36.
    m_portScroll->verticalScrollBar()->setPageStep(std::max(rowHeight + spacing, kPortListHeight - rowHeight));
}

// Changes a copy of the group and puts it back through setPort(), so the rules for ports apply to
// each edit. The row widgets are kept, and with them the focus and the cursor of the field being
// typed in.
void SpecEditor::editPort(qsizetype index, const std::function<void(PortGroup&)>& change) {
    if (index < 0 || index >= m_spec.ports.size()) return;
    PortGroup g = SpecRules::portAt(m_spec, index);
    change(g);
    SpecRules::setPort(m_spec, index, g);
    refresh();
}

// Rebuilds the picture cells from m_read.pictures. It has to run whenever that list changes, since
// the toggles hold indexes into it. A mounted device has no strip and returns at once.
void SpecEditor::buildStrip() {
    if (!m_stripCells) return;
    auto* cells = static_cast<QHBoxLayout*>(m_stripCells->layout());
    // takeAt() hands over the layout item but not its widget, so the item is deleted here and the
    // widget separately, through deleteLater().
    while (QLayoutItem* item = cells->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_frontToggles.clear();
    m_rearToggles.clear();
    for (int i = 0; i < m_read.pictures.size(); ++i) {
        auto* cell = new QWidget(m_stripCells);
        auto* col = new QVBoxLayout(cell);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto* picture = new QLabel(cell);
        picture->setFixedSize(150, 56);
        picture->setAlignment(Qt::AlignCenter);
        const QImage& image = m_read.pictures[i];
        // A null image leaves its cell blank but keeps its toggles, so indexes still match the
        // pictures. Others are scaled to fit: 1500 by 400 takes the smaller of 0.1 and 0.14 and
        // becomes 150 by 40.
        if (!image.isNull())
            picture->setPixmap(
                QPixmap::fromImage(image.scaled(150, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        col->addWidget(picture);
        auto* toggles = new QHBoxLayout;
        toggles->setSpacing(4);
        QFont small = Theme::font(TextStyle::caption);
        const auto toggle = [&](const QString& t, bool rear) {
            auto* b = new QPushButton(t, cell);
            b->setCheckable(true);
            b->setAutoDefault(false);
            b->setFont(small);
            connect(b, &QPushButton::clicked, this, [this, i, rear](bool on) { choosePicture(i, rear, on); });
            toggles->addWidget(b);
            return b;
        };
        // One front and one rear toggle are added per picture, so both lists have the same length
        // and refreshBox() can go through them with one index.
        m_frontToggles.append(toggle(QStringLiteral("Avant"), false));
        m_rearToggles.append(toggle(QStringLiteral("Arrière"), true));
        col->addLayout(toggles);
        cells->addWidget(cell, 0, Qt::AlignBottom);
    }
}

void SpecEditor::choosePicture(int index, bool rear, bool on) {
    if (index < 0 || index >= m_read.pictures.size()) return;
    SpecRules::choose(m_read.choice, index, rear, on);
    // The clicked button has already toggled itself. Redrawing from the choice releases the one
    // chosen before for that side and corrects this one if the rules decided otherwise.
    refreshBox();
}

void SpecEditor::fillFields() {
    const QLocale locale;
    // Accepts a null field, as the rack name exists for a mounted device only. Signals are blocked
    // so that filling is not taken for an edit.
    const auto setText = [](QLineEdit* edit, const QString& t) {
        if (!edit) return;
        const QSignalBlocker block(edit);
        edit->setText(t);
    };
    setText(m_name, m_label);
    setText(m_brand, m_spec.brand);
    setText(m_model, m_spec.model);
    setText(m_maxFormat, m_spec.maxFormat.value_or(QString()));
    for (Measure m : kMeasures)
        setText(m_measureFields[int(m)], SpecRules::numberText(SpecRules::measure(m_spec, m), locale));
    {
        const QSignalBlocker block(m_category);
        m_category->setCurrentIndex(int(m_spec.category));
    }
    // A read may have changed the number of groups as well as their contents, so the rows are made
    // again.
    buildPortRows();
}

// Redraws what depends on m_spec or on the read, except text the user may be typing. It can follow
// any change, but the port rows must already match m_spec.ports in number.
void SpecEditor::refresh() {
    const qint64 units = m_spec.units;
    m_height->display(units, SpecRules::kMinUnits, SpecRules::kMaxUnits, SpecRules::heightText(m_spec));
    // The limits come from the specification as it stands, so they are computed again at each
    // call.
    const SpecRules::HoleRange holes = SpecRules::holeRange(m_spec);
    m_holes->display(m_spec.holeCount(), holes.low, holes.high, SpecRules::holesText(m_spec));
    {
        const QSignalBlocker block(m_half);
        m_half->setChecked(m_spec.isHalf());
    }
    for (Measure m : kMeasures) {
        QCheckBox* box = m_checkedBoxes[int(m)];
        const QSignalBlocker block(box);
        box->setChecked(m_spec.isChecked(m));
    }
    // Only the count is redrawn. The name and rate fields already hold what was typed, and writing
    // them again would move the cursor.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const PortGroup g = SpecRules::portAt(m_spec, i);
        m_rows[i].count->display(g.count, SpecRules::kMinCount, SpecRules::kMaxCount,
                                 SpecRules::countText(g.count));
    }

    // The opener's rule is asked again after each change. With no rule set, nothing is refused on
    // its account.
    const std::optional<QString> refused = m_refusal ? m_refusal(m_spec) : std::nullopt;
    m_refusalLine->setText(refused.value_or(QString()));
    m_refusalLine->setVisible(refused.has_value());
    // Saving is open when saveBlock() returns nothing, with the specification, a read in progress
    // and the refusal all taken into account.
    m_save->setEnabled(!SpecRules::saveBlock(m_spec, m_read.reading.has_value(), refused));
    refreshBox();
}

void SpecEditor::refreshBox() {
    if (!m_box) return;
    const bool reading = m_read.reading.has_value();
    m_choose->setEnabled(m_reader && !reading);
    m_busy->setVisible(reading);
    // The read comes first, so its progress is shown whatever the reader's state; then a missing
    // reader; then the invitation to drop a file.
    if (reading) {
        m_hint->setText(*m_read.reading);
        panel::setColour(m_hint, Theme::secondaryText());
    } else if (!m_reader) {
        m_hint->setText(unavailableText());
        // Turns orange once a PDF has been given while there was no reader, which makes the
        // sentence stand out as the answer to that attempt.
        panel::setColour(m_hint, m_unavailableAsked ? Theme::orange() : Theme::secondaryText());
    } else {
        m_hint->setText(QStringLiteral("ou glissez le PDF ici. Tout reste sur cet ordinateur."));
        panel::setColour(m_hint, Theme::secondaryText());
    }
    const bool read = m_read.sheet.has_value();
    m_sheetLine->setVisible(read);
    const QString missing = read ? SpecRules::missingText(m_read.sheet->missing) : QString();
    m_missingLine->setText(missing);
    m_missingLine->setVisible(!missing.isEmpty());
    const bool problem = read && m_read.sheet->aiProblem.has_value();
    m_problemLine->setText(problem ? *m_read.sheet->aiProblem : QString());
    m_problemLine->setVisible(problem);
    const bool pictures = !m_read.pictures.isEmpty();
    m_picturesLine->setVisible(pictures);
    m_strip->setVisible(pictures);
    for (int i = 0; i < m_frontToggles.size(); ++i) {
        // The choice holds one index for each side, so at most one button per list is down.
        // setChecked() does not emit clicked, so choosePicture() is not called back.
        m_frontToggles[i]->setChecked(m_read.choice.front == i);
        m_rearToggles[i]->setChecked(m_read.choice.rear == i);
    }
    // Lines that appear or disappear change the height needed. Before the dialog is shown there is
    // no size on screen to correct.
    if (isVisible()) adjustSize();
}

void SpecEditor::analyse(const QString& pdf) {
    // One read at a time, and none for a mounted device. Both the file chooser and a drop end up
    // here, so these tests hold for either.
    if (m_mounted || m_read.reading) return;
    if (!m_reader) {
        m_unavailableAsked = true;
        refreshBox();
        return;
    }
    // The state is ready before read() is called, so a reader that answers at once finds `reading`
    // set and its outcome is accepted.
    m_read.start();
    const LibraryStore& library = m_library ? *m_library : LibraryStore::shared();
    const QStringList brands = SpecRules::knownBrands(library.userItems(), BuiltinLibrary::all());
    // start() has emptied the pictures, so this removes the cells of the previous file.
    buildStrip();
    refresh();
    // The callbacks own a share of the flag, which therefore outlives the dialog and can be tested
    // before `this` is used.
    const std::shared_ptr<bool> alive = m_alive;
    m_reader->read(
        pdf, brands,
        [this, alive](const QString& t) {
            if (!*alive) return;
            m_read.progress(t);
            refreshBox();
        },
        [this, alive](DatasheetOutcome outcome) {
            // A sheet closed during the read loses what it would apply, photos included.
            if (!*alive || !m_read.reading) return;
            // finish() writes the values and ends the read, then the fields and picture cells are
            // made from them. refresh() comes last because it updates those new rows and toggles,
            // and opens saving again.
            m_read.finish(m_spec, std::move(outcome));
            fillFields();
            buildStrip();
            refresh();
        });
}

// Tells whether the drop was taken. The reader plays no part in that: without one, a suitable PDF
// is still accepted, and analyse() answers with the unavailable message.
bool SpecEditor::dropUrls(const QList<QUrl>& urls) {
    const std::optional<QString> target = SpecRules::dropTarget(urls, m_mounted, m_read.reading.has_value());
    if (!target) return false;
    analyse(*target);
    return true;
}

// Uses the same test as the drop itself, so the pointer shows beforehand whether the file would be
// taken.
void SpecEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() &&
        SpecRules::dropTarget(event->mimeData()->urls(), m_mounted, m_read.reading.has_value()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Qt asks again as the pointer moves, and a read may have started since the drag entered; the
// answer has to stay in step with dropUrls().
void SpecEditor::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() &&
        SpecRules::dropTarget(event->mimeData()->urls(), m_mounted, m_read.reading.has_value()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SpecEditor::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls() && dropUrls(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SpecEditor::choose() {
    if (m_mounted || m_read.reading || !m_reader) return;
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Fiche technique du produit"),
                                                      QString(), QStringLiteral("PDF (*.pdf *.PDF)"));
    // An empty name means the chooser was cancelled. analyse() tests the state again, which may
    // have changed while the chooser was open.
    if (!file.isEmpty()) analyse(file);
}

// Stores the chosen photos, gives the result to the opener, then closes. The refusal is asked
// afresh because what it depends on may have changed since the last refresh.
void SpecEditor::save() {
    if (m_saved) return;
    const std::optional<QString> refused = m_refusal ? m_refusal(m_spec) : std::nullopt;
    if (SpecRules::saveBlock(m_spec, m_read.reading.has_value(), refused)) return;
    // Set before the callback, so a second click or a nested call while the opener is at work does
    // not save twice.
    m_saved = true;
    // Photos go first, so they are stored by the time the opener receives the specification. With
    // no picture chosen, the photo store is not touched.
    if (!SpecRules::photosToStore(m_read.choice, m_read.pictures.size()).isEmpty())
        m_read.savePictures(m_photos ? *m_photos : PhotoStore::shared(), m_spec);
    // The opener may close and delete the sheet from its callback.
    const QPointer<SpecEditor> self(this);
    if (m_onSave) m_onSave(m_spec, m_label);
    // The guarded pointer is null if the callback deleted the dialog; calling accept() then would
    // use a destroyed object.
    if (self) accept();
}

} // namespace zr
