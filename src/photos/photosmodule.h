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
    // See ZipFiles::flatArchive and ZipFiles::readEntries; false where they give nothing.
    bool (*flatArchive)(const QString& folder, QByteArray* bytes);
    bool (*readEntries)(const QString& archive, const std::function<bool(const QString& name)>& accept,
                        const ZipFiles::Limits& limits, QList<ZipFiles::Entry>* entries);

    // The loaded module's table, or null when it cannot be loaded.
    static const PhotosModule* get();
};

} // namespace zr
