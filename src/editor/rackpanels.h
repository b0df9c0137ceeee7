#pragma once

// The sidebar's rack tab: the project information, the current rack's shape and formats, the
// project's racks with the commands that add, duplicate, choose and delete them, the templates,
// the versions and the rack's device groups. Built on the window's editor controller; every
// part is refreshed in place when the project or the current rack changes.

#include "model/model.h"

#include <QColor>
#include <QList>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace zr {

class EditorController;
class FoldPanel;
class FoldStates;
class FormatControls;
class GroupsPanel;
class ProjectInfoPanel;
class RackFormatStore;
class RackShapePanel;
class TemplateControls;
class TemplateStore;
class VersionsPanel;

// One rack of the project: its mark, its name and its heights; the whole row is clickable.
class RackRow : public QPushButton {
    Q_OBJECT
public:
    explicit RackRow(QWidget* parent = nullptr);
    void display(const Rack& rack, bool current);

    const QUuid& rackID() const { return m_id; }
    bool isCurrent() const { return m_current; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* heightsLabel() const { return m_heights; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintMark();

    QUuid m_id;
    bool m_current = false;
    QLabel* m_mark;
    QLabel* m_name;
    QLabel* m_heights;
};

class RackPanels : public QWidget {
    Q_OBJECT
public:
    // The stores and fold states default to the program's own.
    explicit RackPanels(EditorController* controller, QWidget* parent = nullptr,
                        RackFormatStore* formats = nullptr, TemplateStore* templates = nullptr,
                        FoldStates* folds = nullptr);

    void refresh();

    ProjectInfoPanel* projectInfo() const { return m_info; }
    FoldPanel* rackSection() const { return m_rackSection; }
    FoldPanel* racksSection() const { return m_racksSection; }
    FoldPanel* versionsSection() const { return m_versionsSection; }
    RackShapePanel* shape() const { return m_shape; }
    FormatControls* formats() const { return m_formats; }
    TemplateControls* templates() const { return m_templates; }
    VersionsPanel* versions() const { return m_versions; }
    GroupsPanel* groups() const { return m_groups; }
    QList<RackRow*> rackRows() const { return m_rows.mid(0, m_shownRows); }
    QPushButton* newButton() const { return m_new; }
    QMenu* newMenu() const { return m_newMenu; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* deleteRackButton() const { return m_delete; }
    QPushButton* customRackButton() const;
    QPushButton* favouriteButton() const;
    QPushButton* templateButton() const;

    // "12 U", or each bay's height when they differ: "12 + 8 U".
    static QString heightsText(const Rack& rack);
    // The tint of the tab's sections.
    static QColor tint();

signals:
    void customRackRequested();
    void favouriteRequested();
    void templateRequested();
    void deleteRackRequested();

private:
    QWidget* buildRacks();
    void refreshRows();

    EditorController* m_controller;
    ProjectInfoPanel* m_info = nullptr;
    FoldPanel* m_rackSection = nullptr;
    FoldPanel* m_racksSection = nullptr;
    FoldPanel* m_versionsSection = nullptr;
    RackShapePanel* m_shape = nullptr;
    FormatControls* m_formats = nullptr;
    TemplateControls* m_templates = nullptr;
    VersionsPanel* m_versions = nullptr;
    GroupsPanel* m_groups = nullptr;
    QVBoxLayout* m_rowList = nullptr;
    QList<RackRow*> m_rows;
    qsizetype m_shownRows = 0;
    QPushButton* m_new = nullptr;
    QMenu* m_newMenu = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace zr
