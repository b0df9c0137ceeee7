/*
 * Checks the picture operations of ImageOps on small images built in memory, so the expected
 * bytes, sizes and positions can be worked out by hand. The helpers at the top make the sources,
 * straight ARGB32 for ordinary cases and raw premultiplied bytes where exact limits matter.
 * Background tests then read the alpha byte of the result, while the others compare colours,
 * sizes, formats or whole images. The operations that return an image give an optional, which is
 * empty for a null source, so the tests assert that it holds a value before looking at the pixels.
 */
#include "photos/imageops.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zr;

namespace {

// Straight, not premultiplied, ARGB32: the trim and crop tests rely on this format when they check
// that the result keeps the format of its source.
QImage plain(int width, int height, QColor colour = Qt::white) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// 100 × 80 opaque white with an opaque red 40 × 40 square at x 30…69, y 20…59.
QImage redSquare() {
    QImage image = plain(100, 80);
    QPainter p(&image);
    p.fillRect(30, 20, 40, 40, QColor(255, 0, 0));
    return image;
}

// An image whose buffer bytes are exactly the given premultiplied RGBA values.
QImage premultiplied(int width, int height, QRgb (*pixel)(int x, int y)) {
    // The bytes are written directly because setting colours through QImage would premultiply and
    // round them. QRgb only carries four numbers here, so qRgba(7, 0, 0, 7) ends up as the bytes
    // 7, 0, 0, 7.
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixel(x, y);
            // This format stores red, green, blue, alpha in memory order on either endianness,
            // unlike the QRgb integer, hence the byte-by-byte copy.
            uchar* p = image.scanLine(y) + 4 * x;
            p[0] = uchar(qRed(c));
            p[1] = uchar(qGreen(c));
            p[2] = uchar(qBlue(c));
            p[3] = uchar(qAlpha(c));
        }
    return image;
}

// Reads the stored alpha without a colour conversion. It assumes four bytes a pixel with alpha
// last, as in the RGBA8888 formats, and does not check the coordinates.
int alphaAt(const QImage& image, int x, int y) {
    return image.constScanLine(y)[4 * x + 3];
}

} // namespace

// A 3 × 2 picture is 24 bytes with 12 to a row, so pixel (2, 1) starts at byte (1 × 3 + 2) × 4 =
// 20. That offset only works if the rows are packed and the top one comes first.
TEST(ImageEdit, GivesTheBufferTopRowFirstInPremultipliedRgba) {
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixelColor(2, 1, QColor(200, 100, 50, 128));
    int seenWidth = 0, seenHeight = 0;
    QByteArray bytes;
    const std::optional<QImage> out = ImageOps::edit(source, [&](uchar* b, int w, int h) {
        seenWidth = w;
        seenHeight = h;
        // The copy is taken before the writes below, so it shows the pixels as the callback
        // received them. Those writes are then looked for in the returned image.
        bytes = QByteArray(reinterpret_cast<const char*>(b), w * h * 4);
        b[0] = 255; // pixel (0, 0), red
        b[3] = 255;
    });
    ASSERT_TRUE(out);
    EXPECT_EQ(seenWidth, 3);
    EXPECT_EQ(seenHeight, 2);
    EXPECT_EQ(out->format(), QImage::Format_RGBA8888_Premultiplied);
    // Transparent pixels read as four zero bytes; the last pixel is bottom right, premultiplied.
    EXPECT_EQ(bytes.left(20), QByteArray(20, '\0'));
    // Premultiplying by alpha 128 gives 200 × 128 / 255 ≈ 100.4, and likewise 50.2 and 25.1. The
    // slack of 1 allows for either rounding; alpha itself must be exact.
    EXPECT_NEAR(uchar(bytes[20]), 100, 1);
    EXPECT_NEAR(uchar(bytes[21]), 50, 1);
    EXPECT_NEAR(uchar(bytes[22]), 25, 1);
    EXPECT_EQ(uchar(bytes[23]), 128);
    EXPECT_EQ(out->pixelColor(0, 0), QColor(255, 0, 0));
    // The source is untouched.
    EXPECT_EQ(source.pixelColor(0, 0).alpha(), 0);

    // The callback fails the test if it runs: a null image must be turned down before any buffer
    // is handed out.
    EXPECT_FALSE(ImageOps::edit(QImage(), [](uchar*, int, int) { FAIL(); }));
}

TEST(ImageBackground, ThresholdIsThePercentOf765Truncated) {
    struct Case {
        double tolerance;
        qint64 threshold;
    };
    // 765 is 3 × 255, the largest summed difference of three channels. 12.9 % gives 98.685 and so
    // 98; -5 % gives -38.25 and so -38, which shows truncation towards zero, as rounding down
    // would give -39.
    const Case cases[] = {{1, 7},    {5, 38},    {10, 76}, {12, 91}, {12.9, 98},
                          {60, 459}, {100, 765}, {0, 0},   {-5, -38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_EQ(ImageOps::backgroundThreshold(c.tolerance), c.threshold);
    }
    // Converting NaN or infinity to an integer is undefined in C++, so both need a defined answer:
    // NaN counts as 0, and infinity lands above the largest possible distance.
    EXPECT_EQ(ImageOps::backgroundThreshold(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_GT(ImageOps::backgroundThreshold(std::numeric_limits<double>::infinity()), 765);
}

TEST(ImageBackground, ClearsThePlainBackgroundAroundTheSubject) {
    // Tolerance 10 means a threshold of 76. Red is 0 + 255 + 255 = 510 away from the white
    // reference, so the square stays, and x 29 and 30 check both sides of its left edge.
    const std::optional<QImage> cleared = ImageOps::removeBackground(redSquare(), 10);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->size(), QSize(100, 80));
    EXPECT_EQ(alphaAt(*cleared, 0, 0), 0);
    EXPECT_EQ(alphaAt(*cleared, 99, 79), 0);
    EXPECT_EQ(alphaAt(*cleared, 50, 40), 255);
    EXPECT_EQ(alphaAt(*cleared, 30, 20), 255);
    EXPECT_EQ(alphaAt(*cleared, 29, 20), 0);
    // Cleared pixels are transparent black.
    EXPECT_EQ(cleared->pixel(5, 5), 0u);

    // Trimming follows clearing: it finds the subject by the alpha that clearing set to 0, and
    // pixel (30, 20) becomes the new (0, 0).
    const std::optional<QImage> trimmed = ImageOps::trimTransparent(*cleared);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->size(), QSize(40, 40));
    EXPECT_EQ(trimmed->pixelColor(0, 0), QColor(255, 0, 0));
}

TEST(ImageBackground, KeepsWhatTheSubjectEncloses) {
    // A white ring on white is invisible to the test; a black ring shuts in a white hole.
    QImage ring = plain(60, 60);
    {
        // The inner block ends the painter before the picture is used.
        QPainter p(&ring);
        p.fillRect(10, 10, 40, 40, Qt::black);
        p.fillRect(20, 20, 20, 20, Qt::white);
    }
    const std::optional<QImage> cleared = ImageOps::removeBackground(ring, 10);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(alphaAt(*cleared, 5, 5), 0);
    EXPECT_EQ(alphaAt(*cleared, 15, 15), 255);
    // The hole has exactly the background's colour, so only connection to the border can decide;
    // the black band 10 pixels wide stops the fill from getting there.
    EXPECT_EQ(alphaAt(*cleared, 30, 30), 255); // the enclosed hole

    // At 100 % every pixel passes and all of it goes.
    const std::optional<QImage> all = ImageOps::removeBackground(ring, 100);
    ASSERT_TRUE(all);
    // With no visible pixel left there is no rectangle to cut, so trimming gives nothing rather
    // than an empty image.
    EXPECT_FALSE(ImageOps::trimTransparent(*all));
    EXPECT_EQ(alphaAt(*all, 30, 30), 0);
    // Black is 765 from white, just equal to the threshold at 100 %, so the comparison must
    // include the limit.
    EXPECT_EQ(alphaAt(*all, 15, 15), 0);
}

TEST(ImageBackground, AlphaAndDistanceLimitsAreExact) {
    // A 5 × 3 white picture whose top-middle pixel (2, 0) is the one under test; it touches the border.
    struct Case {
        const char* name;
        QRgb pixel; // premultiplied bytes
        double tolerance;
        bool cleared;
    };
    // The corners are white, so distances are from 255, 255, 255, and tolerance 1 allows 7. Alpha
    // 7 goes although its colour is far off; from alpha 8 on the colour decides. The last case
    // sums to 3 + 3 + 4 = 10 and stays, whereas its euclidean distance, about 5.8, would have
    // passed.
    const Case cases[] = {
        {"alpha 7, any colour", qRgba(7, 0, 0, 7), 1, true},
        {"alpha 8, far colour", qRgba(8, 0, 0, 8), 1, false},
        {"alpha 8, near colour", qRgba(8, 8, 8, 8), 100, true},
        {"distance 7 at tolerance 1", qRgba(248, 255, 255, 255), 1, true},
        {"distance 8 at tolerance 1", qRgba(247, 255, 255, 255), 1, false},
        {"summed, not euclidean", qRgba(252, 252, 251, 255), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pixel callback is a plain function pointer, so the lambda cannot capture the case. A
        // static variable can be read without capture, and it must be set before the image is
        // built.
        static QRgb under;
        under = c.pixel;
        const QImage image = premultiplied(
            5, 3, [](int x, int y) { return x == 2 && y == 0 ? under : qRgba(255, 255, 255, 255); });
        const std::optional<QImage> out = ImageOps::removeBackground(image, c.tolerance);
        ASSERT_TRUE(out);
        EXPECT_EQ(alphaAt(*out, 2, 0) == 0, c.cleared);
    }
}

TEST(ImageBackground, ReferenceIsTheTruncatedMeanOfTheCorners) {
    // Corners 255, 255, 255 and 254 give the reference 254: at tolerance 0 only pixels of exactly 254
    // go, and the three corners of 255 (distance 3) stay.
    const QImage image = premultiplied(4, 4, [](int x, int y) {
        // The mean is (3 × 255 + 254) / 4 = 254.75, truncated to 254. Pixel (1, 0) has that value
        // too but is no corner, so it shows that clearing goes by the reference and not by
        // position.
        const int v = (x == 3 && y == 3) || (x == 1 && y == 0) ? 254 : 255;
        return qRgba(v, v, v, 255);
    });
    const std::optional<QImage> out = ImageOps::removeBackground(image, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(alphaAt(*out, 3, 3), 0);
    EXPECT_EQ(alphaAt(*out, 1, 0), 0);
    EXPECT_EQ(alphaAt(*out, 0, 0), 255);
    EXPECT_EQ(alphaAt(*out, 3, 0), 255);
    EXPECT_EQ(alphaAt(*out, 0, 3), 255);
}

TEST(ImageBackground, TinyAndThinPicturesAndLargeFills) {
    // In a 1 × 1 picture the four corners are the same pixel, so the reference is its own colour
    // and it is cleared.
    const std::optional<QImage> single = ImageOps::removeBackground(plain(1, 1, Qt::darkCyan), 1);
    ASSERT_TRUE(single);
    EXPECT_EQ(alphaAt(*single, 0, 0), 0);

    // One row and one column: every pixel is a border pixel of both kinds.
    for (const QSize size : {QSize(7, 1), QSize(1, 7)}) {
        // The halved sizes put the black pixel at (3, 0) in the row and at (0, 3) in the column,
        // in the middle of the line either way.
        QImage line = plain(size.width(), size.height());
        line.setPixelColor(size.width() / 2, size.height() / 2, Qt::black);
        const std::optional<QImage> out = ImageOps::removeBackground(line, 10);
        ASSERT_TRUE(out);
        EXPECT_EQ(alphaAt(*out, 0, 0), 0);
        EXPECT_EQ(alphaAt(*out, size.width() / 2, size.height() / 2), 255);
    }

    // A plain picture large enough to overflow any recursive fill.
    const std::optional<QImage> big = ImageOps::removeBackground(plain(1500, 1500, Qt::gray), 5);
    ASSERT_TRUE(big);
    // A pixel near the centre shows that the fill got through the 2,250,000 pixels and not just
    // along the border.
    EXPECT_EQ(alphaAt(*big, 749, 749), 0);

    EXPECT_FALSE(ImageOps::removeBackground(QImage(), 10));
    ImageOps::clearBackground(nullptr, 10, 10, 10); // no buffer, no harm
}

// An empty optional stands both for nothing to cut and for nothing visible. Alpha 8 still counts
// as transparent and 9 as visible, the same limit on either side of which the faint border and its
// inside are placed.
TEST(ImageTrim, CutsOnlyWhatIsTransparent) {
    struct Case {
        const char* name;
        QImage image;
        std::optional<QSize> trimmed;
    };
    QImage leftColumn = plain(10, 6, Qt::blue);
    for (int y = 0; y < 6; ++y)
        leftColumn.setPixelColor(0, y, Qt::transparent);
    QImage faintBorder = plain(10, 6, QColor(0, 0, 0, 8));
    {
        QPainter p(&faintBorder);
        // Source mode replaces the pixels. The default mode would blend alpha 9 over 8 into about
        // 17, and the case would no longer test the limit.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(1, 1, 8, 4, QColor(0, 0, 0, 9));
    }
    // Two opposite corners touch the four edges between them, so nothing can be cut although
    // nearly the whole picture is transparent.
    QImage corners = plain(10, 6, Qt::transparent);
    corners.setPixelColor(0, 0, Qt::red);
    corners.setPixelColor(9, 5, Qt::red);
    const Case cases[] = {
        {"fully transparent", plain(10, 6, Qt::transparent), std::nullopt},
        {"visible to every edge", corners, std::nullopt},
        {"opaque", plain(10, 6, Qt::blue), std::nullopt},
        {"transparent left column", leftColumn, QSize(9, 6)},
        {"border of alpha 8", faintBorder, QSize(8, 4)},
        {"empty image", QImage(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> out = ImageOps::trimTransparent(c.image);
        // This must stop the test on a mismatch, since the size check below dereferences both
        // optionals after testing only one.
        ASSERT_EQ(out.has_value(), c.trimmed.has_value());
        if (out) {
            EXPECT_EQ(out->size(), *c.trimmed);
        }
    }
    // The result is cut out of the source, in the source's format.
    const std::optional<QImage> out = ImageOps::trimTransparent(leftColumn);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format(), QImage::Format_ARGB32);
}

TEST(ImageCrop, MakesTheRectangleWholePixelsAndClipsIt) {
    struct Case {
        const char* name;
        QRectF unit;
        std::optional<QRect> pixels;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Units are fractions of the 100 × 80 picture. For x 0.105 and width 0.2, the edges 10.5 and
    // 30.5 move out to 10 and 31, a width of 21. A rectangle from 90 to 140 is clipped to 90…100.
    // After that each side needs at least 2 pixels: 0.01 of the width is 1 and is refused, 0.02 is
    // 2 and passes.
    const Case cases[] = {
        {"right half", {0.5, 0, 0.5, 1}, QRect(50, 0, 50, 80)},
        {"rounded outwards", {0.105, 0.1, 0.2, 0.2}, QRect(10, 8, 21, 16)},
        {"past the edge", {0.9, 0.9, 0.5, 0.5}, QRect(90, 72, 10, 8)},
        {"before the origin", {-0.5, -0.5, 0.6, 0.6}, QRect(0, 0, 10, 8)},
        {"one pixel wide", {0.5, 0, 0.01, 1}, std::nullopt},
        {"one pixel high", {0, 0.5, 1, 0.0125}, std::nullopt},
        {"two by two", {0, 0, 0.02, 0.025}, QRect(0, 0, 2, 2)},
        {"outside", {1.5, 0, 0.5, 1}, std::nullopt},
        {"not a number", {nan, 0, 0.5, 0.5}, std::nullopt},
        {"infinite", {0, 0, std::numeric_limits<double>::infinity(), 1}, std::nullopt},
    };
    const QImage image = redSquare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> out = ImageOps::crop(image, c.unit);
        ASSERT_EQ(out.has_value(), c.pixels.has_value());
        if (out) {
            // Comparing with a plain copy checks the position and the pixels as well as the size.
            EXPECT_EQ(*out, image.copy(*c.pixels));
        }
    }
    EXPECT_EQ(ImageOps::crop(image, {0, 0, 0.5, 0.5})->format(), QImage::Format_ARGB32);
    EXPECT_FALSE(ImageOps::crop(QImage(), {0, 0, 1, 1}));
}

TEST(ImageRotate, TurnsAQuarterAsSeenOnScreen) {
    // 3 × 2: a red top-left pixel, a blue bottom-right one.
    QImage image = plain(3, 2, Qt::white);
    // Clockwise, (x, y) in a picture of height h goes to (h - 1 - y, x): red (0, 0) lands on (1,
    // 0) and blue (2, 1) on (0, 2). The uneven sides make the swap of width and height visible.
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(2, 1, Qt::blue);

    const std::optional<QImage> clockwise = ImageOps::rotate(image, true);
    ASSERT_TRUE(clockwise);
    EXPECT_EQ(clockwise->size(), QSize(2, 3));
    EXPECT_EQ(clockwise->pixelColor(1, 0), QColor(Qt::red)); // top left goes to top right
    EXPECT_EQ(clockwise->pixelColor(0, 2), QColor(Qt::blue));

    const std::optional<QImage> anticlockwise = ImageOps::rotate(image, false);
    ASSERT_TRUE(anticlockwise);
    EXPECT_EQ(anticlockwise->pixelColor(0, 2), QColor(Qt::red)); // top left goes to bottom left
    EXPECT_EQ(anticlockwise->pixelColor(1, 0), QColor(Qt::blue));

    const std::optional<QImage> back = ImageOps::rotate(*clockwise, false);
    ASSERT_TRUE(back);
    // QImage's comparison also looks at the format, so the result is brought back to the source's
    // format first.
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), image);

    EXPECT_EQ(ImageOps::rotate(redSquare(), true)->size(), QSize(80, 100));
    EXPECT_FALSE(ImageOps::rotate(QImage(), true));
}

TEST(ImageResize, ScalesToAWidthKeepingTheRatio) {
    // The height follows the ratio, 80 × 50 / 100 = 40. A fraction is dropped, 1000 / 3 giving
    // 333, but the height never reaches 0: 3 × 10 / 1000 still gives one row. Widths above the
    // source's enlarge it.
    EXPECT_EQ(ImageOps::resize(redSquare(), 50)->size(), QSize(50, 40));
    EXPECT_EQ(ImageOps::resize(plain(3, 1000), 1)->size(), QSize(1, 333));
    EXPECT_EQ(ImageOps::resize(plain(1000, 3), 10)->size(), QSize(10, 1)); // at least one row
    EXPECT_EQ(ImageOps::resize(plain(2, 3), 4)->size(), QSize(4, 6));
    EXPECT_EQ(ImageOps::resize(redSquare(), 50)->format(), QImage::Format_RGBA8888_Premultiplied);

    const QImage image = redSquare();
    for (int width : {0, -3, 100}) {
        SCOPED_TRACE(width);
        const std::optional<QImage> same = ImageOps::resize(image, width);
        ASSERT_TRUE(same);
        // An equal cache key means the very same shared pixels, neither copied nor converted. An
        // unscaled result therefore keeps the source's format, while a scaled one is premultiplied
        // RGBA.
        EXPECT_EQ(same->cacheKey(), image.cacheKey());
    }
    EXPECT_FALSE(ImageOps::resize(QImage(), 10));
}
