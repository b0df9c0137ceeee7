/*
 * Hosts a SideView in a scroll area and feeds it from the controller. refresh() takes the view's
 * current drawing, replaces only its rack, metrics and selection, and sets it back, so the
 * callbacks installed by the constructor stay in place. While the pane is hidden, refresh() just
 * records the size and a stale mark, and showEvent() does the work later.
 */
#include "editor/sidepane.h"

#include "app/drawstyle.h"
#include "app/settings.h"
#include "editor/editorcontroller.h"
#include "editor/widgets.h"
#include "elevation/sidedrawing.h"

#include <QVBoxLayout>

namespace zr {

SidePane::SidePane(EditorController* controller, QWidget* parent)
    : QScrollArea(parent), m_controller(controller) {
    setObjectName(QStringLiteral("sideSection"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    SideDrawing drawing;
    drawing.onSelect = [this](const std::optional<QUuid>& id) { m_controller->sideSelect(id); };
    drawing.menu = DeviceMenu{[this](const QUuid& id) { m_controller->menuDuplicate(id); },
                              [this](const QUuid& id) { m_controller->menuModify(id); },
                              [this](const QUuid& id) { m_controller->menuDelete(id); }};
    m_view = new SideView(drawing, DrawStyle::fromSettings(AppSettings::shared(), systemScheme()));
    // The view is the connection's context, so the connection ends with the view.
    connect(&AppSettings::shared(), &AppSettings::changed, m_view,
            [this] { m_view->setDrawStyle(DrawStyle::fromSettings(AppSettings::shared(), systemScheme())); });
    setWidget(m_view);
}

void SidePane::refresh(QSizeF available) {
    // Stored before the visibility test, because showEvent() has no size of its own and reuses
    // this one.
    m_available = available;
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    SideDrawing drawing = m_view->drawing();
    drawing.rack = m_controller->rack();
    drawing.metrics = m_controller->fitted(available);
    drawing.selection = m_controller->selection();
    m_view->setDrawing(drawing);
}

void SidePane::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (m_stale) refresh(m_available);
}

} // namespace zr
