/*
 * A capsule-shaped button whose menu adds a note to one face or clears that face. setFace() stores
 * the face and count and calls rebuild(), which renews the label, the icon and the menu entries
 * together. Choices go out through the two callbacks, and the count changes only through
 * setFace(). sizeHint() and paintEvent() share the same constants, so a change to one layout must
 * be made in both.
 */
#include "elevation/annotatemenu.h"

#include "app/symbols.h"
#include "elevation/icons.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace zr {

AnnotateMenu::AnnotateMenu(bool rear, int count, std::function<void(const RackNote&)> add,
                           std::function<void()> clear, QWidget* parent)
    : QToolButton(parent), m_rear(rear), m_count(count), m_add(std::move(add)), m_clear(std::move(clear)) {
    setObjectName(QStringLiteral("annotateMenu"));
    m_menu = new QMenu(this);
    setMenu(m_menu);
    // The button has no action of its own, so a press opens the menu directly.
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
    // A count of 0 gives the bare word, a count of 3 gives "Annoter (3)".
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
    // The menu owns these actions, so clearing deletes them along with their connections; repeated
    // rebuilds do not pile up handlers.
    m_menu->clear();
    connect(m_menu->addAction(elevationIcon(QStringLiteral("note.text"), ink), QStringLiteral("Post-it")),
            &QAction::triggered, this, [this] {
                // Calling an empty std::function would throw, so a missing callback makes the
                // entry do nothing.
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
    // The new label may change sizeHint(), and the fixed size policy makes the layout depend on
    // it, so the layout has to ask again.
    updateGeometry();
}

namespace {

// The capsule's parts, in points: margins, the icon, the gaps and the ▾ indicator.
constexpr int kSide = 10;
constexpr int kAbove = 6;
constexpr int kIcon = 16;
constexpr int kGap = 6;
constexpr int kIndicator = 9;

} // namespace

QSize AnnotateMenu::sizeHint() const {
    // One row: icon, label and ▾, inside a capsule 10 points wider on each side and 6 taller.
    const QFontMetrics fm = fontMetrics();
    // The fixed parts add up to 57: a label 60 wide gives 117. A font 14 high gives a height of
    // 28, since the icon's 16 is the larger.
    const int width = kSide + kIcon + kGap + fm.horizontalAdvance(text()) + kGap + kIndicator + kSide;
    return QSize(width, std::max(kIcon, fm.height()) + 2 * kAbove);
}

QSize AnnotateMenu::minimumSizeHint() const {
    return sizeHint();
}

QRect AnnotateMenu::indicatorRect() const {
    return QRect(width() - kSide - kIndicator, (height() - kIndicator) / 2, kIndicator, kIndicator);
}

void AnnotateMenu::paintEvent(QPaintEvent*) {
    // A capsule that stands out of the dark rack canvas and of a light window alike: the control
    // colour, nearly opaque, ringed by a line of the text colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The half-pixel inset centres the one-pixel ring on pixels, which keeps its straight edges
    // sharp and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = pal.color(QPalette::Button);
    // A pressed button or open menu takes precedence over hovering. Hovering lightens a dark fill
    // and darkens a light one, so the change shows in both schemes.
    if (isDown() || (menu() && menu()->isVisible()))
        fill = pal.color(QPalette::Highlight);
    else if (underMouse())
        fill = fill.lightness() < 128 ? fill.lighter(130) : fill.darker(106);
    fill.setAlphaF(0.94f);
    QColor ring = pal.color(QPalette::ButtonText);
    ring.setAlphaF(0.35f);
    p.setPen(QPen(ring, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const bool highlighted = isDown() || (menu() && menu()->isVisible());
    const QColor ink = pal.color(highlighted ? QPalette::HighlightedText : QPalette::ButtonText);
    const int middle = height() / 2;
    const QRect iconRect(kSide, middle - kIcon / 2, kIcon, kIcon);
    elevationIcon(QStringLiteral("pencil.tip.crop.circle"), ink).paint(&p, iconRect);
    // QRect::right() is the last pixel inside, hence the added 1. At a width of 117 the icon ends
    // at 25, the text starts at 32 and the indicator at 98, which leaves exactly the 60 that
    // sizeHint() counted for the label.
    const QRect textRect(iconRect.right() + 1 + kGap, 0,
                         indicatorRect().left() - kGap - iconRect.right() - 1 - kGap, height());
    p.setPen(ink);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    paintSymbol(p, indicatorRect(), QStringLiteral("chevron.down"), ink);
}

} // namespace zr
