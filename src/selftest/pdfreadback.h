#pragma once

// Reading an exported PDF back, as a reader of the file would: its pages' texts and sizes.

#include <QByteArray>
#include <QString>
#include <optional>

namespace zr::SelfTest {

// The texts of every page, in page order, joined with nothing between them; nothing when the data
// is no PDF that opens. Pages are shaped with the font's ligatures ("vériﬁer" with one "ﬁ" glyph):
// the text is read back in compatibility form, as a reader's search sees it.
std::optional<QString> pdfText(const QByteArray& data);

// The first page's width in points, or nothing when the data is no PDF with a page.
std::optional<double> firstPageWidth(const QByteArray& data);

} // namespace zr::SelfTest
