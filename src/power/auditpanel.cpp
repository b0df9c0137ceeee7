#include "power/auditpanel.h"

#include "app/foldpanel.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "power/audit.h"
#include "power/panelparts.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

namespace {

QColor levelColour(Finding::Level level) {
    switch (Finding::tint(level)) {
    case Finding::Tint::red:
        return Theme::red();
    case Finding::Tint::orange:
        return Theme::orange();
    default:
        return Theme::secondaryText();
    }
}

} // namespace

AuditPanel::AuditPanel(const Rack& rack, Select onSelect, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_rack(rack), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("auditPanel"));
    const panel::Section section = panel::addSection(this, QStringLiteral("Contrôle avant départ"),
                                                     QStringLiteral("checkmark.shield.fill"), panel::green(),
                                                     QStringLiteral("audit"), folds);
    m_section = section.fold;
    m_body = section.body;
    rebuild();
}

void AuditPanel::setRack(const Rack& rack) {
    if (m_built && rack == m_rack) return;
    m_rack = rack;
    rebuild();
}

QWidget* AuditPanel::row(const Finding& finding, QWidget* parent) {
    auto* r = new panel::ClickRow(parent);
    r->setObjectName(QStringLiteral("finding"));
    r->setProperty("findingTitle", finding.title);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    QLabel* mark = panel::symbol(Finding::symbol(finding.level), levelColour(finding.level), 14, r);
    mark->setFixedWidth(16);
    h->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* title = panel::label(finding.title, TextStyle::callout, QColor(), true, r);
    title->setWordWrap(true);
    QLabel* detail = panel::label(finding.detail, TextStyle::caption, Theme::secondaryText(), false, r);
    detail->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(detail);
    h->addLayout(texts, 1);
    if (finding.device) {
        const QUuid device = *finding.device;
        r->onClick = [this, device] {
            if (m_onSelect) m_onSelect(device);
        };
    } else {
        r->setCursor(Qt::ArrowCursor);
    }
    return r;
}

void AuditPanel::rebuild() {
    m_built = true;
    panel::clear(m_body);
    m_rows.clear();
    m_summary = nullptr;
    m_empty = nullptr;
    m_infoToggle = nullptr;
    m_infoBox = nullptr;

    const QList<Finding> findings = audit(m_rack);
    QList<Finding> errors, warnings, infos;
    for (const Finding& f : findings) {
        if (f.level == Finding::Level::error)
            errors << f;
        else if (f.level == Finding::Level::warning)
            warnings << f;
        else
            infos << f;
    }
    if (!errors.isEmpty())
        m_section->header()->setSymbol(QStringLiteral("exclamationmark.shield.fill"), Theme::red());
    else
        m_section->header()->setSymbol(QStringLiteral("checkmark.shield.fill"),
                                       warnings.isEmpty() ? panel::green() : Theme::orange());

    QWidget* body = m_section->content();
    if (m_rack.devices.isEmpty()) {
        m_empty = panel::label(QStringLiteral("Le rack est vide."), TextStyle::callout,
                               Theme::secondaryText(), false, body);
        m_body->addWidget(m_empty);
        return;
    }

    const bool anything = !errors.isEmpty() || !warnings.isEmpty();
    const QColor colour = !errors.isEmpty()     ? Theme::red()
                          : !warnings.isEmpty() ? Theme::orange()
                                                : panel::green();
    auto* summaryRow = new QWidget(body);
    auto* sh = new QHBoxLayout(summaryRow);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(6);
    sh->addWidget(
        panel::symbol(anything ? QStringLiteral("flag.fill") : QStringLiteral("checkmark.circle.fill"),
                      colour, 14, summaryRow));
    m_summary = panel::label(
        anything
            ? QStringLiteral("%1 erreur(s) · %2 avertissement(s)").arg(errors.size()).arg(warnings.size())
            : QStringLiteral("Rien à signaler"),
        TextStyle::callout, colour, true, summaryRow);
    m_summary->setObjectName(QStringLiteral("auditSummary"));
    sh->addWidget(m_summary, 1);
    m_body->addWidget(summaryRow);

    for (const Finding& f : errors + warnings) {
        QWidget* r = row(f, body);
        m_rows << r;
        m_body->addWidget(r);
    }
    if (!infos.isEmpty()) {
        m_infoToggle = new QToolButton(body);
        m_infoToggle->setObjectName(QStringLiteral("infoToggle"));
        m_infoToggle->setText(QStringLiteral("À savoir (%1)").arg(infos.size()));
        m_infoToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_infoToggle->setAutoRaise(true);
        m_infoToggle->setCheckable(true);
        m_infoToggle->setFont(Theme::font(TextStyle::callout));
        m_infoBox = new QWidget(body);
        auto* column = new QVBoxLayout(m_infoBox);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(6);
        for (const Finding& f : infos) {
            QWidget* r = row(f, m_infoBox);
            m_rows << r;
            column->addWidget(r);
        }
        const auto apply = [this](bool open) {
            m_infoOpen = open;
            m_infoBox->setVisible(open);
            m_infoToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        };
        m_infoToggle->setChecked(m_infoOpen);
        apply(m_infoOpen);
        connect(m_infoToggle, &QToolButton::toggled, this, apply);
        m_body->addWidget(m_infoToggle);
        m_body->addWidget(m_infoBox);
    }
}

} // namespace zr
