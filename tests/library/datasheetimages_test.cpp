/*
 * Builds small PDFs in memory, writes them to a temporary directory and checks which pictures
 * images() takes from them and how it trims, orders and limits them. Pixel helpers turn a QImage
 * into raw, JPEG or JPEG 2000 bytes, Builder wraps such bytes in hand-written image dictionaries
 * and hangs them on pages, and Files saves the finished bytes and returns a path for images() or
 * read(). The Files object must outlive the use of its paths, because its directory goes with it.
 * Other checks call keepsDeclaredSize(), trimmed() and fingerprint() directly, and the read()
 * checks pass small Recognizer subclasses that show whether and how a page reached recognition.
 */
#include "library/datasheetpdf.h"

#include "library/datasheet_pdfs.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openjpeg.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstring>
#include <map>
#include <string>

using namespace zr;
using namespace zr::Datasheet;

namespace {

// The length is passed explicitly, so zero bytes inside binary data do not end the string.
std::string bytesOf(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }

std::string rgbSamples(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string out;
    // Copied row by row because QImage pads scan lines to a multiple of four bytes, while 8-bit
    // PDF samples are packed: a row 449 pixels wide has 1347 bytes of samples but takes 1348 in
    // the QImage.
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), size_t(rgb.width() * 3));
    return out;
}

// Quality 95 is still lossy, so the cases built on this check whether a picture is found, not its
// exact pixels.
QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// A lossless JPEG 2000 code stream made with OpenJPEG.
// A JPEG 2000 codestream whose size marker is rewritten: the two 32-bit values `at` bytes into it
// (8: the picture's width and height, 24: the tiles') set to `value`.
QByteArray withSize(QByteArray codestream, int at, quint32 value) {
    // Offsets count from the FF 4F that starts the codestream. Two bytes each of start marker,
    // size marker, segment length and capabilities put the width at 8 and the height at 12; the
    // two image offsets follow at 16 and 20, so the tile width is at 24 and the tile height at 28.
    const qsizetype siz = codestream.indexOf(QByteArray("\xff\x4f\xff\x51", 4));
    // The values are big-endian: 8000 is written as 00 00 1F 40, once for each of the two
    // neighbouring fields. The length of the codestream does not change, so the coded data behind
    // the header no longer agrees with it.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i)
            codestream[siz + at + 4 * k + i] = char((value >> (24 - 8 * i)) & 0xff);
    return codestream;
}

// Encodes the picture as three 8-bit components through OpenJPEG, writing into memory by way of
// stream callbacks. An encoder failure gives an empty array.
QByteArray jpeg2000Of(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int w = image.width(), h = image.height();
    opj_image_cmptparm_t parms[3];
    std::memset(parms, 0, sizeof parms);
    for (auto& p : parms) {
        // No subsampling: each component has a full w * h samples, which the index y * w + x below
        // relies on.
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(w);
        p.h = OPJ_UINT32(h);
        p.prec = 8;
    }
    opj_image_t* img = opj_image_create(3, parms, OPJ_CLRSPC_SRGB);
    // Creating the image from component parameters does not set its area on the reference grid, so
    // the corners have to be filled in before the encoder is set up.
    img->x0 = img->y0 = 0;
    img->x1 = OPJ_UINT32(w);
    img->y1 = OPJ_UINT32(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                img->comps[c].data[y * w + x] = image.constScanLine(y)[3 * x + c];
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    // Rate 0 for the single layer means nothing is cut off to reach a target size; with the
    // default reversible transform this makes the result lossless.
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    // The J2K codec writes a bare codestream without the JP2 file boxes, so the output starts with
    // the markers that withSize() looks for.
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &params, img);
    struct Out {
        QByteArray bytes;
        qint64 at = 0;
    } out;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // The callbacks capture nothing, as they must convert to C function pointers, so they reach
    // the buffer and its cursor through this pointer. With no free function given, `out` stays
    // owned by this function and must outlive the stream.
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, [](void* buf, OPJ_SIZE_T n, void* user) -> OPJ_SIZE_T {
        auto* o = static_cast<Out*>(user);
        // Grows only when the write passes the end, so going back to overwrite earlier bytes keeps
        // what follows. With 12 bytes held and the cursor at 10, writing 4 grows the buffer to 14;
        // with the cursor at 2 the size stays 12.
        if (o->at + qint64(n) > o->bytes.size()) o->bytes.resize(o->at + qint64(n));
        std::memcpy(o->bytes.data() + o->at, buf, n);
        o->at += qint64(n);
        return n;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_OFF_T {
        static_cast<Out*>(user)->at += n;
        return n;
    });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T n, void* user) -> OPJ_BOOL {
        static_cast<Out*>(user)->at = n;
        return OPJ_TRUE;
    });
    // The three steps must run in this order, and the first failure stops the chain. The stream,
    // codec and image are released afterwards either way.
    const bool ok = opj_start_compress(codec, img, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(img);
    return ok ? out.bytes : QByteArray();
}

// A PDF made object by object, for image streams QPdfWriter would never write.
struct Builder {
    // Owns the objects made through this Builder. Handles belong to their QPDF, so an image made
    // with one Builder must not be placed on a page of another.
    QPDF pdf;
    Builder() { pdf.emptyPDF(); }

    // Nothing here encodes the data or compares it with the dictionary: a /Filter in `extra` only
    // labels bytes that are already encoded, and width, height and depth are written as given.
    // That lets a test declare a size or format that the data does not have.
    QPDFObjectHandle image(qint64 w, qint64 h, const std::string& data, const std::string& extra, int bits = 8) {
        QPDFObjectHandle s = pdf.newStream(data);
        s.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) +
                                              " /Height " + std::to_string(h) + " /BitsPerComponent " +
                                              std::to_string(bits) + " " + extra + " >>"));
        return s;
    }
    QPDFObjectHandle rgb(const QImage& picture) {
        return image(picture.width(), picture.height(), rgbSamples(picture), "/ColorSpace /DeviceRGB");
    }
    QPDFObjectHandle form(const std::map<std::string, QPDFObjectHandle>& xobjects) {
        // The content draws nothing, so a picture inside the form can be found only through its
        // /Resources.
        QPDFObjectHandle s = pdf.newStream(std::string("q Q"));
        s.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>"));
        // Set after replaceDict(), which would otherwise discard it along with the old dictionary.
        s.getDict().replaceKey("/Resources", resources(xobjects));
        return s;
    }
    // The keys are PDF names and need their leading slash, as in "/Im0".
    QPDFObjectHandle resources(const std::map<std::string, QPDFObjectHandle>& xobjects) {
        QPDFObjectHandle x = QPDFObjectHandle::newDictionary();
        for (const auto& [name, object] : xobjects)
            x.replaceKey(name, object);
        QPDFObjectHandle r = QPDFObjectHandle::newDictionary();
        r.replaceKey("/XObject", x);
        return r;
    }
    void page(const std::map<std::string, QPDFObjectHandle>& xobjects) {
        QPDFObjectHandle p = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
        // As in form(), the page paints nothing and merely lists its pictures as resources. A test
        // that needs the picture drawn has to build its page by hand.
        p.replaceKey("/Contents", pdf.newStream(std::string("q Q")));
        p.replaceKey("/Resources", resources(xobjects));
        // False appends the page after the existing ones, so the order of calls is the order of
        // pages.
        QPDFPageDocumentHelper(pdf).addPage(p, false);
    }
    QByteArray bytes(bool encrypt = false) {
        QPDFWriter w(pdf);
        w.setOutputMemory();
        // The user password is not empty, so the encrypted file cannot be opened without giving
        // one.
        if (encrypt) w.setR6EncryptionParameters("secret", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
        w.write();
        // The buffer is available only after write() and belongs to the caller, hence the copy
        // into a QByteArray before the delete.
        Buffer* b = w.getBuffer();
        QByteArray out(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
        delete b;
        return out;
    }
};

// Hands out the paths f0.pdf, f1.pdf and so on within one temporary directory, which is removed
// when the object is destroyed. One test expects the name "f0" back from read(), so the numbering
// matters.
struct Files {
    QTemporaryDir dir;
    int n = 0;
    QString put(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("f%1.pdf").arg(n++));
        // A fatal ASSERT needs a function returning void, so a failed write is recorded here and
        // the test carries on with the path.
        EXPECT_TRUE(testpdf::write(path, bytes));
        return path;
    }
};

QImage flat(int w, int h, QColor colour) {
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(colour);
    return i;
}

} // namespace

TEST(DatasheetImages, DeclaredSizeBounds) {
    struct Case {
        qint64 w, h;
        bool kept;
    };
    // The sizes sit on both sides of the bounds: width 450 is kept and 449 not, 8000 is kept and
    // 8001 not, height 40 is kept and 39 not. 450 / 375 is exactly 1.2 and passes, while 600 / 501
    // is about 1.198 and fails, as do the square and the upright shapes.
    const Case cases[] = {{450, 375, true},  {8000, 40, true},   {449, 300, false}, {600, 501, false},
                          {500, 39, false},  {8001, 100, false}, {600, 600, false}, {300, 600, false},
                          {30000, 30000, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(keepsDeclaredSize(c.w, c.h), c.kept);
    }
}

TEST(DatasheetImages, PicturesOfLaterPagesComeFirstWithinTheLimit) {
    Files files;
    QList<testpdf::Page> made;
    made << testpdf::Page{{"page 1"}, {}, {testpdf::productPicture(1)}, false};
    made << testpdf::Page{{"page 2"}, {}, {}, false};
    made << testpdf::Page{{"page 3"}, {}, {testpdf::productPicture(2)}, false};
    const QString path = files.put(testpdf::make(made));
    const QList<QImage> all = images(path, 16);
    ASSERT_EQ(all.size(), 2);
    // Each is cut to its content, inside the white margin.
    EXPECT_LT(all[0].width(), 600);
    EXPECT_LT(all[0].height(), 300);
    // With a limit of 1 the result must equal the first of the full list, so the limit takes
    // effect on the ordered pictures and not on the order of the pages.
    const QList<QImage> one = images(path, 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0], all[0]);
    EXPECT_NE(all[0], all[1]);
    EXPECT_TRUE(images(path, 0).isEmpty());
    // Page 3's picture (seed 2) first: its hue differs from page 1's.
    EXPECT_NE(all[0].pixelColor(all[0].width() / 2, 2), all[1].pixelColor(all[1].width() / 2, 2));
}

TEST(DatasheetImages, OnlyTheFirstTwentyPagesAreLookedAt) {
    Builder b;
    // Each page gets a different seed, since equal pictures would be merged as duplicates. The
    // limit of 100 is above the 25 pages, so the 20 can only come from the bound on pages.
    for (int i = 0; i < 25; ++i)
        b.page({{"/Im0", b.rgb(testpdf::productPicture(i, 480, 200))}});
    Files files;
    EXPECT_EQ(images(files.put(b.bytes()), 100).size(), 20);
}

TEST(DatasheetImages, StreamsOfEveryKindDecodeOrAreSkipped) {
    const QImage picture = testpdf::productPicture(3);
    const qint64 w = picture.width(), h = picture.height();
    const std::string rgb = rgbSamples(picture);
    std::string cmyk;
    // Each ink is the complement of its colour and black stays 0: RGB (200, 90, 30) becomes CMYK
    // (55, 165, 225, 0).
    for (size_t i = 0; i < rgb.size(); i += 3) {
        cmyk += char(255 - uchar(rgb[i]));
        cmyk += char(255 - uchar(rgb[i + 1]));
        cmyk += char(255 - uchar(rgb[i + 2]));
        cmyk += char(0);
    }
    std::string grey;
    const QImage g = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y)
        grey.append(reinterpret_cast<const char*>(g.constScanLine(y)), size_t(g.width()));
    // The palette used below has a highest index of 1, white then red. Index 1 makes the left half
    // red, and index 7 tests a value without an entry.
    std::string indices(size_t(w * h), char(0));
    for (qint64 i = 0; i < w * h; ++i)
        indices[size_t(i)] = char((i % w) < w / 2 ? 1 : 7); // 7 lies past the palette: black
    struct Case {
        const char* name;
        // A function rather than a finished object, because the stream has to be created in the
        // Builder that the loop makes for its case.
        std::function<QPDFObjectHandle(Builder&)> object;
        bool found;
        QColor centre; // invalid: not checked
    };
    const QColor red(Qt::red);
    // Rejected cases try to differ in one respect. The sixteen-bit one passes the samples twice,
    // so its length fits and only the depth is unusual. The 20 MiB of zeros carry no /Filter, but
    // QPDFWriter compresses unfiltered streams by default, so they become a small Flate stream in
    // the file. Where a JPEG or JPEG 2000 header disagrees with the dictionary, the dictionary
    // still gives the ordinary w and h.
    const Case cases[] = {
        {"raw RGB", [&](Builder& b) { return b.image(w, h, rgb, "/ColorSpace /DeviceRGB"); }, true, {}},
        {"raw grey", [&](Builder& b) { return b.image(w, h, grey, "/ColorSpace /DeviceGray"); }, true, {}},
        {"raw CMYK converted", [&](Builder& b) { return b.image(w, h, cmyk, "/ColorSpace /DeviceCMYK"); }, true, {}},
        {"two bytes a pixel", [&](Builder& b) { return b.image(w, h, std::string(size_t(2 * w * h), 'a'), ""); }, false,
         {}},
        {"sixteen bits", [&](Builder& b) { return b.image(w, h, rgb + rgb, "/ColorSpace /DeviceRGB", 16); }, false, {}},
        {"short data", [&](Builder& b) { return b.image(w, h, rgb.substr(0, 100), "/ColorSpace /DeviceRGB"); }, false,
         {}},
        {"palette, indices past its end black",
         [&](Builder& b) { return b.image(w, h, indices, "/ColorSpace [/Indexed /DeviceRGB 1 <FFFFFF FF0000>]"); },
         true, {}},
        {"JPEG", [&](Builder& b) { return b.image(w, h, bytesOf(jpegOf(picture)), "/ColorSpace /DeviceRGB /Filter /DCTDecode"); },
         true, {}},
        {"JPEG inside Flate",
         [&](Builder& b) {
             // qCompress() puts a four-byte length before the zlib data; mid(4) drops it, as
             // /FlateDecode expects the zlib stream alone. Filters are listed in decoding order,
             // Flate first and then JPEG.
             return b.image(w, h, bytesOf(qCompress(jpegOf(picture)).mid(4)),
                            "/ColorSpace /DeviceRGB /Filter [/FlateDecode /DCTDecode]");
         },
         true, {}},
        {"JPEG 2000",
         [&](Builder& b) { return b.image(w, h, bytesOf(jpeg2000Of(picture)), "/ColorSpace /DeviceRGB /Filter /JPXDecode"); },
         true, {}},
        {"broken JPEG 2000",
         [&](Builder& b) { return b.image(w, h, "\xff\x4f\xff\x51 nothing more", "/Filter /JPXDecode"); }, false, {}},
        {"JPEG 2000 declaring a tile per pixel",
         [&](Builder& b) { return b.image(w, h, bytesOf(withSize(jpeg2000Of(picture), 24, 1)), "/Filter /JPXDecode"); },
         false, {}},
        // Decoded at a quarter of its declared resolution, as a picture is kept no larger: in a
        // fraction of a second and a few tens of megabytes instead of a gigabyte.
        {"JPEG 2000 whose header says 8000 x 8000",
         [&](Builder& b) { return b.image(w, h, bytesOf(withSize(jpeg2000Of(picture), 8, 8000)), "/Filter /JPXDecode"); },
         true, {}},
        {"JPEG larger than declared and than 8000",
         [&](Builder& b) { return b.image(w, h, bytesOf(jpegOf(testpdf::productPicture(4, 9000, 100))), "/Filter /DCTDecode"); },
         false, {}},
        {"30000 x 30000 declared", [&](Builder& b) { return b.image(30000, 30000, rgb, "/ColorSpace /DeviceRGB"); }, false,
         {}},
        {"flate stream that inflates far past its size",
         [&](Builder& b) { return b.image(w, h, std::string(size_t(20 * 1024 * 1024), '\0'), "/ColorSpace /DeviceRGB"); },
         false, {}},
        {"unknown filter", [&](Builder& b) { return b.image(w, h, rgb, "/ColorSpace /DeviceRGB /Filter /CCITTFaxDecode"); },
         false, {}},
        {"flat colour", [&](Builder& b) { return b.rgb(flat(600, 300, QColor(120, 30, 30))); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so that equal pictures from other cases cannot count as
        // duplicates.
        Builder b;
        b.page({{"/Im0", c.object(b)}});
        Files files;
        const QList<QImage> found = images(files.put(b.bytes()), 16);
        EXPECT_EQ(found.size(), c.found ? 1 : 0);
    }
}

TEST(DatasheetImages, DecodedColoursAreRight) {
    // Left half CMYK cyan-free red, right half white margin.
    const qint64 w = 600, h = 300;
    std::string cmyk, indices;
    for (qint64 y = 0; y < h; ++y)
        for (qint64 x = 0; x < w; ++x) {
            const bool left = x < w / 2;
            // The dot covers x and y from 41 to 79, inside the coloured left half, so it does not
            // affect where the picture is trimmed.
            const bool dot = x > 40 && x < 80 && y > 40 && y < 80;
            // The explicit length 4 is needed because the literals begin with a zero byte; without
            // it the string would come out empty.
            cmyk += dot ? std::string("\0\0\0\xff", 4) : left ? std::string("\0\xff\xff\0", 4) : std::string(4, '\0');
            indices += char(dot ? 9 : left ? 1 : 0);
        }
    struct Case {
        const char* name;
        std::string data;
        std::string extra;
    };
    const Case cases[] = {{"CMYK", cmyk, "/ColorSpace /DeviceCMYK"},
                          {"palette", indices, "/ColorSpace [/Indexed /DeviceRGB 1 <FFFFFF FF0000>]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        b.page({{"/Im0", b.image(w, h, c.data, c.extra)}});
        Files files;
        const QList<QImage> found = images(files.put(b.bytes()), 16);
        ASSERT_EQ(found.size(), 1);
        // Trimmed to the red half; the dot (black, or past the palette) stays black.
        EXPECT_EQ(found[0].size(), QSize(300, 300));
        // The red half starts at the top left corner, so trimming removes only columns on the
        // right and these coordinates still match the source. (60, 60) lies in the dot and (200,
        // 200) in plain red.
        EXPECT_EQ(found[0].pixelColor(200, 200), QColor(Qt::red));
        EXPECT_EQ(found[0].pixelColor(60, 60), QColor(Qt::black));
    }
}

TEST(DatasheetImages, SoftMaskCutsThePictureToWhatItShows) {
    const QImage picture = flat(600, 300, QColor(20, 90, 200));
    QImage withDot = picture;
    // The white dot lies where the mask below is 0, so it is outside the part that remains.
    withDot.setPixelColor(10, 10, Qt::white);
    Builder b;
    QPDFObjectHandle image = b.rgb(withDot);
    std::string mask;
    // The mask is opaque for x from 400 to 599 and y from 100 to 299, which leaves the 200 x 200
    // pixels expected below.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            mask += char(x >= 400 && y >= 100 ? 255 : 0);
    image.getDict().replaceKey("/SMask", b.image(600, 300, mask, "/ColorSpace /DeviceGray"));
    b.page({{"/Im0", image}});
    Files files;
    const QList<QImage> found = images(files.put(b.bytes()), 16);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].size(), QSize(200, 200));
}

TEST(DatasheetImages, DuplicatesAndFormsNestedUpToThreeDeep) {
    const QImage a = testpdf::productPicture(5), c = testpdf::productPicture(6), d = testpdf::productPicture(7),
                 e = testpdf::productPicture(8);
    Builder b;
    // One stream object used on two pages, while the second b.rgb(a) makes a separate stream with
    // the same samples. Both kinds of repetition must collapse, so comparing object identities
    // alone would not be enough.
    QPDFObjectHandle shared = b.rgb(a);
    b.page({{"/Im0", shared}, {"/Im1", b.rgb(a)}});                             // the same picture twice
    b.page({{"/Im0", shared}});                                                  // the same object again
    b.page({{"/F", b.form({{"/F", b.form({{"/F", b.form({{"/Im", b.rgb(c)}})}})}})}}); // three forms deep
    b.page({{"/F", b.form({{"/F", b.form({{"/F", b.form({{"/F", b.form({{"/Im", b.rgb(d)}})}})}})}})}}); // four
    b.page({{"/F", b.form({{"/Im", b.rgb(e)}})}});
    Files files;
    const QList<QImage> found = images(files.put(b.bytes()), 16);
    // The three uses of a count once, and d, below a fourth form, is left out.
    EXPECT_EQ(found.size(), 3); // c, e, then page 1's a
}

TEST(DatasheetImages, TrimKeepsSingleLinesAndFingerprintDropsFlatPictures) {
    // The content alone would give a strip of 600 x 1; the picture is expected to keep its full
    // size instead.
    QImage line = flat(600, 300, Qt::white);
    for (int x = 0; x < 600; ++x)
        line.setPixelColor(x, 150, Qt::black);
    EXPECT_EQ(trimmed(line).size(), QSize(600, 300));
    QImage box = flat(600, 300, Qt::white);
    // The box spans x 200 to 259 and y 100 to 149, so trimming to it gives 60 x 50.
    for (int y = 100; y < 150; ++y)
        for (int x = 200; x < 260; ++x)
            box.setPixelColor(x, y, Qt::black);
    EXPECT_EQ(trimmed(box).size(), QSize(60, 50));
    EXPECT_FALSE(fingerprint(flat(600, 300, Qt::blue)));
    const std::optional<QByteArray> print = fingerprint(box);
    ASSERT_TRUE(print);
    EXPECT_EQ(print->size(), 384);
    // The cast matters where char is signed: a byte of 200 would read as -56 and pass the
    // comparison.
    EXPECT_TRUE(std::all_of(print->begin(), print->end(), [](char v) { return uchar(v) <= 15; }));
    // Transparent parts count as white.
    QImage clear(600, 300, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_FALSE(fingerprint(clear));
}

TEST(DatasheetImages, EncryptedAndBrokenPdfsGiveNothing) {
    Builder b;
    b.page({{"/Im0", b.rgb(testpdf::productPicture(9))}});
    Files files;
    const QByteArray plain = b.bytes();
    // The control for the encrypted file below: the same picture in a plain file is found, so an
    // empty result there comes from the encryption.
    EXPECT_EQ(images(files.put(plain), 16).size(), 1);
    Builder locked;
    locked.page({{"/Im0", locked.rgb(testpdf::productPicture(9))}});
    const QString secret = files.put(locked.bytes(true));
    EXPECT_TRUE(images(secret, 16).isEmpty());
    struct NoOcr : Recognizer {
        QString recognise(const QImage&) override { return QString(); }
    } ocr;
    NoLocalModel none;
    EXPECT_EQ(read(secret, {}, none, ocr).aiProblem, lockedProblem());
    // The cuts leave 10 bytes, a third of the file, and all but the last 40 bytes, which takes
    // away the startxref at the end. A reader may still rebuild the object table by scanning, so
    // finding the picture or nothing are both accepted; the calls must simply return.
    for (qsizetype cut : {qsizetype(10), plain.size() / 3, plain.size() - 40}) {
        SCOPED_TRACE(cut);
        EXPECT_LE(images(files.put(plain.left(cut)), 16).size(), 1);
    }
}

TEST(DatasheetImages, AHugeDeclaredPictureOnASparsePageIsNeitherDecodedNorAHang) {
    Builder b;
    // Declared 30 000 × 30 000, drawn over the whole page that recognition renders.
    QPDFObjectHandle image = b.image(30000, 30000, std::string(3000, '\x7f'), "/ColorSpace /DeviceRGB");
    QPDFObjectHandle page =
        b.pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    // Built by hand because Builder::page() draws nothing. The matrix stretches the unit square in
    // which an image is painted to 612 x 792, the whole MediaBox.
    page.replaceKey("/Contents", b.pdf.newStream(std::string("q 612 0 0 792 0 0 cm /Im0 Do Q")));
    page.replaceKey("/Resources", b.resources({{"/Im0", image}}));
    QPDFPageDocumentHelper(b.pdf).addPage(page, false);
    Files files;
    const QString path = files.put(b.bytes());
    EXPECT_TRUE(images(path, 16).isEmpty());
    struct Counting : Recognizer {
        int calls = 0;
        QString recognise(const QImage&) override {
            ++calls;
            return QString();
        }
    } ocr;
    NoLocalModel none;
    // The renderer would decode the image at its declared size: the page is not rendered, and the
    // read says that part of the file was left.
    const Result r = read(path, {}, none, ocr);
    // No call at all shows that the page was held back before recognition, not that recognition
    // merely found no text.
    EXPECT_EQ(ocr.calls, 0);
    EXPECT_EQ(r.model, QStringLiteral("f0"));
    EXPECT_EQ(r.aiProblem, sizeLimitProblem());

    // An image within the renderer's bound leaves the page to recognition, rendered at 2600 pixels.
    Builder within;
    // Here the data matches the declaration: 600 * 400 * 3 = 720 000 bytes.
    QPDFObjectHandle small = within.image(600, 400, std::string(600 * 400 * 3, '\x7f'), "/ColorSpace /DeviceRGB");
    QPDFObjectHandle other =
        within.pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    other.replaceKey("/Contents", within.pdf.newStream(std::string("q 612 0 0 792 0 0 cm /Im0 Do Q")));
    other.replaceKey("/Resources", within.resources({{"/Im0", small}}));
    QPDFPageDocumentHelper(within.pdf).addPage(other, false);
    struct Sized : Recognizer {
        // A default QSize is -1 by -1, so the size check below also fails if recognise() is never
        // called.
        QSize size;
        QString recognise(const QImage& page) override {
            size = page.size();
            return QString();
        }
    } sized;
    // The problem reported is now the missing model and no longer the size limit, so the page was
    // not left out.
    EXPECT_EQ(read(files.put(within.bytes()), {}, none, sized).aiProblem, modelMissingProblem());
    // The longer side is the one fixed: 792 points become 2600 pixels, and 612 points become about
    // 2009.
    EXPECT_EQ(std::max(sized.size.width(), sized.size.height()), 2600);
}
