#pragma once

// One project window: its document, its undo stack, the editor and the menus.

#include <QMainWindow>

class QMenu;
class QUndoStack;

namespace zr {

class DocumentController;
class EditorView;
class RackDocument;

class DocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    // Takes the document. `path` is the file it came from, empty for a new project, which is then
    // called `untitledName` until it is saved.
    DocumentWindow(DocumentController* controller, RackDocument* document, const QString& path,
                   const QString& untitledName);
    ~DocumentWindow() override;

    static constexpr int kDefaultWidth = 1500;
    static constexpr int kDefaultHeight = 940;

    RackDocument* document() const { return m_document; }
    QUndoStack* undoStack() const { return m_undo; }
    EditorView* editor() const { return m_editor; }
    QString filePath() const { return m_path; }
    // The file's name without its extension, or the untitled name.
    QString displayName() const;
    // Whether the project differs from its file.
    bool isModified() const;

    // Saves to the file, asking for one when there is none yet. False when it failed (the user was
    // told) or was cancelled.
    bool save();
    bool saveAs();
    bool saveTo(const QString& path);

    // Asks what to do with unsaved changes; true when the window may close.
    bool mayClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void fillRecentMenu(QMenu* menu);
    void updateTitle();

    DocumentController* m_controller;
    RackDocument* m_document;
    QUndoStack* m_undo;
    EditorView* m_editor = nullptr;
    QString m_path;
    QString m_untitledName;
};

} // namespace zr
