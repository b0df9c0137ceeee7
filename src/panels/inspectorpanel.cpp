/*
 * Shows the selected device of a rack and turns what the user does to its controls into rack
 * edits. The widgets are created once in build(); after that, setRack() stores a copy of the rack
 * with the selection and fill() writes the device's values into them. Control handlers read the
 * device through shown(), check the choice against the stored rack where a rule applies, and pass
 * a closure to m_edit instead of altering m_rack. The closures carry the device's identifier, not
 * a pointer, because they run on whichever rack the callback hands them. A refused choice calls
 * fill() again, so that the control returns to the device's real value.
 */
#include "panels/inspectorpanel.h"

#include "app/foldpanel.h"
#include "app/labels.h"
#include "app/segments.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "panels/inspectorrules.h"
#include "panels/patchbareditor.h"
#include "panels/patchbarrules.h"
#include "panels/replacesheet.h"
#include "photos/photostore.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zr {

namespace {

// Reads the colour as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0. Bits above the low
// 24 are ignored.
QColor fromHex(quint32 hex) {
    return QColor((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

QColor signalColour(Signal s) {
    const Rgb c = color(s);
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// A 7-pixel disc centred in a 14-pixel square, since 3.5 + 7 + 3.5 = 14. The transparent fill
// comes first because a new pixmap has undefined contents.
QPixmap dot(const QColor& colour) {
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(3.5, 3.5, 7, 7));
    return pm;
}

// The note field: as tall as its text, from one line to four; longer text scrolls.
class NoteField : public QPlainTextEdit {
public:
    explicit NoteField(QWidget* parent) : QPlainTextEdit(parent) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Typing can add or remove a line, so the height is recomputed on textChanged; the direct
        // call below gives the empty field its one-line height.
        connect(this, &QPlainTextEdit::textChanged, this, &NoteField::fit);
        fit();
    }

    // The lines the text takes at the present width, hard breaks and wrapping counted, at most `most`.
    int lines(int most) const {
        const QFontMetrics fm(font());
        // The document keeps its margin on both sides, so text wraps in the viewport width less
        // two margins.
        const int width = viewport()->width() - 2 * int(document()->documentMargin());
        int n = 0;
        // Each block is one hard-broken paragraph. The loop stops once `most` is reached, so a
        // very long note is not measured to its end.
        for (QTextBlock b = document()->begin(); b.isValid() && n < most; b = b.next()) {
            int taken = 1;
            // An empty paragraph still takes one line. Before the first layout the width may be
            // zero or less; nothing can be measured then, and each paragraph counts as one line.
            if (width > 0 && !b.text().isEmpty()) {
                // The rectangle is over a million pixels high so that only its width constrains
                // the wrapping.
                const QRect r = fm.boundingRect(QRect(0, 0, width, 1 << 20),
                                                Qt::TextWordWrap | Qt::TextWrapAnywhere, b.text());
                // Rounds up to whole lines: with a line spacing of 16, a height of 33 gives (33 +
                // 15) / 16 = 3.
                taken = std::max(1, (r.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
            }
            n += taken;
        }
        // The last paragraph counted may overshoot: 3 lines so far plus one that wraps on 3 makes
        // 6, brought back to 4 when `most` is 4.
        return std::clamp(n, 1, most);
    }

    // Sets the height to the visible lines plus the frame and document margin at top and bottom,
    // and 2 pixels to spare. Two lines of 16 with a frame of 1 and a margin of 4 give 32 + 10 + 2
    // = 44.
    void fit() {
        const int shown = lines(InspectorPanel::kNoteLines);
        const int frame = 2 * frameWidth() + 2 * int(document()->documentMargin());
        setFixedHeight(shown * QFontMetrics(font()).lineSpacing() + frame + 2);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        // Wrapping depends on the width: only the height is set here, so this settles.
        fit();
    }
};

// Adds one checkable button per label to the row, with the label's index as its id. The callers
// rely on this: the id that idClicked reports is directly the lane or the offset, and fill() finds
// the button to check by the same number. The order of the labels therefore carries meaning.
QButtonGroup* segmented(const QStringList& labels, QWidget* parent, QHBoxLayout* row) {
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i], parent);
        b->setCheckable(true);
        styleSegment(b);
        group->addButton(b, i);
        row->addWidget(b);
    }
    return group;
}

} // namespace

QColor InspectorPanel::tint() {
    return QColor::fromRgbF(1.0f, 0.8f, 0.25f);
}

// The help text and the device details are two siblings in the same column, and setRack() shows
// one or the other. With no fold state given, the section uses the shared one.
InspectorPanel::InspectorPanel(RackEdit edit, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_edit(std::move(edit)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new FoldPanel(QStringLiteral("Appareil"), QStringLiteral("hand.point.up.left"), tint(),
                              QStringLiteral("device"), this, folds ? folds : &FoldStates::shared());
    auto* body = new QWidget(m_section);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);

    m_help = new QWidget(body);
    auto* help = new QVBoxLayout(m_help);
    help->setSpacing(8);
    auto* icon = new QLabel(m_help);
    followPalette(icon, QStringLiteral("icon"), [icon] {
        icon->setPixmap(
            symbolIcon(QStringLiteral("hand.point.up.left"), Theme::secondaryText(inheritedPalette(icon))).pixmap(40, 40));
    });
    icon->setAlignment(Qt::AlignCenter);
    help->addWidget(icon);
    auto* helpTitle = styledLabel(QStringLiteral("Ajoutez un appareil"), m_help, TextStyle::headline);
    helpTitle->setAlignment(Qt::AlignCenter);
    help->addWidget(helpTitle);
    auto* helpText = styledLabel(
        QStringLiteral(
            "Glissez un matériel de la bibliothèque à sa place dans le rack (clic droit > Ajouter au rack "
            "pour le poser au premier emplacement libre). Ensuite, glissez-le pour le déplacer, cliquez-le "
            "pour le régler. Suppr le retire, les flèches le montent ou le descendent, Ctrl+D le duplique."),
        m_help, TextStyle::callout, Theme::secondaryText());
    helpText->setAlignment(Qt::AlignCenter);
    help->addWidget(helpText);
    col->addWidget(m_help);

    m_details = new QWidget(body);
    col->addWidget(m_details);
    build();
    m_section->setContent(body);
    outer->addWidget(m_section);
    outer->addStretch(1);
    // Has to come after build(), since it may write to the widgets made there. An empty rack
    // without a selection leaves the help visible and the details hidden.
    setRack(Rack{}, std::nullopt);
}

// Creates the controls and connects them, once per panel. Apart from the cable rows, the photo
// menu entries and the group list, which are rebuilt, later refreshes only change the content and
// visibility of what is made here.
void InspectorPanel::build() {
    auto* col = new QVBoxLayout(m_details);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QWidget* w = m_details;
    m_title = styledLabel(QString(), w, TextStyle::headline);
    col->addWidget(m_title);
    m_summary = styledLabel(QString(), w, TextStyle::caption, Theme::secondaryText());
    col->addWidget(m_summary);
    const auto marked = [w](const QString& text) {
        auto* label = new MarkedLabel(text, w);
        label->setFont(Theme::font(TextStyle::caption));
        label->setWordWrap(true);
        return label;
    };
    m_power = marked(QString());
    col->addWidget(m_power);
    // This text is fixed; fill() only shows or hides it, whereas the power line above gets its
    // text, mark and ink there.
    m_depth = marked(QStringLiteral("Trop profond pour cet emplacement"));
    m_depth->setMark(QStringLiteral("exclamationmark.triangle"));
    m_depth->setInk(Theme::red());
    col->addWidget(m_depth);
    m_labelCaption = styledLabel(QStringLiteral("Étiquette"), w, TextStyle::caption, Theme::secondaryText());
    col->addWidget(m_labelCaption);
    m_name = new QLineEdit(w);
    m_name->setPlaceholderText(QStringLiteral("Nom dans le rack"));
    col->addWidget(m_name);

    auto* colourRow = new QHBoxLayout;
    m_color = new QPushButton(QStringLiteral("Couleur du texte"), w);
    colourRow->addWidget(m_color);
    m_white = new QPushButton(QStringLiteral("Blanc"), w);
    colourRow->addWidget(m_white);
    colourRow->addStretch(1);
    col->addLayout(colourRow);
    m_tip = styledLabel(
        QStringLiteral("Astuce : double-clic sur l'étiquette dans le rack pour la modifier directement."), w,
        TextStyle::caption, Theme::secondaryText());
    col->addWidget(m_tip);

    m_note = new NoteField(w);
    m_note->setPlaceholderText(QStringLiteral("Note (à vérifier, firmware…)"));
    m_note->setToolTip(QStringLiteral("Reprise dans la nomenclature et la fiche de préparation"));
    col->addWidget(m_note);

    const auto labelled = [w](const QString& title, QWidget* control) {
        auto* row = new QHBoxLayout;
        row->addWidget(styledLabel(title, w, TextStyle::callout));
        row->addWidget(control, 1);
        return row;
    };
    m_group = new QComboBox(w);
    m_group->setAccessibleName(QStringLiteral("Groupe"));
    col->addLayout(labelled(QStringLiteral("Groupe"), m_group));
    m_face = new QComboBox(w);
    m_face->setAccessibleName(QStringLiteral("Montage"));
    // The order matters: index 0 is the front and index 1 the rear, both in the handler below and
    // in fill().
    m_face->addItems({QStringLiteral("Face avant"), QStringLiteral("Face arrière")});
    col->addLayout(labelled(QStringLiteral("Montage"), m_face));
    m_position = styledLabel(QString(), w, TextStyle::callout);
    col->addWidget(m_position);

    m_laneRow = new QWidget(w);
    auto* laneLayout = new QHBoxLayout(m_laneRow);
    laneLayout->setContentsMargins(0, 0, 0, 0);
    laneLayout->addWidget(styledLabel(QStringLiteral("Côté"), m_laneRow, TextStyle::callout));
    // The ids are the lane numbers, 0 for left and 1 for right.
    m_lanes = segmented({QStringLiteral("Gauche"), QStringLiteral("Droite")}, m_laneRow, laneLayout);
    m_laneRow->setToolTip(QStringLiteral("Demi-largeur : deux appareils se partagent le même U"));
    col->addWidget(m_laneRow);

    // The caption above its three choices: beside them, it wrapped on three lines.
    auto* offsetRow = m_offsetRow = new QWidget(w);
    auto* offsetColumn = new QVBoxLayout(offsetRow);
    offsetColumn->setContentsMargins(0, 0, 0, 0);
    offsetColumn->setSpacing(4);
    QLabel* offsetCaption =
        styledLabel(QStringLiteral("Trous au-dessus du U"), offsetRow, TextStyle::callout, QColor(), false);
    offsetCaption->setObjectName(QStringLiteral("offsetCaption"));
    offsetColumn->addWidget(offsetCaption);
    auto* offsetLayout = new QHBoxLayout;
    offsetLayout->setContentsMargins(0, 0, 0, 0);
    offsetColumn->addLayout(offsetLayout);
    // The ids 0, 1 and 2 are the number of holes, or thirds of a unit, by which the device sits
    // above its U.
    m_offsets = segmented({QStringLiteral("0"), QStringLiteral("+1 trou"), QStringLiteral("+2 trous")},
                          offsetRow, offsetLayout);
    offsetRow->setToolTip(
        QStringLiteral("Laisse un ou deux trous libres sous l'appareil. Glisser avec Alt ou Alt + "
                       "flèches déplace aussi au trou près."));
    offsetRow->setAccessibleName(QStringLiteral("Trous au-dessus du U"));
    col->addWidget(offsetRow);

    // Starts on an empty device and rack; fill() hands it the real ones when the selected product
    // is a patch bar. It receives the same edit callback as the panel.
    m_patch = new PatchEditor(Device{}, Rack{}, m_edit, w);
    col->addWidget(m_patch);

    m_photos = new QPushButton(QStringLiteral("Photos du produit"), w);
    setSymbolIcon(m_photos, QStringLiteral("photo"), Theme::blue());
    m_photoMenu = new QMenu(m_photos);
    m_photos->setMenu(m_photoMenu);
    col->addWidget(m_photos);
    auto* replace = m_replace = new QPushButton(QStringLiteral("Remplacer par un autre produit…"), w);
    setSymbolIcon(replace, QStringLiteral("arrow.triangle.2.circlepath"), Theme::blue());
    replace->setToolTip(QStringLiteral(
        "Change le modèle en gardant la place, l'étiquette et les câbles dont le port existe encore"));
    replace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(replace);
    auto* commands = new QHBoxLayout;
    auto* duplicate = m_duplicate = new QPushButton(QStringLiteral("Dupliquer"), w);
    auto* remove = m_remove = new QPushButton(QStringLiteral("Retirer"), w);
    setButtonInk(remove, Theme::red());
    commands->addWidget(duplicate);
    commands->addWidget(remove);
    col->addLayout(commands);

    m_cables = new QWidget(w);
    m_cablesLayout = new QVBoxLayout(m_cables);
    m_cablesLayout->setContentsMargins(0, 4, 0, 0);
    m_cablesLayout->setSpacing(4);
    col->addWidget(m_cables);

    // Called when a signal fires, not when it is connected, so an edit targets the device selected
    // at that moment. The closures then keep the value itself and are not affected by a later
    // change of selection.
    const auto id = [this] { return m_selection.value_or(QUuid()); };
    // textEdited is emitted for the user's typing only, not for setText(), so each keystroke
    // becomes an edit and a refresh does not.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& s) {
        change(QStringLiteral("Modifier l'appareil"), [s](Device& d) { d.name = s; });
    });
    // The dialog opens on the current label colour, or on white when none is set. Cancelling
    // yields an invalid colour, and nothing is edited.
    connect(m_color, &QPushButton::clicked, this, [this] {
        const Device* d = shown();
        const QColor start = d && d->labelHex ? fromHex(*d->labelHex) : QColor(Qt::white);
        const QColor chosen = QColorDialog::getColor(start, this, QStringLiteral("Couleur du texte"));
        if (chosen.isValid()) chooseLabelColor(chosen);
    });
    // White is stored as the absence of a colour, so this clears the label colour instead of
    // writing 0xFFFFFF. fill() then hides the button.
    connect(m_white, &QPushButton::clicked, this, [this, id] {
        if (m_edit)
            m_edit(QStringLiteral("Couleur de l'étiquette"),
                   [i = id()](Rack& r) { Inspector::setLabel(r, i, std::nullopt); });
    });
    // Unlike the line edit, this widget has no signal reserved for typing: textChanged also
    // follows setPlainText(). The blocker in fill() is what keeps a refresh from coming back as an
    // edit.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this, id] {
        if (m_edit)
            m_edit(QStringLiteral("Note de l'appareil"),
                   [i = id(), s = m_note->toPlainText()](Rack& r) { Inspector::setNote(r, i, s); });
    });
    // activated also fires when the user picks the current entry again, hence the comparison
    // below. The entry "Aucun" has no item data, so its invalid variant becomes "no group".
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_group->itemData(index);
        const std::optional<QUuid> g = v.isValid() ? std::optional<QUuid>(v.toUuid()) : std::nullopt;
        const Device* d = shown();
        if (d && d->groupID == g) return; // the group it is in already: no undo step
        change(QStringLiteral("Modifier l'appareil"), [g](Device& d) { d.groupID = g; });
    });
    connect(m_face, &QComboBox::activated, this, [this](int index) {
        const Device* d = shown();
        const bool rear = index == 1;
        if (d && d->rear != rear && Inspector::canTurn(m_rack, *d, rear))
            change(QStringLiteral("Modifier l'appareil"), [rear](Device& dev) { dev.rear = rear; });
        else if (d)
            fill(*d); // refused: the picker shows the device's face again
    });
    // The button group has already checked the clicked button when this runs. A refused lane
    // therefore needs fill() to check the device's own lane again.
    connect(m_lanes, &QButtonGroup::idClicked, this, [this, id](int lane) {
        const Device* d = shown();
        if (d && lane == d->lane()) return; // the lane shown already: no undo step
        if (d && Inspector::canMoveToLane(m_rack, *d, lane) && m_edit)
            m_edit(QStringLiteral("Changer de côté"),
                   [i = id(), lane](Rack& r) { Inspector::setLane(r, i, lane); });
        else if (d)
            fill(*d);
    });
    // As with the lanes, the clicked button is already checked. A refusal is first passed to
    // onRefusal as text, then fill() puts the former offset back. A device without a hole value
    // counts as offset 0.
    connect(m_offsets, &QButtonGroup::idClicked, this, [this, id](int k) {
        const Device* d = shown();
        if (d && k == d->hole.value_or(0)) return; // the offset it has already: no undo step
        if (!d) return;
        if (const std::optional<QString> refusal = Inspector::offsetRefusal(m_rack, *d, k)) {
            if (onRefusal) onRefusal(*refusal);
            fill(*d);
        } else if (m_edit) {
            m_edit(QStringLiteral("Décaler d'un trou"),
                   [i = id(), k](Rack& r) { Inspector::setOffset(r, i, k); });
        }
    });
    // Rebuilt at each opening, so the entries belong to the device shown now. The clear comes
    // first, or entries would pile up; with no device the menu stays empty.
    connect(m_photoMenu, &QMenu::aboutToShow, this, [this] {
        m_photoMenu->clear();
        if (const Device* d = shown())
            PhotoButtons::fill(*m_photoMenu, d->spec, photoStore ? *photoStore : PhotoStore::shared(),
                               openPhotoEditor);
    });
    // onReplace takes precedence over the library, and with neither set the button does nothing.
    // The sheet's callback only stores the product in m_pending, which is acted on once exec() has
    // returned.
    connect(replace, &QPushButton::clicked, this, [this] {
        const Device* d = shown();
        if (!d) return;
        if (onReplace) return onReplace(*d);
        if (!library) return;
        ReplaceSheet sheet(
            *d, *library, [this](const DeviceSpec& p) { m_pending = p; }, this);
        sheet.exec();
        // The sheet is closed before the outcome is told.
        if (const std::optional<DeviceSpec> chosen = std::exchange(m_pending, std::nullopt))
            replaceWith(*chosen);
    });
    connect(duplicate, &QPushButton::clicked, this, [this] {
        if (onDuplicate) onDuplicate();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (onDelete) onDelete();
    });
}

// The pointer leads into m_rack and must not be kept across setRack(), which replaces that rack.
// It is null when nothing is selected or the selected device is not in the rack.
const Device* InspectorPanel::shown() const {
    return m_rack.device(m_selection);
}

// Wraps a change to one device as an edit of a rack. The device is looked up again inside the
// closure, in the rack being edited, so the mutation does not touch the panel's copy; if it is
// gone by then, nothing happens.
void InspectorPanel::change(const QString& title, std::function<void(Device&)> mutation) {
    if (!m_edit || !m_selection) return;
    m_edit(title, [i = *m_selection, mutation = std::move(mutation)](Rack& r) {
        if (Device* d = Inspector::find(r, i)) mutation(*d);
    });
}

// Only red, green and blue are handed on, so the colour's alpha is not kept.
void InspectorPanel::chooseLabelColor(const QColor& colour) {
    if (!m_edit || !m_selection) return;
    const quint32 hex = Device::hex(Rgb{colour.redF(), colour.greenF(), colour.blueF()});
    m_edit(QStringLiteral("Couleur de l'étiquette"),
           [i = *m_selection, hex](Rack& r) { Inspector::setLabel(r, i, hex); });
}

// The rack and selection are stored before anything is shown, since fill() reads m_rack for
// groups, conflicts and cables. A selection whose device is no longer in the rack is treated like
// none: the help appears and the hidden details keep their old content.
void InspectorPanel::setRack(const Rack& rack, const std::optional<QUuid>& selection) {
    m_rack = rack;
    m_selection = selection;
    const Device* d = shown();
    m_help->setVisible(!d);
    m_details->setVisible(d != nullptr);
    if (d) fill(*d);
}

// Writes the device's values into the controls. It serves both a new rack state and a refused
// choice, where it undoes what the user's click did to the control.
void InspectorPanel::fill(const Device& d) {
    // Without these blockers, writing a value could fire the same handlers as a user's change and
    // send an edit back for every refresh. They release the signals when the function returns.
    const QSignalBlocker b1(m_name), b2(m_note), b3(m_group), b4(m_face), b5(m_lanes), b6(m_offsets);
    const DeviceSpec& spec = d.spec;
    m_title->setText(spec.displayName());
    m_summary->setText(Inspector::summary(spec));
    // Products without a power figure hide this line, whichever text is set below.
    m_power->setVisible(spec.powerW > 0);
    if (spec.isChecked(Measure::power)) {
        m_power->setText(QStringLiteral("Puissance d'après la fiche"));
        m_power->setMark(QStringLiteral("checkmark"));
        m_power->setInk(QColor::fromRgbF(0.12f, 0.84f, 0.63f));
    } else {
        m_power->setText(QStringLiteral("Puissance estimée"));
        m_power->setMark(QStringLiteral("circle.dashed"));
        m_power->setInk(Theme::orange());
    }
    m_depth->setVisible(m_rack.depthConflicts().contains(d.id));
    // A field being typed in already holds the text: it is left alone and keeps its cursor.
    if (m_name->text() != d.name) m_name->setText(d.name);
    const QString note = d.note.value_or(QString());
    // The comparison matters for more than the cursor: setPlainText() also clears the field's undo
    // history.
    if (m_note->toPlainText() != note) m_note->setPlainText(note);
    m_white->setVisible(d.labelHex.has_value());
    QPixmap swatch(14, 14);
    swatch.fill(d.labelHex ? fromHex(*d.labelHex) : QColor(Qt::white));
    m_color->setIcon(QIcon(swatch));

    m_group->clear();
    m_group->addItem(QStringLiteral("Aucun"));
    // Index 0 is "Aucun", so groups start at 1, and 0 can also mean "not found yet". The first
    // match wins: the third group of the rack gets index 3. A device whose group is not listed
    // shows "Aucun".
    int groupIndex = 0;
    for (const DeviceGroup& g : m_rack.groups) {
        m_group->addItem(g.name, g.id);
        if (d.groupID == g.id && groupIndex == 0) groupIndex = m_group->count() - 1;
    }
    m_group->setCurrentIndex(groupIndex);
    m_face->setCurrentIndex(d.rear ? 1 : 0);
    m_position->setText(Inspector::positionText(m_rack, d));
    m_laneRow->setVisible(spec.isHalf());
    // button() returns null for an unknown id, so lane() has to give 0 or 1 here, even for a
    // full-width device whose lane row is hidden.
    m_lanes->button(d.lane())->setChecked(true);
    // The bound keeps the id among the three buttons: a hole value of 5 would check "+2 trous"
    // instead of dereferencing null.
    m_offsets->button(qBound(0, d.hole.value_or(0), 2))->setChecked(true);
    const bool bar = PatchBar::isPatchBar(spec);
    m_patch->setVisible(bar);
    if (bar) m_patch->setBar(d, m_rack);
    fillCables(d);
}

// Throws away the old cable rows and builds new ones, one for each cable with an end on the
// device. The box is hidden when there are none.
void InspectorPanel::fillCables(const Device& d) {
    // takeAt() hands over the layout item, which is deleted here, while its widget must be
    // disposed of separately. The row leaves the box at once but is destroyed later by the event
    // loop, because this refresh may be running inside the click of that row's own button.
    while (QLayoutItem* item = m_cablesLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const QList<Cable> cables = Inspector::cablesOf(m_rack, d.id);
    m_cables->setVisible(!cables.isEmpty());
    if (cables.isEmpty()) return;
    m_cablesLayout->addWidget(
        styledLabel(QStringLiteral("Liaisons"), m_cables, TextStyle::caption, Theme::secondaryText()));
    for (const Cable& c : cables) {
        auto* row = new QWidget(m_cables);
        // The cable's identifier names the row, so a given cable's row can be found among the
        // box's children.
        row->setObjectName(c.id.toString(QUuid::WithoutBraces));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(5);
        // The end on this device gives the dot its signal colour. If both ends are on it, `from`
        // is taken, as in cableText(). A port that cannot be found gets a grey dot.
        const PortRef& near = c.from.device == d.id ? c.from : c.to;
        const std::optional<Port> port = m_rack.port(near);
        auto* mark = new QLabel(row);
        mark->setPixmap(dot(port ? signalColour(port->signal) : QColor(Qt::gray)));
        h->addWidget(mark);
        QLabel* label = styledLabel(Inspector::cableText(m_rack, c, d.id), row, TextStyle::caption);
        label->setWordWrap(false);
        label->setObjectName(QStringLiteral("cable"));
        h->addWidget(label, 1);
        auto* unplug = new QToolButton(row);
        unplug->setAutoRaise(true);
        setSecondarySymbolIcon(unplug, QStringLiteral("xmark"));
        unplug->setAccessibleName(QStringLiteral("Débrancher"));
        // The identifier is copied into the handler, since the local list that `c` refers to is
        // gone by the time of the click.
        connect(unplug, &QToolButton::clicked, this, [this, id = c.id] {
            if (m_edit) m_edit(QStringLiteral("Débrancher"), [id](Rack& r) { Inspector::unplug(r, id); });
        });
        h->addWidget(unplug);
        m_cablesLayout->addWidget(row);
        // A child created when its parent is already on screen starts hidden, so the row is shown
        // explicitly.
        row->setVisible(true);
    }
}

std::optional<QString> InspectorPanel::replaceWith(const DeviceSpec& product, bool quiet) {
    const Device* d = shown();
    if (!d) return std::nullopt;
    // Identifier and name are copied first, because `d` points into m_rack and the edit below may
    // lead to a new rack state.
    const QUuid id = d->id;
    const QString name = d->name;
    const Inspector::ReplaceOutcome outcome = Inspector::tryReplace(m_rack, id, product);
    // tryReplace() only judged a copy; the replacement is carried out anew on the rack given by
    // the callback, with the old name so that the label stays. A refusal skips this step and
    // leaves just the message.
    if (outcome.commit && m_edit)
        m_edit(QStringLiteral("Remplacer le produit"),
               [id, product, name](Rack& r) { r.update(id, product, name); });
    // A message does not imply failure: a replacement that unplugged cables is committed and also
    // reported. The text is returned even when `quiet` suppresses the box.
    if (outcome.message && !quiet) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Remplacement"), *outcome.message,
                        QMessageBox::Ok, this);
        box.exec();
    }
    return outcome.message;
}

} // namespace zr
