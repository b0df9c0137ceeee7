#include "panels/librarypanel.h"

#include "app/foldpanel.h"
#include "app/rackformats.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "panels/librarylists.h"
#include "photos/photostore.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

namespace {

QColor systemYellow() {
    return QColor::fromRgbF(1.0f, 0.8f, 0.0f);
}

QLabel* captionLabel(const QString& text, QWidget* parent, TextStyle style = TextStyle::caption) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(style));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Theme::secondaryText());
    label->setPalette(p);
    label->setWordWrap(true);
    return label;
}

QPushButton* wideButton(const QString& text, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol, Theme::blue()), text, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
    return button;
}

// A photo that opens the photo editor on a single click.
class PhotoThumb : public QLabel {
public:
    PhotoThumb(const QImage& image, std::function<void()> onClick, QWidget* parent)
        : QLabel(parent), m_onClick(std::move(onClick)) {
        setFixedSize(44, 30);
        setAlignment(Qt::AlignCenter);
        setPixmap(QPixmap::fromImage(image.scaled(44, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        setToolTip(QStringLiteral("Modifier la photo : rogner, redimensionner, supprimer le fond"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// ---------------------------------------------------------------- LibraryRow

LibraryRow::LibraryRow(const DeviceSpec& spec, bool favorite, const QImage& photo, QWidget* parent)
    : QFrame(parent), m_spec(spec) {
    setAccessibleName(spec.displayName());
    setObjectName(spec.id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(8);
    if (!photo.isNull())
        row->addWidget(new PhotoThumb(
            photo, [this] { emit photoClicked(m_spec); }, this));

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* name = new QLabel(spec.model, this);
    QFont nameFont = Theme::font(TextStyle::callout);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setWordWrap(true);
    name->setObjectName(QStringLiteral("model"));
    column->addWidget(name);
    auto* caption = captionLabel(LibraryLists::rowCaption(spec), this);
    caption->setObjectName(QStringLiteral("caption"));
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.92);
    caption->setFont(small);
    column->addWidget(caption);
    row->addLayout(column, 1);

    auto* height = new QLabel(QString::number(spec.units) + QStringLiteral(" U"), this);
    QFont heightFont = Theme::font(TextStyle::caption);
    heightFont.setBold(true);
    heightFont.setStyleHint(QFont::Monospace);
    height->setFont(heightFont);
    QPalette hp = height->palette();
    hp.setColor(QPalette::WindowText, LibraryPanel::tint());
    height->setPalette(hp);
    height->setObjectName(QStringLiteral("height"));
    row->addWidget(height);

    m_star = new QToolButton(this);
    m_star->setAutoRaise(true);
    m_star->setIcon(favorite ? symbolIcon(QStringLiteral("star.fill"), systemYellow())
                             : symbolIcon(QStringLiteral("star"), Theme::secondaryText()));
    m_star->setToolTip(favorite ? QStringLiteral("Retirer des favoris")
                                : QStringLiteral("Ajouter aux favoris"));
    connect(m_star, &QToolButton::clicked, this, [this] { emit starToggled(m_spec.id); });
    row->addWidget(m_star);
}

QMimeData* LibraryRow::dragData(const DeviceSpec& spec) {
    auto* data = new QMimeData;
    data->setText(spec.id);
    return data;
}

void LibraryRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressAt = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void LibraryRow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    m_pressed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(m_spec));
    drag->setPixmap(grab().scaledToWidth(qMin(width(), 240), Qt::SmoothTransformation));
    drag->exec(Qt::CopyAction);
}

void LibraryRow::contextMenuEvent(QContextMenuEvent* event) {
    emit menuRequested(m_spec, event->globalPos());
}

void LibraryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, Theme::background(palette()));
}

// ---------------------------------------------------------------- LibraryPanel

QColor LibraryPanel::tint() {
    return QColor::fromRgbF(0.85f, 0.5f, 1.0f, 1.0f);
}

LibraryPanel::LibraryPanel(LibraryStore& library, RackFormatStore& formats, PhotoStore& photos,
                           QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_library(library), m_formats(formats), m_photos(photos),
      m_folds(folds ? folds : &FoldStates::shared()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    // "Matériel vidéo": built once, so that the search field keeps its focus while the lists change.
    auto* top = new FoldPanel(QStringLiteral("Matériel vidéo"), QStringLiteral("books.vertical"), tint(),
                              QStringLiteral("libSearch"), this, m_folds);
    auto* body = new QWidget(top);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);

    m_search = new QLineEdit(body);
    m_search->setPlaceholderText(QStringLiteral("Rechercher…"));
    m_search->setClearButtonEnabled(true);
    col->addWidget(m_search);

    auto* pickers = new QHBoxLayout;
    m_brand = new QComboBox(body);
    m_brand->setAccessibleName(QStringLiteral("Marque"));
    m_height = new QComboBox(body);
    m_height->setAccessibleName(QStringLiteral("Hauteur"));
    m_height->addItem(QStringLiteral("Toute hauteur"));
    for (int u = 1; u <= 4; ++u)
        m_height->addItem(QString::number(u) + QStringLiteral(" U"), u);
    m_height->addItem(QStringLiteral("5 U et plus"), 5);
    pickers->addWidget(m_brand, 1);
    pickers->addWidget(m_height, 1);
    col->addLayout(pickers);

    auto* toggles = new QHBoxLayout;
    m_favOnly = new QPushButton(symbolIcon(QStringLiteral("star.fill"), systemYellow()),
                                QStringLiteral("Favoris seuls"), body);
    m_favOnly->setCheckable(true);
    toggles->addWidget(m_favOnly);
    toggles->addStretch(1);
    m_count = captionLabel(QString(), body);
    m_count->setWordWrap(false);
    toggles->addWidget(m_count);
    m_clear = new QPushButton(QStringLiteral("Effacer"), body);
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(Theme::blue().name()));
    toggles->addWidget(m_clear);
    col->addLayout(toggles);

    auto* create = wideButton(QStringLiteral("Créer un matériel"), QStringLiteral("plus"), body);
    col->addWidget(create);
    auto* sheets = wideButton(QStringLiteral("Importer des fiches PDF…"), QStringLiteral("doc.on.doc"), body);
    sheets->setToolTip(QStringLiteral(
        "Plusieurs fiches techniques d'un coup : lecture automatique, vérification, puis ajout"));
    col->addWidget(sheets);
    m_verify = wideButton(QString(), QStringLiteral("checkmark.seal"), body);
    m_verify->setToolTip(
        QStringLiteral("Produits dont la profondeur, le poids ou la puissance est encore une estimation"));
    col->addWidget(m_verify);
    auto* photosButton =
        wideButton(QStringLiteral("Importer des photos…"), QStringLiteral("photo.on.rectangle.angled"), body);
    photosButton->setToolTip(QStringLiteral("Un dossier d'images nommées comme le matériel"));
    col->addWidget(photosButton);
    auto* backup = wideButton(QStringLiteral("Sauvegarde des photos"), QStringLiteral("externaldrive"), body);
    backup->setToolTip(
        QStringLiteral("Emporter ou récupérer toutes vos photos de produits sur un autre ordinateur"));
    auto* backupMenu = new QMenu(backup);
    const auto tool = [this](const QString& name) {
        return [this, name] {
            if (onPhotoTool) onPhotoTool(name, nullptr);
        };
    };
    backupMenu->addAction(QStringLiteral("Exporter les photos (zip)…"), this,
                          tool(QStringLiteral("exportArchive")));
    backupMenu->addAction(QStringLiteral("Importer une archive de photos…"), this,
                          tool(QStringLiteral("importArchive")));
    backupMenu->addSeparator();
    backupMenu->addAction(QStringLiteral("Nettoyer les photos (fonds blancs, marges)…"), this,
                          tool(QStringLiteral("tidy")));
    backup->setMenu(backupMenu);
    col->addWidget(backup);
    col->addWidget(captionLabel(
        QStringLiteral("Glissez dans le rack. Hauteur, poids, puissance et ports sont indicatifs."), body));
    top->setContent(body);
    outer->addWidget(top);

    m_dynamic = new QWidget(this);
    m_dynLayout = new QVBoxLayout(m_dynamic);
    m_dynLayout->setContentsMargins(0, 0, 0, 0);
    m_dynLayout->setSpacing(10);
    outer->addWidget(m_dynamic);
    outer->addStretch(1);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_refreshing) return;
        m_filter.search = text;
        refresh();
    });
    connect(m_brand, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing) return;
        m_filter.brand = index <= 0 ? std::nullopt : std::optional<QString>(m_brand->itemText(index));
        refresh();
    });
    connect(m_height, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing) return;
        m_filter.height = index <= 0 ? std::nullopt : std::optional<int>(m_height->itemData(index).toInt());
        refresh();
    });
    connect(m_favOnly, &QPushButton::toggled, this, [this](bool on) {
        if (m_refreshing) return;
        m_filter.favoritesOnly = on;
        refresh();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { setFilter(LibraryFilter{}); });
    connect(create, &QPushButton::clicked, this, [this] {
        if (onEdit) onEdit(LibraryLists::newModel());
    });
    connect(sheets, &QPushButton::clicked, this, &LibraryPanel::chooseSheets);
    connect(m_verify, &QPushButton::clicked, this, [this] {
        if (onVerify) onVerify(usedIDs);
    });
    connect(photosButton, &QPushButton::clicked, this, tool(QStringLiteral("folder")));

    connect(&m_library, &LibraryStore::userItemsChanged, this, [this] {
        rebuildSearchIndex();
        refresh();
    });
    connect(&m_library, &LibraryStore::favoritesChanged, this, &LibraryPanel::refresh);
    connect(&m_library, &LibraryStore::recentsChanged, this, &LibraryPanel::refresh);
    connect(&m_library, &LibraryStore::pendingSearchChanged, this, [this] {
        if (isVisible()) takePendingSearch();
    });
    connect(&m_formats, &RackFormatStore::changed, this, &LibraryPanel::refresh);
    connect(&m_photos, &PhotoStore::changed, this, &LibraryPanel::refresh);

    rebuildSearchIndex();
    refresh();
}

LibraryPanel::~LibraryPanel() = default;

void LibraryPanel::rebuildSearchIndex() {
    m_index = std::make_unique<LibrarySearch>(libraryList());
}

QList<DeviceSpec> LibraryPanel::libraryList() const {
    return LibraryLists::libraryList(m_library.userItems(), BuiltinLibrary::all());
}

QList<DeviceSpec> LibraryPanel::filtered() const {
    QList<DeviceSpec> out;
    const QList<DeviceSpec>& specs = m_index->specs();
    for (qsizetype i : m_index->matching(m_filter, m_library.favorites()))
        out.append(specs[i]);
    return out;
}

void LibraryPanel::setFilter(const LibraryFilter& filter) {
    m_filter = filter;
    refresh();
}

void LibraryPanel::saveEdited(const DeviceSpec& spec) {
    m_library.upsert(spec);
}

void LibraryPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takePendingSearch();
}

void LibraryPanel::takePendingSearch() {
    if (m_library.takePendingSearch(m_filter)) refresh();
}

void LibraryPanel::syncControls() {
    // Brands follow the library; the choice stays on its text.
    const QStringList brands = LibraryLists::brands(m_index->specs());
    QStringList current;
    for (int i = 1; i < m_brand->count(); ++i)
        current.append(m_brand->itemText(i));
    if (m_brand->count() == 0 || current != brands) {
        m_brand->clear();
        m_brand->addItem(QStringLiteral("Toute marque"));
        m_brand->addItems(brands);
    }
    int brandIndex = 0;
    if (m_filter.brand) {
        brandIndex = m_brand->findText(*m_filter.brand, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (brandIndex < 0) {
            m_brand->addItem(*m_filter.brand); // a brand given from elsewhere stays visible
            brandIndex = m_brand->count() - 1;
        }
    }
    m_brand->setCurrentIndex(brandIndex);
    m_height->setCurrentIndex(m_filter.height ? qBound(1, *m_filter.height, 5) : 0);
    m_favOnly->setChecked(m_filter.favoritesOnly);
    if (m_search->text() != m_filter.search) m_search->setText(m_filter.search);
}

QStringList LibraryPanel::sectionTitles() const {
    QStringList titles{QStringLiteral("Matériel vidéo")};
    for (FoldPanel* section : m_dynamic->findChildren<FoldPanel*>(QString(), Qt::FindDirectChildrenOnly))
        titles.append(section->header()->text());
    return titles;
}

QList<LibraryRow*> LibraryPanel::rows() const {
    return m_dynamic->findChildren<LibraryRow*>();
}

void LibraryPanel::refresh() {
    m_refreshing = true;
    const QSignalBlocker b1(m_brand), b2(m_height), b3(m_favOnly), b4(m_search);
    syncControls();
    m_refreshing = false;

    const QList<DeviceSpec> list = m_index->specs();
    const QList<DeviceSpec> shown = filtered();
    const bool active = m_filter.isActive();
    m_count->setVisible(active);
    m_clear->setVisible(active);
    m_count->setText(QString::number(shown.size()) + QStringLiteral(" produit(s)"));
    m_verify->setText(QStringLiteral("Fiches à vérifier (") +
                      QString::number(LibraryLists::unverifiedCount(list)) + QStringLiteral(")"));

    // The sections below are rebuilt; the fields above are untouched and keep their focus.
    setUpdatesEnabled(false);
    while (QLayoutItem* item = m_dynLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr); // out of the lists at once, gone at the next turn of the loop
            w->deleteLater();
        }
        delete item;
    }
    if (!active) {
        m_dynLayout->addWidget(formatsSection());
        const QList<DeviceSpec> favs = LibraryLists::favorites(list, m_library.favorites());
        if (!favs.isEmpty())
            m_dynLayout->addWidget(librarySection(QStringLiteral("Favoris (%1)").arg(favs.size()),
                                                  QStringLiteral("star.fill"), QStringLiteral("fav"), favs));
        const QList<DeviceSpec> recent = LibraryLists::recents(list, m_library.recents());
        if (!recent.isEmpty())
            m_dynLayout->addWidget(librarySection(QStringLiteral("Récents (%1)").arg(recent.size()),
                                                  QStringLiteral("clock"), QStringLiteral("recent"), recent));
    }
    for (Category c : allCases<Category>()) {
        const QList<DeviceSpec> models = LibraryLists::ofCategory(shown, c);
        if (models.isEmpty()) continue;
        m_dynLayout->addWidget(librarySection(label(c) + QStringLiteral(" (%1)").arg(models.size()), icon(c),
                                              QStringLiteral("cat.") + enumName(c), models));
    }
    m_empty = captionLabel(QStringLiteral("Aucun matériel trouvé."), m_dynamic, TextStyle::body);
    m_empty->setVisible(shown.isEmpty());
    m_dynLayout->addWidget(m_empty);
    for (int i = 0; i < m_dynLayout->count(); ++i)
        if (QWidget* w = m_dynLayout->itemAt(i)->widget(); w && w != m_empty) w->setVisible(true);
    setUpdatesEnabled(true);
}

FoldPanel* LibraryPanel::librarySection(const QString& title, const QString& symbol, const QString& key,
                                        const QList<DeviceSpec>& models) {
    auto* section = new FoldPanel(title, symbol, tint(), key, m_dynamic, m_folds);
    auto* body = new QWidget(section);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    const QSet<QString>& favs = m_library.favorites();
    for (const DeviceSpec& spec : models) {
        auto* row =
            new LibraryRow(spec, favs.contains(spec.id), m_photos.image(spec, PhotoStore::Side::front), body);
        connect(row, &LibraryRow::starToggled, this,
                [this](const QString& id) { m_library.toggleFavorite(id); });
        connect(row, &LibraryRow::menuRequested, this, [this](const DeviceSpec& s, const QPoint& at) {
            // Not modal: deleting the model rebuilds the list, row included, while the menu closes.
            auto* menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            fillRowMenu(*menu, s);
            menu->popup(at);
        });
        connect(row, &LibraryRow::photoClicked, this, [this](const DeviceSpec& s) {
            if (onPhotoTool) onPhotoTool(QStringLiteral("edit"), &s);
        });
        col->addWidget(row);
    }
    section->setContent(body);
    return section;
}

void LibraryPanel::fillRowMenu(QMenu& menu, const DeviceSpec& spec) {
    menu.addAction(QStringLiteral("Ajouter au rack"), this, [this, spec] {
        if (onAdd) onAdd(spec);
    });
    const bool mine = std::any_of(m_library.userItems().begin(), m_library.userItems().end(),
                                  [&](const DeviceSpec& s) { return s.id == spec.id; });
    menu.addSeparator();
    if (mine) {
        menu.addAction(QStringLiteral("Modifier la fiche"), this, [this, spec] {
            if (onEdit) onEdit(spec);
        });
        menu.addAction(QStringLiteral("Supprimer de la bibliothèque"), this,
                       [this, id = spec.id] { m_library.remove(id); });
    } else {
        menu.addAction(QStringLiteral("Créer une copie modifiable"), this, [this, spec] {
            if (onEdit) onEdit(LibraryLists::editableCopy(spec));
        });
    }
}

FoldPanel* LibraryPanel::formatsSection() {
    const QList<RackFormat>& mine = m_formats.user();
    const QList<RackFormat>& builtin = RackFormat::builtin();
    auto* section =
        new FoldPanel(QStringLiteral("Formats de rack (%1)").arg(mine.size() + builtin.size()),
                      QStringLiteral("server.rack"), tint(), QStringLiteral("formats"), m_dynamic, m_folds);
    auto* body = new QWidget(section);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    const auto heading = [body](const QString& text) {
        QLabel* label = captionLabel(text, body);
        QFont f = label->font();
        f.setWeight(QFont::DemiBold);
        label->setFont(f);
        label->setObjectName(QStringLiteral("heading"));
        return label;
    };
    if (!mine.isEmpty()) {
        col->addWidget(heading(QStringLiteral("Mes favoris")));
        for (const RackFormat& f : mine)
            col->addWidget(formatRow(f, true));
        col->addSpacing(4);
        col->addWidget(heading(QStringLiteral("Formats courants")));
    }
    for (const RackFormat& f : builtin)
        col->addWidget(formatRow(f, false));
    col->addWidget(captionLabel(
        QStringLiteral("Appliquer change les dimensions du rack ouvert, sans toucher au matériel."), body));
    section->setContent(body);
    return section;
}

namespace {

class FormatRowWidget : public QWidget {
public:
    std::function<void(const QPoint&)> onMenu;
    using QWidget::QWidget;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (onMenu) onMenu(event->globalPos());
    }
};

} // namespace

QWidget* LibraryPanel::formatRow(const RackFormat& format, bool mine) {
    auto* w = new FormatRowWidget;
    w->setObjectName(QStringLiteral("format:") + format.name);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    auto* icon = new QLabel(w);
    icon->setPixmap((mine ? symbolIcon(QStringLiteral("star.fill"), systemYellow())
                          : symbolIcon(QStringLiteral("server.rack"), tint()))
                        .pixmap(16, 16));
    row->addWidget(icon);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    auto* name = new QLabel(format.name, w);
    QFont nf = Theme::font(TextStyle::callout);
    nf.setWeight(QFont::DemiBold);
    name->setFont(nf);
    name->setWordWrap(true);
    col->addWidget(name);
    col->addWidget(captionLabel(format.summary(), w));
    row->addLayout(col, 1);
    const auto apply = [this, format] {
        if (onApplyFormat) onApplyFormat(format);
    };
    const auto newRack = [this, format] {
        if (onNewRack) onNewRack(format);
    };
    auto* applyButton = new QPushButton(QStringLiteral("Appliquer"), w);
    applyButton->setToolTip(QStringLiteral("Donne ces dimensions au rack ouvert"));
    connect(applyButton, &QPushButton::clicked, this, apply);
    row->addWidget(applyButton);
    auto* plus = new QToolButton(w);
    plus->setIcon(symbolIcon(QStringLiteral("plus"), Theme::blue()));
    plus->setToolTip(QStringLiteral("Nouveau rack à ces dimensions"));
    connect(plus, &QToolButton::clicked, this, newRack);
    row->addWidget(plus);
    w->onMenu = [this, apply, newRack, mine, id = format.id](const QPoint& at) {
        auto* menu = new QMenu(this); // not modal: removing a format rebuilds its row
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Appliquer au rack ouvert"), this, apply);
        menu->addAction(QStringLiteral("Nouveau rack à ces dimensions"), this, newRack);
        if (mine) {
            menu->addSeparator();
            menu->addAction(QStringLiteral("Retirer des favoris"), this,
                            [this, id] { m_formats.remove(id); });
        }
        menu->popup(at);
    };
    return w;
}

void LibraryPanel::chooseSheets() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Fiches techniques des produits (plusieurs possibles)"), QString(),
        QStringLiteral("PDF (*.pdf)"));
    if (!files.isEmpty() && onBatch) onBatch(files);
}

} // namespace zr
