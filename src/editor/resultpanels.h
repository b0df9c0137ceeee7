#pragma once

// The sidebar's result tab: the pre-departure check, heat, UPS and blanking panels of the current
// rack, its totals, its power circuits, its depth conflicts and the export section. Built on the
// window's editor controller; refreshed in place after every change.

#include "model/model.h"

#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

class AuditPanel;
class BlanksPanel;
class EditorController;
class EstimateReminder;
class FoldPanel;
class FoldStates;
class PowerPanel;
class ThermalPanel;
class UPSPanel;

class ResultPanels : public QWidget {
    Q_OBJECT
public:
    explicit ResultPanels(EditorController* controller, QWidget* parent = nullptr, FoldStates* folds = nullptr);

    // Follows the current rack; while the tab is not on screen, only when it is shown again.
    void refresh();

    // Starts the racks PDF, after the estimate reminder when needed (also the toolbar's button).
    void requestPDF();
    EstimateReminder* reminder() const { return m_reminder; }

    AuditPanel* audit() const { return m_audit; }
    ThermalPanel* thermal() const { return m_thermal; }
    UPSPanel* ups() const { return m_ups; }
    BlanksPanel* blanks() const { return m_blanks; }
    PowerPanel* power() const { return m_power; }
    FoldPanel* totalsSection() const { return m_totals; }
    FoldPanel* conflictsSection() const { return m_conflicts; }
    FoldPanel* exportSection() const { return m_export; }
    // The values of the six totals, in order.
    QList<QLabel*> totals() const { return m_totalValues; }
    QList<QLabel*> conflictLines() const { return m_conflictLines; }
    // The devices named in the depth conflicts; a last line counts the others.
    static constexpr qsizetype kMaxConflictLines = 300;

    QPushButton* pdfButton() const { return m_pdf; }
    QToolButton* imageMenuButton() const { return m_imageButton; }
    QToolButton* siblingMenuButton() const { return m_siblingButton; }
    QToolButton* synoptiqueMenuButton() const { return m_synoptiqueButton; }
    QPushButton* usdzButton() const { return m_usdz; }
    QPushButton* checklistButton() const { return m_checklist; }
    QPushButton* csvButton() const { return m_csv; }
    QMenu* imageMenu() const { return m_imageMenu; }
    QMenu* siblingMenu() const { return m_siblingMenu; }
    QMenu* synoptiqueMenu() const { return m_synoptiqueMenu; }

    // Exports that other parts of the program provide; an entry without its function is disabled.
    struct Hooks {
        std::function<void(const Rack&, QWidget*)> synoptiquePNG;
        // format: 0 automatic, 1 A4, 2 A3; with the project's information.
        std::function<void(const Rack&, int format, const std::optional<ProjectInfo>&, QWidget*)> synoptiquePDF;
        std::function<void(const Rack&, QWidget*)> copySynoptique;
        std::function<void(const Rack&, QWidget*)> usdz;
    };
    void setHooks(Hooks hooks);

    static QString totalUnitsText(const Rack& rack);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTotals();
    QWidget* buildExport();
    void refreshTotals(const Rack& rack);
    void refreshConflicts(const Rack& rack);
    Project project() const;

    EditorController* m_controller;
    FoldStates* m_folds;
    AuditPanel* m_audit = nullptr;
    ThermalPanel* m_thermal = nullptr;
    UPSPanel* m_ups = nullptr;
    BlanksPanel* m_blanks = nullptr;
    PowerPanel* m_power = nullptr;
    FoldPanel* m_totals = nullptr;
    FoldPanel* m_conflicts = nullptr;
    FoldPanel* m_export = nullptr;
    QList<QLabel*> m_totalValues;
    QVBoxLayout* m_conflictList = nullptr;
    QList<QLabel*> m_conflictLines;
    QPushButton* m_pdf = nullptr;
    QToolButton* m_imageButton = nullptr;
    QToolButton* m_siblingButton = nullptr;
    QToolButton* m_synoptiqueButton = nullptr;
    QPushButton* m_usdz = nullptr;
    QPushButton* m_checklist = nullptr;
    QPushButton* m_csv = nullptr;
    QMenu* m_imageMenu = nullptr;
    QMenu* m_siblingMenu = nullptr;
    QMenu* m_synoptiqueMenu = nullptr;
    QList<QAction*> m_synoptiqueActions;
    QAction* m_copySynoptique = nullptr;
    Hooks m_hooks;
    EstimateReminder* m_reminder = nullptr;
    bool m_built = false;
    bool m_stale = false; // a change came while the tab was not on screen
};

} // namespace zr
