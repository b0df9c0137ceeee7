/*
 * Offers library products to replace a device's product and hands the chosen one to a callback.
 * The constructor builds the widgets, connects the search field and the store's signals to
 * refresh, then calls it once for the first fill. refresh rebuilds the rows from the current text,
 * user items and favorites. A click on a row sets m_done, calls the callback and accepts the
 * dialog; cancelling rejects it without a call.
 */
#include "panels/replacesheet.h"

#include "app/labels.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "panels/librarylists.h"
#include "panels/replacerules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zr {

// The row keeps its own copy of the product, so it does not depend on the list it was made from.
ReplaceCandidateRow::ReplaceCandidateRow(const DeviceSpec& spec, QWidget* parent)
    : QWidget(parent), m_spec(spec), m_caption(Replacement::candidateCaption(spec)) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(spec.id);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(6, 3, 6, 3);
    col->setSpacing(1);
    auto* name = new QLabel(spec.displayName(), this);
    QFont f = Theme::font(TextStyle::callout);
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    col->addWidget(name);
    col->addWidget(secondaryLabel(m_caption, this, TextStyle::caption, true));
}

void ReplaceCandidateRow::mouseReleaseEvent(QMouseEvent* event) {
    // The release arrives here even when the pointer has moved off the row; such a release is not
    // a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// The device is copied but the library is held by reference, so the store must outlive the sheet.
ReplaceSheet::ReplaceSheet(const Device& device, LibraryStore& library,
                           std::function<void(const DeviceSpec&)> pick, QWidget* parent)
    : QDialog(parent), m_device(device), m_library(library), m_pick(std::move(pick)) {
    setModal(true);
    setFixedSize(480, 460);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Remplacer « ") + device.name + QStringLiteral(" »"), this);
    title->setFont(Theme::font(TextStyle::headline));
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);
    QLabel* current =
        secondaryLabel(QStringLiteral("Actuel : ") + device.spec.displayName() +
                           QStringLiteral(". Les câbles suivent leurs ports : même nom d'abord, sinon même "
                                          "signal et même sens."),
                       this, TextStyle::caption, true);
    current->setObjectName(QStringLiteral("current"));
    col->addWidget(current);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    col->addWidget(m_search);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(280);
    scrollPastFields(scroll);
    m_list = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    // This stretch stays the last item, keeping the rows at the top; refresh relies on it when it
    // inserts.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    col->addWidget(scroll, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    // As an auto-default button it would be pressed by Return in the search field, closing the
    // sheet during a search.
    m_cancel->setAutoDefault(false);
    bottom->addWidget(m_cancel);
    col->addLayout(bottom);

    connect(m_search, &QLineEdit::textChanged, this, &ReplaceSheet::refresh);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The store can change while the sheet is open, and the list is then rebuilt. Qt drops these
    // connections when the sheet is destroyed.
    connect(&m_library, &LibraryStore::userItemsChanged, this, &ReplaceSheet::refresh);
    connect(&m_library, &LibraryStore::favoritesChanged, this, &ReplaceSheet::refresh);
    refresh();
}

void ReplaceSheet::keyPressEvent(QKeyEvent* event) {
    // Accepting the event here keeps it from QDialog, whose own handler would reject the sheet.
    if (event->key() == Qt::Key_Escape) return event->accept();
    QDialog::keyPressEvent(event);
}

QList<ReplaceCandidateRow*> ReplaceSheet::rows() const {
    return m_list->findChildren<ReplaceCandidateRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void ReplaceSheet::refresh() {
    // rows() returns a separate list, so detaching rows during the loop is fine. Deletion is
    // deferred because a callback that changes the library would bring us here while a row is
    // still emitting its click.
    for (ReplaceCandidateRow* row : rows()) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    const QList<DeviceSpec> found =
        Replacement::candidates(LibraryLists::libraryList(m_library.userItems(), BuiltinLibrary::all()),
                                m_search->text(), m_device.spec.id, m_library.favorites());
    for (const DeviceSpec& spec : found) {
        auto* row = new ReplaceCandidateRow(spec, m_list);
        // The product is captured by value, since the list found here is gone by the time of the
        // click.
        connect(row, &ReplaceCandidateRow::clicked, this, [this, spec] {
            if (m_done) return;
            // Set before the callback, so a further click during it cannot choose a second
            // product.
            m_done = true;
            if (m_pick) m_pick(spec);
            accept();
        });
        // Inserts just before the stretch: with the stretch alone the count is 1 and the row goes
        // to 0, the next one to 1, which keeps the candidates' order.
        m_listLayout->insertWidget(m_listLayout->count() - 1, row);
        // A child added to a visible parent starts hidden, so it is shown here at once.
        row->setVisible(true);
    }
}

} // namespace zr
