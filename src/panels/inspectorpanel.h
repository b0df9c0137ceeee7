#pragma once

// The "Appareil" section of the edit tab: the selected device of the current rack, its label,
// note, group, face, lane, offset, the connectors of a patch bar, the photo menu of its product,
// its cables, and the commands on it. Every change goes through the edit callback; the panel is
// given each new state of the rack and refreshes in place.

#include "app/rackedit.h"
#include "model/model.h"
#include "photos/photobuttons.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace zr {

class FoldPanel;
class MarkedLabel;
class FoldStates;
class LibraryStore;
class PatchEditor;
class PhotoStore;

class InspectorPanel : public QWidget {
    Q_OBJECT
public:
    InspectorPanel(RackEdit edit, QWidget* parent = nullptr, FoldStates* folds = nullptr);

    // The note field grows with its text up to this many lines.
    static constexpr int kNoteLines = 4;

    // The editor window's commands on the selected device.
    std::function<void()> onDuplicate;
    std::function<void()> onDelete;
    // Tells the window why a choice of the panel was refused (its message line).
    std::function<void(const QString&)> onRefusal;
    // The library the replacement sheet offers products from (not owned). Without it, or when
    // `onReplace` is set, the button calls `onReplace`, whose choice is handed to `replaceWith`.
    LibraryStore* library = nullptr;
    std::function<void(const Device&)> onReplace;
    // The photo bank of the menu "Photos du produit" (not owned; null: the shared one), and what
    // opens the photo editor from it.
    PhotoStore* photoStore = nullptr;
    PhotoButtons::Opener openPhotoEditor;

    // Shows the rack with its selection; rows of the same device are kept and refreshed.
    void setRack(const Rack& rack, const std::optional<QUuid>& selection);

    // Replaces the shown device by the product: tried on a copy, then committed under
    // "Remplacer le produit". Returns the message for the "Remplacement" alert, if any, and shows it
    // unless `quiet`.
    std::optional<QString> replaceWith(const DeviceSpec& product, bool quiet = false);

    FoldPanel* section() const { return m_section; }
    QWidget* help() const { return m_help; }
    QWidget* details() const { return m_details; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* summaryLabel() const { return m_summary; }
    MarkedLabel* powerLabel() const { return m_power; }
    MarkedLabel* depthWarning() const { return m_depth; }
    QLabel* labelCaption() const { return m_labelCaption; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* colorButton() const { return m_color; }
    QPushButton* whiteButton() const { return m_white; }
    QLabel* tipLabel() const { return m_tip; }
    QPlainTextEdit* noteField() const { return m_note; }
    QComboBox* groupPicker() const { return m_group; }
    QComboBox* facePicker() const { return m_face; }
    QLabel* positionLabel() const { return m_position; }
    QWidget* laneRow() const { return m_laneRow; }
    QButtonGroup* lanes() const { return m_lanes; }
    QWidget* offsetRow() const { return m_offsetRow; }
    QButtonGroup* offsets() const { return m_offsets; }
    QWidget* cablesBox() const { return m_cables; }
    // Shown only for a generic patch bar.
    PatchEditor* patchEditor() const { return m_patch; }
    QPushButton* photoButton() const { return m_photos; }
    QPushButton* replaceButton() const { return m_replace; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* removeButton() const { return m_remove; }
    // Filled from the photo bank each time it opens.
    QMenu* photoMenu() const { return m_photoMenu; }
    // Sets the label colour as the colour picker does.
    void chooseLabelColor(const QColor& colour);

    static QColor tint();

private:
    const Device* shown() const;
    void build();
    void fill(const Device& d);
    void fillCables(const Device& d);
    void change(const QString& title, std::function<void(Device&)> mutation);

    RackEdit m_edit;
    Rack m_rack; // the last state given; read only, every change goes through m_edit
    std::optional<QUuid> m_selection;
    std::optional<DeviceSpec> m_pending; // the product picked in the replacement sheet

    FoldPanel* m_section;
    QWidget* m_help;
    QWidget* m_details;
    QLabel* m_title;
    QLabel* m_summary;
    MarkedLabel* m_power;
    MarkedLabel* m_depth;
    QLabel* m_labelCaption;
    QLineEdit* m_name;
    QPushButton* m_color;
    QPushButton* m_white;
    QLabel* m_tip;
    QPlainTextEdit* m_note;
    QComboBox* m_group;
    QComboBox* m_face;
    QLabel* m_position;
    QWidget* m_laneRow;
    QButtonGroup* m_lanes;
    QWidget* m_offsetRow;
    QButtonGroup* m_offsets;
    PatchEditor* m_patch;
    QPushButton* m_photos;
    QMenu* m_photoMenu;
    QPushButton* m_replace;
    QPushButton* m_duplicate;
    QPushButton* m_remove;
    QWidget* m_cables;
    QVBoxLayout* m_cablesLayout;
};

} // namespace zr
