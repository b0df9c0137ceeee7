// The PDF module's image objects: qpdf walks the pages' resources and gives the streams, Qt decodes
// JPEG, OpenJPEG decodes JPEG 2000, and raw samples are made into pictures here. Which of them are
// product pictures is the library's choice (the visitor's).

#include "library/module/parts.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringList>

#include <openjpeg.h>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <memory>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace zr::Datasheet::PdfModule::Parts {

namespace {

// Collects decoded bytes, refusing more than `limit` (a stream that inflates past any picture of
// its declared size is not one).
class BoundedPipeline : public Pipeline {
public:
    BoundedPipeline(qint64 limit) : Pipeline("bounded", nullptr), m_limit(limit) {}
    // The length is checked before the bytes are added, so the buffer does not grow past the
    // limit; the throw ends the decoding there.
    void write(unsigned char const* data, size_t len) override {
        if (qint64(m_bytes.size()) + qint64(len) > m_limit) throw std::length_error("stream too long");
        m_bytes.append(reinterpret_cast<const char*>(data), qsizetype(len));
    }
    void finish() override {}
    // Room for `bytes`, reserved at once (only the part written is ever touched).
    void reserve(qint64 bytes) { m_bytes.reserve(qsizetype(std::min(bytes, m_limit))); }
    // Empties the sink, so it is called once, after the piping.
    QByteArray take() { return std::move(m_bytes); }

private:
    qint64 m_limit;
    QByteArray m_bytes;
};

// A missing key or a value that is not an integer reads as 0, which `decode` refuses as a width, a
// height or a bit depth.
qint64 integerKey(QPDFObjectHandle dict, const char* key) {
    QPDFObjectHandle v = dict.getKey(key);
    return v.isInteger() ? qint64(v.getIntValue()) : 0;
}

// The filters in the order they are undone. /Filter may be one name or an array, and a stream
// without it gives an empty list. An array item that is no name becomes "?", which matches no
// known filter, so that `decode` refuses the stream instead of passing over a step.
QStringList filters(QPDFObjectHandle dict) {
    QStringList out;
    QPDFObjectHandle f = dict.getKey("/Filter");
    if (f.isName()) {
        out << QString::fromStdString(f.getName());
    } else if (f.isArray()) {
        for (int i = 0; i < f.getArrayNItems(); ++i) {
            QPDFObjectHandle item = f.getArrayItem(i);
            out << (item.isName() ? QString::fromStdString(item.getName()) : QStringLiteral("?"));
        }
    }
    return out;
}

// The bytes as stored, with no filter undone: for a lone JPEG or JPEG 2000 filter that is the
// picture file itself. They are copied, so the result outlives qpdf's buffer.
QByteArray rawData(QPDFObjectHandle stream) {
    std::shared_ptr<Buffer> buffer = stream.getRawStreamData();
    if (!buffer) return {};
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// A CMYK sample as RGB.
inline void cmykToRgb(const uchar* in, uchar* out) {
    // Inks are turned into light and multiplied, with 127 added to round to the nearest: cyan 100
    // and black 55 give (155 * 200 + 127) / 255 = 122 for red. Full black gives 0 whatever the
    // other inks.
    const int k = 255 - in[3];
    for (int c = 0; c < 3; ++c)
        out[c] = uchar(((255 - in[c]) * k + 127) / 255);
}

// The picture within `side` pixels both ways (scaled down, proportions kept), as a picture of its own
// that shares nothing with `image`; `side` 0 keeps the size.
QImage fitted(const QImage& image, int side) {
    if (image.isNull()) return {};
    // The conversion matters even at an unchanged size: the pictures `fromSamples` passes in only
    // borrow their samples, and changing the format gives them pixels of their own before that
    // buffer goes.
    if (side <= 0 || (image.width() <= side && image.height() <= side))
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A picture of 4000 by 1000 with `side` 800 becomes 800 by 200.
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The samples as a picture within `side` pixels: grey and RGB samples are read where they lie, so
// that a large picture is never copied at its full size.
QImage fromSamples(const uchar* data, qint64 width, qint64 height, int components, int side) {
    // Rows follow each other without padding, while QImage expects rows aligned to four bytes
    // unless told otherwise: five RGB pixels take 15 bytes, not 16. The caller must supply at
    // least `row * height` bytes.
    const qint64 row = width * components;
    switch (components) {
    case 1:
    case 3:
        return fitted(QImage(data, int(width), int(height), qsizetype(row),
                             components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888),
                      side);
    case 4: {
        // CMYK is converted at full size first and scaled after, so this case does hold a second
        // large picture for a while.
        QImage rgb(int(width), int(height), QImage::Format_RGB888);
        if (rgb.isNull()) return {};
        for (qint64 y = 0; y < height; ++y) {
            uchar* line = rgb.scanLine(int(y));
            const uchar* in = data + y * row;
            for (qint64 x = 0; x < width; ++x)
                cmykToRgb(in + 4 * x, line + 3 * x);
        }
        return fitted(rgb, side);
    }
    default:
        return {};
    }
}

QImage decodeJpeg(const QByteArray& bytes, int side) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, "jpeg");
    // The size comes from the header, so that a picture too large is refused before its pixels are
    // decoded. Further down, a very long picture scaled to `side` could lose its short side
    // altogether (4000 by 2 at 800 gives a height of 0), hence the floor of one pixel.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide) return {};
    // Decoded straight at the size kept.
    if (side > 0 && (size.width() > side || size.height() > side))
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull()) return {};
    // Still needed when the reader has scaled the picture already, for the common pixel format.
    return fitted(image, side);
}

// ---------------------------------------------------------------- JPEG 2000

struct MemoryStream {
    // The bytes are borrowed and must outlive the stream that reads them; `at` stays between 0 and
    // `size`, which the three callbacks below rely on.
    const uchar* data;
    qint64 size;
    qint64 at;
};

OPJ_SIZE_T readStream(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    // OpenJPEG takes this value as the end of the data; a count of 0 does not mean that to it.
    if (m->at >= m->size) return OPJ_SIZE_T(-1);
    // A short read is allowed: with 10 bytes left, a request for 4096 gets 10.
    const qint64 n = std::min<qint64>(qint64(count), m->size - m->at);
    std::memcpy(buffer, m->data + m->at, size_t(n));
    m->at += n;
    return OPJ_SIZE_T(n);
}

// Moves as far as the data allows and reports the distance really covered: from 90 of 100 bytes, a
// skip of 50 moves by 10.
OPJ_OFF_T skipStream(OPJ_OFF_T count, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    const qint64 to = std::clamp<qint64>(m->at + qint64(count), 0, m->size);
    const qint64 moved = to - m->at;
    m->at = to;
    return OPJ_OFF_T(moved);
}

OPJ_BOOL seekStream(OPJ_OFF_T to, void* user) {
    auto* m = static_cast<MemoryStream*>(user);
    // A refused seek leaves the position alone. Seeking exactly to the end is accepted, and the
    // next read then reports the end.
    if (to < 0 || qint64(to) > m->size) return OPJ_FALSE;
    m->at = qint64(to);
    return OPJ_TRUE;
}

// Swallows the decoder's messages; failures are known from the return values.
void quiet(const char*, void*) {}

// One sample of a component as 0 to 255, for a pixel of the output picture. The caller must have
// checked that the component has data and is not empty.
int sample8(const opj_image_comp_t& c, qint64 x, qint64 y) {
    // A component may be stored at a coarser step than the picture: with `dx` 2, pixels 4 and 5
    // both read column 2. The upper bound repeats the last column when the rounding of sizes would
    // step past it, and the next line does the same for rows.
    const qint64 cx = std::min<qint64>(x / std::max<OPJ_UINT32>(c.dx, 1), qint64(c.w) - 1);
    const qint64 cy = std::min<qint64>(y / std::max<OPJ_UINT32>(c.dy, 1), qint64(c.h) - 1);
    qint64 v = c.data[cy * qint64(c.w) + cx];
    // Signed samples are centred on zero: at 8 bits, -128 to 127 becomes 0 to 255.
    if (c.sgnd) v += qint64(1) << (std::clamp<OPJ_UINT32>(c.prec, 1, 31) - 1);
    // Brought to 8 bits by shifting: a 12-bit 4095 moves down by 4 and gives 255.
    if (c.prec > 8)
        v >>= std::min<OPJ_UINT32>(c.prec - 8, 31);
    else if (c.prec < 8)
        v <<= (8 - c.prec);
    return int(std::clamp<qint64>(v, 0, 255));
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at) {
    // Past the end the value is 0, which the caller refuses for a picture size or a tile size, so
    // a header cut short there does not pass.
    if (at < 0 || at + 4 > bytes.size()) return 0;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// Whether the codestream's own size marker declares a picture this reader decodes: at most kMaxSide a
// side and a bounded number of tiles (OpenJPEG sets aside room for every tile while reading the header).
bool plausibleCodestream(const QByteArray& bytes) {
    // Searched for rather than expected at the start, because a JP2 file wraps its codestream in
    // boxes.
    const qsizetype at = bytes.indexOf(QByteArray("\xff\x4f\xff\x51", 4));
    if (at < 0) return false;
    const qsizetype siz = at + 8; // after SOC, the SIZ marker, Lsiz and Rsiz
    // Held in 64 bits, since the fields are unsigned 32-bit values and their differences may be
    // negative.
    const qint64 xs = bigEndian32(bytes, siz), ys = bigEndian32(bytes, siz + 4);
    const qint64 xo = bigEndian32(bytes, siz + 8), yo = bigEndian32(bytes, siz + 12);
    const qint64 xt = bigEndian32(bytes, siz + 16), yt = bigEndian32(bytes, siz + 20);
    const qint64 xto = bigEndian32(bytes, siz + 24), yto = bigEndian32(bytes, siz + 28);
    // The picture must have an area and its first tile must not start beyond the picture's origin.
    // Tile sizes of 0 are refused here because the next step divides by them.
    if (xs <= xo || ys <= yo || xs - xo > kMaxSide || ys - yo > kMaxSide || xt < 1 || yt < 1 || xto > xo ||
        yto > yo)
        return false;
    // Rounded up, as a partly covered tile counts: 1000 pixels in tiles of 256 give (1000 + 255) /
    // 256 = 4.
    const qint64 across = (xs - xto + xt - 1) / xt, down = (ys - yto + yt - 1) / yt;
    // Each direction is bounded before the product is taken, which could otherwise overflow with
    // tiles of one pixel on a huge grid.
    return across >= 1 && down >= 1 && across <= kMaxTiles && down <= kMaxTiles && across * down <= kMaxTiles;
}

// Decodes a JP2 file or a bare codestream: header, size check, choice of resolution, samples, then
// one colour conversion per pixel. Once the stream exists there is no early return, so that every
// path reaches the three releases at the end; a failure simply leaves `out` null.
QImage decodeJpeg2000(const QByteArray& bytes, int side) {
    if (bytes.size() < 12) return {};
    const bool jp2 = bytes.startsWith(QByteArray("\x00\x00\x00\x0cjP  ", 8));
    const bool j2k = bytes.startsWith(QByteArray("\xff\x4f\xff\x51", 4));
    if (!jp2 && !j2k) return {};
    if (!plausibleCodestream(bytes)) return {};
    // Points into `bytes`; both stay alive until the stream is destroyed below.
    MemoryStream memory{reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), 0};
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!stream) return {};
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, OPJ_UINT64(bytes.size()));
    opj_stream_set_read_function(stream, readStream);
    opj_stream_set_skip_function(stream, skipStream);
    opj_stream_set_seek_function(stream, seekStream);
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_image_t* image = nullptr;
    QImage out;
    if (codec) {
        opj_set_error_handler(codec, quiet, nullptr);
        opj_set_warning_handler(codec, quiet, nullptr);
        opj_set_info_handler(codec, quiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // The header creates `image` with its sizes but no samples, which is what lets the checks
        // below come before the costly part.
        if (opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image) {
            qint64 width = qint64(image->x1) - qint64(image->x0);
            qint64 height = qint64(image->y1) - qint64(image->y0);
            // The size is checked before anything is decoded.
            const bool sized = width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
                               image->numcomps >= 1 && image->numcomps <= 4;
            // A large picture is decoded at a lower resolution level, down to the size kept, so that
            // neither its time nor its memory is that of its full size.
            int reduce = 0;
            // Each level halves the sides, and the loop stops before the longer one would fall
            // under `side`: 4000 pixels for a side of 800 give 2 levels, so 1000 are decoded and
            // `fitted` does the rest.
            while (side > 0 && reduce < 5 && std::max(width, height) >> (reduce + 1) >= side)
                ++reduce;
            // A codestream may hold fewer levels than asked for; the factor is lowered until the
            // codec accepts it or none is left.
            while (sized && reduce > 0 && !opj_set_decoded_resolution_factor(codec, OPJ_UINT32(reduce)))
                --reduce;
            // The sides at that level, rounded up: 1001 pixels at level 2 give (1001 + 3) >> 2 =
            // 251.
            width = (width + (qint64(1) << reduce) - 1) >> reduce;
            height = (height + (qint64(1) << reduce) - 1) >> reduce;
            if (sized && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)) {
                // `sample8` reads the component data without checking it, so a component without
                // data or without a size rejects the whole picture here.
                bool complete = true;
                for (OPJ_UINT32 c = 0; c < image->numcomps; ++c)
                    complete = complete && image->comps[c].data && image->comps[c].w > 0 && image->comps[c].h > 0;
                if (complete) {
                    QImage rgba(int(width), int(height), QImage::Format_ARGB32);
                    const int n = int(image->numcomps);
                    const bool cmyk = n == 4 && image->color_space == OPJ_CLRSPC_CMYK;
                    const bool ycc = n >= 3 && image->color_space == OPJ_CLRSPC_SYCC;
                    for (qint64 y = 0; !rgba.isNull() && y < height; ++y) {
                        auto* line = reinterpret_cast<QRgb*>(rgba.scanLine(int(y)));
                        for (qint64 x = 0; x < width; ++x) {
                            int v[4] = {0, 0, 0, 255};
                            for (int c = 0; c < n; ++c)
                                v[c] = sample8(image->comps[c], x, y);
                            int r, g, b, a = 255;
                            if (n <= 2) {
                                r = g = b = v[0];
                                // Two components are grey and opacity.
                                if (n == 2) a = v[1];
                            } else if (cmyk) {
                                const uchar in[4] = {uchar(v[0]), uchar(v[1]), uchar(v[2]), uchar(v[3])};
                                uchar rgb[3];
                                cmykToRgb(in, rgb);
                                r = rgb[0], g = rgb[1], b = rgb[2];
                            } else if (ycc) {
                                // Both colour differences are stored around 128: Y 150, Cb 128, Cr
                                // 178 give red 220, green 114, blue 150. The clamps catch sums
                                // that leave the byte range.
                                const double Y = v[0], cb = v[1] - 128.0, cr = v[2] - 128.0;
                                r = std::clamp(int(Y + 1.402 * cr), 0, 255);
                                g = std::clamp(int(Y - 0.344136 * cb - 0.714136 * cr), 0, 255);
                                b = std::clamp(int(Y + 1.772 * cb), 0, 255);
                            } else {
                                r = v[0], g = v[1], b = v[2];
                                // Outside CMYK a fourth component is taken as opacity.
                                if (n == 4) a = v[3];
                            }
                            line[x] = qRgba(r, g, b, a);
                        }
                    }
                    if (!rgba.isNull()) out = fitted(rgba, side);
                }
            }
        }
    }
    // The header read may have set `image` even when a later step failed, so it is released on its
    // own condition.
    if (image) opj_image_destroy(image);
    if (codec) opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return out;
}

// ---------------------------------------------------------------- streams

// The image object decoded within `size` pixels both ways; `spent` grows by the bytes its decoded
// samples took.
QImage decode(QPDFObjectHandle stream, int size, qint64& spent) {
    // The filter list chooses the way: a lone JPEG or JPEG 2000 filter hands the stored bytes to a
    // picture decoder, and other accepted lists are undone by qpdf to raw samples.
    if (!stream.isStream()) return {};
    QPDFObjectHandle dict = stream.getDict();
    const QStringList f = filters(dict);
    // Clamped so that the product cannot be inflated by absurd declared sides; it serves for the
    // charge alone, as the decoders read the real size themselves.
    const auto side = [&](const char* key) { return std::clamp<qint64>(integerKey(dict, key), 0, kMaxSide); };
    const qint64 declared = side("/Width") * side("/Height");
    if (f == QStringList{QStringLiteral("/DCTDecode")} || f == QStringList{QStringLiteral("/DCT")}) {
        // Charged from the declared size at four bytes a pixel, whether or not the decoding
        // succeeds: 100 by 50 costs 20000.
        spent += declared * 4;
        return decodeJpeg(rawData(stream), size);
    }
    if (f == QStringList{QStringLiteral("/JPXDecode")}) {
        spent += declared * 4;
        return decodeJpeg2000(rawData(stream), size);
    }

    const qint64 width = integerKey(dict, "/Width");
    const qint64 height = integerKey(dict, "/Height");
    // Samples of other depths are not unpacked here. A missing key reads as 0 and ends here too.
    if (integerKey(dict, "/BitsPerComponent") != 8 || width < 1 || height < 1) return {};
    if (width > kMaxSide || height > kMaxSide) return {};
    static const QStringList general{"/FlateDecode", "/Fl",  "/LZWDecode",       "/LZW", "/ASCII85Decode",
                                     "/A85",         "/ASCIIHexDecode", "/AHx", "/RunLengthDecode", "/RL"};
    // JPEG data inside general filters is decoded by qpdf to samples.
    const bool jpeg = f.size() > 1 && (f.last() == QStringLiteral("/DCTDecode") || f.last() == QStringLiteral("/DCT"));
    // A closing JPEG filter is left out of the check. An empty list passes, since its samples are
    // stored plain.
    for (qsizetype i = 0; i < f.size() - (jpeg ? 1 : 0); ++i)
        if (!general.contains(f[i])) return {};
    const qint64 pixels = width * height;
    // More than five bytes a pixel can only give "no image" below.
    BoundedPipeline sink(pixels * 5);
    sink.reserve(pixels * 4);
    bool attempted = false;
    // JPEG is a lossy filter, which qpdf undoes at its highest decode level only; the general
    // filters need no more than the generalized one.
    const bool piped = stream.pipeStreamData(&sink, &attempted, 0, jpeg ? qpdf_dl_all : qpdf_dl_generalized, true, false);
    QByteArray data = sink.take();
    // Charged before the result is judged, so that a stream that fails still uses up its share.
    spent += data.size();
    // When qpdf did not attempt the filters, the bytes may still be JPEG data and must not be
    // taken for samples.
    if (!piped || (jpeg && !attempted)) return {};

    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    // An indexed space is an array of its name, base space, highest index and palette, so the
    // palette is item 3, given as a string or as a stream.
    if (space.isArray() && space.getArrayNItems() >= 1 && space.getArrayItem(0).isNameAndEquals("/Indexed")) {
        QByteArray palette;
        if (space.getArrayNItems() > 3) {
            QPDFObjectHandle p = space.getArrayItem(3);
            if (p.isString()) {
                const std::string s = p.getStringValue();
                palette = QByteArray(s.data(), qsizetype(s.size()));
            } else if (p.isStream()) {
                BoundedPipeline paletteSink(256 * 4 * 4);
                if (p.pipeStreamData(&paletteSink, &attempted, 0, qpdf_dl_generalized, true, false))
                    palette = paletteSink.take();
            }
        }
        // Starts black: pixels beyond the data, or whose index lies past the palette, stay so.
        QByteArray rgb(qsizetype(pixels * 3), '\0');
        const qint64 n = std::min<qint64>(pixels, data.size());
        const auto* in = reinterpret_cast<const uchar*>(data.constData());
        auto* out = reinterpret_cast<uchar*>(rgb.data());
        for (qint64 i = 0; i < n; ++i) {
            const qint64 k = in[i];
            // Entries are read as three bytes: index 2 uses bytes 6 to 8 and needs a palette of at
            // least 9.
            if (palette.size() >= 3 * k + 3) std::memcpy(out + 3 * i, palette.constData() + 3 * k, 3);
        }
        // The indices are released before the scaling, so that they do not add to its memory.
        data.clear();
        data.squeeze();
        return fromSamples(out, width, height, 3, size);
    }
    // The count comes from the amount of data, not from the colour space: 100 by 100 pixels with
    // 30000 bytes give 3. Rounding down tolerates a few bytes too many and ensures that
    // `fromSamples` has full rows; 29000 bytes give 2 and are refused.
    const qint64 components = data.size() / pixels;
    if (components != 1 && components != 3 && components != 4) return {};
    return fromSamples(reinterpret_cast<const uchar*>(data.constData()), width, height, int(components), size);
}

// What one walk shares across pages and nested forms. `spent` is passed to `decode` by reference,
// and the reason for stopping is left in the visitor, where the caller of `images` can read it.
struct Walk {
    ImageVisitor& visitor;
    int page = 0;
    qint64 spent = 0;

    // Whether the walk stops here: its deadline passed or its decoded bytes are spent.
    bool over() {
        // Once set, a stop holds for the rest of the walk.
        if (visitor.stop != ImageVisitor::Stop::none) return true;
        if (visitor.deadline.hasExpired())
            visitor.stop = ImageVisitor::Stop::deadline;
        else if (spent >= visitor.bytes)
            visitor.stop = ImageVisitor::Stop::bytes;
        return visitor.stop != ImageVisitor::Stop::none;
    }
};

// Declared ahead because forms make `visit` and `walkResources` call each other.
void visit(QPDFObjectHandle object, int depth, Walk& walk);

void walkResources(QPDFObjectHandle resources, int depth, Walk& walk) {
    // The depth bound is what ends a form that contains itself.
    if (depth > kMaxFormDepth || !resources.isDictionary()) return;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (auto item : xobjects.ditems()) {
        // Asked between objects, so the last one decoded may carry `spent` past the bound.
        if (walk.over()) return;
        visit(item.second, depth, walk);
    }
}

void visit(QPDFObjectHandle object, int depth, Walk& walk) {
    try {
        if (!object.isStream()) return;
        QPDFObjectHandle dict = object.getDict();
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (subtype.isNameAndEquals("/Form")) {
            QPDFObjectHandle resources = dict.getKey("/Resources");
            // A form has a resource dictionary of its own, whose images count for the page being
            // walked.
            if (resources.isDictionary()) walkResources(resources, depth + 1, walk);
            return;
        }
        if (!subtype.isNameAndEquals("/Image")) return;
        ImageVisitor& v = walk.visitor;
        // The visitor judges by the declared sides, 0 when missing, so that an unwanted image is
        // not decoded at all.
        if (!v.wants(v.context, integerKey(dict, "/Width"), integerKey(dict, "/Height"))) return;
        const QImage image = decode(object, v.side, walk.spent);
        if (image.isNull()) return;
        QImage mask;
        QPDFObjectHandle smask = dict.getKey("/SMask");
        // The mask is fitted to `side` by its own size, so it may differ in size from the picture.
        // It stays null when there is none or it does not decode, and the picture is handed over
        // all the same.
        if (smask.isStream()) mask = decode(smask, v.side, walk.spent);
        v.take(v.context, walk.page, image, mask);
    } catch (...) {
        // A broken object is skipped; the walk goes on.
    }
}

} // namespace

void images(const QString& path, int pages, ImageVisitor& visitor) {
    if (!visitor.wants || !visitor.take) return;
    Walk walk{visitor};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.toLocal8Bit().constData());
        const std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(pdf).getAllPages();
        const int n = std::min<int>(pages, int(all.size()));
        for (int i = 0; i < n && !walk.over(); ++i) {
            walk.page = i;
            // A second guard inside the loop: a page that throws is passed over and the following
            // ones are still walked.
            try {
                QPDFObjectHandle page = all[size_t(i)].getObjectHandle();
                walkResources(page.getKey("/Resources"), 0, walk);
            } catch (...) {
            }
        }
    } catch (...) {
        // A file qpdf cannot open gives what was found so far (nothing when it did not open).
    }
}

// ---------------------------------------------------------------- page costs

struct QpdfFile {
    QPDF pdf;
    std::vector<QPDFPageObjectHelper> pages; // destroyed before the document they belong to
};

// The caller owns the result and gives it back to `closeQpdf`; null means the file did not open.
// Until `release`, an exception frees the half-opened document.
QpdfFile* openQpdf(const QString& path) {
    try {
        auto file = std::make_unique<QpdfFile>();
        file->pdf.setSuppressWarnings(true);
        file->pdf.processFile(path.toLocal8Bit().constData());
        file->pages = QPDFPageDocumentHelper(file->pdf).getAllPages();
        return file.release();
    } catch (...) {
        return nullptr;
    }
}

void closeQpdf(QpdfFile* file) { delete file; }

namespace {

// Counts decoded bytes and ends the decoding past `limit`.
class CountingPipeline : public Pipeline {
public:
    // Keeps no bytes, just their number, so measuring a stream that inflates hugely takes little
    // memory.
    explicit CountingPipeline(qint64 limit) : Pipeline("counting", nullptr), m_limit(limit) {}
    void write(unsigned char const*, size_t len) override {
        m_bytes += qint64(len);
        if (m_bytes > m_limit) {
            // Set before the throw, because `pipeContent` swallows the exception and this flag is
            // then the sole trace of it.
            over = true;
            throw std::length_error("content too long");
        }
    }
    void finish() override {}
    bool over = false;

private:
    qint64 m_limit;
    qint64 m_bytes = 0;
};

void pipeContent(QPDFObjectHandle stream, CountingPipeline& counter) {
    // The counter is shared by the page's streams: the limit applies to their sum, and once it is
    // passed no further stream is opened.
    if (!stream.isStream() || counter.over) return;
    try {
        stream.pipeStreamData(&counter, 0, qpdf_dl_generalized, true, false);
    } catch (...) {
        // A stream that does not decode costs what it gave.
    }
}

void costOfResources(QPDFObjectHandle resources, int depth, CountingPipeline& counter, PageCost& cost) {
    if (depth > kMaxCostDepth || !resources.isDictionary()) return;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (auto item : xobjects.ditems()) {
        // One broken bound ends the descent, since the page is already known not to be rendered.
        if (counter.over || !cost.imagesFit) return;
        QPDFObjectHandle object = item.second;
        if (!object.isStream()) continue;
        QPDFObjectHandle dict = object.getDict();
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) {
            const qint64 width = integerKey(dict, "/Width"), height = integerKey(dict, "/Height");
            // The sides are compared by themselves first, so that the product is not taken of two
            // enormous values.
            if (width > kMaxDrawnPixels || height > kMaxDrawnPixels || width * height > kMaxDrawnPixels)
                cost.imagesFit = false;
        } else if (subtype.isNameAndEquals("/Form")) {
            pipeContent(object, counter);
            // A form used in several places is counted again in each, and the depth bound ends one
            // that contains itself.
            costOfResources(dict.getKey("/Resources"), depth + 1, counter, cost);
        }
    }
}

} // namespace

// Answers false when the page could not be measured, and `*cost` is then left as it was.
bool qpdfPageCost(QpdfFile* file, int index, PageCost* cost) {
    if (!file || !cost || index < 0 || size_t(index) >= file->pages.size()) return false;
    try {
        PageCost found;
        CountingPipeline counter(kMaxContentBytes);
        QPDFPageObjectHelper& page = file->pages[size_t(index)];
        QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
        // A page's content may be split over several streams, which count together.
        if (contents.isArray()) {
            for (int i = 0; i < contents.getArrayNItems() && !counter.over; ++i)
                pipeContent(contents.getArrayItem(i), counter);
        } else {
            pipeContent(contents, counter);
        }
        // Resources may be inherited from a parent node of the page tree, which `getAttribute`
        // follows and a plain `getKey` would not.
        costOfResources(page.getAttribute("/Resources", false), 0, counter, found);
        // Read last, because the forms reached through the resources add to the same counter.
        found.contentFits = !counter.over;
        *cost = found;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace zr::Datasheet::PdfModule::Parts
