#pragma once

// Hostile datasheet files written byte by byte by the tests: PDFs whose few kilobytes declare
// enormous pictures or inflate to enormous streams, and files that are no PDF at all.

#include <QByteArray>
#include <QList>
#include <QString>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>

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

// A small true PNG.
inline QByteArray png() {
    return QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                               "0000000d4944415478da63f8cfc0f01f0005000201a2a7f7a60000000049454e44ae426082");
}

} // namespace zr::hostilepdf
