#include "morvane/models/time.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "morvane/models/error.hpp"

namespace morvane::models {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(TimeRange, EndChecksRateAndOverflow) {
    const TimeRange ok{{10, {24, 1}}, {5, {24, 1}}};
    EXPECT_EQ(ok.end().value(), (RationalTime{15, {24, 1}}));

    const TimeRange mixed{{0, {24, 1}}, {5, {25, 1}}};
    EXPECT_EQ(ModelError(mixed.end().error()).message(),
              "rate mismatch: expected Rational { num: 25, den: 1 }, got Rational { num: 24, den: 1 }");
    EXPECT_EQ(mixed.end().error().message(), ModelError(mixed.end().error()).message());

    const TimeRange huge{{kMax, {24, 1}}, {1, {24, 1}}};
    EXPECT_EQ(huge.end().error(), TimeError::overflow());
    EXPECT_EQ(huge.end().error().message(), "time arithmetic overflow");
}

struct OverlapCase {
    std::int64_t a_start, a_len, b_start, b_len;
    bool overlap;
};

TEST(TimeRange, HalfOpenOverlapAndEmptySpans) {
    const Rational r{24, 1};
    const OverlapCase cases[] = {
        {0, 10, 10, 10, false},
        {0, 10, 9, 11, true},
        {5, 0, 0, 10, false},
        {0, 10, 5, 0, false},
        {5, -3, 0, 10, false},
        {0, 10, 2, 3, true},
        {kMax - 1, 5, kMax - 2, 2, true},
        {kMax, kMax, 0, kMax, false},
        {kMin, kMax, -2, 2, true},
        {kMin, kMax, -1, 2, false},
    };
    for (const auto& c : cases) {
        const TimeRange a{{c.a_start, r}, {c.a_len, r}};
        const TimeRange b{{c.b_start, r}, {c.b_len, r}};
        EXPECT_EQ(a.overlaps(b), c.overlap) << c.a_start << "+" << c.a_len << " vs " << c.b_start << "+" << c.b_len;
        EXPECT_EQ(b.overlaps(a), c.overlap);
    }
    const TimeRange span{{10, r}, {5, r}};
    EXPECT_TRUE(span.contains(10));
    EXPECT_TRUE(span.contains(14));
    EXPECT_FALSE(span.contains(15));
    EXPECT_FALSE(span.contains(9));
    EXPECT_TRUE((TimeRange{{kMax - 1, r}, {5, r}}.contains(kMax)));
}

}  // namespace
}  // namespace morvane::models
