#include "morvane/models/time.hpp"

namespace morvane::models {

std::expected<RationalTime, TimeError> TimeRange::end() const {
    if (duration.rate != start.rate) {
        return std::unexpected(TimeError::rate_mismatch(duration.rate, start.rate));
    }
    const auto sum = checked_tick_add(start.value, duration.value);
    if (!sum) {
        return std::unexpected(sum.error());
    }
    return RationalTime{*sum, start.rate};
}

bool TimeRange::overlaps(const TimeRange& other) const noexcept {
    if (is_empty() || other.is_empty()) {
        return false;
    }
    return start.value < other.end_tick() && other.start.value < end_tick();
}

}  // namespace morvane::models
