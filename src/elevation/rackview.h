#pragma once

// The interactive elevation of one rack face: it paints its RackDrawing and turns the pointer into
// the drawing's callbacks: a click selects, a drag moves a device by units (by thirds with Alt),
// a double click on a name opens the inline editor, a right click opens the device menu, and the
// annotations can be dragged and edited. It never changes the rack itself.

#include "app/drawstyle.h"
#include "elevation/annotations.h"
#include "elevation/noteeditor.h"
#include "elevation/rackdrawing.h"

#include <QPointer>
#include <QWidget>

namespace zr {

class AppSettings;

class RackView : public QWidget {
    Q_OBJECT
public:
    explicit RackView(RackDrawing drawing = RackDrawing(), const DrawStyle& style = DrawStyle::dark(),
                      QWidget* parent = nullptr);
    ~RackView() override;

    const RackDrawing& drawing() const { return m_drawing; }
    // Replaces everything drawn; an open editor stays open while its device or note exists.
    void setDrawing(const RackDrawing& drawing);
    void setRack(const Rack& rack);
    void setSelection(const std::optional<QUuid>& selection);
    const DrawStyle& drawStyle() const { return m_style; }
    void setDrawStyle(const DrawStyle& style);
    // Redraws with the settings' text scale and contrast whenever they change.
    void followSettings(AppSettings& settings, ColorScheme fallback);

    const RackDrawingState& state() const { return m_state; }
    LabelEditor* labelEditor() const { return m_labelEditor; }
    NoteEditor* noteEditor() const { return m_noteEditor; }
    std::optional<QUuid> editingNote() const { return m_editingNote; }

    // Opens the inline editor of a device, as a double click on its name does.
    void editLabel(const QUuid& device);
    // Closes the inline editor; reports the change when `save` and something changed.
    void finishEditing(bool save);
    // Opens the editor popover of a note.
    void editNote(const QUuid& note);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Press { none, frame, device, note };
    struct Pressed {
        Press kind = Press::none;
        QPointF at;
        QUuid id;
        Annotations::Part part = Annotations::Part::postit;
        bool moved = false;
    };

    Annotations::Layer layer() const;
    // The topmost device whose box holds the point, its label measured; valid until the next call.
    const DeviceLayout* deviceAt(QPointF point) const;
    void relayout();
    void placeLabelEditor();
    void commitNote(const QUuid& id, const QString& title);
    void showNoteMenu(const RackNote& note, const QPoint& global);
    void duplicateNote(const QUuid& id);
    void deleteNote(const QUuid& id);
    void edit(const QString& title, std::function<void(Rack&)> change);

    RackDrawing m_drawing;
    DrawStyle m_style;
    RackDrawingState m_state;
    QList<DeviceLayout> m_layouts; // without their labels
    mutable DeviceLayout m_hit;    // the one deviceAt() found, label included
    Pressed m_press;
    std::optional<QUuid> m_editingDevice;
    LabelEditor* m_labelEditor = nullptr;
    std::optional<QUuid> m_editingNote;
    QPointer<NoteEditor> m_noteEditor;
};

} // namespace zr
