#pragma once

#include <QtGlobal>
#include <cmath>
#include <optional>

namespace zr {

// The one door from reals to integers. NaN, infinities and values outside the range of exactly
// representable integers never reach a cast.
constexpr double kMaxExactInteger = 9007199254740992.0; // 2^53

// The value as an integer when it is finite, integral and exactly representable.
inline std::optional<qint64> exactInteger(double v) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxExactInteger || std::trunc(v) != v) return std::nullopt;
    return static_cast<qint64>(v);
}

// The value truncated towards zero; NaN gives 0 and out-of-range values saturate.
inline qint64 truncatedInteger(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kMaxExactInteger) return static_cast<qint64>(kMaxExactInteger);
    if (v <= -kMaxExactInteger) return -static_cast<qint64>(kMaxExactInteger);
    return static_cast<qint64>(std::trunc(v));
}

// The value rounded to the nearest integer, halves away from zero; NaN gives 0, saturating.
inline qint64 roundedInteger(double v) {
    if (std::isnan(v)) return 0;
    return truncatedInteger(std::round(v));
}

// The value rounded up; NaN gives 0, saturating.
inline qint64 ceiledInteger(double v) {
    if (std::isnan(v)) return 0;
    return truncatedInteger(std::ceil(v));
}

} // namespace zr
