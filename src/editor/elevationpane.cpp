/*
 * Shows one face of the current rack and turns mouse, keyboard and drop input into controller
 * calls. The state lives in the controller: the callbacks set in the constructor go out to it, and
 * refresh() or refreshSelection() later brings rack, options and selection back into the view. A
 * hidden pane does no drawing work; it marks itself stale, and showEvent() runs the full refresh.
 * The metrics kept by refresh() also serve takeDrop(), so a drop is read at the scale on screen.
 */
#include "editor/elevationpane.h"

#include "app/settings.h"
#include "editor/editorcontroller.h"
#include "editor/widgets.h"
#include "elevation/annotatemenu.h"
#include "elevation/rackview.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zr {

ElevationPane::ElevationPane(EditorController* controller, bool rear, QWidget* parent)
    : QScrollArea(parent), m_controller(controller), m_rear(rear) {
    setObjectName(rear ? QStringLiteral("rearElevation") : QStringLiteral("frontElevation"));
    setFrameShape(QFrame::NoFrame);
    // Together with the fixed-size layout constraint below, the content keeps the size the rack
    // view asks for; the scroll area centres it when it is smaller than the viewport and scrolls
    // when it is larger.
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The keyboard works on the pane; no focus ring is drawn.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);

    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("dropArea"));
    m_area->setAcceptDrops(true);
    // Drag and drop events reach the area, not the pane, so eventFilter() picks them up there.
    m_area->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_area);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The callbacks are set once here; refresh() starts from the view's current drawing, so they
    // stay in place across updates.
    RackDrawing drawing;
    drawing.rearView = rear;
    drawing.onSelect = [this](const std::optional<QUuid>& id) { m_controller->elevationSelect(id); };
    drawing.onMove = [this](const QUuid& id, int bay, qint64 start, int lane) {
        m_controller->move(id, bay, start, lane);
    };
    drawing.menu = DeviceMenu{[this](const QUuid& id) { m_controller->menuDuplicate(id); },
                              [this](const QUuid& id) { m_controller->menuModify(id); },
                              [this](const QUuid& id) { m_controller->menuDelete(id); }};
    drawing.onLabel = [this](const QUuid& id, const QString& name, const std::optional<quint32>& hex) {
        m_controller->setLabel(id, name, hex);
    };
    drawing.onNotes = [this](const QString& title, std::function<void(Rack&)> change) {
        m_controller->edit(title, change);
    };
    m_view = new RackView(drawing, DrawStyle::dark(), m_area);
    m_view->followSettings(AppSettings::shared(), systemScheme());
    layout->addWidget(m_view);
    setWidget(m_area);

    // Its parent is the pane rather than the scrolled area, so the menu stays in its corner while
    // the rack scrolls.
    m_annotate = new AnnotateMenu(
        rear, 0, [this](const RackNote& note) { m_controller->addNote(note); },
        [this] { m_controller->clearNotes(); }, this);
    m_annotate->raise();

    // A pane that is off screen ignores the request, so the focus isn't pulled to a face the user
    // can't see.
    connect(m_controller, &EditorController::canvasFocusRequested, this, [this] {
        if (isVisible()) setFocus(Qt::MouseFocusReason);
    });
}

void ElevationPane::refresh(QSizeF available) {
    // Stored even while hidden, since showEvent() refreshes with the last size given.
    m_available = available;
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const Rack rack = m_controller->rack();
    m_metrics = m_controller->fitted(available);
    RackDrawing drawing = m_view->drawing();
    drawing.rack = rack;
    drawing.rearView = m_rear;
    drawing.metrics = m_metrics;
    drawing.options = m_controller->options();
    drawing.selection = m_controller->selection();
    m_view->setDrawing(drawing);
    int notes = 0;
    if (rack.annotations)
        for (const RackNote& n : *rack.annotations)
            if (n.rear == m_rear) ++notes;
    if (m_annotate->count() != notes || m_annotate->rear() != m_rear) {
        // The menu rebuilds its items: not while one of them is still being triggered.
        QTimer::singleShot(0, m_annotate, [this] {
            // The rack is read and its notes are counted again, because it may have changed since
            // the timer was posted.
            const Rack now = m_controller->rack();
            int count = 0;
            if (now.annotations)
                for (const RackNote& n : *now.annotations)
                    if (n.rear == m_rear) ++count;
            m_annotate->setFace(m_rear, count);
            placeMenu();
        });
    }
    placeMenu();
}

void ElevationPane::refreshSelection() {
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    if (m_view->drawing().selection != m_controller->selection())
        m_view->setSelection(m_controller->selection());
}

void ElevationPane::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // isVisible() is already true when the show event arrives, so refresh() goes through.
    if (m_stale) refresh(m_available);
}

void ElevationPane::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeMenu();
}

void ElevationPane::placeMenu() {
    m_annotate->adjustSize();
    const int right = viewport()->geometry().right();
    // QRect::right() is left + width - 1, hence the + 1. With a viewport starting at x 0, 800
    // wide, and a menu 100 wide, x is 799 - 100 - 12 + 1 = 688, which leaves 12 pixels free on the
    // right.
    m_annotate->move(right - m_annotate->width() - 12 + 1, viewport()->geometry().top() + 12);
    m_annotate->raise();
}

void ElevationPane::keyPressEvent(QKeyEvent* event) {
    const bool fine = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Up is positive: Up alone gives 3, Alt+Up 1, Down alone -3.
        const int step = (fine ? 1 : 3) * (event->key() == Qt::Key_Up ? 1 : -1);
        if (m_controller->nudge(step)) {
            event->accept();
            return;
        }
        // A refused nudge falls through to the scroll area, which can then scroll with the arrow
        // key.
        break;
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        m_controller->deleteSelection();
        event->accept();
        return;
    default:
        break;
    }
    QScrollArea::keyPressEvent(event);
}

bool ElevationPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_area) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // Nothing is highlighted; plain text is taken, what it names is decided at the drop.
        if (e->mimeData()->hasText()) e->acceptProposedAction();
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (e->mimeData()->hasText()) e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop:
        return takeDrop(static_cast<QDropEvent*>(event));
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

bool ElevationPane::takeDrop(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const std::optional<QString> text = data->hasText() ? std::optional<QString>(data->text()) : std::nullopt;
    // The point in the elevation's own coordinates, inside the padding.
    const QPointF at = event->position() - QPointF(m_view->pos());
    if (m_controller->drop(text, at, m_metrics)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
    // The event counts as handled even when refused; its accepted state tells the drag source the
    // outcome.
    return true;
}

} // namespace zr
