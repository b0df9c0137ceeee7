/*
 * Decides whether a PDF export starts at once or has to be confirmed first, and builds the dialog
 * that asks. requestPDF() is the entry point: it reads the skip setting, computes the estimated
 * lines and either exports directly or opens the dialog without blocking. Accepting the dialog
 * stores the switch and queues the export; cancelling does neither. The project is passed as a
 * function so that it can be read again at the moment of export.
 */
#include "editor/estimatereminder.h"

#include "app/settings.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "app/wheelguard.h"
#include "export/rackpdf.h"
#include "power/panelparts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace zr {

namespace {

// The list's rounded dark backdrop.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An alpha of 51 out of 255 darkens what lies behind by a fifth.
        p.setBrush(QColor(0, 0, 0, 51));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

int EstimateReminder::listHeight(qsizetype lines) {
    return static_cast<int>(std::min<qsizetype>(lines * 26 + 16, 240));
}

QString EstimateReminder::lineName(const EstimateLine& line) {
    // The name is put in last, so a percent sign followed by a digit in it stays as typed.
    return line.count >= 2 ? QStringLiteral("%1 × %2").arg(line.count).arg(line.name) : line.name;
}

EstimateReminder::EstimateReminder(const QList<EstimateLine>& lines, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("estimateReminder"));
    setWindowTitle(QStringLiteral("Valeurs à confirmer avant l'export"));
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* title = new QHBoxLayout;
    title->addWidget(panel::symbol(QStringLiteral("exclamationmark.triangle.fill"), Theme::orange(), 16, this));
    title->addWidget(panel::label(QStringLiteral("Valeurs à confirmer avant l'export"), TextStyle::headline,
                                  Theme::orange(), false, this),
                     1);
    column->addLayout(title);
    // The number is that of the lines, so three devices sharing one line count once.
    QLabel* text = panel::label(
        QStringLiteral("%1 matériel(s) du projet ont une puissance ou un poids qui n'a pas été relevé sur une fiche "
                       "constructeur. Les totaux du PDF en dépendent. Dans la fiche d'un matériel, cochez « d'après la "
                       "fiche » une fois la valeur vérifiée.")
            .arg(lines.size()),
        TextStyle::callout, Theme::secondaryText(), false, this);
    text->setObjectName(QStringLiteral("reminderText"));
    text->setWordWrap(true);
    column->addWidget(text);

    auto* backdrop = new Backdrop(this);
    auto* backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QScrollArea(backdrop);
    m_list->setObjectName(QStringLiteral("reminderList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    scrollPastFields(m_list);
    auto* rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(6);
    for (const EstimateLine& line : lines) {
        auto* row = new QHBoxLayout;
        QLabel* name = panel::label(lineName(line), TextStyle::callout, QColor(), true, rows);
        name->setObjectName(QStringLiteral("reminderName"));
        row->addWidget(name, 0, Qt::AlignBaseline);
        row->addStretch(1);
        row->addWidget(panel::label(line.details, TextStyle::caption, Theme::secondaryText(), false, rows), 0,
                       Qt::AlignBaseline);
        stack->addLayout(row);
    }
    // The stretch takes the spare height, so a short list keeps its rows together at the top.
    stack->addStretch(1);
    m_list->setWidget(rows);
    backdropLayout->addWidget(m_list);
    backdrop->setFixedHeight(listHeight(lines.size()));
    column->addWidget(backdrop);

    m_skip = new QCheckBox(QStringLiteral("Ne plus me le rappeler"), this);
    m_skip->setObjectName(QStringLiteral("skipReminder"));
    m_skip->setChecked(false);
    column->addWidget(m_skip);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    m_proceed = new QPushButton(QStringLiteral("Exporter quand même"), this);
    m_proceed->setDefault(true);
    m_proceed->setAutoDefault(true);
    // Otherwise Cancel would become the default button on getting the focus, and Enter would
    // cancel instead of exporting.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_proceed);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject); // Escape too
    connect(m_proceed, &QPushButton::clicked, this, &QDialog::accept);
}

QString skipEstimateReminderKey() { return QStringLiteral("skipEstimateReminder"); }

EstimateReminder* requestPDF(QWidget* parent, const std::function<Project()>& project, QSettings* settings) {
    // The store may be null; then the reminder is never skipped and the switch isn't saved.
    QSettings* store = settings ? settings : AppSettings::shared().store();
    const Project now = project();
    const bool skip = store && store->value(skipEstimateReminderKey(), false).toBool();
    // A set skip switch gives an empty list, so it shares the direct export below with a project
    // that has no estimates.
    const QList<EstimateLine> lines = skip ? QList<EstimateLine>() : estimates(now);
    if (lines.isEmpty()) {
        Export::pdf(now, parent);
        return nullptr;
    }
    auto* reminder = new EstimateReminder(lines, parent);
    // The dialog deletes itself on closing, so the pointer returned to the caller is good only
    // while it is open.
    reminder->setAttribute(Qt::WA_DeleteOnClose);
    reminder->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The dialog is its own context object, so the connection goes away with it. The store is held
    // as a plain pointer and must live as long as the dialog does.
    QObject::connect(reminder, &QDialog::accepted, reminder, [reminder, parent, project, store] {
        if (store) store->setValue(skipEstimateReminderKey(), reminder->skipToggle()->isChecked());
        // The export starts once the sheet is gone, with the project as it is then.
        QMetaObject::invokeMethod(
            parent ? static_cast<QObject*>(parent) : qApp, [parent, project] { Export::pdf(project(), parent); },
            Qt::QueuedConnection);
    });
    reminder->open();
    return reminder;
}

} // namespace zr
