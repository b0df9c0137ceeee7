/*
 * Shows the preferences in three tabs and stores each change as soon as it is made. Controls write
 * to AppSettings, whose changed() signal calls SettingsWindow::reload() to copy the stored values
 * back into every control; m_reloading keeps that copy from being taken for user input. The backup
 * tab works on the same QSettings store directly, counts the archive each time it is shown and
 * opens the recovery window as a sheet. Palette changes repaint the panels, the tab icons and the
 * accent swatch, with a flag to stop the repainting from triggering itself.
 */
#include "app/settingswindow.h"

#include "app/archives.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "app/windowplace.h"
#include "model/numbers.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zr {

namespace {

using Slot = AppSettings::LogoSlot;

// A text in the secondary colour, which follows the palette of its window.
class SecondaryLabel : public QLabel {
public:
    SecondaryLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { follow(); }

protected:
    // setPalette() in follow() sends another PaletteChange to this same method; without
    // m_following the two would call each other without end.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !m_following) follow();
    }

private:
    void follow() {
        // Puts the flag back when the scope ends, whichever way it is left.
        const QScopedValueRollback<bool> guard(m_following, true);
        QPalette p = palette();
        // Starts from the parent's palette, because the label's own already holds the secondary
        // colour set last time. Without a parent, the application's palette serves.
        p.setColor(QPalette::WindowText, Theme::secondaryText(parentWidget() ? parentWidget()->palette()
                                                                             : QGuiApplication::palette()));
        setPalette(p);
    }
    bool m_following = false;
};

// A note in caption size and the secondary colour.
QLabel* note(const QString& text, QWidget* parent) {
    // The caption size is derived from the parent's font, so the parent must not be null.
    auto* label = new SecondaryLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Theme::font(TextStyle::caption, parent->font()));
    return label;
}

QGroupBox* section(const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    return box;
}

// The tile of a logo row.
class LogoTile : public QWidget {
public:
    // Keeps the address of the row's image rather than a copy, and reads it only when painting.
    // LogoRow then has just to call update() after a change, and its image must live as long as
    // the tile, which is its child.
    explicit LogoTile(const std::optional<QImage>* image, QWidget* parent) : QWidget(parent), m_image(image) {
        setFixedSize(130, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        // An alpha of 204 out of 255. The backing is this same black whatever the palette.
        p.setBrush(QColor(0, 0, 0, int(0.8 * 255)));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        // Leaves 118 × 52 for the logo, out of the tile's 130 × 64.
        const QRectF inner = QRectF(rect()).adjusted(6, 6, -6, -6);
        if (*m_image && !(*m_image)->isNull()) {
            QSizeF size = (*m_image)->size();
            // Fits the logo inside while keeping its proportions: 400 × 100 becomes 118 × 29.5,
            // limited by the width. A small image is enlarged in the same way, 20 × 20 becoming 52
            // × 52.
            size.scale(inner.size(), Qt::KeepAspectRatio);
            const QRectF target(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
            // The first star follows the pointer, the second opens the optional, which the test
            // above has shown to hold an image.
            p.drawImage(target, **m_image);
        } else {
            const double side = 26;
            paintSymbol(p, QRectF(inner.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                        QStringLiteral("photo"), Theme::secondaryText(palette()));
        }
    }

private:
    const std::optional<QImage>* m_image;
};

} // namespace

// ---------------------------------------------------------------- LogoRow

LogoRow::LogoRow(QWidget* parent)
    : QWidget(parent), m_tile(new LogoTile(&m_image, this)),
      m_choose(new QPushButton(QStringLiteral("Choisir un logo…"), this)),
      m_remove(new QPushButton(QStringLiteral("Supprimer"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_choose, 0, Qt::AlignLeft);
    buttons->addWidget(m_remove, 0, Qt::AlignLeft);
    row->addLayout(buttons);
    row->addStretch(1);
    m_choose->setAutoDefault(false);
    m_remove->setAutoDefault(false);
    // a destructive action: drawn in red
    QPalette p = m_remove->palette();
    // Only the active and inactive groups turn red. The disabled group is left alone, so the
    // button still looks greyed when there is nothing to remove.
    p.setColor(QPalette::Active, QPalette::ButtonText, Theme::red());
    p.setColor(QPalette::Inactive, QPalette::ButtonText, Theme::red());
    m_remove->setPalette(p);
    // The clicks are passed on as the row's own signals; the row changes no setting itself and
    // waits for setImage().
    connect(m_choose, &QPushButton::clicked, this, &LogoRow::chooseClicked);
    connect(m_remove, &QPushButton::clicked, this, &LogoRow::removeClicked);
    // Brings the tile and the remove button into the empty state from the start.
    setImage(std::nullopt);
}

// A null image counts as no image, so the tile and the button can both rely on m_image alone.
void LogoRow::setImage(const std::optional<QImage>& image) {
    m_image = image && !image->isNull() ? image : std::nullopt;
    m_remove->setEnabled(m_image.has_value());
    m_tile->update();
}

// ---------------------------------------------------------------- KeepStepper

KeepStepper::KeepStepper(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_label, 1);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setAccessibleName(QStringLiteral("Moins"));
    m_up->setAccessibleName(QStringLiteral("Plus"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_down);
    buttons->addWidget(m_up);
    row->addLayout(buttons);
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    // Fills in the label and the state of the arrows, which are blank until a value is set.
    setValue(m_value);
}

// Shows the value as given, even outside the limits, and emits nothing, so a reload cannot write
// back to the store. Above the maximum only the down arrow works, below the minimum only the up
// arrow.
void KeepStepper::setValue(int value) {
    m_value = value;
    m_label->setText(QStringLiteral("Copies gardées par projet : %1").arg(value));
    m_up->setEnabled(value < kMaximum);
    m_down->setEnabled(value > kMinimum);
}

// Answers a click on an arrow. A stored value outside the limits comes back within them on the
// first click, since the result is clamped after the step is added.
void KeepStepper::step(int direction) {
    // in 64 bits, so that a stored extreme value cannot overflow
    const qint64 next = std::clamp<qint64>(qint64(m_value) + direction * kStep, kMinimum, kMaximum);
    // At a limit nothing moves, so no signal is sent and nothing is stored.
    if (next == m_value) return;
    setValue(int(next));
    emit stepped(m_value);
}

// ---------------------------------------------------------------- BackupSettings

BackupSettings::BackupSettings(QSettings* store, QWidget* parent)
    : QWidget(parent), m_store(store),
      m_openFolder([](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {
    auto* column = new QVBoxLayout(this);

    auto* copies = section(QStringLiteral("Copies automatiques des projets"), this);
    auto* copiesLayout = new QVBoxLayout(copies);
    m_enabled = new QCheckBox(QStringLiteral("Garder une copie à chaque enregistrement"), copies);
    m_keep = new KeepStepper(copies);
    copiesLayout->addWidget(m_enabled);
    copiesLayout->addWidget(m_keep);
    copiesLayout->addWidget(
        note(QStringLiteral("Une copie identique à la précédente, ou faite moins de 2 minutes "
                            "après elle, n'est pas gardée. Les plus anciennes disparaissent "
                            "au-delà de ce nombre."),
             copies));
    column->addWidget(copies);

    auto* archives = section(QStringLiteral("Archives"), this);
    auto* archivesLayout = new QVBoxLayout(archives);
    m_summary = new SecondaryLabel(QString(), archives);
    m_recover = new QPushButton(QStringLiteral("Récupérer une sauvegarde…"), archives);
    m_folder = new QPushButton(QStringLiteral("Afficher le dossier"), archives);
    m_recover->setAutoDefault(false);
    m_folder->setAutoDefault(false);
    archivesLayout->addWidget(m_summary);
    archivesLayout->addWidget(m_recover, 0, Qt::AlignLeft);
    archivesLayout->addWidget(m_folder, 0, Qt::AlignLeft);
    column->addWidget(archives);
    column->addStretch(1);

    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        // Goes straight to the store, so AppSettings::changed() is not emitted for it. The reload
        // that follows enables or disables the stepper to match.
        m_store->setValue(QLatin1String(Archives::kEnabledKey), on);
        reload();
    });
    connect(m_keep, &KeepStepper::stepped, this,
            [this](int value) { m_store->setValue(QLatin1String(Archives::kKeepKey), value); });
    connect(m_recover, &QPushButton::clicked, this, &BackupSettings::showRecovery);
    connect(m_folder, &QPushButton::clicked, this, [this] {
        // the folder is not made here: when there is none, nothing happens
        const QString folder = Archives::folder();
        if (QFileInfo(folder).isDir() && m_openFolder) m_openFolder(folder);
    });
    // Only the two settings are read here. Counting the copies is left to showEvent(), so making
    // the window does not have to list the archive; until then the summary shows the initial
    // totals.
    reload();
    m_summary->setText(summaryText(m_count, m_size));
}

BackupSettings::~BackupSettings() {
    // An open sheet goes first: closing it recounts, which must not reach a half-destroyed tab.
    if (m_sheet) {
        // Cuts the destroyed signal's link to refresh() before the sheet goes. The sheet is
        // deleted on the spot, not left to the base class, which would do it after this class's
        // members are gone.
        disconnect(m_sheet, nullptr, this, nullptr);
        delete m_sheet;
    }
}

// Plural from two on: 0 gives "0 copie", 1 gives "1 copie" and 2 gives "2 copies", each followed
// by the total size as the recovery window writes it.
QString BackupSettings::summaryText(int count, qint64 size) {
    return QStringLiteral("%1 copie%2 · %3")
        .arg(count)
        .arg(count >= 2 ? QStringLiteral("s") : QString())
        .arg(RecoveryWindow::sizeText(size));
}

// Copies the two stored settings into the controls. The stepper keeps showing its number when
// copies are turned off, but cannot be changed.
void BackupSettings::reload() {
    const bool enabled = Archives::enabled(*m_store);
    {
        // Setting the box would otherwise emit toggled, whose slot writes to the store and calls
        // this method again.
        const QSignalBlocker block(m_enabled);
        m_enabled->setChecked(enabled);
    }
    m_keep->setValue(Archives::keep(*m_store));
    m_keep->setEnabled(enabled);
}

// Recounts from a new listing. The total starts again from zero because this runs many times in
// the life of the tab, and the settings are read again at the end in case they were changed
// elsewhere.
void BackupSettings::refresh() {
    const QList<Archives::Entry> entries = Archives::list();
    m_count = int(entries.size());
    m_size = 0;
    for (const Archives::Entry& e : entries)
        m_size += e.size;
    m_summary->setText(summaryText(m_count, m_size));
    reload();
}

// Runs each time the tab comes into view, so copies made while it was hidden are counted.
void BackupSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// One sheet at a time: a second click brings the open one to the front. This relies on m_sheet
// being null again once the sheet has been deleted.
void BackupSettings::showRecovery() {
    if (m_sheet) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    m_sheet = new RecoveryWindow(
        [this](const QString& path) {
            // m_open is read when a copy is opened, not when the sheet is made, so an opener set
            // in the meantime is the one used. Without one, the copy is recovered but not opened.
            if (m_open) m_open(path);
        },
        this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself on closing, and the summary is recounted at that moment.
    connect(m_sheet, &QObject::destroyed, this, &BackupSettings::refresh);
    centreWindow(m_sheet, this);
    m_sheet->show();
}

// ---------------------------------------------------------------- SettingsWindow

SettingsWindow::SettingsWindow(QWidget* parent) : SettingsWindow(AppSettings::shared(), parent) {}

// The settings are held by reference and must outlive the window. The backup tab gets the same
// store, so both write to one place.
SettingsWindow::SettingsWindow(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_tabs(new QTabWidget(this)),
      m_backups(new BackupSettings(settings.store(), m_tabs)) {
    setWindowTitle(QStringLiteral("Préférences"));
    setFixedSize(kWidth, kHeight);
    // Logo rows reach the file dialog through this function object, which opens it over this
    // window.
    m_chooseLogo = [this](Slot slot) { m_settings.chooseLogo(slot, this); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_tabs);
    // paintTabIcons() gives out its icons by position, so this order and its array must change
    // together.
    m_tabs->addTab(buildGeneral(), QStringLiteral("Général"));
    m_tabs->addTab(m_backups, QStringLiteral("Sauvegardes"));
    m_tabs->addTab(buildIdentity(), QStringLiteral("Identité"));
    paintPanels();
    paintTabIcons();

    // Closed by the keyboard as any preferences window: Escape, or the desktop's close keys.
    QList<QKeySequence> closing = QKeySequence::keyBindings(QKeySequence::Close);
    // Adds only the keys the desktop does not already list: two shortcuts with the same keys in
    // one window are ambiguous, and neither would close it.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        if (!closing.contains(keys)) closing.append(keys);
    for (const QKeySequence& keys : closing) {
        auto* shortcut = new QShortcut(keys, this);
        // Works wherever the focus is inside the window, including in a text field.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    // Also catches changes made outside this window, which then show in the controls. The call
    // after it fills them for the first time.
    connect(&m_settings, &AppSettings::changed, this, &SettingsWindow::reload);
    reload();
}

void SettingsWindow::paintTabIcons() {
    // The icons are drawn in the palette's text colour at this moment, so they have to be made
    // again when the palette changes.
    const QColor ink = palette().color(QPalette::WindowText);
    const char* icons[] = {"gearshape", "clock.arrow.circlepath", "person.crop.rectangle"};
    for (int i = 0; i < 3; ++i)
        m_tabs->setTabIcon(i, symbolIcon(QString::fromLatin1(icons[i]), ink));
}

void SettingsWindow::paintPanels() {
    // As the editor window: the window's background around, its pages on the panel colour.
    const QScopedValueRollback<bool> guard(m_painting, true);
    QPalette window = palette();
    // The colour comes from the application's palette, not from this window's, which this very
    // method has altered.
    window.setColor(QPalette::Window, Theme::background(QGuiApplication::palette()));
    setPalette(window);
    setAutoFillBackground(true);
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget* page = m_tabs->widget(i);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, Theme::panel(QGuiApplication::palette()));
        page->setPalette(p);
        // A plain child widget paints no background of its own; without this the window's colour
        // would show through and the panel colour would have no effect.
        page->setAutoFillBackground(true);
    }
}

void SettingsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Changes made by paintPanels() itself are skipped. For the others, reload() is needed too,
    // because the outline of the accent swatch uses a palette colour.
    if (event->type() == QEvent::PaletteChange && !m_painting) {
        paintPanels();
        paintTabIcons();
        reload();
    }
}

void SettingsWindow::setOpener(RecoveryWindow::Opener open) {
    m_backups->setOpener(std::move(open));
}

// A scale of 1.2 gives "120 %". The value is not limited to the slider's range.
QString SettingsWindow::percentText(double scale) {
    return QStringLiteral("%1 %").arg(roundedInteger(scale * 100));
}

// The position follows the order of the enumeration: client 0, company 1, flightcase 2.
// buildIdentity() fills the array by those same numbers and must have run before this is used.
LogoRow* SettingsWindow::logoRow(Slot slot) const {
    return m_logos[static_cast<int>(slot)];
}

QWidget* SettingsWindow::buildGeneral() {
    auto* page = new QWidget(m_tabs);
    auto* column = new QVBoxLayout(page);

    auto* form = new QFormLayout;
    m_appearance = new QComboBox(page);
    // The second text is the word that gets stored, and the one AppSettings::scheme() compares;
    // the first is only for display.
    m_appearance->addItem(QStringLiteral("Sombre"), QStringLiteral("dark"));
    m_appearance->addItem(QStringLiteral("Clair"), QStringLiteral("light"));
    m_appearance->addItem(QStringLiteral("Système"), QStringLiteral("system"));
    form->addRow(QStringLiteral("Apparence"), m_appearance);
    m_accent = new QToolButton(page);
    m_accent->setIconSize(QSize(36, 16));
    m_accent->setAccessibleName(QStringLiteral("Accent de l'interface"));
    form->addRow(QStringLiteral("Accent de l'interface"), m_accent);
    column->addLayout(form);

    auto* legibility = section(QStringLiteral("Lisibilité"), page);
    auto* inner = new QVBoxLayout(legibility);
    auto* scaleRow = new QHBoxLayout;
    auto* scaleTitle = new QLabel(QStringLiteral("Taille des textes du rack et du synoptique"), legibility);
    scaleTitle->setWordWrap(true);
    m_scale = new QSlider(Qt::Horizontal, legibility);
    // A slider holds whole numbers only, so 8 to 16 stands for 0.8 to 1.6.
    m_scale->setRange(8, 16); // tenths
    m_scale->setSingleStep(1);
    m_scale->setPageStep(1);
    m_scale->setTickPosition(QSlider::NoTicks);
    m_scaleText = new QLabel(legibility);
    m_scaleText->setFont(Theme::monospacedDigits(Theme::font(TextStyle::callout, font())));
    // A fixed width keeps the slider from shifting as the text goes from "90 %" to "100 %".
    m_scaleText->setFixedWidth(52);
    m_scaleText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scaleRow->addWidget(scaleTitle, 3);
    scaleRow->addWidget(m_scale, 2);
    scaleRow->addWidget(m_scaleText);
    inner->addLayout(scaleRow);
    m_contrast = new QCheckBox(QStringLiteral("Contraste renforcé (étiquettes opaques, traits plus épais)"),
                               legibility);
    m_lightExports = new QCheckBox(
        QStringLiteral("Exports image sur fond clair (impression, salle lumineuse)"), legibility);
    inner->addWidget(m_contrast);
    inner->addWidget(m_lightExports);
    inner->addWidget(
        note(QStringLiteral("Ces réglages valent aussi pour les exports. La taille du texte du reste de "
                            "l'interface suit celle du système."),
             legibility));
    column->addWidget(legibility);
    column->addStretch(1);

    connect(m_appearance, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when reload() meets an unknown appearance; there is then no word to
        // store, and the saved one is kept.
        if (m_reloading || index < 0) return;
        m_settings.setAppearance(m_appearance->itemData(index).toString());
    });
    connect(m_accent, &QToolButton::clicked, this, &SettingsWindow::openAccentDialog);
    connect(m_scale, &QSlider::valueChanged, this, [this](int tenths) {
        // Without this test, merely showing a value would change it: a stored 2.5 puts the slider
        // at 16, which would be written back as 1.6.
        if (m_reloading) return;
        m_settings.setLabelScale(tenths / 10.0);
    });
    connect(m_contrast, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_reloading) m_settings.setHighContrast(on);
    });
    connect(m_lightExports, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_reloading) m_settings.setLightExports(on);
    });
    return page;
}

void SettingsWindow::openAccentDialog() {
    if (m_accentDialog) {
        m_accentDialog->raise();
        return;
    }
    // The text itself is kept, not the colour made from it, so cancelling restores exactly what
    // was stored, even if it was not in the usual form.
    const QString before = m_settings.accentHex();
    m_accentDialog = new QColorDialog(m_settings.accent(), this);
    m_accentDialog->setWindowTitle(QStringLiteral("Accent de l'interface"));
    // The dialog offers an opacity, but hexString() drops it, so it has no effect on the accent.
    m_accentDialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    m_accentDialog->setAttribute(Qt::WA_DeleteOnClose);
    // the colour is stored as it is picked, without its opacity; cancelling puts the old one back
    connect(m_accentDialog, &QColorDialog::currentColorChanged, this,
            [this](const QColor& c) { m_settings.setAccentHex(hexString(c)); });
    connect(m_accentDialog, &QColorDialog::colorSelected, this,
            [this](const QColor& c) { m_settings.setAccentHex(hexString(c)); });
    // `before` is captured by value because this method has returned long before the dialog is
    // closed.
    connect(m_accentDialog, &QDialog::rejected, this, [this, before] { m_settings.setAccentHex(before); });
    // Returns at once, with the dialog modal to this window; the connections above do the rest.
    m_accentDialog->open();
}

QWidget* SettingsWindow::buildIdentity() {
    auto* page = new QWidget(m_tabs);
    auto* column = new QVBoxLayout(page);

    auto* client = section(QStringLiteral("Client / événement"), page);
    auto* clientLayout = new QVBoxLayout(client);
    auto* nameForm = new QFormLayout;
    m_company = new QLineEdit(client);
    nameForm->addRow(QStringLiteral("Nom du client ou de l'événement"), m_company);
    clientLayout->addLayout(nameForm);
    m_useClient = new QCheckBox(QStringLiteral("Afficher le logo client"), client);
    clientLayout->addWidget(m_useClient);
    // The three rows must sit at the positions of their slots, since logoRow() looks them up by
    // the slot's number.
    m_logos[0] = new LogoRow(client);
    clientLayout->addWidget(m_logos[0]);
    column->addWidget(client);

    auto* provider = section(QStringLiteral("Logo prestataire"), page);
    auto* providerLayout = new QVBoxLayout(provider);
    m_useCompany = new QCheckBox(QStringLiteral("Afficher mon logo"), provider);
    providerLayout->addWidget(m_useCompany);
    m_logos[1] = new LogoRow(provider);
    providerLayout->addWidget(m_logos[1]);
    column->addWidget(provider);

    auto* cases = section(QStringLiteral("Logo des flight cases (vue 3D)"), page);
    auto* casesLayout = new QVBoxLayout(cases);
    m_useCase = new QCheckBox(QStringLiteral("Afficher un logo sur les flancs des caisses"), cases);
    casesLayout->addWidget(m_useCase);
    m_logos[2] = new LogoRow(cases);
    casesLayout->addWidget(m_logos[2]);
    // reload() takes this label as the sign that the controls are ready. It must therefore be made
    // after every other control reload() touches, those of the general tab included.
    m_caseNote = note(QString(), cases);
    casesLayout->addWidget(m_caseNote);
    column->addWidget(cases);

    column->addWidget(
        note(QStringLiteral("Les logos client et prestataire s'affichent en haut de la barre latérale "
                            "et sur la première page du PDF."),
             page));
    column->addStretch(1);

    // textEdited comes from typing only, not from setText(), so this slot needs no test of
    // m_reloading.
    connect(m_company, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_settings.setCompany(text); });
    connect(m_useClient, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_reloading) m_settings.setUseClientLogo(on);
    });
    connect(m_useCompany, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_reloading) m_settings.setUseCompanyLogo(on);
    });
    connect(m_useCase, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_reloading) m_settings.setUseCaseLogo(on);
    });
    // Each lambda captures its slot by value. Removing a logo emits changed(), and the reload that
    // follows updates the row.
    for (Slot slot : {Slot::client, Slot::company, Slot::flightcase}) {
        LogoRow* row = logoRow(slot);
        connect(row, &LogoRow::chooseClicked, this, [this, slot] {
            if (m_chooseLogo) m_chooseLogo(slot);
        });
        connect(row, &LogoRow::removeClicked, this, [this, slot] { m_settings.removeLogo(slot); });
    }
    return page;
}

void SettingsWindow::reload() {
    if (!m_caseNote) return; // still being built
    // Held until the end of the method, so none of the setters below is taken for a choice of the
    // user.
    const QScopedValueRollback<bool> guard(m_reloading, true);
    const AppSettings& s = m_settings;

    // an appearance that is none of the three choices shows no choice
    m_appearance->setCurrentIndex(m_appearance->findData(s.appearance()));

    // Sized in device pixels: the 36 × 16 icon takes 72 × 32 at a ratio of 2. With the ratio set
    // on the pixmap, the drawing below can use the logical size.
    QPixmap swatch(m_accent->iconSize() * devicePixelRatioF());
    swatch.setDevicePixelRatio(devicePixelRatioF());
    swatch.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is made into an icon, as a pixmap
        // must not be copied while it is being painted on.
        QPainter p(&swatch);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(s.accent());
        // The half-pixel inset puts the centre of the 1-wide outline in the middle of the edge
        // pixels, so none of it is cut off.
        p.drawRoundedRect(
            QRectF(0.5, 0.5, m_accent->iconSize().width() - 1, m_accent->iconSize().height() - 1), 4, 4);
    }
    m_accent->setIcon(QIcon(swatch));
    m_accent->setToolTip(s.accentHex());

    const double scale = s.labelScale();
    // Only the slider is limited: a stored 0.5 puts it at 8, while the text beside it still reads
    // "50 %".
    m_scale->setValue(int(std::clamp<qint64>(roundedInteger(scale * 10), 8, 16)));
    m_scaleText->setText(percentText(scale));
    m_contrast->setChecked(s.highContrast());
    m_lightExports->setChecked(s.lightExports());

    // Each typed letter is stored and leads back here. Setting the same text again would move the
    // cursor to the end, in the way of anyone typing in the middle.
    if (m_company->text() != s.company()) m_company->setText(s.company());
    m_useClient->setChecked(s.useClientLogo());
    // With no client logo there is nothing to show or hide. The other two boxes stay usable, as
    // they can fall back on the built-in logo.
    m_useClient->setEnabled(s.clientLogo().has_value());
    m_useCompany->setChecked(s.useCompanyLogo());
    m_useCase->setChecked(s.useCaseLogo());

    // Gives the first image present, in the order listed, or nothing when there is none.
    const auto firstOf = [](std::initializer_list<std::optional<QImage>> images) -> std::optional<QImage> {
        for (const auto& image : images)
            if (image) return image;
        return std::nullopt;
    };
    logoRow(Slot::client)->setImage(s.clientLogo());
    // The row shows the logo in use even when its box is unticked; the show flag plays no part
    // here.
    logoRow(Slot::company)->setImage(firstOf({s.companyLogo(), AppSettings::defaultCompanyLogo()}));
    // The same order of fallbacks as AppSettings::shownCaseLogo(), so the tile matches what the
    // cases would carry.
    logoRow(Slot::flightcase)
        ->setImage(firstOf({s.caseLogo(), s.companyLogo(), AppSettings::defaultCompanyLogo()}));
    m_caseNote->setText(s.caseLogo() ? QStringLiteral("Logo propre aux caisses.")
                                     : QStringLiteral("Sans choix, le logo prestataire est utilisé."));
}

} // namespace zr
