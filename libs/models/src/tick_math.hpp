// Saturating conversions for tick arithmetic done in wider types: results that do not fit the
// signed 64-bit range stop at its limits instead of wrapping or invoking undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "morvane/models/time.hpp"

namespace morvane::models {

inline std::int64_t saturate_tick(Int128 value) noexcept {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    if (value > kMax) return kMax;
    if (value < kMin) return kMin;
    return static_cast<std::int64_t>(value);
}

// Rounds half away from zero; NaN gives 0, magnitudes beyond the range give its limits.
inline std::int64_t round_to_tick(double value) noexcept {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

}  // namespace morvane::models
