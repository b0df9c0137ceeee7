/*
 * Builds four text fields for the project's information and keeps them in step with m_info. Typing
 * goes from the field to m_info and then out through m_change, while setInfo() goes the other way
 * and reports nothing. Both directions use the member pointers in kMembers, whose order must match
 * that of the fields.
 */
#include "power/projectinfopanel.h"

#include "app/foldpanel.h"
#include "app/labels.h"
#include "app/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zr {

namespace {

// The four fields, in their order on screen.
constexpr std::array<QString ProjectInfo::*, 4> kMembers{&ProjectInfo::event, &ProjectInfo::date,
                                                         &ProjectInfo::venue, &ProjectInfo::contact};

} // namespace

QColor ProjectInfoPanel::tint() {
    return QColor::fromRgbF(0.25f, 0.85f, 0.95f);
}

ProjectInfoPanel::ProjectInfoPanel(const ProjectInfo& info, Change change, QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_change(std::move(change)) {
    setObjectName(QStringLiteral("projectInfo"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new FoldPanel(QStringLiteral("Infos du projet"), QStringLiteral("calendar"), tint(),
                              QStringLiteral("projectInfo"), this, folds);
    auto* body = new QWidget(m_section);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QString placeholders[] = {QStringLiteral("Événement"), QStringLiteral("Date"),
                                    QStringLiteral("Lieu"), QStringLiteral("Contact")};
    // One index ties the placeholder, the member and the field together, so an entry inserted in
    // one list must go to the same place in the others.
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = field(placeholders[i], kMembers[i], body);
        column->addWidget(m_fields[i]);
    }
    m_note = secondaryLabel(QStringLiteral("Repris sur la couverture et en bas de chaque page du PDF."), body,
                            TextStyle::caption, true);
    m_note->setObjectName(QStringLiteral("projectInfoNote"));
    column->addWidget(m_note);
    m_section->setContent(body);
    outer->addWidget(m_section);
    // Comes last because it writes to the fields, which must exist by then.
    setInfo(info);
}

QLineEdit* ProjectInfoPanel::field(const QString& placeholder, QString ProjectInfo::*member,
                                   QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setClearButtonEnabled(false);
    // Only the user's typing is reported, never a text set from the project.
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
        // m_info is updated before the callback, so info() already gives the typed text while the
        // callback runs. The mutation holds its own copy of the text and sets this one member,
        // leaving the other three as it finds them.
        m_info.*member = text;
        if (m_change) m_change([member, text](ProjectInfo& info) { info.*member = text; });
    });
    return edit;
}

// A field that already shows the right text is skipped, because setText() would move the cursor to
// the end and clear the undo history.
void ProjectInfoPanel::setInfo(const ProjectInfo& info) {
    m_info = info;
    for (int i = 0; i < 4; ++i) {
        QLineEdit* edit = m_fields[i];
        const QString& text = info.*kMembers[i];
        if (edit->text() == text) continue;
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

} // namespace zr
