#pragma once

// Hostile datasheet files written byte by byte by the tests: PDFs whose few kilobytes declare
// enormous pictures or inflate to enormous streams, and files that are no PDF at all.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

#include <zlib.h>

namespace zr::hostilepdf {

// A PDF of these objects, numbered from 1 (1 the catalogue, 2 the page tree), with its
// cross-reference table; `trailer` adds keys to the trailer.
inline QByteArray pdfOf(const QList<QByteArray>& objects, const QByteArray& trailer = {}) {
    QByteArray out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailer + ">>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

inline QByteArray streamOf(const QByteArray& dict, const QByteArray& data) {
    return "<< " + dict + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// `chunk` repeated up to `total` bytes, deflated as it goes (never held whole).
inline QByteArray deflated(const QByteArray& chunk, qint64 total) {
    Pl_Buffer out("out");
    Pl_Flate flate("flate", &out, Pl_Flate::a_deflate);
    QByteArray block;
    while (block.size() < (1 << 20))
        block += chunk;
    for (qint64 n = 0; n < total;) {
        const qint64 take = std::min<qint64>(block.size(), total - n);
        flate.write(reinterpret_cast<const unsigned char*>(block.constData()), size_t(take));
        n += take;
    }
    flate.finish();
    const std::shared_ptr<Buffer> b = out.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
}

// An image object.
inline QByteArray imageOf(qint64 width, qint64 height, const QByteArray& data, const QByteArray& colours = "/DeviceGray",
                          const QByteArray& filter = "/FlateDecode", int bits = 8) {
    return streamOf("/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
                        QByteArray::number(height) + " /BitsPerComponent " + QByteArray::number(bits) +
                        " /ColorSpace " + colours + " /Filter " + filter,
                    data);
}

// `pages` A4 pages sharing one content stream and the image objects /Im0, /Im1… as their resources.
inline QByteArray pagesOf(const QByteArray& content, const QList<QByteArray>& images, int pages = 1) {
    QList<QByteArray> objects;
    const int firstPage = 3, contentId = firstPage + pages, firstImage = contentId + 1;
    QByteArray kids, names;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(firstPage + i) + " 0 R ";
    for (qsizetype i = 0; i < images.size(); ++i)
        names += "/Im" + QByteArray::number(i) + " " + QByteArray::number(firstImage + i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    for (int i = 0; i < pages; ++i)
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << " + names +
                       ">> >> /Contents " + QByteArray::number(contentId) + " 0 R >>";
    objects << content;
    objects << images;
    return pdfOf(objects);
}

// A content stream drawing /Im0 … /Im(n-1), each `times` times.
inline QByteArray drawing(int images, int times = 1) {
    QByteArray ops;
    for (int i = 0; i < images; ++i)
        for (int t = 0; t < times; ++t)
            ops += "q 500 0 0 400 40 40 cm /Im" + QByteArray::number(i) + " Do Q\n";
    return streamOf({}, ops);
}

// One page drawing an image that declares `width` × `height` samples, with a few bytes of data.
inline QByteArray declaredImage(qint64 width, qint64 height, int times = 1) {
    return pagesOf(drawing(1, times), {imageOf(width, height, deflated(QByteArray(1, '\0'), 1000))});
}

// `count` distinct landscape pictures of `width` × `height` on one page: the same samples (a
// horizontal ramp) through palettes that each blacken another band of it.
inline QByteArray distinctPictures(int count, int width, int height) {
    QByteArray row(width, '\0');
    for (int x = 0; x < width; ++x)
        row[x] = char(x * 256 / width);
    const QByteArray data = deflated(row, qint64(width) * height);
    QList<QByteArray> images;
    for (int i = 0; i < count; ++i) {
        QByteArray palette;
        for (int k = 0; k < 256; ++k)
            palette += (k >= i * 5 && k < i * 5 + 24) ? QByteArray(3, '\0') : QByteArray(3, '\xff');
        images << imageOf(width, height, data, "[/Indexed /DeviceRGB 255 <" + palette.toHex() + ">]");
    }
    return pagesOf(drawing(count), images);
}

// A PDF locked by a user password (the standard security handler, whose check the empty password
// fails).
inline QByteArray locked() {
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>", streamOf({}, "BT ET"),
                  "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, '1') + "> /U <" + QByteArray(64, '2') +
                      "> /P -4 >>"},
                 "/Encrypt 5 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>] ");
}

// `total` zero bytes deflated (a zlib stream), made from one compressed megabyte repeated: the
// compressor's full flush makes each megabyte's bytes the same, so that gigabytes cost nothing to write.
inline QByteArray deflatedZeros(qint64 total) {
    constexpr qint64 mb = qint64(1) << 20;
    const QByteArray zeros(mb, '\0');
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray block(int(mb), '\0');
    const auto flushed = [&] {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(mb);
        z.next_out = reinterpret_cast<Bytef*>(block.data());
        z.avail_out = uInt(block.size());
        deflate(&z, Z_FULL_FLUSH);
        return block.left(block.size() - qsizetype(z.avail_out));
    };
    const QByteArray first = flushed(); // the stream's header, then the first megabyte
    const QByteArray each = flushed();
    deflateEnd(&z);
    QByteArray out = first;
    for (qint64 n = mb; n + mb <= total; n += mb)
        out += each;
    out += QByteArray("\x03\x00", 2); // the last block, empty
    // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
    const quint32 adler = (quint32(((total / mb) * mb) % 65521) << 16) | 1u;
    for (int i = 3; i >= 0; --i)
        out += char((adler >> (8 * i)) & 0xff);
    return out;
}

// Deflated once more (a stream with the filters [/FlateDecode /FlateDecode]).
inline QByteArray deflatedAgain(const QByteArray& bytes) { return deflated(bytes, bytes.size()); }

// One page showing a line of text in the font `font` (object 5), with `more` objects from 6 on.
inline QByteArray textInFont(const QByteArray& font, const QList<QByteArray>& more, const QByteArray& shown = "(Hello) Tj") {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
                              "/Contents 4 0 R >>",
                              streamOf({}, "BT /F1 24 Tf 72 700 Td " + shown + " ET"), font};
    objects << more;
    return pdfOf(objects);
}

// A composite font whose glyph map (/CIDToGIDMap) inflates to `bytes`, deflated twice.
inline QByteArray cidToGidMapBomb(qint64 bytes) {
    return textInFont("<< /Type /Font /Subtype /Type0 /BaseFont /Bomb /Encoding /Identity-H /DescendantFonts [6 0 R] >>",
                      {"<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Bomb /CIDSystemInfo << /Registry (Adobe) "
                       "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /CIDToGIDMap 8 0 R >>",
                       "<< /Type /FontDescriptor /FontName /Bomb /Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
                       "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>",
                       streamOf("/Filter [/FlateDecode /FlateDecode]", deflatedAgain(deflatedZeros(bytes)))},
                      "<00010002> Tj");
}

// An embedded font program of `bytes` (zeros), deflated twice: `key` is /FontFile (Type 1),
// /FontFile3 (CFF, with `subtype` /Type1C) or /ToUnicode (the font's character map).
inline QByteArray fontProgramBomb(const QByteArray& key, qint64 bytes) {
    const QByteArray program =
        streamOf("/Filter [/FlateDecode /FlateDecode] /Length1 6 /Length2 6 /Length3 0" +
                     QByteArray(key == "/FontFile3" ? " /Subtype /Type1C" : ""),
                 deflatedAgain(deflatedZeros(bytes)));
    if (key == "/ToUnicode")
        return textInFont("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>", {program});
    return textInFont("<< /Type /Font /Subtype /Type1 /BaseFont /Bomb /FirstChar 32 /LastChar 126 /FontDescriptor 6 0 R >>",
                      {"<< /Type /FontDescriptor /FontName /Bomb /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 "
                       "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 " + key + " 7 0 R >>",
                       program});
}

// A page tree `levels` deep: each node of the tree holds the next as its only kid.
inline QByteArray deepPageTree(int levels) {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int i = 0; i < levels; ++i) {
        const int id = 2 + i;
        objects << "<< /Type /Pages /Kids [" + QByteArray::number(id + 1) + " 0 R] /Count 1" +
                       (i > 0 ? " /Parent " + QByteArray::number(id - 1) + " 0 R" : QByteArray()) + " >>";
    }
    const int page = 2 + levels;
    objects << "<< /Type /Page /Parent " + QByteArray::number(page - 1) + " 0 R /MediaBox [0 0 595 842] /Contents " +
                   QByteArray::number(page + 1) + " 0 R >>";
    objects << streamOf({}, "BT ET");
    return pdfOf(objects);
}

// JBIG2 segments of an embedded stream: a page of `side` × `side` and a generic region that covers
// it (arithmetic coding, template 0), with a few bytes of coded data.
inline QByteArray jbig2Page(quint32 side) {
    const auto be32 = [](quint32 n) {
        QByteArray b;
        for (int i = 3; i >= 0; --i)
            b += char((n >> (8 * i)) & 0xff);
        return b;
    };
    const auto segment = [&](quint32 number, char type, const QByteArray& data) {
        return be32(number) + QByteArray(1, type) + QByteArray(1, '\0') + QByteArray(1, '\1') + be32(quint32(data.size())) + data;
    };
    const QByteArray pageInfo = be32(side) + be32(side) + be32(0) + be32(0) + QByteArray(1, '\0') + QByteArray(2, '\0');
    const QByteArray region = be32(side) + be32(side) + be32(0) + be32(0) + QByteArray(1, '\0') + // region information
                              QByteArray(1, '\0') +                                         // generic region flags
                              QByteArray::fromHex("03ff fd ff 02 fe fe fe") +                 // adaptive pixels
                              QByteArray(64, '\x5a');
    return segment(0, 48, pageInfo) + segment(1, 38, region) + segment(2, 49, {});
}

// One page drawing a JBIG2 image whose dictionary says 100 × 100 and whose stream declares `side`².
inline QByteArray jbig2Declared(quint32 side) {
    return pagesOf(drawing(1), {streamOf("/Type /XObject /Subtype /Image /Width 100 /Height 100 /BitsPerComponent 1 "
                                         "/ColorSpace /DeviceGray /Filter /JBIG2Decode",
                                         jbig2Page(side))});
}

// Forms drawn `per` times per level, `levels` deep, the last drawing one text: per^levels text draws.
inline QByteArray nestedForms(int levels, int per = 10) {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /X 5 0 R >> "
                              ">> /Contents 4 0 R >>",
                              streamOf({}, "/X Do")};
    QByteArray draws;
    for (int i = 0; i < per; ++i)
        draws += "/X Do\n";
    for (int level = 0; level < levels; ++level) {
        const int next = 6 + level;
        objects << streamOf("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /XObject << /X " +
                                QByteArray::number(next) + " 0 R >> >>",
                            draws);
    }
    objects << streamOf("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /Font << /F1 << /Type /Font "
                        "/Subtype /Type1 /BaseFont /Helvetica >> >> >>",
                        "BT /F1 12 Tf 72 700 Td (Rack 19 pouces) Tj ET");
    return pdfOf(objects);
}

// A page whose content holds an inline image declaring `side`², with a few bytes of samples.
inline QByteArray inlineImage(qint64 side) {
    return pagesOf(streamOf({}, "q 500 0 0 400 40 40 cm BI /W " + QByteArray::number(side) + " /H " + QByteArray::number(side) +
                                    " /BPC 8 /CS /G /F /AHx ID 00ff00ff> EI Q\n"),
                   {});
}

// An image object that declares `side`² only through the abbreviated /W and /H keys, CCITT coded.
inline QByteArray ccittAbbreviated(qint64 side) {
    const QByteArray n = QByteArray::number(side);
    return pagesOf(drawing(1), {streamOf("/Type /XObject /Subtype /Image /W " + n + " /H " + n +
                                             " /BPC 1 /CS /DeviceGray /F /CCF /DP << /K -1 /Columns " + n + " /Rows " + n + " >>",
                                         QByteArray(16, '\0'))});
}

// An image object whose size is written as real numbers (`side`.0).
inline QByteArray realSizedImage(qint64 side) {
    const QByteArray n = QByteArray::number(side) + ".0";
    return pagesOf(drawing(1), {streamOf("/Type /XObject /Subtype /Image /Width " + n + " /Height " + n +
                                             " /BitsPerComponent 8 /ColorSpace /DeviceGray /Filter /FlateDecode",
                                         deflated(QByteArray(1, '\0'), 1000))});
}

// A huge image drawn by a form nested `depth` deep.
inline QByteArray deepFormImage(int depth, qint64 side) {
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /X 5 0 R >> "
                              ">> /Contents 4 0 R >>",
                              streamOf({}, "/X Do")};
    for (int level = 0; level < depth; ++level)
        objects << streamOf("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /XObject << /X " +
                                QByteArray::number(6 + level) + " 0 R >> >>",
                            "/X Do");
    objects << imageOf(side, side, deflated(QByteArray(1, '\0'), 1000));
    return pdfOf(objects);
}

// A huge image drawn by an annotation's appearance, not by the page.
inline QByteArray annotationImage(qint64 side) {
    return pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Annots [5 0 R] >>",
                  streamOf({}, "BT ET"),
                  "<< /Type /Annot /Subtype /Square /Rect [40 40 540 440] /F 4 /AP << /N 6 0 R >> >>",
                  streamOf("/Type /XObject /Subtype /Form /BBox [0 0 500 400] /Resources << /XObject << /I 7 0 R >> >>",
                           "q 500 0 0 400 0 0 cm /I Do Q"),
                  imageOf(side, side, deflated(QByteArray(1, '\0'), 1000))});
}

// A small true PNG.
inline QByteArray png() {
    return QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                               "0000000d4944415478da63f8cfc0f01f0005000201a2a7f7a60000000049454e44ae426082");
}

} // namespace zr::hostilepdf
