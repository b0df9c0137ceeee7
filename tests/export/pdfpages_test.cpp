/*
 * Builds small PDFs in memory and reads them back as page sizes, text or rendered pixels, to check
 * the page builder, the tables and their titles, the footer and the logos. Where exact colours or
 * transparency matter, the footer and logos are painted straight onto an image instead. What they
 * show depends on shared state, the logo settings and the project info, which two scope objects
 * set for the length of a test. Some tests also save their pictures in the test output folder.
 */
#include "export/pdfpages.h"

#include "app/settings.h"
#include "export/pdfread.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// Numbers the rows from 1 in their first cell, so that the text of a page tells which rows landed
// on it. Zero gives no rows at all.
std::vector<QStringList> numberedRows(int n) {
    std::vector<QStringList> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({QStringLiteral("ligne%1").arg(i), QStringLiteral("b"), QStringLiteral("c")});
    return rows;
}

// A document holding just one table, its three columns adding up to 700 points of the 842 of a
// landscape A4 page.
QByteArray tableDocument(int rows) {
    return pdfDocument([&](PageAdder& adder) {
        TablePage::addPages(adder, QStringLiteral("Nomenclature"),
                            {QStringLiteral("Nom"), QStringLiteral("Marque"), QStringLiteral("Note")},
                            {200, 200, 300}, numberedRows(rows));
    });
}

// Both logo settings as wanted for one test, then as they were.
struct LogoSettings {
    bool client, company;
    // The initialisers read the current settings before the body overwrites them; these saved
    // values are what the destructor puts back.
    LogoSettings(bool useClient, bool useCompany)
        : client(AppSettings::shared().useClientLogo()), company(AppSettings::shared().useCompanyLogo()) {
        AppSettings::shared().setUseClientLogo(useClient);
        AppSettings::shared().setUseCompanyLogo(useCompany);
    }
    // Runs as well when a failed ASSERT leaves the test early, so the settings do not leak into
    // the next test.
    ~LogoSettings() {
        AppSettings::shared().setUseClientLogo(client);
        AppSettings::shared().setUseCompanyLogo(company);
    }
};

// Sets the project info for a scope and leaves none behind. The earlier value is not restored, so
// scopes must not be nested: the end of an inner one would empty the outer one's info too.
struct InfoScope {
    explicit InfoScope(std::optional<ProjectInfo> info) { Export::info() = std::move(info); }
    ~InfoScope() { Export::info().reset(); }
};

// Counts the pixels with a grey level under 245, so nearly white ones are left out. The area is
// clamped to the image and may reach past its edges; the loops include bottom() and right(), which
// in a QRect are the last row and column inside it.
int nonWhite(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qGray(image.pixel(x, y)) < 245) ++count;
    return count;
}

} // namespace

TEST(PdfDocument, EachPageHasItsOwnMediaBox) {
    std::vector<QSizeF> painted;
    const QByteArray pdf = pdfDocument([&](PageAdder& adder) {
        const auto paint = [&](QPainter& painter, const QSizeF& size) {
            painted.push_back(size);
            painter.drawText(QPointF(40, 40), QStringLiteral("Élévation"));
        };
        adder.add(paint, pageA4Landscape());
        adder.add(paint, pageA4Landscape());
        // The A3 page stands between A4 ones, so the size has to change for one page and then
        // change back.
        adder.add(paint, pageA3Landscape());
        adder.add(paint, pageA4Landscape());
    });
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    const std::vector<QSizeF> expected{{842, 595}, {842, 595}, {1191, 842}, {842, 595}};
    EXPECT_EQ(painted, expected);
    const auto sizes = testpdf::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), expected.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sizes[i].width(), expected[i].width(), 0.5);
        EXPECT_NEAR(sizes[i].height(), expected[i].height(), 0.5);
    }
    // Pages are counted from 1 here, so 3 is the A3 page. The accented letters must survive the
    // trip through the PDF's text.
    EXPECT_TRUE(testpdf::pageText(pdf, 3).contains(QStringLiteral("Élévation")));
}

TEST(PdfDocument, PainterUnitsArePointsFromTheTopLeft) {
    // A black square of 100 points at (100, 50) must land there at 72 dpi.
    const QByteArray pdf = pdfDocument([](PageAdder& adder) {
        adder.add([](QPainter& painter, const QSizeF&) { painter.fillRect(QRectF(100, 50, 100, 100), Qt::black); },
                  pageA4Landscape());
    });
    const QImage page = testpdf::renderPage(pdf, 1, 72);
    ASSERT_EQ(page.size(), QSize(842, 595));
    // The square covers x 100 to 200 and y 50 to 150, so this is its centre; the three points
    // below lie 10 outside its left, top and right edges. With y counted from the bottom it would
    // land at 445 to 545 and leave the centre white.
    EXPECT_LT(qGray(page.pixel(150, 100)), 20);
    EXPECT_GT(qGray(page.pixel(90, 100)), 235);
    EXPECT_GT(qGray(page.pixel(150, 40)), 235);
    EXPECT_GT(qGray(page.pixel(210, 100)), 235);
}

TEST(PdfDocument, ABuildWithoutPagesGivesOneBlankPage) {
    const QByteArray pdf = pdfDocument([](PageAdder&) {});
    ASSERT_FALSE(pdf.isEmpty());
    const auto sizes = testpdf::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_NEAR(sizes[0].width(), 842, 0.5);
}

TEST(PdfDocument, AnUnusableSizeGivesAnA4LandscapePage) {
    const QByteArray pdf = pdfDocument([](PageAdder& adder) {
        // No paint function is given either: a page with nothing to draw still has to be added.
        // The second size has a usable height, so one bad dimension is enough for the fallback.
        adder.add({}, QSizeF(0, 0));
        adder.add({}, QSizeF(std::numeric_limits<double>::infinity(), 10));
    });
    const auto sizes = testpdf::pageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2u);
    for (const auto& size : sizes) EXPECT_NEAR(size.width(), 842, 0.5);
}

// Five items by two give chunks of 2, 2 and 1. An empty list gives no chunk, not one empty chunk,
// and a size of 0 is taken as 1, since chunks of nothing would never use up the list.
TEST(Chunked, CutsInOrderWithTheRemainderLast) {
    struct Case {
        const char* name;
        std::vector<int> items;
        int n;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {"empty", {}, 28, {}},
        {"exact", {1, 2, 3, 4}, 2, {{1, 2}, {3, 4}}},
        {"remainder", {1, 2, 3, 4, 5}, 2, {{1, 2}, {3, 4}, {5}}},
        {"fewer than n", {1, 2}, 28, {{1, 2}}},
        {"zero counts as one", {1, 2}, 0, {{1}, {2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chunked(c.items, c.n), c.expected);
    }
}

TEST(TablePage, TwentyEightRowsAPageWithTitleAndHeadersRepeated) {
    struct Case {
        int rows;
        size_t pages;
    };
    // The counts sit on both sides of the page limit: 28 rows fill one page, 29 need a second, and
    // 57 are 28 + 28 + 1, so three pages.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{28, 1}, Case{29, 2}, Case{57, 3}}) {
        SCOPED_TRACE(c.rows);
        const QByteArray pdf = tableDocument(c.rows);
        if (c.pages == 0) {
            // No page for an empty table: only the blank page of an otherwise empty document.
            EXPECT_FALSE(testpdf::pageText(pdf).contains(QStringLiteral("Nomenclature")));
            continue;
        }
        ASSERT_EQ(testpdf::pageSizes(pdf).size(), c.pages);
        for (size_t p = 1; p <= c.pages; ++p) {
            const QString text = testpdf::pageText(pdf, static_cast<int>(p));
            EXPECT_TRUE(text.contains(QStringLiteral("Nomenclature")));
            EXPECT_TRUE(text.contains(QStringLiteral("Marque")));
        }
    }
    // Checks the break itself: row 28 closes the first page and row 29 opens the second, with no
    // row repeated.
    const QByteArray pdf = tableDocument(29);
    const QString second = testpdf::pageText(pdf, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("ligne29")));
    EXPECT_FALSE(second.contains(QStringLiteral("ligne28")));
    EXPECT_TRUE(testpdf::pageText(pdf, 1).contains(QStringLiteral("ligne28")));
}

TEST(TablePage, ZebraRestartsOnEachPage) {
    const QByteArray pdf = tableDocument(29);
    // 144 dpi gives two pixels a point, hence the factors of 2 in the positions below.
    const QImage first = testpdf::renderPage(pdf, 1, 144);
    const QImage second = testpdf::renderPage(pdf, 2, 144);
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // The folder has to exist first, as QImage::save does not create it.
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    first.save(QStringLiteral(ZR_TEST_OUTPUT "/table_page_1.png"));
    // Find the rule under the header on the right side of the page, where no text is.
    const int x = 800 * 2;
    // Returns the first dark pixel going down the column, or -1 if there is none. The search
    // starts at 60 points, below the logos, which lie between 18 and 52 points from the top and
    // can cross this same column.
    const auto ruleOf = [&](const QImage& page) {
        for (int y = 60 * 2; y < 200 * 2; ++y)
            if (qGray(page.pixel(x, y)) < 80) return y;
        return -1;
    };
    const int rule = ruleOf(first);
    ASSERT_GT(rule, 0);
    // Both pages are sampled from the first page's rule, so the offsets below hold for the second
    // only if its rule is at the same height.
    EXPECT_EQ(ruleOf(second), rule);
    const auto rowShade = [&](const QImage& page, int row) {
        // Rows are 17 points high and sampled at mid-height: row index 1 is at 17 + 8.5 = 25.5
        // points, or 51 pixels, plus 2 to get clear of the rule.
        return qGray(page.pixel(x, rule + 2 + static_cast<int>((row * 17 + 8.5) * 2)));
    };
    EXPECT_GT(rowShade(first, 0), 250);           // row 1: white
    // 0.94 × 255 is 239.7, which rounds to the 240 expected here.
    EXPECT_NEAR(rowShade(first, 1), 240, 3);      // row 2: grey 0.94
    EXPECT_NEAR(rowShade(first, 27), 240, 3);     // row 28: grey
    EXPECT_GT(rowShade(second, 0), 250);          // row 29, first of page 2: white again
    EXPECT_GT(rowShade(second, 1), 250);          // nothing below the last row
}

TEST(TablePage, ALongCellIsElidedOnOneLine) {
    // "FIN" marks the end of the text: if it can be read back from the page, the cell was not
    // shortened.
    const QString longText = QStringLiteral("Convertisseur très long ") + QString(40, QLatin1Char('x')) +
                             QStringLiteral("FIN");
    const QByteArray pdf = pdfDocument([&](PageAdder& adder) {
        TablePage::addPages(adder, QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}, {80, 80},
                            {{longText, QStringLiteral("voisin")}});
    });
    const QString text = testpdf::pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Convert")));
    EXPECT_TRUE(text.contains(QStringLiteral("…")));
    EXPECT_FALSE(text.contains(QStringLiteral("FIN")));
    // The next cell must stay whole beside the shortened one.
    EXPECT_TRUE(text.contains(QStringLiteral("voisin")));
}

// A table page's long title shrinks, then takes two lines, and ends before the logos.
TEST(TablePage, ALongTitleEndsBeforeTheLogos) {
    const auto render = [](const QString& title) {
        const QByteArray pdf = pdfDocument([&](PageAdder& adder) {
            TablePage::addPages(adder, title, {QStringLiteral("A")}, {200}, {{QStringLiteral("x")}});
        });
        return testpdf::renderPage(pdf, 1, 72);
    };
    // The reference page, alike but for its one-letter title: what differs from it near the top
    // belongs to the title, while the logos, being the same on both pages, cancel out.
    const QImage bare = render(QStringLiteral("N"));
    struct Case {
        const char* name;
        QString title;
        int lines;
    };
    const Case cases[] = {
        {"shrunk onto one line", QStringLiteral("Nomenclature — Régie de diffusion principale du plateau B, côté jardin"), 1},
        {"on two lines", QStringLiteral("Nomenclature — Régie de diffusion principale du plateau B ").repeated(3), 2},
    };
    const double logos = pageLogosLeft(kPageA4Width, false);
    // Without a logo there would be nothing for the title to stop at, and the test would pass for
    // no reason.
    ASSERT_LT(logos, kPageA4Width - 28) << "the page must show a logo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage page = render(c.title);
        ASSERT_EQ(page.size(), bare.size());
        const QString folder = QStringLiteral(ZR_TEST_OUTPUT);
        QDir().mkpath(folder);
        page.save(QDir(folder).filePath(QStringLiteral("table-title-%1-lines.png").arg(c.lines)));
        QRect title;
        // The title's own band: the header and the rule below it move down with a taller title.
        for (int y = 0; y < 58; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != bare.pixel(x, y)) title |= QRect(x, y, 1, 1);
        ASSERT_FALSE(title.isEmpty());
        // At 72 dpi a pixel is a point, so the pixel column compares directly with the logos' left
        // edge.
        EXPECT_LT(title.right(), logos);
        // The height of the changed area tells the layouts apart: up to 20 pixels is one line,
        // more is two.
        EXPECT_EQ(title.height() > 20, c.lines == 2) << title.height();
    }
}

TEST(PageFooter, ShowsTheProjectLineOnlyWhenThereIsOne) {
    struct Case {
        const char* name;
        std::optional<ProjectInfo> info;
        QString expected; // empty: no footer
    };
    // Fields made of spaces count as missing, and the others are trimmed. Separators stand only
    // between fields that are there: none for the venue alone, three for all four.
    const Case cases[] = {
        {"absent", std::nullopt, {}},
        {"all spaces", ProjectInfo{QStringLiteral("  "), QStringLiteral(" "), {}, {}}, {}},
        {"venue only", ProjectInfo{{}, {}, QStringLiteral("Zénith"), {}}, QStringLiteral("Zénith")},
        {"all four", ProjectInfo{QStringLiteral(" Gala "), QStringLiteral("12/05"), QStringLiteral("Zénith"),
                                 QStringLiteral("Léa 06")},
         QStringLiteral("Gala  ·  12/05  ·  Zénith  ·  Léa 06")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InfoScope scope(c.info);
        // With both logos off, the footer is the only thing that can mark the page.
        LogoSettings logos(false, false);
        const QByteArray pdf = pdfDocument([](PageAdder& adder) {
            adder.add([](QPainter& painter, const QSizeF& size) { paintPageLogos(painter, size, false); },
                      pageA4Landscape());
        });
        const QString text = testpdf::pageText(pdf, 1).trimmed();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        } else {
            // Compares the first field and the number of separators, not the whole line, so the
            // spacing given back by text extraction does not matter.
            EXPECT_TRUE(text.contains(c.expected.section(QStringLiteral("  ·  "), 0, 0))) << text.toStdString();
            EXPECT_EQ(text.count(QStringLiteral("·")), c.expected.count(QStringLiteral("·")));
            // Bottom left: the text sits in the last 30 points of the page.
            const QImage page = testpdf::renderPage(pdf, 1, 72);
            EXPECT_GT(nonWhite(page, QRect(28, 595 - 30, 200, 20)), 0);
            // Rows 0 to 554 must stay blank, which shows that the footer does not stray upwards.
            EXPECT_EQ(nonWhite(page, QRect(0, 0, 842, 595 - 40)), 0);
        }
    }
}

TEST(PageFooter, WhiteOnDarkPagesAndGreyOnLightPages) {
    InfoScope scope(ProjectInfo{QStringLiteral("Gala"), {}, {}, {}});
    LogoSettings logos(false, false);
    const auto render = [](bool dark) {
        QImage image(842, 595, QImage::Format_RGB32);
        image.setDotsPerMeterX(2835); // 72 dpi: one pixel a point
        image.setDotsPerMeterY(2835);
        image.fill(dark ? Qt::black : Qt::white);
        QPainter painter(&image);
        paintPageLogos(painter, QSizeF(842, 595), dark);
        return image;
    };
    const QImage light = render(false);
    const QImage dark = render(true);
    // Both start at the far end of their range, so an area with no text leaves them at the
    // background's value or beyond and fails the checks below.
    int darkest = 255;
    int brightest = 0;
    for (int y = 595 - 30; y < 595 - 10; ++y)
        for (int x = 28; x < 80; ++x) {
            darkest = std::min(darkest, qGray(light.pixel(x, y)));
            brightest = std::max(brightest, qGray(dark.pixel(x, y)));
        }
    // Black at 55 % over white, white at 60 % over black: never full black or white, but drawn.
    EXPECT_GE(darkest, 255 * 0.45 - 4);
    // Full ink would be 255 × 0.45, about 115. The lower bound allows 4 levels of rounding, while
    // this upper one makes sure that text was drawn, even if thin strokes do not reach full ink.
    EXPECT_LT(darkest, 200);
    EXPECT_LE(brightest, 255 * 0.6 + 4);
    EXPECT_GT(brightest, 60);
}

TEST(PageLogos, FollowTheSettings) {
    // No project info means no footer, so whatever is drawn comes from the logos.
    InfoScope scope(std::nullopt);
    // The second half needs a built-in company logo to draw.
    ASSERT_TRUE(AppSettings::defaultCompanyLogo().has_value());
    const auto render = [](bool dark) {
        QImage image(842, 595, QImage::Format_ARGB32);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        // On a transparent image the alpha tells drawn pixels from untouched ones whatever their
        // colour, so a white logo is found too.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintPageLogos(painter, QSizeF(842, 595), dark);
        return image;
    };
    // The smallest box around the drawn pixels; it stays null if nothing was drawn.
    const auto drawnArea = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
        return box;
    };
    {
        LogoSettings logos(false, false);
        EXPECT_TRUE(drawnArea(render(false)).isNull());
    }
    {
        LogoSettings logos(false, true);
        const QImage light = render(false);
        const QRect box = drawnArea(light);
        ASSERT_FALSE(box.isNull());
        // Top right: 18 points from the top, 28 from the right, within 120 × 34.
        EXPECT_GE(box.top(), 18);
        // right() is the last column inside the box. With the check against 842 - 120 below, the
        // logo's right edge must fall between 722 and 814.
        EXPECT_LE(box.right(), 842 - 28);
        EXPECT_LE(box.width(), 120);
        EXPECT_LE(box.height(), 34);
        EXPECT_GE(box.right(), 842 - 120);
        // The light and dark pages are required to differ only when there is a separate logo for
        // light pages.
        if (AppSettings::defaultCompanyLogoOnLight()) {
            EXPECT_NE(light, render(true));
        }
        QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
        light.save(QStringLiteral(ZR_TEST_OUTPUT "/page_logos_light.png"));
    }
}
