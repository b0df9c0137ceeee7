#include "export/synoptiqueexport.h"

#include "export/exportsave.h"

#include "app/filewrite.h"
#include "app/settings.h"
#include "cabling/linkdiagram.h"
#include "cabling/synoptiquelegend.h"
#include "export/filechooser.h"
#include "export/pdfpages.h"

#include "model/numbers.h"

#include <QBuffer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace zr {

namespace {

constexpr double kGap = 12;

double margin(bool fit) {
    return fit ? 20 : 30;
}

double titleSize(bool fit) {
    return fit ? 20 : 30;
}

QString titleOf(const Rack& rack) {
    return rack.name + QStringLiteral(" — Synoptique");
}

// The title as set: on a page (fitted), in the room the logos leave, shrunk or on two lines; in the
// picture, on one line as wide as it is.
PageTitle setTitle(const SynoptiqueImage& image, const QPaintDevice* device) {
    const bool fitted = image.fit.has_value();
    double room = std::numeric_limits<double>::max();
    if (fitted) {
        const double m = margin(true);
        const double pageWidth = image.fit->width() + 2 * m;
        room = std::max(1.0, pageLogosLeft(pageWidth, !AppSettings::shared().lightExports()) - 12 - m);
    }
    return PageTitle::fit(titleOf(image.rack), DrawStyle::font(titleSize(fitted), QFont::Bold, device), room,
                          DrawStyle::font(12, QFont::Bold, device).pointSizeF(), device);
}

} // namespace

QList<SynoptiqueFormat> SynoptiqueFormat::all() {
    return {SynoptiqueFormat{automatic}, SynoptiqueFormat{a4}, SynoptiqueFormat{a3}};
}

std::optional<SynoptiqueFormat> SynoptiqueFormat::fromRaw(QStringView raw) {
    for (const SynoptiqueFormat& f : all())
        if (raw == f.raw()) return f;
    return std::nullopt;
}

QString SynoptiqueFormat::raw() const {
    switch (kind) {
    case automatic:
        return QStringLiteral("auto");
    case a4:
        return QStringLiteral("a4");
    case a3:
        return QStringLiteral("a3");
    }
    return {};
}

QString SynoptiqueFormat::label() const {
    switch (kind) {
    case automatic:
        return QStringLiteral("Format automatique");
    case a4:
        return QStringLiteral("A4");
    case a3:
        return QStringLiteral("A3");
    }
    return {};
}

QSizeF SynoptiqueFormat::size(const Rack& rack) const {
    if (kind == a4) return pageA4Landscape();
    if (kind == a3) return pageA3Landscape();
    const QSizeF s = SynoptiqueImage::diagramSize(rack);
    const double scale = std::min(802 / std::max(s.width(), 1.0), 445 / std::max(s.height(), 1.0));
    return std::min(scale, 1.0) >= 0.6 ? pageA4Landscape() : pageA3Landscape();
}

LinkLayout SynoptiqueImage::layout(const Rack& rack) {
    return LinkLayout::make(rack, std::nullopt, signalSet(), {}, false);
}

QSizeF SynoptiqueImage::diagramSize(const Rack& rack) {
    return canvasSize(rack, layout(rack));
}

DrawStyle SynoptiqueImage::style() {
    const AppSettings& settings = AppSettings::shared();
    DrawStyle s = settings.lightExports() ? DrawStyle::light() : DrawStyle::dark();
    s.labelScale = settings.labelScale();
    s.highContrast = settings.highContrast();
    return s;
}

QColor SynoptiqueImage::background() {
    return AppSettings::shared().lightExports() ? QColor(Qt::white) : DrawStyle::dark().background();
}

double SynoptiqueImage::scale() const {
    if (!fit) return 1;
    const QSizeF s = diagramSize(rack);
    const double k = std::min({fit->width() / std::max(s.width(), 1.0), fit->height() / std::max(s.height(), 1.0), 1.0});
    return std::isfinite(k) && k > 0 ? k : 1;
}

QSizeF SynoptiqueImage::size(const QPaintDevice* device) const {
    const bool fitted = fit.has_value();
    const PageTitle title = setTitle(*this, device);
    const QString company = AppSettings::shared().company();
    const QFontMetricsF sub(DrawStyle::font(13, QFont::DemiBold, device), device);
    double w = title.width;
    double h = title.height();
    if (!company.isEmpty()) {
        w = std::max(w, sub.horizontalAdvance(company));
        h += 2 + sub.height();
    }
    const QSizeF diagram = diagramSize(rack) * scale();
    const QSizeF legend = Legend::size(rack, fitted, device);
    w = std::max({w, diagram.width(), legend.width()});
    h += kGap + diagram.height() + kGap + legend.height();
    const double m = margin(fitted);
    return QSizeF(w + 2 * m, h + 2 * m);
}

void SynoptiqueImage::paint(QPainter& p, const QPaintDevice* device) const {
    const bool fitted = fit.has_value();
    const DrawStyle s = style();
    const double m = margin(fitted);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const PageTitle title = setTitle(*this, device);
    double y = m;
    p.setPen(s.text());
    title.paint(p, QPointF(m, y));
    y += title.height();
    const QString company = AppSettings::shared().company();
    if (!company.isEmpty()) {
        const QFont subFont = DrawStyle::font(13, QFont::DemiBold, device);
        const QFontMetricsF sub(subFont, device);
        y += 2;
        p.setFont(subFont);
        p.setPen(s.secondaryText());
        p.drawText(QRectF(m, y, sub.horizontalAdvance(company) + 4, sub.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   company);
        y += sub.height();
    }
    y += kGap;
    const LinkDiagram diagram = LinkDiagram::readOnly(rack, signalSet());
    const LinkLayout l = layout(rack);
    const double k = scale();
    const QSizeF canvas = canvasSize(rack, l);
    p.save();
    p.translate(m, y);
    p.scale(k, k);
    p.setClipRect(QRectF(QPointF(0, 0), canvas));
    Diagram::paint(p, diagram, {}, l, s);
    p.restore();
    y += canvas.height() * k + kGap;
    Legend::paint(p, rack, fitted, QPointF(m, y), s);
    p.restore();
}

void paintSynoptiquePage(QPainter& p, const Rack& rack, const QSizeF& page) {
    const bool light = AppSettings::shared().lightExports();
    p.fillRect(QRectF(QPointF(0, 0), page), light ? QColor(Qt::white) : grey(0.118));
    SynoptiqueImage image{rack, QSizeF(page.width() - 40, page.height() - 150)};
    // A tall legend (or the client's name) would push the column into the footer's band: the
    // diagram then gives up the height it needs.
    const double diagramHeight = SynoptiqueImage::diagramSize(rack).height() * image.scale();
    const double rest = image.size(p.device()).height() - margin(true) - diagramHeight;
    const double room = page.height() - kFooterBand - rest;
    if (room < image.fit->height()) image.fit->setHeight(std::max(room, 1.0));
    image.paint(p, p.device());
    paintPageLogos(p, page, !light);
}

namespace Export {

QByteArray synoptiquePDF(const Rack& rack, SynoptiqueFormat format) {
    const QSizeF size = format.size(rack);
    return pdfDocument([&](PageAdder& adder) {
        adder.add([&](QPainter& p, const QSizeF& page) { paintSynoptiquePage(p, rack, page); }, size);
    }, rack.name);
}

double synoptiqueImageScale(const QSizeF& points) {
    const double longest = std::max(points.width(), points.height());
    const double area = points.width() * points.height();
    if (!(longest > 0) || !std::isfinite(longest) || !(area > 0) || !std::isfinite(area)) return 0;
    // Two pixels a point while the picture stays within its budget, then down to one.
    double scale = std::clamp(std::sqrt(double(kImagePixelBudget) / area), 1.0, 2.0);
    scale = std::min(scale, kMaxImageSide / longest);
    scale = std::min(scale, std::sqrt(double(kMaxImagePixels) / area));
    return scale;
}

QImage synoptiqueImage(const Rack& rack) {
    const SynoptiqueImage image{rack, std::nullopt};
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(2835);
    probe.setDotsPerMeterY(2835);
    const QSizeF points = image.size(&probe);
    const double scale = synoptiqueImageScale(points);
    if (!(scale > 0)) return {};
    const QSize pixels(int(std::clamp(ceiledInteger(points.width() * scale), qint64(1), qint64(kMaxImageSide))),
                       int(std::clamp(ceiledInteger(points.height() * scale), qint64(1), qint64(kMaxImageSide))));
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    // Fonts are sized in the painter's units on the picture; the painter's scale does the rest.
    img.setDotsPerMeterX(2835);
    img.setDotsPerMeterY(2835);
    img.fill(SynoptiqueImage::background());
    QPainter p(&img);
    p.scale(scale, scale);
    image.paint(p, &img);
    p.end();
    return img;
}

QByteArray synoptiquePNG(const QImage& image) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's first level: a large diagram is mostly flat colour, which every level packs well.
    writer.setQuality(85);
    // The picture is opaque: its pixels are written as RGB, without a channel of alpha.
    const QImage opaque = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                                       QImage::Format_RGB32)
                              : image;
    if (!writer.write(opaque)) return {};
    return bytes;
}

QByteArray synoptiqueImageData(const Rack& rack) {
    return synoptiquePNG(synoptiqueImage(rack));
}

namespace {

// The PNG of a picture, encoded on a worker thread while a progress window keeps the window
// drawn and its input held.
QByteArray encodeWaiting(QWidget* parent, const QImage& image) {
    QProgressDialog progress(QStringLiteral("Enregistrement de l'image du synoptique…"), QString(), 0, 0, parent);
    progress.setWindowTitle(QStringLiteral("Image du synoptique"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setCancelButton(nullptr);
    QEventLoop loop;
    QByteArray bytes;
    std::thread worker([&bytes, &image, &loop] {
        bytes = synoptiquePNG(image);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    progress.show();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return bytes;
}

} // namespace

QString synoptiqueFileName(const Rack& rack, bool pdf) {
    QString name = rack.name + QStringLiteral(" — Synoptique.") + (pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name;
}

std::optional<QString> synoptique(QWidget* parent, const Rack& rack, bool pdf, SynoptiqueFormat format,
                                  const std::optional<ProjectInfo>& info,
                                  const std::function<void(const QString&)>& alert) {
    Export::info() = info;
    SaveRequest request;
    request.suggestedName = synoptiqueFileName(rack, pdf);
    request.filterName = pdf ? QStringLiteral("Documents PDF (*.pdf)") : QStringLiteral("Images PNG (*.png)");
    request.suffix = pdf ? QStringLiteral("pdf") : QStringLiteral("png");
    const QString path = FileChooser::askSavePath(parent, request);
    if (path.isEmpty()) return std::nullopt;
    const QByteArray bytes = pdf ? synoptiquePDF(rack, format) : encodeWaiting(parent, synoptiqueImage(rack));
    std::optional<QString> error;
    if (bytes.isEmpty())
        error = pdf ? QStringLiteral("Le PDF du synoptique n'a pas pu être créé.")
                    : QStringLiteral("L'image du synoptique n'a pas pu être créée.");
    else
        error = writeFileSafely(path, bytes);
    if (error) {
        if (alert)
            alert(*error);
        else
            ExportAlert::show(parent, *error);
    }
    return error;
}

} // namespace Export
} // namespace zr
