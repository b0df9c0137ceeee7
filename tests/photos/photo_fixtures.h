/*
 * Builds products and plain pictures in memory, writes and digests files, and sets up a photo
 * store on a temporary folder that disappears with the fixture.
 */
#pragma once

// Models, pictures and a bank on temporary folders, shared by the photo tests.

#include "model/model.h"
#include "photos/photostore.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

namespace zr::test {

inline DeviceSpec product(const QString& brand, const QString& model) {
    DeviceSpec s;
    // The id joins both names with a bar, so brand "A" and model "B" give "A|B".
    s.id = brand + QLatin1Char('|') + model;
    s.brand = brand;
    s.model = model;
    return s;
}

inline QImage plainPicture(int width, int height, QColor colour = QColor(30, 120, 200)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

inline QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    // Missing parent folders are made first, since opening a file for writing does not create
    // them. A failed open is silent.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Every file under a folder, relative to it, with a digest of its bytes.
inline QMap<QString, QByteArray> folderDigest(const QString& root) {
    QMap<QString, QByteArray> out;
    // Hidden and system files are included so that stray ones show up too; empty folders leave no
    // trace.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray digest;
        // A file that cannot be opened keeps its entry with an empty digest, so it still counts as
        // present.
        if (f.open(QIODevice::ReadOnly)) digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
        out.insert(QDir(root).relativeFilePath(path), digest);
    }
    return out;
}

// A bank in "<tmp>/ZelvarRack/Photos" with no shipped photos of its own.
struct TempBank {
    // The order of the members matters: the paths and the store are initialised from this folder,
    // and it is destroyed last, after the store.
    QTemporaryDir root;
    QString support = QDir(root.path()).filePath(QStringLiteral("ZelvarRack"));
    QString folder = QDir(support).filePath(QStringLiteral("Photos"));
    QString bundle = QDir(root.path()).filePath(QStringLiteral("NoBundle"));
    PhotoStore store{folder, bundle};

    QString photo(const QString& name) const { return QDir(folder).filePath(name); }
    QString elsewhere(const QString& name) const { return QDir(root.path()).filePath(name); }
};

} // namespace zr::test
