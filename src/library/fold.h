#pragma once

// The one text fold of every search of the program: accents and case do not count.

#include <QString>

namespace zr {

// Compatibility decomposition (NFKD), combining marks dropped, then case folding:
// "Référence" and "REFERENCE" both become "reference", "ﬁ" becomes "fi".
QString foldForSearch(const QString& text);

} // namespace zr
