/*
 * Runs a modal search over its own copy of the rack, so later changes to the caller's rack do not
 * show here. Each text change calls refresh, which rebuilds the result rows and the library offer.
 * A row click or Return ends in choose, while the library button has its own handler; both set
 * m_done before calling out, then accept the dialog. Closing or Escape rejects it without calling
 * either callback.
 */
#include "panels/quicksearch.h"

#include "app/labels.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "panels/quicksearchrules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zr {

namespace {

QLabel* sectionHeader(const QString& text, QWidget* parent) {
    QLabel* label = secondaryLabel(text, parent, TextStyle::caption);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

} // namespace

QuickResultRow::QuickResultRow(const Device& device, QWidget* parent) : QWidget(parent), m_id(device.id) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(device.name);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(6, 3, 6, 3);
    col->setSpacing(1);
    auto* name = new QLabel(device.name, this);
    QFont f = Theme::font(TextStyle::callout);
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    col->addWidget(name);
    m_caption = secondaryLabel(QuickFind::resultCaption(device), this, TextStyle::caption);
    col->addWidget(m_caption);
}

QString QuickResultRow::caption() const {
    return m_caption->text();
}

void QuickResultRow::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
    // bounds test thus lets the user cancel a click by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void QuickResultRow::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void QuickResultRow::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

void QuickResultRow::paintEvent(QPaintEvent*) {
    // The row paints only its hover tint. Its labels are child widgets drawn afterwards, so the
    // tint stays behind the text.
    if (!m_hover) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = Theme::blue();
    c.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

QuickSearch::QuickSearch(const Rack& rack, std::function<void(const QUuid&)> select,
                         std::function<void(const QString&)> library, QWidget* parent)
    : QDialog(parent), m_rack(rack), m_select(std::move(select)), m_libraryCallback(std::move(library)) {
    setModal(true);
    setFixedSize(520, 460);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);

    m_field = new QLineEdit(this);
    m_field->setFont(Theme::font(TextStyle::title3));
    m_field->setPlaceholderText(QStringLiteral("Rechercher un appareil du rack, une IP, une note…"));
    col->addWidget(m_field);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scrollPastFields(scroll);
    auto* list = new QWidget(scroll);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    listLayout->addWidget(sectionHeader(QStringLiteral("Dans le rack"), list));
    m_results = new QWidget(list);
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(2);
    listLayout->addWidget(m_results);
    m_none = secondaryLabel(QStringLiteral("Aucun appareil"), list, TextStyle::body);
    listLayout->addWidget(m_none);
    m_librarySection = sectionHeader(QStringLiteral("Bibliothèque"), list);
    listLayout->addSpacing(6);
    listLayout->addWidget(m_librarySection);
    m_library = new QPushButton(symbolIcon(QStringLiteral("books.vertical"), Theme::blue()), QString(), list);
    m_library->setFlat(true);
    m_library->setStyleSheet(QStringLiteral("text-align: left; border: none;"));
    // Push buttons in a dialog are auto-default, so Return in the field could press one as well.
    // Here Return must mean submit alone.
    m_library->setAutoDefault(false);
    listLayout->addWidget(m_library);
    // The stretch takes the spare height, which keeps a short list at the top.
    listLayout->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(
        secondaryLabel(QStringLiteral("↩ sélectionne le premier résultat"), this, TextStyle::caption));
    bottom->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Fermer"), this);
    // Without this, Return could also close the sheet as rejected.
    m_close->setAutoDefault(false);
    bottom->addWidget(m_close);
    col->addLayout(bottom);

    connect(m_field, &QLineEdit::textChanged, this, &QuickSearch::refresh);
    connect(m_field, &QLineEdit::returnPressed, this, &QuickSearch::submit);
    connect(m_library, &QPushButton::clicked, this, [this] {
        if (m_done) return;
        // Set before the callback: if that runs an event loop, a second click or Return finds the
        // flag and does nothing.
        m_done = true;
        const QString text = m_field->text();
        if (m_libraryCallback) m_libraryCallback(text);
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
    // No text change has been signalled yet, so the first fill is done by hand; with an empty
    // field it lists the rack's devices and hides the library offer.
    refresh();
}

QList<QuickResultRow*> QuickSearch::rows() const {
    // Children come in creation order, which is the order of the results. Rows replaced by refresh
    // are already detached, so they do not appear here.
    return m_results->findChildren<QuickResultRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void QuickSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_field->setFocus();
}

void QuickSearch::refresh() {
    const QString query = m_field->text();
    const QList<Device> found = QuickFind::devices(m_rack, query);
    // Emptied from the front until takeAt returns null.
    while (QLayoutItem* item = m_resultsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // deleteLater waits for the event loop, so the old row is detached now; otherwise
            // rows() would return it beside the new ones.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget, so the two are freed
        // separately.
        delete item;
    }
    // Matches beyond the limit are left out without notice: 55 matches give 40 rows, and more
    // words narrow them down.
    for (qsizetype i = 0; i < found.size() && i < QuickFind::kMaxRows; ++i) {
        auto* row = new QuickResultRow(found[i], m_results);
        // Copied because the click handler outlives the local list of results.
        const QUuid id = found[i].id;
        connect(row, &QuickResultRow::clicked, this, [this, id] { choose(id); });
        m_resultsLayout->addWidget(row);
        row->setVisible(true); // at once, not at the next turn of the event loop
    }
    // Depends on the matches found, not on the library offer, so both can show together.
    m_none->setVisible(found.isEmpty());
    const bool offer = QuickFind::offersLibrary(query);
    m_librarySection->setVisible(offer);
    m_library->setVisible(offer);
    m_library->setText(QStringLiteral("Chercher « ") + query + QStringLiteral(" » dans la bibliothèque"));
}

void QuickSearch::submit() {
    // Searches again with the same function that filled the list, so the first match is the first
    // row. With an empty field, Return therefore picks the first device in the sorted order.
    const QList<Device> found = QuickFind::devices(m_rack, m_field->text());
    // Without a match the sheet stays open and the text can be corrected.
    if (found.isEmpty()) return;
    choose(found.first().id);
}

void QuickSearch::choose(const QUuid& id) {
    if (m_done) return;
    // Set before the callback for the same reason as in the library button's handler; the two
    // share this flag, so only the first choice counts.
    m_done = true;
    if (m_select) m_select(id);
    accept();
}

} // namespace zr
