#pragma once

// The functions of the PDF module's table, by the source that holds them (pages.cpp: poppler and
// Tesseract; images.cpp: qpdf and OpenJPEG). Only entry.cpp gathers them.

#include "library/pdfmodule.h"

namespace zr::Datasheet::PdfModule::Parts {

Document* openFile(const QString& path);
Document* openData(const QByteArray& data);
void close(Document* document);
int pageCount(Document* document);
bool pageText(Document* document, int index, QString* text);
bool pageSize(Document* document, int index, QSizeF* size);
QImage render(Document* document, int index, double dpi);
QString recognise(const QImage& picture);
void images(const QString& path, int pages, const ImageVisitor& visitor);

} // namespace zr::Datasheet::PdfModule::Parts
