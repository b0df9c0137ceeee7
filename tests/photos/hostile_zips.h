#pragma once

// Zip archives made byte by byte, for the tests and the benchmark of the photo bank's zip import:
// entries whose headers say what the test wants (sizes that lie, ZIP64 records, the encryption flag,
// any compression method), and the hostile archives an attacker would send.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <zip.h>
#include <zlib.h>

namespace zr::test::zips {

struct RawEntry {
    QByteArray name;
    QByteArray data;           // as stored in the archive (already compressed for `method`)
    quint16 method = 0;        // 0 stored, 8 deflate, 12 bzip2
    quint32 crc = 0;           // of the uncompressed content
    quint64 declaredSize = 0;  // the uncompressed size the headers announce
    bool encrypted = false;    // the "encrypted" flag, with the data left plain
    bool zip64 = false;        // sizes in a ZIP64 extra field
};

inline quint32 crcOf(const QByteArray& bytes) {
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// A stored entry holding `content`, honest unless told otherwise.
inline RawEntry stored(const QByteArray& name, const QByteArray& content) {
    return {name, content, 0, crcOf(content), quint64(content.size()), false, false};
}

// A deflate stream of `content` at zlib's `level`: raw for a negative `windowBits`, with zlib's header
// and checksum otherwise, its window 2^|windowBits| bytes.
inline QByteArray deflateStream(const QByteArray& content, int level, int windowBits) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(content.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    z.avail_in = uInt(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A raw deflate stream of `content` (zlib, level 9), as a zip's entry holds it.
inline QByteArray deflated(const QByteArray& content) { return deflateStream(content, 9, -15); }

inline RawEntry deflatedEntry(const QByteArray& name, const QByteArray& content) {
    return {name, deflated(content), 8, crcOf(content), quint64(content.size()), false, false};
}

inline void put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
inline void put32(QByteArray& b, quint32 v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
inline void put64(QByteArray& b, quint64 v) {
    put32(b, quint32(v & 0xffffffffu));
    put32(b, quint32(v >> 32));
}

inline QByteArray archive(const QList<RawEntry>& entries) {
    QByteArray out;
    QByteArray central;
    for (const RawEntry& e : entries) {
        const quint32 offset = quint32(out.size());
        const quint16 flags = quint16((e.encrypted ? 1 : 0) | 0x800);
        const quint16 version = e.zip64 ? 45 : (e.method == 12 ? 46 : 20);
        QByteArray extra;
        if (e.zip64) {
            put16(extra, 1);
            put16(extra, 16);
            put64(extra, e.declaredSize);
            put64(extra, quint64(e.data.size()));
        }
        const quint32 small = e.zip64 ? 0xffffffffu : quint32(e.declaredSize);
        const quint32 packed = e.zip64 ? 0xffffffffu : quint32(e.data.size());
        put32(out, 0x04034b50);
        put16(out, version);
        put16(out, flags);
        put16(out, e.method);
        put32(out, 0); // time and date
        put32(out, e.crc);
        put32(out, packed);
        put32(out, small);
        put16(out, quint32(e.name.size()));
        put16(out, quint32(extra.size()));
        out += e.name + extra + e.data;

        put32(central, 0x02014b50);
        put16(central, (3 << 8) | version); // made by Unix
        put16(central, version);
        put16(central, flags);
        put16(central, e.method);
        put32(central, 0);
        put32(central, e.crc);
        put32(central, packed);
        put32(central, small);
        put16(central, quint32(e.name.size()));
        put16(central, quint32(extra.size()));
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, quint32(0100644) << 16);
        put32(central, offset);
        central += e.name + extra;
    }
    const quint32 start = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

inline QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray tinyPng(int seed) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(QColor((seed * 37) % 256, (seed * 11) % 256, seed % 256));
    return png(image);
}

// A PNG of one plain colour, made row by row without holding its pixels: `channels` samples of
// `bitDepth` bits a pixel (1 grey, 3 RGB, 4 RGBA), every byte of every row `value`. A camera picture
// of 6000 × 4000 costs a few kilobytes and a fraction of a second.
inline QByteArray plainPng(int width, int height, int channels = 3, int bitDepth = 8, char value = char(0xff)) {
    const auto chunk = [](QByteArray& out, const char* type, const QByteArray& data) {
        QByteArray body = QByteArray(type, 4) + data;
        const quint32 length = quint32(data.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((length >> shift) & 0xff));
        out += body;
        const quint32 crc = crcOf(body);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((crc >> shift) & 0xff));
    };
    const auto be32 = [](QByteArray& b, quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xff));
    };
    QByteArray header;
    be32(header, quint32(width));
    be32(header, quint32(height));
    const int colourType = channels == 1 ? 0 : channels == 3 ? 2 : 6;
    header.append(char(bitDepth)).append(char(colourType)).append('\0').append('\0').append('\0');
    QByteArray row(1 + qsizetype(width) * channels * bitDepth / 8, value);
    row[0] = 0; // no filter
    z_stream z{};
    deflateInit(&z, 6);
    QByteArray compressed;
    QByteArray buffer(1 << 16, '\0');
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", compressed);
    chunk(out, "IEND", QByteArray());
    return out;
}

// The bytes of a zip that libzip wrote into `memory` (a buffer source kept past zip_close), which
// this frees.
inline QByteArray writtenBytes(zip_source_t* memory) {
    zip_stat_t st;
    zip_source_stat(memory, &st);
    QByteArray out(qsizetype(st.size), '\0');
    zip_source_open(memory);
    zip_source_read(memory, out.data(), st.size);
    zip_source_close(memory);
    zip_source_free(memory);
    return out;
}

// One entry compressed by libzip itself with bzip2 (a method the import must refuse).
inline QByteArray bzip2Zip(const QByteArray& name, const QByteArray& content, int level = 1) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    zip_source_keep(memory);
    zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_BZIP2, zip_uint32_t(level));
    zip_close(archive);
    zip_error_fini(&error);
    return writtenBytes(memory);
}

} // namespace zr::test::zips
