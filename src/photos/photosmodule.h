#pragma once

// The photo tools' shared module (libzelvar-photos.so): OpenCV's GrabCut and libzip, loaded at the
// first cut-out or zip rather than with the program. Its table is all the program sees of it.

#include "photos/zipfiles.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

namespace zr {

struct PhotosModule {
    // The subject of `image` into `subject` (see GrabCutCutout::cut); false when there is none.
    bool (*grabCut)(const QImage& image, QImage* subject);
    // See ZipFiles::folderArchive; false where it gives nothing.
    bool (*folderArchive)(const QString& folder, QByteArray* bytes);
    // See ZipFiles::Reader: an open archive and its listing, or null; a read answers a ZipFiles::Read.
    void* (*openZip)(const QString& archive, QList<ZipFiles::Listed>* entries);
    int (*readZip)(void* archive, qsizetype index, qint64 maxBytes, QByteArray* bytes);
    void (*closeZip)(void* archive);

    // The loaded module's table, or null when it cannot be loaded.
    static const PhotosModule* get();
};

} // namespace zr
