// Exact time: a frame rate is a ratio of two integers and a time is a whole number of ticks at a
// rate. The timeline model, the decoders and the renderer all count in it; nothing stores seconds
// as floats.
#pragma once

#include "morvane/core/int128.hpp"

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

namespace morvane::core {

// An exact ratio, never normalised: equality is field by field, so 48/2 differs from 24/1.
struct Rational {
    std::int32_t num = 0;
    std::int32_t den = 1;

    // A rate is usable only with both fields at least 1; conversions treat anything else as
    // unusable instead of dividing by it.
    constexpr bool is_valid() const noexcept { return num >= 1 && den >= 1; }

    // Both fields divided by their greatest common divisor; unusable rates come back unchanged.
    Rational reduced() const noexcept;

    bool operator==(const Rational&) const = default;
};

// "Rational { num: 30, den: 1 }": the record form in which rates appear in messages.
std::string to_string(Rational rate);

// The failures of the time types themselves; the model reports them as its RateMismatch and
// TimeOverflow errors, with the same texts.
class TimeError {
public:
    struct RateMismatch {
        Rational expected;
        Rational received;
        bool operator==(const RateMismatch&) const = default;
    };
    struct Overflow {
        bool operator==(const Overflow&) const = default;
    };

    std::variant<RateMismatch, Overflow> detail;

    static TimeError rate_mismatch(Rational expected, Rational received) {
        return TimeError{RateMismatch{expected, received}};
    }
    static TimeError overflow() { return TimeError{Overflow{}}; }

    std::string message() const;

    bool operator==(const TimeError&) const = default;
};

// Checked 64-bit tick arithmetic: a result outside the signed 64-bit range is an overflow.
std::expected<std::int64_t, TimeError> checked_tick_add(std::int64_t a, std::int64_t b);
std::expected<std::int64_t, TimeError> checked_tick_sub(std::int64_t a, std::int64_t b);

// A point in time: a tick count at a rate. On the timeline the rate is the timeline's frame
// rate, so a tick is one frame; media times carry the media's own rate.
struct RationalTime {
    std::int64_t value = 0;
    Rational rate{};

    // Succeeds when the time's rate equals `reference` field by field; otherwise a rate
    // mismatch naming the reference as expected and the time's own rate as received.
    std::expected<void, TimeError> expect_rate(Rational reference) const;

    // Tick sums and differences at the same rate; a result outside the signed 64-bit range is an
    // overflow. The result keeps this time's rate; callers establish the rates agree first.
    std::expected<RationalTime, TimeError> checked_add(RationalTime delta) const;
    std::expected<RationalTime, TimeError> checked_sub(RationalTime delta) const;

    // The time at another rate, rounded to the nearest tick with halves away from zero. An
    // unusable rate on either side gives 0. A magnitude that does not fit 64 bits saturates at
    // the largest magnitude of the sign instead of wrapping.
    RationalTime rescale(Rational target) const noexcept;

    // value × den ÷ num seconds, for display only. An unusable rate gives 0.
    double seconds() const noexcept;

    bool operator==(const RationalTime&) const = default;
};

}  // namespace morvane::core
