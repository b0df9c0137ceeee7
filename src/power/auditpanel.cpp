/*
 * Runs the audit over a private copy of a rack and shows the result in a foldable section: a
 * coloured summary line, a list of errors and warnings, and a second list of information behind a
 * toggle. The widgets are made once, in the constructor; after that a rebuild only refills,
 * recolours, shows or hides them. A rebuild follows setRack when the given rack differs from the
 * copy. Clicks in either list reach the one callback given at construction.
 */
#include "power/auditpanel.h"

#include "app/foldpanel.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "power/audit.h"
#include "power/findinglist.h"
#include "power/panelparts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

AuditPanel::AuditPanel(const Rack& rack, Select onSelect, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_rack(rack), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("auditPanel"));
    const panel::Section section = panel::addSection(this, QStringLiteral("Contrôle avant départ"),
                                                     QStringLiteral("checkmark.shield.fill"), panel::green(),
                                                     QStringLiteral("audit"), folds);
    m_section = section.fold;
    m_body = section.body;
    // The order matters: buildParts needs the section and its body layout, and rebuild uses the
    // labels and lists without testing them for null.
    buildParts();
    rebuild();
}

void AuditPanel::setRack(const Rack& rack) {
    if (m_built && rack == m_rack) return;
    m_rack = rack;
    rebuild();
}

void AuditPanel::buildParts() {
    QWidget* body = m_section->content();
    m_empty = panel::label(QStringLiteral("Le rack est vide."), TextStyle::callout, Theme::secondaryText(), false, body);
    m_body->addWidget(m_empty);

    m_summaryRow = new QWidget(body);
    auto* sh = new QHBoxLayout(m_summaryRow);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(6);
    m_summaryMark = new QLabel(m_summaryRow);
    m_summaryMark->setFixedWidth(16);
    m_summaryMark->setAlignment(Qt::AlignCenter);
    sh->addWidget(m_summaryMark);
    m_summary = panel::label(QString(), TextStyle::callout, QColor(), true, m_summaryRow);
    m_summary->setObjectName(QStringLiteral("auditSummary"));
    sh->addWidget(m_summary, 1);
    m_body->addWidget(m_summaryRow);

    // Both lists share this handler. The test is needed because calling an empty std::function
    // throws.
    const auto select = [this](const QUuid& device) {
        if (m_onSelect) m_onSelect(device);
    };
    m_list = new FindingList(body);
    m_list->setSpacing(m_body->spacing());
    m_list->onSelect = select;
    m_body->addWidget(m_list);

    m_infoToggle = new QToolButton(body);
    m_infoToggle->setObjectName(QStringLiteral("infoToggle"));
    m_infoToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_infoToggle->setAutoRaise(true);
    m_infoToggle->setCheckable(true);
    m_infoToggle->setFont(Theme::font(TextStyle::callout));
    m_infoBox = new QWidget(body);
    auto* column = new QVBoxLayout(m_infoBox);
    column->setContentsMargins(0, 4, 0, 0);
    m_infoList = new FindingList(m_infoBox);
    m_infoList->setSpacing(6);
    m_infoList->onSelect = select;
    column->addWidget(m_infoList);
    // Keeps the remembered state, the box and the arrow in step. The box also needs at least one
    // row, so that opening it never leaves an empty strip.
    const auto apply = [this](bool open) {
        m_infoOpen = open;
        m_infoBox->setVisible(open && m_infoList->count() > 0);
        m_infoToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    };
    m_infoToggle->setChecked(m_infoOpen);
    // The signal is not connected yet, and setChecked emits nothing when the state is unchanged,
    // so the first arrow and visibility are set by hand.
    apply(m_infoOpen);
    connect(m_infoToggle, &QToolButton::toggled, this, apply);
    m_body->addWidget(m_infoToggle);
    m_body->addWidget(m_infoBox);
}

// The symbol name stays on the label as a property and the colour in a member, so a palette change
// can redraw the icon without running the audit again. The property is empty until a rack with
// devices has been shown.
void AuditPanel::paintSummaryMark() {
    const QString symbol = m_summaryMark->property("symbol").toString();
    if (symbol.isEmpty()) return;
    m_summaryMark->setPixmap(
        symbolIcon(symbol, Theme::legible(m_summaryColour, m_summaryMark->palette())).pixmap(14, 14));
}

void AuditPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The mark is null until buildParts has run, and an event may arrive before that.
    if (event->type() == QEvent::PaletteChange && m_summaryMark) paintSummaryMark();
}

QList<Finding> AuditPanel::listed(QList<Finding> findings) {
    // Each row is measured at every width the sidebar takes: a rack of thousands of devices lists
    // its first findings and counts the others on a last row.
    const qsizetype more = findings.size() - kMaxListed;
    if (more <= 0) return findings;
    // With 512 findings, more is 12: the first 500 stay and row 501 reads "… et 12 autres
    // constats". A cut list therefore holds kMaxListed + 1 rows, while 500 findings come back
    // unchanged.
    findings.resize(kMaxListed);
    Finding rest;
    rest.level = Finding::Level::info;
    rest.title = more == 1 ? QStringLiteral("… et 1 autre constat") : QStringLiteral("… et %1 autres constats").arg(more);
    findings.append(rest);
    return findings;
}

void AuditPanel::rebuild() {
    m_built = true;
    QList<Finding> errors, warnings, infos;
    for (const Finding& f : audit(m_rack)) {
        if (f.level == Finding::Level::error)
            errors << f;
        else if (f.level == Finding::Level::warning)
            warnings << f;
        else
            infos << f;
    }
    // Set ahead of the early return below, so the header follows the findings of an empty rack as
    // well.
    if (!errors.isEmpty())
        m_section->header()->setSymbol(QStringLiteral("exclamationmark.shield.fill"), Theme::red());
    else
        m_section->header()->setSymbol(QStringLiteral("checkmark.shield.fill"),
                                       warnings.isEmpty() ? panel::green() : Theme::orange());

    const bool empty = m_rack.devices.isEmpty();
    m_empty->setVisible(empty);
    m_summaryRow->setVisible(!empty);
    // Clearing the information list, and not just hiding it, brings its count down so that apply
    // cannot show the box. m_infoOpen is left alone, so the box reopens if the user had it open
    // and information comes back.
    if (empty) {
        m_list->setFindings({});
        m_infoList->setFindings({});
        m_list->hide();
        m_infoToggle->hide();
        m_infoBox->hide();
        return;
    }

    const bool anything = !errors.isEmpty() || !warnings.isEmpty();
    const QColor colour = !errors.isEmpty()     ? Theme::red()
                          : !warnings.isEmpty() ? Theme::orange()
                                                : panel::green();
    const QString symbol = anything ? QStringLiteral("flag.fill") : QStringLiteral("checkmark.circle.fill");
    // Errors and warnings share the flag symbol, so the key includes the colour: going from red to
    // orange must still repaint. An unchanged key skips drawing the icon again.
    if (const QString key = symbol + colour.name(); m_summarySymbol != key) {
        m_summarySymbol = key;
        m_summaryColour = colour;
        m_summaryMark->setProperty("symbol", symbol);
        paintSummaryMark();
        panel::setColour(m_summary, colour);
    }
    const QString summary =
        anything ? QStringLiteral("%1 erreur(s) · %2 avertissement(s)").arg(errors.size()).arg(warnings.size())
                 : QStringLiteral("Rien à signaler");
    if (m_summary->text() != summary) m_summary->setText(summary);

    // Errors come first in the joined list, so the cut drops warnings before errors. The summary
    // above counts the full lists: 600 errors read as 600 there, with 500 rows and a last one for
    // the other 100 here.
    m_list->setFindings(listed(errors + warnings));
    m_list->setVisible(anything);
    m_infoList->setFindings(listed(infos));
    m_infoToggle->setVisible(!infos.isEmpty());
    const QString toggle = QStringLiteral("À savoir (%1)").arg(infos.size());
    if (m_infoToggle->text() != toggle) m_infoToggle->setText(toggle);
    m_infoBox->setVisible(m_infoOpen && !infos.isEmpty());
}

} // namespace zr
