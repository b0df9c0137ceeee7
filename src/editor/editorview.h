#pragma once

// The project window's content. For now it lists the project's racks; it shows the newer-format
// warning once, when it first comes on screen.

#include "editor/tab.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QUndoStack;

namespace zr {

class RackDocument;
// The sidebar tabs; the application passes the first one, the library.
enum class SideTab;

class EditorView : public QWidget {
    Q_OBJECT
public:
    // The document and the undo stack belong to the window; they outlive the view.
    EditorView(RackDocument* document, Tab tab, SideTab side, QUndoStack* undo, QWidget* parent = nullptr);

    RackDocument* document() const { return m_document; }
    QUndoStack* undoStack() const { return m_undo; }
    Tab tab() const { return m_tab; }

    // The title and button of the warning shown for a file of a newer format.
    static QString warningTitle() { return QStringLiteral("Projet plus récent que cette version"); }
    static QString warningButton() { return QStringLiteral("Compris"); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showOpenWarning();

    RackDocument* m_document;
    QUndoStack* m_undo;
    Tab m_tab;
    SideTab m_side;
    QLabel* m_heading = nullptr;
    QListWidget* m_racks = nullptr;
    bool m_shown = false;
};

} // namespace zr
