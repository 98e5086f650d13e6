// Spans of the timeline model: a start plus a duration, both exact times (core's RationalTime).
#pragma once

#include "morvane/core/int128.hpp"
#include "morvane/core/rational_time.hpp"

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace morvane::models {

// The exact time types live in core; the model names them as its own.
using core::checked_tick_add;
using core::checked_tick_sub;
using core::Int128;
using core::Rational;
using core::RationalTime;
using core::TimeError;
using core::to_string;

// A half-open span: start ≤ t < start + duration. A duration below one tick is empty.
struct TimeRange {
    RationalTime start;
    RationalTime duration;

    // The end at the start's rate. The duration must carry the start's rate (else a mismatch
    // with the duration's rate as expected and the start's as received); the sum is checked.
    std::expected<RationalTime, TimeError> end() const;

    // The end tick for comparisons, computed without checks but without overflow: the sum is
    // formed in 128 bits, so callers compare exact values even near the 64-bit limits.
    Int128 end_tick() const noexcept { return static_cast<Int128>(start.value) + static_cast<Int128>(duration.value); }

    bool is_empty() const noexcept { return duration.value < 1; }

    bool contains(std::int64_t tick) const noexcept {
        return start.value <= tick && static_cast<Int128>(tick) < end_tick();
    }

    // An empty span overlaps nothing; touching spans do not overlap.
    bool overlaps(const TimeRange& other) const noexcept;

    bool operator==(const TimeRange&) const = default;
};

}  // namespace morvane::models
