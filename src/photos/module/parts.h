#pragma once

// The functions of the photo tools' module, behind its table.

#include "photos/zipfiles.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

namespace zr::PhotosModuleParts {

bool grabCut(const QImage& image, QImage* subject);
bool flatArchive(const QString& folder, QByteArray* bytes);
bool readEntries(const QString& archive, const std::function<bool(const QString& name)>& accept,
                 const ZipFiles::Limits& limits, QList<ZipFiles::Entry>* entries);

} // namespace zr::PhotosModuleParts
