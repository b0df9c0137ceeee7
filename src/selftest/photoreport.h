#pragma once

// The photo report (one CSV row per library model with its front and rear photos) and the contact
// sheets (24 models a sheet, front and rear side by side), for whoever keeps the photo bank.

#include "model/model.h"
#include "photos/photostore.h"

#include <QList>
#include <QSizeF>
#include <QString>

class QPainter;

namespace zr::SelfTest {

// The user's models, then the built-in catalogue; a model in both is listed twice.
QList<DeviceSpec> reportModels();

// The report's text: the header line, then one line per model, joined by line feeds, no final one.
QString photoReport(const QList<DeviceSpec>& models, const PhotoStore& store);
// What a writing mode gives back: the line to print, and whether every file reached the disk. What
// could not be written has been named with its French reason on the self-test's error sink.
struct Written {
    QString line;
    bool complete = true;
    friend bool operator==(const Written&, const Written&) = default;
};

// Writes the report to path (the old file stays whole when the write fails).
Written writePhotoReport(const QString& path, const QList<DeviceSpec>& models, const PhotoStore& store);

// Sorted by brand then model, comparing Unicode scalars after canonical composition, case counting;
// equal ones keep their order.
QList<DeviceSpec> sortedForSheets(QList<DeviceSpec> models);
// "planche-01" … "planche-99", "planche-100"
QString sheetName(int index);

// One sheet of at most 24 models: its size in points and its drawing.
QSizeF photoSheetSize(qsizetype models);
void paintPhotoSheet(QPainter& painter, const QList<DeviceSpec>& models, const PhotoStore& store);

// Writes every sheet into the folder through the self-test's screenshots, each one tried even when
// an earlier one failed.
Written writePhotoSheets(const QString& folder, const QList<DeviceSpec>& models, const PhotoStore& store);

} // namespace zr::SelfTest
