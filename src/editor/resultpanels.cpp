/*
 * Builds the column of results for the current rack, from audit, thermal, power and blank panels
 * to totals, depth conflicts and export commands, and keeps it up to date. The constructor creates
 * every part once; the controller's signals then lead to refresh, which hands one copy of the rack
 * to all of them. While the column is hidden, refresh only sets a stale flag and showEvent does
 * the work later. Export actions read the rack or the project when they are clicked, not when they
 * are built. Some of them go through replaceable hooks, and setHooks disables the actions whose
 * hook is empty.
 */
#include "editor/resultpanels.h"

#include "export/usdzexport.h"

#include "app/document.h"
#include "app/foldpanel.h"
#include "app/theme.h"
#include "editor/editorcontroller.h"
#include "editor/estimatereminder.h"
#include "editor/widgets.h"
#include "export/bridge.h"
#include "export/preparation.h"
#include "export/rackimage.h"
#include "export/racktables.h"
#include "model/numbers.h"
#include "power/auditpanel.h"
#include "power/blankspanel.h"
#include "power/circuits.h"
#include "power/panelparts.h"
#include "power/powerpanel.h"
#include "power/thermalpanel.h"
#include "power/upspanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

namespace {

// Icons readable on both schemes: they are drawn once.
const QColor kIconGrey(142, 142, 147);

// The pointer to member lets one loop add up any numeric field of the device specification:
// weights of 2.5 and 4 give 6.5. A rack without devices gives 0.
double sum(const Rack& rack, double DeviceSpec::*member) {
    double total = 0;
    for (const Device& d : rack.devices) total += d.spec.*member;
    return total;
}

// A menu shown by a button stretched to the section's width.
QToolButton* menuButton(const QString& text, const QString& icon, const QString& tip, QMenu* menu, QWidget* parent) {
    // InstantPopup opens the menu on a press, as the button has no action of its own. QToolButton
    // does not take ownership of the menu, so the caller must give it a parent; here the menus
    // belong to the section's body.
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(editorIcon(icon, kIconGrey));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!tip.isEmpty()) button->setToolTip(tip);
    return button;
}

QPushButton* wideButton(const QString& text, const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QPushButton(editorIcon(icon, kIconGrey), text, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!tip.isEmpty()) button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

} // namespace

ResultPanels::ResultPanels(EditorController* controller, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_controller(controller), m_folds(folds) {
    setObjectName(QStringLiteral("resultPanels"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const Rack rack = m_controller->rack();
    // The panels receive callbacks instead of the controller: this one selects a device, the next
    // applies a titled change to the rack.
    const auto select = [this](const QUuid& id) { m_controller->setSelection(id); };
    const auto edit = [this](const QString& title, std::function<void(Rack&)> mutation) {
        m_controller->edit(title, mutation);
    };
    m_audit = new AuditPanel(rack, select, this, folds);
    m_thermal = new ThermalPanel(rack, this, folds);
    m_ups = new UPSPanel(
        rack,
        [this](const QUuid& id) {
            // Unlike the plain select callback, this one also switches the sidebar to the edit tab
            // once the device is selected.
            m_controller->setSelection(id);
            m_controller->setSide(SideTab::edit);
        },
        this, folds);
    m_blanks = new BlanksPanel(rack, edit, this, folds);
    m_power = new PowerPanel(rack, edit, select, this, folds);
    column->addWidget(m_audit);
    column->addWidget(m_thermal);
    column->addWidget(m_ups);
    column->addWidget(m_blanks);
    // The build functions create their section and return it, so the place of the call sets its
    // place in the column. They use m_controller and m_folds, which the initialiser list has
    // already set.
    column->addWidget(buildTotals());
    column->addWidget(m_power);
    m_conflicts = new FoldPanel(QStringLiteral("Conflits de profondeur"), QStringLiteral("exclamationmark.triangle.fill"),
                                Theme::red(), QStringLiteral("conflicts"), this, folds);
    auto* conflicts = new QWidget(m_conflicts);
    m_conflictList = new QVBoxLayout(conflicts);
    m_conflictList->setContentsMargins(0, 0, 0, 0);
    m_conflictList->setSpacing(4);
    m_conflicts->setContent(conflicts);
    column->addWidget(m_conflicts);
    column->addWidget(buildExport());
    column->addStretch(1);

    connect(m_controller, &EditorController::projectChanged, this, &ResultPanels::refresh);
    connect(m_controller, &EditorController::currentRackChanged, this, &ResultPanels::refresh);
    // refresh skips a hidden column only once m_built is set, so this first call fills every part
    // before the widget has been shown.
    refresh();
}

QWidget* ResultPanels::buildTotals() {
    m_totals = new FoldPanel(QStringLiteral("Totaux du rack"), QStringLiteral("sum"), panel::sectionTint(),
                             QStringLiteral("totals"), this, m_folds);
    auto* body = new QWidget(m_totals);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The order of these names is tied to the order of the values in refreshTotals, which pairs
    // them by index. A row added, removed or moved here needs the same change there, including the
    // loop's count.
    for (const QString& name : {QStringLiteral("Appareils"), QStringLiteral("U occupés en façade"),
                                QStringLiteral("Poids du matériel"), QStringLiteral("Puissance"),
                                QStringLiteral("Intensité sous 230 V"), QStringLiteral("Câbles")}) {
        QLabel* value = nullptr;
        // valueRow returns the whole row and hands back the label holding the value through its
        // last argument; only that label is kept for later updates.
        column->addWidget(panel::valueRow(name, QString(), TextStyle::callout, body, &value));
        m_totalValues << value;
    }
    m_totals->setContent(body);
    return m_totals;
}

// Units used at the front over the rack's height times its bays: 12 units and 2 bays give "/ 24".
// The cast comes before the multiplication so that the product is computed in 64 bits.
QString ResultPanels::totalUnitsText(const Rack& rack) {
    return QString::number(rack.frontUnits()) + QStringLiteral(" / ") +
           QString::number(static_cast<qint64>(rack.units) * rack.bays);
}

void ResultPanels::refreshTotals(const Rack& rack) {
    // Kept unrounded because the current is worked out from it: the watts shown lose their
    // fraction, the amperes do not inherit that loss. At 230 V, 460 W gives 2 A.
    const double watts = sum(rack, &DeviceSpec::powerW);
    const QStringList values{QString::number(rack.devices.size()),
                             totalUnitsText(rack),
                             fr(sum(rack, &DeviceSpec::weightKG)) + QStringLiteral(" kg"),
                             QString::number(truncatedInteger(watts)) + QStringLiteral(" W"),
                             fr(watts / kMainsVolts) + QStringLiteral(" A"),
                             QString::number(rack.cables.size())};
    // Labels whose text is unchanged are skipped, which avoids needless repaints and layout work.
    for (int i = 0; i < 6; ++i)
        if (m_totalValues[i]->text() != values[i]) m_totalValues[i]->setText(values[i]);
}

void ResultPanels::refreshConflicts(const Rack& rack) {
    // A QSet has no fixed order, so it serves only for lookups. The loop goes through the rack's
    // devices, which gives the lines a stable order and makes the comparison with the displayed
    // ones meaningful.
    const QSet<QUuid> ids = rack.depthConflicts();
    // One line a device, up to a few hundred; the others are counted on a last line, so that a rack
    // of thousands of devices still shows its panel at once.
    QStringList lines;
    qsizetype more = 0;
    for (const Device& d : rack.devices) {
        if (!ids.contains(d.id)) continue;
        // The loop goes on after the list is full, only to count. With three conflicts beyond the
        // maximum, the panel shows kMaxConflictLines lines and then "… et 3 autres appareils".
        if (lines.size() == kMaxConflictLines) {
            ++more;
            continue;
        }
        lines << d.name + QStringLiteral(" — ") + QString::number(truncatedInteger(d.spec.depthMM)) +
                     QStringLiteral(" mm");
    }
    if (more > 0)
        lines << (more == 1 ? QStringLiteral("… et 1 autre appareil") : QStringLiteral("… et %1 autres appareils").arg(more));
    // The labels themselves record what is displayed. They are rebuilt only when a line differs,
    // so an unrelated change to the project does not recreate hundreds of widgets.
    QStringList shown;
    for (QLabel* l : m_conflictLines) shown << l->text();
    if (shown != lines) {
        panel::clear(m_conflictList);
        // These pointers refer to the labels just cleared from the layout, so they are dropped
        // before new ones are added.
        m_conflictLines.clear();
        for (const QString& line : lines) {
            QLabel* l = panel::label(line, TextStyle::callout, QColor(), false, m_conflicts->content());
            l->setWordWrap(true);
            m_conflictLines << l;
            m_conflictList->addWidget(l);
        }
    }
    // The whole section disappears when there is no conflict and comes back with the first one.
    m_conflicts->setVisible(!lines.isEmpty());
}

QWidget* ResultPanels::buildExport() {
    m_export = new FoldPanel(QStringLiteral("Exporter"), QStringLiteral("square.and.arrow.up"), panel::sectionTint(),
                             QStringLiteral("export"), this, m_folds);
    auto* body = new QWidget(m_export);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_pdf = new QPushButton(editorIcon(QStringLiteral("arrow.down.doc.fill"), Qt::white), QStringLiteral("Export PDF"), body);
    m_pdf->setObjectName(QStringLiteral("resultExportPDF"));
    m_pdf->setFont(Theme::font(TextStyle::headline));
    m_pdf->setToolTip(QStringLiteral("Racks, nomenclature, câbles et bilan électrique en PDF"));
    m_pdf->setMinimumHeight(40);
    m_pdf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pdf->setAutoDefault(false);
    prominent(m_pdf);
    connect(m_pdf, &QPushButton::clicked, this, &ResultPanels::requestPDF);
    column->addWidget(m_pdf);

    m_imageMenu = new QMenu(body);
    // Returns a handler that holds its own copy of the list of faces, false for the front and true
    // for the rear; {false, true} asks for both. The rack and the window are looked up at the
    // click, so the image shows the rack that is current then.
    const auto image = [this](QList<bool> faces) {
        return [this, faces] { Export::image(m_controller->rack(), faces, window()); };
    };
    connect(m_imageMenu->addAction(QStringLiteral("Face avant")), &QAction::triggered, this, image({false}));
    connect(m_imageMenu->addAction(QStringLiteral("Face arrière")), &QAction::triggered, this, image({true}));
    connect(m_imageMenu->addAction(QStringLiteral("Avant et arrière")), &QAction::triggered, this, image({false, true}));
    m_imageButton = menuButton(QStringLiteral("Image du rack (PNG)"), QStringLiteral("photo"),
                               QStringLiteral("Image haute résolution, prête pour un devis ou un mail"), m_imageMenu, body);
    m_imageButton->setObjectName(QStringLiteral("imageMenu"));
    column->addWidget(m_imageButton);

    m_siblingMenu = new QMenu(body);
    connect(m_siblingMenu->addAction(QStringLiteral("Catalogue pour Zelvar Pellodan (CSV)")), &QAction::triggered, this,
            [this] { Bridge::savePellodanCatalog(project(), window()); });
    m_copySynoptique = m_siblingMenu->addAction(QStringLiteral("Synoptique dans le presse-papiers (pour Pellodan)"));
    connect(m_copySynoptique, &QAction::triggered, this, [this] {
        // An empty std::function throws when called, so the hook is tested here as well as
        // disabling the action in setHooks.
        if (m_hooks.copySynoptique) m_hooks.copySynoptique(m_controller->rack(), window());
    });
    m_siblingMenu->addSeparator();
    connect(m_siblingMenu->addAction(QStringLiteral("Caisses de rack pour Zelvar Tovrinn (CSV)")), &QAction::triggered,
            this, [this] { Bridge::saveTovrinn(project(), window()); });
    m_siblingButton = menuButton(QStringLiteral("Vers une autre app Zelvar"), QStringLiteral("arrow.triangle.branch"),
                                 QStringLiteral("Fichiers que Zelvar Pellodan et Zelvar Tovrinn savent importer"),
                                 m_siblingMenu, body);
    m_siblingButton->setObjectName(QStringLiteral("siblingMenu"));
    column->addWidget(m_siblingButton);

    m_synoptiqueMenu = new QMenu(body);
    QAction* png = m_synoptiqueMenu->addAction(QStringLiteral("Image (PNG)"));
    connect(png, &QAction::triggered, this, [this] {
        if (m_hooks.synoptiquePNG) m_hooks.synoptiquePNG(m_controller->rack(), window());
    });
    // The PNG action must be the first in this list: setHooks ties the front entry to the PNG hook
    // and all the others to the PDF hook.
    m_synoptiqueActions << png;
    const QString formats[] = {QStringLiteral("Format automatique"), QStringLiteral("A4"), QStringLiteral("A3")};
    // The index is captured by value and passed to the hook as the format: 0 is automatic, 1 is A4
    // and 2 is A3. Reordering the names would change what each menu entry asks for.
    for (int format = 0; format < 3; ++format) {
        QAction* pdf = m_synoptiqueMenu->addAction(QStringLiteral("PDF — ") + formats[format]);
        connect(pdf, &QAction::triggered, this, [this, format] {
            if (m_hooks.synoptiquePDF) m_hooks.synoptiquePDF(m_controller->rack(), format, project().info, window());
        });
        m_synoptiqueActions << pdf;
    }
    m_synoptiqueButton = menuButton(QStringLiteral("Synoptique"), QStringLiteral("point.3.connected.trianglepath.dotted"),
                                    QStringLiteral("Le schéma des liaisons avec ses zones et sa légende"),
                                    m_synoptiqueMenu, body);
    m_synoptiqueButton->setObjectName(QStringLiteral("synoptiqueMenu"));
    column->addWidget(m_synoptiqueButton);

    m_usdz = wideButton(QStringLiteral("Modèle 3D (USDZ)"), QStringLiteral("cube"), Export3D::usdzHelpText(), body);
    m_usdz->setObjectName(QStringLiteral("usdzButton"));
    connect(m_usdz, &QPushButton::clicked, this, [this] {
        if (m_hooks.usdz) m_hooks.usdz(m_controller->rack(), window());
    });
    column->addWidget(m_usdz);

    m_checklist = wideButton(QStringLiteral("Fiche de préparation"), QStringLiteral("checklist"),
                             QStringLiteral("Liste à cocher du matériel et des câbles, en PDF"), body);
    m_checklist->setObjectName(QStringLiteral("checklistButton"));
    connect(m_checklist, &QPushButton::clicked, this, [this] { Export::checklist(project(), window()); });
    column->addWidget(m_checklist);

    m_csv = wideButton(QStringLiteral("Nomenclature CSV"), QStringLiteral("tablecells"), QString(), body);
    m_csv->setObjectName(QStringLiteral("csvButton"));
    connect(m_csv, &QPushButton::clicked, this, [this] { Export::csv(m_controller->rack(), window()); });
    column->addWidget(m_csv);

    m_export->setContent(body);
    // Has to come after every button and action it touches has been created. With no hooks, those
    // entries start disabled until the owner supplies some.
    setHooks({});
    return m_export;
}

// Replaces all the hooks at once: a member left empty in the new set disables its action, even if
// the previous set had filled it.
void ResultPanels::setHooks(Hooks hooks) {
    m_hooks = std::move(hooks);
    for (QAction* a : m_synoptiqueActions) a->setEnabled(a == m_synoptiqueActions.front() ? bool(m_hooks.synoptiquePNG)
                                                                                          : bool(m_hooks.synoptiquePDF));
    // The menu button stays usable as long as one of the two outputs has a hook; the entries
    // inside are enabled separately.
    m_synoptiqueButton->setEnabled(m_hooks.synoptiquePNG || m_hooks.synoptiquePDF);
    m_copySynoptique->setEnabled(bool(m_hooks.copySynoptique));
    m_usdz->setEnabled(bool(m_hooks.usdz));
}

// Returns a copy of the document's project as it is at the time of the call, so each export works
// on current data.
Project ResultPanels::project() const { return m_controller->document()->project(); }

void ResultPanels::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends the show event, so refresh does not take its
    // hidden path again here.
    if (m_stale) refresh();
}

void ResultPanels::refresh() {
    // Typing elsewhere stays cheap: a hidden tab catches up when it is shown.
    if (!isVisible() && m_built) {
        // However many changes arrive while the column is hidden, they cost a single refresh when
        // it is shown.
        m_stale = true;
        return;
    }
    m_built = true;
    m_stale = false;
    // A single copy serves every part, so they all show the same state of the rack.
    const Rack rack = m_controller->rack();
    m_audit->setRack(rack);
    m_thermal->setRack(rack);
    m_ups->setRack(rack);
    m_blanks->setRack(rack);
    refreshTotals(rack);
    m_power->setRack(rack);
    refreshConflicts(rack);
}

void ResultPanels::requestPDF() {
    if (m_reminder) return; // already asking
    // The zr:: prefix selects the free function; the bare name would find this method. It gets a
    // function that fetches the project rather than a copy made now, so it can read the project as
    // it stands when needed.
    m_reminder = zr::requestPDF(window(), [this] { return project(); });
    // A reminder that is returned stays recorded until it is destroyed, and clearing the pointer
    // then lets the button work again. With a null result nothing is pending and the next click
    // goes straight through. Using this as the context drops the connection if the column is
    // destroyed first.
    if (m_reminder) connect(m_reminder, &QObject::destroyed, this, [this] { m_reminder = nullptr; });
}

} // namespace zr
