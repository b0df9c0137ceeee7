/*
 * Turns a rack into a landscape page: two lines of project details, name, summary and two pictures
 * side by side. The snapshots come first, and a painting callback reaches the adder only once both
 * exist. Painting then runs down the page with a running y: each text line returns where it ended,
 * and the pictures share the height left over.
 */
#include "export/rack3dpage.h"

#include "export/pdfpages.h"
#include "export/snapshot3d.h"
#include "model/numbers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace zr {

namespace {

constexpr double kInset = 36;
constexpr double kSpacing = 14;

QColor secondary() {
    return QColor(60, 60, 67, 153); // the light scheme's secondary text
}

// One line of text at y (its top); returns the y below it.
double line(QPainter& p, double x, double y, double width, const QString& text, double points,
            QFont::Weight weight, const QColor& colour) {
    const QFont font = pageFont(p, points, weight);
    p.setFont(font);
    p.setPen(colour);
    const QFontMetricsF metrics(font, p.device());
    // Long text is cut with an ellipsis rather than wrapped, so the returned y depends on the font
    // alone and never on the text's length.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    p.drawText(QRectF(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignTop, shown);
    return y + metrics.height();
}

// The picture fitted in the box's top (aspect kept, corners rounded 8), its caption centred below.
void picture(QPainter& p, const QRectF& box, const QImage& image, const QString& caption) {
    const QFont font = pageFont(p, 11);
    const QFontMetricsF metrics(font, p.device());
    const double captionH = metrics.height();
    // The caption's height and the gap of 6 come off first. The floor of 1 keeps a usable height
    // to scale into when the text above has used up the page.
    const double availH = std::max(1.0, box.height() - captionH - 6);
    // An empty image has no aspect ratio to keep, so it takes the shape of the space itself.
    QSizeF size = image.size().isEmpty() ? QSizeF(box.width(), availH) : QSizeF(image.size());
    size.scale(QSizeF(box.width(), availH), Qt::KeepAspectRatio);
    const QRectF target(box.left() + (box.width() - size.width()) / 2, box.top(), size.width(), size.height());
    // The rounded clip must be undone before the caption is drawn, since the caption lies outside
    // it and would vanish.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, 8, 8);
    p.setClipPath(clip);
    p.setBrush(Qt::NoBrush); // the PDF writer would fade the picture by a brush's alpha
    p.drawImage(target, image);
    p.restore();
    p.setFont(font);
    p.setPen(secondary());
    p.drawText(QRectF(box.left(), target.bottom() + 6, box.width(), captionH), Qt::AlignHCenter | Qt::AlignTop,
               caption);
}

} // namespace

bool addRack3DPage(PageAdder& adder, const Rack& rack) {
    const std::optional<QImage> open = Export3D::snapshot(rack, false, false, QSize(1400, 1000));
    if (!open) return false;
    const std::optional<QImage> closed = Export3D::snapshot(rack, true, false, QSize(1400, 1000));
    if (!closed) return false;
    // The callback refers to the rack and to both local pictures, so it is valid only until this
    // function returns.
    adder.add([&](QPainter& p, const QSizeF& page) { paintRack3DPage(p, page, rack, *open, *closed); },
              pageA4Landscape());
    return true;
}

QString rack3DSummary(const Rack& rack) {
    const qint64 watts = truncatedInteger(rack.totalPower());
    return QString::number(rack.bays) + QStringLiteral(" baie") + (rack.bays >= 2 ? QStringLiteral("s") : QString()) +
           QStringLiteral(" · ") + QString::number(rack.units) + QStringLiteral(" U · ") +
           QString::number(rack.devices.size()) + QStringLiteral(" appareils · ") + QString::number(watts) +
           QStringLiteral(" W");
}

void paintRack3DPage(QPainter& p, const QSizeF& page, const Rack& rack, const QImage& open, const QImage& closed) {
    p.save();
    const double x = kInset, width = page.width() - 2 * kInset;
    double y = kInset;
    const std::optional<ProjectInfo>& info = Export::info();
    if (info && !info->isEmpty()) {
        // y moves only when a line is drawn, so a missing detail leaves no blank band.
        if (!info->event.isEmpty()) y = line(p, x, y, width, info->event, 15, QFont::DemiBold, secondary()) + kSpacing;
        QStringList parts;
        for (const QString& s : {info->date, info->venue, info->contact})
            if (!s.isEmpty()) parts << s;
        const QString joined = parts.join(QStringLiteral("  ·  "));
        if (!joined.isEmpty()) y = line(p, x, y, width, joined, 11, QFont::Normal, secondary()) + kSpacing;
    }
    y = line(p, x, y, width, rack.name, 26, QFont::Bold, Qt::black) + kSpacing;
    y = line(p, x, y, width, rack3DSummary(rack), 13, QFont::Normal, secondary()) + kSpacing;
    // On a page 842 wide, the text width is 770 and each box 378; the second starts at 428 and
    // ends at 806, the right margin.
    const double boxW = (width - kSpacing) / 2;
    const double boxH = page.height() - kInset - y;
    picture(p, QRectF(x, y, boxW, boxH), open, QStringLiteral("Caisse ouverte"));
    picture(p, QRectF(x + boxW + kSpacing, y, boxW, boxH), closed, QStringLiteral("Caisse fermée"));
    p.restore();
    // Painted after the restore, so the logos start from the painter state the caller passed in.
    paintPageLogos(p, page, false);
}

} // namespace zr
