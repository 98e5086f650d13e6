#include "morvane/decoder/rational_time.hpp"

#include <limits>

namespace morvane::decoder {

std::int64_t to_hundred_nanos(RationalTime time) noexcept {
    if (!time.rate.is_valid()) {
        return 0;
    }
    const models::Int128 scaled = models::Int128{time.value} * time.rate.den * 10'000'000;
    const models::Int128 result = scaled / time.rate.num;  // truncates toward zero
    if (result > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (result < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(result);
}

int compare(RationalTime a, RationalTime b) noexcept {
    const models::Int128 left = models::Int128{a.value} * a.rate.den * b.rate.num;
    const models::Int128 right = models::Int128{b.value} * b.rate.den * a.rate.num;
    return left < right ? -1 : (left > right ? 1 : 0);
}

}  // namespace morvane::decoder
