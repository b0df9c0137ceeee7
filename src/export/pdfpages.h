#pragma once

// The pages every PDF of the program is made of: a document built in memory page by page, each
// page of its own size and painted by one paint function; the table page shared by the racks PDF
// and the checklist; the logos and footer drawn over every page; and the project information that
// the footers print.
//
// Painter units are PDF points: 1 unit = 1/72 inch, origin at the page's top-left corner.

#include "model/model.h"

#include <QByteArray>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;
class QPdfWriter;

namespace zr {

// The A4 and A3 landscape pages, in points.
inline constexpr double kPageA4Width = 842;
inline constexpr double kPageA4Height = 595;
inline constexpr double kPageA3Width = 1191;
inline constexpr double kPageA3Height = 842;
inline QSizeF pageA4Landscape() { return QSizeF(kPageA4Width, kPageA4Height); }
inline QSizeF pageA3Landscape() { return QSizeF(kPageA3Width, kPageA3Height); }

// Adds the pages of one document. Made by pdfDocument for the duration of its build function only.
class PageAdder {
public:
    // Appends one page of exactly sizePoints (its own media box), white, and calls paint on it with
    // the page size. A size that is empty or not finite gives an A4 landscape page.
    void add(const std::function<void(QPainter&, const QSizeF&)>& paint, const QSizeF& sizePoints);

    int pageCount() const { return m_pages; }

    PageAdder(const PageAdder&) = delete;
    PageAdder& operator=(const PageAdder&) = delete;

private:
    friend QByteArray pdfDocument(const std::function<void(PageAdder&)>& build, const QString& title);
    PageAdder(QPdfWriter& writer, QPainter& painter) : m_writer(writer), m_painter(painter) {}
    bool begin(const QSizeF& size); // the first page: starts painting

    QPdfWriter& m_writer;
    QPainter& m_painter;
    int m_pages = 0;
    bool m_failed = false;
};

// Builds one PDF document in memory: build is called once and adds the pages in order. A build that
// adds no page gives one blank A4 landscape page. Empty bytes when the document could not be made.
// The document's information names it `title`, its creator "Zelvar - Rack" and no author.
QByteArray pdfDocument(const std::function<void(PageAdder&)>& build, const QString& title = QString());

// A font of `points` PDF points on the painter's device (the same size in points whatever the
// device's resolution), of the application's font family.
QFont pageFont(const QPainter& painter, double points, QFont::Weight weight = QFont::Normal);

// The elements cut into consecutive lists of n (the last holds the remainder); none when empty.
// A count below 1 counts as 1.
template <class Container>
std::vector<Container> chunked(const Container& items, int n) {
    if (n < 1) n = 1;
    std::vector<Container> out;
    Container current;
    for (const auto& item : items) {
        current.push_back(item);
        if (static_cast<int>(current.size()) == n) {
            out.push_back(current);
            current = Container();
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// A table page: title, header line, a rule, then its rows on alternating white and light grey,
// inset 28 points, with the logos and footer on top. Cells are elided to one line.
struct TablePage {
    static constexpr int kRowsPerPage = 28;
    static constexpr double kInset = 28;
    static constexpr double kTitleSize = 16;
    static constexpr double kSmallestTitle = 11; // a long title shrinks this far, then takes two lines
    static constexpr double kTitleSpace = 10;
    static constexpr double kLineHeight = 17;
    static constexpr double kCellSpacing = 4;
    static constexpr double kCellFont = 8.5;
    static constexpr double kCellWidthFactor = 0.93;

    QString title;
    QStringList headers;
    std::vector<double> widths;
    std::vector<QStringList> rows;

    void paint(QPainter& painter, const QSizeF& page) const;

    // One line of cells, top at y: 17 points high, cells 4 points apart, each in widths[j] × 0.93.
    static void line(QPainter& painter, double x, double y, const QStringList& cells,
                     const std::vector<double>& widths, bool bold);

    // The table cut into pages of 28 rows, each an A4 landscape page; no page without rows.
    static void addPages(PageAdder& adder, const QString& title, const QStringList& headers,
                         const std::vector<double>& widths, const std::vector<QStringList>& rows);
};

// The client and company logos at the top right and the project-information footer at the bottom
// left, drawn over a page. dark: the page under them is dark (light logo, white footer).
void paintPageLogos(QPainter& painter, const QSizeF& page, bool dark);

// Where the logos' row at the top right of a page of `pageWidth` begins, in points: a title on the
// page's top lines ends before it. The page's right inset when there is no logo.
double pageLogosLeft(double pageWidth, bool dark);

// A title set in the width it has: at its font's size when it holds on one line, else shrunk as far
// as `smallest` points (in the font's own units), else on two lines at that size, the second cut
// with "…". Measured and drawn on `device`.
struct PageTitle {
    QFont font;
    QStringList lines;
    double lineHeight = 0;
    double width = 0; // of the longest line

    static PageTitle fit(const QString& text, const QFont& font, double width, double smallest,
                         const QPaintDevice* device);
    double height() const { return lineHeight * double(lines.size()); }
    // Draws the lines from the top-left corner, in the painter's pen.
    void paint(QPainter& painter, const QPointF& topLeft) const;
};

// The band along the bottom edge of every page that the footer line stands in (12 points above the
// edge, one line of 8 points, and a gap above it), in points: a page's own content ends above it.
inline constexpr double kFooterBand = 28;

namespace Export {
// The project information printed by the footers: set at the start of each PDF export (absent
// included) and never restored.
std::optional<ProjectInfo>& info();
// The title of a project's documents: its event's name, else the names of its racks.
QString documentTitle(const Project& project);
} // namespace Export

} // namespace zr
