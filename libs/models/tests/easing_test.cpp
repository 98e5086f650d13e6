#include <gtest/gtest.h>

#include <cmath>

#include "morvane/models/param.hpp"

namespace morvane::models {
namespace {

TEST(Easing, BezierEndsAndOvershoot) {
    const Easing standard = Easing::bezier(0.42f, 0.0f, 0.58f, 1.0f);
    EXPECT_NEAR(standard.apply(0.5f), 0.5f, 1e-5f);
    EXPECT_EQ(standard.apply(0.0f), 0.0f);
    EXPECT_EQ(standard.apply(1.0f), 1.0f);
    EXPECT_EQ(standard.apply(-2.0f), 0.0f);
    EXPECT_EQ(standard.apply(3.0f), 1.0f);
    const Easing dip = Easing::bezier(0.3f, -0.5f, 0.7f, 1.0f);
    EXPECT_LT(dip.apply(0.1f), 0.0f);
    // Curves whose x barely moves push Newton off and fall back on bisection.
    const Easing steep = Easing::bezier(0.0f, 1.0f, 1.0f, 0.0f);
    const float s = Easing::solve_bezier_x(0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(s, 0.5f, 1e-4f);
    EXPECT_NEAR(steep.apply(0.5f), 0.5f, 1e-4f);
    const float late = Easing::solve_bezier_x(0.999f, 1.0f, 1.0f);
    EXPECT_GE(late, 0.0f);
    EXPECT_LE(late, 1.0f);
}

TEST(Easing, Integrals) {
    const struct {
        Easing easing;
        float u;
        float expected;
    } cases[] = {
        {Easing::linear(), 1, 0.5f},
        {Easing::ease_in(), 1, 1.0f / 3},
        {Easing::ease_out(), 1, 2.0f / 3},
        {Easing::ease_in_out(), 1, 0.5f},
        {Easing::linear(), 0.5f, 0.125f},
        {Easing::linear(), 7, 0.5f},
        {Easing::linear(), -1, 0.0f},
        {Easing::bezier(1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3), 1, 0.5f},
        {Easing::bezier(0.42f, 0, 0.58f, 1), 0, 0.0f},
        {Easing::bezier(1.0f / 3, 0, 2.0f / 3, 1.0f / 3), 1, 1.0f / 3},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.easing.integral(c.u), c.expected, 1e-4f) << c.u;
    }
}

TEST(Easing, Subsegment) {
    const Easing ease_in = Easing::ease_in();
    EXPECT_EQ(ease_in.subsegment(0, 1).value(), ease_in);
    EXPECT_EQ(Easing::linear().subsegment(0.2f, 0.7f).value(), Easing::linear());

    const Easing half = ease_in.subsegment(0, 0.5f).value();
    ASSERT_EQ(half.kind, Easing::Kind::Bezier);
    const float expected[] = {1.0f / 3, 0.0f, 2.0f / 3, 1.0f / 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(half.points[i], expected[i], 1e-5f);
    }
    // The piece of t × t on [0.5, 1] rescaled is ((0.5 + 0.5x)^2 − 0.25) / 0.75.
    const Easing upper = ease_in.subsegment(0.5f, 1.0f).value();
    for (const float x : {0.25f, 0.5f, 0.75f}) {
        const float original = ((0.5f + 0.5f * x) * (0.5f + 0.5f * x) - 0.25f) / 0.75f;
        EXPECT_NEAR(upper.apply(x), original, 1e-3f);
    }
    const char* const order = "invalid parameter: easing subsegment must satisfy 0 <= from < to <= 1";
    const std::pair<float, float> refused[] = {{0.5f, 0.5f}, {1.0f, 1.0f},          {-0.1f, 0.5f},
                                               {0.2f, 1.1f}, {std::nanf(""), 1.0f}, {0.7f, 0.3f}};
    for (const auto& [from, to] : refused) {
        const auto result = ease_in.subsegment(from, to);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), order);
    }
}

// Pieces that a bezier cannot describe: no width in time, or a rise that returns to its start
// level; a piece whose ends and middle sit on one level is a straight line.
TEST(Easing, SubsegmentDegeneratePieces) {
    const Easing cubic = Easing::bezier(1.0f / 3, 0.0f, 2.0f / 3, 0.0f);          // y = s^3
    const Easing dip_and_back = Easing::bezier(1.0f / 3, 0.0f, 2.0f / 3, -1.0f);  // y = 4s^3 - 3s^2, 0 at 0.75
    const struct {
        Easing easing;
        float from;
        float to;
        const char* failure;  // null: the piece is Linear
    } cases[] = {
        {Easing::ease_in(), 0.5f, std::nextafter(0.5f, 1.0f), "invalid parameter: easing subsegment has no time span"},
        {dip_and_back, 0.0f, 0.75f, "invalid parameter: easing subsegment with equal endpoints is not representable"},
        {cubic, 0.0f, 0.004f, nullptr},
    };
    for (const auto& c : cases) {
        const auto result = c.easing.subsegment(c.from, c.to);
        if (c.failure == nullptr) {
            ASSERT_TRUE(result) << result.error().message();
            EXPECT_EQ(*result, Easing::linear());
        } else {
            ASSERT_FALSE(result) << c.failure;
            EXPECT_EQ(result.error().message(), c.failure);
        }
    }
}

}  // namespace
}  // namespace morvane::models
