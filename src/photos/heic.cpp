/*
 * Reads a HEIC file into a QImage and encodes a QImage as HEIC bytes, through libheif loaded at
 * run time. Both directions fetch the shared function table first, then open a context, and move
 * pixels row by row between Qt's and the library's interleaved RGBA buffers. Library objects are
 * wrapped in owning pointers as soon as they are obtained, so an early return releases what was
 * made so far. Failures are not explained: reading gives a null image and encoding an empty array.
 */
#include "photos/heic.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace zr::Heic {

namespace {

// libheif, with its codecs, is loaded at the first picture read rather than with the program:
// loading it runs the codecs' own start-up, which no start of the program needs. The functions are
// those of the header, found by name in the library.
class Library {
public:
// The one list of functions used: it is expanded once to declare the pointers and once to resolve
// them, so a name added here gets both.
#define ZR_HEIF_FUNCTIONS(X)                                                                               \
    X(heif_init)                                                                                           \
    X(heif_context_alloc)                                                                                  \
    X(heif_context_free)                                                                                   \
    X(heif_context_set_maximum_image_size_limit)                                                           \
    X(heif_context_read_from_file)                                                                         \
    X(heif_context_get_primary_image_handle)                                                               \
    X(heif_image_handle_release)                                                                           \
    X(heif_image_handle_get_width)                                                                         \
    X(heif_image_handle_get_height)                                                                        \
    X(heif_image_handle_is_premultiplied_alpha)                                                            \
    X(heif_decode_image)                                                                                   \
    X(heif_image_release)                                                                                  \
    X(heif_image_get_width)                                                                                \
    X(heif_image_get_height)                                                                               \
    X(heif_image_get_bits_per_pixel)                                                                       \
    X(heif_image_get_plane_readonly)                                                                       \
    X(heif_context_get_encoder_for_format)                                                                 \
    X(heif_encoder_release)                                                                                \
    X(heif_encoder_set_lossy_quality)                                                                      \
    X(heif_image_create)                                                                                   \
    X(heif_image_add_plane)                                                                                \
    X(heif_image_get_plane)                                                                                \
    X(heif_context_encode_image)                                                                           \
    X(heif_context_write)
// decltype takes the signature from the header without evaluating the address, so the program
// needs no link to the library for it.
#define ZR_HEIF_MEMBER(name) decltype(&::name) name = nullptr;
    ZR_HEIF_FUNCTIONS(ZR_HEIF_MEMBER)
#undef ZR_HEIF_MEMBER

    // The library, loaded and initialised once (heif_init is never undone: the plugins live as long
    // as the program); null when it cannot be loaded or lacks a function.
    static const Library* get() {
        // A local static is initialised once even when several threads arrive together. A failed
        // load is remembered as null too, so it is not tried again while the program runs.
        static const Library* library = [] {
            auto* l = new Library;
            if (!l->load()) {
                delete l;
                return static_cast<Library*>(nullptr);
            }
            // Runs only once every pointer is resolved, and before any caller can see the table.
            l->heif_init(nullptr);
            return l;
        }();
        return library;
    }

private:
    // One missing function makes the whole library unusable, so callers test the table for null
    // and never the single pointers.
    bool load() {
        // The number is the library's major version, which on Linux selects libheif.so.1 rather
        // than the unversioned development name.
        m_library.setFileNameAndVersion(QStringLiteral("heif"), 1);
        // Kept loaded to the end: its codecs hold state for the whole process once started.
        m_library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!m_library.load()) return false;
        bool complete = true;
#define ZR_HEIF_RESOLVE(name)                                                                              \
    name = reinterpret_cast<decltype(&::name)>(m_library.resolve(#name));                                  \
    complete = complete && name != nullptr;
        ZR_HEIF_FUNCTIONS(ZR_HEIF_RESOLVE)
#undef ZR_HEIF_RESOLVE
        return complete;
    }

    QLibrary m_library;
};

// The deleters carry the table because the release functions are reachable only through its
// pointers. unique_ptr does not call them for a null pointer.
struct ContextDeleter {
    const Library* heif;
    void operator()(heif_context* c) const { heif->heif_context_free(c); }
};
struct HandleDeleter {
    const Library* heif;
    void operator()(heif_image_handle* h) const { heif->heif_image_handle_release(h); }
};
struct ImageDeleter {
    const Library* heif;
    void operator()(heif_image* i) const { heif->heif_image_release(i); }
};

} // namespace

QImage read(const QString& path) {
    if (path.isEmpty()) return QImage();
    // libheif may read a folder for ever: only a plain file is given to it.
    if (!QFileInfo(path).isFile()) return QImage();
    const QByteArray name = QFile::encodeName(path);
    // The library takes a C string, which would end at an embedded zero byte and name another file
    // than the one just checked.
    if (name.contains('\0')) return QImage();
    const Library* heif = Library::get();
    if (!heif) return QImage();

    std::unique_ptr<heif_context, ContextDeleter> context(heif->heif_context_alloc(), ContextDeleter{heif});
    if (!context) return QImage();
    // Set before the file is read, so that the limit already applies while it is parsed.
    heif->heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    if (heif->heif_context_read_from_file(context.get(), name.constData(), nullptr).code != heif_error_Ok)
        return QImage();

    heif_image_handle* rawHandle = nullptr;
    if (heif->heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok || !rawHandle)
        return QImage();
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle, HandleDeleter{heif});
    const int declaredWidth = heif->heif_image_handle_get_width(handle.get());
    const int declaredHeight = heif->heif_image_handle_get_height(handle.get());
    // Checked before decoding, so an oversized picture costs no decoding time or pixel memory.
    if (declaredWidth < 1 || declaredHeight < 1 || declaredWidth > kMaxSide || declaredHeight > kMaxSide)
        return QImage();

    heif_image* rawImage = nullptr;
    // Asking for interleaved RGBA makes the library convert whatever the file stores, leaving a
    // single plane to copy.
    if (heif->heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
                .code != heif_error_Ok ||
        !rawImage)
        return QImage();
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage, ImageDeleter{heif});

    // The decoded size is checked in its own right: it, and not the declared one, sizes the buffer
    // and the copy below.
    const int width = heif->heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif->heif_image_get_height(image.get(), heif_channel_interleaved);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return QImage();
    // The copy counts 4 bytes a pixel, so any other depth would misread the rows.
    if (heif->heif_image_get_bits_per_pixel(image.get(), heif_channel_interleaved) != 32) return QImage();
    int stride = 0;
    const uint8_t* plane = heif->heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const qsizetype rowBytes = qsizetype(width) * 4;
    // Rows may be padded: at width 100 a row holds 400 bytes, and a stride of 416 leaves 16 to
    // skip. A stride below 400 could not hold a row.
    if (!plane || stride < rowBytes) return QImage();

    // The pixels are copied unchanged, so the format must say whether colours are already
    // multiplied by alpha; a wrong one would alter translucent parts.
    const bool premultiplied = heif->heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
    QImage out(width, height,
               premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (out.isNull()) return QImage();
    // Row by row, since the two buffers may pad differently. The result owns its pixels and
    // outlives the library's image.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.scanLine(y), plane + qsizetype(y) * stride, size_t(rowBytes));
    return out;
}

namespace {

struct EncoderDeleter {
    const Library* heif;
    void operator()(heif_encoder* e) const { heif->heif_encoder_release(e); }
};

// Write callback for heif_context_write: userdata is the QByteArray given to that call. Appending
// keeps the result right if the data comes in several pieces.
heif_error appendBytes(heif_context*, const void* data, size_t size, void* userdata) {
    auto* out = static_cast<QByteArray*>(userdata);
    out->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

QByteArray encode(const QImage& source, double quality) {
    if (source.isNull() || source.width() < 1 || source.height() < 1 || source.width() > kMaxSide ||
        source.height() > kMaxSide)
        return QByteArray();
    // Brings any source format to straight alpha with bytes in R, G, B, A order, the layout of the
    // plane filled below.
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return QByteArray();
    // NaN would pass through clamp unchanged and has no meaningful rounding, so it becomes 0.5,
    // hence 50 percent. A quality of 1.7 is clamped to 1 and gives 100.
    const double q = std::isnan(quality) ? 0.5 : std::clamp(quality, 0.0, 1.0);
    const int percent = int(std::lround(q * 100.0));

    const Library* heif = Library::get();
    if (!heif) return QByteArray();
    std::unique_ptr<heif_context, ContextDeleter> context(heif->heif_context_alloc(), ContextDeleter{heif});
    if (!context) return QByteArray();
    heif_encoder* rawEncoder = nullptr;
    // Fails when the installed library has no HEVC encoder, even though reading may still work.
    if (heif->heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code !=
            heif_error_Ok ||
        !rawEncoder)
        return QByteArray();
    std::unique_ptr<heif_encoder, EncoderDeleter> encoder(rawEncoder, EncoderDeleter{heif});
    if (heif->heif_encoder_set_lossy_quality(encoder.get(), percent).code != heif_error_Ok) return QByteArray();

    heif_image* rawImage = nullptr;
    if (heif->heif_image_create(image.width(), image.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          &rawImage)
                .code != heif_error_Ok ||
        !rawImage)
        return QByteArray();
    std::unique_ptr<heif_image, ImageDeleter> picture(rawImage, ImageDeleter{heif});
    // 8 is the depth of one channel, so a pixel takes 4 bytes. The plane must exist before its
    // address can be asked for.
    if (heif->heif_image_add_plane(picture.get(), heif_channel_interleaved, image.width(), image.height(), 8).code !=
        heif_error_Ok)
        return QByteArray();
    // The library chooses the stride, so rows are placed by it and not by the picture's width.
    int stride = 0;
    uint8_t* plane = heif->heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    if (!plane || stride < rowBytes) return QByteArray();
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, image.constScanLine(y), size_t(rowBytes));

    heif_image_handle* rawHandle = nullptr;
    if (heif->heif_context_encode_image(context.get(), picture.get(), encoder.get(), nullptr, &rawHandle).code !=
        heif_error_Ok)
        return QByteArray();
    // The encoded picture stays in the context; this handle is only a reference to it, not needed
    // for writing.
    if (rawHandle) heif->heif_image_handle_release(rawHandle);

    QByteArray out;
    heif_writer writer;
    writer.writer_api_version = 1;
    writer.write = &appendBytes;
    // `out` travels as userdata to the callback. After a failed write, the bytes gathered so far
    // are discarded rather than returned as a truncated file.
    if (heif->heif_context_write(context.get(), &writer, &out).code != heif_error_Ok) return QByteArray();
    return out;
}

} // namespace zr::Heic
