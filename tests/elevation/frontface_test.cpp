/*
 * Checks the drawn front plates of devices, partly through the helper functions that decide what
 * to show and partly by reading pixels. The face() helper paints one plate on an image of its own,
 * and the tests sample points whose colour follows from the layout arithmetic, count lit or
 * painted pixels, or compare whole images. Sizes are in points, and the scale sets how many pixels
 * a point gets. The last test also saves a sheet of all styles for a person to look at.
 */
#include "elevation/frontface.h"

#include "support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zr;
using namespace zr::test;

namespace {

// The plate fills the whole image from its origin, so a sampled point is also a position on the
// plate.
QImage face(const DeviceSpec& s, QSizeF size, double scale = 1) {
    return picture(size, scale, [&](QPainter& p) { FrontFace::paint(p, QRectF(QPointF(0, 0), size), s); });
}

} // namespace

TEST(FrontFace, ModelNamesChooseScreensAndMachines) {
    struct Case {
        const char* model;
        int screens;
        bool twin;
    };
    const Case cases[] = {
        {"SmartView Triple Duo", 3, false}, {"SmartView Duo 2", 2, false}, {"smartview duo", 1, false},
        {"Mac mini X2", 1, false},          {"Mac mini x2", 1, true},      {"Boxx2 Pro", 1, true},
    };
    // Matching is by case: "Duo" gives two screens but "duo" one, and "x2" makes a twin, even
    // inside a word, while "X2" does not. A name with both Triple and Duo counts as three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(FrontFace::screenCount(c.model), c.screens);
        EXPECT_EQ(FrontFace::isTwin(c.model), c.twin);
    }
}

TEST(FrontFace, TheBrandIsWrittenExceptOnDrawersAndGenericItems) {
    struct Case {
        const char* brand;
        FaceStyle face;
        bool shown;
    };
    const Case cases[] = {
        {"Blackmagic", FaceStyle::server, true}, {"Générique", FaceStyle::vent, false},
        {"générique", FaceStyle::vent, true},    {"", FaceStyle::server, false},
        {"Adam Hall", FaceStyle::drawer, false},
    };
    // The generic brand is recognised by its exact spelling; with a small first letter it is
    // written like any other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand);
        EXPECT_EQ(FrontFace::showsBrand(spec(c.brand, "M", c.face, 1, 1)), c.shown);
    }
    // The caption lies on the plate just inside the left ear: bright pixels there only when written.
    auto lit = [](const QImage& img) {
        // The window is 29 by 7 pixels, 203 in all, and a pixel counts as lit when its lightness
        // is above 110 of 255.
        int n = 0;
        for (int y = 4; y < 11; ++y)
            for (int x = 31; x < 60; ++x)
                if (img.pixelColor(x, y).lightness() > 110) ++n;
        return n;
    };
    EXPECT_GT(lit(face(spec("SONY", "M", FaceStyle::panel, 1, 1), {440, 40})), 5);
    EXPECT_EQ(lit(face(spec("Générique", "M", FaceStyle::panel, 1, 1), {440, 40})), 0);
}

TEST(FrontFace, NetworkPortsAndCagesStandWhereTheGeometrySaysAtScaleOne) {
    const QImage img = face(spec("", "Switch", FaceStyle::network, 1, 1), {440, 40});
    // The margins are 28 at each side and 5 above and below: 440 − 56 = 384 and 40 − 10 = 30.
    EXPECT_EQ(FrontFace::innerArea(440, 40), QRectF(28, 5, 384, 30));
    // The 13th port of the first row ends at x = 329, its top edge at 20 − 12 = 8.
    EXPECT_TRUE(isColour(img, 328.5, 12, Qt::black));
    // Samples are taken at pixel centres: 328.5 is the last pixel inside the port's edge at 329,
    // and 329.5 the first one past it.
    EXPECT_FALSE(isColour(img, 329.5, 12, Qt::black));
    // The cages run from 362 to 382 and from 386 to 406.
    EXPECT_TRUE(isColour(img, 362.5, 20, Qt::black));
    EXPECT_TRUE(isColour(img, 381.5, 20, Qt::black));
    // The middle of the 4-point gap between the cages, which proves they are two and not one wide
    // block.
    EXPECT_FALSE(isColour(img, 384, 20, Qt::black));
    EXPECT_TRUE(isColour(img, 386.5, 20, Qt::black));
    // Ears at both ends, lighter than the plate's middle.
    EXPECT_TRUE(isColour(img, 2, 20, grey(0.16), 2));
    // The mirror image of the sample at 2: pixels run from 0 to 439, and 439 − 2 = 437.
    EXPECT_TRUE(isColour(img, 437, 20, grey(0.16), 2));
}

TEST(FrontFace, ButtonGridsHaveTwoRowsOnlyAboveThirtyPoints) {
    // The router's keys start at x = 28 + 70 with a pitch of (384 − 112) / 16 = 17; the second row
    // lights column 9, the first row columns 0 and 11. Count the lit keys down columns 9 and 0.
    auto litKeys = [](const QImage& img, double x) {
        // Counts runs of the lit colour and not pixels: a key is added where a run begins, so its
        // height does not matter.
        int keys = 0;
        bool inKey = false;
        for (int y = 0; y < img.height(); ++y) {
            const bool key = near(img.pixelColor(int(x), y), grey(0.70), 4);
            if (key && !inKey) ++keys;
            inKey = key;
        }
        return keys;
    };
    const DeviceSpec router = spec("", "R", FaceStyle::router, 1, 1);
    // Half a pitch is added to reach the middle of the key: 98 + 153 + 8.5 = 259.5, which litKeys
    // cuts to pixel 259.
    const double column9 = 98 + 9 * 17 + 8.5;
    const double column0 = 98 + 8.5;
    // A plate 40 high has an inner height of exactly 30 and keeps one row; one point more gives
    // the second. Column 9 is lit in the second row alone, so its count goes from 0 to 1, while
    // column 0 stays at 1.
    const QImage low = face(router, {440, 40});
    const QImage high = face(router, {440, 41});
    EXPECT_EQ(litKeys(low, column0), 1);
    EXPECT_EQ(litKeys(low, column9), 0);
    EXPECT_EQ(litKeys(high, column0), 1);
    EXPECT_EQ(litKeys(high, column9), 1);
}

TEST(FrontFace, AHalfWidthCanvasDrawsEverythingAtHalfScale) {
    const DeviceSpec net = spec("", "Switch", FaceStyle::network, 1, 1);
    // Both images come out at 880 × 80 pixels, 440 × 2 and 220 × 4 across, so they can be compared
    // pixel by pixel.
    const QImage full = face(net, {440, 40}, 2);
    const QImage half = face(net, {220, 20}, 4);
    ASSERT_EQ(full.size(), half.size());
    int differing = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (!near(full.pixelColor(x, y), half.pixelColor(x, y), 40)) ++differing;
    // Edges and text may be rendered slightly differently at the two sizes, so up to 1 % of the
    // pixels, fewer than 704 of 70,400, may differ by more than the tolerance.
    EXPECT_LT(differing, full.width() * full.height() / 100);
}

// Whether any pixel of `img` (in points) outside `keep` was painted.
bool paintedOutside(const QImage& img, const QRectF& keep) {
    // Pixel indices are turned back into points, taken at the pixel's centre: at scale 2, pixel 3
    // lies at 1.75.
    const double s = img.devicePixelRatio();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).alpha() != 0 && !keep.contains(QPointF((x + 0.5) / s, (y + 0.5) / s)))
                return true;
    return false;
}

// Counts any pixel that is not fully transparent, so it is meant for pictures without a background
// colour.
int paintedPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).alpha() != 0) ++n;
    return n;
}

TEST(FrontFace, DegenerateCanvasesDrawNothingAndNeverHang) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (FaceStyle style : allCases<FaceStyle>()) {
        SCOPED_TRACE(enumName(style).toStdString());
        // The model name holds the words for three screens and for a twin machine, so styles that
        // read the name take those branches too.
        const DeviceSpec s = spec("Marque", "Triple Duo x2", style, 1, 1);
        // No width or no height: the image is left untouched.
        for (const QRectF r : {QRectF(10, 10, 0, 40), QRectF(10, 10, 440, 0), QRectF(10, 10, -5, -5),
                               QRectF(10, 10, nan, 40), QRectF(10, 10, 440, nan), QRectF(10, 10, -inf, 40)}) {
            // Comparisons with NaN are false, so a check such as width <= 0 would let a NaN
            // through to the drawing code; these rectangles show that it is turned away as well.
            const QImage img = picture({460, 60}, 1, [&](QPainter& p) { FrontFace::paint(p, r, s); });
            EXPECT_EQ(paintedPixels(img), 0) << r.width() << " × " << r.height();
        }
        // A sliver of a canvas is still drawn, and scaled down with it; only the brand's caption, at
        // its smallest size, may stand above a plate too low to hold it.
        struct Sliver {
            QRectF rect;
            // False means that nothing is demanded, not that the image must stay blank: half a
            // point may or may not leave a mark.
            bool drawn;
            bool inside;
        };
        for (const Sliver& c :
             {Sliver{QRectF(10, 10, 440, 3), true, false}, Sliver{QRectF(10, 10, 3, 40), true, true},
              Sliver{QRectF(10, 10, 0.5, 0.5), false, true}}) {
            SCOPED_TRACE(std::to_string(c.rect.width()) + " × " + std::to_string(c.rect.height()));
            const QImage img = picture({460, 60}, 1, [&](QPainter& p) { FrontFace::paint(p, c.rect, s); });
            if (c.inside) {
                // The rectangle is widened by one point on each side to allow for smoothed edges.
                EXPECT_FALSE(paintedOutside(img, c.rect.adjusted(-1, -1, 1, 1)));
            }
            if (c.drawn) {
                EXPECT_GT(paintedPixels(img), 0);
            }
        }
    }
}

TEST(FrontFace, EveryStyleAtOneTwoAndFourUnits) {
    const QList<FaceStyle> styles = allCases<FaceStyle>();
    const double unit = RackMetrics{1}.unitHeight();
    const QList<int> heights{1, 2, 4};
    const double columnWidth = 440 + 30;
    double rowTop = 0;
    QList<double> tops;
    // Eight rows of two columns hold 16 styles. tops[i / 2] below needs a row for each pair, so
    // the count must grow before a 17th style is added.
    for (int i = 0; i < 8; ++i) {
        tops.append(rowTop);
        // A row holds plates of 1, 2 and 4 units with a gap of 8 after each, plus 20 for the
        // style's name, of which the drawing below uses 18.
        rowTop += (1 + 2 + 4) * unit + 3 * 8 + 20;
    }
    const QSizeF size(2 * columnWidth + 20, rowTop);
    const QImage img = picture(
        size, 2,
        [&](QPainter& p) {
            for (int i = 0; i < styles.size(); ++i) {
                const double x = 10 + (i % 2) * columnWidth;
                double y = tops[i / 2];
                p.setPen(Qt::white);
                p.drawText(QRectF(x, y, 440, 16), Qt::AlignLeft | Qt::AlignVCenter, enumName(styles[i]));
                y += 18;
                for (int units : heights) {
                    // These two styles get names that bring out their second screen and second
                    // machine on the sheet.
                    const QString model = styles[i] == FaceStyle::screen     ? QStringLiteral("Moniteur Duo")
                                          : styles[i] == FaceStyle::computer ? QStringLiteral("Mac mini x2")
                                                                             : QStringLiteral("Modèle");
                    const DeviceSpec s = spec(QStringLiteral("Marque"), model, styles[i], units, 300);
                    FrontFace::paint(p, QRectF(x, y, 440, units * unit - 2), s);
                    y += units * unit + 8;
                }
            }
        },
        QColor(30, 30, 30));
    save(img, QStringLiteral("faces-front"));
    EXPECT_EQ(img.size(), (size * 2).toSize());

    // Each style at each height fills its plate and differs from every other style at that height.
    for (int units : heights) {
        SCOPED_TRACE(units);
        const QSizeF plate(440, units * unit - 2);
        QList<QImage> alone;
        for (FaceStyle style : styles) {
            // Here brand and model are the same for all, so a difference between two images can
            // come from the style alone.
            const DeviceSpec s = spec(QStringLiteral("Marque"), QStringLiteral("Modèle"), style, units, 300);
            alone.append(face(s, plate, 2));
            // Image sizes are in pixels, twice the plate's points, and at least nine tenths of
            // them must be painted; the rest leaves room for rounded corners and openings.
            EXPECT_GT(paintedPixels(alone.last()), alone.last().width() * alone.last().height() * 9 / 10)
                << enumName(style).toStdString();
        }
        // Starting b after a compares each pair once and never an image with itself.
        for (qsizetype a = 0; a < alone.size(); ++a)
            for (qsizetype b = a + 1; b < alone.size(); ++b)
                EXPECT_NE(alone[a], alone[b])
                    << enumName(styles[a]).toStdString() << " and " << enumName(styles[b]).toStdString();
    }
}
