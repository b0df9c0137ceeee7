#include "app/pngfile.h"

#include <QBuffer>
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray fast = encodePng(c.image);
        ASSERT_FALSE(fast.isEmpty());
        const QImage before = QImage::fromData(defaultPng(c.image), "png");
        const QImage after = QImage::fromData(fast, "png");
        ASSERT_FALSE(after.isNull());
        EXPECT_EQ(after.format(), before.format());
        EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(encodePng(QImage()).isEmpty());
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

// A camera's shot: a lit background, a dark face with round controls, and grain on every pixel.
QImage grainyShot(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient light(0, 0, width, height);
    light.setColorAt(0, QColor(52, 60, 78));
    light.setColorAt(1, QColor(196, 182, 160));
    p.fillRect(image.rect(), light);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 34, 38));
    p.drawRoundedRect(QRectF(width * 0.12, height * 0.28, width * 0.76, height * 0.44), 8, 8);
    p.setBrush(QColor(96, 142, 204));
    for (int i = 0; i < 14; ++i) p.drawEllipse(QRectF(width * (0.16 + i * 0.05), height * 0.44, width * 0.03, width * 0.03));
    p.end();
    QRandomGenerator grain(5);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 r = grain.generate();
            const int luma = int(r % 29) - 14;
            const auto channel = [&](int v, int shift) { return std::clamp(v + luma + int((r >> shift) % 9) - 4, 0, 255); };
            row[x] = qRgb(channel(qRed(row[x]), 8), channel(qGreen(row[x]), 16), channel(qBlue(row[x]), 24));
        }
    }
    return image;
}

// A product on white: a shaded face and sparse grain, most of the picture plain.
QImage productOnWhite(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QLinearGradient face(0, 0, width, height);
    face.setColorAt(0, QColor(40, 40, 48));
    face.setColorAt(1, QColor(110, 115, 125));
    p.fillRect(width / 10, height / 5, width * 8 / 10, height * 3 / 5, face);
    p.end();
    QRandomGenerator grain(7);
    for (int y = 0; y < height; y += 3) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; x += 5) {
            const int d = int(grain.bounded(12)) - 6;
            const QColor c = QColor::fromRgb(row[x]);
            row[x] = qRgb(std::clamp(c.red() + d, 0, 255), std::clamp(c.green() + d, 0, 255), std::clamp(c.blue() + d, 0, 255));
        }
    }
    return image;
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
        {"a camera's grainy shot", grainyShot(800, 450), 0, 1.3},
        {"a product on white", productOnWhite(800, 450), 1, 1.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = encodePng(c.image, PngContent::photo);
        ASSERT_FALSE(png.isEmpty());
        EXPECT_EQ(firstIdatLevel(png), c.level);
        EXPECT_LE(double(png.size()), c.withinStrongest * double(strongestPng(c.image).size()));
        EXPECT_EQ(QImage::fromData(png).convertToFormat(QImage::Format_ARGB32), c.image);
    }
    // Drawings keep the fast level they had.
    EXPECT_EQ(firstIdatLevel(encodePng(productOnWhite(200, 100))), 1);
}
