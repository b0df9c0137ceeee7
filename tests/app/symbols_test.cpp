/*
 * Tests the drawn symbols by turning names into pixels and comparing them. An unknown name is no
 * error but draws a dot, so the tests take the dot as the picture of a missing symbol and want
 * real symbols to differ from it. paintSymbol() draws straight onto a painter, while symbolIcon()
 * and drawnIcon() wrap a drawing in a QIcon; for those the tests look at pixmap size, fading when
 * disabled and whether a pixmap is reused. The last test loads the application icon from the
 * resources.
 */
#include "app/sidetab.h"
#include "app/symbols.h"
#include "model/enums.h"
#include "model/model.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Draws one symbol over the whole of a transparent square, so that a pixel with alpha comes from
// the symbol. The painter ends before the image is returned, because an image should not be handed
// on while it is still being painted.
QImage render(const QString& name, const QColor& color = Qt::red, int size = 48) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    zr::paintSymbol(p, QRectF(0, 0, size, size), name, color);
    p.end();
    return image;
}

// Counts pixels with the slightest alpha, so the half-transparent pixels of smooth edges count as
// much as solid ones.
int inkedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

TEST(Symbols, EveryNameTheInterfaceUsesHasItsOwnPicture) {
    // These names are written out by hand; one that is listed twice is just tested twice.
    QStringList used = {"chevron.down",
                        "photo",
                        "gearshape",
                        "clock.arrow.circlepath",
                        "person.crop.rectangle",
                        "exclamationmark.triangle.fill",
                        "xmark",
                        "trash",
                        "plus",
                        "star.fill",
                        "checkmark.circle.fill",
                        "xmark.octagon.fill"};
    // The rack tab, the cables list and the network table.
    used << "calendar"
         << "server.rack"
         << "square.stack.3d.up"
         << "checkmark.circle.fill"
         << "circle"
         << "star"
         << "star.square"
         << "ruler"
         << "square.on.square.dashed"
         << "square.and.arrow.down"
         << "camera"
         << "rectangle.on.rectangle"
         << "arrow.right"
         << "circle.dotted";
    // Tab and category names come from the enums, so a new value whose icon has no picture fails
    // here without an edit to the list.
    for (zr::SideTab tab : zr::allSideTabs())
        used << zr::iconName(tab);
    for (zr::Category c : zr::allCases<zr::Category>())
        used << zr::icon(c);
    for (const QString& name : used) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(zr::hasSymbol(name));
    }
}

// The names asked for by name across the program, with one place that asks for each. The
// editor draws a few composed pictures of its own ("plus.magnifyingglass", "arrow.down.doc.fill",
// …), which are not listed here.
TEST(Symbols, EveryNameTheProgramAsksForIsKnown) {
    struct Case {
        const char* name;
        // Appears in the failure trace to say where to look; no check depends on it.
        const char* where;
    };
    const Case cases[] = {
        {"align.horizontal.center", "synoptic, align"},
        {"arrow.left.arrow.right", "categories"},
        {"arrow.right", "cables list"},
        {"arrow.triangle.2.circlepath", "inspector, replace"},
        {"arrow.triangle.branch", "result tab, to another Zelvar app"},
        {"arrow.up.left.and.arrow.down.right", "3D view, exploded"},
        {"arrow.up.right", "annotations, arrow"},
        {"arrow.uturn.backward", "undo"},
        {"arrow.uturn.forward", "redo"},
        {"bolt.fill", "power warning"},
        {"books.vertical", "library"},
        {"building.2", "zone icons"},
        {"cable.connector", "automatic cabling"},
        {"calendar", "project information"},
        {"camera", "versions, save"},
        {"chart.bar.doc.horizontal", "result tab"},
        {"checklist", "result tab, preparation sheet"},
        {"checkmark.circle.fill", "current rack"},
        {"checkmark.seal", "library, verify"},
        {"chevron.down", "fold panels"},
        {"circle.grid.3x3", "synoptic, all ports"},
        {"circle", "other racks"},
        {"circle.dotted", "information finding"},
        {"clock", "recent models"},
        {"clock.arrow.circlepath", "versions"},
        {"doc.on.doc", "datasheet import"},
        {"doc.text.magnifyingglass", "datasheet reading"},
        {"exclamationmark.triangle.fill", "warning finding"},
        {"externaldrive", "photo backup"},
        {"folder", "library folder"},
        {"gearshape", "settings"},
        {"door.left.hand.closed", "3D view, lids"},
        {"hand.point.up.left", "edit tab"},
        {"hand.raised.fill", "3D view, hand tool"},
        {"point.3.connected.trianglepath.dotted", "result tab, synoptic"},
        {"rotate.3d", "3D view, rotate tool"},
        {"lightbulb", "zone icons"},
        {"list.bullet.rectangle", "synoptic, legend"},
        {"magnifyingglass", "search"},
        {"music.mic", "zone icons"},
        {"note.text", "annotations, note"},
        {"paintpalette", "groups"},
        {"pencil", "rack view, modify"},
        {"pencil.tip.crop.circle", "annotations menu"},
        {"person.2", "zone icons"},
        {"person.crop.rectangle", "settings, identity"},
        {"photo", "device photos"},
        {"photo.on.rectangle.angled", "photo import"},
        {"plus", "add buttons"},
        {"plus.rectangle.on.rectangle", "synoptic, new zone"},
        {"plus.square.on.square", "duplicate"},
        {"rectangle.on.rectangle", "cables list, copy"},
        {"ruler", "rack formats"},
        {"server.rack", "rack tab"},
        {"shippingbox", "zone icons"},
        {"slider.horizontal.3", "modify characteristics"},
        {"speaker.wave.2", "zone icons"},
        {"square.and.arrow.down", "rack formats, import"},
        {"square.3.layers.3d.bottom.filled", "zone inspector, behind"},
        {"square.3.layers.3d.top.filled", "zone inspector, in front"},
        {"square.on.square.dashed", "rack formats, duplicate"},
        {"square.stack.3d.up", "project racks"},
        {"star", "favourites"},
        {"star.fill", "favourites"},
        {"star.square", "rack formats, mine"},
        {"sum", "result tab, rack totals"},
        {"theatermasks", "zone icons"},
        {"trash", "delete"},
        {"tv", "zone icons"},
        {"video", "zone icons"},
        {"wifi", "zone icons"},
        {"xmark", "remove buttons"},
        {"xmark.octagon.fill", "error finding"},
    };
    // hasSymbol() alone would pass for a name that is known but ends up drawn as the dot, so the
    // pixels are compared as well.
    const QImage dot = render("no.such.symbol");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + c.where + ")");
        EXPECT_TRUE(zr::hasSymbol(c.name));
        EXPECT_NE(render(c.name), dot);
        // The icon takes its own way to pixels and is compared too, at 16 pixels, where fine
        // detail is easiest to lose.
        EXPECT_NE(zr::symbolIcon(c.name, Qt::red).pixmap(16, 16).toImage(),
                  zr::symbolIcon("no.such.symbol", Qt::red).pixmap(16, 16).toImage());
    }
    for (const QString& zone : zr::SynoptiqueZone::icons()) {
        SCOPED_TRACE(zone.toStdString());
        // Empty entries are passed over, as they name no symbol.
        if (!zone.isEmpty()) {
            EXPECT_TRUE(zr::hasSymbol(zone));
        }
    }
}

TEST(Symbols, EachPictureIsDrawnInItsColourAndDiffersFromTheDot) {
    const QImage dot = render("no.such.symbol");
    for (const QString& name : zr::symbolNames()) {
        SCOPED_TRACE(name.toStdString());
        // Pure green, with red and blue at zero, so a part painted in a colour that has either of
        // them shows up in the pixels.
        const QImage image = render(name, QColor(0, 200, 0));
        EXPECT_GT(inkedPixels(image), 20);
        // The dot is drawn again in the same green. Against the red one above, each picture would
        // differ by its colour alone.
        EXPECT_NE(image, render("no.such.symbol", QColor(0, 200, 0)));
        // one colour only: no pixel carries red or blue
        bool pure = true;
        // pixel() undoes the premultiplied alpha, and a zero channel stays zero at any opacity, so
        // smooth edges pass as well. A stray colour ends the search after its row.
        for (int y = 0; y < image.height() && pure; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) || qBlue(image.pixel(x, y))) pure = false;
        EXPECT_TRUE(pure);
    }
    EXPECT_GT(inkedPixels(dot), 0);
}

// A sheet of every picture at three sizes, for a person to look at.
TEST(Symbols, ContactSheet) {
    const QStringList names = zr::symbolNames();
    const int columns = 6, cell = 150, rowHeight = 64;
    // The row count is rounded up, so that a last row that isn't full still has room: 13 names
    // give (13 + 5) / 6 = 3 rows.
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * rowHeight,
                 QImage::Format_ARGB32);
    sheet.fill(QColor(30, 31, 34));
    QPainter p(&sheet);
    p.setPen(QColor(200, 200, 200));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    for (int i = 0; i < names.size(); ++i) {
        // The symbol is drawn at 16, 24 and 40 pixels, starting 0, 22 and 52 to the right of this
        // point. The name goes 44 below it, under the tallest one, and ends at 6 + 44 + 12 = 62 of
        // the 64 pixels in a row.
        const QPointF at((i % columns) * cell + 6, (i / columns) * rowHeight + 6);
        zr::paintSymbol(p, QRectF(at, QSizeF(16, 16)), names[i], Qt::white);
        zr::paintSymbol(p, QRectF(at + QPointF(22, 0), QSizeF(24, 24)), names[i], QColor(255, 200, 60));
        zr::paintSymbol(p, QRectF(at + QPointF(52, 0), QSizeF(40, 40)), names[i], QColor(80, 180, 255));
        p.drawText(QRectF(at + QPointF(0, 44), QSizeF(cell - 8, 12)), names[i]);
    }
    p.end();
    QDir().mkpath(ZR_TEST_OUTPUT);
    EXPECT_TRUE(sheet.save(QDir(ZR_TEST_OUTPUT).filePath("symbols.png")));
}

TEST(Symbols, AnUnknownNameGivesACentredDot) {
    const QImage dot = render("does.not.exist");
    EXPECT_GT(qAlpha(dot.pixel(24, 24)), 200);
    // The corners and a point near the middle of the top edge must be empty, which tells a small
    // dot from a shape that fills the square.
    for (QPoint corner : {QPoint(2, 2), QPoint(45, 2), QPoint(2, 45), QPoint(45, 45), QPoint(24, 4)})
        EXPECT_EQ(qAlpha(dot.pixel(corner)), 0);
    EXPECT_FALSE(zr::hasSymbol("does.not.exist"));
    // A ".fill" ending must not make an unknown base name count as known.
    EXPECT_FALSE(zr::hasSymbol("does.not.exist.fill"));
}

TEST(Symbols, TheFilledFormCoversMore) {
    for (const char* base : {"star", "bolt", "folder", "checkmark.circle", "exclamationmark.triangle"}) {
        SCOPED_TRACE(base);
        const QString filled = QString::fromLatin1(base) + ".fill";
        EXPECT_TRUE(zr::hasSymbol(filled));
        // Both forms are drawn at the same size, so the pixel counts can be compared directly.
        EXPECT_GT(inkedPixels(render(filled)), inkedPixels(render(base)));
    }
}

TEST(Symbols, IconsGiveThePixmapSizeAskedForAndFadeWhenDisabled) {
    const QIcon icon = zr::symbolIcon("bolt", QColor(255, 0, 0));
    const QImage normal = icon.pixmap(QSize(32, 32)).toImage();
    const QImage disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled).toImage();
    EXPECT_EQ(normal.size(), QSize(32, 32));
    // The highest alpha is compared because edge pixels are partly transparent in either state.
    // The solid part reaches 255 when enabled and must stay under half of that when disabled.
    int maxNormal = 0, maxDisabled = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            maxNormal = std::max(maxNormal, qAlpha(normal.pixel(x, y)));
            maxDisabled = std::max(maxDisabled, qAlpha(disabled.pixel(x, y)));
        }
    EXPECT_EQ(maxNormal, 255);
    EXPECT_LT(maxDisabled, 128);
}

// A picture of the caller's own is drawn at each size shown, once, and fades when disabled like a
// symbol.
TEST(Symbols, DrawnIconsDrawTheirPictureOncePerSizeAsked) {
    // Counts the calls to the drawing function, which is how the test sees whether a pixmap was
    // drawn or reused.
    int drawn = 0;
    const QIcon square = zr::drawnIcon(
        QStringLiteral("test:square"), Qt::red, [&drawn](QPainter& p, const QRectF& rect, const QColor& c) {
            ++drawn;
            // Fills the middle half of the square: at 20 × 20 that is from 5 to 15 each way, so
            // pixel (10, 10) is red and (1, 1) stays transparent.
            p.fillRect(
                rect.adjusted(rect.width() / 4, rect.height() / 4, -rect.width() / 4, -rect.height() / 4), c);
        });
    const QImage small = square.pixmap(20, 20).toImage();
    // Has to hold before pixels are read by position, hence an ASSERT.
    ASSERT_EQ(small.size(), QSize(20, 20));
    EXPECT_EQ(QColor(small.pixel(10, 10)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(small.pixel(1, 1)), 0);
    EXPECT_EQ(drawn, 1);
    (void)square.pixmap(20, 20);
    EXPECT_EQ(drawn, 1);
    // Another size must call the drawing again and not scale the pixmap made for the first one.
    EXPECT_EQ(square.pixmap(40, 40).size(), QSize(40, 40));
    EXPECT_EQ(drawn, 2);
    EXPECT_LT(qAlpha(square.pixmap(QSize(20, 20), QIcon::Disabled).toImage().pixel(10, 10)), 128);
}

// On screen a picture is drawn once per size, colour and state; on a page it stays a drawing.
TEST(Symbols, ScreenPicturesAreDrawnOnceAndPagesKeepTheDrawing) {
    const QIcon red = zr::symbolIcon(QStringLiteral("star"), Qt::red);
    const QIcon blue = zr::symbolIcon(QStringLiteral("star"), Qt::blue);
    // Equal cache keys mean the same pixmap data, not just equal pixels, so two icons made
    // separately share one drawing. A different colour, size or state must lead to a different
    // pixmap, or one icon would show the picture of another.
    EXPECT_EQ(red.pixmap(16, 16).cacheKey(),
              zr::symbolIcon(QStringLiteral("star"), Qt::red).pixmap(16, 16).cacheKey());
    EXPECT_NE(red.pixmap(16, 16).cacheKey(), blue.pixmap(16, 16).cacheKey());
    EXPECT_NE(red.pixmap(16, 16).cacheKey(), red.pixmap(24, 24).cacheKey());
    EXPECT_NE(red.pixmap(QSize(16, 16), QIcon::Normal).cacheKey(),
              red.pixmap(QSize(16, 16), QIcon::Disabled).cacheKey());

    QImage onScreen(32, 32, QImage::Format_ARGB32_Premultiplied);
    onScreen.fill(Qt::transparent);
    QPainter p(&onScreen);
    red.paint(&p, QRect(0, 0, 32, 32));
    p.end();
    // Brought to the format of the painted image first, so that the comparison is about pixels and
    // not about how they are stored.
    EXPECT_EQ(onScreen, red.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));

    // A QPicture records painter commands. One recording takes the icon painting itself, the other
    // a plain copy of its pixmap. If the icon merely pasted its pixmap on a page, the two
    // recordings would be expected to have the same size.
    QPicture page;
    QPainter q(&page);
    red.paint(&q, QRect(0, 0, 32, 32));
    q.end();
    QPicture copied;
    QPainter r(&copied);
    r.drawPixmap(QRect(0, 0, 32, 32), red.pixmap(32, 32));
    r.end();
    EXPECT_NE(page.size(), copied.size()); // paths, not a copied picture
}

TEST(Symbols, TheApplicationIconShipsInEverySize) {
    // A picture that is missing from the resources loads as a null image of size 0 × 0, which
    // fails the comparison, and the size asked for is printed.
    for (int s : {16, 32, 48, 64, 128, 256, 512})
        EXPECT_EQ(QImage(QStringLiteral(":/icons/zelvar-rack-%1.png").arg(s)).size(), QSize(s, s)) << s;
    const QImage big = zr::appIconImage();
    EXPECT_EQ(big.size(), QSize(512, 512));
    EXPECT_EQ(qAlpha(big.pixel(0, 0)), 0);       // rounded corner
    EXPECT_EQ(qAlpha(big.pixel(256, 256)), 255); // opaque body
}

} // namespace
