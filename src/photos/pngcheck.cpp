#include "photos/pngcheck.h"

#include <algorithm>
#include <libdeflate.h>
#include <memory>
#include <vector>
#include <zlib.h>

namespace zr::PngCheck {

namespace {

constexpr qint64 kMaxChunkLength = 0x7fffffff;
// libpng refuses a chunk other than the image data longer than this (its default limit of memory
// for one chunk), and image data chunks longer than this and than the picture's rows.
constexpr qint64 kReaderChunkLimit = 8000000;
// libpng refuses wider or taller pictures (its default user limits).
constexpr quint32 kReaderSideLimit = 1000000;
// The inflated rows are looked at in pieces of this size, and the stop asked for between two.
constexpr int kOutputPiece = 64 << 10;
// Rows of at most this many bytes in all are inflated at once by libdeflate, a few times zlib's speed
// (twenty times on a plain area, where zlib copies byte by byte): a few tens of milliseconds, during
// which the stop waits. Larger ones, and any stream libdeflate does not take whole, go through zlib
// piece by piece, which also tells where a broken stream breaks.
constexpr qint64 kWholeRows = qint64(32) << 20;
// Buffers this large are kept by each thread for its next picture (a bank photo of 1600 × 1250 in
// RGBA has 8 MB of rows): fresh memory costs more than inflating plain rows.
constexpr qint64 kKeptBytes = qint64(16) << 20;

quint32 be32(const uchar* p) {
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

bool letter(uchar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the checksum after a chunk of `length` bytes whose type is at `type` is right.
bool sumRight(const uchar* type, qint64 length) {
    const uchar* body = type + 4;
    return quint32(crc32(crc32(0, type, 4), body, uInt(length))) == be32(body + length);
}

bool isType(const uchar* type, const char* name) {
    return std::equal(type, type + 4, reinterpret_cast<const uchar*>(name));
}

// The samples of a pixel for a colour type, and whether the bit depth goes with it; 0 when the
// pair is not one PNG has.
int channelsOf(int colourType, int depth) {
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 ? 1 : 0;
    case 2:
        return depth == 8 || depth == 16 ? 3 : 0;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 ? 1 : 0;
    case 4:
        return depth == 8 || depth == 16 ? 2 : 0;
    case 6:
        return depth == 8 || depth == 16 ? 4 : 0;
    default:
        return 0;
    }
}

// Rows of the same length, one after the other in the inflated data: each a filter byte and the
// row's pixels.
struct Run {
    qint64 length = 0;
    qint64 count = 0;
};

// The runs of a picture: its rows, or the rows of each of the seven passes of Adam7 interlacing (a
// pass with no pixel has no row).
std::vector<Run> runsOf(qint64 width, qint64 height, int bitsPerPixel, bool interlaced) {
    const auto rowLength = [bitsPerPixel](qint64 pixels) { return 1 + (pixels * bitsPerPixel + 7) / 8; };
    std::vector<Run> runs;
    if (!interlaced) {
        runs.push_back({rowLength(width), height});
        return runs;
    }
    static const int startX[7] = {0, 4, 0, 2, 0, 1, 0};
    static const int startY[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int stepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    for (int pass = 0; pass < 7; ++pass) {
        const qint64 columns =
            width > startX[pass] ? (width - startX[pass] + stepX[pass] - 1) / stepX[pass] : 0;
        const qint64 rows =
            height > startY[pass] ? (height - startY[pass] + stepY[pass] - 1) / stepY[pass] : 0;
        if (columns > 0 && rows > 0) runs.push_back({rowLength(columns), rows});
    }
    return runs;
}

// The image data, inflated as its chunks come, and its rows' filter bytes looked at.
class ImageData {
public:
    enum class State {
        going,    // more data is welcome
        complete, // the stream ended with the last row
        fault,    // a reader refuses it: a broken stream, or a row with no known filter
        excess,   // more than the rows (data or rows after the last): a reader only warns
        stopped,
    };

    ImageData(std::vector<Run> runs, const std::atomic<bool>* stop)
        : m_runs(std::move(runs)), m_stop(stop), m_piece(kOutputPiece) {
        for (const Run& run : m_runs)
            m_expected += run.length * run.count;
        // A window of 32 KB whatever the stream's header names, as Qt has libpng read it (and as
        // libdeflate does).
        m_ready = inflateInit2(&m_z, 15) == Z_OK;
        if (!m_ready) m_state = State::fault;
    }
    ~ImageData() {
        if (m_ready) inflateEnd(&m_z);
    }
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;

    State state() const { return m_state; }
    bool rowsComplete() const { return m_produced == m_expected; }
    qint64 expected() const { return m_expected; }

    void feed(const uchar* data, qint64 length) {
        // Data after the stream's end: libpng only warns ("Extra compressed data").
        if (m_state == State::complete && length > 0) m_state = State::excess;
        if (m_state != State::going) return;
        m_z.next_in = const_cast<Bytef*>(data);
        m_z.avail_in = uInt(length);
        for (;;) {
            if (m_stop && m_stop->load()) {
                m_state = State::stopped;
                return;
            }
            m_z.next_out = m_piece.data();
            m_z.avail_out = uInt(m_piece.size());
            const int result = inflate(&m_z, Z_NO_FLUSH);
            const qint64 made = qint64(m_piece.size()) - qint64(m_z.avail_out);
            look(m_piece.data(), made);
            if (m_state != State::going) return;
            if (result == Z_STREAM_END) {
                if (m_z.avail_in > 0)
                    m_state = State::excess;
                else if (m_produced == m_expected)
                    m_state = State::complete;
                else
                    m_state = State::fault; // the rows end early: "Not enough image data"
                return;
            }
            if (result == Z_BUF_ERROR) return; // all the input taken: the next chunk goes on
            if (result != Z_OK) {
                // Past the last row, libpng only warns about what follows in the stream.
                m_state = m_produced < m_expected ? State::fault : State::excess;
                return;
            }
            if (m_z.avail_in == 0 && m_z.avail_out > 0) return;
        }
    }

    // The image data of `pieces`, the whole stream, inflated at once when the picture is small
    // enough. False when it was not, or libdeflate found the stream broken: then it goes through
    // `feed`, which says where it breaks.
    bool inflateWhole(const std::vector<std::pair<const uchar*, qint64>>& pieces) {
        if (m_state != State::going || m_produced > 0 || m_expected > kWholeRows) return false;
        // The chunks' data joined, and the rows, in buffers each thread keeps for its next picture
        // when they are not too large.
        thread_local std::vector<uchar> keptData;
        thread_local std::vector<uchar> keptRows;
        std::vector<uchar> ownData;
        std::vector<uchar> ownRows;
        const uchar* in = pieces.empty() ? nullptr : pieces.front().first;
        size_t inLength = pieces.empty() ? 0 : size_t(pieces.front().second);
        if (pieces.size() > 1) {
            qint64 total = 0;
            for (const auto& piece : pieces)
                total += piece.second;
            std::vector<uchar>& joined = total <= kKeptBytes ? keptData : ownData;
            if (qint64(joined.size()) < total) joined.resize(size_t(total));
            uchar* to = joined.data();
            for (const auto& [data, length] : pieces)
                to = std::copy(data, data + length, to);
            in = joined.data();
            inLength = size_t(total);
        }
        if (m_stop && m_stop->load()) {
            m_state = State::stopped;
            return true;
        }
        std::vector<uchar>& rows = m_expected <= kKeptBytes ? keptRows : ownRows;
        if (qint64(rows.size()) < m_expected) rows.resize(size_t(m_expected));
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        if (!inflater) return false;
        size_t used = 0;
        size_t made = 0;
        const libdeflate_result result = libdeflate_zlib_decompress_ex(inflater, in, inLength, rows.data(),
                                                                       size_t(m_expected), &used, &made);
        libdeflate_free_decompressor(inflater);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
            m_state = State::excess;
            return true;
        }
        if (result != LIBDEFLATE_SUCCESS) return false;
        look(rows.data(), qint64(made));
        if (m_state != State::going) return true;
        if (m_produced < m_expected)
            m_state = State::fault; // the rows end early
        else if (used < inLength)
            m_state = State::excess; // data after the stream
        else
            m_state = State::complete;
        return true;
    }

private:
    void look(const uchar* bytes, qint64 made) {
        qint64 at = 0;
        while (at < made) {
            if (m_run >= m_runs.size()) {
                m_state = State::excess;
                return;
            }
            const Run& run = m_runs[m_run];
            if (m_inRow == 0 && bytes[at] > 4) {
                m_state = State::fault; // "bad adaptive filter value"
                return;
            }
            const qint64 step = std::min(run.length - m_inRow, made - at);
            m_inRow += step;
            at += step;
            if (m_inRow == run.length) {
                m_inRow = 0;
                if (++m_row == run.count) {
                    m_row = 0;
                    ++m_run;
                }
            }
        }
        m_produced += made;
    }

    std::vector<Run> m_runs;
    const std::atomic<bool>* m_stop;
    std::vector<uchar> m_piece;
    z_stream m_z{};
    bool m_ready = false;
    State m_state = State::going;
    qint64 m_expected = 0;
    qint64 m_produced = 0;
    size_t m_run = 0;
    qint64 m_row = 0;   // in the current run
    qint64 m_inRow = 0; // bytes of the current row seen
};

} // namespace

Result check(const QByteArray& file, const std::atomic<bool>* stop) {
    Result out;
    const auto verdict = [&out](Verdict v) {
        out.verdict = v;
        return out;
    };
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const qint64 size = file.size();
    if (size < 8 || !std::equal(signature, signature + 8, bytes)) return verdict(Verdict::broken);

    std::unique_ptr<ImageData> image;
    int colourType = 0;
    int depth = 0;
    bool palette = false;
    enum class Data { before, within, after } data = Data::before;
    qint64 idatLimit = 0;
    bool first = true;
    qint64 checkedUpTo = 0;  // the chunks before this offset are whole and their checksums right
    qint64 inflatedUpTo = 0; // the image data before this offset is inflated and looked at
    qint64 at = 8;
    for (;;) {
        // The file ends before its last chunk: a reader fails to read on. Qt gives the end chunk its
        // checksum when the file stops short of it (some writers leave it out).
        if (at + 12 > size) {
            const bool end = at + 8 <= size && be32(bytes + at) == 0 && isType(bytes + at + 4, "IEND");
            return verdict(end ? Verdict::decode : Verdict::broken);
        }
        const qint64 length = be32(bytes + at);
        const uchar* type = bytes + at + 4;
        const uchar* body = bytes + at + 8;
        if (length > kMaxChunkLength || length > size - at - 12) return verdict(Verdict::broken);
        if (!std::all_of(type, type + 4, letter)) return verdict(Verdict::decode);
        const bool critical = (type[0] & 0x20) == 0;
        if (at >= checkedUpTo && !sumRight(type, length))
            return verdict(critical ? Verdict::broken : Verdict::decode);
        const bool isData = isType(type, "IDAT");
        if (!isData && length > kReaderChunkLimit) return verdict(Verdict::decode);
        if (data == Data::within && !isData) data = Data::after;

        if (first) {
            if (!isType(type, "IHDR")) return verdict(Verdict::decode);
            if (length != 13) return verdict(Verdict::broken);
            const quint32 width = be32(body);
            const quint32 height = be32(body + 4);
            depth = body[8];
            colourType = body[9];
            const int channels = channelsOf(colourType, depth);
            if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength ||
                channels == 0 || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return verdict(Verdict::broken);
            out.size = QSize(int(width), int(height));
            if (width > kReaderSideLimit || height > kReaderSideLimit) return verdict(Verdict::decode);
            image = std::make_unique<ImageData>(runsOf(width, height, channels * depth, body[12] == 1), stop);
            // libpng's limit for one image data chunk: the picture's rows and zlib's overhead.
            const qint64 rows = image->expected();
            idatLimit = std::max(kReaderChunkLimit, rows + 6 + 5 * (rows / 32566 + 1));
            first = false;
        } else if (isType(type, "IHDR")) {
            return verdict(Verdict::decode);
        } else if (isType(type, "PLTE")) {
            const qint64 entries = length / 3;
            const bool fits = length % 3 == 0 && entries >= 1 && entries <= 256 &&
                              (colourType != 3 || entries <= (qint64(1) << depth));
            if (palette || data != Data::before || colourType == 0 || colourType == 4 || !fits)
                return verdict(Verdict::decode);
            palette = true;
        } else if (isData) {
            if (data == Data::after || (colourType == 3 && !palette) || length > idatLimit)
                return verdict(Verdict::decode);
            if (data == Data::before) {
                // The run of image data chunks, inflated at once when they are whole and their
                // checksums right (else the walk finds what is wrong with them, in order).
                std::vector<std::pair<const uchar*, qint64>> pieces;
                qint64 next = at;
                for (;;) {
                    if (next + 12 > size) break;
                    const qint64 n = be32(bytes + next);
                    if (n > kMaxChunkLength || n > size - next - 12 || !isType(bytes + next + 4, "IDAT") ||
                        n > idatLimit || (next != at && !sumRight(bytes + next + 4, n)))
                        break;
                    pieces.emplace_back(bytes + next + 8, n);
                    next += 12 + n;
                }
                checkedUpTo = next;
                if (next + 8 <= size && isType(bytes + next + 4, "IDAT")) pieces.clear(); // one is wrong
                if (!pieces.empty() && image->inflateWhole(pieces)) inflatedUpTo = next;
            }
            data = Data::within;
            if (at >= inflatedUpTo) image->feed(body, length);
            switch (image->state()) {
            case ImageData::State::fault:
                return verdict(Verdict::broken);
            case ImageData::State::excess:
                return verdict(Verdict::decode);
            case ImageData::State::stopped:
                return verdict(Verdict::stopped);
            default:
                break;
            }
        } else if (isType(type, "IEND")) {
            if (data == Data::before || length != 0) return verdict(Verdict::decode);
            if (image->state() != ImageData::State::complete)
                return verdict(image->rowsComplete() ? Verdict::decode : Verdict::broken);
            // Anything after the last chunk is not the picture's.
            return verdict(at + 12 == size ? Verdict::sound : Verdict::decode);
        } else if (critical) {
            return verdict(Verdict::decode); // a critical chunk no reader knows
        }
        at += 12 + length;
    }
}

} // namespace zr::PngCheck
