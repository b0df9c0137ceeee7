#pragma once

// The functions of the PDF module's table, by the source that holds them (pages.cpp: poppler and
// Tesseract; images.cpp: qpdf and OpenJPEG). Only entry.cpp gathers them.

#include "library/pdfmodule.h"

namespace zr::Datasheet::PdfModule::Parts {

Document* openFile(const QString& path, OpenFailure* failure);
Document* openData(const QByteArray& data);
void close(Document* document);
int pageCount(Document* document);
bool pageText(Document* document, int index, QString* text);
bool pageSize(Document* document, int index, QSizeF* size);
QImage render(Document* document, int index, double dpi, const QDeadlineTimer& deadline);
QString recognise(const QImage& picture, const QDeadlineTimer& deadline);
void images(const QString& path, int pages, ImageVisitor& visitor);
bool pageCost(Document* document, int index, PageCost* cost);

// The file as qpdf opens it, for the pages' costs (images.cpp).
struct QpdfFile;
QpdfFile* openQpdf(const QString& path);
void closeQpdf(QpdfFile* file);
bool qpdfPageCost(QpdfFile* file, int index, PageCost* cost);

} // namespace zr::Datasheet::PdfModule::Parts
