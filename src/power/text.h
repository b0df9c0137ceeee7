#pragma once

// How the power module writes numbers into its French texts. Not part of the module's public face.

#include "model/numbers.h"

#include <QString>

namespace zr::power {

// A figure as plain digits, its fraction cut off (no grouping, no decimals).
inline QString wholeText(double value) {
    return QString::number(truncatedInteger(value));
}

} // namespace zr::power
