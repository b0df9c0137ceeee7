/*
 * Checks how photos enter and leave the photo bank: file names matched to models, a folder of
 * pictures imported, and a ZIP archive exported and read back. A folder import needs a name that
 * fits a model, a picture that decodes and a write that succeeds; its result tells stored, missed
 * and unwritten pictures apart. The tests compare bytes on disk as well as decoded images, because
 * a copied file and a re-encoded one can look alike. Simulated write faults last only as long as
 * their guard object, so the checks that follow it run on a working disk.
 */
#include "app/filewrite.h"
#include "photos/photo_fixtures.h"
#include "photos/photocommands.h"
#include "photos/photostore.h"
#include "photos/zipfiles.h"
#include "support/writefaults.h"

#include <QColorSpace>
#include <QImageReader>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace zr;
using namespace zr::test;
using Side = PhotoStore::Side;

namespace {

// The tests pick entries by position, so the order must not change: 0 is the E2 Gen 2, 2 and 3 are
// the two Aquilons, 4 is the accented name. Aquilon C+ and Aquilon C differ by one sign, and
// Playback ends in a word that also means a side.
QList<DeviceSpec> catalogue() {
    return {product("Barco", "E2 Gen 2"),          product("NovaStar", "VX1000"),
            product("Analog Way", "Aquilon C+"),   product("Analog Way", "Aquilon C"),
            product("Blackmagic", "Décodeur Über"), product("Riedel", "Playback"),
            product("Sony", "PVM-A170")};
}

// A PNG chunk: length, type, data and the CRC of type and data.
QByteArray chunk(const char* type, const QByteArray& data) {
    // The CRC covers type and data but not the length, so both are joined first. The length field
    // counts the data alone: IEND gets length 0 although its four type bytes still follow.
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return out + crc;
}

// `image` as an 8-bit RGBA PNG written in the seven passes of Adam7 interlacing, which Qt's writer
// never makes: otherwise the bank's own kind of file.
QByteArray interlacedPng(const QImage& image) {
    // In RGBA8888 the bytes lie in memory as R, G, B, A on every platform, the order a PNG sample
    // needs, so pixels can be copied four bytes at a time. ARGB32 would depend on the machine's
    // byte order.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    struct Pass {
        int x0, y0, dx, dy;
    };
    // Each pass gives its first column and row, then its steps. For a 30 × 20 picture the first
    // pass takes x = 0, 8, 16, 24 and y = 0, 8, 16, which makes 4 × 3 pixels. Together the seven
    // passes visit each pixel exactly once, and their order is fixed by the format.
    const Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray raw;
    for (const Pass& p : passes) {
        // A pass without pixels must add nothing, not even filter bytes: a picture 4 pixels wide
        // has no column for the second pass, which starts at x = 4.
        if (p.x0 >= rgba.width() || p.y0 >= rgba.height()) continue;
        for (int y = p.y0; y < rgba.height(); y += p.dy) {
            raw.append('\0'); // no filter
            for (int x = p.x0; x < rgba.width(); x += p.dx)
                raw.append(reinterpret_cast<const char*>(rgba.constScanLine(y)) + 4 * x, 4);
        }
    }
    // compressBound gives the worst case for the output. compress then overwrites packedSize with
    // the length really used, and the buffer is cut to it so that no padding ends up in the IDAT
    // chunk.
    QByteArray packed(qsizetype(compressBound(uLong(raw.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    packed.resize(qsizetype(packedSize));
    // Width and height fill the first eight bytes, big-endian. Bytes 10 and 11, compression and
    // filter method, stay at zero, the only value PNG defines for them.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(rgba.width()), header.data());
    qToBigEndian(quint32(rgba.height()), header.data() + 4);
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA
    header[12] = 1; // Adam7
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) +
           chunk("IEND", QByteArray());
}

// A picture whose every pixel differs from its neighbours, so that rows or passes read out of
// order show.
QImage gradientPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    // Red moves by 23 from one column to the next and green by 41 from one row to the next, modulo
    // 256, so neighbours still differ where a value wraps: x = 11 gives 253 and x = 12 gives 20.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 23) % 256, (y * 41) % 256, (x * y) % 256, 255));
    return image;
}

} // namespace

// Runs one table of file names through match(). A row with an empty model ends as soon as no match
// is confirmed; its side is not compared, since there is no result to hold one.
TEST(PhotoMatch, RecognisesModelAndSideFromTheFileName) {
    struct Case {
        const char* name;
        QString file;
        QString model; // empty: nothing recognised
        Side side = Side::front;
    };
    // The side rows fit one reading: a rear word at the end is taken off first, then a front word,
    // each at most once. "front rear" loses both words, while "rear front" loses only "front" and
    // the remaining "rear" spoils the name. "Riedel Playback" loses "back" and leaves
    // "riedelplay", which is no model; with "front" added the ending is protected and the name
    // matches.
    const Case cases[] = {
        {"hyphens and a French side word", u"barco-e2-gen-2 arriere.png"_qs, "E2 Gen 2", Side::rear},
        {"plain name is the front", u"Barco E2 Gen 2.jpg"_qs, "E2 Gen 2", Side::front},
        {"only the last extension goes", u"Barco.E2.Gen.2.png"_qs, "E2 Gen 2", Side::front},
        {"the bank's own front name", u"Barco-E2-Gen-2.front.png"_qs, "E2 Gen 2", Side::front},
        {"the bank's own rear name", u"Barco-E2-Gen-2.rear.png"_qs, "E2 Gen 2", Side::rear},
        {"no extension at all", u"Barco E2 Gen 2 back"_qs, "E2 Gen 2", Side::rear},
        {"a note in parentheses", u"Barco E2 Gen 2 (copie 3).png"_qs, "E2 Gen 2", Side::front},
        {"a side word inside parentheses is ignored", u"Barco E2 Gen 2 (vue arrière).png"_qs, "E2 Gen 2",
         Side::front},
        {"two notes, shortest runs", u"Barco (a) E2 Gen 2 (b).png"_qs, "E2 Gen 2", Side::front},
        {"accents and capitals fold", u"BARCO E2 GEN 2 ARRIÈRE.PNG"_qs, "E2 Gen 2", Side::rear},
        {"rear", u"Barco_E2_Gen_2_rear.png"_qs, "E2 Gen 2", Side::rear},
        {"back", u"Barco E2 Gen 2 - Back.png"_qs, "E2 Gen 2", Side::rear},
        {"avant is the front", u"Barco E2 Gen 2 avant.png"_qs, "E2 Gen 2", Side::front},
        {"front", u"Barco E2 Gen 2 front.png"_qs, "E2 Gen 2", Side::front},
        {"front then rear: rear, both words stripped", u"Barco E2 Gen 2 front rear.png"_qs, "E2 Gen 2",
         Side::rear},
        {"rear then front: front, only front stripped", u"Barco E2 Gen 2 rear front.png"_qs, "", Side::front},
        {"a side word in front of the name", u"arriere Barco E2 Gen 2.png"_qs, "", Side::front},
        {"each side word once", u"Barco E2 Gen 2 back back.png"_qs, "", Side::rear},
        {"model alone, second pass", u"VX1000.jpg"_qs, "VX1000", Side::front},
        {"model alone, rear", u"vx1000 arrière.heic"_qs, "VX1000", Side::rear},
        {"+ is kept", u"Analog Way Aquilon C+.png"_qs, "Aquilon C+", Side::front},
        {"without + it is the other model", u"Analog Way Aquilon C.png"_qs, "Aquilon C", Side::front},
        {"+ and a side word", u"Analog Way Aquilon C+ arrière.png"_qs, "Aquilon C+", Side::rear},
        {"accents in the model's own name", u"blackmagic DECODEUR uber.png"_qs, "Décodeur Über", Side::front},
        {"a model ending in a side word cannot be named plainly", u"Riedel Playback.png"_qs, "", Side::rear},
        {"a model ending in a side word, with a side", u"Riedel Playback front.png"_qs, "Playback", Side::front},
        {"punctuation inside the model", u"sony pvma170.png"_qs, "PVM-A170", Side::front},
        {"unknown", u"vacances.jpg"_qs, "", Side::front},
        {"empty", u""_qs, "", Side::front},
    };
    const QList<DeviceSpec> models = catalogue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PhotoStore::Match> found = PhotoStore::match(c.file, models);
        if (c.model.isEmpty()) {
            // The streamed text is evaluated only when the expectation fails, which means a match
            // exists, so the dereference never meets an empty optional.
            EXPECT_FALSE(found.has_value()) << found->spec.model.toStdString();
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->spec.model, c.model);
        EXPECT_EQ(found->side, c.side);
    }
}

// Joined, "VX" and "1000" give the same key as the model VX1000 alone, and so does the twin with
// its empty brand. The results are compared by id because novastar and twin carry the same model
// name.
TEST(PhotoMatch, BrandAndModelComeBeforeTheModelAloneAndListOrderDecidesTies) {
    const DeviceSpec novastar = product("NovaStar", "VX1000");
    const DeviceSpec split = product("VX", "1000");
    const DeviceSpec twin = product("", "VX1000");
    // Pass 1 finds the model whose brand and model give vx1000, although the other comes first.
    auto found = PhotoStore::match(u"VX1000.png"_qs, {novastar, split});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->spec.id, split.id);
    // Two models with the same key: the first of the list.
    found = PhotoStore::match(u"VX1000.png"_qs, {twin, split});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->spec.id, twin.id);
    found = PhotoStore::match(u"VX1000.png"_qs, {split, twin});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->spec.id, split.id);
}

TEST(PhotoMatch, KeyKeepsLettersNumbersAndPlus) {
    // Accents go and capitals fold, including Ω to ω; hyphen and spaces vanish, and the note
    // "(v2)" disappears with its content. "+" stays because it separates two Aquilon models, and ½
    // stays because it counts as a number.
    EXPECT_EQ(PhotoStore::matchKey(u"Éclair-Ω 4K+ (v2)  ½"_qs), u"eclairω4k+½"_qs);
    EXPECT_EQ(PhotoStore::matchKey(u"ÀÉÎÕÜ ç"_qs), u"aeiouc"_qs);
}

// A bank and a separate source folder for the pictures to import. The bank must be declared before
// the source path, which is computed from it during construction.
class FolderImport : public ::testing::Test {
protected:
    TempBank bank;
    QString source = bank.elsewhere(QStringLiteral("Incoming"));
    QList<DeviceSpec> models = catalogue();
    void put(const QString& name, const QByteArray& bytes) { writeBytes(QDir(source).filePath(name), bytes); }
};

TEST_F(FolderImport, StoresRecognisedPicturesAndListsTheRest) {
    // Twice the permitted width, so that the import has to scale it: 3200 × 100 becomes 1600 × 50.
    put(u"Barco E2 Gen 2.png"_qs, pngBytes(plainPicture(3200, 100)));
    // The lambda is called on the spot and encodes a JPEG in memory. Its accented side word sends
    // it to the rear of the same model, beside the PNG for the front.
    put(u"Barco E2 Gen 2 arrière.jpg"_qs, [] {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        plainPicture(40, 20).save(&b, "JPEG");
        return bytes;
    }());
    // A perfectly readable picture whose name fits no model: it must be listed as missed. The text
    // file after it is neither stored nor listed, because its extension is not that of a picture.
    put(u"vacances.png"_qs, pngBytes(plainPicture(10, 10)));
    put(u"notes.txt"_qs, "pas une image");
    put(u"VX1000.png"_qs, QByteArray());                               // zero bytes
    put(u"Analog Way Aquilon C.png"_qs, "ceci n'est pas un PNG");       // a text file named like a picture
    put(u"Analog Way Aquilon C+.jpg"_qs, pngBytes(plainPicture(8, 8))); // a PNG named as a JPEG
    // A bitmap header announcing 60000 × 60000 pixels: beyond the reader's allocation limit.
    QByteArray huge(54, '\0');
    huge[0] = 'B';
    huge[1] = 'M';
    // BMP fields are little-endian, so the lowest byte is written first: 60000, or 0xEA60, becomes
    // 60 EA 00 00.
    const auto put32 = [&huge](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char((v >> (8 * i)) & 0xff);
    };
    // File size and pixel offset are both 54, so the file ends where its pixels should begin. At
    // 24 bits a pixel, the announced 60000 × 60000 would take about 10.8 GB; the import must
    // refuse it and list it, and carry on with the others.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    huge[26] = 1;
    huge[28] = 24;
    put(u"Sony PVM-A170.bmp"_qs, huge);
    QDir().mkpath(QDir(source).filePath(u"Blackmagic Décodeur Über.png"_qs)); // a folder named like one

    const int before = bank.store.revision();
    const PhotoStore::FolderImport result = bank.store.importImages(source, models);
    // The three are both sides of the E2 Gen 2 and the Aquilon C+, whose PNG content is accepted
    // under a .jpg name.
    EXPECT_EQ(result.done, 3);
    QStringList missed = result.missed;
    // The order in which names are reported is not part of the contract, so both lists are
    // compared sorted. Sorting goes by character code, which puts "vacances.png" after the names
    // that start with a capital.
    missed.sort();
    EXPECT_EQ(missed, (QStringList{u"Analog Way Aquilon C.png"_qs, u"Blackmagic Décodeur Über.png"_qs,
                                   u"Sony PVM-A170.bmp"_qs, u"VX1000.png"_qs, u"vacances.png"_qs}));
    EXPECT_EQ(bank.store.revision(), before + 1); // once for the whole folder

    const QImage front = bank.store.image(models[0], Side::front);
    EXPECT_EQ(front.size(), QSize(1600, 50)); // the bank's width cap
    EXPECT_EQ(bank.store.image(models[0], Side::rear).size(), QSize(40, 20));
    EXPECT_FALSE(bank.store.image(models[2], Side::front).isNull());
    // The text file named after the Aquilon C must leave that model without a photo, even though
    // the Aquilon C+ received one: the two do not share a file.
    EXPECT_TRUE(bank.store.image(models[3], Side::front).isNull());
}

// A picture that is already what the bank writes is copied byte for byte; any other is encoded
// again as the bank's own PNG (RGBA, at most 1600 wide, nothing carried over).
TEST_F(FolderImport, APhotoAlreadyAsTheBankWritesItIsCopiedUnchanged) {
    // Encodes through Qt's own writer, which carries texts and colour profile into the file. That
    // is what makes the tagged pictures below differ from the bank's own PNGs.
    const auto encoded = [](const QImage& image, const char* format) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, format);
        return bytes;
    };
    QImage withText = plainPicture(30, 20);
    withText.setText(u"Auteur"_qs, u"quelqu'un"_qs);
    QImage tagged = plainPicture(30, 20);
    tagged.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    struct Case {
        const char* name;
        QByteArray bytes;
        bool copied;
        QSize stored;
    };
    // Each row holds the bytes to import, whether they must come out identical, and the stored
    // size. At 1601 × 9 the height becomes 9 × 1600 / 1601, about 8.99, and is truncated to 8.
    const Case cases[] = {
        {"RGBA PNG 800 wide", pngBytes(plainPicture(800, 450)), true, {800, 450}},
        {"RGBA PNG 1600 wide", pngBytes(plainPicture(1600, 9)), true, {1600, 9}},
        {"RGBA PNG 1601 wide", pngBytes(plainPicture(1601, 9)), false, {1600, 8}},
        {"RGB PNG without alpha", encoded(plainPicture(30, 20).convertToFormat(QImage::Format_RGB32), "PNG"), false,
         {30, 20}},
        {"PNG with a text", encoded(withText, "PNG"), false, {30, 20}},
        {"PNG with a colour profile", encoded(tagged, "PNG"), false, {30, 20}},
        {"JPEG", encoded(plainPicture(30, 20), "JPEG"), false, {30, 20}},
        // RGBA PNGs of another make: 16 bits a sample, or interlaced.
        {"16-bit RGBA PNG", encoded(gradientPicture(30, 20).convertToFormat(QImage::Format_RGBA64), "PNG"), false,
         {30, 20}},
        {"interlaced RGBA PNG", interlacedPng(gradientPicture(30, 20)), false, {30, 20}},
    };
    const DeviceSpec& model = models.at(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the source makes each round import exactly one file. The bank is not emptied,
        // so from the second row on the import also has to replace the photo of the row before.
        QDir(source).removeRecursively();
        put(model.brand + QLatin1Char(' ') + model.model + (c.bytes.startsWith("\x89PNG") ? u".png"_qs : u".jpg"_qs),
            c.bytes);
        ASSERT_EQ(bank.store.importImages(source, models).done, 1);
        QFile stored(*bank.store.userFile(model, Side::front));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        // Works in both directions: a conforming file must be stored unchanged, and any other must
        // really have been encoded again, not merely copied.
        EXPECT_EQ(bytes == c.bytes, c.copied);
        const QImage image = QImage::fromData(bytes, "png");
        EXPECT_EQ(image.size(), c.stored);
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_TRUE(image.text().isEmpty());
        // What the bank keeps is its own kind of PNG: 8 bits a sample, RGBA, not interlaced.
        ASSERT_GE(bytes.size(), 29);
        // The signature takes 8 bytes and the chunk length 4, so the type is at 12 and the header
        // data starts at 16. Bit depth, colour type and interlacing are its bytes 8, 9 and 12,
        // hence 24, 25 and 28; the size check above keeps the last index in range.
        EXPECT_EQ(bytes.mid(12, 4), QByteArray("IHDR"));
        EXPECT_EQ(int(bytes[24]), 8);
        EXPECT_EQ(int(bytes[25]), 6);
        EXPECT_EQ(int(bytes[28]), 0);
    }
    // The bank's own kind of PNG whose image data is damaged is neither copied nor imported.
    QDir(source).removeRecursively();
    // The photo stored by the last row has to go first, otherwise the final check for a missing
    // file would find it.
    QFile::remove(*bank.store.userFile(model, Side::front));
    QByteArray damaged = pngBytes(plainPicture(200, 100));
    // indexOf gives the position of the chunk type, so the compressed data starts 4 further on and
    // offset 10 is its seventh byte. Flipping bits there leaves the header as the bank writes it:
    // looking at the header alone would let the file be copied.
    const qsizetype idat = damaged.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    damaged[idat + 10] = char(damaged[idat + 10] ^ 0x55);
    put(model.brand + QLatin1Char(' ') + model.model + u".png"_qs, damaged);
    EXPECT_EQ(bank.store.importImages(source, models).done, 0);
    EXPECT_FALSE(QFile::exists(*bank.store.userFile(model, Side::front)));
}


// A full disk during a folder import reaches the alert, beside the pictures it could not store.
TEST_F(FolderImport, AFullDiskIsSaidInTheAlert) {
    put(u"Barco E2 Gen 2.png"_qs, pngBytes(plainPicture(30, 10)));
    put(u"Barco E2 Gen 2 arriere.png"_qs, pngBytes(plainPicture(30, 10)));
    writefault::Fault full{writefault::At::Write, 0};
    // One call is spared, so one of the two pictures is stored and the other fails. Which one is
    // left open; the expectations below therefore stop at the part of the names that front and
    // rear have in common.
    full.sparedCalls = 1;
    PhotoStore::FolderImport result;
    {
        const writefault::Guard guard(full);
        result = bank.store.importImages(source, models);
    }
    EXPECT_EQ(result.done, 1);
    // A recognised picture that could not be written is not "missed": it belongs in unwritten, and
    // the alert gives it a line of its own with the reason.
    EXPECT_EQ(result.missed, QStringList());
    EXPECT_EQ(result.unwritten.size(), 1);
    const PhotoCommands::Alert alert = PhotoCommands::folderImportAlert(result);
    EXPECT_EQ(alert.message, u"1 photo importée"_qs);
    EXPECT_TRUE(alert.informative.startsWith(u"Non écrites : Barco E2 Gen 2"_qs)) << alert.informative.toStdString();
    EXPECT_TRUE(alert.informative.contains(u"\nIl n'y a plus de place sur le disque pour écrire « Barco-E2-Gen-2."_qs))
        << alert.informative.toStdString();
}

// Pictures are written side by side under temporary names and moved into place in order: at every
// point where the disk can fail, the bank's photo stays byte for byte as it was, no temporary file
// is left, and each picture is named as not written with the French reason. What an interrupted
// import left under temporary names goes at the next import, and only that.
TEST_F(FolderImport, AFailedWriteKeepsTheOldPhotoAndLeavesNothingAside) {
    // The pictures are 40, 41 and 42 wide, unlike the 30 × 10 photo stored next, so a replacement
    // that slipped through would change the bytes. Only the first model has an old photo; the
    // other two must leave no file at all.
    for (int i = 0; i < 3; ++i) put(models[i].brand + u' ' + models[i].model + u".png"_qs, pngBytes(plainPicture(40 + i, 20)));
    ASSERT_TRUE(bank.store.set(plainPicture(30, 10, Qt::red), models[0], Side::front));
    const QString old = *bank.store.userFile(models[0], Side::front);
    const QByteArray oldBytes = testsupport::fileBytes(old);
    const QStringList before = testsupport::namesIn(bank.folder);
    // Every point starts from the same bank, since the checks at the end of each round require the
    // folder to be unchanged.
    for (const auto& point : testsupport::failurePoints()) {
        SCOPED_TRACE(point.name);
        PhotoStore::FolderImport result;
        {
            const writefault::Guard guard(point.fault);
            result = bank.store.importImages(source, models);
        }
        EXPECT_EQ(result.done, 0);
        EXPECT_EQ(result.unwritten.size(), 3);
        EXPECT_TRUE(testsupport::saysNoSpace(result.writeFailure) ||
                    result.writeFailure.startsWith(u"Il n'y a plus de place sur le disque pour écrire « "_qs))
            << result.writeFailure.toStdString();
        EXPECT_FALSE(result.writeFailure.contains(u".png."_qs)) << "the file is named, not its temporary name";
        EXPECT_EQ(testsupport::fileBytes(old), oldBytes);
        EXPECT_EQ(testsupport::namesIn(bank.folder), before);
    }

    // The first two names are a photo's name followed by a temporary ending, and must be swept
    // away. The other two must survive: one does not start with a photo's name, and "backup" has
    // six letters like the temporary endings, so length alone cannot be the criterion.
    const QByteArray debris("debris");
    for (const QString& name : {u"Barco-E2-Gen-2.front.png.aBcDeF"_qs, u"Autre.rear.png.QxwZty"_qs,
                                u"notes.txt.aBcDeF"_qs, u"Barco-E2-Gen-2.front.png.backup"_qs})
        writeBytes(bank.photo(name), debris);
    const PhotoStore::FolderImport result = bank.store.importImages(source, models);
    EXPECT_EQ(result.done, 3);
    QStringList expected{*PhotoStore::userFileName(models[0], Side::front),
                         *PhotoStore::userFileName(models[1], Side::front),
                         *PhotoStore::userFileName(models[2], Side::front)};
    QStringList written = result.written;
    written.sort();
    expected.sort();
    EXPECT_EQ(written, expected);
    // These two are added only after written has been compared, because the import did not write
    // them; they are expected in the folder alone.
    expected += QStringList{u"Barco-E2-Gen-2.front.png.backup"_qs, u"notes.txt.aBcDeF"_qs};
    expected.sort();
    EXPECT_EQ(testsupport::namesIn(bank.folder), expected);
    EXPECT_EQ(bank.store.image(models[0], Side::front).size(), QSize(40, 20));
}

// A name that fits a model is not enough: with a .txt extension the file is passed over without
// being reported. A missing source folder gives the same empty result, and neither import creates
// the bank's folder.
TEST_F(FolderImport, FolderOfTextFilesOrMissingFolderStoresNothing) {
    put(u"a.txt"_qs, "a");
    put(u"Barco E2 Gen 2.txt"_qs, "b");
    PhotoStore::FolderImport result = bank.store.importImages(source, models);
    EXPECT_EQ(result.done, 0);
    EXPECT_TRUE(result.missed.isEmpty());
    result = bank.store.importImages(bank.elsewhere(u"absent"_qs), models);
    EXPECT_EQ(result.done, 0);
    EXPECT_TRUE(result.missed.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bank.folder));
}

// A bank and the path of an archive outside its photo folder, so that an export never packs its
// own output. The bank is declared first because the path is computed from it.
class ArchiveExchange : public ::testing::Test {
protected:
    TempBank bank;
    QString zip = bank.elsewhere(QStringLiteral("Photos produits Zelvar Rack.zip"));
};

TEST_F(ArchiveExchange, RoundTripGivesTheSameFilesByteForByte) {
    const QList<DeviceSpec> models = catalogue();
    ASSERT_TRUE(bank.store.set(plainPicture(300, 200, Qt::red), models[0], Side::front));
    ASSERT_TRUE(bank.store.set(plainPicture(120, 40, Qt::green), models[0], Side::rear));
    ASSERT_TRUE(bank.store.set(plainPicture(64, 64, Qt::blue), models[4], Side::front));
    const QMap<QString, QByteArray> before = folderDigest(bank.folder);
    ASSERT_EQ(before.size(), 3);

    // exportArchive returns a value only on failure, whereas importArchive returns one on success;
    // hence the opposite checks here and below.
    ASSERT_FALSE(bank.store.exportArchive(zip).has_value());
    // With the folder gone, every entry of the archive has to be added, and equal contents
    // afterwards can only come from the archive.
    QDir(bank.folder).removeRecursively();
    const int revision = bank.store.revision();
    const std::optional<PhotoStore::ArchiveImport> result = bank.store.importArchive(zip, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 3);
    EXPECT_EQ(result->kept, 0);
    EXPECT_EQ(bank.store.revision(), revision + 1);
    EXPECT_EQ(folderDigest(bank.folder), before);
    EXPECT_EQ(bank.store.image(models[0], Side::rear).size(), QSize(120, 40));
}

TEST_F(ArchiveExchange, KeepOrReplaceExistingPhotos) {
    const DeviceSpec spec = catalogue()[0];
    ASSERT_TRUE(bank.store.set(plainPicture(30, 10, Qt::red), spec, Side::front));
    ASSERT_FALSE(bank.store.exportArchive(zip));
    // From here the archive holds the red 30 × 10 photo and the bank the blue 90 × 10 one, so the
    // width tells which of them won.
    ASSERT_TRUE(bank.store.set(plainPicture(90, 10, Qt::blue), spec, Side::front));
    const QMap<QString, QByteArray> mine = folderDigest(bank.folder);

    // The second argument decides about photos that already exist: false keeps them and counts
    // them in kept, true replaces them and counts them in added.
    std::optional<PhotoStore::ArchiveImport> result = bank.store.importArchive(zip, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 0);
    EXPECT_EQ(result->kept, 1);
    EXPECT_EQ(folderDigest(bank.folder), mine);

    result = bank.store.importArchive(zip, true);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 1);
    EXPECT_EQ(result->kept, 0);
    // The cache was emptied: the archive's photo shows.
    EXPECT_EQ(bank.store.image(spec, Side::front).size(), QSize(30, 10));
}

// Exporting with no photo stored succeeds and creates the bank's folder, unlike an import that
// stores nothing. The archive must be readable again, with nothing to add.
TEST_F(ArchiveExchange, ExportOfAnEmptyBankIsAValidEmptyZip) {
    ASSERT_FALSE(bank.store.exportArchive(zip));
    EXPECT_TRUE(QFileInfo(bank.folder).isDir());
    const std::optional<PhotoStore::ArchiveImport> result = bank.store.importArchive(zip, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->added, 0);
}

TEST_F(ArchiveExchange, FailedExportLeavesThePreviousArchive) {
    ASSERT_TRUE(bank.store.set(plainPicture(30, 10), catalogue()[0], Side::front));
    ASSERT_FALSE(bank.store.exportArchive(zip));
    // Taken over the whole temporary root, so it covers the archive as well as the photos.
    const QMap<QString, QByteArray> old = folderDigest(bank.root.path());
    ASSERT_TRUE(bank.store.set(plainPicture(30, 10), catalogue()[1], Side::front));
    {
        writefault::Guard full({writefault::At::Write, 100});
        EXPECT_TRUE(bank.store.exportArchive(zip).has_value());
    }
    QMap<QString, QByteArray> now = folderDigest(bank.root.path());
    // The second photo was stored on purpose after the digest, so it is taken out before
    // comparing. What remains must match exactly: the old archive is intact and the failed export
    // left no partial file.
    now.remove(QDir(bank.root.path()).relativeFilePath(bank.store.userFile(catalogue()[1], Side::front).value()));
    EXPECT_EQ(now, old);
}

TEST_F(FolderImport, StoresTheSameBytesAsSetAcrossManyPictures) {
    // More pictures than one batch, so that several are prepared side by side.
    QList<DeviceSpec> many;
    for (int i = 0; i < 40; ++i) {
        many.append(product(u"Marque"_qs, QStringLiteral("Modèle %1").arg(i)));
        // Each picture is wider than 1600 and has its own size and colour, so every one is scaled
        // and a mix-up between pictures prepared at the same time would show in the bytes. At i =
        // 39 the colour is (195, 100, 83), still in range.
        QImage picture = plainPicture(2000 + i, 100, QColor(i * 5, 100, 200 - i * 3));
        // Odd numbers go to the rear and even ones to the front, which is the rule the comparison
        // below applies again.
        put(QStringLiteral("Marque Modèle %1%2.png").arg(i).arg(i % 2 ? u" arriere"_qs : QString()), pngBytes(picture));
    }
    const PhotoStore::FolderImport result = bank.store.importImages(source, many);
    EXPECT_EQ(result.done, 40);
    EXPECT_TRUE(result.missed.isEmpty());
    // A second bank receives the same pictures one by one through set() and serves as the
    // reference. The samples are the first, one from the middle and the last; 0 is a front, 17 and
    // 39 are rears.
    TempBank other;
    for (int i : {0, 17, 39}) {
        SCOPED_TRACE(i);
        const Side side = i % 2 ? Side::rear : Side::front;
        ASSERT_TRUE(other.store.set(plainPicture(2000 + i, 100, QColor(i * 5, 100, 200 - i * 3)), many[i], side));
        QFile mine(*bank.store.userFile(many[i], side));
        QFile reference(*other.store.userFile(many[i], side));
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly) && reference.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), reference.readAll());
    }
}
