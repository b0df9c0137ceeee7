#pragma once

// The generated device faces kept as pictures, for drawing on screen and into images: a full rack
// has a hundred faces of a handful of models, and painting their vector artwork every time costs
// far more than copying it. Keyed by everything the artwork depends on and the pixel size.

#include "model/model.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <functional>

class QPainter;

namespace zr {

class FaceCache {
public:
    static FaceCache& shared();

    // The front artwork of `spec` painted at exactly `pixels` for a device of that pixel ratio.
    QImage front(const DeviceSpec& spec, const QSize& pixels, double pixelRatio);
    // The back, with its cabled ports filled.
    QImage rear(const DeviceSpec& spec, const QSet<QString>& cabled, const QSize& pixels, double pixelRatio);

    // One face a paint is about to ask for: the front of `spec`, or its back with `cabled` filled.
    struct Wanted {
        const DeviceSpec* spec = nullptr;
        bool rear = false;
        QSet<QString> cabled;
        QSize pixels;
        double pixelRatio = 1;
    };
    // Paints those of `wanted` not kept yet side by side on a few threads, and keeps them: the
    // front() and rear() calls that follow copy them. A face or two missing are left to those calls.
    void prepare(const QList<Wanted>& wanted);

    // Any other picture of the elevation, made once by `paint` over the rectangle it is given
    // and kept under `key`, which must name everything the picture depends on but its size.
    QImage picture(const QString& key, const QSize& pixels, double pixelRatio,
                   const std::function<void(QPainter&, const QRectF&)>& paint);

    // How many pictures were painted: for tests and benchmarks.
    int paintings() const { return m_paintings; }

private:
    void keep(const QString& key, const QImage& image);

    QHash<QString, QImage> m_faces;
    int m_paintings = 0;
};

} // namespace zr
