#pragma once

// The product pictures among a datasheet PDF's image objects, read through the PDF module
// (library/pdfmodule.h). Qt and the standard library only in this header, so that it builds in any
// language mode.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace zr::Datasheet {

struct Budget;

// The widest and highest picture kept: each is scaled down to it as soon as it is decoded (the
// photo bank stores none wider).
constexpr int kPictureSide = 1600;

// The product pictures among the image objects of the first 20 pages, those of page 1 last, at
// most `limit`. While walking, no more pictures are held than can be returned. With a budget the
// walk ends at its deadline, and past the module's decoded bytes, and says so in the budget.
QList<QImage> images(const QString& path, int limit);
QList<QImage> images(const QString& path, int limit, Budget& budget);

// Steps of `images`, for tests.
std::optional<QByteArray> fingerprint(const QImage& image);
QImage trimmed(const QImage& image);
QImage masked(const QImage& image, const QImage& mask);
// Whether an image object of this declared size may be a product picture.
bool keepsDeclaredSize(qint64 width, qint64 height);

} // namespace zr::Datasheet
