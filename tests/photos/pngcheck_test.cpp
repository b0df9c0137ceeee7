#include "photos/archiveimport.h"
#include "photos/hostile_zips.h"
#include "photos/photo_fixtures.h"
#include "photos/pngcheck.h"

#include <QBuffer>
#include <QImageReader>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace zr;

namespace {

void be32(QByteArray& out, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xff));
}

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out;
    be32(out, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    be32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    return out;
}

// A PNG made chunk by chunk, for the faults a camera, a broken transfer or an attacker put in one.
struct Png {
    int width = 40;
    int height = 30;
    int depth = 8;
    int colourType = 2;
    int interlace = 0;
    // The rows of the image data, as pixels a row and rows: one run, or the passes of Adam7.
    QList<QPair<int, int>> rows;
    int channels() const {
        return colourType == 0 || colourType == 3 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    }

    // Filter bytes 0 to 4 in turn, pixels from a simple rule.
    QByteArray filtered() const {
        QByteArray raw;
        int n = 0;
        for (const auto& [pixels, count] : rows.isEmpty() ? QList<QPair<int, int>>{{width, height}} : rows)
            for (int r = 0; r < count; ++r, ++n) {
                raw.append(char(n % 5));
                const int bytes = (pixels * channels() * depth + 7) / 8;
                for (int i = 0; i < bytes; ++i)
                    raw.append(char((i * 7 + n * 13) & (colourType == 3 ? 0x11 : 0xff)));
            }
        return raw;
    }
    QByteArray header() const {
        QByteArray h;
        be32(h, quint32(width));
        be32(h, quint32(height));
        h.append(char(depth)).append(char(colourType)).append('\0').append('\0').append(char(interlace));
        return h;
    }
    // A zlib stream of `raw` whose window is 2^windowBits bytes (encoders use smaller windows on small
    // pictures).
    static QByteArray zlibOf(const QByteArray& raw, int windowBits = 15) {
        return zr::test::zips::deflateStream(raw, 6, windowBits);
    }
    // The same, its checksum made wrong.
    static QByteArray zlibWithWrongChecksum(const QByteArray& raw) {
        QByteArray z = zlibOf(raw);
        z[z.size() - 1] = char(z[z.size() - 1] ^ 1);
        return z;
    }
    // The file, with the image data in chunks of at most `piece` bytes.
    QByteArray file(const QByteArray& data, qsizetype piece = 1 << 20, const QByteArray& extra = {}) const {
        QByteArray out("\x89PNG\r\n\x1a\n", 8);
        out += chunk("IHDR", header());
        if (colourType == 3) out += chunk("PLTE", QByteArray(3 * 16, '\x40'));
        out += extra;
        for (qsizetype at = 0; at < data.size(); at += piece)
            out += chunk("IDAT", data.mid(at, piece));
        return out + chunk("IEND", {});
    }
    QByteArray file() const { return file(zlibOf(filtered())); }
};

// The chunk of `type` in a file: where its length starts.
qsizetype chunkAt(const QByteArray& file, const char* type) {
    return file.indexOf(QByteArray(type, 4)) - 4;
}

QImage decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

} // namespace

// Each PNG's verdict, and Qt's PNG reader on the same bytes beside it: a sound picture is one it
// reads, a broken one one it refuses; the others are left to it.
TEST(PngCheck, SaysWhatAReaderWouldMakeOfThePictureWithoutDecodingIt) {
    using V = PngCheck::Verdict;
    struct Case {
        const char* name;
        std::function<QByteArray()> bytes;
        V verdict;
        bool readable; // by Qt
    };
    const Png rgb;
    // The filtered data of `rows` rows of a picture like png.
    const auto rowsOf = [](Png png, int rows) {
        png.height = rows;
        return png.filtered();
    };
    // The data of `rows` rows under a header that declares png.height.
    const auto withRows = [&rowsOf](const Png& png, int rows) { return png.file(Png::zlibOf(rowsOf(png, rows))); };
    // Adam7 of 5 × 3 pixels, pass by pass as the format lays them (the third pass is empty).
    Png interlaced;
    interlaced.width = 5;
    interlaced.height = 3;
    interlaced.interlace = 1;
    interlaced.rows = {{1, 1}, {1, 1}, {1, 1}, {3, 1}, {2, 2}, {5, 1}};
    Png bits;
    bits.width = 13;
    bits.height = 11;
    bits.depth = 1;
    bits.colourType = 0;
    bits.interlace = 1;
    // 13 × 11 at one bit a pixel: passes of 2 to 13 pixels a row, each row rounded up to whole bytes.
    bits.rows = {{2, 2}, {2, 2}, {4, 1}, {3, 3}, {7, 3}, {6, 6}, {13, 5}};
    Png palette;
    palette.colourType = 3;
    palette.depth = 4;
    Png deep;
    deep.colourType = 6;
    deep.depth = 16;
    Png large;
    large.width = 3000;
    large.height = 1500;
    large.colourType = 6;
    large.depth = 16;
    const Case cases[] = {
        {"an RGB picture", [&] { return rgb.file(); }, V::sound, true},
        {"its image data in chunks of 100 bytes", [&] { return rgb.file(Png::zlibOf(rgb.filtered()), 100); },
         V::sound, true},
        {"an interlaced picture", [&] { return interlaced.file(); }, V::sound, true},
        {"an interlaced picture of one bit a pixel", [&] { return bits.file(); }, V::sound, true},
        {"an interlaced picture whose data has the rows of one not interlaced",
         [&] {
             Png flat = interlaced;
             flat.rows.clear();
             return interlaced.file(Png::zlibOf(flat.filtered()));
         },
         V::broken, false},
        {"a palette of 16 colours", [&] { return palette.file(); }, V::sound, true},
        {"16 bits a sample with alpha", [&] { return deep.file(); }, V::sound, true},
        {"a row with filter 5",
         [&] {
             QByteArray raw = rgb.filtered();
             raw[qsizetype(29) * (1 + 40 * 3)] = 5; // the last row
             return rgb.file(Png::zlibOf(raw));
         },
         V::broken, false},
        {"image data one row short", [&] { return withRows(rgb, 29); }, V::broken, false},
        {"image data one row longer than declared", [&] { return withRows(rgb, 31); }, V::decode, true},
        {"image data with bytes after its stream",
         [&] { return rgb.file(Png::zlibOf(rgb.filtered()) + "more"); }, V::decode, true},
        {"an image data chunk with a wrong checksum",
         [&] {
             QByteArray file = rgb.file();
             const qsizetype end = chunkAt(file, "IEND");
             file[end - 1] = char(file[end - 1] ^ 1);
             return file;
         },
         V::broken, false},
        {"the third of its image data chunks with a wrong checksum",
         [&] {
             QByteArray file = rgb.file(Png::zlibOf(rgb.filtered()), 100);
             const qsizetype third =
                 file.indexOf("IDAT", file.indexOf("IDAT", chunkAt(file, "IDAT") + 8) + 4) + 4;
             file[third + 100] = char(file[third + 100] ^ 1);
             return file;
         },
         V::broken, false},
        {"a header with a wrong checksum",
         [&] {
             QByteArray file = rgb.file();
             file[8 + 8 + 13] = char(file[8 + 8 + 13] ^ 1);
             return file;
         },
         V::broken, false},
        {"a text chunk with a wrong checksum",
         [&] {
             QByteArray text = chunk("tEXt", QByteArray("Comment\0mot", 11));
             text[text.size() - 1] = char(text[text.size() - 1] ^ 1);
             return rgb.file(Png::zlibOf(rgb.filtered()), 1 << 20, text);
         },
         V::decode, true},
        {"a text chunk",
         [&] {
             return rgb.file(Png::zlibOf(rgb.filtered()), 1 << 20,
                             chunk("tEXt", QByteArray("Comment\0mot", 11)));
         },
         V::sound, true},
        {"a wrong stream checksum",
         [&] {
             return rgb.file(Png::zlibWithWrongChecksum(rgb.filtered()));
         },
         V::decode, false},
        {"no end chunk", [&] { return rgb.file().chopped(12); }, V::broken, false},
        {"an end chunk without its checksum", [&] { return rgb.file().chopped(3); }, V::decode, true},
        {"cut in its image data",
         [&] {
             const QByteArray f = rgb.file();
             return f.left(f.size() / 2);
         },
         V::broken, false},
        {"bytes after the end chunk", [&] { return rgb.file() + QByteArray(100, '\0'); }, V::decode, true},
        {"RGB of 4 bits a sample",
         [&] {
             Png odd = rgb;
             odd.depth = 4;
             return odd.file();
         },
         V::broken, false},
        {"a palette picture without its palette",
         [&] {
             QByteArray file = palette.file();
             const qsizetype at = chunkAt(file, "PLTE");
             return file.remove(at, 12 + 3 * 16);
         },
         V::decode, false},
        {"a stream with a window of 512 bytes", [&] { return rgb.file(Png::zlibOf(rgb.filtered(), 9)); },
         V::sound, true},
        // libdeflate refuses a stream whose checksum is wrong as a whole: zlib then says where it breaks.
        {"a wrong stream checksum and a row with filter 6",
         [&] {
             QByteArray raw = rgb.filtered();
             raw[qsizetype(20) * (1 + 40 * 3)] = 6;
             return rgb.file(Png::zlibWithWrongChecksum(raw));
         },
         V::broken, false},
        {"a wrong stream checksum and one row short",
         [&] { return rgb.file(Png::zlibWithWrongChecksum(rowsOf(rgb, 29))); }, V::broken, false},
        {"a wrong stream checksum and one row longer",
         [&] { return rgb.file(Png::zlibWithWrongChecksum(rowsOf(rgb, 31))); }, V::decode, true},
        {"rows of 36 MB, inflated piece by piece", [&] { return large.file(); }, V::sound, true},
        {"rows of 36 MB, one row short", [&] { return withRows(large, 1499); }, V::broken, false},
        // Qt has libpng read with a window of 32 KB whatever the header says, as libdeflate does.
        {"a stream that reaches further back than the window its header names",
         [&] {
             // Rows of 1 201 bytes, all the same: each is found 1 201 bytes back, past 512.
             Png wide = rgb;
             wide.width = 400;
             wide.height = 20;
             QByteArray row(1 + 400 * 3, '\0');
             for (qsizetype i = 1; i < row.size(); ++i)
                 row[i] = char((i * 2654435761u) >> 24);
             QByteArray z = Png::zlibOf(row.repeated(20));
             z[0] = 0x18; // a window of 512 bytes
             z[1] = 0x19; // the header's own check
             return wide.file(z);
         },
         V::sound, true},
        {"an unknown critical chunk",
         [&] { return rgb.file(Png::zlibOf(rgb.filtered()), 1 << 20, chunk("ZZZZ", "x")); }, V::decode,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.bytes();
        EXPECT_EQ(int(PngCheck::check(bytes).verdict), int(c.verdict));
        EXPECT_EQ(!decoded(bytes).isNull(), c.readable);
    }
}

// A check under way gives up once told to.
TEST(PngCheck, StopsWhenTold) {
    Png large;
    large.width = 1600;
    large.height = 1250;
    const std::atomic<bool> stop{true};
    EXPECT_EQ(int(PngCheck::check(large.file(), &stop).verdict), int(PngCheck::Verdict::stopped));
    EXPECT_EQ(int(PngCheck::check(large.file()).verdict), int(PngCheck::Verdict::sound));
}

// In an import: a sound PNG is copied byte for byte, one with more data than its rows is written as
// what it decodes to, a broken one is refused with its reason; checked the same way when the bank
// keeps its own photo (only checked, not written).
TEST(PngCheck, DecidesWhatTheImportCopiesRewritesOrRefuses) {
    using namespace zr::test;
    using namespace zr::test::zips;
    const Png rgb;
    const QByteArray sound = rgb.file();
    Png longer = rgb;
    longer.height = 31;
    const QByteArray excess = rgb.file(Png::zlibOf(longer.filtered()));
    QByteArray raw = rgb.filtered();
    raw[0] = 7;
    const QByteArray badFilter = rgb.file(Png::zlibOf(raw));
    TempBank bank;
    ASSERT_FALSE(bank.store.writeFile(u"K.front.png"_qs, sound));
    const QString zip = bank.elsewhere(u"in.zip"_qs);
    writeBytes(zip, archive({stored("A.front.png", sound), stored("B.front.png", excess),
                             stored("C.front.png", badFilter), stored("K.front.png", badFilter)}));
    const PhotoArchive::Outcome outcome = PhotoArchive::import(zip, bank.folder, false);
    EXPECT_EQ(int(outcome.kind), int(PhotoArchive::Outcome::Kind::imported));
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(outcome.refused, (QStringList{u"« C.front.png » n'est pas une image lisible"_qs,
                                            u"« K.front.png » n'est pas une image lisible"_qs}));
    EXPECT_EQ(folderDigest(bank.folder).keys(),
              (QList<QString>{u"A.front.png"_qs, u"B.front.png"_qs, u"K.front.png"_qs}));
    const auto written = [&](const QString& name) {
        QFile f(bank.photo(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(written(u"A.front.png"_qs), sound);
    EXPECT_EQ(written(u"K.front.png"_qs), sound);
    const QByteArray rewritten = written(u"B.front.png"_qs);
    EXPECT_NE(rewritten, excess);
    EXPECT_EQ(int(PngCheck::check(rewritten).verdict), int(PngCheck::Verdict::sound));
    EXPECT_EQ(decoded(rewritten).convertToFormat(QImage::Format_RGB32),
              decoded(excess).convertToFormat(QImage::Format_RGB32));
}
