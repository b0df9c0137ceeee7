#pragma once

// The PDF module (libzelvar-pdf.so, built from src/library/module/): the thin layer over poppler,
// Tesseract, qpdf and OpenJPEG that the datasheet reader and the self-test's read-back use. It is
// loaded at the first PDF read, so that starting the program loads none of those libraries. The
// rules (which pages are recognised, which pictures are kept) stay in the library; the module only
// opens, reads, renders, recognises and decodes. Nothing it does throws out of it.
//
// Qt and the standard library only in this header, so that it builds in any language mode.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

namespace zr::Datasheet::PdfModule {

// The module's name: the file libzelvar-pdf.so.
inline QString name() { return QStringLiteral("pdf"); }

// The longest side of a picture that is decoded at all (a larger one is no product picture).
constexpr qint64 kMaxSide = 8000;
// Form objects are followed this many levels deep when looking for image objects.
constexpr int kMaxFormDepth = 3;
// The tiles a JPEG 2000 picture may declare (OpenJPEG sets room aside for each before decoding).
constexpr qint64 kMaxTiles = 4096;
// The decoded samples of one file's image objects, all pictures together: the walk ends past them.
constexpr qint64 kMaxDecodedBytes = qint64(1) << 30;
// A page is rendered only when its content streams (its own and those of its forms) inflate to at
// most this many bytes, and its text read only then too.
constexpr qint64 kMaxContentBytes = qint64(64) << 20;
// A page is rendered only when none of its image objects declares more pixels than this (or a side
// longer): the renderer decodes a drawn image at its full declared size, whatever size it is drawn at.
constexpr qint64 kMaxDrawnPixels = qint64(40) << 20;
// Form objects followed when measuring a page's cost.
constexpr int kMaxCostDepth = 8;

// Why a document did not open.
enum class OpenFailure { none, unreadable, locked };

// What reading one page would cost, measured on the file before the page is read.
struct PageCost {
    bool contentFits = true; // its content streams inflate within kMaxContentBytes
    bool imagesFit = true;   // none of its image objects declares more than kMaxDrawnPixels
};

// A document opened by poppler; it keeps the page last asked for.
struct Document;

// What the walk over a PDF's image objects asks and hands back, in the order of the walk, and where
// it stops.
struct ImageVisitor {
    void* context = nullptr;
    // Whether an image object of this declared size (the /Width and /Height keys, 0 when not an
    // integer) is decoded at all. Must not throw.
    bool (*wants)(void* context, qint64 width, qint64 height) = nullptr;
    // A decoded image object of the page `page` (from 0) and its decoded soft mask (null when it has
    // none or the mask did not decode). Must not throw.
    void (*take)(void* context, int page, const QImage& image, const QImage& mask) = nullptr;
    // Pictures (and masks) are handed within this many pixels both ways, scaled down as they are
    // decoded; 0 keeps their size.
    int side = 0;
    // The walk ends at this deadline (a picture being decoded is finished first) or once this many
    // bytes of samples have been decoded.
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    qint64 bytes = kMaxDecodedBytes;
    // Set by the walk when it ended before its last image object.
    enum class Stop { none, deadline, bytes } stop = Stop::none;
};

struct Table {
    // The document of the file or of the bytes; null when it does not open or is locked, and why in
    // `failure` (when given).
    Document* (*openFile)(const QString& path, OpenFailure* failure);
    Document* (*openData)(const QByteArray& data);
    void (*close)(Document* document);
    int (*pageCount)(Document* document);
    // The page's text ("" when it has none); false when the document gives no page there.
    bool (*pageText)(Document* document, int index, QString* text);
    // The page's size in points; false when the document gives no page there.
    bool (*pageSize)(Document* document, int index, QSizeF* size);
    // The page rendered at `dpi` both ways; null when it cannot be, or when the deadline passed
    // before the rendering ended (the renderer stops there).
    QImage (*render)(Document* document, int index, double dpi, const QDeadlineTimer& deadline);
    // Tesseract 5 on the picture with one thread, French and English LSTM models, dictionaries off:
    // its lines in reading order joined with "\n", or "" (also when a language file is missing, and
    // when the deadline passed: the recognition stops there).
    QString (*recognise)(const QImage& picture, const QDeadlineTimer& deadline);
    // Walks the /XObject resources of the first `pages` pages of the PDF at `path`, following form
    // objects kMaxFormDepth deep, and hands every image object that decodes (JPEG, JPEG 2000, 8-bit
    // samples with general filters, indexed colours) to the visitor. A broken object is skipped, a
    // broken page ends that page, a file that does not open gives nothing.
    void (*images)(const QString& path, int pages, ImageVisitor& visitor);
    // What reading the page of a document opened from a file would cost; false when qpdf cannot
    // tell (the file does not open for it, or has no such page).
    bool (*pageCost)(Document* document, int index, PageCost* cost);
};

// The module's table, loaded at the first call (from any thread); null when it cannot be loaded,
// with the French reason in `reason`.
const Table* table(QString* reason = nullptr);

} // namespace zr::Datasheet::PdfModule
