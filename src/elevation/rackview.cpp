/*
 * Shows a rack elevation in a widget and turns mouse gestures into calls of the drawing's
 * callbacks. The setters replace the drawing, rack or style and recompute the cached device
 * places, which hit tests then search, while painting goes to Elevation::paint together with the
 * transient drag and edit state. A press records what was hit, moves change that transient state,
 * and the release reports a selection, a device move or a note edit. The view never alters the
 * rack itself: a change shows once the owner hands back a new rack or drawing. Two inline editors,
 * one for device labels and one for notes, report through the same callbacks.
 */
#include "elevation/rackview.h"

#include "app/settings.h"
#include "elevation/icons.h"
#include "elevation/labeleditor.h"
#include "elevation/noteeditor.h"
#include "model/numbers.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace zr {

namespace {

double distance(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

// Grows a fractional rectangle to whole pixels so that none of it is cut off: left 10.4 and right
// 20.1 give x 10 and width 11. Rounding the edges, not the width, is what keeps the right side
// covered.
QRect outward(const QRectF& r) {
    const qint64 left = truncatedInteger(std::floor(r.left()));
    const qint64 top = truncatedInteger(std::floor(r.top()));
    const qint64 right = ceiledInteger(r.right());
    const qint64 bottom = ceiledInteger(r.bottom());
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

const char* const kRenameTip = "Double-clic : renommer et choisir la couleur";

} // namespace

RackView::RackView(RackDrawing drawing, const DrawStyle& style, QWidget* parent)
    : QWidget(parent), m_drawing(std::move(drawing)), m_style(style) {
    // Without tracking, Qt sends move events only while a button is held, which is all that
    // dragging needs.
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_labelEditor = new LabelEditor(this);
    m_labelEditor->hide();
    connect(m_labelEditor, &LabelEditor::finished, this, [this](bool save) { finishEditing(save); });
    // A changed photo alters pixels but no places, so a repaint is enough.
    connect(&PhotoStore::shared(), &PhotoStore::changed, this, [this] { update(); });
    relayout();
}

RackView::~RackView() {
    // The label editor is a child: going, it may report a lost focus to a view already half gone.
    m_labelEditor->disconnect(this);
    if (m_noteEditor) m_noteEditor->deleteLater();
}

QSize RackView::sizeHint() const {
    const QSizeF s = m_drawing.size();
    return QSize(int(ceiledInteger(s.width())), int(ceiledInteger(s.height())));
}

// Has to follow any change of the drawing or style that can shift devices, because clicks,
// tooltips and the label editor rely on the cached places. The label editor is placed after the
// new layouts are in, and an open note editor is given the new rack.
void RackView::relayout() {
    // Places only: the label of a device is measured when the pointer is on it.
    m_layouts = Elevation::layout(m_drawing, m_style, this, false);
    // The widget is kept at the drawing's own size, so widget coordinates can serve directly as
    // drawing coordinates in the hit tests and note drags.
    setFixedSize(sizeHint());
    if (m_editingDevice && !m_drawing.rack.device(m_editingDevice)) {
        // The device went away: the editor closes without a word.
        m_editingDevice.reset();
        // Both records of the edit are cleared before the editor is hidden: should hiding make it
        // report a finish, finishEditing finds no device and returns without calling onLabel.
        m_state.editing.reset();
        m_labelEditor->hide();
    }
    placeLabelEditor();
    if (m_noteEditor) m_noteEditor->refresh(m_drawing.rack);
    update();
}

void RackView::setDrawing(const RackDrawing& drawing) {
    m_drawing = drawing;
    relayout();
}

void RackView::setRack(const Rack& rack) {
    m_drawing.rack = rack;
    relayout();
}

// Selection affects borders and not places, so the cached layouts stay valid.
void RackView::setSelection(const std::optional<QUuid>& selection) {
    m_drawing.selection = selection;
    update();
}

void RackView::setDrawStyle(const DrawStyle& style) {
    m_style = style;
    relayout();
}

// Applies the settings once at once, then again at each change. The view is the connection's
// context, so the link ends with the view.
void RackView::followSettings(AppSettings& settings, ColorScheme fallback) {
    auto apply = [this, &settings, fallback] { setDrawStyle(DrawStyle::fromSettings(settings, fallback)); };
    connect(&settings, &AppSettings::changed, this, apply);
    apply();
}

// Built afresh for each use: the rack and the live notes are pointers into this view, while size
// and zoom are copies that would go stale after a new drawing.
Annotations::Layer RackView::layer() const {
    Annotations::Layer l;
    l.rack = &m_drawing.rack;
    l.rear = m_drawing.rearView;
    l.size = m_drawing.size();
    l.zoom = m_drawing.metrics.zoom;
    l.editable = bool(m_drawing.onNotes);
    l.live = &m_state.liveNotes;
    return l;
}

// Returns the topmost device under the point, or null. The result points to m_hit, which the next
// successful call overwrites, so use it before asking again and don't store it.
const DeviceLayout* RackView::deviceAt(QPointF point) const {
    // Layouts are in painting order, so searching from the back finds the device drawn last, the
    // one seen on top.
    for (auto it = m_layouts.crbegin(); it != m_layouts.crend(); ++it)
        if (it->box.contains(point)) {
            // The cached layouts carry no label rectangle; this measures it for the one device
            // hit, and callers can then test the label.
            m_hit = Elevation::layoutOf(m_drawing, m_style, this, it->item);
            return &m_hit;
        }
    return nullptr;
}

void RackView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    Elevation::paint(p, m_drawing, m_style, m_state);
}

void RackView::mousePressEvent(QMouseEvent* event) {
    m_press = Pressed();
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    m_press.at = at;
    // Notes are tested before devices because they are painted over them; a note lying on a device
    // takes the press.
    if (const auto h = Annotations::hit(layer(), at, this)) {
        m_press.kind = Press::note;
        m_press.id = h->note.id;
        m_press.part = h->part;
        return;
    }
    if (const DeviceLayout* l = deviceAt(at)) {
        m_press.kind = Press::device;
        m_press.id = l->item.device.id;
        return;
    }
    m_press.kind = Press::frame;
}

void RackView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF at = event->position();
    const double moved = distance(at, m_press.at);
    switch (m_press.kind) {
    case Press::device:
        // Under 4 units from the press it is still a click: an offset of (2, 3) is about 3.6 and
        // is ignored, (3, 3) is about 4.2 and starts a drag. Once started, coming back near the
        // press point doesn't turn it into a click again.
        if (!m_press.moved && moved < 4) return;
        m_press.moved = true;
        if (m_drawing.onMove) {
            m_state.dragging = m_press.id;
            m_state.dragOffset = at - m_press.at;
            update();
        }
        return;
    case Press::note: {
        // A caption can't be dragged. Since the press is never marked as moved, its release
        // commits nothing.
        if (m_press.part == Annotations::Part::caption) return;
        const double minimum = m_press.part == Annotations::Part::postit ? 3 : 2;
        if (!m_press.moved && moved < minimum) return;
        m_press.moved = true;
        const QSizeF size = m_drawing.size();
        // Notes are stored as fractions of the drawing: x 100 in a width of 400 becomes 0.25. The
        // clamp deals with a pointer dragged beyond the edge.
        const double fx = Annotations::clampUnit(at.x() / size.width());
        const double fy = Annotations::clampUnit(at.y() / size.height());
        // The note as shown: a copy already being dragged, else the stored one.
        RackNote n;
        // Continuing from the live copy keeps what earlier moves of this drag changed; the stored
        // note in the rack stays untouched until the release.
        if (m_state.liveNotes.contains(m_press.id)) {
            n = m_state.liveNotes.value(m_press.id);
        } else {
            const QList<RackNote> shown = layer().shown();
            const auto it = std::find_if(shown.cbegin(), shown.cend(),
                                         [&](const RackNote& x) { return x.id == m_press.id; });
            // The note may have left the rack since the press.
            if (it == shown.cend()) return;
            n = *it;
        }
        // Dragging the tip moves the second point alone; any other part that gets here puts the
        // first point under the pointer.
        if (m_press.part == Annotations::Part::tip) {
            n.x2 = fx;
            n.y2 = fy;
        } else {
            n.x = fx;
            n.y = fy;
        }
        m_state.liveNotes.insert(n.id, n);
        update();
        return;
    }
    case Press::frame:
        if (moved >= 4) m_press.moved = true;
        return;
    case Press::none:
        return;
    }
}

void RackView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Pressed press = m_press;
    // Cleared before any callback runs, so the gesture is over whichever branch returns; the code
    // below works on the copy.
    m_press = Pressed();
    switch (press.kind) {
    case Press::device: {
        // Read before the reset below. It is false when the press moved but the drawing has no
        // onMove, and such a gesture neither selects nor moves.
        const bool dragging = m_state.dragging.has_value();
        const QPointF offset = event->position() - press.at;
        m_state.dragging.reset();
        m_state.dragOffset = QPointF();
        update();
        if (!press.moved) {
            if (m_drawing.onSelect) m_drawing.onSelect(press.id);
            return;
        }
        if (!dragging || !m_drawing.onMove) return;
        const Device* d = m_drawing.rack.device(press.id);
        if (!d) return;
        const bool fine = event->modifiers() & Qt::AltModifier;
        // The target is computed from the release position, not from the last move event, and Alt
        // is read at this moment.
        const Elevation::Move target = Elevation::dragTarget(m_drawing, *d, offset, fine);
        m_drawing.onMove(press.id, target.bay, target.start, target.lane);
        return;
    }
    case Press::note:
        if (press.moved)
            commitNote(press.id, press.part == Annotations::Part::postit
                                     ? QStringLiteral("Déplacer l'annotation")
                                     : QStringLiteral("Déplacer la flèche"));
        return;
    case Press::frame:
        if (!press.moved && m_drawing.onSelect) m_drawing.onSelect(std::nullopt);
        return;
    case Press::none:
        return;
    }
}

void RackView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends another release after a double click. With the press cleared, that release does
    // nothing when the double click opened an editor.
    m_press = Pressed();
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    if (const auto h = Annotations::hit(layer(), at, this)) {
        editNote(h->note.id);
        return;
    }
    const DeviceLayout* l = deviceAt(at);
    // The label rectangle is empty when no label is shown, and an empty rectangle contains no
    // point, so such a device falls through to the ordinary press.
    if (l && m_drawing.onLabel && l->label.contains(at)) {
        editLabel(l->item.device.id);
        return;
    }
    // Otherwise the second click is one more click.
    mousePressEvent(event);
}

void RackView::contextMenuEvent(QContextMenuEvent* event) {
    const QPointF at = event->pos();
    if (const auto h = Annotations::hit(layer(), at, this)) {
        showNoteMenu(h->note, event->globalPos());
        return;
    }
    const DeviceLayout* l = deviceAt(at);
    if (!l || !m_drawing.menu) return;
    QMenu* menu = deviceMenu(*m_drawing.menu, l->item.device.id, this);
    // Popup returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool RackView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPointF at = help->pos();
        QString text;
        // Over a note the text stays empty, which hides any tooltip, even with a device
        // underneath. On a device, the rename hint replaces the description when the pointer is on
        // the label and renaming is possible.
        if (!Annotations::hit(layer(), at, this)) {
            if (const DeviceLayout* l = deviceAt(at)) {
                if (m_drawing.onLabel && l->label.contains(at))
                    text = QString::fromUtf8(kRenameTip);
                else if (const Device* d = m_drawing.rack.device(l->item.device.id))
                    text = Elevation::tooltip(m_drawing.rack, *d);
            }
        }
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- inline editor

void RackView::editLabel(const QUuid& id) {
    const Device* d = m_drawing.rack.device(id);
    if (!d || !m_drawing.onLabel) return;
    m_editingDevice = id;
    // Tells the painter which device's name is being edited. The id in m_editingDevice must be set
    // before placeLabelEditor, which does nothing without it.
    m_state.editing = id;
    placeLabelEditor();
    m_labelEditor->open(d->name, d->labelHex, m_drawing.metrics.zoom);
    update();
}

void RackView::placeLabelEditor() {
    if (!m_editingDevice) return;
    for (const DeviceLayout& l : m_layouts) {
        if (l.item.device.id == *m_editingDevice) {
            m_labelEditor->setGeometry(outward(l.editor));
            return;
        }
    }
}

// Ends the edit, and reports to onLabel only if saving, with a non-empty name and a real change. A
// draft of "SW1" with surrounding blanks, for a device already named SW1 with the same colour,
// reports nothing.
void RackView::finishEditing(bool save) {
    if (!m_editingDevice) return;
    const QUuid id = *m_editingDevice;
    // Cleared before the editor is hidden, so a second finish caused by the lost focus stops at
    // the check above. The draft is also read before hiding.
    m_editingDevice.reset();
    m_state.editing.reset();
    const QString name = trimmedBlanks(m_labelEditor->draft());
    const std::optional<quint32> hex = m_labelEditor->draftHex();
    m_labelEditor->hide();
    update();
    if (!save) return;
    const Device* d = m_drawing.rack.device(id);
    if (!d || name.isEmpty()) return;
    if (name == d->name && hex == d->labelHex) return;
    if (m_drawing.onLabel) m_drawing.onLabel(id, name, hex);
}

// ---------------------------------------------------------------- annotations

void RackView::edit(const QString& title, std::function<void(Rack&)> change) {
    // Without the callback the change is dropped, which makes the note actions harmless in a
    // read-only drawing.
    if (m_drawing.onNotes) m_drawing.onNotes(title, std::move(change));
}

// Ends a note drag: the live copy is taken out and sent as one edit, so a whole drag is one change
// and not one per mouse move. Without a live copy there is nothing to send.
void RackView::commitNote(const QUuid& id, const QString& title) {
    if (!m_state.liveNotes.contains(id)) return;
    const RackNote copy = m_state.liveNotes.take(id);
    update();
    edit(title, Annotations::replacing(copy));
}

void RackView::duplicateNote(const QUuid& id) {
    const QList<RackNote> shown = layer().shown();
    for (const RackNote& n : shown) {
        if (n.id == id) {
            edit(QStringLiteral("Dupliquer l'annotation"), Annotations::appending(Annotations::duplicate(n)));
            return;
        }
    }
}

void RackView::deleteNote(const QUuid& id) {
    edit(QStringLiteral("Supprimer l'annotation"), Annotations::deleting(id));
}

void RackView::editNote(const QUuid& id) {
    if (!m_drawing.onNotes) return;
    const QList<RackNote> shown = layer().shown();
    const auto it = std::find_if(shown.cbegin(), shown.cend(), [&](const RackNote& n) { return n.id == id; });
    if (it == shown.cend()) return;
    if (m_noteEditor) {
        // The member is emptied first, so a late closed signal from the old editor matches neither
        // null nor its successor and can't clear the new editor's state.
        NoteEditor* old = m_noteEditor;
        m_noteEditor = nullptr;
        old->hide();
        old->deleteLater();
    }
    m_editingNote = id;
    auto* editor = new NoteEditor(*it, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_noteEditor = editor;
    editor->refresh(m_drawing.rack);
    // The handlers capture the id rather than the note, so each edit is built for the note by its
    // id and doesn't carry the copy seen at opening.
    connect(editor, &NoteEditor::textEdited, this, [this, id](const QString& text) {
        edit(QStringLiteral("Texte de l'annotation"), Annotations::settingText(id, text));
    });
    connect(editor, &NoteEditor::colourChosen, this, [this, id](quint32 hex) {
        edit(QStringLiteral("Couleur de l'annotation"), Annotations::settingColour(id, hex));
    });
    connect(editor, &NoteEditor::duplicateRequested, this, [this, id] { duplicateNote(id); });
    connect(editor, &NoteEditor::deleteRequested, this, [this, id] {
        m_editingNote.reset();
        if (m_noteEditor) m_noteEditor->close();
        deleteNote(id);
    });
    connect(editor, &NoteEditor::closed, this, [this, editor] {
        if (m_noteEditor == editor) {
            m_editingNote.reset();
            m_noteEditor = nullptr;
        }
    });
    // Below the note's point (a post-it's centre, an arrow's tail).
    // Notes read from a file may lie outside the image: the popover stays over the view.
    const QPointF tail = Annotations::tail(*it, m_drawing.size());
    // A tail at x -30 is brought to 0, and one beyond the right edge to the view's width.
    const QPointF anchor(std::clamp(tail.x(), 0.0, double(width())),
                         std::clamp(tail.y(), 0.0, double(height())));
    const QPoint global =
        mapToGlobal(QPoint(int(roundedInteger(anchor.x())), int(roundedInteger(anchor.y()))));
    // The width must be settled before the move, which uses it for centring: an editor 240 wide
    // starts 120 to the left of the anchor and 24 below it.
    editor->adjustSize();
    editor->move(global + QPoint(-editor->width() / 2, 24));
    editor->show();
    editor->textField()->setFocus();
}

void RackView::showNoteMenu(const RackNote& note, const QPoint& global) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = menu->palette().color(QPalette::WindowText);
    // Copied because the actions fire after this function has returned, when the note reference
    // may no longer be valid.
    const QUuid id = note.id;
    connect(menu->addAction(elevationIcon(QStringLiteral("pencil"), ink), QStringLiteral("Modifier…")),
            &QAction::triggered, this, [this, id] { editNote(id); });
    connect(menu->addAction(elevationIcon(QStringLiteral("plus.square.on.square"), ink),
                            QStringLiteral("Dupliquer")),
            &QAction::triggered, this, [this, id] { duplicateNote(id); });
    menu->addSeparator();
    connect(
        menu->addAction(elevationIcon(QStringLiteral("trash"), Theme::red()), QStringLiteral("Supprimer")),
        &QAction::triggered, this, [this, id] {
            m_editingNote.reset();
            if (m_noteEditor) m_noteEditor->close();
            deleteNote(id);
        });
    menu->popup(global);
}

} // namespace zr
