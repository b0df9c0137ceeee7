/*
 * Checks how a zone's box is drawn on the diagram, first through the values behind the drawing and
 * then through pixels. The stroke and the title's place are computed by zoneStroke() and
 * zoneTitleRect(), which can be tested without painting. The drawing tests call paintZoneBox() on
 * an image in memory and read single pixels back, so they need no window.
 */
#include "cabling/zonebox.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(ZoneBox, StrokeByStyle) {
    struct Case {
        const char* name;
        SynoptiqueZone::Border border;
        QList<double> dashes; // in points
        Qt::PenCapStyle cap;
    };
    const Case cases[] = {
        {"dashed", SynoptiqueZone::Border::dashed, {11, 6}, Qt::FlatCap},
        {"dotted", SynoptiqueZone::Border::dotted, {0.1, 7.8}, Qt::RoundCap},
        {"solid", SynoptiqueZone::Border::solid, {}, Qt::FlatCap},
        {"none", SynoptiqueZone::Border::none, {}, Qt::FlatCap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SynoptiqueZone z;
        z.border = c.border;
        const QPen pen = zoneStroke(z);
        EXPECT_EQ(pen.widthF(), 2);
        EXPECT_EQ(pen.capStyle(), c.cap);
        EXPECT_EQ(pen.miterLimit(), 10);
        const QList<qreal> pattern = pen.dashPattern();
        // A zone without border still gets a solid pen here; leaving the border out is up to
        // paintZoneBox(), tested further down.
        if (c.dashes.isEmpty()) {
            EXPECT_EQ(pen.style(), Qt::SolidLine);
        } else {
            ASSERT_EQ(pattern.size(), 2);
            // QPen counts dashes in pen widths, not points: with a width of 2, the 11 and 6 point
            // dashes are stored as 5.5 and 3.
            EXPECT_NEAR(pattern[0] * 2, c.dashes[0], 1e-9);
            EXPECT_NEAR(pattern[1] * 2, c.dashes[1], 1e-9);
        }
    }
    SynoptiqueZone z;
    EXPECT_EQ(zoneStroke(z).color(), QColor(0x1F, 0x94, 0xFF));
    z.borderHex = 0xFF453A;
    EXPECT_EQ(zoneStroke(z).color(), QColor(0xFF, 0x45, 0x3A));
}

TEST(ZoneBox, TitleTextAndPlace) {
    QImage device(10, 10, QImage::Format_ARGB32);
    SynoptiqueZone z;
    z.name = QStringLiteral("Régie");
    z.uppercase = true;
    EXPECT_EQ(zoneTitleText(z), QStringLiteral("RÉGIE"));
    // Capitals are a matter of display; the stored name keeps its own case.
    EXPECT_EQ(z.name, QStringLiteral("Régie"));
    const QRectF frame(100, 50, 400, 200);
    z.textPosition = SynoptiqueZone::TextPosition::bottomTrailing;
    QRectF t = zoneTitleRect(z, frame, &device);
    // The frame ends at x 500 and y 250, so the title must end at 488 and 242.
    EXPECT_NEAR(t.right(), frame.right() - 12, 1e-9);
    EXPECT_NEAR(t.bottom(), frame.bottom() - 8, 1e-9);
    z.textPosition = SynoptiqueZone::TextPosition::center;
    t = zoneTitleRect(z, frame, &device);
    EXPECT_NEAR(t.center().x(), frame.center().x(), 1e-9);
    EXPECT_NEAR(t.center().y(), frame.center().y(), 1e-9);
    // A long name stays within the zone less its padding.
    z.name = QString(200, QChar('W'));
    z.textPosition = SynoptiqueZone::TextPosition::topLeading;
    t = zoneTitleRect(z, frame, &device);
    // 12 points are kept free on either side: 400 less 24 leaves 376 for the name, however long.
    EXPECT_NEAR(t.width(), frame.width() - 24, 1e-9);
    // Neither name nor icon means no title and a null rectangle; an icon alone is enough to need a
    // place.
    z.name.clear();
    EXPECT_TRUE(zoneTitleRect(z, frame, &device).isNull());
    z.icon = QStringLiteral("star");
    EXPECT_FALSE(zoneTitleRect(z, frame, &device).isNull());
}

// The box covers x 20 to 280 and y 20 to 180 on black, so (150, 20) is the middle of its top edge
// and a black pixel there means nothing was drawn.
QImage drawn(const SynoptiqueZone& z, bool selected) {
    QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    paintZoneBox(p, z, QRectF(20, 20, 260, 160), selected, DrawStyle::dark());
    return img;
}

TEST(ZoneBox, BorderOnlyWhenStyledAndWideAndTheRingOutside) {
    SynoptiqueZone z;
    z.name.clear();
    z.border = SynoptiqueZone::Border::solid;
    // With no name and a transparent fill, the colour found on the edge can come from the border
    // alone.
    z.fillOpacity = 0;
    const QColor onEdge = drawn(z, false).pixelColor(150, 20);
    EXPECT_GT(onEdge.blue(), 100);
    z.borderWidth = 0;
    EXPECT_EQ(drawn(z, false).pixelColor(150, 20), QColor(Qt::black));
    z.borderWidth = 2;
    z.border = SynoptiqueZone::Border::none;
    EXPECT_EQ(drawn(z, false).pixelColor(150, 20), QColor(Qt::black));
    // The ring lies 4 points outside the edge, dashed.
    const QImage ring = drawn(z, true);
    // The row at y 16 is 4 above the edge at 20. Of the 220 pixels looked at, more than 40 lit
    // proves there is a ring, and fewer than 200 proves it has gaps.
    int lit = 0;
    for (int x = 40; x < 260; ++x)
        if (ring.pixelColor(x, 16).blue() > 60) ++lit;
    EXPECT_GT(lit, 40);
    EXPECT_LT(lit, 200);
}

TEST(ZoneBox, AbsurdGeometryDrawsWithoutTrouble) {
    SynoptiqueZone z;
    z.textSize = 1e6;
    z.radius = 1e9;
    z.borderWidth = 1e7;
    z.icon = QStringLiteral("../../etc/passwd"); // not a path: an unknown symbol
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    // There is no picture to compare: the test passes if painting these sizes returns at all.
    paintZoneBox(p, z, QRectF(-1e9, -1e9, 2e9, 2e9), true, DrawStyle::light());
    p.end();
    SUCCEED();
}

} // namespace
} // namespace zr
