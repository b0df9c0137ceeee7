/*
 * Checks the cropping geometry first as pure functions, then through a live widget driven by
 * simulated mouse events. Selections are held in unit coordinates, fractions of the picture from 0
 * to 1, while pointer positions are in view points, so most cases convert from one to the other.
 * The widget test is one continuous sequence: each step starts from the size and selection left by
 * the previous one, and a slot records the last signalled value.
 */
#include "photos/cropcanvas.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// Compares position and size separately, each within eps, because dividing by the picture size
// gives fractions such as 0.1 that doubles cannot hold exactly.
bool near(const QRectF& a, const QRectF& b, double eps = 1e-9) {
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps && std::abs(a.width() - b.width()) < eps &&
           std::abs(a.height() - b.height()) < eps;
}

} // namespace

TEST(CropGeometry, FitsThePictureCentred) {
    struct Case {
        const char* name;
        QSizeF area;
        QSize pixels;
        QRectF expected;
    };
    // The smaller of the two ratios sets the scale. For the wide picture that is min(600/1200,
    // 400/400) = 0.5, giving 600 × 200, and the 200 points of spare height are split into 100
    // above and below.
    const Case cases[] = {
        {"wide picture", {600, 400}, {1200, 400}, {0, 100, 600, 200}},
        {"tall picture", {600, 400}, {400, 800}, {200, 0, 200, 400}},
        {"small picture is enlarged", {600, 400}, {60, 40}, {0, 0, 600, 400}},
        {"empty picture", {600, 400}, {0, 40}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(near(CropGeometry::imageRect(c.area, c.pixels), c.expected));
    }
}

TEST(CropGeometry, DragsAreClampedAndDirectionFree) {
    const QRectF image(0, 100, 600, 200);
    struct Case {
        const char* name;
        QPointF start, end;
        QRectF unit;
    };
    // Inside case: x is 60/600 = 0.1 and y is (120 - 100)/200 = 0.1, since the picture starts at y
    // = 100; the size is 240/600 by 80/200.
    const Case cases[] = {
        {"inside", {60, 120}, {300, 200}, {0.1, 0.1, 0.4, 0.4}},
        {"reverse drag", {300, 200}, {60, 120}, {0.1, 0.1, 0.4, 0.4}},
        {"starts outside: nearest edge", {-50, 20}, {300, 200}, {0, 0, 0.5, 0.5}},
        {"ends outside: stops at the edge", {300, 200}, {900, 900}, {0.5, 0.5, 0.5, 0.5}},
        {"over the whole picture and beyond", {-10, 0}, {700, 400}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF got = CropGeometry::dragSelection(c.start, c.end, image);
        EXPECT_TRUE(near(got, c.unit)) << got.x() << " " << got.y() << " " << got.width() << " " << got.height();
    }
    // Both sides must reach 0.01 of the picture, and exactly 0.01 is enough.
    EXPECT_FALSE(CropGeometry::released(QRectF(0.2, 0.2, 0.005, 0.5)));
    EXPECT_FALSE(CropGeometry::released(QRectF(0.2, 0.2, 0.5, 0.009)));
    EXPECT_TRUE(CropGeometry::released(QRectF(0.2, 0.2, 0.01, 0.01)));
    // Unit and view rectangles map both ways.
    const QRectF unit(0.25, 0.5, 0.5, 0.25);
    EXPECT_TRUE(near(CropGeometry::toUnit(CropGeometry::toView(unit, image), image), unit));
}

TEST(Checkerboard, OneMoreRowAndColumnThanFitAndTheFirstSquareDark) {
    // With squares 12 wide, 30/12 rounds down to 2, plus one makes 3. An exact fit such as 24
    // still gets the extra square.
    EXPECT_EQ(Checkerboard::squares({30, 20}), QSize(3, 2));
    EXPECT_EQ(Checkerboard::squares({24, 24}), QSize(3, 3));
    EXPECT_EQ(Checkerboard::squares({0, 0}), QSize(1, 1));
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter has its own block so that it has finished before the pixels are read.
        QPainter p(&image);
        Checkerboard::paint(p, QSizeF(30, 20));
    }
    const auto grey = [&image](int x, int y) { return qRed(image.pixel(x, y)); };
    EXPECT_EQ(grey(0, 0), 56);   // 0.22
    EXPECT_EQ(grey(12, 0), 77);  // 0.3
    EXPECT_EQ(grey(12, 12), 56);
    EXPECT_EQ(grey(29, 19), 77); // the clipped last square (row 1, column 2)
    EXPECT_EQ(qAlpha(image.pixel(29, 19)), 255);
}

TEST(CropCanvasWidget, PointerDrawsClearsAndKeepsTheSelection) {
    CropCanvas canvas;
    canvas.resize(616, 416); // a 600 × 400 area inside the padding
    QImage picture(1200, 400, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    canvas.setImage(picture);
    EXPECT_TRUE(near(canvas.imageRect(), QRectF(8, 108, 600, 200)));

    std::optional<QRectF> last;
    int changes = 0;
    QObject::connect(&canvas, &CropCanvas::selectionChanged, [&](const std::optional<QRectF>& s) {
        last = s;
        ++changes;
    });
    // The press is 60 and 20 points into the picture, hence 0.1 and 0.1.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(68, 128));
    QTest::mouseMove(&canvas, QPoint(69, 129)); // under 3 points: nothing yet
    EXPECT_EQ(changes, 0);
    QTest::mouseMove(&canvas, QPoint(308, 208));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(308, 208));
    ASSERT_TRUE(last);
    EXPECT_TRUE(near(*last, QRectF(0.1, 0.1, 0.4, 0.4)));

    // Resizing keeps the selection on the same part of the picture.
    canvas.resize(316, 216);
    // The picture is now drawn at half the size, but a unit selection does not depend on it.
    EXPECT_TRUE(near(*canvas.selection(), QRectF(0.1, 0.1, 0.4, 0.4)));

    // A thin drag is dropped when released; a click clears.
    canvas.resize(616, 416);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(100, 130));
    QTest::mouseMove(&canvas, QPoint(102, 250));
    QTest::mouseMove(&canvas, QPoint(103, 260)); // 3 points of 600 wide: 0.005
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(103, 260));
    EXPECT_FALSE(last);
    // Gives the click a selection to clear; the thin drag had already left none.
    canvas.setSelection(QRectF(0.1, 0.1, 0.5, 0.5));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(last);
    EXPECT_FALSE(canvas.selection());
}
