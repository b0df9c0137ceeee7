/*
 * Renders a rack's elevations side by side, with title, company, captions and summary, as a PNG
 * offered for saving. The size is first measured in points on a tiny probe image, then a scale
 * within the pixel limits is chosen, and the same layout is painted through that scale. Measuring
 * and painting each walk the layout on their own, so their fonts, gaps and order have to stay in
 * step. The list called rear holds one entry per face, in drawing order: true for the back, false
 * for the front.
 */
#include "export/rackimage.h"
#include "app/pngfile.h"

#include "app/drawstyle.h"
#include "app/settings.h"
#include "elevation/rackdrawing.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "model/numbers.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zr::Export {

namespace {

constexpr double kUnitPoints = 40.526315789473685;
constexpr double kInset = 30;
// Beyond the 8000-pixel width, the picture is kept within these bounds (a file may declare a
// rack of a thousand units): no side above 16384 pixels and no more than 48 million pixels.
constexpr double kMaxSide = 16384;
constexpr double kMaxPixels = 48e6;

// Each bay is 440 wide with 18 between neighbours, plus 68 for the whole face: two bays give 880 +
// 68 + 18 = 966. A negative bay count is taken as 0, which leaves 68.
double faceWidth(const Rack& rack) {
    const double bays = std::max(rack.bays, 0);
    return bays * 440 + 68 + std::max(bays - 1, 0.0) * 18;
}
// A rack of 12 units is 12 × 40.526 + 68, about 554.3 points high.
double faceHeight(const Rack& rack) { return std::max(rack.units, 0) * kUnitPoints + 68; }

QFont fontOf(const QPaintDevice* device, double size, QFont::Weight weight) {
    return DrawStyle::font(size, weight, device);
}


// The measures of the texts, on a device of 72 dpi like the pictures'.
struct Metrics {
    // A company height of 0 means that no company is set; rackImageSize then leaves out both the
    // line and its gap.
    double title, company, caption, summary;
    double widest;
};

Metrics measure(const Rack& rack, const QList<bool>& rear, const QPaintDevice* device) {
    const QString company = AppSettings::shared().company();
    const QFontMetricsF title(fontOf(device, 30, QFont::Bold), device);
    const QFontMetricsF comp(fontOf(device, 14, QFont::DemiBold), device);
    const QFontMetricsF caption(fontOf(device, 16, QFont::DemiBold), device);
    const QFontMetricsF summary(fontOf(device, 13, QFont::Normal), device);
    Metrics m{title.height(), company.isEmpty() ? 0 : comp.height(), caption.height(), summary.height(), 0};
    const double faces = rear.size() * faceWidth(rack) + std::max<qsizetype>(rear.size() - 1, 0) * 30;
    // The widest element sets the picture's width, so a long rack name widens the picture instead
    // of being cut. Captions are not measured, as each is drawn within its face's width.
    m.widest = std::max({title.horizontalAdvance(rack.name), company.isEmpty() ? 0 : comp.horizontalAdvance(company),
                         faces, summary.horizontalAdvance(rackImageSummary(rack))});
    return m;
}

QImage measuringImage() {
    // One pixel is enough because only the resolution matters to the font metrics: 2835 dots per
    // metre is 72 dpi.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

} // namespace

QString rackImageSummary(const Rack& rack) {
    double weight = 0;
    double watts = 0;
    // Watts are added up as fractions and converted once at the end, so the conversion's loss does
    // not build up from device to device.
    for (const Device& d : rack.devices) {
        weight += d.spec.weightKG;
        watts += d.spec.powerW;
    }
    return QString::number(rack.devices.size()) + QStringLiteral(" appareils · ") + fr(weight) + QStringLiteral(" kg · ") +
           QString::number(truncatedInteger(watts)) + QStringLiteral(" W");
}

QSizeF rackImageSize(const Rack& rack, const QList<bool>& rear) {
    const QImage probe = measuringImage();
    const Metrics m = measure(rack, rear, &probe);
    const double titleBlock = m.title + (m.company > 0 ? 2 + m.company : 0);
    // This sum mirrors the steps of y in paintRackImage: 2 before the company, 14 after the title
    // block, 8 under the caption and 14 above the summary. A gap changed in one place must change
    // in the other, or the content no longer fits the picture.
    const double height = kInset + titleBlock + 14 + m.caption + 8 + faceHeight(rack) + 14 + m.summary + kInset;
    return QSizeF(std::ceil(2 * kInset + m.widest), std::ceil(height));
}

void paintRackImage(QPainter& painter, const Rack& rack, const QList<bool>& rear, bool light) {
    const QSizeF size = rackImageSize(rack, rear);
    DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), light ? ColorScheme::light : ColorScheme::dark);
    // Set again after the settings are read, so the scheme follows the light argument; the
    // secondary colour below is taken from the style afterwards.
    style.scheme = light ? ColorScheme::light : ColorScheme::dark;
    const QColor text = light ? QColor(Qt::black) : QColor(Qt::white);
    const QColor secondary = style.secondaryText();

    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), size), light ? QColor(Qt::white) : DrawStyle::dark().background());
    const QPaintDevice* device = painter.device();
    const auto drawText = [&](double y, const QString& value, double points, QFont::Weight weight, const QColor& colour) {
        const QFont font = fontOf(device, points, weight);
        painter.setFont(font);
        painter.setPen(colour);
        const QFontMetricsF metrics(font, device);
        // The extra unit of width gives slack to a text that exactly fills the measured width.
        // Single-line mode treats a line break in a name as a space, so the height stays the one
        // measured.
        painter.drawText(QRectF(kInset, y, size.width() - 2 * kInset + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
        return metrics.height();
    };
    double y = kInset;
    y += drawText(y, rack.name, 30, QFont::Bold, text);
    const QString company = AppSettings::shared().company();
    if (!company.isEmpty()) y += 2 + drawText(y, company, 14, QFont::DemiBold, secondary);
    y += 14;

    const double faceW = faceWidth(rack);
    double x = kInset;
    double captionHeight = 0;
    for (const bool isRear : rear) {
        const QFont font = fontOf(device, 16, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(secondary);
        const QFontMetricsF metrics(font, device);
        captionHeight = metrics.height();
        painter.drawText(QRectF(x, y, faceW, captionHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         isRear ? QStringLiteral("Arrière") : QStringLiteral("Avant"));
        RackDrawing drawing;
        drawing.rack = rack;
        drawing.rearView = isRear;
        // The shift and the clip belong to one face: the clip keeps its drawing off its neighbour,
        // and the restore brings x and y back to picture coordinates for the next caption.
        painter.save();
        painter.translate(x, y + captionHeight + 8);
        painter.setClipRect(QRectF(0, 0, faceW, faceHeight(rack)));
        Elevation::paint(painter, drawing, style);
        painter.restore();
        x += faceW + 30;
    }
    y += captionHeight + 8 + faceHeight(rack) + 14;
    drawText(y, rackImageSummary(rack), 13, QFont::Normal, secondary);
    painter.restore();
}

double rackImageScale(const Rack& rack, int faces) {
    // The 90 covers both insets and the gap between two faces. Two faces of one bay make 2 × 508 +
    // 90 = 1106, where 8000 / 1106 is about 7.2 and the cap of 3 applies; with six bays each the
    // width is 5686 and the scale about 1.41.
    const double x = faceWidth(rack) * faces + 90;
    if (x <= 1) return 3;
    return std::min(8000 / x, 3.0);
}

QString rackImageFileName(const Rack& rack, const QList<bool>& rear) {
    QString which;
    if (rear.size() >= 2) which = QStringLiteral("avant et arrière");
    else if (!rear.isEmpty() && rear.front()) which = QStringLiteral("arrière");
    else which = QStringLiteral("avant");
    // The extension is added after the stem is cleaned, so it is kept as written.
    return FileChooser::safeFileStem(rack.name + QStringLiteral(" — ") + which) + QStringLiteral(".png");
}

QByteArray imageData(const Rack& rack, const QList<bool>& rear) {
    if (rear.isEmpty()) return {};
    const QSizeF size = rackImageSize(rack, rear);
    double scale = rackImageScale(rack, static_cast<int>(rear.size()));
    // The scale so far knows only the width of the faces; these limits use the full measured size,
    // with a long title or a tall rack. One bay of 1000 units with both faces is about 40,800
    // points high, so the side limit brings the scale down to about 0.4.
    scale = std::min({scale, kMaxSide / size.width(), kMaxSide / size.height(),
                      std::sqrt(kMaxPixels / (size.width() * size.height()))});
    if (!std::isfinite(scale) || scale <= 0) return {};
    // Sides are rounded up and kept to at least 1, so a strong reduction cannot give an empty
    // picture.
    const QSize pixels(std::max(1, static_cast<int>(truncatedInteger(std::ceil(size.width() * scale)))),
                       std::max(1, static_cast<int>(truncatedInteger(std::ceil(size.height() * scale)))));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return {};
    // One point is one unit of the painter: the picture's resolution is 72 dpi times the scale.
    const int dpm = static_cast<int>(roundedInteger(2834.645669 * scale));
    // Scale 3 gives 8504 dots per metre, or 216 dpi, so the physical size stays the same whatever
    // the scale.
    picture.setDotsPerMeterX(dpm);
    picture.setDotsPerMeterY(dpm);
    picture.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished with the picture before
        // the encoding starts.
        QPainter painter(&picture);
        if (!painter.isActive()) return {};
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        paintRackImage(painter, rack, rear, AppSettings::shared().lightExports());
    }
    QByteArray bytes = encodePng(picture);
    if (bytes.isEmpty()) return {};
    return bytes;
}

void image(const Rack& rack, const QList<bool>& rear, QWidget* parent) {
    const SaveRequest request{rackImageFileName(rack, rear), QStringLiteral("Images PNG (*.png)"),
                              QStringLiteral("png")};
    // The rendering is passed as a callback, so it runs only when saveExport calls it. It refers
    // to rack and rear, which must still exist at that moment.
    saveExport(parent, request, [&] { return imageData(rack, rear); }, QStringLiteral("L'image n'a pas pu être créée."));
}

} // namespace zr::Export
