#pragma once

// The synoptic as a document: one PDF page in a chosen paper format, or a PNG image. The image is
// the read-only synoptic canvas under a title, with the legend below; the page fits the image to
// the paper with the page furniture on top. The racks PDF adds the same page.

#include "app/drawstyle.h"
#include "cabling/linklayout.h"
#include "model/model.h"

#include <QByteArray>
#include <QSizeF>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QWidget;

namespace zr {

struct SynoptiqueFormat {
    enum Kind { automatic, a4, a3 };
    Kind kind = automatic;

    // auto, a4, a3, in the order the export menu shows them.
    static QList<SynoptiqueFormat> all();
    static std::optional<SynoptiqueFormat> fromRaw(QStringView raw);
    QString raw() const;
    // "Format automatique", "A4", "A3".
    QString label() const;
    // The page in points: A4 842 × 595, A3 1191 × 842; auto picks A4 when the exported diagram fits
    // 802 × 445 at 60 % or more, else A3.
    QSizeF size(const Rack& rack) const;
    static QSizeF autoSize(const Rack& rack) { return SynoptiqueFormat{automatic}.size(rack); }
    friend bool operator==(const SynoptiqueFormat&, const SynoptiqueFormat&) = default;
};

// The synoptic under its title with the legend below, at its natural size, or scaled down to fit a
// box (never enlarged).
struct SynoptiqueImage {
    Rack rack;
    std::optional<QSizeF> fit;
    // What the picture is drawn with, read from the settings where the picture is made (on the
    // window's thread), so that painting it reads no setting and may run on any thread.
    DrawStyle look = style();
    QColor ground = background();
    QString company = companyName();
    // The diagram's layout when made beforehand (painting in bands lays it out once).
    std::shared_ptr<const LinkLayout> prepared = nullptr;

    // The signals every exported synoptic draws: all but power.
    static SignalSet signalSet() { return SignalSet::exported(); }
    // The exported diagram's layout and canvas size.
    static LinkLayout layout(const Rack& rack);
    static QSizeF diagramSize(const Rack& rack);
    // The drawing's style: light with light exports, dark otherwise; the settings' text scale and
    // contrast.
    static DrawStyle style();
    static QColor background(); // white with light exports, the dark window background otherwise
    static QString companyName(); // the settings' client or event name

    // The factor applied to the diagram.
    double scale() const;
    QSizeF size(const QPaintDevice* device) const;
    void paint(QPainter& painter, const QPaintDevice* device) const;
};

// The synoptic page of a rack, for the synoptic PDF and the racks PDF.
void paintSynoptiquePage(QPainter& painter, const Rack& rack, const QSizeF& page);

namespace Export {
// One-page PDF of the rack's synoptic in a format; empty when it could not be made.
QByteArray synoptiquePDF(const Rack& rack, SynoptiqueFormat format);
// The PNG of the synoptic at two pixels a point; whatever the scale, the longest side stays within
// kMaxImageSide pixels and the picture within kMaxImagePixels. Empty on failure.
inline constexpr int kMaxImageSide = 16384;
inline constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;
QByteArray synoptiqueImageData(const Rack& rack);
// The pixels per point of the PNG of a picture of `points`; 0 when it has no size.
double synoptiqueImageScale(const QSizeF& points);
// The synoptic's whole picture at that scale (null on failure), and a picture as PNG bytes at a fast
// compression level (empty on failure), on one thread.
QImage synoptiqueImage(const Rack& rack);
QByteArray synoptiquePNG(const QImage& image);

// The synoptic's PNG painted and encoded in bands of rows on several threads: made (settings read,
// diagram laid out) on the window's thread, run on any thread; the whole picture is never in memory
// at once. A cancel is seen between two bands.
class SynoptiquePng {
public:
    // Bands of about `bandPixels` pixels (the tests make them thin). `keepPicture`: the bands are also
    // painted into one whole picture, given by picture() (for the clipboard).
    explicit SynoptiquePng(const Rack& rack, qint64 bandPixels = 2'000'000, bool keepPicture = false);
    QSize pixels() const { return m_pixels; }
    int bands() const { return m_bands; }
    int done() const { return m_done.load(); }
    // The PNG bytes; empty when cancelled or on failure. Once only.
    QByteArray run();
    void cancel() { m_cancelled.store(true); }
    bool cancelled() const { return m_cancelled.load(); }
    // After run(), with keepPicture: the pixels the PNG holds (opaque RGB32); null when cancelled, on
    // failure, or when the memory for it could not be had.
    QImage picture() const { return m_picture; }

private:
    // The band painted into `into` (its first row in a picture of the whole width), or into a new image.
    QImage band(int index, uchar* into) const;

    SynoptiqueImage m_image;
    double m_scale = 0;
    QSize m_pixels;
    int m_rows = 0; // per band
    int m_bands = 0;
    std::atomic<int> m_done{0};
    std::atomic<bool> m_cancelled{false};
    bool m_keep = false;
    QImage m_picture;
};
// The proposed file name: the rack's name, " — Synoptique.", then pdf or png ("/" become "-").
QString synoptiqueFileName(const Rack& rack, bool pdf);
// Asks where to save, builds the file only then (a PNG is painted and encoded on worker threads
// while a progress window waits, and its "Annuler" stops it with nothing written), writes it safely. Sets Export::info() to `info`
// first. A failure (nothing built, or the write refused) is told through `alert` (by default a
// warning box) and returned; a cancel does nothing.
std::optional<QString> synoptique(QWidget* parent, const Rack& rack, bool pdf, SynoptiqueFormat format,
                                  const std::optional<ProjectInfo>& info,
                                  const std::function<void(const QString&)>& alert = {});
} // namespace Export

} // namespace zr
