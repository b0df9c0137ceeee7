#include "editor/editorview.h"

#include "app/document.h"
#include "app/settings.h"
#include "app/theme.h"
#include "app/windowplace.h"
#include "cabling/cableslist.h"
#include "cabling/linksview.h"
#include "cabling/networktable.h"
#include "editor/customracksheet.h"
#include "editor/editordialogs.h"
#include "editor/elevationpane.h"
#include "editor/mainarea.h"
#include "editor/resultpanels.h"
#include "editor/sidebar.h"
#include "editor/sidepane.h"
#include "editor/widgets.h"
#include "export/rack3dview.h"
#include "panels/characteristicseditor.h"
#include "panels/datasheetreader.h"
#include "panels/librarypanel.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace zr {

namespace {

// The 3D tab's module and scene are made ready when the pointer first comes over the tab's button
// (the tab is likely to be chosen next), once the pointer's event is handled: a window whose 3D tab
// is never opened neither starts nor lives with them.
class PrepareOnHover : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter && !m_done) {
            m_done = true;
            QTimer::singleShot(0, this, [] { Rack3DView::prepareAhead(); });
        }
        return false;
    }

private:
    bool m_done = false;
};

} // namespace

EditorView::EditorView(RackDocument* document, Tab tab, SideTab side, QUndoStack* undo, QWidget* parent,
                       EditorServices services)
    : QWidget(parent),
      m_controller(new EditorController(document, undo, tab, side, std::move(services), this)) {
    setObjectName(QStringLiteral("editor"));
    // The panels take their colours from the appearance as they are built.
    Theme::applyAppearance(AppSettings::shared().scheme(), AppSettings::shared().accent());
    // The window holding the view sets its least height (the view's, with the menu bar above).
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new EditorSidebar(m_controller, m_splitter);
    m_main = new EditorMainArea(m_controller, m_splitter);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_main);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({330, 1170});
    layout->addWidget(m_splitter);

    m_front = new ElevationPane(m_controller, false);
    m_rear = new ElevationPane(m_controller, true);
    m_main->setPage(Tab::front, m_front);
    m_main->setPage(Tab::rear, m_rear);
    // The side section is built when it is first needed, as the links page below.
    if (m_controller->tab() == Tab::side) sidePane();
    const RackEdit edit = [this](const QString& title, std::function<void(Rack&)> mutation) {
        m_controller->edit(title, mutation);
    };
    m_cables = new CablesView(m_controller->rack(), edit);
    m_network = new NetworkView(m_controller->rack(), edit);
    m_main->setPage(Tab::cables, m_cables);
    m_main->setPage(Tab::network, m_network);
    // The links page is built when it is first needed (its tab chosen, or asked for).
    if (m_controller->tab() == Tab::links) linksView();
    connect(m_controller, &EditorController::zoomChanged, this, [this] {
        if (m_links) m_links->setZoom(m_controller->zoom());
    });
    m_view3d = new Rack3DView();
    m_main->setPage(Tab::view3D, m_view3d);
    m_main->tabButton(Tab::view3D)->installEventFilter(new PrepareOnHover(this));
    for (auto signal : {&EditorController::projectChanged, &EditorController::currentRackChanged,
                        &EditorController::zoomChanged, &EditorController::optionsChanged})
        connect(m_controller, signal, this, &EditorView::refreshViews);
    connect(m_controller, &EditorController::selectionChanged, this, [this] {
        m_front->refreshSelection();
        m_rear->refreshSelection();
        if (m_side) m_side->refresh(m_main->contentSize());
        if (m_links) m_links->setSelection(m_controller->selection());
    });
    connect(m_controller, &EditorController::tabChanged, this, &EditorView::refreshViews);
    connect(m_controller, &EditorController::tabChanged, this, &EditorView::refreshTables);
    connect(m_controller, &EditorController::projectChanged, this, &EditorView::refreshTables);
    connect(m_controller, &EditorController::currentRackChanged, this, &EditorView::refreshTables);
    connect(m_main, &EditorMainArea::contentResized, this, &EditorView::refreshViews);
    connect(m_main, &EditorMainArea::displaySwitchesChanged, m_controller,
            [this](bool names, bool groupColors, bool unitNumbers) {
                m_controller->setOptions(DisplayOptions{names, groupColors, unitNumbers});
            });

    // The results page stays unbuilt until it is shown or a PDF is asked for.
    connect(m_main, &EditorMainArea::pdfRequested, m_sidebar, [this] { m_sidebar->results()->requestPDF(); });
    connect(m_sidebar, &EditorSidebar::customRackRequested, this, &EditorView::showCustomRack);
    connect(m_sidebar, &EditorSidebar::favouriteRequested, this, &EditorView::showFavouriteFormat);
    connect(m_sidebar, &EditorSidebar::templateRequested, this, &EditorView::showTemplateName);
    connect(m_sidebar, &EditorSidebar::deleteRackRequested, this, &EditorView::confirmDeleteRack);
    connect(m_controller, &EditorController::modifiedChanged, this, &EditorView::showCharacteristics);
    // The library's models are edited in the same sheet, saved into the user library.
    m_sidebar->library()->onEdit = [this](const DeviceSpec& spec) { showModelSheet(spec); };
    connect(&AppSettings::shared(), &AppSettings::changed, this, &EditorView::applyAppearance);
    applyAppearance();
}

EditorView::~EditorView() = default;

SidePane* EditorView::sidePane() {
    if (!m_side) {
        m_side = new SidePane(m_controller);
        m_main->setPage(Tab::side, m_side);
        m_side->refresh(m_main->contentSize());
    }
    return m_side;
}

LinksView* EditorView::linksView() {
    if (!m_links) {
        m_links = new LinksView(
            m_controller->rack(), m_controller->selection(),
            [this](const std::optional<QUuid>& id) { m_controller->setSelection(id); },
            [this](const QString& title, std::function<void(Rack&)> mutation) {
                m_controller->edit(title, mutation);
            },
            m_controller->zoom());
        m_links->followSettings(AppSettings::shared(), systemScheme());
        m_main->setPage(Tab::links, m_links);
    }
    return m_links;
}

void EditorView::refreshViews() {
    const QSizeF available = m_main->contentSize();
    m_front->refresh(available);
    m_rear->refresh(available);
    if (!m_side && m_controller->tab() == Tab::side)
        sidePane(); // built, and refreshed, on its first showing
    else if (m_side)
        m_side->refresh(available);
}

void EditorView::refreshTables() {
    // Only the table on screen follows each change (typing elsewhere stays cheap); the other one
    // catches up when its tab is chosen. Both keep their rows and only take the new values.
    const Tab tab = m_controller->tab();
    if (tab == Tab::cables) m_cables->setRack(m_controller->rack());
    if (tab == Tab::network) m_network->setRack(m_controller->rack());
    if (tab == Tab::links) {
        // Built on its first showing with the current rack: nothing to catch up then.
        const bool built = m_links != nullptr;
        LinksView* links = linksView();
        if (built) links->setRack(m_controller->rack());
    }
    // The 3D tab starts again from its first state each time it is chosen, and builds only on screen.
    if (tab == Tab::view3D) {
        m_view3d->setRack(m_controller->rack());
    } else if (m_view3dShown) {
        m_view3d->reset();
    }
    m_view3dShown = tab == Tab::view3D;
}

void EditorView::applyAppearance() {
    const AppSettings& settings = AppSettings::shared();
    const QColor accent = settings.accent();
    // The sheets and menus of the window are windows of their own: the appearance is the
    // application's, and the view takes it too.
    Theme::applyAppearance(settings.scheme(), accent);
    const QPalette p = Theme::appearancePalette(settings.scheme(), accent);
    setPalette(p);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::background(p));
    setPalette(background);
    // Widgets styled by a style sheet take their colours when the sheet is applied: applied again,
    // they take the new appearance's.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->styleSheet().isEmpty()) w->setStyleSheet(w->styleSheet());
}

void EditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    // Once the window is on screen, not while it is being shown.
    QTimer::singleShot(0, this, &EditorView::showOpenWarning);
}

void EditorView::showOpenWarning() {
    m_controller->takeOpenWarning();
    const std::optional<QString>& text = m_controller->openWarning();
    if (!text) return;
    auto* box = new QMessageBox(QMessageBox::Warning, warningTitle(), warningTitle(), QMessageBox::NoButton,
                                window());
    box->setObjectName(QStringLiteral("openWarning"));
    box->setInformativeText(*text);
    box->addButton(warningButton(), QMessageBox::AcceptRole);
    keepTitleWhole(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // However it is closed, the warning is not shown again in this window.
    connect(box, &QMessageBox::finished, m_controller, &EditorController::dismissOpenWarning);
    m_openWarning = box;
    box->open();
}

void EditorView::showCustomRack() {
    if (m_customRack) return;
    auto* sheet = new CustomRackSheet(
        [this](const Rack& rack, bool favourite) { m_controller->createCustomRack(rack, favourite); },
        window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_customRack = sheet;
    sheet->open();
}

void EditorView::showFavouriteFormat() {
    if (m_favourite) return;
    m_formatName = m_controller->rack().name;
    m_favourite = favouriteFormatDialog(
        m_formatName,
        [this](const QString& name) {
            m_formatName = name;
            m_controller->saveFavouriteFormat(name);
        },
        window());
    connect(m_favourite->field(), &QLineEdit::textChanged, this,
            [this](const QString& t) { m_formatName = t; });
    m_favourite->open();
}

void EditorView::showTemplateName() {
    if (m_template) return;
    m_templateName = m_controller->rack().name;
    m_template = templateNameDialog(
        m_templateName,
        [this](const QString& name) {
            m_templateName = name;
            m_controller->saveTemplate(name);
        },
        window());
    connect(m_template->field(), &QLineEdit::textChanged, this,
            [this](const QString& t) { m_templateName = t; });
    m_template->open();
}

void EditorView::showCharacteristics() {
    const std::optional<Device>& device = m_controller->modified();
    if (!device || m_characteristics) return;
    auto* sheet = new SpecEditor(
        device->spec, device->name, true,
        [this](const DeviceSpec& spec) { return m_controller->modifyRefusal(spec); },
        [this](const DeviceSpec& spec, const QString& name) { m_controller->saveModified(spec, name); },
        window());
    sheet->setObjectName(QStringLiteral("characteristics"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // However it closes, the window forgets the device under edit.
    connect(sheet, &QDialog::finished, m_controller, [this] { m_controller->setModified(std::nullopt); });
    m_characteristics = sheet;
    sheet->open();
}

void EditorView::showModelSheet(const DeviceSpec& spec) {
    if (m_modelSheet) return;
    LibraryPanel* library = m_sidebar->library();
    auto* sheet = new SpecEditor(
        spec, QString(), false, {},
        [library](const DeviceSpec& edited, const QString&) { library->saveEdited(edited); }, window());
    sheet->setObjectName(QStringLiteral("modelSheet"));
    sheet->setReader(makeDatasheetReader());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_modelSheet = sheet;
    sheet->open();
}

void EditorView::confirmDeleteRack() {
    if (m_confirmDelete || !m_controller->canDeleteRack()) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Supprimer le rack"),
                                QStringLiteral("Supprimer le rack « ") + m_controller->rack().name +
                                    QStringLiteral(" » ?"),
                                QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("confirmDelete"));
    QPushButton* cancel = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(QStringLiteral("Supprimer"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("delete"));
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(remove, &QPushButton::clicked, m_controller, &EditorController::deleteCurrentRack);
    m_confirmDelete = box;
    box->open();
}

} // namespace zr
