#include "photos/picturefile.h"

#include "photos/heic.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace zr::PictureFile {

namespace {

const QSet<QString>& imageExtensions() {
    static const QSet<QString> extensions = [] {
        QSet<QString> out;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            out.insert(QString::fromLatin1(format).toLower());
        // Formats Qt names differently from their usual extensions, and the ones read by libheif.
        for (const char* extra : {"jpg", "jpeg", "tif", "tiff", "heic", "heif"})
            out.insert(QString::fromLatin1(extra));
        // Not photographs: vector drawings and icon bundles are left to other tools.
        for (const char* other : {"svg", "svgz", "icns", "ico", "cur"})
            out.remove(QString::fromLatin1(other));
        return out;
    }();
    return extensions;
}

bool isHeif(const QString& suffix) {
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
}

} // namespace

bool hasImageExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    return imageExtensions().contains(fileName.mid(dot + 1).toLower());
}

QString openFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    patterns += {QStringLiteral("*.heic"), QStringLiteral("*.heif")};
    patterns.removeDuplicates();
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QImage read(const QString& path) {
    const QFileInfo info(path);
    // A pipe or a device would be waited on for ever.
    if (!info.isFile() || info.size() == 0) return QImage();
    if (isHeif(info.suffix().toLower())) {
        const QImage heif = Heic::read(path);
        if (!heif.isNull()) return heif;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && !isHeif(info.suffix().toLower())) image = Heic::read(path); // a mislabelled HEIC
    return image;
}

} // namespace zr::PictureFile
