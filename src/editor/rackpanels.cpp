/*
 * Builds the column of panels of the rack tab: project information, the current rack, the racks of
 * the project, versions and device groups. Changes go out to the controller, either by direct
 * calls or through the callbacks handed to the info and groups panels, and come back through its
 * projectChanged and currentRackChanged signals. Both lead to refresh(), which hands the current
 * state to the panels again instead of rebuilding them. Requests such as deleting a rack or saving
 * a favourite are only passed on as signals.
 */
#include "editor/rackpanels.h"

#include "app/document.h"
#include "app/foldpanel.h"
#include "app/panel.h"
#include "app/rackformats.h"
#include "app/templates.h"
#include "app/theme.h"
#include "editor/editorcontroller.h"
#include "editor/rackformatsmenu.h"
#include "editor/rackshape.h"
#include "editor/versionspanel.h"
#include "editor/widgets.h"
#include "panels/groupspanel.h"
#include "power/projectinfopanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QVBoxLayout>

namespace zr {

// ---------------------------------------------------------------- RackRow

RackRow::RackRow(QWidget* parent) : QPushButton(parent) {
    // The row is a button without text of its own; the mark, the name and the heights are labels
    // laid out on top of it.
    setFlat(true);
    setAutoDefault(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // QPushButton works out its size hint from its own text and icon, not from the labels, so the
    // height is given here. The 16 pixel mark and the margins of 2 above and below need 20, which
    // fits in 26.
    setMinimumHeight(26);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    m_mark = new QLabel(this);
    m_mark->setFixedSize(16, 16);
    m_name = new ElidedLabel(QString(), this);
    // A long name does not widen the row: its width is ignored, and the stretch below gives it
    // what the mark and the heights leave.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_heights = new SecondaryLabel(QString(), this);
    m_heights->setFont(Theme::font(TextStyle::caption));
    // The labels leave the clicks to the row.
    for (QWidget* w :
         {static_cast<QWidget*>(m_mark), static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_heights)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_mark);
    row->addWidget(m_name, 1);
    row->addWidget(m_heights);
}

// Can be called again with another rack, since rows are reused. The identifier kept here is what a
// click on the row sends to the controller, and the current flag is kept so that the mark can be
// redrawn later without the rack.
void RackRow::display(const Rack& rack, bool current) {
    m_id = rack.id;
    m_current = current;
    m_name->setText(rack.name);
    m_name->setToolTip(rack.name);
    m_heights->setText(RackPanels::heightsText(rack));
    // The button has no text, so assistive tools get the rack's name from here.
    setAccessibleName(rack.name);
    paintMark();
}

// The colour is fixed in the pixmap once drawn, so this runs again when the rack shown or the
// palette changes. The screen's pixel ratio keeps the mark sharp: at a ratio of 2, it is asked for
// at 32 by 32 pixels.
void RackRow::paintMark() {
    const QColor colour = m_current ? palette().color(QPalette::Highlight) : Theme::secondaryText(palette());
    const QIcon icon =
        editorIcon(m_current ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), colour);
    m_mark->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
}

void RackRow::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintMark();
}

// ---------------------------------------------------------------- RackPanels

QString RackPanels::heightsText(const Rack& rack) {
    // Without bayUnits a single height is given, whatever the number of bays: 42 units read "42
    // U". With it the bays are listed in order, so three bays of 42, 42 and 24 read "42 + 42 + 24
    // U".
    if (!rack.bayUnits) return QString::number(rack.units) + QStringLiteral(" U");
    QStringList heights;
    for (int bay = 0; bay < rack.bays; ++bay)
        heights.append(QString::number(rack.unitsOf(bay)));
    return heights.join(QStringLiteral(" + ")) + QStringLiteral(" U");
}

QColor RackPanels::tint() {
    return QColor::fromRgbF(0.25f, 0.85f, 0.95f);
}

RackPanels::RackPanels(EditorController* controller, QWidget* parent, RackFormatStore* formats,
                       TemplateStore* templates, FoldStates* folds)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("rackPanels"));
    // A null store or fold state means the shared one. This comes first because the stores are
    // dereferenced below; the controls keep references to them, so a store passed in must outlive
    // this widget.
    if (!formats) formats = &RackFormatStore::shared();
    if (!templates) templates = &TemplateStore::shared();
    if (!folds) folds = &FoldStates::shared();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const Project& project = m_controller->document()->project();

    // A project without information shows a default ProjectInfo. Edits go to the controller
    // through the callback, which holds the bare pointer, so the controller must outlive the
    // panel.
    m_info = new ProjectInfoPanel(
        project.info.value_or(ProjectInfo{}),
        [controller](std::function<void(ProjectInfo&)> body) { controller->changeInfo(body); }, nullptr,
        folds);
    column->addWidget(new Panel(m_info, this));

    // The current rack: its shape, then the formats.
    m_rackSection = new FoldPanel(QStringLiteral("Rack"), QStringLiteral("server.rack"), tint(),
                                  QStringLiteral("rack"), nullptr, folds);
    auto* rackBody = new QWidget(m_rackSection);
    auto* rackColumn = new QVBoxLayout(rackBody);
    rackColumn->setContentsMargins(0, 0, 0, 0);
    rackColumn->setSpacing(10);
    m_shape = new RackShapePanel(m_controller, rackBody);
    rackColumn->addWidget(m_shape);
    m_formats = new FormatControls(m_controller, *formats, rackBody);
    rackColumn->addWidget(m_formats);
    m_rackSection->setContent(rackBody);
    column->addWidget(new Panel(m_rackSection, this));

    m_racksSection = new FoldPanel(QStringLiteral("Racks du projet"), QStringLiteral("square.stack.3d.up"),
                                   tint(), QStringLiteral("racks"), nullptr, folds);
    // buildRacks() comes first: it makes the layout to which the template controls are added,
    // below the row of commands.
    QWidget* racksBody = buildRacks();
    m_templates = new TemplateControls(m_controller, *templates, racksBody);
    racksBody->layout()->addWidget(m_templates);
    m_racksSection->setContent(racksBody);
    column->addWidget(new Panel(m_racksSection, this));

    m_versionsSection = new FoldPanel(QStringLiteral("Versions"), QStringLiteral("clock.arrow.circlepath"),
                                      tint(), QStringLiteral("versions"), nullptr, folds);
    m_versions = new VersionsPanel(m_controller, m_versionsSection);
    m_versionsSection->setContent(m_versions);
    column->addWidget(new Panel(m_versionsSection, this));

    // The panel is given the current rack and does not hold the controller: its changes arrive as
    // a title and a mutation, which the callback passes to edit().
    m_groups = new GroupsPanel(
        m_controller->rack(),
        [controller](const QString& title, std::function<void(Rack&)> mutation) {
            controller->edit(title, mutation);
        },
        nullptr, folds);
    column->addWidget(new Panel(m_groups, this));
    // Takes the spare height, so the panels stay together at the top.
    column->addStretch(1);

    connect(m_formats, &FormatControls::favouriteRequested, this, &RackPanels::favouriteRequested);
    connect(m_formats, &FormatControls::customRackRequested, this, &RackPanels::customRackRequested);
    connect(m_templates, &TemplateControls::saveRequested, this, &RackPanels::templateRequested);
    connect(m_controller, &EditorController::projectChanged, this, &RackPanels::refresh);
    connect(m_controller, &EditorController::currentRackChanged, this, &RackPanels::refresh);
    // Comes last, because refresh() uses the panels and the delete button made above.
    refresh();
}

// The body is returned without a parent; the constructor hands it to the section with
// setContent().
QWidget* RackPanels::buildRacks() {
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    m_rowList = new QVBoxLayout;
    m_rowList->setSpacing(2);
    col->addLayout(m_rowList);

    auto* commands = new QHBoxLayout;
    commands->setSpacing(8);
    m_new = new QPushButton(QStringLiteral("Nouveau"), body);
    m_new->setObjectName(QStringLiteral("newRack"));
    m_new->setFlat(true);
    m_new->setAutoDefault(false);
    m_new->setFocusPolicy(Qt::NoFocus);
    m_new->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_newMenu = new QMenu(m_new);
    const std::pair<const char*, int> entries[] = {
        {"Rack simple", 1}, {"Double rack", 2}, {"Triple rack", 3}};
    for (const auto& [text, bays] : entries) {
        QAction* action = m_newMenu->addAction(QString::fromUtf8(text));
        // The number of bays is copied under its own name because a structured binding cannot be
        // captured directly before C++20. "Double rack" thus calls newRack(2).
        connect(action, &QAction::triggered, m_controller,
                [controller = m_controller, bays = bays] { controller->newRack(bays); });
    }
    m_new->setMenu(m_newMenu);
    commands->addWidget(m_new);
    m_duplicate = new QPushButton(QStringLiteral("Dupliquer"), body);
    m_duplicate->setObjectName(QStringLiteral("duplicateRack"));
    m_duplicate->setAutoDefault(false);
    m_duplicate->setFocusPolicy(Qt::NoFocus);
    connect(m_duplicate, &QPushButton::clicked, m_controller, &EditorController::duplicateRack);
    commands->addWidget(m_duplicate);
    commands->addStretch(1);
    m_delete = new QPushButton(body);
    m_delete->setObjectName(QStringLiteral("deleteRackButton"));
    m_delete->setIcon(editorIcon(QStringLiteral("trash"), Theme::red()));
    m_delete->setToolTip(QStringLiteral("Supprimer le rack"));
    // The button shows an icon alone, so its name has to be given separately.
    m_delete->setAccessibleName(QStringLiteral("Supprimer le rack"));
    m_delete->setAutoDefault(false);
    m_delete->setFocusPolicy(Qt::NoFocus);
    // Unlike duplicating, which goes straight to the controller, deleting is only asked for here.
    connect(m_delete, &QPushButton::clicked, this, &RackPanels::deleteRackRequested);
    commands->addWidget(m_delete);
    col->addLayout(commands);
    return body;
}

QPushButton* RackPanels::customRackButton() const {
    return m_formats->customRackButton();
}

QPushButton* RackPanels::favouriteButton() const {
    return m_formats->favouriteButton();
}

QPushButton* RackPanels::templateButton() const {
    return m_templates->saveButton();
}

void RackPanels::refreshRows() {
    const QList<Rack>& racks = m_controller->document()->project().racks;
    // The mark follows the rack the window shows: the first one when the identifier names none.
    const QUuid current = m_controller->rack().id;
    // Rows are kept and reused in order; those not needed are hidden, never deleted under a click.
    while (m_rows.size() < racks.size()) {
        // m_rowList is nested in the body's layout, so its parentWidget() is the body, which
        // becomes the parent of the row.
        auto* row = new RackRow(m_rowList->parentWidget());
        // The handler asks the row for its rack at the time of the click, since the same row may
        // stand for another rack after a refresh.
        connect(row, &QPushButton::clicked, m_controller,
                [this, row] { m_controller->chooseRack(row->rackID()); });
        m_rowList->addWidget(row);
        m_rows.append(row);
    }
    // Going from three racks to two keeps three rows: the first two are filled again and the third
    // is hidden, ready for the next rack. The test of shown also keeps racks[i] within the list.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const bool shown = i < racks.size();
        if (shown) m_rows[i]->display(racks[i], racks[i].id == current);
        m_rows[i]->setVisible(shown);
    }
    // m_rows may hold hidden rows, so the number in use is kept apart from its size.
    m_shownRows = racks.size();
}

// Runs after a project change and after a change of current rack, so it must bring each panel that
// depends on either up to date. The format controls are left out: their menu depends on the store
// and follows it by itself.
void RackPanels::refresh() {
    const Project& project = m_controller->document()->project();
    m_info->setInfo(project.info.value_or(ProjectInfo{}));
    m_shape->refresh();
    refreshRows();
    m_delete->setEnabled(m_controller->canDeleteRack());
    m_templates->refresh();
    m_versions->refresh();
    m_groups->setRack(m_controller->rack());
}

} // namespace zr
