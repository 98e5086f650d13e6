#include "morvane/decoder/rational_time.hpp"

#include <limits>

namespace morvane::decoder {

std::int64_t to_hundred_nanos(RationalTime time) noexcept {
    if (!time.rate.is_valid()) {
        return 0;
    }
    const core::Int128 scaled = core::Int128{time.value} * time.rate.den * 10'000'000;
    const core::Int128 result = scaled / time.rate.num;  // truncates toward zero
    if (result > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (result < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(result);
}

int compare(RationalTime a, RationalTime b) noexcept {
    const core::Int128 left = core::Int128{a.value} * a.rate.den * b.rate.num;
    const core::Int128 right = core::Int128{b.value} * b.rate.den * a.rate.num;
    return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace morvane::decoder
