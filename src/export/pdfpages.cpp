/*
 * Builds PDF documents in memory and draws what their pages share. pdfDocument opens a writer on a
 * buffer and lends it to a PageAdder, which the caller's build function feeds with paint
 * functions; add sizes a page, starts it and paints it before returning. A failure to start a page
 * sticks in the adder, and the document then comes out as empty bytes. TablePage lays out its
 * title through PageTitle and its cells through line, then paintPageLogos draws on top from the
 * shared settings and Export::info.
 */
#include "export/pdfpages.h"

#include "app/settings.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zr {

namespace {

// One bad side replaces the whole size, not that side alone: 20000 × 500 becomes 842 × 595. Sides
// of exactly 1 and 14400 are kept.
QSizeF validPage(const QSizeF& size) {
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() < 1 ||
        size.height() < 1 || size.width() > 14400 || size.height() > 14400)
        return pageA4Landscape();
    return size;
}

// An exact page size: a near standard size must not be snapped to it (842 × 595 is not A4 portrait).
QPageLayout exactLayout(const QSizeF& size) {
    const QPageSize pageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    // Portrait even for wide pages: the size already has its width first, and Landscape would swap
    // the sides, turning 842 × 595 into 595 × 842.
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// The save and restore keep a pen, font or transform left by one page's paint function from
// reaching the next page. An empty paint function leaves the page white, which pdfDocument uses
// for its blank page.
void paintPage(QPainter& painter, const QSizeF& size,
               const std::function<void(QPainter&, const QSizeF&)>& paint) {
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(pageFont(painter, 12));
    if (paint) paint(painter, size);
    painter.restore();
}

} // namespace

// Starting the painter on the writer also opens the first page, so the layout is set before it and
// newPage is not called for that page.
bool PageAdder::begin(const QSizeF& size) {
    m_writer.setPageLayout(exactLayout(size));
    if (!m_painter.begin(&m_writer)) {
        m_failed = true;
        return false;
    }
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    return true;
}

void PageAdder::add(const std::function<void(QPainter&, const QSizeF&)>& paint, const QSizeF& sizePoints) {
    if (m_failed) return;
    const QSizeF size = validPage(sizePoints);
    if (m_pages == 0) {
        if (!begin(size)) return;
    } else {
        // The size of the next page is set before it is started.
        m_writer.setPageLayout(exactLayout(size));
        if (!m_writer.newPage()) {
            m_failed = true;
            return;
        }
    }
    // Counted before painting, so a paint function that asks for pageCount gets the number of its
    // own page, from 1.
    ++m_pages;
    paintPage(m_painter, size, paint);
}

QByteArray pdfDocument(const std::function<void(PageAdder&)>& build, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point. It has to be set before the painter
    // starts on the writer.
    writer.setResolution(72);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Zelvar - Rack"));
    writer.setPageLayout(exactLayout(pageA4Landscape()));
    // Declared after the writer and so destroyed before it: on an early return the painter ends
    // while its device still exists.
    QPainter painter;
    PageAdder adder(writer, painter);
    if (build) build(adder);
    if (adder.m_failed) return {};
    if (adder.m_pages == 0) adder.add({}, pageA4Landscape());
    if (adder.m_failed || !painter.isActive()) return {};
    // Ending the painter writes the closing part of the PDF into the buffer, so the bytes are
    // complete only after this, and a failure here discards them.
    if (!painter.end()) return {};
    buffer.close();
    return bytes;
}

QFont pageFont(const QPainter& painter, double points, QFont::Weight weight) {
    QFont font = QApplication::font();
    double dpi = 72;
    if (painter.device() && painter.device()->logicalDpiY() > 0) dpi = painter.device()->logicalDpiY();
    if (!std::isfinite(points) || points <= 0) points = 12;
    // A painter scales a point size by dpi / 72, which this undoes: on a 96 dpi device 12 becomes
    // 9, and 9 × 96 / 72 draws 12 units high again. At 72 dpi the size is unchanged.
    font.setPointSizeF(points * 72.0 / dpi);
    font.setWeight(weight);
    return font;
}

void TablePage::line(QPainter& painter, double x, double y, const QStringList& cells,
                     const std::vector<double>& widths, bool bold) {
    painter.save();
    const QFont font = pageFont(painter, kCellFont, bold ? QFont::Bold : QFont::Normal);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    double cx = x;
    for (int j = 0; j < cells.size(); ++j) {
        // A cell without a width, or with one of zero or less, is not drawn but still moves the
        // next cell by the spacing. A width of 300 gives 279 points of text, and the next cell
        // begins 283 points further right.
        const double width = j < static_cast<int>(widths.size()) ? widths[static_cast<size_t>(j)] * kCellWidthFactor : 0;
        if (width > 0) {
            const QString text = metrics.elidedText(cells[j], Qt::ElideRight, width);
            painter.drawText(QRectF(cx, y, width, kLineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             text);
        }
        cx += std::max(0.0, width) + kCellSpacing;
    }
    painter.restore();
}

void TablePage::paint(QPainter& painter, const QSizeF& page) const {
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
    painter.setPen(Qt::black);
    const double x = kInset;
    const double width = page.width() - 2 * kInset;
    double y = kInset;

    // The title ends before the logos.
    const double titleRoom = std::clamp(pageLogosLeft(page.width(), false) - 12 - x, 1.0, width);
    // The smallest size goes through pageFont too, so that it is in the same device-adjusted units
    // as the title's font.
    const PageTitle fitted = PageTitle::fit(title, pageFont(painter, kTitleSize, QFont::Bold), titleRoom,
                                            pageFont(painter, kSmallestTitle).pointSizeF(), painter.device());
    fitted.paint(painter, QPointF(x, y));
    y += fitted.height() + kTitleSpace;

    line(painter, x, y, headers, widths, true);
    y += kLineHeight;
    painter.fillRect(QRectF(x, y, width, 1), Qt::black);
    y += 1;

    // Nothing here checks the page's height; kRowsPerPage does that work. On A4, 28 rows take 476
    // points, the header and rule 18, the inset and title space 38: 532 in all, which leaves 35
    // for the title above the footer band at 567.
    for (size_t i = 0; i < rows.size(); ++i) {
        const QColor shade = i % 2 == 0 ? QColor(Qt::white) : QColor::fromRgbF(0.94f, 0.94f, 0.94f);
        painter.fillRect(QRectF(x, y, width, kLineHeight), shade);
        line(painter, x, y, rows[i], widths, false);
        y += kLineHeight;
    }
    painter.restore();
    paintPageLogos(painter, page, false);
}

void TablePage::addPages(PageAdder& adder, const QString& title, const QStringList& headers,
                         const std::vector<double>& widths, const std::vector<QStringList>& rows) {
    // Each page repeats the title and headers. The shading starts again with white, since rows are
    // numbered within their own chunk.
    for (const auto& chunk : chunked(rows, kRowsPerPage)) {
        const TablePage page{title, headers, widths, chunk};
        adder.add([page](QPainter& painter, const QSizeF& size) { page.paint(painter, size); }, pageA4Landscape());
    }
}

namespace {

// The logos shown at the top right of a page, each with its size there, in reading order.
std::vector<std::pair<QImage, QSizeF>> pageLogos(bool dark) {
    const AppSettings& settings = AppSettings::shared();
    std::vector<std::pair<QImage, QSizeF>> logos;
    // Each logo is fitted into 120 × 34 with its proportions kept, and a small one is enlarged:
    // 400 × 100 becomes 120 × 30, a square one 34 × 34. Absent and null images take no place in
    // the row.
    for (const auto& logo : {settings.shownClientLogo(), settings.shownCompanyLogo(!dark)})
        if (logo && !logo->isNull())
            logos.emplace_back(*logo, QSizeF(logo->size()).scaled(QSizeF(120, 34), Qt::KeepAspectRatio));
    return logos;
}

double logosWidth(const std::vector<std::pair<QImage, QSizeF>>& logos) {
    double width = 0;
    for (const auto& [logo, size] : logos) width += size.width();
    // The gaps lie between logos only: widths 120 and 34 give 168. The test for an empty list
    // matters because size() - 1 is unsigned and would wrap round to a huge number.
    if (!logos.empty()) width += 14.0 * static_cast<double>(logos.size() - 1);
    return width;
}

// The words of `text` that hold on one line of `width`, a word longer than the line cut where it
// stops holding; the rest of the text in `rest`.
QString firstLine(const QString& text, const QFontMetricsF& metrics, double width, QString* rest) {
    const QStringList words = text.split(QLatin1Char(' '));
    QString line;
    qsizetype used = 0;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(longer) > width) break;
        line = longer;
        ++used;
    }
    if (used == 0) {
        // Not even the first word holds: as many of its characters as do.
        qsizetype n = 0;
        while (n < text.size() && metrics.horizontalAdvance(text.left(n + 1)) <= width) ++n;
        // At least one character is taken even when none fits, so the first line is not left empty
        // by a very narrow width.
        if (n == 0) n = 1;
        *rest = text.mid(n);
        return text.left(n);
    }
    *rest = words.mid(used).join(QLatin1Char(' '));
    return line;
}

} // namespace

// Must stay the same sum as the starting x in paintPageLogos, or titles would run into the logos
// or stop short of them.
double pageLogosLeft(double pageWidth, bool dark) {
    const auto logos = pageLogos(dark);
    return pageWidth - 28 - logosWidth(logos);
}

PageTitle PageTitle::fit(const QString& text, const QFont& font, double width, double smallest,
                         const QPaintDevice* device) {
    PageTitle out;
    out.font = font;
    const double full = font.pointSizeF();
    // The limit is capped at the font's own size, so a title is never enlarged; an unusable limit
    // means no shrinking at all.
    const double least = std::isfinite(smallest) && smallest > 0 ? std::min(smallest, full) : full;
    const auto metricsAt = [&](double points) {
        QFont f = font;
        f.setPointSizeF(points);
        return std::pair{f, QFontMetricsF(f, device)};
    };
    // One line, shrunk as far as needed and allowed.
    const double natural = QFontMetricsF(font, device).horizontalAdvance(text);
    // With size 16, limit 11 and 774 points of room, a text 900 wide is set at 13.76. One 1200
    // wide would need 10.32, so it stays at 11 and goes on to two lines.
    const double points = natural > width && natural > 0 ? std::max(least, full * width / natural) : full;
    auto [shrunk, metrics] = metricsAt(points);
    // Sizes do not scale widths exactly: a little smaller until it holds.
    for (double p = points; metrics.horizontalAdvance(text) > width && p > least;) {
        // Steps of half a point end exactly on the limit, where the loop's condition stops it even
        // if the text is still too wide.
        p = std::max(least, p - 0.5);
        std::tie(shrunk, metrics) = metricsAt(p);
    }
    out.font = shrunk;
    out.lineHeight = metrics.height();
    if (metrics.horizontalAdvance(text) <= width) {
        out.lines = {text};
    } else {
        // Two lines at the smallest size, the second cut.
        QString rest;
        const QString first = firstLine(text, metrics, width, &rest);
        out.lines = {first, metrics.elidedText(rest.trimmed(), Qt::ElideRight, width)};
    }
    // Measured from the lines as cut, not from the whole text, and in the final font, because
    // paint sizes its boxes from it.
    for (const QString& line : out.lines) out.width = std::max(out.width, metrics.horizontalAdvance(line));
    return out;
}

void PageTitle::paint(QPainter& painter, const QPointF& topLeft) const {
    painter.save();
    painter.setFont(font);
    double y = topLeft.y();
    for (const QString& line : lines) {
        // Text drawn in a rectangle can be clipped to it; the 4 extra units leave room for glyphs
        // that reach past the measured advance.
        painter.drawText(QRectF(topLeft.x(), y, width + 4, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += lineHeight;
    }
    painter.restore();
}

void paintPageLogos(QPainter& painter, const QSizeF& page, bool dark) {
    painter.save();
    // Logos: right to left from the top-right corner, client logo first in reading order.
    const auto logos = pageLogos(dark);
    double rowHeight = 0;
    for (const auto& [logo, size] : logos) rowHeight = std::max(rowHeight, size.height());
    if (!logos.empty()) {
        double x = page.width() - 28 - logosWidth(logos);
        const double top = 18;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::LosslessImageRendering);
        // The PDF writer fades a picture by the alpha of the painter's brush: none is set here.
        painter.setBrush(Qt::NoBrush);
        for (const auto& [logo, size] : logos) {
            // Logos of unequal height are centred on the tallest: beside one of 34, a logo 20 high
            // starts at 18 + 7 = 25.
            const QRectF box(x, top + (rowHeight - size.height()) / 2, size.width(), size.height());
            painter.drawImage(box, logo);
            x += size.width() + 14;
        }
    }

    // Footer: the project information on one line at the bottom left.
    const auto& info = Export::info();
    const QString text = info ? info->line() : QString();
    if (!text.isEmpty()) {
        const QFont font = pageFont(painter, 8);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        QColor color = dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
        color.setAlphaF(dark ? 0.6f : 0.55f);
        painter.setPen(color);
        // Pages may be as small as 1 point, so the width is held at zero where the two insets of
        // 28 exceed the page.
        const double width = std::max(0.0, page.width() - 56);
        const double height = metrics.height();
        painter.drawText(QRectF(28, page.height() - 12 - height, width, height),
                         Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                         metrics.elidedText(text, Qt::ElideRight, width));
    }
    painter.restore();
}

namespace Export {
// One value for the whole process, handed out by reference for the export to assign. Footers read
// it while pages are being painted, so it has to be set before pdfDocument is called.
std::optional<ProjectInfo>& info() {
    static std::optional<ProjectInfo> value;
    return value;
}

// A blank event name counts as none. Racks named "A", " " and "B" then give "A, B"; the title is
// empty when no rack has a name either.
QString documentTitle(const Project& project) {
    if (project.info) {
        const QString event = project.info->event.trimmed();
        if (!event.isEmpty()) return event;
    }
    QStringList names;
    for (const Rack& rack : project.racks) {
        const QString name = rack.name.trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names.join(QStringLiteral(", "));
}
} // namespace Export

} // namespace zr
