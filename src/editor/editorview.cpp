#include "editor/editorview.h"

#include "app/document.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zr {

EditorView::EditorView(RackDocument* document, Tab tab, SideTab side, QUndoStack* undo, QWidget* parent)
    : QWidget(parent), m_document(document), m_undo(undo), m_tab(tab), m_side(side) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    m_heading = new QLabel(this);
    QFont font = m_heading->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    font.setBold(true);
    m_heading->setFont(font);
    m_racks = new QListWidget(this);
    m_racks->setObjectName(QStringLiteral("racks"));
    layout->addWidget(m_heading);
    layout->addWidget(m_racks, 1);
    connect(m_document, &RackDocument::changed, this, &EditorView::refresh);
    refresh();
}

void EditorView::refresh() {
    const QList<Rack>& racks = m_document->project().racks;
    m_heading->setText(QStringLiteral("%1 rack(s)").arg(racks.size()));
    m_racks->clear();
    for (const Rack& rack : racks)
        m_racks->addItem(rack.name);
}

void EditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    // Once the window is on screen, not while it is being shown.
    QTimer::singleShot(0, this, &EditorView::showOpenWarning);
}

void EditorView::showOpenWarning() {
    const std::optional<QString> text = m_document->takeOpenWarning();
    if (!text) return;
    auto* box = new QMessageBox(QMessageBox::Warning, warningTitle(), warningTitle(), QMessageBox::NoButton,
                                window());
    box->setObjectName(QStringLiteral("openWarning"));
    box->setInformativeText(*text);
    box->addButton(warningButton(), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace zr
