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
bool folderArchive(const QString& folder, QByteArray* bytes);
void* openZip(const QString& archive, QList<ZipFiles::Listed>* entries);
int readZip(void* archive, qsizetype index, qint64 maxBytes, QByteArray* bytes);
void closeZip(void* archive);

} // namespace zr::PhotosModuleParts
