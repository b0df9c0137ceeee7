#include "app/pngfile.h"
#include "support/photoshots.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// Qt's own PNG writer at its default level: the bytes every PNG of the program used to be.
QByteArray defaultPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QImage noisy(QImage::Format format, int width, int height, bool translucent) {
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(int(random.bounded(256)), (x * 7) % 256, (y * 3) % 256,
                                       translucent ? int(random.bounded(256)) : 255));
    QPainter p(&image);
    p.drawText(10, 20, QStringLiteral("Façade 12 U"));
    p.end();
    return image.convertToFormat(format);
}

// The compression level zlib wrote in the header of the first IDAT chunk, as its two bits FLEVEL say
// it: 0 fastest (levels 0–1), 1 fast (2–5), 2 default (6), 3 slowest (7–9); -1 without a sound header.
int firstIdatLevel(const QByteArray& png) {
    qsizetype at = 8;
    while (at + 8 <= png.size()) {
        const quint32 length = quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16 |
                               quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3]));
        if (png.mid(at + 4, 4) == "IDAT") {
            if (length < 2 || at + 10 > png.size()) return -1;
            const int cmf = uchar(png[at + 8]);
            const int flg = uchar(png[at + 9]);
            if ((cmf & 0x0f) != 8 || (cmf * 256 + flg) % 31 != 0) return -1;
            return flg >> 6;
        }
        at += 12 + qsizetype(length);
    }
    return -1;
}

// The types of a PNG's chunks in order, one IDAT for any run of them.
QList<QByteArray> chunkTypes(const QByteArray& png) {
    QList<QByteArray> types;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = quint32(uchar(png[at])) << 24 | quint32(uchar(png[at + 1])) << 16 |
                               quint32(uchar(png[at + 2])) << 8 | quint32(uchar(png[at + 3]));
        const QByteArray type = png.mid(at + 4, 4);
        if (types.isEmpty() || type != "IDAT" || types.last() != "IDAT") types.append(type);
        at += 12 + qsizetype(length);
    }
    return types;
}

} // namespace

// The encoder's level is the fast one (zlib's 4): its header says "fast", where Qt's default says
// "default" and a quality of 0 "slowest".
TEST(PngFile, WritesAtZlibsFastLevel) {
    for (const QImage& image : {noisy(QImage::Format_ARGB32_Premultiplied, 120, 80, true),
                                noisy(QImage::Format_RGB32, 200, 3, false), noisy(QImage::Format_Grayscale8, 64, 64, false),
                                noisy(QImage::Format_RGBA64, 31, 17, true)}) {
        SCOPED_TRACE(image.format());
        EXPECT_EQ(firstIdatLevel(encodePng(image)), 1);
        EXPECT_EQ(firstIdatLevel(defaultPng(image)), 2);
    }
}

// PNG is lossless at any level: every kind of picture the program writes reads back to the pixels
// Qt's default encoding gave, with the same format of file (alpha kept, grey kept, palette kept).
TEST(PngFile, DecodesToThePixelsOfTheDefaultEncoding) {
    struct Case {
        const char* name;
        QImage image;
    };
    QImage indexed = noisy(QImage::Format_RGB32, 60, 40, false).convertToFormat(QImage::Format_Indexed8);
    const Case cases[] = {
        {"premultiplied with translucent pixels", noisy(QImage::Format_ARGB32_Premultiplied, 120, 80, true)},
        {"RGBA premultiplied, as the bank stores", noisy(QImage::Format_RGBA8888_Premultiplied, 120, 80, true)},
        {"straight alpha", noisy(QImage::Format_ARGB32, 97, 33, true)},
        {"opaque RGB", noisy(QImage::Format_RGB32, 200, 3, false)},
        {"grey", noisy(QImage::Format_Grayscale8, 64, 64, false)},
        {"16-bit", noisy(QImage::Format_RGBA64, 31, 17, true)},
        {"palette", indexed},
        {"one pixel", noisy(QImage::Format_ARGB32, 1, 1, true)},
        {"a camera's shot as the bank stores it",
         zr::test::cameraShot(160, 90, 2).convertToFormat(QImage::Format_RGBA8888_Premultiplied)},
        {"a camera's shot with one translucent pixel", [] {
             QImage shot = zr::test::cameraShot(160, 90, 4).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
             shot.setPixelColor(159, 89, QColor(200, 100, 50, 7));
             return shot;
         }()},
    };
    for (const Case& c : cases) {
        for (const PngContent content : {PngContent::drawing, PngContent::photo}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(content == PngContent::photo ? "as a photo" : "as a drawing");
            const QByteArray fast = encodePng(c.image, content);
            ASSERT_FALSE(fast.isEmpty());
            const QImage before = QImage::fromData(defaultPng(c.image), "png");
            const QImage after = QImage::fromData(fast, "png");
            ASSERT_FALSE(after.isNull());
            EXPECT_EQ(after.format(), before.format());
            EXPECT_EQ(after, before);
            EXPECT_EQ(after.dotsPerMeterX(), before.dotsPerMeterX());
            EXPECT_EQ(after.dotsPerMeterY(), before.dotsPerMeterY());
        }
    }
    EXPECT_TRUE(encodePng(QImage()).isEmpty());
    EXPECT_TRUE(encodePng(QImage(), PngContent::photo).isEmpty());
}

// A picture encoded in bands of rows, each on its own, reads back whole: every filter (noise, flat
// runs, gradients) at every band height, a band's first row included.
TEST(PngFile, BandsJoinIntoThePicture) {
    QImage picture = noisy(QImage::Format_RGB32, 131, 40, false);
    QPainter p(&picture);
    p.fillRect(0, 10, 131, 12, QColor(20, 90, 200)); // flat rows: Up and Sub
    QLinearGradient gradient(0, 0, 131, 8);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::yellow);
    p.fillRect(0, 24, 131, 8, gradient); // smooth: Average and Paeth
    p.end();
    struct Case {
        const char* name;
        int rows;
    };
    const Case cases[] = {{"one row a band", 1}, {"uneven bands", 7}, {"one band", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PngBand> bands;
        for (int top = 0; top < picture.height(); top += c.rows) {
            const int rows = std::min(c.rows, picture.height() - top);
            bands.push_back(encodePngBand(picture.copy(0, top, picture.width(), rows), top + rows == picture.height()));
            ASSERT_EQ(bands.back().rows, rows);
        }
        const QByteArray png = joinPngBands(picture.width(), bands, 2835);
        const QImage back = QImage::fromData(png, "png");
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
        EXPECT_EQ(back.dotsPerMeterX(), 2835);
    }
    // Bands that do not make a picture of that width make no file.
    const std::vector<PngBand> one{encodePngBand(picture, true)};
    EXPECT_TRUE(joinPngBands(picture.width() + 1, one).isEmpty());
    EXPECT_TRUE(joinPngBands(picture.width(), {}).isEmpty());
    EXPECT_EQ(encodePngBand(QImage(), true).rows, 0);
}

namespace {

QByteArray strongestPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0);
    writer.write(image);
    return bytes;
}

} // namespace

// A photo is written at the level that suits it: a grainy shot at zlib's fastest, where the slower
// levels win nothing (its file stays within 1.3 times the strongest level's), a mostly plain one at
// the drawings' level, where the fastest makes files far larger. Either way it holds the pixels.
TEST(PngFile, PhotosAreWrittenFastWhenGrainyAndSmallWhenPlain) {
    struct Case {
        const char* name;
        QImage image;
        int level;
        double withinStrongest;
    };
    const Case cases[] = {
        {"a camera's grainy shot", zr::test::cameraShot(800, 450, 5), 0, 1.3},
        {"a product on white", zr::test::productShot(800, 450), 1, 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = encodePng(c.image, PngContent::photo);
        ASSERT_FALSE(png.isEmpty());
        EXPECT_EQ(firstIdatLevel(png), c.level);
        EXPECT_LE(double(png.size()), c.withinStrongest * double(strongestPng(c.image).size()));
        EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_ARGB32), c.image);
        // The chunks Qt's writer gives the same picture, whoever wrote it.
        EXPECT_EQ(chunkTypes(png), chunkTypes(defaultPng(c.image)));
    }
    // A shot too tall to be deflated in one call goes a band at a time, to the same pixels.
    const QImage tall = zr::test::cameraShot(1600, 5300, 6).convertToFormat(QImage::Format_RGBA8888);
    const QByteArray tallPng = encodePng(tall, PngContent::photo);
    EXPECT_EQ(firstIdatLevel(tallPng), 0);
    EXPECT_EQ(QImage::fromData(tallPng, "png").convertToFormat(QImage::Format_ARGB32),
              tall.convertToFormat(QImage::Format_ARGB32));
    // A photo with a colour profile, a text or an offset keeps them.
    QImage tagged = zr::test::cameraShot(200, 100, 3);
    tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    tagged.setText(QStringLiteral("Auteur"), QStringLiteral("quelqu'un"));
    tagged.setOffset(QPoint(3, 4));
    const QImage back = QImage::fromData(encodePng(tagged, PngContent::photo), "png");
    EXPECT_EQ(back.colorSpace(), tagged.colorSpace());
    EXPECT_EQ(back.text(QStringLiteral("Auteur")), QStringLiteral("quelqu'un"));
    EXPECT_EQ(back.offset(), QPoint(3, 4));
    // Drawings keep the fast level they had.
    EXPECT_EQ(firstIdatLevel(encodePng(zr::test::productShot(200, 100))), 1);
}
