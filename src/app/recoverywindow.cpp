/*
 * Lists the automatic copies as they stood when the window was made and lets the user bring one
 * back. The constructor stores the result of Archives::list() in m_entries and builds one row per
 * entry. A row's button hands its own entry to reopen(), which recovers the copy, closes the
 * window and only then calls the opener. showShared() keeps a single window alive through a
 * guarded pointer. Dates and larger sizes go through one fixed French locale, whatever the
 * system's language.
 */
#include "app/recoverywindow.h"

#include "app/labels.h"
#include "app/wheelguard.h"
#include "app/windowplace.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace zr {

namespace {

// Built on the first call and shared afterwards, so each row does not make a locale of its own.
const QLocale& french() {
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

// A font carries its size in points or in pixels, and pointSizeF() is not positive when pixels
// were used. The pixel branch truncates, so 13 px at 0.85 gives 11, and it never goes below 1
// because a pixel size of 0 is refused.
QFont scaled(QFont font, double factor, QFont::Weight weight = QFont::Normal) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, int(font.pixelSize() * factor)));
    font.setWeight(weight);
    return font;
}

// A label in the secondary text colour.
QLabel* secondary(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    keepAccentsWhole(label);
    QPalette p = label->palette();
    QColor colour = p.color(QPalette::WindowText);
    colour.setAlphaF(0.62f);
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

} // namespace

QString RecoveryWindow::dateText(const QDateTime& date) {
    // The quotes mark the "à" as literal text; the unquoted letters are date and time fields.
    return french().toString(date, QStringLiteral("ddd d MMM yyyy 'à' HH:mm"));
}

// French keeps the singular for 0 and 1: 0 gives "0 octet", 1 gives "1 octet" and 2 gives "2
// octets".
QString RecoveryWindow::sizeText(qint64 bytes) {
    // Decimal units as a file browser shows them: whole bytes and kilobytes, one decimal above.
    if (bytes < 1000) return QStringLiteral("%1 octet%2").arg(bytes).arg(bytes > 1 ? "s" : "");
    // No decimal below one million bytes, one from there on: 2,340,000 bytes shows as 2,3 in
    // millions.
    return french().formattedDataSize(bytes, bytes < 1000 * 1000 ? 0 : 1, QLocale::DataSizeSIFormat);
}

// Qt::Window makes this a window of its own even when a parent is given; the parent then still
// owns it.
RecoveryWindow::RecoveryWindow(Opener open, QWidget* parent)
    : QWidget(parent, Qt::Window), m_open(std::move(open)), m_entries(Archives::list()) {
    setWindowTitle(QStringLiteral("Sauvegardes automatiques"));
    setObjectName(QStringLiteral("recovery"));
    setFixedWidth(520);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    // The layout holds the window at its size hint, so the height follows the content (list or
    // empty notice) and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = new QLabel(QStringLiteral("Récupérer une sauvegarde automatique"), this);
    heading->setFont(scaled(font(), 1.4, QFont::Bold));
    keepAccentsWhole(heading);
    column->addWidget(heading);

    auto* explanation = secondary(
        QStringLiteral("Une copie est rangée à chaque enregistrement. Ouvrir une copie ne touche pas à "
                       "l'archive : enregistrez-la ensuite sous un nom de votre choix."),
        this);
    explanation->setFont(scaled(font(), 0.85));
    explanation->setWordWrap(true);
    // The window's 520 less the left and right margins of 20 each. A fixed width lets the wrapped
    // text settle its height.
    explanation->setFixedWidth(520 - 40);
    column->addWidget(explanation);

    if (m_entries.isEmpty()) {
        auto* none = secondary(QStringLiteral("Aucune copie pour l'instant."), this);
        none->setObjectName(QStringLiteral("empty"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(120);
        column->addWidget(none);
    } else {
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("list"));
        area->setFixedHeight(300);
        scrollPastFields(area);
        // The rows take the width of the viewport, so the stretch in each line pushes size and
        // button to the right edge.
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rows = new QWidget(area);
        auto* rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(10, 6, 10, 6);
        rowsLayout->setSpacing(6);
        for (const Archives::Entry& entry : std::as_const(m_entries)) {
            auto* row = new QWidget(rows);
            row->setObjectName(QStringLiteral("row"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(1);
            auto* name = new QLabel(entry.name, row);
            name->setFont(scaled(font(), 1.0, QFont::DemiBold));
            // A name is shown letter for letter; by default a label would render something like
            // "<b>x</b>" as rich text.
            name->setTextFormat(Qt::PlainText);
            keepAccentsWhole(name);
            auto* date = secondary(dateText(entry.date), row);
            date->setFont(scaled(font(), 0.85));
            texts->addWidget(name);
            texts->addWidget(date);
            line->addLayout(texts);
            line->addStretch(1);
            auto* size = secondary(sizeText(entry.size), row);
            size->setFont(scaled(font(), 0.85));
            line->addWidget(size);
            auto* openButton = new QPushButton(QStringLiteral("Ouvrir"), row);
            openButton->setAutoDefault(false);
            // The entry is captured by value, since the loop's reference is gone by the time of
            // the click.
            connect(openButton, &QPushButton::clicked, this, [this, entry] { reopen(entry); });
            line->addWidget(openButton);
            rowsLayout->addWidget(row);
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        rowsLayout->addStretch(1);
        area->setWidget(rows);
        column->addWidget(area);
    }

    auto* footer = new QHBoxLayout();
    auto* showFolder = new QPushButton(QStringLiteral("Afficher le dossier"), this);
    showFolder->setAutoDefault(false);
    connect(showFolder, &QPushButton::clicked, this, [] {
        // The Archives folder itself, never one project's folder; made so that there is something to open.
        QDir().mkpath(Archives::folder());
        QDesktopServices::openUrl(QUrl::fromLocalFile(Archives::folder()));
    });
    auto* closeButton = new QPushButton(QStringLiteral("Fermer"), this);
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    footer->addWidget(showFolder);
    footer->addStretch(1);
    footer->addWidget(closeButton);
    column->addLayout(footer);
}

// Only a bare Escape closes the window; any other key, or Escape with a modifier, goes on to the
// base class.
void RecoveryWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The copy is made first, while the window still stands. The opener is then copied to a local,
// because close() may lead to the deletion of this object and of m_open with it. After close() no
// member is used.
void RecoveryWindow::reopen(const Archives::Entry& entry) {
    const std::optional<QString> copy = Archives::recover(entry);
    // The window goes whatever happens; the opener may show an alert of its own.
    const Opener open = m_open;
    close();
    if (copy && open) open(*copy);
}

RecoveryWindow* RecoveryWindow::showShared(Opener open, const QWidget* opener) {
    // Turns null by itself when the window is deleted, which is what lets the next call make a
    // fresh one. While a window exists, the `open` passed in is not used: the window keeps the
    // opener it was made with.
    static QPointer<RecoveryWindow> shared;
    if (!shared) {
        shared = new RecoveryWindow(std::move(open));
        shared->setAttribute(Qt::WA_DeleteOnClose);
        centreWindow(shared, opener);
    }
    shared->show();
    shared->raise();
    shared->activateWindow();
    return shared;
}

} // namespace zr
