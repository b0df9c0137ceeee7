/*
 * Draws named symbols as vector pictures and wraps them in icons. A table maps a name to a
 * function that draws in a box of 24 units through Pen; paintSymbol scales the painter so that
 * this box fits the target, looks the name up and runs the function. A name ending in .fill falls
 * back to the entry without the suffix and sets the filled flag. symbolIcon hands paintSymbol to a
 * DrawnEngine, which calls it for the size and mode wanted and keeps screen pictures in
 * QPixmapCache.
 */
#include "app/symbols.h"

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QPixmapCache>
#include <QTransform>
#include <QtMath>
#include <functional>

namespace zr {

namespace {

// Every picture is drawn in a box of 24 × 24 units with a line 1.8 units wide.
constexpr double kBox = 24;
constexpr double kLine = 1.8;

// What a drawer paints with. The helpers set both pen and brush before drawing, so a drawer may
// call them in any order without caring what the last one left behind. The painter is borrowed by
// reference, and its coordinates are already those of the box.
struct Pen {
    QPainter& p;
    QColor color;
    bool filled;

    void stroke(const QPainterPath& path, double width = kLine) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    void fill(const QPainterPath& path) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
    }
    // Filled in the ".fill" form (with the same outline, so both forms have one silhouette),
    // outlined otherwise.
    void shape(const QPainterPath& path) {
        if (filled) fill(path);
        stroke(path);
    }
    // Filled with the marks cut out of it in the ".fill" form; outline and marks otherwise.
    void badge(const QPainterPath& outline, const QPainterPath& marks, double markWidth = kLine) {
        // The filled form is one area with holes, not marks painted in another colour, so whatever
        // lies behind the symbol shows through them. Adding the rim widens the outline by half a
        // line, as stroking does in the other branch: a circle of radius 9.5 reaches 10.4 either
        // way. Marks are taken as stroked lines, so a closed shape among them is cut as a ring and
        // not as a disc.
        if (filled) {
            QPainterPathStroker stroker;
            stroker.setWidth(markWidth);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            QPainterPathStroker rim;
            rim.setWidth(kLine);
            rim.setJoinStyle(Qt::RoundJoin);
            fill(outline.united(rim.createStroke(outline)).subtracted(stroker.createStroke(marks)));
        } else {
            stroke(outline);
            stroke(marks, markWidth);
        }
    }
    void line(double x1, double y1, double x2, double y2, double width = kLine) {
        QPainterPath path(QPointF(x1, y1));
        path.lineTo(x2, y2);
        stroke(path, width);
    }
    void dot(double x, double y, double r) {
        QPainterPath path;
        path.addEllipse(QPointF(x, y), r, r);
        fill(path);
    }
    // The outline of something lying behind `front`: cut back a little around it, so that the two
    // stay apart at small sizes.
    void behind(const QPainterPath& back, const QPainterPath& front, bool dashed = false) {
        // The back is turned into an area first, since a stroked line cannot be cut. The area
        // removed is the inside of the front plus 2.4 units around its edge, half of kLine + 3;
        // the front's own line takes 0.9 of that, which leaves 1.5 units clear between the two.
        // The front is not drawn here: the caller does that.
        QPainterPathStroker line;
        line.setWidth(kLine);
        line.setJoinStyle(Qt::RoundJoin);
        if (dashed) {
            // Dash lengths count in line widths: 1.3 * 1.8 = 2.34 units drawn and 0.9 * 1.8 = 1.62
            // left open. Round caps would lengthen a dash by 0.9 at both ends and close the gaps,
            // hence the flat ones.
            line.setCapStyle(Qt::FlatCap);
            line.setDashPattern(QList<qreal>{1.3, 0.9});
        } else {
            line.setCapStyle(Qt::RoundCap);
        }
        QPainterPathStroker gap;
        gap.setWidth(kLine + 3);
        gap.setJoinStyle(Qt::RoundJoin);
        fill(line.createStroke(back).subtracted(front.united(gap.createStroke(front))));
    }
};

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false) {
    QPainterPath path;
    bool first = true;
    for (QPointF pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    if (closed) path.closeSubpath();
    return path;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// A star or a scalloped seal: `points` tips alternating between the two radii.
QPainterPath starPath(double cx, double cy, double outer, double inner, int points) {
    // The first vertex is at the top, as y grows downwards, and the following ones go round
    // clockwise in steps of 180 / points degrees, outer and inner radius in turn. Five points give
    // 10 vertices 36 degrees apart; 12 points with radii 10 and 8.4 give the shallow edge of the
    // seal.
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF pt(cx + r * std::cos(a), cy + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// An open head of two arms, meant for stroking. Angles run clockwise on the screen because y grows
// downwards: 0 points right, 90 down, -90 up. With tip (20, 12), angle 0 and size 5, back is (-5,
// 0) and side (0, 4.5), so the arms start at (15, 16.5) and (15, 7.5).
QPainterPath arrowHead(QPointF tip, double angleDegrees, double size = 4) {
    const double a = qDegreesToRadians(angleDegrees);
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size * 0.9, std::cos(a) * size * 0.9);
    return polyline({tip + back + side, tip, tip + back - side});
}

QPainterPath shield() {
    QPainterPath path(QPointF(12, 2.5));
    path.lineTo(19.5, 5.5);
    path.lineTo(19.5, 11);
    path.cubicTo(19.5, 16, 16, 19.5, 12, 21.5);
    path.cubicTo(8, 19.5, 4.5, 16, 4.5, 11);
    path.lineTo(4.5, 5.5);
    path.closeSubpath();
    return path;
}

QPainterPath checkMark(double scale = 1, QPointF at = QPointF(12, 12)) {
    const auto p = [&](double x, double y) { return at + QPointF(x, y) * scale; };
    return polyline({p(-4.5, 0.3), p(-1.3, 3.5), p(4.8, -3.6)});
}

// Two crossing strokes around (c, c).
QPainterPath cross(double c, double half) {
    QPainterPath path(QPointF(c - half, c - half));
    path.lineTo(c + half, c + half);
    path.moveTo(c + half, c - half);
    path.lineTo(c - half, c + half);
    return path;
}

QPainterPath exclamation(double top, double bottom, double dotY) {
    QPainterPath path(QPointF(12, top));
    path.lineTo(12, bottom);
    // The dot is a segment of 0.01 units: its round caps make it a disc as wide as the line, and
    // it goes through the same stroking or cutting as the bar. Several other marks below use the
    // same trick for their dots.
    path.moveTo(12, dotY);
    path.lineTo(12, dotY + 0.01);
    return path;
}

// The arc of `box` from `start` degrees (counter-clockwise from three o'clock) over `sweep`, and
// the direction in which it ends, in degrees on the screen.
struct Arc {
    QPainterPath path;
    QPointF end;
    double direction;
};

Arc arc(const QRectF& box, double start, double sweep) {
    Arc a;
    // arcMoveTo has to come first: arcTo alone would draw a straight line from the path's current
    // position, the origin, to the start of the arc.
    a.path.arcMoveTo(box, start);
    a.path.arcTo(box, start, sweep);
    a.end = a.path.currentPosition();
    // The slope comes from the derivative of the point (w/2 * cos e, -h/2 * sin e), with the
    // common half left out since atan2 needs just the ratio; a clockwise sweep turns it round. For
    // start 25 and sweep 125 in a square box, e is 150, dx and dy go as -0.5 and 0.87, and the
    // direction is 120: down and to the left.
    const double e = qDegreesToRadians(start + sweep);
    const double sign = sweep >= 0 ? 1 : -1;
    const double dx = -std::sin(e) * box.width() * sign, dy = -std::cos(e) * box.height() * sign;
    a.direction = qRadiansToDegrees(std::atan2(dy, dx));
    return a;
}

// A solid arrow head with its tip at `tip`, pointing along `angleDegrees`.
QPainterPath triangleHead(QPointF tip, double angleDegrees, double size = 4.2) {
    // The base lies `size` behind the tip and reaches 0.75 * size to both sides, so the default
    // head is 4.2 long and 6.3 wide. It is closed for filling, where arrowHead is open for
    // stroking.
    const double a = qDegreesToRadians(angleDegrees);
    const QPointF along(std::cos(a), std::sin(a));
    const QPointF across(-along.y(), along.x());
    const QPointF base = tip - along * size;
    return polyline({tip, base + across * size * 0.75, base - across * size * 0.75}, true);
}

// A mask seen from the front, 10 units wide and 14 high, its top left corner at the origin.
QPainterPath maskOutline() {
    QPainterPath path(QPointF(0, 0));
    path.cubicTo(3, 1.5, 7, 1.5, 10, 0);
    path.lineTo(10, 6);
    path.cubicTo(10, 11, 7.5, 14, 5, 14);
    path.cubicTo(2.5, 14, 0, 11, 0, 6);
    path.closeSubpath();
    return path;
}

// The eyes and the mouth of that mask, smiling or not.
QPainterPath maskFace(bool smiling) {
    QPainterPath path(QPointF(3, 5));
    path.lineTo(3.01, 5);
    path.moveTo(7, 5);
    path.lineTo(7.01, 5);
    // y grows downwards, so a control point below the ends gives the smile: from 8.6 at the
    // corners the mouth sinks to 10 in the middle. The other one rises from 10.6 to 9.4.
    if (smiling) {
        path.moveTo(2.8, 8.6);
        path.quadTo(5, 11.4, 7.2, 8.6);
    } else {
        path.moveTo(2.8, 10.6);
        path.quadTo(5, 8.2, 7.2, 10.6);
    }
    return path;
}

using Drawer = std::function<void(Pen&)>;

// Built once, on the first call, and not changed after that, which is what lets lookup hand out
// pointers into it. Keys are the plain names; the .fill forms get no entries of their own, and a
// drawer that does not read `filled`, directly or through shape or badge, gives the same picture
// for both. If a key stands twice, the later entry replaces the earlier one.
const QHash<QString, Drawer>& drawers() {
    static const QHash<QString, Drawer> table = {
        // ------------------------------------------------ navigation and windows
        {"chevron.down",
         [](Pen& d) {
             d.stroke(polyline({{6, 9}, {12, 15}, {18, 9}}), 2.2);
         }},
        {"chevron.right",
         [](Pen& d) {
             d.stroke(polyline({{9, 6}, {15, 12}, {9, 18}}), 2.2);
         }},
        {"xmark",
         [](Pen& d) {
             d.line(6, 6, 18, 18, 2);
             d.line(18, 6, 6, 18, 2);
         }},
        {"plus",
         [](Pen& d) {
             d.line(12, 5, 12, 19, 2);
             d.line(5, 12, 19, 12, 2);
         }},
        {"checkmark", [](Pen& d) { d.stroke(checkMark(1.3), 2.2); }},
        {"checklist",
         [](Pen& d) {
             for (double y : {6.5, 12.0, 17.5}) {
                 d.stroke(checkMark(0.55, QPointF(6, y)), 1.6);
                 d.line(11, y, 20, y);
             }
         }},
        {"sum",
         [](Pen& d) {
             d.stroke(polyline({{17.5, 6.5},
                                {17.5, 4.5},
                                {6.5, 4.5},
                                {13, 12},
                                {6.5, 19.5},
                                {17.5, 19.5},
                                {17.5, 17.5}}),
                      2);
         }},
        {"gearshape",
         [](Pen& d) {
             QPainterPath gear = circle(12, 12, 7);
             for (int i = 0; i < 8; ++i) {
                 // A tooth is built upright around the origin, from y = -10 to -5. QTransform
                 // applies the last call first to a point, so the tooth is turned by i * 45
                 // degrees and then moved to the centre. Its foot lies inside the circle of radius
                 // 7, so the union has one outline with no seams and the teeth stand out by 3
                 // units.
                 QTransform t;
                 t.translate(12, 12);
                 t.rotate(i * 45);
                 gear = gear.united(t.map(roundedRect(-1.8, -10, 3.6, 5, 0.8)));
             }
             if (d.filled) {
                 d.fill(gear.subtracted(circle(12, 12, 3)));
             } else {
                 d.stroke(gear, 1.5);
                 d.stroke(circle(12, 12, 3));
             }
         }},
        {"clock.arrow.circlepath",
         [](Pen& d) {
             QPainterPath arc;
             arc.arcMoveTo(QRectF(4, 4, 16, 16), 150);
             arc.arcTo(QRectF(4, 4, 16, 16), 150, -300);
             d.stroke(arc);
             // The head sits at the start of the arc, not its end: 150 degrees on radius 8 is x =
             // 12 - 6.9 = 5.1 and y = 12 - 4 = 8. The arc leaves that point clockwise and the head
             // points the other way, down and slightly left.
             d.stroke(arrowHead(QPointF(5.1, 8), 110, 3.5));
             d.stroke(polyline({{12, 8}, {12, 12}, {14.8, 13.8}}));
         }},
        {"arrow.counterclockwise",
         [](Pen& d) {
             QPainterPath arc;
             arc.arcMoveTo(QRectF(4, 4, 16, 16), 110);
             arc.arcTo(QRectF(4, 4, 16, 16), 110, 300);
             d.stroke(arc);
             // 110 + 300 degrees ends at 50, where a counter-clockwise turn heads up and to the
             // left: -140 degrees for arrowHead. Change the start or the sweep and this angle has
             // to follow.
             d.stroke(arrowHead(arc.currentPosition(), -140, 3.5));
         }},
        {"arrow.uturn.backward",
         [](Pen& d) {
             QPainterPath path(QPointF(5, 9));
             path.lineTo(15, 9);
             path.cubicTo(20.5, 9, 20.5, 19, 15, 19);
             path.lineTo(10, 19);
             d.stroke(path);
             d.stroke(arrowHead(QPointF(5, 9), 180));
         }},
        {"arrow.uturn.forward",
         [](Pen& d) {
             QPainterPath path(QPointF(19, 9));
             path.lineTo(9, 9);
             path.cubicTo(3.5, 9, 3.5, 19, 9, 19);
             path.lineTo(14, 19);
             d.stroke(path);
             d.stroke(arrowHead(QPointF(19, 9), 0));
         }},
        {"arrow.right",
         [](Pen& d) {
             d.line(4, 12, 20, 12);
             d.stroke(arrowHead(QPointF(20, 12), 0, 5));
         }},
        {"arrow.left.arrow.right",
         [](Pen& d) {
             d.line(4, 8, 20, 8);
             d.stroke(arrowHead(QPointF(20, 8), 0));
             d.line(20, 16, 4, 16);
             d.stroke(arrowHead(QPointF(4, 16), 180));
         }},
        {"arrow.up.right",
         [](Pen& d) {
             d.line(6, 18, 18, 6);
             d.stroke(polyline({{9, 6}, {18, 6}, {18, 15}}));
         }},
        {"arrow.triangle.branch",
         [](Pen& d) {
             // A path that goes on up, and a branch that leaves it to the right.
             d.line(9, 21, 9, 7);
             // The shaft ends at y = 7 and its round cap reaches 6.1, both under the head, which
             // covers 3.5 to 7.7. Stopping the line short keeps the tip sharp.
             d.fill(triangleHead(QPointF(9, 3.5), -90));
             QPainterPath branch(QPointF(9, 16));
             branch.cubicTo(9, 12, 16, 12.5, 16, 8);
             branch.lineTo(16, 7);
             d.stroke(branch);
             d.fill(triangleHead(QPointF(16, 3.5), -90));
         }},
        {"point.3.connected.trianglepath.dotted",
         [](Pen& d) {
             const QPointF top(12, 5), left(5, 18.5), right(19, 18.5);
             QPainterPathStroker dotted;
             dotted.setWidth(kLine);
             dotted.setCapStyle(Qt::RoundCap);
             // In line widths of 1.8: a dash of 0.18 units that its round caps turn into a dot,
             // then a gap of 3.96. The dots along the sides thus stand about 4.1 apart, and the
             // larger corner dots drawn last cover the ends of the sides.
             dotted.setDashPattern(QList<qreal>{0.1, 2.2});
             for (const auto& [a, b] :
                  {std::pair{top, left}, std::pair{left, right}, std::pair{right, top}}) {
                 QPainterPath side(a);
                 side.lineTo(b);
                 d.fill(dotted.createStroke(side));
             }
             for (const QPointF& p : {top, left, right})
                 d.dot(p.x(), p.y(), 2.6);
         }},
        {"arrow.triangle.2.circlepath",
         [](Pen& d) {
             const QRectF box(4, 4, 16, 16);
             for (double start : {25.0, 205.0}) {
                 const Arc a = arc(box, start, 125);
                 d.stroke(a.path);
                 // The tip is pushed 2.2 units past the end of the arc along its direction. With a
                 // head 4.2 long the base falls 2 units before that end, so the line runs into the
                 // head and its cap does not show at the tip.
                 d.fill(triangleHead(a.end + QPointF(std::cos(qDegreesToRadians(a.direction)),
                                                     std::sin(qDegreesToRadians(a.direction))) *
                                                 2.2,
                                     a.direction));
             }
         }},
        {"clock",
         [](Pen& d) {
             d.badge(circle(12, 12, 9.5), polyline({{12, 6.5}, {12, 12}, {15.5, 14}}));
         }},
        {"calendar",
         [](Pen& d) {
             d.stroke(roundedRect(3, 4.5, 18, 16.5, 2.5));
             d.line(3, 9.5, 21, 9.5);
             d.line(8, 2.5, 8, 6.5);
             d.line(16, 2.5, 16, 6.5);
             for (double y : {13.3, 17.0})
                 for (double x : {8.0, 12.0, 16.0})
                     d.dot(x, y, 1.15);
         }},
        {"magnifyingglass",
         [](Pen& d) {
             d.stroke(circle(10.5, 10.5, 6));
             d.line(15, 15, 20, 20, 2.4);
         }},
        // ------------------------------------------------ documents and files
        {"folder",
         [](Pen& d) {
             QPainterPath path =
                 polyline({{3, 6.5}, {9, 6.5}, {11, 8.5}, {21, 8.5}, {21, 19}, {3, 19}}, true);
             d.shape(path);
         }},
        {"doc.on.doc",
         [](Pen& d) {
             d.stroke(roundedRect(8.5, 3, 11.5, 14.5, 2));
             d.shape(roundedRect(4, 7, 11.5, 14.5, 2));
         }},
        {"note.text",
         [](Pen& d) {
             d.stroke(roundedRect(4, 4, 16, 16, 2.5));
             d.line(8, 9, 16, 9);
             d.line(8, 12.5, 16, 12.5);
             d.line(8, 16, 13, 16);
         }},
        {"chart.bar.doc.horizontal",
         [](Pen& d) {
             d.stroke(roundedRect(5, 3, 14, 18, 2.5));
             d.line(8.5, 8, 15.5, 8, 2.2);
             d.line(8.5, 12, 12.5, 12, 2.2);
             d.line(8.5, 16, 14.5, 16, 2.2);
         }},
        {"square.and.arrow.up",
         [](Pen& d) {
             d.stroke(polyline({{8.5, 10}, {5, 10}, {5, 21}, {19, 21}, {19, 10}, {15.5, 10}}));
             d.line(12, 15, 12, 3);
             d.stroke(arrowHead(QPointF(12, 3), -90));
         }},
        {"square.and.arrow.down",
         [](Pen& d) {
             d.stroke(polyline({{8.5, 10}, {5, 10}, {5, 21}, {19, 21}, {19, 10}, {15.5, 10}}));
             d.line(12, 3, 12, 15);
             d.stroke(arrowHead(QPointF(12, 15), 90));
         }},
        {"trash",
         [](Pen& d) {
             d.line(4, 6.5, 20, 6.5);
             d.stroke(polyline({{9, 6.5}, {9, 4}, {15, 4}, {15, 6.5}}));
             d.shape(polyline({{6, 6.5}, {7.2, 20.5}, {16.8, 20.5}, {18, 6.5}}, true));
         }},
        {"pencil",
         [](Pen& d) {
             d.shape(polyline({{4, 20}, {5, 15}, {15.5, 4.5}, {19.5, 8.5}, {9, 19}}, true));
             d.line(13.5, 6.5, 17.5, 10.5);
         }},
        {"photo",
         [](Pen& d) {
             d.stroke(roundedRect(3, 5, 18, 14, 2.5));
             d.stroke(polyline({{5.5, 17}, {10, 11.5}, {13.5, 15}, {15.5, 13}, {18.5, 17}}));
             d.dot(16, 9, 1.6);
         }},
        {"camera",
         [](Pen& d) {
             d.shape(roundedRect(3, 7.5, 18, 12.5, 2.5).united(roundedRect(8.5, 4.5, 7, 4, 1.2)));
             // On the filled body a ring in the same colour would not be seen.
             if (!d.filled) d.stroke(circle(12, 13.7, 3.4));
         }},
        {"person.crop.rectangle",
         [](Pen& d) {
             d.stroke(roundedRect(3, 4.5, 18, 15, 2.5));
             d.stroke(circle(12, 10, 2.6));
             QPainterPath body(QPointF(7.5, 17.5));
             body.quadTo(12, 11.8, 16.5, 17.5);
             d.stroke(body);
         }},
        {"person.2",
         [](Pen& d) {
             d.stroke(circle(9, 8, 3));
             QPainterPath body(QPointF(3.5, 19));
             body.quadTo(9, 10.5, 14.5, 19);
             d.stroke(body);
             d.stroke(circle(16.5, 8.5, 2.5));
             QPainterPath back(QPointF(15.5, 13.5));
             back.quadTo(19.5, 12.5, 21, 18);
             d.stroke(back);
         }},
        {"doc.text.magnifyingglass",
         [](Pen& d) {
             const QPainterPath lens = circle(15.5, 15.5, 4);
             QPainterPath page = roundedRect(4, 2.5, 13, 17.5, 2.2);
             // The lines of text become part of the page's path, so that behind cuts them around
             // the lens together with the outline.
             page.moveTo(7.5, 7);
             page.lineTo(13.5, 7);
             page.moveTo(7.5, 10.5);
             page.lineTo(11, 10.5);
             d.behind(page, lens);
             d.stroke(lens);
             d.line(18.4, 18.4, 21, 21, 2.2);
         }},
        {"photo.on.rectangle.angled",
         [](Pen& d) {
             const QPainterPath front = roundedRect(2.5, 8.5, 15, 12, 2.2);
             // The sheet is centred on the origin, so it turns by 10 degrees clockwise about its
             // own middle before it is moved to (14, 9.5).
             QTransform tilt;
             tilt.translate(14, 9.5);
             tilt.rotate(10);
             d.behind(tilt.map(roundedRect(-7.5, -6, 15, 12, 2.2)), front);
             d.stroke(front);
             d.stroke(polyline({{5, 18.5}, {8.5, 14}, {11.5, 17}, {13, 15.5}, {15.5, 18.5}}));
             d.dot(13.8, 11.8, 1.4);
         }},
        {"rectangle.on.rectangle",
         [](Pen& d) {
             const QPainterPath front = roundedRect(2.5, 9, 14.5, 11, 2.2);
             d.behind(roundedRect(7, 4, 14.5, 11, 2.2), front);
             d.shape(front);
         }},
        {"plus.square.on.square",
         [](Pen& d) {
             const QPainterPath front = roundedRect(8, 8, 13, 13, 2.5);
             d.behind(roundedRect(3, 3, 13, 13, 2.5), front);
             QPainterPath plus(QPointF(14.5, 11.5));
             plus.lineTo(14.5, 17.5);
             plus.moveTo(11.5, 14.5);
             plus.lineTo(17.5, 14.5);
             d.badge(front, plus);
         }},
        {"square.on.square.dashed",
         [](Pen& d) {
             const QPainterPath front = roundedRect(8, 8, 13, 13, 2.5);
             d.behind(roundedRect(3, 3, 13, 13, 2.5), front, true);
             d.shape(front);
         }},
        {"square.stack.3d.up",
         [](Pen& d) {
             d.shape(polyline({{12, 3}, {21, 7.5}, {12, 12}, {3, 7.5}}, true));
             d.stroke(polyline({{3, 12}, {12, 16.5}, {21, 12}}));
             d.stroke(polyline({{3, 16.5}, {12, 21}, {21, 16.5}}));
         }},
        {"pencil.tip.crop.circle",
         [](Pen& d) {
             QPainterPath tip = polyline({{8.5, 16.5}, {12, 7}, {15.5, 16.5}});
             tip.moveTo(9.8, 13);
             tip.lineTo(14.2, 13);
             d.badge(circle(12, 12, 9.5), tip);
         }},
        {"paintpalette",
         [](Pen& d) {
             QPainterPath board(QPointF(12, 3));
             board.cubicTo(17.5, 3, 21, 6.8, 21, 11);
             board.cubicTo(21, 14.5, 18.5, 15.6, 16.5, 15.1);
             board.cubicTo(14.4, 14.6, 13.4, 16.2, 14.2, 17.8);
             board.cubicTo(15, 19.6, 13.8, 21, 12, 21);
             board.cubicTo(6.5, 21, 3, 17, 3, 12);
             board.cubicTo(3, 7, 7, 3, 12, 3);
             board.closeSubpath();
             QPainterPath paints;
             for (QPointF c : {QPointF(7.8, 10), QPointF(11.8, 7.2), QPointF(16.2, 8.8), QPointF(7.8, 14.8)})
                 paints.addEllipse(c, 1.5, 1.5);
             // Not a job for badge, which would cut rings: the paints are discs, so they are
             // subtracted as areas or filled directly. The board is stroked in both forms to keep
             // one silhouette.
             if (d.filled) {
                 d.stroke(board);
                 d.fill(board.subtracted(paints));
             } else {
                 d.stroke(board);
                 d.fill(paints);
             }
         }},
        // ------------------------------------------------ equipment
        {"server.rack",
         [](Pen& d) {
             d.stroke(roundedRect(4, 3, 16, 18, 2.5));
             d.line(4, 9, 20, 9);
             d.line(4, 15, 20, 15);
             for (double y : {6.0, 12.0, 18.0})
                 d.dot(7.5, y, 1.1);
         }},
        {"books.vertical",
         [](Pen& d) {
             d.shape(roundedRect(3.5, 4, 4.5, 16, 1));
             d.shape(roundedRect(9.5, 4, 4.5, 16, 1));
             d.shape(polyline({{15, 5.3}, {18.6, 4.3}, {21.3, 18.7}, {17.7, 19.7}}, true));
         }},
        {"hand.point.up.left",
         [](Pen& d) {
             QPainterPath path(QPointF(8, 12));
             path.lineTo(8, 4.5);
             path.cubicTo(8, 2.6, 10.6, 2.6, 10.6, 4.5);
             path.lineTo(10.6, 10);
             path.lineTo(16.5, 11);
             path.cubicTo(18.5, 11.3, 19.3, 12.5, 19, 14.5);
             path.lineTo(18.3, 18);
             path.cubicTo(17.8, 20.3, 16.5, 21, 14.5, 21);
             path.lineTo(11.5, 21);
             path.cubicTo(9.8, 21, 8.8, 20.3, 8, 19);
             path.lineTo(5.2, 14.8);
             path.cubicTo(4.4, 13.6, 5, 12, 6.5, 12);
             path.closeSubpath();
             d.shape(path);
         }},
        {"play.rectangle",
         [](Pen& d) {
             d.stroke(roundedRect(3, 5, 18, 14, 2.5));
             d.fill(polyline({{10, 8.8}, {10, 15.2}, {15.5, 12}}, true));
         }},
        {"video",
         [](Pen& d) {
             d.shape(roundedRect(2.5, 7, 13, 10, 2.2));
             d.shape(polyline({{15.5, 11}, {21.5, 7.5}, {21.5, 16.5}, {15.5, 13}}, true));
         }},
        {"display",
         [](Pen& d) {
             d.shape(roundedRect(3, 4, 18, 12.5, 2));
             d.line(12, 16.5, 12, 19.5);
             d.line(8, 20, 16, 20);
         }},
        {"square.grid.3x3",
         [](Pen& d) {
             for (double y : {3.5, 10.0, 16.5})
                 for (double x : {3.5, 10.0, 16.5})
                     d.fill(roundedRect(x, y, 4.5, 4.5, 1));
         }},
        {"slider.horizontal.3",
         [](Pen& d) {
             const double knobs[] = {8, 16, 11};
             for (int i = 0; i < 3; ++i) {
                 const double y = 6 + i * 6;
                 d.line(3.5, y, 20.5, y);
                 d.dot(knobs[i], y, 2.3);
             }
         }},
        {"cpu",
         [](Pen& d) {
             d.stroke(roundedRect(6.5, 6.5, 11, 11, 1.8));
             d.fill(roundedRect(9.8, 9.8, 4.4, 4.4, 0.8));
             for (double t : {9.5, 12.0, 14.5}) {
                 d.line(t, 3.5, t, 6.5, 1.4);
                 d.line(t, 17.5, t, 20.5, 1.4);
                 d.line(3.5, t, 6.5, t, 1.4);
                 d.line(17.5, t, 20.5, t, 1.4);
             }
         }},
        {"record.circle",
         [](Pen& d) {
             d.stroke(circle(12, 12, 9));
             d.dot(12, 12, 4.5);
         }},
        {"network",
         [](Pen& d) {
             d.shape(roundedRect(9.5, 3, 5, 5, 1));
             d.shape(roundedRect(3, 16, 5, 5, 1));
             d.shape(roundedRect(16, 16, 5, 5, 1));
             d.stroke(polyline({{12, 8}, {12, 12}}));
             d.stroke(polyline({{5.5, 16}, {5.5, 12}, {18.5, 12}, {18.5, 16}}));
         }},
        {"headphones",
         [](Pen& d) {
             QPainterPath arc;
             arc.arcMoveTo(QRectF(4, 4, 16, 17), 180);
             // 180 degrees clockwise from the left, over the top. The ends lie at the middle of
             // the box, 4 + 17 / 2 = 12.5, which is where the ear pads begin.
             arc.arcTo(QRectF(4, 4, 16, 17), 180, -180);
             d.stroke(arc);
             d.fill(roundedRect(3, 12.5, 4.5, 8, 1.8));
             d.fill(roundedRect(16.5, 12.5, 4.5, 8, 1.8));
         }},
        {"bolt",
         [](Pen& d) {
             d.shape(polyline({{13.5, 2.5}, {5, 13.5}, {11, 13.5}, {10.5, 21.5}, {19, 10}, {13, 10}}, true));
         }},
        {"tray",
         [](Pen& d) {
             d.stroke(polyline({{3, 13}, {6.5, 5}, {17.5, 5}, {21, 13}}));
             QPainterPath box = polyline({{3, 13}, {8, 13}, {9.5, 15.5}, {14.5, 15.5}, {16, 13}, {21, 13}});
             box.addRoundedRect(QRectF(3, 13, 18, 7), 1.5, 1.5);
             d.stroke(box);
         }},
        {"cable.connector",
         [](Pen& d) {
             d.shape(roundedRect(7.5, 8.5, 9, 8.5, 1.8));
             d.line(10, 4, 10, 8.5);
             d.line(14, 4, 14, 8.5);
             d.line(12, 17, 12, 21.5);
         }},
        {"externaldrive",
         [](Pen& d) {
             d.stroke(roundedRect(3, 8, 18, 9, 2.2));
             d.dot(17, 12.5, 1.2);
         }},
        {"battery.100.bolt",
         [](Pen& d) {
             d.stroke(roundedRect(2.5, 7.5, 17, 9, 2.2));
             d.fill(roundedRect(4.5, 9.5, 13, 5, 1));
             d.fill(roundedRect(20, 10.2, 2, 3.6, 0.8));
         }},
        {"thermometer.medium",
         [](Pen& d) {
             QPainterPath tube = roundedRect(9.8, 2.5, 4.4, 13, 2.2).united(circle(12, 17.5, 3.8));
             d.stroke(tube);
             d.line(12, 9, 12, 17.5, 1.6);
             d.dot(12, 17.5, 2);
         }},
        {"fan",
         [](Pen& d) {
             for (int i = 0; i < 3; ++i) {
                 // The painter is turned here rather than the path, so its state is saved and
                 // restored for each blade. Without that the moves and turns would add up and the
                 // blades, and the hub drawn after the loop, would land off the centre.
                 d.p.save();
                 d.p.translate(12, 12);
                 d.p.rotate(i * 120);
                 QPainterPath blade;
                 blade.moveTo(0, 0);
                 blade.cubicTo(-1, -5, 2, -9, 5, -8.5);
                 blade.cubicTo(6, -5, 4, -1.5, 0, 0);
                 d.shape(blade);
                 d.p.restore();
             }
             d.dot(12, 12, 1.6);
         }},
        {"lightbulb",
         [](Pen& d) {
             QPainterPath bulb;
             bulb.moveTo(9.5, 16);
             bulb.cubicTo(9.5, 13, 6, 12, 6, 8.5);
             bulb.cubicTo(6, 5, 8.8, 2.5, 12, 2.5);
             bulb.cubicTo(15.2, 2.5, 18, 5, 18, 8.5);
             bulb.cubicTo(18, 12, 14.5, 13, 14.5, 16);
             bulb.closeSubpath();
             d.shape(bulb);
             d.line(9.5, 19, 14.5, 19);
             d.line(10.5, 21.5, 13.5, 21.5);
         }},
        {"cube",
         [](Pen& d) {
             d.stroke(polyline({{12, 2.5}, {20.5, 7}, {20.5, 17}, {12, 21.5}, {3.5, 17}, {3.5, 7}}, true));
             d.stroke(polyline({{3.5, 7}, {12, 11.5}, {20.5, 7}}));
             d.line(12, 11.5, 12, 21.5);
         }},
        {"rotate.3d",
         [](Pen& d) {
             // a cube turning: its outline and an arc with a head around it
             d.stroke(polyline({{12, 7}, {17, 9.5}, {17, 15}, {12, 17.5}, {7, 15}, {7, 9.5}}, true));
             d.stroke(polyline({{7, 9.5}, {12, 12}, {17, 9.5}}));
             d.line(12, 12, 12, 17.5);
             QPainterPath arc;
             arc.arcMoveTo(QRectF(2.5, 2.5, 19, 19), 200);
             arc.arcTo(QRectF(2.5, 2.5, 19, 19), 200, 120);
             d.stroke(arc);
             d.stroke(arrowHead(arc.currentPosition(), -40, 3.5));
         }},
        {"hand.raised",
         [](Pen& d) {
             QPainterPath hand(QPointF(7, 13));
             hand.lineTo(7, 6.5);
             hand.cubicTo(7, 5, 9.2, 5, 9.2, 6.5);
             hand.lineTo(9.2, 4);
             hand.cubicTo(9.2, 2.5, 11.4, 2.5, 11.4, 4);
             hand.lineTo(11.4, 4.5);
             hand.cubicTo(11.4, 3, 13.6, 3, 13.6, 4.5);
             hand.lineTo(13.6, 6);
             hand.cubicTo(13.6, 4.5, 15.8, 4.5, 15.8, 6);
             hand.lineTo(15.8, 14);
             hand.cubicTo(15.8, 18.5, 14, 21, 11, 21);
             hand.cubicTo(8.5, 21, 7.5, 19.5, 6, 17.5);
             hand.lineTo(3.8, 13.8);
             hand.cubicTo(3, 12.5, 4.8, 11.2, 6, 12.2);
             hand.closeSubpath();
             d.shape(hand);
         }},
        {"door.left.hand.closed",
         [](Pen& d) {
             d.stroke(roundedRect(5, 2.5, 14, 19, 1.5));
             d.line(3, 21.5, 21, 21.5);
             d.line(8, 11, 8, 13.5, 2.2);
         }},
        {"arrow.up.left.and.arrow.down.right",
         [](Pen& d) {
             d.line(4, 4, 10, 10);
             d.stroke(arrowHead(QPointF(4, 4), -135, 4));
             d.line(20, 20, 14, 14);
             d.stroke(arrowHead(QPointF(20, 20), 45, 4));
         }},
        {"shippingbox",
         [](Pen& d) {
             d.stroke(polyline({{3.5, 7.5}, {12, 3.5}, {20.5, 7.5}, {20.5, 17}, {12, 21}, {3.5, 17}}, true));
             d.stroke(polyline({{3.5, 7.5}, {12, 11.5}, {20.5, 7.5}}));
             d.line(12, 11.5, 12, 21);
             d.line(7.8, 5.5, 16.2, 9.5);
         }},
        {"tablecells",
         [](Pen& d) {
             d.stroke(roundedRect(3, 4.5, 18, 15, 2));
             d.line(3, 9.5, 21, 9.5);
             d.line(3, 14.5, 21, 14.5);
             d.line(9, 4.5, 9, 19.5);
             d.line(15, 4.5, 15, 19.5);
         }},
        {"ruler",
         [](Pen& d) {
             d.stroke(roundedRect(2.5, 8, 19, 8, 1.5));
             // Ticks fall at 5.5, 8.75, 12, 15.25 and 18.5, even ones long and odd ones short,
             // which puts a long one in the middle and at both ends.
             for (int i = 0; i < 5; ++i) {
                 const double x = 5.5 + i * 3.25;
                 d.line(x, 8, x, i % 2 == 0 ? 12 : 10.5, 1.4);
             }
         }},
        {"wand.and.stars",
         [](Pen& d) {
             d.line(4, 20, 15, 9, 2.2);
             d.fill(starPath(17.5, 6, 3, 1.1, 4));
             d.fill(starPath(8.5, 5.5, 2.2, 0.8, 4));
             d.fill(starPath(19, 15.5, 2.2, 0.8, 4));
         }},
        {"tv",
         [](Pen& d) {
             d.shape(roundedRect(2.5, 4.5, 19, 13, 2.2));
             d.line(7.5, 20.5, 16.5, 20.5);
         }},
        {"wifi",
         [](Pen& d) {
             // The three boxes share the centre (12, 19.5), where the dot goes; 45 to 135 degrees
             // is the quarter that faces up, and the widest arc tops out at y = 5.5.
             for (double r : {5.0, 9.5, 14.0})
                 d.stroke(arc(QRectF(12 - r, 19.5 - r, 2 * r, 2 * r), 45, 90).path, 2);
             d.dot(12, 19.5, 1.6);
         }},
        {"music.mic",
         [](Pen& d) {
             // a ball head with its grille band, on a handle that narrows towards the hand
             d.shape(circle(15, 9, 5.5));
             if (!d.filled) d.line(10.2, 7.7, 16.3, 13.8, 1.4);
             d.fill(polyline({{10.2, 11.3}, {12.7, 13.8}, {5.1, 20.7}, {3.3, 18.9}}, true));
             d.line(4.2, 19.8, 4.2, 19.81, 1.8);
         }},
        {"speaker.wave.2",
         [](Pen& d) {
             d.shape(
                 polyline({{2.5, 9.5}, {6.5, 9.5}, {11.5, 5}, {11.5, 19}, {6.5, 14.5}, {2.5, 14.5}}, true));
             for (double r : {4.0, 8.0})
                 d.stroke(arc(QRectF(12 - r, 12 - r, 2 * r, 2 * r), -45, 90).path);
         }},
        {"theatermasks",
         [](Pen& d) {
             QTransform front;
             front.translate(2.5, 7);
             QTransform back;
             back.translate(11.5, 2.5);
             // Called after translate, so it acts first: the mask turns about its own top left
             // corner and is then moved.
             back.rotate(12);
             const QPainterPath face = front.map(maskOutline());
             QPainterPath sad = back.map(maskOutline());
             // The face joins the outline in one path so that behind cuts both around the front
             // mask; drawn on its own, an eye or the mouth could show through it.
             sad.addPath(back.map(maskFace(false)));
             d.behind(sad, face);
             d.badge(face, front.map(maskFace(true)));
         }},
        {"building.2",
         [](Pen& d) {
             d.stroke(polyline({{4, 21}, {4, 3.5}, {13, 3.5}, {13, 21}}));
             d.stroke(polyline({{13, 9}, {20, 9}, {20, 21}}));
             d.line(2.5, 21, 21.5, 21);
             for (double y : {7.5, 11.0, 14.5})
                 for (double x : {7.0, 10.0})
                     d.dot(x, y, 1);
             for (double y : {12.5, 16.0})
                 d.dot(16.5, y, 1);
         }},
        // ------------------------------------------------ marks and states
        {"star", [](Pen& d) { d.shape(starPath(12, 12.8, 9.5, 4, 5)); }},
        {"star.square",
         [](Pen& d) { d.badge(roundedRect(3, 3, 18, 18, 4), starPath(12, 12.6, 6, 2.6, 5), 1.5); }},
        {"flag",
         [](Pen& d) {
             d.line(6, 3, 6, 21);
             d.shape(polyline({{6, 4}, {18.5, 4}, {15.5, 8.5}, {18.5, 13}, {6, 13}}, true));
         }},
        {"circle", [](Pen& d) { d.shape(circle(12, 12, 9)); }},
        {"circle.dashed",
         [](Pen& d) {
             d.p.setPen(QPen(d.color, kLine, Qt::CustomDashLine, Qt::FlatCap));
             QPen pen = d.p.pen();
             // Custom dashes count in pen widths: 2.2 * 1.8 = 3.96 units on and 1.6 * 1.8 = 2.88
             // off, with flat caps so that the gaps keep that length. The pen is set on the
             // painter directly, past Pen's helpers, and paintSymbol's restore undoes it.
             pen.setDashPattern({2.2, 1.6});
             d.p.setPen(pen);
             d.p.setBrush(Qt::NoBrush);
             d.p.drawPath(circle(12, 12, 9));
         }},
        {"circle.dotted",
         [](Pen& d) {
             for (int i = 0; i < 12; ++i) {
                 const double a = i * M_PI / 6;
                 d.dot(12 + 9 * std::cos(a), 12 + 9 * std::sin(a), 1.05);
             }
         }},
        {"rectangle.dashed",
         [](Pen& d) {
             QPen pen(d.color, kLine, Qt::CustomDashLine, Qt::FlatCap);
             pen.setDashPattern({2.2, 1.6});
             d.p.setPen(pen);
             d.p.setBrush(Qt::NoBrush);
             d.p.drawRect(QRectF(3, 5, 18, 14));
         }},
        {"checkmark.circle", [](Pen& d) { d.badge(circle(12, 12, 9.5), checkMark()); }},
        {"xmark.circle", [](Pen& d) { d.badge(circle(12, 12, 9.5), cross(12, 3.5)); }},
        {"info.circle",
         [](Pen& d) {
             QPainterPath marks(QPointF(12, 11));
             marks.lineTo(12, 16.5);
             marks.moveTo(12, 7.6);
             marks.lineTo(12, 7.61);
             d.badge(circle(12, 12, 9.5), marks, 2);
         }},
        {"questionmark.circle",
         [](Pen& d) {
             QPainterPath marks;
             marks.moveTo(9.3, 9.5);
             marks.cubicTo(9.3, 6, 14.8, 6, 14.8, 9.3);
             marks.cubicTo(14.8, 11.5, 12, 11.6, 12, 13.8);
             marks.moveTo(12, 16.8);
             marks.lineTo(12, 16.81);
             d.badge(circle(12, 12, 9.5), marks, 2);
         }},
        {"exclamationmark.triangle",
         [](Pen& d) {
             QPainterPath tri = polyline({{12, 3}, {21.5, 20}, {2.5, 20}}, true);
             d.badge(tri, exclamation(9.5, 13.8, 16.8), 2);
         }},
        {"xmark.octagon",
         [](Pen& d) {
             QPainterPath oct;
             for (int i = 0; i < 8; ++i) {
                 // Starting at half a step, 22.5 degrees, gives the octagon flat sides at the top,
                 // bottom, left and right instead of corners; those sides lie 9.8 * cos 22.5 =
                 // 9.05 from the centre.
                 const double a = M_PI / 8 + i * M_PI / 4;
                 const QPointF pt(12 + 9.8 * std::cos(a), 12 + 9.8 * std::sin(a));
                 if (i == 0)
                     oct.moveTo(pt);
                 else
                     oct.lineTo(pt);
             }
             oct.closeSubpath();
             d.badge(oct, cross(12, 3.3));
         }},
        {"checkmark.seal", [](Pen& d) { d.badge(starPath(12, 12, 10, 8.4, 12), checkMark(0.9)); }},
        {"checkmark.shield", [](Pen& d) { d.badge(shield(), checkMark(0.85, QPointF(12, 11.5))); }},
        {"exclamationmark.shield", [](Pen& d) { d.badge(shield(), exclamation(7, 12.2, 15.5), 2); }},
        // ------------------------------------------------ synoptic toolbar and zone order
        {"align.horizontal.center",
         [](Pen& d) {
             d.line(12, 2.5, 12, 21.5);
             d.shape(roundedRect(5, 5.5, 14, 4.5, 1.2));
             d.shape(roundedRect(7.5, 14, 9, 4.5, 1.2));
         }},
        {"circle.grid.3x3",
         [](Pen& d) {
             for (double y : {5.0, 12.0, 19.0})
                 for (double x : {5.0, 12.0, 19.0})
                     d.dot(x, y, 2.2);
         }},
        {"list.bullet.rectangle",
         [](Pen& d) {
             d.stroke(roundedRect(2.5, 4, 19, 16, 2.5));
             for (double y : {9.0, 12.5, 16.0}) {
                 d.dot(7, y, 1.1);
                 d.line(10, y, 17.5, y, 1.5);
             }
         }},
        {"plus.rectangle.on.rectangle",
         [](Pen& d) {
             d.stroke(polyline({{6.5, 5.5}, {6.5, 3}, {21, 3}, {21, 15}, {18.5, 15}}));
             d.shape(roundedRect(3, 7, 15, 13.5, 2));
             // The plus would merge with the solid front, so the filled form drops it rather than
             // cutting it out as badge does.
             if (!d.filled) {
                 d.line(10.5, 10.5, 10.5, 17);
                 d.line(7.25, 13.75, 13.75, 13.75);
             }
         }},
        {"square.3.layers.3d.top.filled",
         [](Pen& d) {
             d.fill(polyline({{12, 3}, {21, 7.5}, {12, 12}, {3, 7.5}}, true));
             d.stroke(polyline({{3, 12}, {12, 16.5}, {21, 12}}));
             d.stroke(polyline({{3, 16.5}, {12, 21}, {21, 16.5}}));
         }},
        {"square.3.layers.3d.bottom.filled",
         [](Pen& d) {
             d.stroke(polyline({{12, 3}, {21, 7.5}, {12, 12}, {3, 7.5}}, true));
             d.stroke(polyline({{3, 12}, {12, 16.5}, {21, 12}}));
             d.fill(polyline({{3, 16.5}, {12, 21}, {21, 16.5}, {12, 12.5}}, true));
         }},
    };
    return table;
}

// The drawer for a name and whether it is the filled form.
std::pair<const Drawer*, bool> lookup(const QString& name) {
    // The whole name is tried first, so an entry wins over the reading as a filled form, and names
    // like square.3.layers.3d.top.filled are found here; they do not end in .fill. The pointer
    // stays valid because the table lives as long as the program and is not changed.
    const auto& table = drawers();
    if (auto it = table.constFind(name); it != table.constEnd()) return {&*it, false};
    if (name.endsWith(QLatin1String(".fill"))) {
        // 5 is the length of .fill: folder.fill looks up folder and returns true with it. A suffix
        // on an unknown name falls through to the null result.
        if (auto it = table.constFind(name.chopped(5)); it != table.constEnd()) return {&*it, true};
    }
    return {nullptr, false};
}

// An icon drawn at each size it is asked for, in one colour (faded when disabled).
class DrawnEngine : public QIconEngine {
public:
    DrawnEngine(QString name, QColor color, IconDrawing draw)
        : m_name(std::move(name)), m_color(std::move(color)), m_draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // On screen the picture is drawn once per size and colour and then copied; on a page
        // (PDF, printer) it stays a drawing.
        const int type = painter->device() ? painter->device()->devType() : QInternal::UnknownDevice;
        // A painter without a device counts as unknown and takes the direct path as well, so the
        // code after this block can rely on a device. The mode's colour is applied here since
        // pixmap, which does it for the screen, is not involved.
        if (type != QInternal::Widget && type != QInternal::Pixmap && type != QInternal::Image) {
            m_draw(*painter, rect, colour(mode));
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        // The picture is made in device pixels: a 16 x 16 rect at ratio 2 asks for 32 x 32. The
        // ratio is then set on this copy, so that it fills the rect at full sharpness; the cached
        // pixmap keeps a ratio of 1.
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // QPainter cannot work on an image without pixels, so an empty size ends here with a null
        // pixmap.
        if (size.isEmpty()) return QPixmap();
        // The name, colour with alpha, pixel size and mode make up the key, the drawing does not:
        // two drawings given the same name and colour would share one picture, so a name has to
        // stand for one drawing. The state is left out because it does not affect the picture.
        const QString key = QStringLiteral("zr.symbol/") + m_name + QLatin1Char('/') +
                            m_color.name(QColor::HexArgb) + QLatin1Char('/') + QString::number(size.width()) +
                            QLatin1Char('x') + QString::number(size.height()) + QLatin1Char('/') +
                            QString::number(int(mode));
        QPixmap cached;
        if (QPixmapCache::find(key, &cached)) return cached;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it must be cleared before a picture with
        // see-through parts is painted on it.
        image.fill(Qt::transparent);
        QPainter p(&image);
        m_draw(p, QRect(QPoint(0, 0), size), colour(mode));
        p.end();
        cached = QPixmap::fromImage(image);
        QPixmapCache::insert(key, cached);
        return cached;
    }

    QIconEngine* clone() const override { return new DrawnEngine(m_name, m_color, m_draw); }
    QString key() const override { return QStringLiteral("zr.symbol"); }
    QString iconName() override { return m_name; }

private:
    QColor colour(QIcon::Mode mode) const {
        QColor c = m_color;
        // Scales the colour's own alpha instead of setting one: opaque goes to 0.4, a
        // half-transparent colour to 0.2. Active and selected look like normal.
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4f);
        return c;
    }

    QString m_name;
    QColor m_color;
    // Called whenever a picture is needed, which can be long after the icon was made, so what it
    // captures must stay valid as long as the engine or one of its clones does.
    IconDrawing m_draw;
};

} // namespace

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color) {
    // The box is the largest square that fits, centred in the rect. For a rect of 48 x 24 at the
    // origin, side is 24, the painter moves to (12, 0) and scales by 1; at side 16 the factor is
    // 2/3. Moving has to come before scaling, or the offset would be scaled too.
    const double side = std::min(rect.width(), rect.height());
    // Returns before save, so an empty or inverted rect leaves the painter untouched and no scale
    // of zero is set.
    if (side <= 0) return;
    // The matching restore gives the caller back its transform, render hint, pen and brush, all of
    // which are changed from here on.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / kBox, side / kBox);
    Pen pen{painter, color, false};
    const auto [drawer, filled] = lookup(name);
    if (drawer) {
        pen.filled = filled;
        (*drawer)(pen);
    } else {
        // An unknown name gives a small dot in the middle, so a missing symbol can be seen instead
        // of leaving a blank; hasSymbol tells the two cases apart.
        pen.dot(12, 12, 3.5);
    }
    painter.restore();
}

QIcon symbolIcon(const QString& name, const QColor& color) {
    // The name is captured by value because the drawing runs later, when the reference may be
    // gone. The colour comes in as a parameter, already faded by the engine for a disabled icon,
    // so the one given to symbolIcon must not be used inside.
    return drawnIcon(name, color, [name](QPainter& p, const QRectF& rect, const QColor& c) {
        paintSymbol(p, rect, name, c);
    });
}

QIcon drawnIcon(const QString& name, const QColor& color, IconDrawing draw) {
    // QIcon takes ownership of the engine. The name is part of the cache key, so give each
    // different drawing a name of its own, also apart from the symbol names, whose icons pass
    // through here too.
    return QIcon(new DrawnEngine(name, color, std::move(draw)));
}

bool hasSymbol(const QString& name) {
    // Also true for the .fill form of an entry, whether or not its drawer makes a difference
    // between the two.
    return lookup(name).first != nullptr;
}

QStringList symbolNames() {
    // The hash has no fixed order, so the keys are sorted to give the same list at each run. The
    // .fill forms, which hasSymbol accepts, are not listed.
    QStringList names = drawers().keys();
    names.sort();
    return names;
}

QImage appIconImage() {
    // Read from the program's Qt resources on each call; if it cannot be loaded the result is a
    // null image.
    return QImage(QStringLiteral(":/icons/zelvar-rack-512.png"));
}

} // namespace zr
