#pragma once

// The format and template controls of the rack tab: applying a favourite or common format to the
// current rack, saving its shape as a favourite, the custom-rack dialog, new racks from templates
// and saving the current rack as a template. The menus follow the stores as they change.

#include <QWidget>
#include <functional>

class QMenu;
class QPushButton;

namespace zr {

class EditorController;
class RackFormatStore;
class TemplateStore;
struct RackFormat;
struct RackTemplate;

// "Mes favoris" (when there is one) then "Formats courants", each entry "name — summary".
void fillFormatMenu(QMenu* menu, const QList<RackFormat>& favourites,
                    const std::function<void(const RackFormat&)>& chosen);

class FormatControls : public QWidget {
    Q_OBJECT
public:
    FormatControls(EditorController* controller, RackFormatStore& formats, QWidget* parent = nullptr);

    QPushButton* applyButton() const { return m_apply; }
    QMenu* applyMenu() const { return m_menu; }
    QPushButton* favouriteButton() const { return m_favourite; }
    QPushButton* customRackButton() const { return m_customRack; }
    // Builds the menu from the store again.
    void rebuild();

signals:
    void favouriteRequested();
    void customRackRequested();

private:
    EditorController* m_controller;
    RackFormatStore& m_formats;
    QPushButton* m_apply;
    QMenu* m_menu;
    QPushButton* m_favourite;
    QPushButton* m_customRack;
};

class TemplateControls : public QWidget {
    Q_OBJECT
public:
    TemplateControls(EditorController* controller, TemplateStore& templates, QWidget* parent = nullptr);

    QPushButton* fromTemplateButton() const { return m_use; }
    QMenu* fromTemplateMenu() const { return m_menu; }
    // The submenu of the user's templates to delete; in the menu only while there is one.
    QMenu* removeMenu() const { return m_removeMenu; }
    QPushButton* saveButton() const { return m_save; }
    void rebuild();
    // Follows the current rack (saving needs a device).
    void refresh();

signals:
    void saveRequested();

private:
    EditorController* m_controller;
    TemplateStore& m_templates;
    QPushButton* m_use;
    QMenu* m_menu;
    QMenu* m_removeMenu;
    QPushButton* m_save;
};

} // namespace zr
