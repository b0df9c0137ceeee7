/*
 * Shows the library models that still have estimated measures and lets the user filter, edit and
 * export them. The constructor builds the widgets once, and refresh() then derives the rows from
 * the store, the catalogue, the check box and the search text. Those rows, kept in m_rows, are
 * what the list draws, what the CSV holds and what edit() indexes, so they change only together
 * with the widgets. An edit goes to the store, and the store's change signal brings it back here
 * through refresh().
 */
#include "panels/verifysheet.h"

#include "app/filewrite.h"
#include "app/labels.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "export/filechooser.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "panels/characteristicseditor.h"
#include "panels/datasheetreader.h"
#include "panels/datasheetrules.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zr {

QLabel* measureBadge(const QString& word, bool estimated, QWidget* parent) {
    auto* badge = new QLabel(word, parent);
    QFont f = Theme::font(TextStyle::caption);
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(QFont::Medium);
    badge->setFont(f);
    const QColor c = estimated ? Theme::orange() : Theme::green();
    // The last figure of rgba is on a 0 to 255 scale, so 56 tints the capsule at about 22 % of the
    // text's own colour.
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 56); border-radius: 7px;"
                                        " padding: 1px 6px; }")
                             .arg(c.name())
                             .arg(c.red())
                             .arg(c.green())
                             .arg(c.blue()));
    // Keeps the state readable from the label itself, since the style sheet holds only colours.
    badge->setProperty("estimated", estimated);
    return badge;
}

VerifySheet::VerifySheet(const QSet<QString>& used, LibraryStore& library, QWidget* parent)
    : VerifySheet(used, library, BuiltinLibrary::all(), parent) {}

// The used identifiers and the catalogue are held as copies, so later changes to the caller's sets
// do not reach an open sheet. The store is held by reference and must outlive it.
VerifySheet::VerifySheet(const QSet<QString>& used, LibraryStore& library, QList<DeviceSpec> builtin, QWidget* parent)
    : QDialog(parent), m_used(used), m_library(library), m_builtin(std::move(builtin)) {
    setObjectName(QStringLiteral("verifySheet"));
    setWindowTitle(QStringLiteral("Fiches à vérifier"));
    setModal(true);
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    column->addWidget(sheetTitle(QStringLiteral("Fiches à vérifier"), this));
    column->addWidget(styledLabel(
        QStringLiteral("Ces produits ont encore au moins une valeur estimée (profondeur, poids ou puissance). Ouvrez la "
                       "fiche constructeur, corrigez les valeurs et cochez « d'après la fiche »."),
        this, TextStyle::caption, Theme::secondaryText()));

    auto* tools = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("verifySearch"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher…"));
    m_search->setClearButtonEnabled(true);
    tools->addWidget(m_search, 1);
    m_onlyUsed = new QCheckBox(QStringLiteral("Seulement le matériel de ce projet"), this);
    tools->addWidget(m_onlyUsed);
    column->addLayout(tools);

    m_empty = new QLabel(QStringLiteral("Rien à vérifier ici."), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(160);
    setSecondary(m_empty);
    column->addWidget(m_empty);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFixedHeight(340);
    scrollPastFields(m_scroll);
    m_listBody = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_listBody);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    m_listLayout->setSpacing(6);
    m_scroll->setWidget(m_listBody);
    column->addWidget(m_scroll);

    auto* bar = new QHBoxLayout;
    m_count = secondaryLabel(QString(), this);
    bar->addWidget(m_count);
    bar->addStretch(1);
    m_export = new QPushButton(QStringLiteral("Exporter la liste (CSV)"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter typed in the
    // search field would then click one.
    m_export->setAutoDefault(false);
    bar->addWidget(m_export);
    m_close = new QPushButton(QStringLiteral("Fermer"), this);
    m_close->setAutoDefault(false);
    bar->addWidget(m_close);
    column->addLayout(bar);

    // Looked up at each click, so a caller may replace it after construction. An empty path means
    // no file was chosen, and nothing is written.
    chooseFile = [](QWidget* parent) {
        return FileChooser::askSavePath(parent, SaveRequest{QStringLiteral("Fiches à vérifier.csv"),
                                                            QStringLiteral("Texte CSV (*.csv)"),
                                                            QStringLiteral("csv")});
    };
    connect(m_search, &QLineEdit::textChanged, this, &VerifySheet::refresh);
    connect(m_onlyUsed, &QCheckBox::toggled, this, &VerifySheet::refresh);
    // The save callback given to the editor in edit() does not redraw anything: the list follows
    // the store through this signal.
    connect(&m_library, &LibraryStore::userItemsChanged, this, &VerifySheet::refresh);
    // There is no result to accept, as edits have already gone to the store by the time the sheet
    // closes.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_export, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile ? chooseFile(this) : QString();
        if (!path.isEmpty()) exportTo(path);
    });
    // Must come last: refresh() uses the list, the count label and the export button without
    // checking them for null.
    refresh();
}

void VerifySheet::refresh() {
    QList<DeviceSpec> items = m_library.userItems();
    items.append(m_builtin);
    // With the box ticked and no model mounted this holds an empty set, which is not the same as
    // nullopt: the first restricts the list to nothing, the second sets no restriction.
    const std::optional<QSet<QString>> only =
        m_onlyUsed->isChecked() ? std::optional<QSet<QString>>(m_used) : std::nullopt;
    m_rows = VerifyRules::searched(LibraryChecks::unverified(items, only), m_search->text());

    // Deleting a layout item leaves its widget alive, so the row is released separately, through
    // deleteLater in case one of its buttons is still delivering a click. The trailing stretch is
    // an item without a widget, hence the test.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // These pointers belong to the rows just released and would dangle.
    m_editButtons.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const LibraryChecks::Row& r = m_rows[i];
        auto* row = new QWidget(m_listBody);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        QLabel* name = styledLabel(r.spec.brand + u' ' + r.spec.model, row, TextStyle::callout, QColor(), false);
        QFont nf = name->font();
        nf.setWeight(QFont::DemiBold);
        name->setFont(nf);
        left->addWidget(name);
        auto* badges = new QHBoxLayout;
        badges->setSpacing(4);
        // All three measures get a badge, estimated or not: a model with only its weight estimated
        // shows green, orange, green.
        for (Measure m : {Measure::depth, Measure::weight, Measure::power})
            badges->addWidget(measureBadge(LibraryChecks::measureName(m), r.estimated.contains(m), row));
        badges->addStretch(1);
        left->addLayout(badges);
        line->addLayout(left, 1);
        auto* edit = new QPushButton(QStringLiteral("Modifier"), row);
        edit->setAutoDefault(false);
        // The captured index stays right because m_rows and the buttons are always rebuilt
        // together. The local button hides the method of the same name, so the call needs this->.
        connect(edit, &QPushButton::clicked, this, [this, i] { this->edit(i); });
        m_editButtons << edit;
        line->addWidget(edit);
        m_listLayout->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    m_listLayout->addStretch(1);
    const bool none = m_rows.isEmpty();
    m_empty->setVisible(none);
    m_scroll->setVisible(!none);
    m_count->setText(VerifyRules::countText(m_rows.size()));
    // Only the button is blocked on an empty list; exportTo() itself makes no such check.
    m_export->setEnabled(!none);
}

std::optional<QString> VerifySheet::exportTo(const QString& path) {
    const std::optional<QString> failed = writeFileSafely(path, LibraryChecks::csv(m_rows).toUtf8());
    if (failed) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Exporter la liste"), *failed,
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("exportFailed"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // open() does not block: the reason is returned to the caller while the alert is still on
        // screen, and the box deletes itself when closed.
        box->open();
    }
    return failed;
}

SpecEditor* VerifySheet::edit(qsizetype row) {
    // One editor at a time: m_editor is a QPointer, so it returns to null by itself once the
    // closed editor is deleted. With 3 rows, indexes 0 to 2 are accepted, and -1 or 3 gives
    // nullptr.
    if (m_editor || row < 0 || row >= m_rows.size()) return nullptr;
    LibraryStore* library = &m_library;
    auto* editor = new SpecEditor(
        m_rows[row].spec, QString(), false, {},
        [library](const DeviceSpec& edited, const QString&) { library->upsert(edited); }, this);
    editor->setLibrary(library);
    editor->setReader(makeDatasheetReader());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    m_editor = editor;
    editor->open();
    return editor;
}

// Returns as soon as the sheet is shown, without waiting for the user. The pointer is good only
// until the sheet closes, so a caller that keeps it needs a QPointer.
VerifySheet* openVerifySheet(const QSet<QString>& used, QWidget* parent) {
    auto* sheet = new VerifySheet(used, LibraryStore::shared(), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

} // namespace zr
