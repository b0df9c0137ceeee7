#include "elevation/icons.h"

#include "app/symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zr {

namespace {

// "plus.square.on.square", "arrow.up.right" and "pencil.tip.crop.circle", on a 16-unit grid.
bool paintLocal(QPainter& p, const QString& name, const QColor& c) {
    QPen pen(c, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("plus.square.on.square")) {
        p.drawRoundedRect(QRectF(5.5, 5.5, 9, 9), 2, 2);
        QPainterPath back;
        back.moveTo(3.5, 11);
        back.lineTo(2, 11);
        back.lineTo(2, 2);
        back.lineTo(11, 2);
        back.lineTo(11, 3.5);
        p.drawPath(back);
        p.drawLine(QPointF(10, 7.5), QPointF(10, 12.5));
        p.drawLine(QPointF(7.5, 10), QPointF(12.5, 10));
        return true;
    }
    if (name == QLatin1String("arrow.up.right")) {
        p.drawLine(QPointF(3.5, 12.5), QPointF(12.5, 3.5));
        p.drawLine(QPointF(6, 3.5), QPointF(12.5, 3.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(12.5, 10));
        return true;
    }
    if (name == QLatin1String("pencil.tip.crop.circle")) {
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QPainterPath tip;
        tip.moveTo(5, 11);
        tip.lineTo(8, 4);
        tip.lineTo(11, 11);
        p.drawPath(tip);
        p.drawLine(QPointF(6.5, 8.5), QPointF(9.5, 8.5));
        return true;
    }
    return false;
}

} // namespace

QIcon elevationIcon(const QString& name, const QColor& colour) {
    if (hasSymbol(name)) return symbolIcon(name, colour);
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        const bool drawn = paintLocal(p, name, colour);
        p.end();
        if (!drawn) return symbolIcon(name, colour);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace zr
