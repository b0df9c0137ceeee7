#include "photos/heic.h"
#include "photos/heic_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;

// x265 (the encoder the tests write HEIC files with) keeps a little memory per encoder for good;
// the leak checker of sanitizer builds is told so here.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}

namespace {

class HeicRead : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    void writeBytes(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray readBytes(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(HeicRead, DecodesWhatLibheifEncodedWithItsAlpha) {
    const QColor left(200, 30, 40);
    const QColor right(20, 60, 220, 128);
    ASSERT_TRUE(test::writeHeic(test::twoTone(64, 32, left, right), path("a.heic")));

    const QImage image = Heic::read(path("a.heic"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 32));
    EXPECT_TRUE(image.hasAlphaChannel());
    // Lossy coding: compare the middle of each half, where chroma subsampling cannot blur the edge.
    EXPECT_TRUE(test::near(image.pixelColor(8, 16), left, 12))
        << image.pixelColor(8, 16).name(QColor::HexArgb).toStdString();
    EXPECT_TRUE(test::near(image.pixelColor(56, 16), right, 12))
        << image.pixelColor(56, 16).name(QColor::HexArgb).toStdString();
}

TEST_F(HeicRead, OddSizesKeepTheirSize) {
    ASSERT_TRUE(test::writeHeic(test::twoTone(33, 7, Qt::white, Qt::black), path("odd.heic")));
    EXPECT_EQ(Heic::read(path("odd.heic")).size(), QSize(33, 7));
}

TEST_F(HeicRead, BadFilesGiveNoImage) {
    ASSERT_TRUE(test::writeHeic(test::twoTone(64, 32, Qt::red, Qt::blue), path("good.heic")));
    const QByteArray good = readBytes("good.heic");
    ASSERT_GT(good.size(), 200);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray flipped = good;
    for (qsizetype i = good.size() / 2; i < good.size(); ++i)
        flipped[i] = char(~flipped[i]);
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"text", QByteArray("ceci n'est pas une image")},
        {"header only", good.left(12)},
        {"cut at a quarter", good.left(good.size() / 4)},
        {"cut at half", good.left(good.size() / 2)},
        {"last byte missing", good.left(good.size() - 1)},
        {"second half scrambled", flipped},
        {"PNG bytes", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes("bad.heic", c.bytes);
        // Scrambled coded data may still decode to some picture; it must never crash, and a picture
        // that does come back has the declared size.
        const QImage image = Heic::read(path("bad.heic"));
        if (QByteArray(c.name) == "second half scrambled") {
            if (!image.isNull()) {
                EXPECT_EQ(image.size(), QSize(64, 32));
            }
        } else {
            EXPECT_TRUE(image.isNull());
        }
    }
}

TEST_F(HeicRead, MissingPathsGiveNoImage) {
    EXPECT_TRUE(Heic::read(QString()).isNull());
    EXPECT_TRUE(Heic::read(path("absent.heic")).isNull());
    EXPECT_TRUE(Heic::read(dir.path()).isNull());
    // A folder with the extension of a picture: libheif would read it for ever.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dossier.heic")));
    EXPECT_TRUE(Heic::read(path("dossier.heic")).isNull());
    EXPECT_TRUE(Heic::read(path(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.heic"))).isNull());
}
