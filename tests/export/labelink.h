#pragma once

// Finding the name labels of a rack picture by their colours: each device given a plain grey
// photo (so that the dark pill of its label shows against it) and a magenta label, found nowhere
// else on a rack.

#include "elevation/metrics.h"
#include "model/model.h"
#include "photos/photostore.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <functional>
#include <vector>

namespace zr::testlabels {

// Gives every model of the rack plain grey photos of its face's proportions (so that they are
// stretched over it), front and rear, in the process-wide photo bank; removes them when it goes.
struct GreyFaces {
    QList<DeviceSpec> specs;
    explicit GreyFaces(Rack& rack) {
        const RackMetrics metrics;
        for (Device& d : rack.devices) {
            d.labelHex = 0xFF00FF;
            const QRectF r = metrics.deviceRect(rack, d, false);
            QImage photo(QSize(int(r.width() * 2), int(std::max(r.height() - 2, 1.0) * 2)), QImage::Format_RGB32);
            photo.fill(QColor(128, 128, 128));
            for (const PhotoStore::Side side : {PhotoStore::Side::front, PhotoStore::Side::rear})
                PhotoStore::shared().set(photo, d.spec, side);
            specs.append(d.spec);
        }
    }
    ~GreyFaces() {
        for (const DeviceSpec& spec : specs)
            for (const PhotoStore::Side side : {PhotoStore::Side::front, PhotoStore::Side::rear})
                PhotoStore::shared().remove(spec, side);
    }
    GreyFaces(const GreyFaces&) = delete;
    GreyFaces& operator=(const GreyFaces&) = delete;
};

// A label's ink: pure magenta, antialiased over its pill.
inline bool magenta(QRgb c) { return qRed(c) > 120 && qBlue(c) > 120 && qGreen(c) < 60; }
// A label's pill: black at 72 % over a grey face (128 or lighter), against the face itself.
inline bool pill(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) <= 90 && !magenta(c); }

// The boxes of the groups of pixels that `ink` accepts, pixels less than `gapX` apart across and
// `gapY` apart down counting as one group (the letters and words of one label).
inline std::vector<QRect> inkGroups(const QImage& image, const std::function<bool(QRgb)>& ink, int gapX, int gapY) {
    const int w = image.width(), h = image.height();
    std::vector<int> group(size_t(w) * size_t(h), -1);
    std::vector<QRect> boxes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (group[size_t(y) * w + x] >= 0 || !ink(image.pixel(x, y))) continue;
            const int id = int(boxes.size());
            QRect box(x, y, 1, 1);
            std::vector<QPoint> todo{QPoint(x, y)};
            group[size_t(y) * w + x] = id;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (int yy = std::max(0, p.y() - gapY); yy <= std::min(h - 1, p.y() + gapY); ++yy)
                    for (int xx = std::max(0, p.x() - gapX); xx <= std::min(w - 1, p.x() + gapX); ++xx) {
                        int& g = group[size_t(yy) * w + xx];
                        if (g < 0 && ink(image.pixel(xx, yy))) {
                            g = id;
                            todo.emplace_back(xx, yy);
                        }
                    }
            }
            boxes.push_back(box);
        }
    return boxes;
}

// How far the pill around a label's ink runs from it in one direction (dx, dy one of -1, 0, 1):
// lines of pixels across (or down) the ink's extent that are mostly pill, counted outwards until
// one is not, after a line or two of the text's antialiasing.
inline int pillRun(const QImage& image, const QRect& ink, int dx, int dy) {
    const auto pillLine = [&](int at) {
        int n = 0, all = 0;
        if (dx != 0) {
            if (at < 0 || at >= image.width()) return false;
            for (int y = ink.top(); y <= ink.bottom(); ++y, ++all) n += pill(image.pixel(at, y));
        } else {
            if (at < 0 || at >= image.height()) return false;
            for (int x = ink.left(); x <= ink.right(); ++x, ++all) n += pill(image.pixel(x, at));
        }
        return n * 2 > all;
    };
    int at = dx < 0 ? ink.left() - 1 : dx > 0 ? ink.right() + 1 : dy < 0 ? ink.top() - 1 : ink.bottom() + 1;
    const int step = dx + dy;
    for (int skip = 0; skip < 2 && !pillLine(at); ++skip) at += step;
    int n = 0;
    while (pillLine(at)) {
        at += step;
        ++n;
    }
    return n;
}

} // namespace zr::testlabels
