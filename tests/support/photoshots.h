#pragma once

// Photos of a device as a camera and a product shoot make them, for the tests and benchmarks of
// what the photo bank writes.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

namespace zr::test {

// A product shot with a gradient and some grain, so that its PNG is not trivially small.
inline QImage productShot(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QLinearGradient face(0, 0, width, height);
    face.setColorAt(0, QColor(40, 40, 48));
    face.setColorAt(1, QColor(110, 115, 125));
    p.fillRect(width / 10, height / 5, width * 8 / 10, height * 3 / 5, face);
    p.end();
    QRandomGenerator grain(7);
    for (int y = 0; y < height; y += 3) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; x += 5) {
            const int d = int(grain.bounded(12)) - 6;
            const QColor c = QColor::fromRgb(row[x]);
            row[x] = qRgb(std::clamp(c.red() + d, 0, 255), std::clamp(c.green() + d, 0, 255),
                          std::clamp(c.blue() + d, 0, 255));
        }
    }
    return image;
}

// A camera's shot of a device: a lit background, the device's dark face with round controls and
// sharp edges, and the sensor's grain on every pixel, so that its JPEG is about as large as a
// camera's (some 800 KB at 1600 × 900) and its PNG as hard to compress.
inline QImage cameraShot(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient light(0, 0, width, height);
    light.setColorAt(0, QColor(52, 60, 78));
    light.setColorAt(1, QColor(196, 182, 160));
    p.fillRect(image.rect(), light);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 34, 38));
    p.drawRoundedRect(QRectF(width * 0.12, height * 0.28, width * 0.76, height * 0.44), 14, 14);
    p.setBrush(QColor(96, 142, 204));
    for (int i = 0; i < 14; ++i) p.drawEllipse(QRectF(width * (0.16 + i * 0.05), height * 0.44, width * 0.03, width * 0.03));
    p.setBrush(QColor(220, 70, 60));
    p.drawRect(QRectF(width * 0.78, height * 0.36, width * 0.05, height * 0.06));
    p.end();
    QRandomGenerator grain(seed);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 r = grain.generate();
            const int luma = int(r % 29) - 14;
            const auto channel = [&](int v, int shift) {
                return std::clamp(v + luma + int((r >> shift) % 9) - 4, 0, 255);
            };
            row[x] = qRgb(channel(qRed(row[x]), 8), channel(qGreen(row[x]), 16), channel(qBlue(row[x]), 24));
        }
    }
    return image;
}

} // namespace zr::test
