#pragma once

// The left column of the project window: the brand header, the bar of the four sidebar tabs, the
// automatic-cabling button and the chosen tab's content in a scrolling column.

#include "app/sidetab.h"
#include "panels/quicksearch.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;

namespace zr {

class EditorController;
class InspectorPanel;
class LibraryPanel;
class ResultPanels;
struct Project;
class SecondaryLabel;
class SidebarTabBar;

class EditorSidebar : public QWidget {
    Q_OBJECT
public:
    explicit EditorSidebar(EditorController* controller, QWidget* parent = nullptr);

    SidebarTabBar* tabBar() const { return m_tabBar; }
    QPushButton* autoCableButton() const { return m_autoCable; }
    LibraryPanel* library() const { return m_library; }
    // The pages not shown yet are built when first asked for or shown.
    InspectorPanel* inspector() const;
    ResultPanels* results() const;
    // The quick search while it is open.
    QuickSearch* quickSearch() const { return m_search; }
    QWidget* page(SideTab tab) const;
    QWidget* currentPage() const;
    QWidget* brand() const { return m_brand; }
    QPushButton* customRackButton() const;
    QPushButton* favouriteButton() const;
    QPushButton* templateButton() const;
    QPushButton* deleteRackButton() const;

    // Re-reads the settings' logos and names.
    void refreshBrand();
    // Ctrl+K: the quick search over the current rack, on the sidebar.
    void showSearch();

    // The models used anywhere in the project, for the library's verification list.
    static QSet<QString> usedIDs(const Project& project);
    // A logo as the brand header shows it: fitted to its box at `ratio` pixels per point. Kept once
    // made, from any thread: the start-up makes the default logo's ahead, beside the window.
    static QImage brandPicture(const QImage& logo, qreal ratio);

signals:
    void customRackRequested();
    void favouriteRequested();
    void templateRequested();
    void deleteRackRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Builds a page the first time it is needed (the library's is built at once).
    QWidget* ensurePage(SideTab tab);
    QWidget* buildRackPage();
    // The photo bank's tools of the library panel: the editor, the folder import, the zip exchange,
    // the clean-up.
    void runPhotoTool(const QString& tool, const DeviceSpec* spec);
    QWidget* buildInspector();
    QWidget* buildResults();
    void refreshSide();
    void refreshRack();
    void refreshInspector();

    EditorController* m_controller;
    QWidget* m_brand = nullptr;
    QLabel* m_clientLogo = nullptr;
    SecondaryLabel* m_company = nullptr;
    QLabel* m_companyLogo = nullptr;
    SidebarTabBar* m_tabBar = nullptr;
    QPushButton* m_autoCable = nullptr;
    QShortcut* m_autoCableShortcut = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pagesHolder = nullptr;
    QHash<SideTab, QWidget*> m_pages; // the pages built so far
    LibraryPanel* m_library = nullptr;
    InspectorPanel* m_inspector = nullptr;
    ResultPanels* m_results = nullptr;
    QPointer<QuickSearch> m_search;
    QPushButton* m_customRack = nullptr;
    QPushButton* m_favourite = nullptr;
    QPushButton* m_template = nullptr;
    QPushButton* m_deleteRack = nullptr;
    bool m_refreshingBrand = false;
};

} // namespace zr
