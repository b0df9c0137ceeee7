/*
 * Reads a list of PDFs one after the other, shows a row for each and stores the ticked models in
 * the library. Showing the sheet starts the run; the callback of one read records its result and
 * starts the next, so no two reads of the run overlap. The rows are built once, share their index
 * with m_items and are redrawn from it by refresh(). Accepting or rejecting the sheet passes
 * through done(), whose m_cancelled flag breaks the chain.
 */
#include "panels/batchimportsheet.h"

#include "app/labels.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "library/catalogue.h"
#include "library/checks.h"
#include "library/store.h"
#include "panels/characteristicseditor.h"
#include "panels/characteristicsrules.h"
#include "panels/datasheetreader.h"
#include "panels/datasheetrules.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zr {

QString BatchImportSheet::explanation() {
    // This system has no language model: the connectors come from the program's own rules.
    return QStringLiteral("L'app lit chaque fiche (son texte, ou la reconnaissance de caractères pour une page "
                          "numérisée, puis ses propres règles pour la connectique). Vérifiez les lignes en orange "
                          "avant d'importer : une valeur introuvable est mise à zéro.");
}

BatchImportSheet::BatchImportSheet(const QStringList& urls, LibraryStore& library, QWidget* parent)
    : BatchImportSheet(urls, library, BuiltinLibrary::all(), Datasheet::defaultWork(), parent) {}

// The other constructor delegates here with the built-in library and the default reading work; a
// caller of this one supplies both. Nothing is read yet: that waits for showEvent().
BatchImportSheet::BatchImportSheet(const QStringList& urls, LibraryStore& library, QList<DeviceSpec> builtin,
                                   Datasheet::JobWork work, QWidget* parent)
    : QDialog(parent), m_urls(urls), m_library(library), m_builtin(std::move(builtin)), m_work(std::move(work)) {
    setObjectName(QStringLiteral("batchImportSheet"));
    setWindowTitle(QStringLiteral("Importer des fiches PDF"));
    setModal(true);
    setFixedWidth(kWidth);
    // The items are created here and none is added, removed or moved later, so an index names the
    // same file for the life of the sheet.
    for (const QString& url : m_urls) {
        Item item;
        item.url = url;
        m_items << item;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(sheetTitle(QStringLiteral("Importer des fiches PDF"), this));
    QLabel* explanation = styledLabel(this->explanation(), this, TextStyle::caption, Theme::secondaryText());
    explanation->setObjectName(QStringLiteral("explanation"));
    column->addWidget(explanation);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(320);
    scrollPastFields(scroll);
    auto* body = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(body);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    m_listLayout->setSpacing(8);
    scroll->setWidget(body);
    column->addWidget(scroll);

    auto* bar = new QHBoxLayout;
    m_status = secondaryLabel(QString(), this);
    bar->addWidget(m_status);
    bar->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    m_cancel->setAutoDefault(false);
    bar->addWidget(m_cancel);
    m_import = new QPushButton(this);
    m_import->setDefault(true);
    bar->addWidget(m_import);
    column->addLayout(bar);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, &BatchImportSheet::commit);
    // Last, because build() ends in refresh(), which writes to the status label and the import
    // button.
    build();
}

void BatchImportSheet::build() {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        auto* row = new QWidget(m_listLayout->parentWidget());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* check = new QCheckBox(row);
        // The row's index is captured by value. It stays right because rows and items keep their
        // order.
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) { setInclude(i, on); });
        line->addWidget(check, 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        QLabel* first = styledLabel(QString(), row, TextStyle::callout, QColor(), false);
        // A reader's sentence may be long: it wraps within the row.
        QLabel* second = styledLabel(QString(), row, TextStyle::caption, QColor(), true);
        QLabel* third = styledLabel(QString(), row, TextStyle::caption, Theme::orange(), false);
        text->addWidget(first);
        text->addWidget(second);
        text->addWidget(third);
        line->addLayout(text, 1);
        auto* busy = new QProgressBar(row);
        // An empty range makes the bar a busy indicator with no percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(40, 10);
        line->addWidget(busy);
        auto* edit = new QPushButton(QStringLiteral("Modifier"), row);
        edit->setAutoDefault(false);
        connect(edit, &QPushButton::clicked, this, [this, i] { this->edit(i); });
        line->addWidget(edit);
        m_listLayout->addWidget(row);
        m_checks << check;
        m_firstLines << first;
        m_secondLines << second;
        m_thirdLines << third;
        m_busy << busy;
        m_editButtons << edit;
    }
    m_listLayout->addStretch(1);
    refresh();
}

qsizetype BatchImportSheet::included() const {
    return std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return i.include && i.spec; });
}

// Read from the store at each call, so a model added there during the run counts as a duplicate
// from then on. The other rows of the batch are not in this list.
QList<DeviceSpec> BatchImportSheet::libraryNow() const {
    QList<DeviceSpec> list = m_library.userItems();
    list.append(m_builtin);
    return list;
}

void BatchImportSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    run();
}

void BatchImportSheet::run() {
    // m_started is not reset, so hiding and showing the sheet again does not read the files twice.
    if (m_started || m_cancelled) return;
    m_started = true;
    m_running = true;
    m_brands = SpecRules::knownBrands(m_library.userItems(), m_builtin);
    readNext(0);
}

// With three files the calls are 0, 1 and 2, each made when the read before it has ended; then 3
// >= 3 ends the run. An empty list ends it at index 0.
void BatchImportSheet::readNext(qsizetype index) {
    if (m_cancelled) return;
    if (index >= m_items.size()) {
        m_running = false;
        m_finished = true;
        refresh();
        return;
    }
    m_items[index].state = QStringLiteral("Lecture…");
    refresh();
    Datasheet::startRead(
        this, m_items[index].url, m_brands, 0, {},
        [this, index](Datasheet::JobResult r) {
            // Returning here also stops the run, since the next file is started from this
            // callback.
            if (m_cancelled) return;
            arrived(index, r.result);
            readNext(index + 1);
        },
        m_work);
}

void BatchImportSheet::arrived(qsizetype index, const Datasheet::Result& result) {
    if (index < 0 || index >= m_items.size()) return;
    Item& item = m_items[index];
    // A file that gives no usable result keeps its row with a problem in place of a model, and the
    // run goes on to the next one.
    if (BatchRules::usable(result)) {
        item.spec = BatchRules::specFrom(result);
        item.missing = result.missing();
        item.duplicate = LibraryChecks::isDuplicate(*item.spec, libraryNow());
        // A duplicate starts unticked but can still be ticked by hand, as setInclude() asks only
        // for a model.
        item.include = !item.duplicate;
    } else {
        item.problem = BatchRules::problemOf(result);
    }
    refresh();
}

void BatchImportSheet::setInclude(qsizetype index, bool include) {
    if (index < 0 || index >= m_items.size() || !m_items[index].spec) return;
    if (m_items[index].include == include) return;
    m_items[index].include = include;
    refresh();
}

SpecEditor* BatchImportSheet::edit(qsizetype index) {
    // One editor at a time. m_editor is a QPointer and the editor is deleted on closing, so it
    // becomes null again by itself.
    if (m_editor || index < 0 || index >= m_items.size() || !m_items[index].spec) return nullptr;
    const QUuid id = m_items[index].id;
    const QPointer<BatchImportSheet> self(this);
    // Opened as an unmounted device with no refusal rule, so the editor offers its own datasheet
    // box. The callback finds the item by id through a guarded pointer and does nothing if the
    // sheet has gone.
    auto* editor = new SpecEditor(
        *m_items[index].spec, QString(), false, {},
        [self, id](const DeviceSpec& edited, const QString&) {
            if (self) self->saved(id, edited);
        },
        this);
    editor->setLibrary(&m_library);
    editor->setReader(makeDatasheetReader());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    m_editor = editor;
    editor->open();
    return editor;
}

void BatchImportSheet::saved(const QUuid& id, const DeviceSpec& spec) {
    for (Item& item : m_items) {
        if (item.id != id) continue;
        item.spec = spec;
        item.missing.clear();
        // Tested again because the brand or model may have been edited. The tick follows from the
        // answer, so an item unticked by hand is ticked again when its edited model is not in the
        // library.
        item.duplicate = LibraryChecks::isDuplicate(spec, libraryNow());
        item.include = !item.duplicate;
        refresh();
        return;
    }
}

// Import is possible while files are still being read: what is ticked by then is stored, and
// closing drops the rest. accept() leads to done(), which sets m_cancelled, so a second call
// stores nothing.
void BatchImportSheet::commit() {
    if (m_cancelled) return;
    for (const Item& item : m_items)
        if (item.include && item.spec) m_library.upsert(*item.spec);
    accept();
}

void BatchImportSheet::done(int result) {
    // However the sheet closes, the run stops here, and so does the reader of the file being read.
    m_cancelled = true;
    // The flag is set before the reads are cancelled, so a callback that still arrives finds it
    // and returns.
    Datasheet::cancelReads(this);
    QDialog::done(result);
}

void BatchImportSheet::refresh() {
    for (qsizetype i = 0; i < m_items.size() && i < m_checks.size(); ++i) {
        const Item& item = m_items[i];
        {
            // Without the blocker, setChecked() would emit toggled and come back through
            // setInclude() into this method.
            const QSignalBlocker block(m_checks[i]);
            m_checks[i]->setChecked(item.include && item.spec);
        }
        m_checks[i]->setEnabled(item.spec.has_value());
        QFont f = m_firstLines[i]->font();
        if (item.spec) {
            m_firstLines[i]->setText(item.spec->brand + u' ' + item.spec->model);
            f.setWeight(QFont::DemiBold);
            m_secondLines[i]->setText(BatchRules::summary(*item.spec));
            m_secondLines[i]->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryText().name()));
            QString third;
            if (item.duplicate)
                third = QStringLiteral("Déjà dans la bibliothèque");
            else if (!item.missing.isEmpty())
                third = QStringLiteral("À vérifier : ") + item.missing.join(QStringLiteral(", "));
            m_thirdLines[i]->setText(third);
            m_thirdLines[i]->setVisible(!third.isEmpty());
        } else {
            m_firstLines[i]->setText(QFileInfo(item.url).fileName());
            f.setWeight(QFont::Normal);
            // A problem takes precedence over the progress text, which otherwise stays as last
            // set: waiting, then reading.
            m_secondLines[i]->setText(item.problem.value_or(item.state));
            m_secondLines[i]->setStyleSheet(
                QStringLiteral("color: %1;").arg(item.problem ? Theme::red().name() : Theme::secondaryText().name()));
            m_thirdLines[i]->setVisible(false);
        }
        m_firstLines[i]->setFont(f);
        m_editButtons[i]->setVisible(item.spec.has_value());
        // Shown during the run on the files still waiting as well as on the one being read.
        m_busy[i]->setVisible(!item.spec && m_running && !item.problem);
    }
    const qsizetype n = included();
    m_import->setText(BatchRules::importText(n));
    m_import->setEnabled(n > 0);
    m_status->setText(BatchRules::statusText(m_finished || (m_started && m_items.isEmpty()), n));
}

// The sheet deletes itself on closing, so a caller that keeps the pointer past that needs a
// guarded one.
BatchImportSheet* openBatchImport(const QStringList& files, QWidget* parent) {
    auto* sheet = new BatchImportSheet(files, LibraryStore::shared(), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

} // namespace zr
