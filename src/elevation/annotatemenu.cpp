#include "elevation/annotatemenu.h"

#include "elevation/icons.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

namespace zr {

AnnotateMenu::AnnotateMenu(bool rear, int count, std::function<void(const RackNote&)> add,
                           std::function<void()> clear, QWidget* parent)
    : QToolButton(parent), m_rear(rear), m_count(count), m_add(std::move(add)), m_clear(std::move(clear)) {
    setObjectName(QStringLiteral("annotateMenu"));
    m_menu = new QMenu(this);
    setMenu(m_menu);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setToolTip(
        QStringLiteral("Poser un post-it ou une flèche sur le rack ; ils figurent aussi dans les exports. "
                       "Double-clic : modifier."));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

QString AnnotateMenu::label(int count) {
    return count < 1 ? QStringLiteral("Annoter") : QStringLiteral("Annoter (%1)").arg(count);
}

void AnnotateMenu::setFace(bool rear, int count) {
    m_rear = rear;
    m_count = count;
    rebuild();
}

void AnnotateMenu::rebuild() {
    const QColor ink = palette().color(QPalette::ButtonText);
    setText(label(m_count));
    setIcon(elevationIcon(QStringLiteral("pencil.tip.crop.circle"), ink));
    m_menu->clear();
    connect(m_menu->addAction(elevationIcon(QStringLiteral("note.text"), ink), QStringLiteral("Post-it")),
            &QAction::triggered, this, [this] {
                if (m_add) m_add(RackNote::postit(m_rear));
            });
    connect(m_menu->addAction(elevationIcon(QStringLiteral("arrow.up.right"), ink), QStringLiteral("Flèche")),
            &QAction::triggered, this, [this] {
                if (m_add) m_add(RackNote::arrow(m_rear));
            });
    if (m_count >= 1) {
        m_menu->addSeparator();
        QAction* clear =
            m_menu->addAction(elevationIcon(QStringLiteral("trash"), Theme::red()),
                              QStringLiteral("Effacer les annotations de cette face (%1)").arg(m_count));
        connect(clear, &QAction::triggered, this, [this] {
            if (m_clear) m_clear();
        });
    }
    updateGeometry();
}

QSize AnnotateMenu::sizeHint() const {
    // Room for the capsule: 10 points on the sides, 6 above and below the label.
    const QSize content = QToolButton::sizeHint();
    return QSize(content.width() + 2 * 10, std::max(content.height(), fontMetrics().height()) + 2 * 6);
}

void AnnotateMenu::paintEvent(QPaintEvent* event) {
    {
        // A translucent capsule behind the label.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor glass = palette().color(QPalette::Window);
        glass.setAlphaF(0.72f);
        p.setPen(Qt::NoPen);
        p.setBrush(glass);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    QToolButton::paintEvent(event);
}

} // namespace zr
