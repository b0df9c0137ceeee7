/*
 * Builds a small name prompt, with two factories that differ only in texts and object name. The
 * caller's callback is stored in the save button's click handler, so cancelling never reaches it.
 */
#include "editor/editordialogs.h"

#include "app/labels.h"
#include "app/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr {

NameDialog::NameDialog(const QString& title, const QString& placeholder, const QString& name,
                       std::function<void(const QString&)> save, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* heading = new QLabel(title, this);
    heading->setFont(Theme::font(TextStyle::headline));
    keepAccentsWhole(heading);
    column->addWidget(heading);
    m_field = new QLineEdit(name, this);
    m_field->setObjectName(QStringLiteral("name"));
    m_field->setPlaceholderText(placeholder);
    m_field->setMinimumWidth(300);
    // The suggested name starts selected, so typing replaces it at once.
    m_field->selectAll();
    column->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), this);
    // Push buttons in a dialog are auto-default unless told otherwise; this one would take Enter
    // from the save button when focused.
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Enregistrer"), this);
    m_save->setDefault(true);
    row->addWidget(m_cancel);
    row->addWidget(m_save);
    column->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text is copied before accept() closes the dialog. Delete-on-close defers the deletion to
    // the event loop, so the captured callback is still alive when called. An empty field is
    // passed on as an empty string.
    connect(m_save, &QPushButton::clicked, this, [this, save = std::move(save)] {
        const QString text = m_field->text();
        accept();
        if (save) save(text);
    });
}

// Returned unopened, so the caller can connect to field() before calling open(). The pointer
// dangles once the closed dialog has deleted itself.
NameDialog* favouriteFormatDialog(const QString& name, std::function<void(const QString&)> save,
                                  QWidget* parent) {
    auto* d = new NameDialog(QStringLiteral("Enregistrer ces dimensions"), QStringLiteral("Nom du favori"),
                             name, std::move(save), parent);
    d->setObjectName(QStringLiteral("favouriteFormat"));
    return d;
}

NameDialog* templateNameDialog(const QString& name, std::function<void(const QString&)> save,
                               QWidget* parent) {
    auto* d = new NameDialog(QStringLiteral("Enregistrer comme modèle"), QStringLiteral("Nom du modèle"),
                             name, std::move(save), parent);
    d->setObjectName(QStringLiteral("templateName"));
    return d;
}

} // namespace zr
