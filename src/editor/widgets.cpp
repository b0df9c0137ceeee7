/*
 * Makes the editor's icons, judges whether the desktop is dark or light, and colours main buttons.
 * An icon name goes to the shared symbol set first; a name missing there is drawn by
 * drawComposed(), which builds a few pictures from strokes, paths and shared symbols and hands
 * other names to paintSymbol(). The colours come from palettes read at the moment of the call.
 */
#include "editor/widgets.h"

#include "app/symbols.h"
#include "app/theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

namespace zr {

namespace {

void drawComposed(QPainter& p, const QRectF& r, const QString& name, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(r.width(), r.height());
    // Strokes follow the shorter side but never go under 1.5: a side of 22 gives 2, a side of 11
    // would give 1 and gets 1.5.
    QPen pen(color, std::max(1.5, s / 11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (name == QLatin1String("plus.magnifyingglass") || name == QLatin1String("minus.magnifyingglass")) {
        paintSymbol(p, r, QStringLiteral("magnifyingglass"), color);
        // The sign inside the lens, which sits in the upper left part of the symbol.
        const QPointF c = r.topLeft() + QPointF(r.width() * 0.42, r.height() * 0.42);
        // Half the length of the sign, measured from its centre: with a side of 100, each stroke
        // runs 13 either way.
        const double h = s * 0.13;
        p.setPen(pen);
        p.drawLine(c - QPointF(h, 0), c + QPointF(h, 0));
        if (name.startsWith(QLatin1String("plus"))) p.drawLine(c - QPointF(0, h), c + QPointF(0, h));
        return;
    }
    if (name == QLatin1String("arrow.down.doc.fill")) {
        const QRectF page(r.left() + s * 0.18, r.top() + s * 0.06, s * 0.64, s * 0.88);
        QPainterPath doc;
        const double fold = s * 0.2;
        doc.moveTo(page.topLeft());
        doc.lineTo(page.right() - fold, page.top());
        doc.lineTo(page.right(), page.top() + fold);
        doc.lineTo(page.bottomRight());
        doc.lineTo(page.bottomLeft());
        doc.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(doc);
        // The arrow is cut out of the page.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clear mode makes the covered pixels transparent whatever the pen's colour, so black here
        // is never seen. The target needs its own alpha channel for the cut to show what lies
        // behind the icon.
        QPen cut(Qt::black, std::max(1.5, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(cut);
        const double x = page.center().x();
        p.drawLine(QPointF(x, page.top() + s * 0.22), QPointF(x, page.bottom() - s * 0.18));
        p.drawLine(QPointF(x - s * 0.14, page.bottom() - s * 0.32), QPointF(x, page.bottom() - s * 0.18));
        p.drawLine(QPointF(x + s * 0.14, page.bottom() - s * 0.32), QPointF(x, page.bottom() - s * 0.18));
        return;
    }
    if (name == QLatin1String("bolt.trianglebadge.exclamationmark.fill")) {
        // The two symbols overlap: with a side of 100 the bolt's box covers 0 to 70 and the
        // triangle's 42 to 100, the triangle being painted last.
        paintSymbol(p, QRectF(r.topLeft(), QSizeF(s * 0.7, s * 0.7)), QStringLiteral("bolt.fill"), color);
        paintSymbol(p, QRectF(r.left() + s * 0.42, r.top() + s * 0.42, s * 0.58, s * 0.58),
                    QStringLiteral("exclamationmark.triangle.fill"), color);
        return;
    }
    paintSymbol(p, r, name, color);
}

} // namespace

QIcon editorIcon(const QString& name, const QColor& color) {
    if (hasSymbol(name)) return symbolIcon(name, color);
    // Drawn only at the sizes shown, one point inside the edges.
    return drawnIcon(QStringLiteral("composed:") + name, color,
                     [name](QPainter& p, const QRectF& rect, const QColor& c) {
                         drawComposed(p, rect.adjusted(1, 1, -1, -1), name, c);
                     });
}

ColorScheme systemScheme() {
    // A lightness of exactly 0.5 counts as light.
    return Theme::background(QGuiApplication::palette()).lightnessF() < 0.5 ? ColorScheme::dark
                                                                            : ColorScheme::light;
}

void prominent(QWidget* button) {
    // The accent comes from the parent, or from the application when the button has none.
    const QPalette inherited =
        button->parentWidget() ? button->parentWidget()->palette() : QGuiApplication::palette();
    QPalette p = button->palette();
    // Without a group, setColor() fills the disabled group too, so the faded colours below must be
    // set after these two.
    p.setColor(QPalette::Button, inherited.color(QPalette::Highlight));
    p.setColor(QPalette::ButtonText, Qt::white);
    QColor faded = inherited.color(QPalette::Highlight);
    faded.setAlphaF(0.35f);
    p.setColor(QPalette::Disabled, QPalette::Button, faded);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 140));
    button->setPalette(p);
}

} // namespace zr
