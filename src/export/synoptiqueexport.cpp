/*
 * Draws a rack's link diagram in a column (title, company, diagram, legend) and turns it into a
 * PDF page or a PNG. With a `fit` the diagram shrinks into it, without one the picture grows with
 * its content. One method measures the column and another paints it in the same steps, so they
 * must change together. The PNG is cut into horizontal bands painted by several threads, which
 * share one layout made beforehand, then joined. The last function asks for a path, makes the
 * bytes and writes them.
 */
#include "export/synoptiqueexport.h"

#include "app/paintpool.h"

#include "export/exportsave.h"
#include "export/exportwait.h"

#include "app/filewrite.h"
#include "app/pngfile.h"
#include "app/settings.h"
#include "cabling/linkdiagram.h"
#include "cabling/synoptiquelegend.h"
#include "export/filechooser.h"
#include "export/pdfpages.h"

#include "model/numbers.h"
#include "model/threads.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace zr {

namespace {

constexpr double kGap = 12;

// The page code subtracts 40 from the page's width, twice the fitted margin of 20; change them
// together.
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
        // `fit` is the page's width less both margins, so adding them back finds the page: 802 + 2
        // × 20 = 842.
        const double pageWidth = image.fit->width() + 2 * m;
        // The title ends 12 before the logos. The floor of 1 keeps the room positive when logos
        // and margin take the whole width.
        room = std::max(1.0, pageLogosLeft(pageWidth, !AppSettings::shared().lightExports()) - 12 - m);
    }
    return PageTitle::fit(titleOf(image.rack), DrawStyle::font(titleSize(fitted), QFont::Bold, device), room,
                          DrawStyle::font(12, QFont::Bold, device).pointSizeF(), device);
}

} // namespace

// fromRaw() searches this list, so a format left out of it can't be read back from its text.
QList<SynoptiqueFormat> SynoptiqueFormat::all() {
    return {SynoptiqueFormat{automatic}, SynoptiqueFormat{a4}, SynoptiqueFormat{a3}};
}

std::optional<SynoptiqueFormat> SynoptiqueFormat::fromRaw(QStringView raw) {
    for (const SynoptiqueFormat& f : all())
        if (raw == f.raw()) return f;
    return std::nullopt;
}

// fromRaw() compares with these strings exactly, case included; a changed string no longer matches
// text saved or passed in its former spelling.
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

// Automatic measures the diagram against 802 × 445, what paintSynoptiquePage first gives it on a
// page of 842 × 595 (less 40 and 150), and keeps A4 while it shrinks to no less than 0.6. A
// diagram of 1200 × 600 gives min(0.67, 0.74) = 0.67, so A4; one of 1600 × 600 gives 0.50, so A3.
QSizeF SynoptiqueFormat::size(const Rack& rack) const {
    if (kind == a4) return pageA4Landscape();
    if (kind == a3) return pageA3Landscape();
    const QSizeF s = SynoptiqueImage::diagramSize(rack);
    const double scale = std::min(802 / std::max(s.width(), 1.0), 445 / std::max(s.height(), 1.0));
    return std::min(scale, 1.0) >= 0.6 ? pageA4Landscape() : pageA3Landscape();
}

// paint() builds its LinkDiagram with the same signalSet(); layout and diagram must describe the
// same signals of the same rack.
LinkLayout SynoptiqueImage::layout(const Rack& rack) {
    return LinkLayout::make(rack, std::nullopt, signalSet(), {}, false);
}

// Lays the rack out anew at each call, which is why scale() and size() turn to `prepared` first.
QSizeF SynoptiqueImage::diagramSize(const Rack& rack) {
    return canvasSize(rack, layout(rack));
}

// Light or dark comes from the same setting as background(), so that text and ground go together.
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

QString SynoptiqueImage::companyName() {
    return AppSettings::shared().company();
}

double SynoptiqueImage::scale() const {
    if (!fit) return 1;
    const QSizeF s = prepared ? canvasSize(rack, *prepared) : diagramSize(rack);
    // The smaller ratio wins, and the 1 keeps a small diagram from being enlarged. A canvas of
    // 1604 × 500 in a fit of 802 × 445 gives min(0.5, 0.89, 1) = 0.5. The floors of 1 avoid
    // dividing by zero for an empty diagram.
    const double k = std::min({fit->width() / std::max(s.width(), 1.0), fit->height() / std::max(s.height(), 1.0), 1.0});
    return std::isfinite(k) && k > 0 ? k : 1;
}

// The width is that of the widest part, the height the sum of the parts with the same gaps as
// paint() leaves. `device` sets the resolution at which text is measured, so it must match the one
// painted on.
QSizeF SynoptiqueImage::size(const QPaintDevice* device) const {
    const bool fitted = fit.has_value();
    const PageTitle title = setTitle(*this, device);
    const QFontMetricsF sub(DrawStyle::font(13, QFont::DemiBold, device), device);
    double w = title.width;
    double h = title.height();
    if (!company.isEmpty()) {
        w = std::max(w, sub.horizontalAdvance(company));
        h += 2 + sub.height();
    }
    const QSizeF diagram = (prepared ? canvasSize(rack, *prepared) : diagramSize(rack)) * scale();
    const QSizeF legend = Legend::size(rack, fitted, device);
    w = std::max({w, diagram.width(), legend.width()});
    h += kGap + diagram.height() + kGap + legend.height();
    const double m = margin(fitted);
    return QSizeF(w + 2 * m, h + 2 * m);
}

// Draws the column with its margins from the painter's origin, moving `y` down past each part, and
// leaves the painter's state as it found it.
void SynoptiqueImage::paint(QPainter& p, const QPaintDevice* device) const {
    const bool fitted = fit.has_value();
    const DrawStyle& s = look;
    const double m = margin(fitted);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const PageTitle title = setTitle(*this, device);
    double y = m;
    p.setPen(s.text());
    title.paint(p, QPointF(m, y));
    y += title.height();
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
    // Filled only when no layout was prepared. `l` refers to what it holds, so it must live until
    // the diagram is drawn.
    std::optional<LinkLayout> own;
    const LinkLayout& l = prepared ? *prepared : own.emplace(layout(rack));
    const double k = scale();
    const QSizeF canvas = canvasSize(rack, l);
    // This inner state holds the shift, scale and clip of the diagram alone; restoring it lets the
    // legend be drawn unscaled, in the column's coordinates.
    p.save();
    p.translate(m, y);
    p.scale(k, k);
    // Within a clip already set (a band of the picture), so that what lies outside it is not drawn.
    p.setClipRect(QRectF(QPointF(0, 0), canvas), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    Diagram::paint(p, diagram, {}, l, s);
    p.restore();
    // The canvas is measured in the diagram's own units, hence the factor `k` to move down the
    // column.
    y += canvas.height() * k + kGap;
    Legend::paint(p, rack, fitted, QPointF(m, y), s);
    p.restore();
}

void paintSynoptiquePage(QPainter& p, const Rack& rack, const QSizeF& page) {
    const bool light = AppSettings::shared().lightExports();
    p.fillRect(QRectF(QPointF(0, 0), page), light ? QColor(Qt::white) : grey(0.118));
    // A first try: 40 for the side margins and 150 for everything above and below the diagram,
    // corrected below if that isn't enough.
    SynoptiqueImage image{rack, QSizeF(page.width() - 40, page.height() - 150)};
    // A tall legend (or the client's name) would push the column into the footer's band: the
    // diagram then gives up the height it needs.
    const double diagramHeight = SynoptiqueImage::diagramSize(rack).height() * image.scale();
    // size() counts both margins; the bottom one is taken off because the footer's band is
    // subtracted in its place. What is left is the height of all but the diagram.
    const double rest = image.size(p.device()).height() - margin(true) - diagramHeight;
    const double room = page.height() - kFooterBand - rest;
    // The fit is only ever lowered, and before paint(), whose scale() reads it. Its width stays,
    // so the title keeps the size measured in `rest`. The floor of 1 keeps the scale above zero
    // when no room is left.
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

// Gives pixels per point, or 0 when the size is empty, infinite or not a number, which callers
// take as no picture. The negated tests matter: NaN fails every comparison, so `longest <= 0`
// would let it through.
double synoptiqueImageScale(const QSizeF& points) {
    const double longest = std::max(points.width(), points.height());
    const double area = points.width() * points.height();
    if (!(longest > 0) || !std::isfinite(longest) || !(area > 0) || !std::isfinite(area)) return 0;
    // Two pixels a point, within the guards against absurd files.
    double scale = 2;
    scale = std::min(scale, kMaxImageSide / longest);
    // Pixels grow with the square of the scale, hence the root: area × scale² stays within
    // kMaxImagePixels.
    scale = std::min(scale, std::sqrt(double(kMaxImagePixels) / area));
    return scale;
}

namespace {

constexpr int kDotsPerMeter = 2835; // 72 dpi: fonts are sized in the painter's units

void ready(QImage& img, const QColor& ground) {
    img.setDotsPerMeterX(kDotsPerMeter);
    img.setDotsPerMeterY(kDotsPerMeter);
    img.fill(ground);
}

// A picture that can't be allocated comes back null.
QImage blank(const QSize& size, const QColor& ground) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    ready(img, ground);
    return img;
}

} // namespace

SynoptiquePng::SynoptiquePng(const Rack& rack, qint64 bandPixels, bool keepPicture)
    : m_image{rack, std::nullopt}, m_keep(keepPicture) {
    // Set before anything is measured: size() and then every band read this one layout instead of
    // each making its own, and the threads share it unchanged.
    m_image.prepared = std::make_shared<const LinkLayout>(SynoptiqueImage::layout(rack));
    // One pixel is enough to measure text at the resolution the bands will have.
    const QImage probe = blank(QSize(1, 1), Qt::white);
    const QSizeF points = m_image.size(&probe);
    m_scale = synoptiqueImageScale(points);
    if (!(m_scale > 0)) return;
    // Rounded up so that no part of a pixel is cut off at the right or bottom, then clamped
    // because rounding can step past the side limit.
    m_pixels = QSize(int(std::clamp(ceiledInteger(points.width() * m_scale), qint64(1), qint64(kMaxImageSide))),
                     int(std::clamp(ceiledInteger(points.height() * m_scale), qint64(1), qint64(kMaxImageSide))));
    // Bands of about two million pixels: a few on each core, each painted with what crosses it only.
    m_rows = int(std::clamp(bandPixels / qint64(m_pixels.width()), qint64(1), qint64(1024)));
    // Rounded up, so the last band may be short: 2000 rows in bands of 666 make 4, the last with 2
    // rows.
    m_bands = (m_pixels.height() + m_rows - 1) / m_rows;
}

QImage SynoptiquePng::band(int index, uchar* into) const {
    const int top = index * m_rows;
    const int rows = std::min(m_rows, m_pixels.height() - top);
    QImage img;
    // With `into`, the image only wraps the caller's memory, which must outlive it. Rows are
    // packed at 4 bytes a pixel: band 1, of 666 rows 3000 wide, starts at byte 666 × 3000 × 4 =
    // 7,992,000.
    if (into) {
        // The band's rows of the whole picture, written by this thread alone.
        img = QImage(into + qsizetype(top) * m_pixels.width() * 4, m_pixels.width(), rows, qsizetype(m_pixels.width()) * 4,
                     QImage::Format_ARGB32_Premultiplied);
        ready(img, m_image.ground);
    } else {
        img = blank(QSize(m_pixels.width(), rows), m_image.ground);
    }
    if (img.isNull()) return {};
    QPainter p(&img);
    // Shifted before scaling, as `top` counts pixels while the column is drawn in points.
    p.translate(0, -top);
    p.scale(m_scale, m_scale);
    // The clip is in points: at scale 2, a band starting at row 666 is clipped from y = 333.
    // paint() intersects its own clip with this one.
    p.setClipRect(QRectF(0, top / m_scale, m_pixels.width() / m_scale, rows / m_scale));
    // Thousands of thin strokes: drawn where Qt does not share each one out to its threads.
    paintOnPoolThread([&] { m_image.paint(p, &img); });
    p.end();
    return img;
}

// Workers take band numbers from a shared counter until none is left, one fails or the job is
// cancelled. The result is all or nothing: a single failed band gives empty bytes and no picture.
QByteArray SynoptiquePng::run() {
    if (m_bands <= 0) return {};
    // The whole picture is allocated here, once, outside the image readers' allocation limit; each
    // band is painted into its own rows. Without the memory for it the PNG is still made.
    uchar* whole = nullptr;
    if (m_keep) {
        m_picture = QImage(m_pixels, QImage::Format_ARGB32_Premultiplied);
        // band() finds its rows assuming no padding between lines, so a picture with any other
        // stride is given up. The pointer is taken once, before the workers start.
        if (!m_picture.isNull() && m_picture.bytesPerLine() == qsizetype(m_pixels.width()) * 4)
            whole = m_picture.bits();
        else
            m_picture = QImage();
    }
    std::vector<PngBand> bands(static_cast<size_t>(m_bands));
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (;;) {
            // Each number goes to one worker only, so each slot of `bands` has a single writer and
            // needs no lock.
            const int i = next.fetch_add(1);
            if (i >= m_bands || failed.load() || m_cancelled.load()) return;
            const QImage img = band(i, whole);
            PngBand b = img.isNull() ? PngBand{} : encodePngBand(img, i + 1 == m_bands);
            // Zero rows stands for a failure, whether in painting or in encoding; the other
            // workers see the flag before their next band.
            if (b.rows == 0) {
                failed.store(true);
                return;
            }
            bands[size_t(i)] = std::move(b);
            m_done.fetch_add(1);
        }
    };
    // At most 8 workers and no more than there are bands: 4 bands on 12 processors get 4. The
    // early return above keeps `m_bands` at 1 or more, so the bounds stay in order.
    workSideBySide(std::clamp(processorsAllowed(), 1, std::min(8, m_bands)), work);
    // Tested once more after the work: a cancel that comes during the last bands still discards
    // everything.
    if (failed.load() || m_cancelled.load()) {
        m_picture = QImage();
        return {};
    }
    // Joined in the order of their numbers, whichever finished first.
    QByteArray png = joinPngBands(m_pixels.width(), bands, kDotsPerMeter);
    // Opaque: its pixels are those the PNG holds as RGB.
    if (png.isEmpty() || (!m_picture.isNull() && !m_picture.reinterpretAsFormat(QImage::Format_RGB32))) m_picture = QImage();
    // ready() set the resolution on the band images that wrap this memory, not on the whole
    // picture.
    if (!m_picture.isNull()) {
        m_picture.setDotsPerMeterX(kDotsPerMeter);
        m_picture.setDotsPerMeterY(kDotsPerMeter);
    }
    return png;
}

// Paints the whole picture in one go on the calling thread, with the same scale and rounding as
// SynoptiquePng and so the same size. Null when the size is unusable or memory is short.
QImage synoptiqueImage(const Rack& rack) {
    const SynoptiqueImage image{rack, std::nullopt};
    const QImage probe = blank(QSize(1, 1), Qt::white);
    const QSizeF points = image.size(&probe);
    const double scale = synoptiqueImageScale(points);
    if (!(scale > 0)) return {};
    const QSize pixels(int(std::clamp(ceiledInteger(points.width() * scale), qint64(1), qint64(kMaxImageSide))),
                       int(std::clamp(ceiledInteger(points.height() * scale), qint64(1), qint64(kMaxImageSide))));
    QImage img = blank(pixels, image.ground);
    if (img.isNull()) return {};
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
    return SynoptiquePng(rack).run();
}

namespace {

// The synoptic's PNG made on worker threads while a progress window, counting the bands, waits;
// its "Annuler" stops the work at the next band. Empty when cancelled (and `cancelled` set) or on
// failure.
QByteArray pngWaiting(QWidget* parent, const Rack& rack, bool& cancelled) {
    // The progress window's callbacks and the work itself refer to `job` and `bytes`, so both are
    // declared outside the call that waits.
    SynoptiquePng job(rack);
    QByteArray bytes;
    cancelled = !runWaiting(parent,
                            {QStringLiteral("Image du synoptique"), QStringLiteral("Enregistrement de l'image du synoptique…"),
                             job.bands(), [&job] { return job.done(); }, [&job] { job.cancel(); }},
                            [&] { bytes = job.run(); });
    return cancelled ? QByteArray() : bytes;
}

} // namespace

// A slash would be read as a folder in the suggested path: "A/B" becomes "A-B — Synoptique.pdf".
QString synoptiqueFileName(const Rack& rack, bool pdf) {
    QString name = rack.name + QStringLiteral(" — Synoptique.") + (pdf ? QStringLiteral("pdf") : QStringLiteral("png"));
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return name;
}

// Returns the text of an error, already shown through `alert` or a dialog. Nothing is returned on
// success, but also when the user cancels the file chooser or the progress window, so callers
// can't tell these apart.
std::optional<QString> synoptique(QWidget* parent, const Rack& rack, bool pdf, SynoptiqueFormat format,
                                  const std::optional<ProjectInfo>& info,
                                  const std::function<void(const QString&)>& alert) {
    // Set at each call, even to nothing, so that the project of an earlier export doesn't stay
    // behind.
    Export::info() = info;
    SaveRequest request;
    request.suggestedName = synoptiqueFileName(rack, pdf);
    request.filterName = pdf ? QStringLiteral("Documents PDF (*.pdf)") : QStringLiteral("Images PNG (*.png)");
    request.suffix = pdf ? QStringLiteral("pdf") : QStringLiteral("png");
    const QString path = FileChooser::askSavePath(parent, request);
    if (path.isEmpty()) return std::nullopt;
    bool cancelled = false;
    // `format` counts for the PDF only, which is made directly in this call; the PNG takes its
    // size from the diagram and shows its progress.
    const QByteArray bytes = pdf ? synoptiquePDF(rack, format) : pngWaiting(parent, rack, cancelled);
    if (cancelled) return std::nullopt;
    std::optional<QString> error;
    // A cancelled PNG is empty too, but has already returned above, so empty bytes here mean a
    // failure.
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
