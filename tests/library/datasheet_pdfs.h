#pragma once

// Small datasheet PDFs made by the tests themselves with QPdfWriter: pages of text, pages holding
// only a picture of text (a scan), and pages with product pictures stored losslessly.

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <functional>

namespace zr::testpdf {

// One page of a made PDF: its text lines, a picture drawn big as a scan, product pictures.
struct Page {
    QStringList lines;
    QImage scan;
    QList<QImage> pictures;
    bool landscape = false;
};

inline QByteArray make(const QList<Page>& pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageOrientation(!pages.isEmpty() && pages[0].landscape ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        if (i > 0) {
            writer.setPageOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            writer.newPage();
        }
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        painter.setFont(font);
        int y = 40;
        for (const QString& line : page.lines) {
            painter.drawText(40, y, line);
            y += 13;
        }
        if (!page.scan.isNull()) painter.drawImage(QRectF(20, 20, 555, 555.0 * page.scan.height() / page.scan.width()), page.scan);
        for (const QImage& picture : page.pictures) {
            painter.drawImage(QRectF(40, y + 10, 300, 300.0 * picture.height() / picture.width()), picture);
            y += 20 + 300 * picture.height() / picture.width();
        }
    }
    painter.end();
    return buffer.data();
}

// Text drawn on a white picture, big enough for recognition.
inline QImage scanOf(const QStringList& lines) {
    QImage image(1600, 60 + 70 * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    p.setFont(font);
    p.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(40, 80 + 70 * int(i), lines[i]);
    return image;
}

// A landscape product picture: a coloured shape on a white margin, different for each seed.
inline QImage productPicture(int seed, int width = 600, int height = 300) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((seed * 67) % 360, 200, 150));
    p.drawRect(width / 10, height / 5, width * 6 / 10, height * 3 / 5);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(width / 10 + (seed * 37) % (width / 2), height / 2), height / 8, height / 8);
    return image;
}

inline bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

// A typical datasheet page of text: measures, power and a connector list.
inline QStringList specPage(const QString& brand, const QString& model) {
    QStringList l{brand + QStringLiteral(" ") + model + QStringLiteral(" – Datasheet"),
                  QStringLiteral("A broadcast converter for live events with every connector you need."),
                  QStringLiteral("Dimensions (W x H x D): 483 x 88 x 350 mm"),
                  QStringLiteral("Net weight 4.2 kg"),
                  QStringLiteral("Power consumption: 45 W"),
                  QStringLiteral("Inputs"),
                  QStringLiteral("4 x 12G-SDI"),
                  QStringLiteral("Outputs"),
                  QStringLiteral("2 x HDMI 2.0"),
                  QStringLiteral("Control"),
                  QStringLiteral("1 x Ethernet control port")};
    for (int i = 0; i < 6; ++i)
        l << QStringLiteral("The unit is built for touring and fits any standard rack with its ears fitted.");
    return l;
}

} // namespace zr::testpdf
