#include "app/pngfile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace zr {

namespace {

// Qt's PNG writer maps a quality q to zlib's level (100 - q) × 9 / 91.
constexpr int kLevel1 = 89, kLevel4 = 50;

// How much of its bytes a picture keeps through PNG's simplest filter and zlib's fastest level,
// tried on 32 rows spread over it: near 0 for flat areas, over a quarter for a camera's grain.
double grain(const QImage& image) {
    // Pixels of four bytes are looked at as they are (their order does not matter here); any other
    // kind is converted first.
    const QImage rows = image.depth() == 32 && image.format() != QImage::Format_Indexed8
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32);
    const int samples = std::min(32, rows.height());
    const qsizetype stride = qsizetype(rows.width()) * 4;
    QByteArray filtered(qsizetype(samples) * stride, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto* line = rows.constScanLine(int(qint64(i) * rows.height() / samples));
        auto* out = reinterpret_cast<quint8*>(filtered.data()) + qsizetype(i) * stride;
        for (qsizetype b = 0; b < stride; ++b) out[b] = quint8(line[b] - (b >= 4 ? line[b - 4] : 0));
    }
    uLongf size = compressBound(uLong(filtered.size()));
    QByteArray deflated(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(filtered.constData()),
                  uLong(filtered.size()), 1) != Z_OK)
        return 0;
    return filtered.isEmpty() ? 0 : double(size) / double(filtered.size());
}

QByteArray written(const QImage& image, int quality) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly)) return QByteArray();
    QImageWriter writer(&buffer, "png");
    writer.setQuality(quality);
    if (!writer.write(image)) return QByteArray();
    return png;
}

void be32(QByteArray& out, quint32 v);
void chunk(QByteArray& out, const char* type, const QByteArray& data);

// Whether Qt's writer would make of the image an 8-bit RGBA file with no chunk but its resolution:
// four bytes a pixel with alpha, no colour space, texts or offset.
bool plainRgba(const QImage& image) {
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        break;
    default:
        return false;
    }
    return !image.colorSpace().isValid() && image.textKeys().isEmpty() && image.offset().isNull();
}

// Whether every pixel of a four-byte image is opaque (the alpha byte at `alphaByte` of each).
bool opaque(const QImage& image, int alphaByte) {
    const qsizetype stride = 4 * qsizetype(image.width());
    for (int y = 0; y < image.height(); ++y) {
        const quint8* line = image.constScanLine(y);
        for (qsizetype b = alphaByte; b < stride; b += 4)
            if (line[b] != 255) return false;
    }
    return true;
}

constexpr char kRgb = 2, kRgba = 6; // PNG colour types

// A PNG's signature, its header for 8 bits per channel, not interlaced, and its resolution when it
// has one.
QByteArray pngStart(quint32 width, quint32 height, char colourType, int dotsPerMeterX, int dotsPerMeterY) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    be32(header, width);
    be32(header, height);
    header.append(char(8)); // bits per channel
    header.append(colourType);
    header.append(3, char(0)); // deflate, adaptive filters, not interlaced
    chunk(png, "IHDR", header);
    if (dotsPerMeterX > 0 || dotsPerMeterY > 0) {
        QByteArray resolution;
        be32(resolution, quint32(dotsPerMeterX));
        be32(resolution, quint32(dotsPerMeterY));
        resolution.append(char(1)); // per metre
        chunk(png, "pHYs", resolution);
    }
    return png;
}

// Rows y0 … y0 + rows of an RGBA picture, each with the Sub filter, into `out`.
void subRows(const QImage& rgba, int y0, int rows, quint8* out) {
    const qsizetype stride = 4 * qsizetype(rgba.width());
    for (int r = 0; r < rows; ++r, out += stride + 1) {
        const quint8* line = rgba.constScanLine(y0 + r);
        out[0] = 1; // Sub
        std::copy_n(line, std::min<qsizetype>(4, stride), out + 1);
        for (qsizetype b = 4; b < stride; ++b) out[1 + b] = quint8(line[b] - line[b - 4]);
    }
}

// Up to this many filtered bytes (a photo of 1600 × 5000) are deflated in one call by libdeflate,
// which needs them all at once; a taller picture goes through zlib a band at a time, so that its
// copy stays small.
constexpr qsizetype kWholeDeflate = qsizetype(32) << 20;

// Appends the IDAT chunk's length field, its type and the zlib stream of the picture's filtered
// rows to `png`; the length field is left for the caller. Answers the stream's length, or 0.
qsizetype deflateWhole(const QImage& rgba, QByteArray& png) {
    const qsizetype stride = 4 * qsizetype(rgba.width());
    const int h = rgba.height();
    std::vector<quint8> filtered(size_t(h) * size_t(stride + 1));
    subRows(rgba, 0, h, filtered.data());
    // Each thread keeps its compressor: making one costs about as much as deflating a small photo.
    thread_local std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(1), libdeflate_free_compressor);
    if (!compressor) return 0;
    const qsizetype idat = png.size();
    const size_t room = libdeflate_zlib_compress_bound(compressor.get(), filtered.size());
    png.resize(idat + 8 + qsizetype(room)); // not written yet: only what the stream fills is touched
    std::memcpy(png.data() + idat + 4, "IDAT", 4);
    const size_t length =
        libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), png.data() + idat + 8, room);
    png.resize(idat + 8 + qsizetype(length));
    return qsizetype(length);
}

qsizetype deflateInBands(const QImage& rgba, QByteArray& png) {
    const qsizetype stride = 4 * qsizetype(rgba.width());
    const int h = rgba.height();
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK) return 0;
    const qsizetype idat = png.size();
    const qsizetype room = qsizetype(deflateBound(&z, uLong(qsizetype(h) * (stride + 1))));
    if (room > std::numeric_limits<qint32>::max() - idat - 64) {
        deflateEnd(&z);
        return 0;
    }
    png.resize(idat + 8 + room); // not written yet: only what the stream fills is touched
    std::memcpy(png.data() + idat + 4, "IDAT", 4);
    z.next_out = reinterpret_cast<Bytef*>(png.data() + idat + 8);
    z.avail_out = uInt(room);
    constexpr int kBandRows = 16;
    std::vector<quint8> band(size_t(kBandRows) * size_t(stride + 1));
    int status = Z_OK;
    for (int y0 = 0; y0 < h && status == Z_OK; y0 += kBandRows) {
        const int rows = std::min(kBandRows, h - y0);
        subRows(rgba, y0, rows, band.data());
        z.next_in = band.data();
        z.avail_in = uInt(size_t(rows) * size_t(stride + 1));
        status = deflate(&z, y0 + rows >= h ? Z_FINISH : Z_NO_FLUSH);
        if (z.avail_in != 0) status = Z_BUF_ERROR;
    }
    const qsizetype length = qsizetype(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return 0;
    png.resize(idat + 8 + length);
    return length;
}

// A grainy photo as 8-bit RGBA (straight alpha): every row with the Sub filter (the one `grain`
// measures) and the whole deflated in one zlib stream by libdeflate at its fastest level, with the
// chunks Qt's writer gives such a picture. Written here rather than by libpng, whose choice among
// five filters for each row is a third of the time on a camera's grain and wins nothing there, and
// whose zlib takes twice libdeflate's time for the same size: measured on a 1600 × 900 camera JPEG,
// libpng 135 ms, zlib's level 1 over Sub rows 76 ms, libdeflate's 38 ms, in a file 1.004 times
// zlib's level 9 (libpng's 1.03). An opaque picture in RGBA bytes, as the bank's, is read as it is.
// Empty when the image is too large for one stream.
QByteArray grainyRgba(const QImage& image) {
    const bool rgbaBytes =
        image.format() == QImage::Format_RGBA8888 ||
        (image.format() == QImage::Format_RGBA8888_Premultiplied && opaque(image, 3));
    const QImage rgba = rgbaBytes ? image : image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return {};
    const int w = rgba.width(), h = rgba.height();
    const qsizetype stride = 4 * qsizetype(w);
    if (w <= 0 || h <= 0 || stride + 1 > std::numeric_limits<int>::max() / 2 / h) return {};
    const qsizetype total = qsizetype(h) * (stride + 1);

    QByteArray png = pngStart(quint32(w), quint32(h), kRgba, image.dotsPerMeterX(), image.dotsPerMeterY());

    // One IDAT chunk: its length and type, the zlib stream, its CRC.
    const qsizetype idat = png.size();
    const qsizetype length = total <= kWholeDeflate ? deflateWhole(rgba, png) : deflateInBands(rgba, png);
    if (length <= 0) return {};
    const quint32 n = quint32(length);
    const char size[4] = {char(n >> 24), char((n >> 16) & 0xFF), char((n >> 8) & 0xFF), char(n & 0xFF)};
    std::memcpy(png.data() + idat, size, 4);
    be32(png, quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + idat + 4), uInt(length + 4))));
    chunk(png, "IEND", {});
    return png;
}

} // namespace

QByteArray encodePng(const QImage& image, PngContent content) {
    if (image.isNull()) return QByteArray();
    if (content == PngContent::drawing) {
        // Level 4, the fastest whose files stay within 1.3 times those of the default level 6:
        // measured at 1600 × 900, 1.27 times on a product photo and the same size on drawings;
        // level 3 already gives 1.34 times on the photo and 1.38 times on the rack picture of six
        // bays.
        return written(image, kLevel4);
    }
    // zlib's lazy matching, from level 4 up, costs most on a camera's grain and wins it nothing:
    // measured on a 1600 × 900 camera JPEG, level 1 writes it in 0.6 times level 4's time, in a file
    // 1.03 times what level 9 gives (level 4: 1.24 times). A product on white, mostly plain, keeps
    // level 4 (1.29 times level 9's file; level 1 would give 1.8 times).
    if (grain(image) <= 0.25) return written(image, kLevel4);
    if (plainRgba(image))
        if (QByteArray png = grainyRgba(image); !png.isEmpty()) return png;
    return written(image, kLevel1);
}

namespace {

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// How far a filtered row is from all zeros, as libpng guesses the best filter: its bytes as signed.
qint64 cost(const quint8* row, qsizetype n) {
    qint64 sum = 0;
    for (qsizetype i = 0; i < n; ++i) sum += row[i] < 128 ? row[i] : 256 - row[i];
    return sum;
}

void be32(QByteArray& out, quint32 v) {
    out.append(char(v >> 24));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

void chunk(QByteArray& out, const char* type, const QByteArray& data) {
    be32(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    be32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(out.size() - start))));
}

} // namespace

PngBand encodePngBand(const QImage& band, bool last) {
    if (band.isNull()) return {};
    const QImage rgb = band.format() == QImage::Format_RGB32 || band.format() == QImage::Format_ARGB32 ||
                               band.format() == QImage::Format_ARGB32_Premultiplied
                           ? band
                           : band.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    const qsizetype stride = 3 * qsizetype(w);
    if (w <= 0 || h <= 0 || stride + 1 > std::numeric_limits<int>::max() / h) return {};

    // Each row filtered the way that leaves it nearest to zeros; the band's first row looks at no
    // row above it, so that bands need nothing of one another.
    QByteArray filtered(qsizetype(h) * (stride + 1), Qt::Uninitialized);
    std::vector<quint8> previous(static_cast<size_t>(stride), 0);
    std::vector<quint8> current(static_cast<size_t>(stride));
    std::vector<quint8> candidates[4];
    for (auto& c : candidates) c.resize(size_t(stride));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            current[size_t(3 * x)] = quint8(qRed(line[x]));
            current[size_t(3 * x + 1)] = quint8(qGreen(line[x]));
            current[size_t(3 * x + 2)] = quint8(qBlue(line[x]));
        }
        const quint8* c = current.data();
        const quint8* up = previous.data();
        const bool above = y > 0;
        for (qsizetype i = 0; i < stride; ++i) {
            const int left = i >= 3 ? c[i - 3] : 0;
            const int b = above ? up[i] : 0;
            const int corner = above && i >= 3 ? up[i - 3] : 0;
            candidates[0][size_t(i)] = quint8(c[i] - left);                       // Sub
            candidates[1][size_t(i)] = quint8(c[i] - b);                          // Up
            candidates[2][size_t(i)] = quint8(c[i] - ((left + b) >> 1));          // Average
            candidates[3][size_t(i)] = quint8(c[i] - paeth(left, b, corner));     // Paeth
        }
        int best = 0; // none
        qint64 bestCost = cost(c, stride);
        for (int f = 0; f < 4; ++f) {
            if (!above && f > 0) break; // Up, Average and Paeth need the row above
            const qint64 k = cost(candidates[f].data(), stride);
            if (k < bestCost) best = f + 1, bestCost = k;
        }
        char* out = filtered.data() + qsizetype(y) * (stride + 1);
        out[0] = char(best);
        std::copy_n(best == 0 ? c : candidates[best - 1].data(), stride, reinterpret_cast<quint8*>(out + 1));
        std::swap(previous, current);
    }

    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    PngBand result;
    result.deflated.resize(qsizetype(deflateBound(&z, uLong(filtered.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef*>(filtered.data());
    z.avail_in = uInt(filtered.size());
    z.next_out = reinterpret_cast<Bytef*>(result.deflated.data());
    z.avail_out = uInt(result.deflated.size());
    // A sync flush ends the band on a byte boundary, so that the next band's data follows it.
    int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    while (status == Z_OK && (z.avail_in > 0 || (last ? true : z.avail_out == 0))) {
        const qsizetype done = qsizetype(z.total_out);
        result.deflated.resize(result.deflated.size() * 2);
        z.next_out = reinterpret_cast<Bytef*>(result.deflated.data() + done);
        z.avail_out = uInt(result.deflated.size() - done);
        status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    }
    const bool ok = last ? status == Z_STREAM_END : status == Z_OK || status == Z_BUF_ERROR;
    result.deflated.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (!ok || z.avail_in > 0) return {};
    result.adler = quint32(adler32(1, reinterpret_cast<const Bytef*>(filtered.constData()), uInt(filtered.size())));
    result.length = filtered.size();
    result.rows = h;
    return result;
}

QByteArray joinPngBands(int width, const std::vector<PngBand>& bands, int dotsPerMeter) {
    qint64 height = 0;
    for (const PngBand& b : bands) {
        if (b.rows <= 0 || b.length != qint64(b.rows) * (3 * qint64(width) + 1)) return {};
        height += b.rows;
    }
    if (width <= 0 || height <= 0 || height > std::numeric_limits<qint32>::max()) return {};
    QByteArray out = pngStart(quint32(width), quint32(height), kRgb, dotsPerMeter, dotsPerMeter);
    // One zlib stream over the bands: its header (the fastest level) in the first chunk, the bands'
    // data as they are, the combined checksum at the end of the last.
    quint32 adler = 1;
    for (size_t i = 0; i < bands.size(); ++i) {
        QByteArray data;
        if (i == 0) data.append("\x78\x01", 2);
        data.append(bands[i].deflated);
        adler = quint32(adler32_combine(adler, bands[i].adler, z_off_t(bands[i].length)));
        if (i + 1 == bands.size()) be32(data, adler);
        chunk(out, "IDAT", data);
    }
    chunk(out, "IEND", {});
    return out;
}

} // namespace zr
