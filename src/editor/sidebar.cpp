/*
 * Builds the sidebar column and keeps it in step with the controller and the settings. A tab
 * choice goes to the controller, whose signal brings back refreshSide; that takes the page from
 * ensurePage and swaps it into the scroll area. Pages are built once, kept in a map and parked in
 * a hidden holder while another is shown, so pointers to them stay good across tab changes.
 * Project, rack and selection signals lead to the refresh methods, which pass over parts not built
 * yet; ensurePage brings such a part up to date when it builds it.
 */
#include "editor/sidebar.h"

#include "app/document.h"
#include "app/rackformats.h"
#include "app/settings.h"
#include "app/sidebartabbar.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "editor/editorcontroller.h"
#include "editor/rackpanels.h"
#include "editor/resultpanels.h"
#include "export/bridge.h"
#include "export/synoptiqueexport.h"
#include "export/usdzexport.h"
#include "editor/widgets.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "panels/batchimportsheet.h"
#include "panels/inspectorpanel.h"
#include "panels/librarypanel.h"
#include "panels/quicksearch.h"
#include "panels/verifysheet.h"
#include "photos/photocommands.h"
#include "photos/photoeditor.h"
#include "photos/photostore.h"

#include <QEvent>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace zr {

namespace {

// The box of the brand header's logos, in points.
constexpr QSize kLogoBox(240, 100);

} // namespace

// The three refresh calls at the end need every widget made before them: refreshSide uses the
// scroll area and the holder, refreshRack the library and the shortcut.
EditorSidebar::EditorSidebar(EditorController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(300);
    setMaximumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    // Brand header: the client's logo or name, then the provider's logo.
    m_brand = new QWidget(this);
    m_brand->setObjectName(QStringLiteral("brand"));
    auto* brand = new QVBoxLayout(m_brand);
    brand->setContentsMargins(0, 0, 0, 0);
    brand->setSpacing(6);
    m_clientLogo = new QLabel(m_brand);
    m_clientLogo->setObjectName(QStringLiteral("clientLogo"));
    m_clientLogo->setAlignment(Qt::AlignCenter);
    m_company = new SecondaryLabel(QString(), m_brand);
    m_company->setObjectName(QStringLiteral("company"));
    m_company->setAlignment(Qt::AlignCenter);
    QFont companyFont = Theme::font(TextStyle::callout);
    companyFont.setWeight(QFont::DemiBold);
    m_company->setFont(companyFont);
    m_company->setTextFormat(Qt::PlainText);
    m_companyLogo = new QLabel(m_brand);
    m_companyLogo->setObjectName(QStringLiteral("companyLogo"));
    m_companyLogo->setAlignment(Qt::AlignCenter);
    brand->addWidget(m_clientLogo);
    brand->addWidget(m_company);
    brand->addWidget(m_companyLogo);
    column->addWidget(m_brand);

    m_tabBar = new SidebarTabBar(this);
    // Set before the connection below, so that the starting tab is not sent back to the controller
    // as if the user had chosen it.
    m_tabBar->setSelection(m_controller->side());
    connect(m_tabBar, &SidebarTabBar::selectionChanged, m_controller, &EditorController::setSide);
    column->addWidget(m_tabBar);

    m_autoCable = new QPushButton(QStringLiteral("Câblage auto"), this);
    m_autoCable->setObjectName(QStringLiteral("autoCable"));
    m_autoCable->setDefault(false);
    m_autoCable->setAutoDefault(false);
    // A click on the button leaves the keyboard focus where it was.
    m_autoCable->setFocusPolicy(Qt::NoFocus);
    m_autoCable->setMinimumHeight(34);
    m_autoCable->setToolTip(QStringLiteral("Câblage auto (Ctrl+R)"));
    connect(m_autoCable, &QPushButton::clicked, m_controller, &EditorController::autoCable);
    column->addWidget(m_autoCable);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sidebarScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollPastFields(m_scroll);
    // The pages wait hidden in a holder; the scroll area holds only the page shown, so that the
    // column is as tall as that page.
    m_pagesHolder = new QWidget(this);
    // Hidden explicitly, so that showing the sidebar does not show it; its child pages then stay
    // off screen whatever their own state.
    m_pagesHolder->hide();
    column->addWidget(m_scroll, 1);

    // Library: the browser of the user's and built-in models.
    m_library = new LibraryPanel(LibraryStore::shared(), RackFormatStore::shared(), PhotoStore::shared());
    m_library->setObjectName(QStringLiteral("libraryPanel"));
    m_library->onAdd = [this](const DeviceSpec& spec) { m_controller->add(spec); };
    m_library->onApplyFormat = [this](const RackFormat& format) { m_controller->applyFormat(format); };
    m_library->onNewRack = [this](const RackFormat& format) { m_controller->newRack(format); };
    // window() is read when the callback runs, not here, so the sheet gets the window that holds
    // the sidebar at that moment.
    m_library->onVerify = [this](const QSet<QString>& used) { openVerifySheet(used, window()); };
    m_library->onBatch = [this](const QStringList& files) { openBatchImport(files, window()); };
    m_library->onPhotoTool = [this](const QString& tool, const DeviceSpec* spec) { runPhotoTool(tool, spec); };
    // Entered in the map by hand, as this page does not come from ensurePage; refreshRack uses
    // m_library without a null test and relies on it being made here.
    m_pages.insert(SideTab::library, m_library);
    m_library->setParent(m_pagesHolder);
    // The other pages wait until they are first shown or asked for: the window opens sooner.

    // Ctrl+R runs the cabling at once, and only while its button is enabled.
    m_autoCableShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    m_autoCableShortcut->setObjectName(QStringLiteral("autoCableShortcut"));
    m_autoCableShortcut->setContext(Qt::WindowShortcut);
    connect(m_autoCableShortcut, &QShortcut::activated, m_controller, &EditorController::autoCable);

    // Window commands without a button of their own.
    auto* duplicate = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    duplicate->setObjectName(QStringLiteral("duplicateShortcut"));
    duplicate->setContext(Qt::WindowShortcut);
    connect(duplicate, &QShortcut::activated, m_controller, &EditorController::duplicate);
    auto* search = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    search->setObjectName(QStringLiteral("searchShortcut"));
    search->setContext(Qt::WindowShortcut);
    connect(search, &QShortcut::activated, m_controller, &EditorController::requestSearch);
    // The sheet opens on the controller's signal and not straight from the shortcut.
    connect(m_controller, &EditorController::searchRequested, this, &EditorSidebar::showSearch);

    connect(m_controller, &EditorController::sideChanged, this, &EditorSidebar::refreshSide);
    // A change in the project and a change of current rack need the same work. A new selection
    // alone touches only the inspector.
    connect(m_controller, &EditorController::projectChanged, this, &EditorSidebar::refreshRack);
    connect(m_controller, &EditorController::currentRackChanged, this, &EditorSidebar::refreshRack);
    connect(m_controller, &EditorController::selectionChanged, this, &EditorSidebar::refreshInspector);
    connect(&AppSettings::shared(), &AppSettings::changed, this, &EditorSidebar::refreshBrand);

    // The signals tell only of later changes, so the first state is read here. refreshSide also
    // puts the first page in the scroll area, which is empty until then.
    refreshBrand();
    refreshSide();
    refreshRack();
}

// The tool is chosen by its key, and an unknown key does nothing. The spec is read only for "edit"
// and may be null.
void EditorSidebar::runPhotoTool(const QString& tool, const DeviceSpec* spec) {
    PhotoStore& photos = PhotoStore::shared();
    if (tool == QLatin1String("edit")) {
        if (spec) PhotoEditorWindow::open(*spec, PhotoStore::Side::front, photos);
    } else if (tool == QLatin1String("folder")) {
        // The user's own models first, then the built-in catalogue.
        PhotoCommands::importFolder(photos, LibraryStore::shared().userItems() + BuiltinLibrary::all(), this);
    } else if (tool == QLatin1String("exportArchive")) {
        PhotoCommands::exportArchive(photos, this);
    } else if (tool == QLatin1String("importArchive")) {
        PhotoCommands::importArchive(photos, this);
    } else if (tool == QLatin1String("tidy")) {
        PhotoCommands::tidyWithPrompt(photos, this);
    }
}

// Returns the same widget at each call for a tab. Building a page does not show it: it stays in
// the holder until refreshSide moves it to the scroll area.
QWidget* EditorSidebar::ensurePage(SideTab tab) {
    if (QWidget* built = m_pages.value(tab)) return built;
    QWidget* page = nullptr;
    switch (tab) {
    case SideTab::library:
        page = m_library;
        break;
    case SideTab::rack:
        page = buildRackPage();
        break;
    case SideTab::edit:
        page = buildInspector();
        break;
    case SideTab::result:
        page = buildResults();
        break;
    }
    // The build methods make their page without a parent. The holder becomes its owner and keeps
    // it from appearing as a window of its own.
    page->setParent(m_pagesHolder);
    m_pages.insert(tab, page);
    // Refreshes that came before this page existed skipped its button, so its state is caught up
    // here; the next line does the same for the inspector.
    if (tab == SideTab::rack) m_deleteRack->setEnabled(m_controller->canDeleteRack());
    if (tab == SideTab::edit) refreshInspector();
    return page;
}

// Lets the const getters build a page on demand. The cast holds as long as no EditorSidebar is
// itself declared const.
QWidget* EditorSidebar::page(SideTab tab) const {
    return const_cast<EditorSidebar*>(this)->ensurePage(tab);
}

// The call to page() must come first: m_results is null until buildResults has run. The getters
// below follow the same pattern, and none of them changes the tab shown.
ResultPanels* EditorSidebar::results() const {
    page(SideTab::result);
    return m_results;
}

InspectorPanel* EditorSidebar::inspector() const {
    page(SideTab::edit);
    return m_inspector;
}

QPushButton* EditorSidebar::customRackButton() const {
    page(SideTab::rack);
    return m_customRack;
}

QPushButton* EditorSidebar::favouriteButton() const {
    page(SideTab::rack);
    return m_favourite;
}

QPushButton* EditorSidebar::templateButton() const {
    page(SideTab::rack);
    return m_template;
}

// Asking for any of the four rack buttons builds the whole rack page. refreshRack therefore tests
// m_deleteRack itself, since this getter would build the page at the first refresh.
QPushButton* EditorSidebar::deleteRackButton() const {
    page(SideTab::rack);
    return m_deleteRack;
}

QWidget* EditorSidebar::buildInspector() {
    // Edit: the inspector of the selected device.
    m_inspector = new InspectorPanel([this](const QString& title, std::function<void(Rack&)> mutation) {
        // The inspector hands over its change as a function with a title; the controller supplies
        // the rack it runs on.
        m_controller->edit(title, mutation);
    });
    m_inspector->setObjectName(QStringLiteral("inspectorPanel"));
    m_inspector->library = &LibraryStore::shared();
    m_inspector->onDuplicate = [this] { m_controller->duplicate(); };
    m_inspector->onDelete = [this] { m_controller->deleteSelection(); };
    m_inspector->onRefusal = [this](const QString& text) { m_controller->setMessage(text); };
    return m_inspector;
}

QWidget* EditorSidebar::buildResults() {
    // Result: the checks, totals and circuits of the current rack, and the exports.
    m_results = new ResultPanels(m_controller);
    ResultPanels::Hooks hooks;
    hooks.synoptiquePNG = [](const Rack& rack, QWidget* parent) {
        Export::synoptique(parent, rack, false, SynoptiqueFormat{SynoptiqueFormat::automatic}, std::nullopt);
    };
    hooks.synoptiquePDF = [](const Rack& rack, int format, const std::optional<ProjectInfo>& info, QWidget* parent) {
        const QList<SynoptiqueFormat> formats = SynoptiqueFormat::all();
        // The number is a position in the list: 0, 1 and 2 must stay automatic, A4 and A3 in
        // all(). A number outside it, such as -1 or 7, gives the first format. first() is
        // evaluated at each call, so the list must not be empty.
        Export::synoptique(parent, rack, true, formats.value(format, formats.first()), info);
    };
    hooks.copySynoptique = [](const Rack& rack, QWidget* parent) { Bridge::copySynoptique(rack, parent); };
    hooks.usdz = [](const Rack& rack, QWidget* parent) { Export3D::exportUsdz(rack, parent); };
    m_results->setHooks(std::move(hooks));
    return m_results;
}

QWidget* EditorSidebar::buildRackPage() {
    auto* panels = new RackPanels(m_controller);
    // These pointers are borrowed: the buttons belong to the panels and live as long as the page.
    m_customRack = panels->customRackButton();
    m_favourite = panels->favouriteButton();
    m_template = panels->templateButton();
    m_deleteRack = panels->deleteRackButton();
    // The four requests are passed on as the sidebar's own signals; nothing is done about them
    // here.
    connect(panels, &RackPanels::customRackRequested, this, &EditorSidebar::customRackRequested);
    connect(panels, &RackPanels::favouriteRequested, this, &EditorSidebar::favouriteRequested);
    connect(panels, &RackPanels::templateRequested, this, &EditorSidebar::templateRequested);
    connect(panels, &RackPanels::deleteRackRequested, this, &EditorSidebar::deleteRackRequested);
    return panels;
}

// The scroll area is the only record of the page shown; no member repeats it.
QWidget* EditorSidebar::currentPage() const {
    return m_scroll->widget();
}

void EditorSidebar::refreshSide() {
    const SideTab side = m_controller->side();
    if (m_tabBar->selection() != side) {
        // Reached when the tab was changed elsewhere, as by the quick search. Without the blocker
        // the bar would report the new selection and call setSide again from within its own
        // signal.
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setSelection(side);
    }
    QWidget* page = ensurePage(side);
    if (m_scroll->widget() == page) return;
    // takeWidget gives the page back before setWidget is called, which would otherwise delete it
    // and leave a dangling pointer in m_pages. On the first call there is no old page.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->setParent(m_pagesHolder);
    }
    m_scroll->setWidget(page);
    // A page is hidden when it is parked or reparented, and a scroll area already on screen does
    // not show a new widget by itself.
    page->show();
}

void EditorSidebar::refreshRack() {
    // Most changes leave the models in use as they are: the library is not refreshed for them.
    if (QSet<QString> used = usedIDs(m_controller->document()->project()); used != m_library->usedIDs())
        m_library->setUsedIDs(used);
    refreshInspector();
    m_autoCable->setEnabled(m_controller->canAutoCable());
    // The shortcut calls the controller directly and not through the button, so both must be
    // switched together: disabling the button alone would leave Ctrl+R active.
    m_autoCableShortcut->setEnabled(m_controller->canAutoCable());
    // Null until the rack page is built; ensurePage then sets the state.
    if (m_deleteRack) m_deleteRack->setEnabled(m_controller->canDeleteRack());
}

void EditorSidebar::refreshInspector() {
    // An inspector not built yet reads the rack when it is.
    if (m_inspector) m_inspector->setRack(m_controller->rack(), m_controller->selection());
}

// Each model counts once: racks holding a, b and b, c give a, b, c. A project without devices
// gives an empty set.
QSet<QString> EditorSidebar::usedIDs(const Project& project) {
    QSet<QString> ids;
    for (const Rack& rack : project.racks)
        for (const Device& device : rack.devices)
            ids.insert(device.spec.id);
    return ids;
}

void EditorSidebar::showSearch() {
    // One search at a time: Ctrl+K does nothing while a sheet exists.
    if (m_search) return;
    auto* sheet = new QuickSearch(
        m_controller->rack(),
        [this](const QUuid& device) {
            // The selection is set before the tab, so that an inspector first built by this switch
            // already reads the chosen device.
            m_controller->setSelection(device);
            m_controller->setSide(SideTab::edit);
        },
        [this](const QString& text) {
            // The text is stored before the switch, so it is waiting when the library comes up.
            LibraryStore::shared().setPendingSearch(text);
            m_controller->setSide(SideTab::library);
        },
        this);
    sheet->setObjectName(QStringLiteral("quickSearch"));
    // Closing deletes the sheet, which clears the QPointer m_search. Without this the closed sheet
    // would remain and the search could not be opened again.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_search = sheet;
    sheet->open();
}

QImage EditorSidebar::brandPicture(const QImage& logo, qreal ratio) {
    // The last few pictures made, by logo and ratio (a logo changed is a new image).
    struct Made {
        qint64 logo;
        qreal ratio;
        QImage picture;
    };
    // The lock is held during the scaling too, so a second thread asking for the same logo waits
    // and then finds it made. The result is a QImage because a QPixmap belongs to the GUI thread.
    static QMutex guard;
    static QList<Made> made;
    const QMutexLocker lock(&guard);
    for (const Made& m : std::as_const(made))
        if (m.logo == logo.cacheKey() && m.ratio == ratio) return m.picture;
    // At ratio 1.5 the box is 360 by 150 pixels, so a 1200 by 300 logo becomes 360 by 90. With the
    // ratio set below, it is laid out as 240 by 60 points. A logo smaller than the box is
    // enlarged.
    QImage picture = logo.scaled(kLogoBox * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    // Four pictures at most. The one made first goes first, even if it was used recently, as a hit
    // does not move its entry.
    if (made.size() >= 4) made.removeFirst();
    made.append({logo.cacheKey(), ratio, picture});
    return picture;
}

void EditorSidebar::refreshBrand() {
    // While this is set, changeEvent ignores palette changes, so one raised by the work below
    // cannot start the method again.
    m_refreshingBrand = true;
    const AppSettings& settings = AppSettings::shared();
    const qreal ratio = devicePixelRatioF();
    if (const std::optional<QImage> client = settings.shownClientLogo()) {
        m_clientLogo->setPixmap(QPixmap::fromImage(brandPicture(*client, ratio)));
        m_clientLogo->show();
        // The name only stands in for a missing logo; the two are not shown together.
        m_company->hide();
    } else {
        m_clientLogo->clear();
        m_clientLogo->hide();
        m_company->setText(settings.company());
        m_company->setVisible(!settings.company().isEmpty());
    }
    // Lightness runs from 0 for black to 1 for white; exactly 0.5 counts as light.
    const bool light = Theme::background(palette()).lightnessF() >= 0.5;
    if (const std::optional<QImage> company = settings.shownCompanyLogo(light)) {
        m_companyLogo->setPixmap(QPixmap::fromImage(brandPicture(*company, ratio)));
        m_companyLogo->show();
    } else {
        m_companyLogo->clear();
        m_companyLogo->hide();
    }
    // isHidden reads each label's own state. isVisible would be false for all three while the
    // window is not yet shown, as during construction, and the header would be hidden wrongly.
    // With no logo and no name the whole header goes, and its spacing with it.
    m_brand->setVisible(!m_clientLogo->isHidden() || !m_company->isHidden() || !m_companyLogo->isHidden());
    prominent(m_autoCable);
    m_autoCable->setIcon(editorIcon(QStringLiteral("cable.connector"), Qt::white));
    m_refreshingBrand = false;
}

void EditorSidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The provider's logo has a variant for light backgrounds.
    if (event->type() == QEvent::PaletteChange && !m_refreshingBrand) refreshBrand();
}

} // namespace zr
