#pragma once

// The synoptic as a document: one PDF page in a chosen paper format, or a PNG image. The image is
// the read-only synoptic canvas under a title, with the legend below; the page fits the image to
// the paper with the page furniture on top. The racks PDF adds the same page.

#include "app/drawstyle.h"
#include "cabling/linklayout.h"
#include "model/model.h"

#include <QByteArray>
#include <QSizeF>
#include <functional>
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

    // The signals every exported synoptic draws: all but power.
    static SignalSet signalSet() { return SignalSet::exported(); }
    // The exported diagram's layout and canvas size.
    static LinkLayout layout(const Rack& rack);
    static QSizeF diagramSize(const Rack& rack);
    // The drawing's style: light with light exports, dark otherwise; the settings' text scale and
    // contrast.
    static DrawStyle style();
    static QColor background(); // white with light exports, the dark window background otherwise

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
// The PNG of the synoptic at two pixels a point. A picture that would pass kImagePixelBudget at
// that scale is drawn smaller, at no less than one pixel a point; whatever the scale, the longest
// side stays within kMaxImageSide pixels and the picture within kMaxImagePixels. Empty on failure.
inline constexpr int kMaxImageSide = 16384;
inline constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;
inline constexpr qint64 kImagePixelBudget = 16LL * 1000 * 1000;
QByteArray synoptiqueImageData(const Rack& rack);
// The pixels per point of the PNG of a picture of `points`; 0 when it has no size.
double synoptiqueImageScale(const QSizeF& points);
// The synoptic's picture at that scale (null on failure), and a picture as PNG bytes at a fast
// compression level (empty on failure). The encoding touches no widget and may run on any thread.
QImage synoptiqueImage(const Rack& rack);
QByteArray synoptiquePNG(const QImage& image);
// The proposed file name: the rack's name, " — Synoptique.", then pdf or png ("/" become "-").
QString synoptiqueFileName(const Rack& rack, bool pdf);
// Asks where to save, builds the file only then (a PNG is encoded on a worker thread while a
// progress window waits), writes it safely. Sets Export::info() to `info`
// first. A failure (nothing built, or the write refused) is told through `alert` (by default a
// warning box) and returned; a cancel does nothing.
std::optional<QString> synoptique(QWidget* parent, const Rack& rack, bool pdf, SynoptiqueFormat format,
                                  const std::optional<ProjectInfo>& info,
                                  const std::function<void(const QString&)>& alert = {});
} // namespace Export

} // namespace zr
