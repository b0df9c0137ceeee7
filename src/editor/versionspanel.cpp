/*
 * Shows the saved versions of a project as a column of rows and passes the save, restore and
 * delete clicks to the controller. Rows are created, moved and dropped only in refresh(), which
 * compares the project's history with a hash of rows keyed by version identifier and reuses those
 * it finds. A separate list of identifiers keeps the display order, which the hash cannot give.
 */
#include "editor/versionspanel.h"
#include "app/labels.h"

#include "app/document.h"
#include "app/theme.h"
#include "editor/editorcontroller.h"
#include "editor/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

QString VersionsPanel::captionText(const Version& version) {
    // Built once and shared by later calls; month names stay French whatever the system's locale.
    static const QLocale french(QLocale::French, QLocale::France);
    const QDateTime when = dateFromSecondsSince2001(version.date).toLocalTime();
    // The quotes in the pattern mark à as literal text rather than a part of the date format.
    return french.toString(when, QStringLiteral("d MMM yyyy 'à' HH:mm")) + QStringLiteral(" · ") +
           version.summary();
}

VersionRow::VersionRow(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_name = new QLabel(this);
    QFont bold = Theme::font(TextStyle::callout);
    bold.setWeight(QFont::DemiBold);
    m_name->setFont(bold);
    m_name->setTextFormat(Qt::PlainText);
    // An ignored width hint lets a long name be cut off instead of widening the panel; display()
    // puts the full name in the tooltip.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_name, 1);
    m_restore = new QPushButton(QStringLiteral("Restaurer"), this);
    m_restore->setFont(Theme::font(TextStyle::caption));
    m_restore->setAutoDefault(false);
    // A click here leaves the keyboard focus where it was.
    m_restore->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_restore);
    m_delete = new QToolButton(this);
    m_delete->setAutoRaise(true);
    followPalette(m_delete, QStringLiteral("icon"), [this] {
        m_delete->setIcon(editorIcon(QStringLiteral("xmark"), Theme::secondaryText(palette())));
    });
    m_delete->setAccessibleName(QStringLiteral("Supprimer la version"));
    m_delete->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_delete);
    column->addLayout(top);
    m_caption = new SecondaryLabel(QString(), this);
    m_caption->setFont(Theme::font(TextStyle::caption));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);
}

void VersionRow::display(const Version& version) {
    m_name->setText(version.name);
    m_name->setToolTip(version.name);
    m_caption->setText(VersionsPanel::captionText(version));
}

VersionsPanel::VersionsPanel(EditorController* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("versions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("versionName"));
    m_name->setPlaceholderText(QStringLiteral("Nom de la version (facultatif)"));
    m_name->setAccessibleName(QStringLiteral("Nom de la version"));
    column->addWidget(m_name);
    m_save = new QPushButton(QStringLiteral("Enregistrer une version"), this);
    m_save->setObjectName(QStringLiteral("saveVersion"));
    followPalette(m_save, QStringLiteral("icon"), [this] {
        m_save->setIcon(editorIcon(QStringLiteral("camera"), m_save->palette().color(QPalette::ButtonText)));
    });
    m_save->setToolTip(QStringLiteral("Garde tous les racks du projet tels qu'ils sont maintenant"));
    m_save->setAutoDefault(false);
    m_save->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_save);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    column->addLayout(m_list);
    m_closing = new SecondaryLabel(QString(), this);
    m_closing->setObjectName(QStringLiteral("versionsClosing"));
    m_closing->setWordWrap(true);
    column->addWidget(m_closing);

    // Never disabled: an empty name gives a dated one.
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString name = m_name->text();
        m_controller->saveVersion(name);
        m_name->clear();
    });
    // Comes last, because it fills the list layout and the closing label created above.
    refresh();
}

QList<VersionRow*> VersionsPanel::rows() const {
    QList<VersionRow*> out;
    for (const QUuid& id : m_order)
        out.append(m_rows.value(id));
    return out;
}

void VersionsPanel::refresh() {
    const QList<Version> history = m_controller->document()->project().history();
    QSet<QUuid> present;
    for (const Version& v : history)
        present.insert(v.id);
    // A row whose button was just clicked may be the one that goes: it leaves after the click.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop, so hiding takes the row off the screen at once. Its
        // identifier leaves the hash now, and erase() returns the iterator to go on with.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_rows.erase(it);
    }
    m_order.clear();
    int index = 0;
    // Walks the history from its end: A, B, C gives the rows C, B, A.
    for (auto v = history.crbegin(); v != history.crend(); ++v) {
        // The entry nearest the end of the history wins. The skip comes before the index is
        // raised, so duplicates leave no gap in the layout positions.
        if (m_order.contains(v->id)) continue; // one row per identifier
        VersionRow* row = m_rows.value(v->id);
        if (!row) {
            row = new VersionRow(this);
            m_rows.insert(v->id, row);
            // The iterator points into a local list that is gone when a button is clicked, so the
            // lambdas keep a copy of the identifier. They also capture the controller itself and
            // do not reach through the panel.
            const QUuid id = v->id;
            connect(row->restoreButton(), &QPushButton::clicked, m_controller,
                    [controller = m_controller, id] { controller->restore(id); });
            connect(row->deleteButton(), &QToolButton::clicked, m_controller,
                    [controller = m_controller, id] { controller->deleteVersion(id); });
        }
        row->display(*v);
        // Moves a row only when it is out of place; a new row has index -1 and so is inserted too.
        // Rows dropped above still sit in the layout until they are deleted, and this pushes them
        // back: with C, B, A and C removed, B goes to 0 and A to 1, leaving C last and hidden.
        if (m_list->indexOf(row) != index) {
            m_list->removeWidget(row);
            m_list->insertWidget(index, row);
        }
        row->setVisible(true);
        m_order.append(v->id);
        ++index;
    }
    if (history.isEmpty()) {
        m_closing->setText(
            QStringLiteral("Aucune version. Enregistrez-en une avant une grosse modification."));
        m_closing->setFont(Theme::font(TextStyle::caption));
    } else {
        m_closing->setText(
            QStringLiteral("Restaurer garde d'abord l'état actuel dans une nouvelle version."));
        QFont small = Theme::font(TextStyle::caption);
        // Scaled from a fresh caption font each time, so repeated refreshes do not shrink the text
        // further.
        small.setPointSizeF(small.pointSizeF() * 0.9);
        m_closing->setFont(small);
    }
}

} // namespace zr
