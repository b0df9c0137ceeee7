// Draws the program's pictures: the application icon (SVG and PNG sizes) and the built-in provider
// logo. One description of shapes feeds both the SVG text and the QPainter rendering, so the two
// never drift apart.
//
//   zelvar-icon <resources folder>
//
// writes icons/zelvar-rack.svg, icons/zelvar-rack-<size>.png and images/default_company_logo.png.

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace {

// Draws the program's icon and logo and writes them under a resources folder given on the command
// line. The icon is first built as a list of shapes in a 512-unit box; the SVG writer and the
// painter each walk such a list in order, so a later shape covers an earlier one. The PNG sizes
// scale that box, the smallest from a simpler list, while the logo is painted directly. A picture
// that fails leaves the others to be written and turns the exit code to 1.
struct Shape {
    enum Kind { roundedRect, circle } kind = roundedRect;
    QRectF rect;        // in the 512-unit box
    double radius = 0;  // corner radius (rounded rectangles)
    QColor top, bottom; // a vertical gradient; equal colours give a flat fill
    QColor stroke = Qt::transparent;
    double strokeWidth = 0;
};

// The flight case seen from the front: an aluminium case with dark corner caps, its open rack and
// the devices mounted in it. Small sizes get fewer, bolder parts so that the shape still reads.
QList<Shape> iconShapes(bool small) {
    QList<Shape> s;
    const QColor tileTop("#24344D"), tileBottom("#0E1522");
    s.append({Shape::roundedRect, QRectF(16, 16, 480, 480), 104, tileTop, tileBottom, QColor("#3A4D6B"), 6});
    // case shell and its corner caps
    const QRectF shell = small ? QRectF(72, 92, 368, 328) : QRectF(92, 112, 328, 288);
    s.append({Shape::roundedRect, shell, small ? 34.0 : 26.0, QColor("#E3E8EF"), QColor("#9DA8B7")});
    // The caps are 58 units square, and the opening added later is painted over their inner
    // corners: the top left cap reaches (150, 170) while the opening starts at (126, 146).
    if (!small) {
        const double c = 58;
        for (QPointF p :
             {shell.topLeft(), QPointF(shell.right() - c, shell.top()),
              QPointF(shell.left(), shell.bottom() - c), QPointF(shell.right() - c, shell.bottom() - c)})
            s.append({Shape::roundedRect, QRectF(p, QSizeF(c, c)), 18, QColor("#6E7A8C"), QColor("#4D5868")});
    }
    // the recessed handle on top
    if (!small)
        s.append({Shape::roundedRect, QRectF(shell.center().x() - 52, shell.top() + 11, 104, 13), 6.5,
                  QColor("#4D5868"), QColor("#6E7A8C")});
    // the rack opening
    const double inset = small ? 40 : 34;
    const QRectF hole = shell.adjusted(inset, inset, -inset, -inset);
    s.append({Shape::roundedRect, hole, small ? 14.0 : 10.0, QColor("#070B12"), QColor("#070B12")});
    // the devices
    const QList<QColor> leds = {QColor("#1F94FF"), QColor("#33D17A"), QColor("#FF9E2E")};
    const int count = small ? 2 : 3;
    const double gap = small ? 22 : 12;
    const double pad = small ? 20 : 14;
    // The height left after two pads and the gaps is shared equally. The full icon's opening is
    // 220 high, so h = (220 - 28 - 24) / 3 = 56 and the units start at 160, 228 and 296; the small
    // one gives (248 - 40 - 22) / 2 = 93.
    const double h = (hole.height() - 2 * pad - (count - 1) * gap) / count;
    for (int i = 0; i < count; ++i) {
        const QRectF unit(hole.left() + pad, hole.top() + pad + i * (h + gap), hole.width() - 2 * pad, h);
        s.append({Shape::roundedRect, unit, small ? 10.0 : 8.0, small ? QColor("#51617C") : QColor("#3A475C"),
                  small ? QColor("#3C4A61") : QColor("#2A3445")});
        // Positions inside a unit follow h, so they move with its height. With h = 56 and a unit
        // from 140 to 372, the light spans 159.6 to 182 and the slot 207.2 to 349.6, clear of each
        // other.
        const double r = small ? h * 0.24 : h * 0.2;
        const QPointF led(unit.left() + h * 0.55, unit.center().y());
        s.append({Shape::circle, QRectF(led - QPointF(r, r), QSizeF(2 * r, 2 * r)), 0, leds[i], leds[i]});
        if (!small) {
            const QRectF slot(unit.left() + h * 1.2, unit.center().y() - 5, unit.width() - h * 1.6, 10);
            s.append({Shape::roundedRect, slot, 5, QColor("#56647C"), QColor("#56647C")});
        }
    }
    return s;
}

void paintShapes(QPainter& p, const QList<Shape>& shapes) {
    p.setRenderHint(QPainter::Antialiasing);
    for (const Shape& s : shapes) {
        QLinearGradient g(s.rect.topLeft(), s.rect.bottomLeft());
        g.setColorAt(0, s.top);
        g.setColorAt(1, s.bottom);
        p.setBrush(g);
        p.setPen(s.strokeWidth > 0 ? QPen(s.stroke, s.strokeWidth) : Qt::NoPen);
        // A pen is centred on the outline, so the shape is drawn in by half the stroke to keep its
        // outer edge on the rectangle: the tile, 16 to 496 with a stroke of 6, is drawn from 19 to
        // 493.
        const QRectF r = s.strokeWidth > 0 ? s.rect.adjusted(s.strokeWidth / 2, s.strokeWidth / 2,
                                                             -s.strokeWidth / 2, -s.strokeWidth / 2)
                                           : s.rect;
        if (s.kind == Shape::circle)
            p.drawEllipse(r);
        else
            p.drawRoundedRect(r, s.radius, s.radius);
    }
}

QString svgColor(const QColor& c) {
    return c.name(QColor::HexRgb).toUpper();
}

QString svgText(const QList<Shape>& shapes) {
    QString out;
    QTextStream t(&out);
    t << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
      << "  <title>Zelvar - Rack</title>\n  <defs>\n";
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        // Flat shapes get no gradient, but the index still advances so that ids match list
        // positions in the second loop. In the full icon the opening is shape 7: g7 is not
        // defined, and its fill is written as a plain colour.
        if (s.top == s.bottom) continue;
        t << "    <linearGradient id=\"g" << i << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
          << "<stop offset=\"0\" stop-color=\"" << svgColor(s.top) << "\"/>"
          << "<stop offset=\"1\" stop-color=\"" << svgColor(s.bottom) << "\"/></linearGradient>\n";
    }
    t << "  </defs>\n";
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        const QString fill = s.top == s.bottom ? svgColor(s.top) : QStringLiteral("url(#g%1)").arg(i);
        QString stroke;
        QRectF r = s.rect;
        if (s.strokeWidth > 0) {
            stroke = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                         .arg(svgColor(s.stroke))
                         .arg(s.strokeWidth);
            // SVG strokes are centred on the outline too, hence the same inset as in the painter.
            r.adjust(s.strokeWidth / 2, s.strokeWidth / 2, -s.strokeWidth / 2, -s.strokeWidth / 2);
        }
        if (s.kind == Shape::circle)
            t << "  <circle cx=\"" << r.center().x() << "\" cy=\"" << r.center().y() << "\" r=\""
              << r.width() / 2 << "\" fill=\"" << fill << "\"" << stroke << "/>\n";
        else
            t << "  <rect x=\"" << r.x() << "\" y=\"" << r.y() << "\" width=\"" << r.width() << "\" height=\""
              << r.height() << "\" rx=\"" << s.radius << "\" fill=\"" << fill << "\"" << stroke << "/>\n";
    }
    t << "</svg>\n";
    return out;
}

QImage iconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(size / 512.0, size / 512.0);
    // Sizes 16 and 32 take the simpler list. At 16 the scale is 1/32, so its light of radius 22.32
    // is about 1.4 pixels across, where the full icon's would be 0.7.
    paintShapes(p, iconShapes(size <= 32));
    return image;
}

// The provider logo shipped with the program: a blue mark and the name in white, so that its
// variant for light backgrounds turns the name black and keeps the mark.
QImage companyLogo() {
    QImage image(720, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF mark(12, 20, 160, 160);
    QLinearGradient g(mark.topLeft(), mark.bottomLeft());
    g.setColorAt(0, QColor("#46A8FF"));
    g.setColorAt(1, QColor("#1F7BE0"));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(mark, 34, 34);
    p.setBrush(QColor("#0B2A52"));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(mark.left() + 32, mark.top() + 34 + i * 34, mark.width() - 64, 22), 6, 6);
    p.setBrush(QColor("#7CFFB5"));
    // Each light sits on the middle line of its bar: the first bar runs from 54 to 76 and its
    // light is centred at 65.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(mark.left() + 46, mark.top() + 45 + i * 34), 5, 5);
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(84);
    name.setWeight(QFont::Black);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRectF(200, 14, 520, 110), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("ZELVAR"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(40);
    sub.setWeight(QFont::DemiBold);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 12);
    p.setFont(sub);
    p.setPen(QColor(210, 214, 220));
    p.drawText(QRectF(204, 124, 520, 60), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("VIDÉO · RACK"));
    return image;
}

bool saveBytes(const QByteArray& bytes, const QString& path) {
    QSaveFile file(path);
    // The data goes to a temporary file that replaces the target only on commit, so a failed or
    // short write leaves an earlier picture as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    std::fprintf(stderr, "écriture impossible : %s\n", qPrintable(path));
    return false;
}

bool save(const QImage& image, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded in memory first, so a failed encoding does not touch the file; that
    // case returns false without a message.
    return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") && saveBytes(png, path);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin when constructed.
    // The tool then needs no display, yet has the fonts the logo uses.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the constructor, which takes the arguments Qt recognises out of argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage : zelvar-icon <dossier resources>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("icons"));
    root.mkpath(QStringLiteral("images"));
    bool ok = true;
    ok = saveBytes(svgText(iconShapes(false)).toUtf8(),
                   root.filePath(QStringLiteral("icons/zelvar-rack.svg")));
    // The call stands before the && so that each size is tried even after a failure, while one
    // failure is enough to keep the result false.
    for (int size : {16, 32, 48, 64, 128, 256, 512})
        ok = save(iconImage(size), root.filePath(QStringLiteral("icons/zelvar-rack-%1.png").arg(size))) && ok;
    ok = save(companyLogo(), root.filePath(QStringLiteral("images/default_company_logo.png"))) && ok;
    return ok ? 0 : 1;
}
