/*
 * Builds the side column that edits one zone and keeps it in step with the host. setZone() takes a
 * copy of the zone, remakes the device checkboxes when the device list has changed, then refresh()
 * writes the copy's values into the controls. A user's gesture goes the other way: the control's
 * handler wraps it in a small mutation, and set() applies this to the copy before giving it to the
 * host with a title. The host is expected to answer with setZone(), so showing a value must not
 * count as an edit; refresh() depends on signal blockers and on signals that Qt emits only for the
 * user. The colour wells add a path of their own, handing on colours while their dialog is still
 * open.
 */
#include "cabling/zoneinspector.h"

#include "app/labels.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "model/numbers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace zr {

namespace {

// QSlider holds integers only, so each slider row runs from 0 to this number and is scaled to its
// own range. With 1000 steps a range of 0 to 50 moves by 0.05.
constexpr int kSteps = 1000;

// Drawn in raw pixels, 44 across, then marked as double density, so it measures 22 units on
// screen. The ring is a pen 4 wide centred on the circle's edge: it reaches from 2 to 42 and so
// stays inside the pixmap.
QIcon disc(const QColor& colour, bool ring) {
    QPixmap pm(44, 44);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, 36, 36));
    if (ring) {
        p.setPen(QPen(Qt::white, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 4, 36, 36));
    }
    // Painting ends before the pixmap is changed and copied into the icon. The ratio is set only
    // now because, set earlier, it would double the coordinates used above.
    p.end();
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

// 36 by 24 pixels at double density gives 18 by 12, the fixed size of the buttons in the position
// grid.
QIcon cellIcon(const QColor& colour) {
    QPixmap pm(36, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0, 0, 36, 24), 6, 6);
    p.end();
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

// Linear from position to value: position 500 on a range of 0.5 to 10 gives 0.5 + 9.5 × 0.5 =
// 5.25.
double sliderValue(const QSlider* s, double lo, double hi) {
    return lo + (hi - lo) * double(s->value()) / kSteps;
}

// The inverse of sliderValue(), with values outside the range held at its ends: 60 on a range of 0
// to 50 gives position 1000. `hi` must differ from `lo`, since their difference is the divisor.
int sliderPosition(double v, double lo, double hi) {
    // Clamping leaves a NaN as it is, and turning one into an int is undefined. Infinities also go
    // to 0 here, not to the end of the range.
    if (!std::isfinite(v)) return 0;
    return int(roundedInteger(std::clamp((v - lo) / (hi - lo), 0.0, 1.0) * kSteps));
}

// Only red, green and blue are passed on, as fractions from 0 to 1; the alpha of the colour is
// dropped.
quint32 hexOf(const QColor& c) {
    return Device::hex(Rgb{c.redF(), c.greenF(), c.blueF()});
}

} // namespace

// Each click makes a new dialog and returns while it is still open, so what its handlers need must
// outlive this function: `before` is copied into them and `live` is shared between them. The well
// never changes its own colour here; it waits for its owner to call setColour().
ColourWell::ColourWell(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    connect(this, &QPushButton::clicked, this, [this] {
        // The colour applies while it is chosen; OK keeps the last one (and stores the colour shown
        // when nothing was changed), cancelling puts back what was there before.
        const QColor before = m_colour;
        // Called before any colour is handed on, so the owner can still record the state to go
        // back to.
        if (onOpened) onOpened();
        // The last colour handed on, empty until there is one. The three handlers read it to tell
        // an untouched dialog from one that has already changed something.
        auto live = std::make_shared<std::optional<QColor>>();
        auto* dialog = new QColorDialog(m_colour, this);
        // setOptions() replaces the whole set of options, so the alpha channel stays hidden.
        dialog->setOptions(QColorDialog::DontUseNativeDialog);
        // Without this, each click would leave one more closed dialog alive as a child of the
        // well.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QColorDialog::currentColorChanged, this, [this, live](const QColor& c) {
            // A colour equal to the last one sent is skipped, so that it does not make a second
            // change. rgb() compares 8 bits per channel and ignores alpha.
            if (!c.isValid() || (*live && (*live)->rgb() == c.rgb())) return;
            *live = c;
            choose(c);
        });
        connect(dialog, &QColorDialog::colorSelected, this, [this, live](const QColor& c) {
            // The accepted colour has usually been sent already by the handler above; it is sent
            // here only when it differs or when none was sent.
            if (!*live || (*live)->rgb() != c.rgb()) choose(c);
        });
        connect(dialog, &QDialog::rejected, this, [this, live, before] {
            // Nothing was handed on, so there is nothing to put back and no change is made.
            if (!*live) return;
            if (onCancelled)
                onCancelled();
            else
                choose(before);
        });
        // Unlike exec(), open() returns at once, and the host goes on handling the live changes
        // while the dialog is up.
        dialog->open();
    });
}

// Changes only what the button shows and what the next dialog starts from. It does not call
// onChosen, so refresh() can use it freely.
void ColourWell::setColour(const QColor& colour) {
    m_colour = colour;
    setIcon(disc(colour, false));
}

// Passes the colour to the owner without storing it in m_colour. An invalid colour is dropped,
// such as the one a well holds before its first setColour().
void ColourWell::choose(const QColor& colour) {
    if (onChosen && colour.isValid()) onChosen(colour);
}

namespace ZoneTexts {

// The value is cut, not rounded: 0.559 shows 55 %. Since 0.29 × 100 falls just under 29 in binary,
// it shows 28 %.
QString opacity(double v) {
    return QString::number(truncatedInteger(v * 100)) + QStringLiteral(" %");
}

// asprintf() writes a point whatever the locale, unlike the position cells, which use the user's
// locale. A value that is not finite shows as a dash.
QString width(double v) {
    if (!std::isfinite(v)) return QStringLiteral("–");
    return QString::asprintf("%.1f", v);
}

QString whole(double v) {
    return QString::number(truncatedInteger(v));
}

// The user's locale is tried first, then the C locale, so with French settings both "12,5" and
// "12.5" give 12.5. Empty text fails both and gives none. A number under the floor is raised, not
// refused: 10 with a floor of 40 gives 40. There is no upper limit.
std::optional<double> cell(const QString& text, double floor) {
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v < floor ? floor : v;
}

} // namespace ZoneTexts

// Creates the controls once and leaves them without values; the device list stays empty until the
// first setZone(). refresh() uses the member pointers without checking them, so it must not run
// before they are all set. The callbacks may be empty, as each is tested before it is called.
ZoneInspector::ZoneInspector(Change change, std::function<void()> duplicate, std::function<void()> remove,
                             std::function<void(bool)> reorder, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_change(std::move(change)) {
    setObjectName(QStringLiteral("zoneInspector"));
    setFixedWidth(290);
    // A child widget does not paint its own background by default; without this the Window colour
    // set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::panel());
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the width of the content the same when refresh() shows or
    // hides rows.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scrollPastFields(scroll);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    // Header.
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(content);
    followPalette(icon, QStringLiteral("icon"), [icon] {
        icon->setPixmap(symbolIcon(QStringLiteral("rectangle.dashed"), icon->palette().color(QPalette::WindowText))
                            .pixmap(16, 16));
    });
    header->addWidget(icon);
    header->addWidget(styledLabel(QStringLiteral("Zone"), content, TextStyle::headline, QColor(), false));
    header->addStretch(1);
    m_close = new QToolButton(content);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setAutoRaise(true);
    setSymbolIcon(m_close, QStringLiteral("xmark"));
    connect(m_close, &QToolButton::clicked, this, [close] {
        if (close) close();
    });
    header->addWidget(m_close);
    column->addLayout(header);

    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Nom de la zone"));
    // textEdited comes only from typing, not from setText(), so showing a stored name does not
    // send a rename. Each keystroke sends a change.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) {
        set(ZoneTitles::rename(), [t](SynoptiqueZone& z) { z.name = t; });
    });
    column->addWidget(m_name);

    auto* iconRow = new QHBoxLayout();
    iconRow->addWidget(styledLabel(QStringLiteral("Icône"), content, TextStyle::callout, QColor(), false));
    m_icon = new QComboBox(content);
    m_icon->setObjectName(QStringLiteral("icon"));
    // The name is kept as the item's data, where the handler and refresh() look it up. Only the
    // empty name, for no icon, gets a text; the others show their symbol alone.
    for (const QString& name : SynoptiqueZone::icons())
        m_icon->addItem(name.isEmpty() ? QStringLiteral("Aucune") : QString(), name);
    followPalette(m_icon, QStringLiteral("icons"), [this] {
        const QColor ink = m_icon->palette().color(QPalette::Active, QPalette::Text);
        // Item icons are pixmaps in a fixed ink, so they are drawn again with the colour of the
        // current palette. The entry without an icon is skipped.
        for (int i = 0; i < m_icon->count(); ++i) {
            const QString name = m_icon->itemData(i).toString();
            if (!name.isEmpty()) m_icon->setItemIcon(i, symbolIcon(name, ink));
        }
    });
    connect(m_icon, &QComboBox::activated, this, [this](int i) {
        const QString name = m_icon->itemData(i).toString();
        set(ZoneTitles::icon(), [name](SynoptiqueZone& z) { z.icon = name; });
    });
    iconRow->addWidget(m_icon, 1);
    column->addLayout(iconRow);

    // Couleurs.
    QVBoxLayout* body = nullptr;
    column->addWidget(section(QStringLiteral("Couleurs"), body));
    auto* swatches = new QHBoxLayout();
    swatches->setSpacing(5);
    for (quint32 hex : SynoptiqueZone::palette()) {
        auto* b = new QToolButton(content);
        b->setAutoRaise(true);
        b->setIconSize(QSize(18, 18));
        // refresh() reads this property back to draw the disc and to decide which swatch gets the
        // ring.
        b->setProperty("hex", hex);
        connect(b, &QToolButton::clicked, this, [this, hex] {
            set(ZoneTitles::colour(), [hex](SynoptiqueZone& z) { z.fillHex = hex; });
        });
        m_swatches.append(b);
        swatches->addWidget(b);
    }
    swatches->addStretch(1);
    body->addLayout(swatches);
    m_fill = new ColourWell(QStringLiteral("Couleur du fond"), content);
    watchChooser(m_fill);
    m_fill->onChosen = [this](const QColor& c) {
        const quint32 hex = hexOf(c);
        set(ZoneTitles::colour(), [hex](SynoptiqueZone& z) { z.fillHex = hex; });
    };
    body->addWidget(m_fill);
    // The range given here is repeated in refresh() where the handle is placed. The two must
    // agree, or the handle would stand for another value than the one stored; this holds for each
    // slider row.
    body->addWidget(sliderRow(QStringLiteral("Opacité du fond"), 0, 1, m_opacity, m_opacityText, [this](double v) {
        set(ZoneTitles::opacity(), [v](SynoptiqueZone& z) { z.fillOpacity = v; });
    }));

    // Bordure.
    column->addWidget(section(QStringLiteral("Bordure"), body));
    auto* styles = new QHBoxLayout();
    styles->setSpacing(0);
    m_styles = new QButtonGroup(this);
    m_styles->setExclusive(true);
    for (SynoptiqueZone::Border b : allCases<SynoptiqueZone::Border>()) {
        auto* button = new QToolButton(content);
        button->setText(SynoptiqueZone::label(b));
        button->setCheckable(true);
        // The enum value serves as the button's id: the click handler casts it back, and
        // styleButton() and refresh() find the button by it.
        m_styles->addButton(button, int(b));
        styles->addWidget(button);
    }
    styles->addStretch(1);
    // idClicked is emitted for a click, not for setChecked(), so refresh() does not trigger it.
    connect(m_styles, &QButtonGroup::idClicked, this, [this](int id) {
        const auto b = static_cast<SynoptiqueZone::Border>(id);
        set(ZoneTitles::border(), [b](SynoptiqueZone& z) { z.border = b; });
    });
    body->addLayout(styles);
    m_widthRow = sliderRow(QStringLiteral("Épaisseur"), 0.5, 10, m_width, m_widthText, [this](double v) {
        set(ZoneTitles::border(), [v](SynoptiqueZone& z) { z.borderWidth = v; });
    });
    body->addWidget(m_widthRow);
    m_borderColourRow = new QWidget(content);
    auto* borderColour = new QHBoxLayout(m_borderColourRow);
    borderColour->setContentsMargins(0, 0, 0, 0);
    m_borderWell = new ColourWell(QStringLiteral("Couleur"), m_borderColourRow);
    watchChooser(m_borderWell);
    m_borderWell->onChosen = [this](const QColor& c) {
        const quint32 hex = hexOf(c);
        set(ZoneTitles::colour(), [hex](SynoptiqueZone& z) { z.borderHex = hex; });
    };
    m_likeFill = new QPushButton(QStringLiteral("Comme le fond"), m_borderColourRow);
    // Removes the border's own colour instead of copying the fill's, so the border goes on
    // following later changes of the fill.
    connect(m_likeFill, &QPushButton::clicked, this,
            [this] { set(ZoneTitles::border(), [](SynoptiqueZone& z) { z.borderHex.reset(); }); });
    borderColour->addWidget(m_borderWell);
    borderColour->addWidget(m_likeFill);
    borderColour->addStretch(1);
    body->addWidget(m_borderColourRow);
    body->addWidget(sliderRow(QStringLiteral("Coins arrondis"), 0, 50, m_radius, m_radiusText, [this](double v) {
        set(ZoneTitles::corners(), [v](SynoptiqueZone& z) { z.radius = v; });
    }));

    // Texte.
    column->addWidget(section(QStringLiteral("Texte"), body));
    body->addWidget(sliderRow(QStringLiteral("Taille"), 8, 48, m_size, m_sizeText, [this](double v) {
        set(ZoneTitles::text(), [v](SynoptiqueZone& z) { z.textSize = v; });
    }));
    auto* toggles = new QHBoxLayout();
    m_bold = new QCheckBox(QStringLiteral("Gras"), content);
    m_upper = new QCheckBox(QStringLiteral("MAJUSCULES"), content);
    // clicked, unlike toggled, is not emitted by setChecked(). That is why refresh() can set the
    // checkboxes without blocking their signals.
    connect(m_bold, &QCheckBox::clicked, this,
            [this](bool on) { set(ZoneTitles::text(), [on](SynoptiqueZone& z) { z.bold = on; }); });
    connect(m_upper, &QCheckBox::clicked, this,
            [this](bool on) { set(ZoneTitles::text(), [on](SynoptiqueZone& z) { z.uppercase = on; }); });
    toggles->addWidget(m_bold);
    toggles->addWidget(m_upper);
    toggles->addStretch(1);
    body->addLayout(toggles);
    auto* textColour = new QHBoxLayout();
    m_textWell = new ColourWell(QStringLiteral("Couleur"), content);
    watchChooser(m_textWell);
    m_textWell->onChosen = [this](const QColor& c) {
        const quint32 hex = hexOf(c);
        set(ZoneTitles::colour(), [hex](SynoptiqueZone& z) { z.textHex = hex; });
    };
    m_white = new QPushButton(QStringLiteral("Blanc"), content);
    // Clears the zone's own text colour instead of storing white. refresh() then shows the well in
    // white and hides this button.
    connect(m_white, &QPushButton::clicked, this,
            [this] { set(ZoneTitles::text(), [](SynoptiqueZone& z) { z.textHex.reset(); }); });
    textColour->addWidget(m_textWell);
    textColour->addWidget(m_white);
    textColour->addStretch(1);
    body->addLayout(textColour);
    auto* positionRow = new QHBoxLayout();
    positionRow->addWidget(styledLabel(QStringLiteral("Position du nom"), content, TextStyle::callout, QColor(), false));
    positionRow->addStretch(1);
    auto* gridBox = new QWidget(content);
    gridBox->setFixedWidth(66);
    auto* grid = new QGridLayout(gridBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    for (SynoptiqueZone::TextPosition pos : allCases<SynoptiqueZone::TextPosition>()) {
        auto* cellButton = new QToolButton(gridBox);
        cellButton->setAutoRaise(true);
        cellButton->setFixedSize(18, 12);
        cellButton->setIconSize(QSize(18, 12));
        cellButton->setObjectName(QStringLiteral("position-") + enumName(pos));
        connect(cellButton, &QToolButton::clicked, this,
                [this, pos] { set(ZoneTitles::text(), [pos](SynoptiqueZone& z) { z.textPosition = pos; }); });
        // Three cells to a row, in the order of the enum: value 5 goes to row 1, column 2.
        grid->addWidget(cellButton, int(pos) / 3, int(pos) % 3);
        // positionCell() and refresh() use the enum value as an index into this list, so the cells
        // must be added in enum order, starting from 0.
        m_positions.append(cellButton);
    }
    positionRow->addWidget(gridBox);
    body->addLayout(positionRow);

    // Position et taille, or automatic.
    column->addWidget(section(QStringLiteral("Position et taille"), body, &m_positionHeading));
    // This block and m_automatic are both built here; refresh() shows one or the other. The lock
    // sits in this one, so it is hidden while the zone follows devices.
    m_free = new QWidget(content);
    auto* freeColumn = new QVBoxLayout(m_free);
    freeColumn->setContentsMargins(0, 0, 0, 0);
    auto* cells = new QGridLayout();
    cells->setHorizontalSpacing(8);
    cells->setVerticalSpacing(6);
    const QString cellNames[4] = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Largeur"),
                                  QStringLiteral("Hauteur")};
    for (int i = 0; i < 4; ++i) {
        auto* cellBox = new QHBoxLayout();
        cellBox->setSpacing(4);
        SecondaryLabel* l = secondaryLabel(cellNames[i], m_free);
        l->setFixedWidth(52);
        cellBox->addWidget(l);
        m_cells[i] = new QLineEdit(m_free);
        m_cells[i]->setObjectName(cellNames[i]);
        m_cells[i]->setFixedWidth(64);
        cellBox->addWidget(m_cells[i]);
        cells->addLayout(cellBox, i / 2, i % 2);
        // X and Y may be negative, down to -2000; a width or height under 40 becomes 40.
        const double floor = i < 2 ? -2000 : 40;
        // Sent on Return or when the cell loses focus, so a half-typed number does not move the
        // zone.
        connect(m_cells[i], &QLineEdit::editingFinished, this, [this, i, floor] {
            const std::optional<double> v = ZoneTexts::cell(m_cells[i]->text(), floor);
            if (!v) {
                // Text that is not a number sends no change. The stored values are shown again,
                // except in a cell that still has focus and modified text.
                refresh();
                return;
            }
            const double value = *v;
            set(ZoneTitles::frame(), [i, value](SynoptiqueZone& z) {
                // In the same order as cellNames, so that index i means the same field in both.
                double* fields[4] = {&z.x, &z.y, &z.w, &z.h};
                *fields[i] = value;
            });
        });
    }
    freeColumn->addLayout(cells);
    m_lock = new QCheckBox(QStringLiteral("Verrouillée"), m_free);
    connect(m_lock, &QCheckBox::clicked, this,
            [this](bool on) { set(ZoneTitles::lock(), [on](SynoptiqueZone& z) { z.locked = on; }); });
    freeColumn->addWidget(m_lock);
    body->addWidget(m_free);
    m_automatic = new QWidget(content);
    auto* autoColumn = new QVBoxLayout(m_automatic);
    autoColumn->setContentsMargins(0, 0, 0, 0);
    autoColumn->addWidget(secondaryLabel(QStringLiteral("La zone suit les appareils qu'elle entoure."), m_automatic,
                                         TextStyle::caption, true));
    autoColumn->addWidget(sliderRow(QStringLiteral("Marge"), 4, 80, m_padding, m_paddingText, [this](double v) {
        set(ZoneTitles::padding(), [v](SynoptiqueZone& z) { z.padding = v; });
    }));
    body->addWidget(m_automatic);

    // Appareils entourés.
    column->addWidget(section(QStringLiteral("Appareils entourés"), body));
    body->addWidget(secondaryLabel(
        QStringLiteral("Cochez des appareils : la zone se cale sur eux et les suit. Aucun : placement libre."), content,
        TextStyle::caption, true));
    // Left empty here; rebuildDevices() fills it.
    m_deviceList = new QVBoxLayout();
    m_deviceList->setSpacing(4);
    body->addLayout(m_deviceList);

    // Order, duplicate, delete.
    auto* order = new QHBoxLayout();
    m_front = new QPushButton(QStringLiteral("Devant"), content);
    setSymbolIcon(m_front, QStringLiteral("square.3.layers.3d.top.filled"));
    m_front->setToolTip(QStringLiteral("Au-dessus des autres zones"));
    m_back = new QPushButton(QStringLiteral("Derrière"), content);
    setSymbolIcon(m_back, QStringLiteral("square.3.layers.3d.bottom.filled"));
    m_back->setToolTip(QStringLiteral("Sous les autres zones"));
    // The flag tells the host the direction: true for the front, false for the back.
    connect(m_front, &QPushButton::clicked, this, [reorder] {
        if (reorder) reorder(true);
    });
    connect(m_back, &QPushButton::clicked, this, [reorder] {
        if (reorder) reorder(false);
    });
    order->addWidget(m_front);
    order->addWidget(m_back);
    order->addStretch(1);
    column->addLayout(order);
    auto* actions = new QHBoxLayout();
    m_duplicate = new QPushButton(QStringLiteral("Dupliquer"), content);
    m_delete = new QPushButton(QStringLiteral("Supprimer"), content);
    m_delete->setObjectName(QStringLiteral("delete"));
    // A destructive action: drawn in red.
    QPalette destructive = m_delete->palette();
    // Only the active and inactive groups are set, so a disabled button keeps its usual greyed
    // text.
    destructive.setColor(QPalette::Active, QPalette::ButtonText, Theme::red());
    destructive.setColor(QPalette::Inactive, QPalette::ButtonText, Theme::red());
    m_delete->setPalette(destructive);
    connect(m_duplicate, &QPushButton::clicked, this, [duplicate] {
        if (duplicate) duplicate();
    });
    connect(m_delete, &QPushButton::clicked, this, [remove] {
        if (remove) remove();
    });
    actions->addWidget(m_duplicate);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addStretch(1);
}

// Points `body` at the layout of the new section. The constructor reuses one variable for all its
// sections, so rows added after a call land in the latest one. The heading is put in capitals only
// here: code that changes it later through `headingLabel` must supply capitals itself, as
// refresh() does.
QWidget* ZoneInspector::section(const QString& heading, QVBoxLayout*& body, QLabel** headingLabel) {
    auto* box = new QWidget(this);
    body = new QVBoxLayout(box);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(7);
    SecondaryLabel* title = secondaryLabel(heading.toUpper(), box);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    body->addWidget(title);
    if (headingLabel) *headingLabel = title;
    return box;
}

// Sets `slider` and `text` in the caller's members through the references. The value text starts
// empty and is written only by refresh(), not while the handle moves.
QWidget* ZoneInspector::sliderRow(const QString& label, double lo, double hi, QSlider*& slider, QLabel*& text,
                                  std::function<void(double)> write) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* name = styledLabel(label, row, TextStyle::callout, QColor(), false);
    name->setFixedWidth(100);
    layout->addWidget(name);
    slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(label);
    slider->setRange(0, kSteps);
    layout->addWidget(slider, 1);
    text = styledLabel(QString(), row, TextStyle::caption, QColor(), false);
    text->setFont(Theme::monospacedDigits(text->font()));
    text->setFixedWidth(40);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(text);
    QSlider* s = slider;
    // valueChanged also fires for setValue() in code, so whoever places the handle without meaning
    // an edit must block the slider's signals.
    connect(s, &QSlider::valueChanged, this, [s, lo, hi, write](int) { write(sliderValue(s, lo, hi)); });
    return row;
}

// The snapshot is shared by the three wells and covers all three colours. It is needed because
// ColourWell's own fallback chooses the colour it showed: a border that followed the fill would
// come back with a colour of its own.
void ZoneInspector::watchChooser(ColourWell* well) {
    // A cancelled chooser gives the zone back the colours it had when it opened, absent ones
    // included, in the same undo step as the colours it tried.
    well->onOpened = [this] {
        m_colourBefore = ColoursBefore{m_zone.fillHex, m_zone.borderHex, m_zone.textHex};
    };
    well->onCancelled = [this] {
        // Copied so that the mutation, which the host receives and may run later, does not change
        // when another chooser opens and overwrites the member.
        const ColoursBefore before = m_colourBefore;
        set(ZoneTitles::colour(), [before](SynoptiqueZone& z) {
            z.fillHex = before.fill;
            z.borderHex = before.border;
            z.textHex = before.text;
        });
    };
}

// Null when no button has that id.
QAbstractButton* ZoneInspector::styleButton(SynoptiqueZone::Border border) const {
    return m_styles->button(int(border));
}

// value() returns null for an index outside the list instead of failing.
QAbstractButton* ZoneInspector::positionCell(SynoptiqueZone::TextPosition p) const {
    return m_positions.value(int(p));
}

// The mutation runs here on the local copy and is then given to the host for its own zone, so it
// must carry its values by copy. The order matters: the host may call setZone() from within
// m_change, and applying the mutation after that could append a device twice. The move also leaves
// `mutation` unfit for use.
void ZoneInspector::set(const QString& title, std::function<void(SynoptiqueZone&)> mutation) {
    // The column shows what it sends at once; the host then shows the stored zone again.
    mutation(m_zone);
    if (m_change) m_change(title, std::move(mutation));
}

// The checkboxes are remade before refresh(), which ticks them from the zone just stored.
void ZoneInspector::setZone(const Rack& rack, const SynoptiqueZone& zone) {
    m_zone = zone;
    rebuildDevices(rack);
    refresh();
}

void ZoneInspector::rebuildDevices(const Rack& rack) {
    // Holds the id and name of each device that has ports, in rack order. The names and the order
    // take part in the comparison below, so a rename or a move also remakes the checkboxes.
    QList<std::pair<QUuid, QString>> devices;
    for (const Device& d : rack.devices)
        if (!d.spec.allPorts().isEmpty()) devices.append({d.id, d.name});
    // Besides saving work, this keeps the checkboxes alive when a click on one of them leads back
    // here through the host; deleting it during its own signal would be unsafe.
    if (devices == m_devices) return;
    m_devices = devices;
    // Deleting a widget also takes it out of its parent and its layout. The map is cleared
    // straight after, as its pointers are then dangling.
    for (QCheckBox* c : std::as_const(m_deviceToggles))
        delete c;
    m_deviceToggles.clear();
    for (const auto& [id, name] : devices) {
        auto* toggle = new QCheckBox(name, this);
        toggle->setFont(Theme::font(TextStyle::callout));
        // A lambda cannot capture a structured binding in C++17, so the id is copied to a plain
        // variable.
        const QUuid device = id;
        connect(toggle, &QCheckBox::clicked, this, [this, device](bool on) {
            set(ZoneTitles::devices(), [device, on](SynoptiqueZone& z) {
                // Unticking removes each occurrence of the id, so the box cannot stay ticked
                // because of a duplicate.
                if (on)
                    z.deviceIDs.append(device);
                else
                    z.deviceIDs.removeAll(device);
            });
        });
        m_deviceList->addWidget(toggle);
        m_deviceToggles.insert(id, toggle);
    }
}

// Writes m_zone into the controls without sending any change. A control added here needs either a
// blocker or a handler on a signal that only the user can cause.
void ZoneInspector::refresh() {
    const SynoptiqueZone& z = m_zone;
    showText(m_name, z.name);
    {
        const QSignalBlocker b(m_icon);
        // An icon name missing from the menu gives index -1, which leaves the menu with nothing
        // selected; the zone keeps its name.
        m_icon->setCurrentIndex(m_icon->findData(z.icon));
    }
    for (QAbstractButton* b : m_swatches) {
        const quint32 hex = b->property("hex").toUInt();
        // The ring goes to the swatch equal to the fill. A colour picked in the chooser that is
        // not in the palette leaves them all without one.
        b->setIcon(disc(colourOfHex(hex), hex == z.fillHex));
    }
    m_fill->setColour(colourOfHex(z.fillHex));
    const auto setSlider = [](QSlider* s, double v, double lo, double hi) {
        // Without the blocker, showing a value would change it: a radius of 60 is placed at the
        // end of the 0 to 50 range, and the handler would store 50.
        const QSignalBlocker b(s);
        s->setValue(sliderPosition(v, lo, hi));
    };
    setSlider(m_opacity, z.fillOpacity, 0, 1);
    m_opacityText->setText(ZoneTexts::opacity(z.fillOpacity));
    // The group is exclusive, so checking one button releases the one before.
    if (QAbstractButton* b = m_styles->button(int(z.border))) {
        const QSignalBlocker block(m_styles);
        b->setChecked(true);
    }
    // Without a border its width and colour rows are hidden, but they are still filled below and
    // are correct when they come back.
    const bool bordered = z.border != SynoptiqueZone::Border::none;
    m_widthRow->setVisible(bordered);
    m_borderColourRow->setVisible(bordered);
    setSlider(m_width, z.borderWidth, 0.5, 10);
    m_widthText->setText(ZoneTexts::width(z.borderWidth));
    // Without a colour of its own, the border shows the fill's, and there is nothing for the
    // "Comme le fond" button to clear.
    m_borderWell->setColour(colourOfHex(z.borderHex.value_or(z.fillHex)));
    m_likeFill->setVisible(z.borderHex.has_value());
    setSlider(m_radius, z.radius, 0, 50);
    m_radiusText->setText(ZoneTexts::whole(z.radius));
    setSlider(m_size, z.textSize, 8, 48);
    m_sizeText->setText(ZoneTexts::whole(z.textSize));
    m_bold->setChecked(z.bold);
    m_upper->setChecked(z.uppercase);
    m_textWell->setColour(colourOfHex(z.textHex.value_or(0xFFFFFF)));
    m_white->setVisible(z.textHex.has_value());
    for (int i = 0; i < m_positions.size(); ++i)
        m_positions[i]->setIcon(cellIcon(i == int(z.textPosition) ? Theme::blue()
                                                                    : withAlpha(Theme::secondaryText(), 0.35)));
    const bool automatic = z.isAutomatic();
    m_positionHeading->setText(automatic ? QStringLiteral("POSITION (AUTOMATIQUE)")
                                         : QStringLiteral("POSITION ET TAILLE"));
    m_free->setVisible(!automatic);
    m_automatic->setVisible(automatic);
    const double values[4] = {z.x, z.y, z.w, z.h};
    // A cell that has focus and modified text is left alone, so a refresh does not wipe out what
    // is being typed. The others show whole numbers in the user's locale, or nothing for a value
    // that is not finite.
    for (int i = 0; i < 4; ++i)
        if (!m_cells[i]->hasFocus() || !m_cells[i]->isModified())
            showText(m_cells[i], std::isfinite(values[i]) ? QLocale().toString(values[i], 'f', 0) : QString());
    m_lock->setChecked(z.locked);
    setSlider(m_padding, z.padding, 4, 80);
    m_paddingText->setText(ZoneTexts::whole(z.padding));
    // Only the ticks are set: ids in the zone that have no checkbox, such as a device without
    // ports, stay in its list.
    for (auto it = m_deviceToggles.constBegin(); it != m_deviceToggles.constEnd(); ++it)
        it.value()->setChecked(z.deviceIDs.contains(it.key()));
}

} // namespace zr
