// The decoders' view of exact time: core's rational times, with the decoders' own unit of
// 100 ns (rate 10,000,000/1) and the conversions they make in 128-bit arithmetic.
#pragma once

#include "morvane/core/rational_time.hpp"

#include <cstdint>

namespace morvane::decoder {

using core::Rational;
using core::RationalTime;

inline constexpr Rational kHundredNanos{10'000'000, 1};

// value x den x 10,000,000 / num, truncated toward zero; 0 when a part of the rate is below 1.
// Values beyond 64 bits saturate.
std::int64_t to_hundred_nanos(RationalTime time) noexcept;

// Exact comparison by cross-multiplying (-1, 0 or 1); meaningful for usable rates.
int compare(RationalTime a, RationalTime b) noexcept;

}  // namespace morvane::decoder
