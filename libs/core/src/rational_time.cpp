#include "morvane/core/rational_time.hpp"

#include <limits>
#include <numeric>

namespace morvane::core {
namespace {

using U128 = UInt128;

constexpr std::int64_t kMaxTick = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTick = std::numeric_limits<std::int64_t>::min();

bool fits_tick(Int128 value) noexcept { return value >= kMinTick && value <= kMaxTick; }

}  // namespace

Rational Rational::reduced() const noexcept {
    if (!is_valid()) {
        return *this;
    }
    const std::int32_t divisor = std::gcd(num, den);
    return Rational{num / divisor, den / divisor};
}

std::string to_string(Rational rate) {
    return "Rational { num: " + std::to_string(rate.num) + ", den: " + std::to_string(rate.den) + " }";
}

std::string TimeError::message() const {
    if (const auto* mismatch = std::get_if<RateMismatch>(&detail)) {
        return "rate mismatch: expected " + to_string(mismatch->expected) + ", got " + to_string(mismatch->received);
    }
    return "time arithmetic overflow";
}

std::expected<void, TimeError> RationalTime::expect_rate(Rational reference) const {
    if (rate == reference) {
        return {};
    }
    return std::unexpected(TimeError::rate_mismatch(reference, rate));
}

std::expected<std::int64_t, TimeError> checked_tick_add(std::int64_t a, std::int64_t b) {
    const Int128 sum = static_cast<Int128>(a) + b;
    if (!fits_tick(sum)) {
        return std::unexpected(TimeError::overflow());
    }
    return static_cast<std::int64_t>(sum);
}

std::expected<std::int64_t, TimeError> checked_tick_sub(std::int64_t a, std::int64_t b) {
    const Int128 difference = static_cast<Int128>(a) - b;
    if (!fits_tick(difference)) {
        return std::unexpected(TimeError::overflow());
    }
    return static_cast<std::int64_t>(difference);
}

std::expected<RationalTime, TimeError> RationalTime::checked_add(RationalTime delta) const {
    const auto sum = checked_tick_add(value, delta.value);
    if (!sum) {
        return std::unexpected(sum.error());
    }
    return RationalTime{*sum, rate};
}

std::expected<RationalTime, TimeError> RationalTime::checked_sub(RationalTime delta) const {
    const auto difference = checked_tick_sub(value, delta.value);
    if (!difference) {
        return std::unexpected(difference.error());
    }
    return RationalTime{*difference, rate};
}

RationalTime RationalTime::rescale(Rational target) const noexcept {
    if (!rate.is_valid() || !target.is_valid()) {
        return RationalTime{0, target};
    }
    if (rate == target) {
        return RationalTime{value, target};
    }
    // |v| fits 64 bits unsigned even for the smallest value; b × c < 2^62, so the product of the
    // three stays below 2^126 and the divisor a × d below 2^62.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const U128 product =
        static_cast<U128>(magnitude) * static_cast<std::uint64_t>(rate.den) * static_cast<std::uint64_t>(target.num);
    const U128 divisor =
        static_cast<U128>(static_cast<std::uint64_t>(rate.num)) * static_cast<std::uint64_t>(target.den);
    const U128 quotient = (product + divisor / 2) / divisor;
    // A magnitude beyond the 64-bit range saturates rather than wrapping into a wrong sign.
    const U128 limit = value < 0 ? static_cast<U128>(kMaxTick) + 1 : static_cast<U128>(kMaxTick);
    const U128 clamped = quotient > limit ? limit : quotient;
    const std::int64_t result = value < 0 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(clamped))
                                          : static_cast<std::int64_t>(clamped);
    return RationalTime{result, target};
}

double RationalTime::seconds() const noexcept {
    if (!rate.is_valid()) {
        return 0.0;
    }
    return static_cast<double>(value) * rate.den / rate.num;
}

}  // namespace morvane::core
