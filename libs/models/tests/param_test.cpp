#include "morvane/models/param.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvane::models {
namespace {

ScalarParam ramp(Easing first = Easing::linear()) {
    return ScalarParam::keyframed({{0, 0.0f, first}, {10, 1.0f, Easing::linear()}});
}

TEST(Param, EvaluatesSegmentsWithTheEarlierKeyframesEasing) {
    const struct {
        Easing easing;
        double t;
        float expected;
    } cases[] = {
        {Easing::linear(), 5, 0.5f},
        {Easing::linear(), -3, 0.0f},
        {Easing::linear(), 10, 1.0f},
        {Easing::linear(), 25, 1.0f},
        {Easing::ease_in(), 5, 0.25f},
        {Easing::ease_out(), 5, 0.75f},
        {Easing::ease_in_out(), 5, 0.5f},
        {Easing::linear(), 2.5, 0.25f},
        {Easing::bezier(0.42f, 0.0f, 0.58f, 1.0f), 5, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ramp(c.easing).value_at_f32(c.t), c.expected, 1e-5f) << c.t;
    }
    const ScalarParam three = ScalarParam::keyframed({{0, 0.0f}, {10, 1.0f}, {20, 3.0f}});
    EXPECT_FLOAT_EQ(three.value_at_f32(10), 1.0f);
    EXPECT_FLOAT_EQ(three.value_at_f32(15), 2.0f);
}

TEST(Param, PointAndColourKindsBlendTheirOwnWay) {
    const Vec2Param point = Vec2Param::keyframed({{0, {0, 10}}, {4, {4, 20}}});
    EXPECT_EQ(point.value_at_vec2(1), (Vec2{1, 12.5f}));
    const ColorParam colour = ColorParam::keyframed({{0, {0, 0, 0, 255}}, {2, {255, 255, 255, 255}}});
    EXPECT_EQ(colour.value_at_color(1), (Rgba{128, 128, 128, 255}));
}

TEST(Param, SingleOrNoKeyframes) {
    const ScalarParam one = ScalarParam::keyframed({{7, 0.3f}});
    EXPECT_FLOAT_EQ(one.value_at_f32(-100), 0.3f);
    EXPECT_FLOAT_EQ(one.value_at_f32(100), 0.3f);
    // A file can hold an empty keyframe list: evaluation gives the kind's zero, never reads past it.
    EXPECT_EQ(ScalarParam::keyframed({}).value_at_f32(3), 0.0f);
    EXPECT_EQ(Vec2Param::keyframed({}).value_at_vec2(3), (Vec2{}));
    EXPECT_EQ(ColorParam::keyframed({}).value_at_color(3), (Rgba{}));
    // An unsorted list from a file gives some keyframe's value, never a read out of bounds.
    const ScalarParam unsorted = ScalarParam::keyframed({{0, 1.0f}, {20, 2.0f}, {10, 3.0f}, {30, 4.0f}});
    const float v = unsorted.value_at_f32(15);
    EXPECT_TRUE(std::isfinite(v));
    // A NaN time (a caller's fault) gives the first keyframe's value instead of a read past the end.
    EXPECT_FLOAT_EQ(ramp().value_at_f32(std::nan("")), 0.0f);
    EXPECT_EQ(ColorParam::keyframed({{0, {1, 2, 3, 4}}, {9, {9, 9, 9, 9}}}).value_at_color(std::nan("")),
              (Rgba{1, 2, 3, 4}));
}

TEST(Param, SetKeyframeInsertsSortedOrReplaces) {
    ScalarParam p = ScalarParam::constant(2.0f);
    p.set_keyframe(5, 7.0f, Easing::linear());
    EXPECT_EQ(p, ScalarParam::keyframed({{5, 7.0f}}));
    EXPECT_FLOAT_EQ(p.value_at_f32(0), 7.0f);  // the old constant is not kept
    p.set_keyframe(1, 1.0f, Easing::ease_in());
    p.set_keyframe(9, 9.0f, Easing::linear());
    p.set_keyframe(5, 5.0f, Easing::ease_out());
    EXPECT_EQ(p, ScalarParam::keyframed({{1, 1.0f, Easing::ease_in()}, {5, 5.0f, Easing::ease_out()}, {9, 9.0f}}));
    ScalarParam empty = ScalarParam::keyframed({});
    empty.set_keyframe(3, 1.0f, Easing::linear());
    EXPECT_EQ(empty, ScalarParam::keyframed({{3, 1.0f}}));
}

TEST(Param, RemoveKeyframe) {
    ScalarParam p = ScalarParam::keyframed({{0, 0.3f}, {4, 0.6f}});
    EXPECT_FALSE(p.remove_keyframe(2));
    EXPECT_EQ(p, ScalarParam::keyframed({{0, 0.3f}, {4, 0.6f}}));
    EXPECT_TRUE(p.remove_keyframe(4));
    EXPECT_TRUE(p.remove_keyframe(0));
    EXPECT_EQ(p, ScalarParam::constant(0.3f));
    EXPECT_FALSE(p.remove_keyframe(0));
    ScalarParam empty = ScalarParam::keyframed({});
    EXPECT_FALSE(empty.remove_keyframe(0));
}

TEST(Param, ShiftKeyframesIsAllOrNothing) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    ScalarParam p = ScalarParam::keyframed({{0, 1.0f}, {20, 2.0f}});
    ASSERT_TRUE(p.shift_keyframes(-10));
    EXPECT_EQ(p, ScalarParam::keyframed({{-10, 1.0f}, {10, 2.0f}}));

    ScalarParam edge = ScalarParam::keyframed({{0, 1.0f}, {kLargest, 2.0f}});
    const auto shifted = edge.shift_keyframes(1);
    ASSERT_FALSE(shifted);
    EXPECT_EQ(shifted.error().message(), "time arithmetic overflow");
    EXPECT_EQ(edge, ScalarParam::keyframed({{0, 1.0f}, {kLargest, 2.0f}}));

    ScalarParam constant = ScalarParam::constant(1.0f);
    EXPECT_TRUE(constant.shift_keyframes(kLargest));
}

TEST(Param, ValidateKeyframes) {
    const float nan = std::nanf("");
    const struct {
        ScalarParam param;
        const char* failure;
    } cases[] = {
        {ScalarParam::constant(nan), nullptr},
        {ScalarParam::keyframed({}), "invalid parameter: keyframed param with no keyframes"},
        {ScalarParam::keyframed({{0, 0}, {5, 0}, {5, 0}}),
         "invalid parameter: keyframes must be strictly sorted by tick"},
        {ScalarParam::keyframed({{0, 0, Easing::bezier(1.2f, 0, 0, nan)}}),
         "invalid parameter: bezier easing has non-finite control point"},
        {ScalarParam::keyframed({{0, 0}, {3, 0, Easing::bezier(1.2f, 0, 0.5f, 1)}}),
         "invalid parameter: bezier easing x control points must be in 0..=1"},
        {ScalarParam::keyframed({{0, 0}, {3, 0, Easing::bezier(0, -3, 1, 4)}}), nullptr},
    };
    for (const auto& c : cases) {
        const auto result = c.param.validate_keyframes();
        if (c.failure == nullptr) {
            EXPECT_TRUE(result);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message(), c.failure);
        }
    }
}

TEST(LerpRgba, RoundsAndClampsPerChannel) {
    const Rgba black{0, 0, 0, 255};
    const Rgba white{255, 255, 255, 255};
    EXPECT_EQ(lerp_rgba(black, white, 0.5f), (Rgba{128, 128, 128, 255}));
    EXPECT_EQ(lerp_rgba(black, white, 2.0f), white);
    EXPECT_EQ(lerp_rgba(white, black, 2.0f), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(lerp_rgba(0x00000000u, 0x01000000u, 0.5f), 0x01000000u);  // alpha 0.5 rounds away from zero
    EXPECT_EQ(packed_rgba(Rgba{1, 2, 3, 4}), 0x04030201u);
}

}  // namespace
}  // namespace morvane::models
