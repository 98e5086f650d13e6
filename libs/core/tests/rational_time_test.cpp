#include "morvane/core/rational_time.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace morvane::core {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct RescaleCase {
    std::int64_t value;
    Rational from;
    Rational to;
    std::int64_t expected;
};

TEST(RationalTime, RescaleRoundsHalvesAwayFromZero) {
    const RescaleCase cases[] = {
        {3, {48, 1}, {24, 1}, 2},     {-1, {48, 1}, {24, 1}, -1},
        {-3, {48, 1}, {24, 1}, -2},   {1001, {30000, 1001}, {30, 1}, 1002},
        {100, {25, 1}, {24, 1}, 96},  {7, {24, 1}, {24, 1}, 7},
        {48, {48, 2}, {24, 1}, 48},  // equal ratios, different fields: still converted exactly
        {5, {0, 1}, {0, 1}, 0},      // unusable rates give 0 even when equal
        {5, {24, 0}, {24, 1}, 0},     {5, {24, 1}, {-24, 1}, 0},
        {kMin, {1, 1}, {1, 1}, kMin}, {kMax, {1, 1}, {2, 1}, kMax},  // does not fit: saturates instead of wrapping
        {kMin, {1, 1}, {2, 1}, kMin}, {kMin, {2, 1}, {1, 1}, kMin / 2},
    };
    for (const auto& c : cases) {
        const RationalTime rescaled = RationalTime{c.value, c.from}.rescale(c.to);
        EXPECT_EQ(rescaled.value, c.expected) << c.value << " @ " << to_string(c.from) << " -> " << to_string(c.to);
        EXPECT_EQ(rescaled.rate, c.to);
    }
}

TEST(RationalTime, ExpectRateComparesFieldByField) {
    EXPECT_TRUE((RationalTime{1, {24, 1}}.expect_rate({24, 1}).has_value()));
    const auto mismatch = RationalTime{1, {48, 2}}.expect_rate({24, 1});
    ASSERT_FALSE(mismatch);
    EXPECT_EQ(mismatch.error().message(),
              "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 48, den: 2 }");
}

TEST(RationalTime, CheckedSumsRefuseOverflow) {
    const Rational r{24, 1};
    const auto at = [&](std::int64_t v) { return RationalTime{v, r}; };
    EXPECT_EQ(at(kMax - 1).checked_add(at(1)).value(), at(kMax));
    EXPECT_EQ(at(kMax).checked_add(at(1)).error().message(), "time arithmetic overflow");
    EXPECT_EQ(at(kMin).checked_sub(at(1)).error().message(), "time arithmetic overflow");
    EXPECT_EQ(at(0).checked_sub(at(kMin)).error(), TimeError::overflow());
    EXPECT_EQ(at(-5).checked_sub(at(kMax)).error(), TimeError::overflow());
    EXPECT_EQ(at(-1).checked_sub(at(kMax)).value().value, kMin);
}

TEST(Rational, ReducedAndValidity) {
    EXPECT_EQ((Rational{24000, 1000}.reduced()), (Rational{24, 1}));
    EXPECT_EQ((Rational{30000, 1001}.reduced()), (Rational{30000, 1001}));
    EXPECT_EQ((Rational{0, 5}.reduced()), (Rational{0, 5}));
    EXPECT_EQ((Rational{-4, 2}.reduced()), (Rational{-4, 2}));
    EXPECT_FALSE((Rational{24, 0}.is_valid()));
    EXPECT_NE((Rational{48, 2}), (Rational{24, 1}));
}

TEST(RationalTime, SecondsForDisplay) {
    EXPECT_DOUBLE_EQ((RationalTime{48, {24, 1}}.seconds()), 2.0);
    EXPECT_DOUBLE_EQ((RationalTime{1001, {30000, 1001}}.seconds()), 1001.0 * 1001.0 / 30000.0);
    EXPECT_DOUBLE_EQ((RationalTime{10, {0, 1}}.seconds()), 0.0);
}

}  // namespace
}  // namespace morvane::core
