/*
 * Fills the two menu buttons of the rack tab, one for formats and one for templates, from their
 * stores. A menu is built at construction, again just before it opens, and again after its store
 * reports a change. Choosing a format or a template calls the controller directly, and deleting a
 * template calls the store. Saving a favourite, making a custom rack and saving a template are
 * passed on as signals for the owner to answer. Menu entries carry copies of what they act on, so
 * they do not depend on the store's lists once built.
 */
#include "editor/rackformatsmenu.h"
#include "app/labels.h"

#include "app/rackformats.h"
#include "app/templates.h"
#include "editor/editorcontroller.h"
#include "editor/widgets.h"

#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr {

namespace {

QPushButton* wideButton(const QString& text, const QString& icon, const QString& help, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // The icon is coloured with the palette's button text colour, so it is made in the callback
    // given to followPalette, which reads b->palette() when it runs.
    followPalette(b, QStringLiteral("icon"),
                  [b, icon] { b->setIcon(editorIcon(icon, b->palette().color(QPalette::ButtonText))); });
    b->setToolTip(help);
    // Without auto-default, Enter in a dialog does not press this button; without a focus policy,
    // a click leaves the keyboard focus where it was.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    // As wide as the section, and never wider: a long text is cut rather than the column widened.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return b;
}

} // namespace

// Adds to what the menu already holds, so a caller that refills a menu clears it first, as
// FormatControls::rebuild() does. With an empty chosen the entries are listed but do nothing.
void fillFormatMenu(QMenu* menu, const QList<RackFormat>& favourites,
                    const std::function<void(const RackFormat&)>& chosen) {
    // The handler keeps its own copies of chosen and of the format, because it runs after this
    // call has returned and the references are gone.
    const auto entry = [menu, chosen](const RackFormat& f) {
        QAction* action = menu->addAction(f.name + QStringLiteral(" — ") + f.summary());
        QObject::connect(action, &QAction::triggered, menu, [chosen, f] {
            if (chosen) chosen(f);
        });
    };
    if (!favourites.isEmpty()) {
        menu->addSection(QStringLiteral("Mes favoris"));
        for (const RackFormat& f : favourites)
            entry(f);
    }
    menu->addSection(QStringLiteral("Formats courants"));
    for (const RackFormat& f : RackFormat::builtin())
        entry(f);
}

// ---------------------------------------------------------------- formats

FormatControls::FormatControls(EditorController* controller, RackFormatStore& formats, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_formats(formats) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_apply = wideButton(
        QStringLiteral("Appliquer un format de rack"), QStringLiteral("star"),
        QStringLiteral(
            "Donne au rack ouvert les dimensions d'un favori ou d'un format courant, sans toucher au "
            "matériel"),
        this);
    m_apply->setObjectName(QStringLiteral("applyFormat"));
    // QPushButton::setMenu() does not take ownership, so the button is made the menu's parent.
    m_menu = new QMenu(m_apply);
    m_apply->setMenu(m_menu);
    column->addWidget(m_apply);
    m_favourite = wideButton(
        QStringLiteral("Enregistrer ces dimensions en favori"), QStringLiteral("star.square"),
        QStringLiteral("Garde le nombre de baies, les hauteurs et les profondeurs ; le favori apparaît aussi "
                       "dans la bibliothèque"),
        this);
    m_favourite->setObjectName(QStringLiteral("favouriteButton"));
    column->addWidget(m_favourite);
    m_customRack = wideButton(
        QStringLiteral("Rack sur mesure…"), QStringLiteral("ruler"),
        QStringLiteral(
            "Créer un rack aux dimensions précises : nombre de baies, hauteur et profondeur de chaque "
            "baie"),
        this);
    m_customRack->setObjectName(QStringLiteral("customRackButton"));
    column->addWidget(m_customRack);

    connect(m_favourite, &QPushButton::clicked, this, &FormatControls::favouriteRequested);
    connect(m_customRack, &QPushButton::clicked, this, &FormatControls::customRackRequested);
    // Rebuilt when it opens, and later when a store changes (never while one of its entries runs).
    connect(m_menu, &QMenu::aboutToShow, this, &FormatControls::rebuild);
    connect(&m_formats, &RackFormatStore::changed, this, &FormatControls::rebuild, Qt::QueuedConnection);
    rebuild();
}

void FormatControls::rebuild() {
    // clear() deletes the actions the menu owns, which is why the store's signal reaches this
    // method through a queued connection.
    m_menu->clear();
    fillFormatMenu(m_menu, m_formats.user(), [this](const RackFormat& f) { m_controller->applyFormat(f); });
}

// ---------------------------------------------------------------- templates

TemplateControls::TemplateControls(EditorController* controller, TemplateStore& templates, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_templates(templates) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_use = wideButton(QStringLiteral("Depuis un modèle"), QStringLiteral("square.on.square.dashed"),
                       QString(), this);
    m_use->setObjectName(QStringLiteral("fromTemplate"));
    m_menu = new QMenu(m_use);
    // Made once and kept: rebuild() empties it and puts its entry into m_menu or leaves it out.
    m_removeMenu = new QMenu(QStringLiteral("Supprimer un modèle"), m_menu);
    m_use->setMenu(m_menu);
    column->addWidget(m_use);
    m_save = wideButton(
        QStringLiteral("Enregistrer comme modèle"), QStringLiteral("square.and.arrow.down"),
        QStringLiteral("Garde ce rack, câblage compris, pour le réutiliser dans d'autres projets"), this);
    m_save->setObjectName(QStringLiteral("templateButton"));
    column->addWidget(m_save);

    connect(m_save, &QPushButton::clicked, this, &TemplateControls::saveRequested);
    connect(m_menu, &QMenu::aboutToShow, this, &TemplateControls::rebuild);
    // Queued because deleting a template runs inside an action of m_removeMenu: a direct call to
    // rebuild() from there would destroy that action during its own signal.
    connect(&m_templates, &TemplateStore::changed, this, &TemplateControls::rebuild, Qt::QueuedConnection);
    rebuild();
    refresh();
}

// Lists the built-in templates, then the user's, then the delete submenu. With user templates A
// and B, the end of the menu reads A, B, a separator and the submenu, which again holds A and B.
void TemplateControls::rebuild() {
    m_menu->clear();
    m_removeMenu->clear();
    const auto use = [this](const RackTemplate& t) {
        QAction* action = m_menu->addAction(t.name);
        connect(action, &QAction::triggered, m_controller,
                [controller = m_controller, t] { controller->use(t); });
    };
    for (const RackTemplate& t : m_templates.builtin())
        use(t);
    const QList<RackTemplate>& mine = m_templates.user();
    for (const RackTemplate& t : mine)
        use(t);
    // Both menus were emptied above, so returning here leaves out the separator and the submenu.
    if (mine.isEmpty()) return;
    m_menu->addSeparator();
    // The submenu's action belongs to the submenu itself, so the clear() of m_menu takes it out
    // without deleting it, and it can be added again.
    m_menu->addAction(m_removeMenu->menuAction());
    for (const RackTemplate& t : mine) {
        QAction* action = m_removeMenu->addAction(t.name);
        action->setProperty("destructive", true);
        // No question and no undo: the templates are not part of the project.
        connect(action, &QAction::triggered, &m_templates,
                [store = &m_templates, id = t.id] { store->remove(id); });
    }
}

// Not connected to the controller here: the owner must call it when the rack or its devices
// change, as RackPanels::refresh() does.
void TemplateControls::refresh() {
    m_save->setEnabled(!m_controller->rack().devices.isEmpty());
}

} // namespace zr
