#pragma once

// Reading a picture file from outside: any format Qt reads, and HEIC through libheif. Qt's
// allocation limit stays on, so a picture too large to hold is refused rather than read.

#include <QImage>
#include <QString>

namespace zr::PictureFile {

// Whether the name's extension (any case) is one of a picture format the program reads.
bool hasImageExtension(const QString& fileName);

// The name filter of a file chooser that opens pictures: "Images (*.png *.jpg …)".
QString openFilter();

// The picture of a plain file, or a null image when it is missing, not a plain file, empty,
// damaged, too large or not a picture at all.
QImage read(const QString& path);

} // namespace zr::PictureFile
