#pragma once

// The project window's content: the sidebar beside the main area, for one current rack of one
// document. The rules live in its EditorController; this view lays the window out, shows the
// controller's state and opens the window's dialogs.

#include "app/sidetab.h"
#include "editor/customracksheet.h"
#include "editor/editorcontroller.h"
#include "editor/editordialogs.h"
#include "editor/tab.h"

#include "panels/characteristicseditor.h"
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class QSplitter;
class QUndoStack;

namespace zr {

class CablesView;
class LinksView;
class EditorMainArea;
class NetworkView;
class Rack3DView;
class ElevationPane;
class SidePane;
class EditorSidebar;
class RackDocument;

class EditorView : public QWidget {
    Q_OBJECT
public:
    // The smallest window that holds the view, menu bar included.
    static constexpr int kMinimumWidth = 1100;
    static constexpr int kMinimumHeight = 700;
    // The document and the undo stack belong to the window; they outlive the view.
    EditorView(RackDocument* document, Tab tab, SideTab side, QUndoStack* undo, QWidget* parent = nullptr,
               EditorServices services = EditorServices::shared());
    ~EditorView() override;

    RackDocument* document() const { return m_controller->document(); }
    QUndoStack* undoStack() const { return m_controller->undoStack(); }
    Tab tab() const { return m_controller->tab(); }
    EditorController* controller() const { return m_controller; }
    EditorSidebar* sidebar() const { return m_sidebar; }
    EditorMainArea* mainArea() const { return m_main; }
    QSplitter* splitter() const { return m_splitter; }
    ElevationPane* frontPane() const { return m_front; }
    ElevationPane* rearPane() const { return m_rear; }
    SidePane* sidePane(); // built on the first call
    CablesView* cablesView() const { return m_cables; }
    NetworkView* networkView() const { return m_network; }
    LinksView* linksView(); // built on the first call
    Rack3DView* view3D() const { return m_view3d; }

    // The window's dialogs, each opened by its command and gone once closed.
    void showCustomRack();
    void showFavouriteFormat();
    void showTemplateName();
    void confirmDeleteRack();
    // The characteristics of the device under edit (`modified`), and of a library model.
    void showCharacteristics();
    void showModelSheet(const DeviceSpec& spec);
    SpecEditor* characteristicsSheet() const { return m_characteristics; }
    SpecEditor* modelSheet() const { return m_modelSheet; }
    CustomRackSheet* customRackSheet() const { return m_customRack; }
    NameDialog* favouriteDialog() const { return m_favourite; }
    NameDialog* templateDialog() const { return m_template; }
    QMessageBox* deleteConfirmation() const { return m_confirmDelete; }
    QMessageBox* openWarningBox() const { return m_openWarning; }

    // The title and button of the warning shown for a file of a newer format.
    static QString warningTitle() { return QStringLiteral("Projet plus récent que cette version"); }
    static QString warningButton() { return QStringLiteral("Compris"); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showOpenWarning();
    void applyAppearance();
    void refreshViews();
    void refreshTables();

    EditorController* m_controller;
    QSplitter* m_splitter = nullptr;
    EditorSidebar* m_sidebar = nullptr;
    EditorMainArea* m_main = nullptr;
    ElevationPane* m_front = nullptr;
    ElevationPane* m_rear = nullptr;
    SidePane* m_side = nullptr;
    CablesView* m_cables = nullptr;
    NetworkView* m_network = nullptr;
    LinksView* m_links = nullptr;
    Rack3DView* m_view3d = nullptr;
    bool m_view3dShown = false;
    QPointer<SpecEditor> m_characteristics;
    QPointer<SpecEditor> m_modelSheet;
    bool m_shown = false;
    // The names typed in the dialogs stay for the next time until a command sets them.
    QString m_formatName;
    QString m_templateName;
    QPointer<CustomRackSheet> m_customRack;
    QPointer<NameDialog> m_favourite;
    QPointer<NameDialog> m_template;
    QPointer<QMessageBox> m_confirmDelete;
    QPointer<QMessageBox> m_openWarning;
};

} // namespace zr
