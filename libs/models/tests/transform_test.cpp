#include "morvane/models/transform.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"

namespace morvane::models {
namespace {

const float kNan = std::nanf("");

TEST(AnimatedTransform, DefaultsSampleAndValidate) {
    const AnimatedTransform t;
    EXPECT_EQ(t.sample(1234), TransformSample{});
    const struct {
        TransformSample sample;
        const char* failure;
    } cases[] = {
        {{0, 0, 0.5f, 0.5f, 0.0f, 0, 1}, "invalid transform: scale must be positive"},
        {{0, 0, 0.5f, 0.5f, 1, 0, 1.0001f}, "invalid transform: opacity must be in 0..=1"},
        {{0, 0, 0.5f, 0.5f, 0.0f, kNan, 1}, "invalid transform: non-finite component"},
        {{0, 0, 0.5f, 0.5f, 1, -720, 1}, nullptr},
    };
    for (const auto& c : cases) {
        const auto result = AnimatedTransform::validate(c.sample);
        if (c.failure == nullptr) {
            EXPECT_TRUE(result);
        } else {
            EXPECT_EQ(result.error().message(), c.failure);
        }
    }
}

TEST(AnimatedTransform, SetAtTickAnimatesOnlyAnimatedMembers) {
    AnimatedTransform t;
    t.scale = ScalarParam::keyframed({{0, 1.0f}});
    const TransformSample s{0.1f, 0.2f, 0.3f, 0.4f, 2.0f, 45.0f, 0.5f};
    t.set_at_tick(s, 10);
    EXPECT_EQ(t.scale, ScalarParam::keyframed({{0, 1.0f}, {10, 2.0f}}));
    EXPECT_EQ(t.position, Vec2Param::constant({0.1f, 0.2f}));
    EXPECT_EQ(t.opacity, ScalarParam::constant(0.5f));
    t.set_constant(s);
    EXPECT_EQ(t.scale, ScalarParam::constant(2.0f));
}

TEST(TransformSetters, CheckKindThenValueAndChangeNothingOnFailure) {
    using P = ParamTarget;
    const Easing bad = Easing::bezier(2, 0, 0, 1);
    const struct {
        ParamTarget target;
        ParamValue value;
        Easing easing;
        const char* failure;
    } cases[] = {
        {{P::Position{}}, 1.0f, {}, "invalid parameter: expected a vec2 value"},
        {{P::Position{}}, Vec2{kNan, 0}, {}, "invalid transform: non-finite component"},
        {{P::AnchorPoint{}}, Vec2{0, kNan}, {}, "invalid transform: non-finite anchor"},
        {{P::Scale{}}, Vec2{}, {}, "invalid parameter: expected a scalar value"},
        {{P::Scale{}}, 0.0f, {}, "invalid transform: scale must be positive"},
        {{P::Rotation{}}, kNan, {}, "invalid transform: non-finite component"},
        {{P::Opacity{}}, 2.0f, {}, "invalid transform: opacity must be in 0..=1"},
        {{P::Speed{}}, 1.0f, {}, "invalid parameter: parameter is not a clip transform property"},
        {{P::Volume{}}, 1.0f, {}, "invalid parameter: parameter is not a clip transform property"},
        {{P::Effect{0, 0}}, 1.0f, {}, "invalid parameter: parameter is not a clip transform property"},
        {{P::Shape{ShapeParam::Width}}, 1.0f, {}, "invalid parameter: parameter is not a clip transform property"},
        {{P::Position{}}, 1.0f, bad, "invalid parameter: bezier easing x control points must be in 0..=1"},
        {{P::Rotation{}}, -720.0f, {}, nullptr},
    };
    for (const auto& c : cases) {
        for (const bool keyframe : {false, true}) {
            if (!keyframe && c.easing != Easing{}) continue;
            AnimatedTransform t;
            const auto result = keyframe ? params::set_transform_keyframe(t, c.target, 3, c.value, c.easing)
                                         : params::set_transform_constant(t, c.target, c.value);
            if (c.failure == nullptr) {
                EXPECT_TRUE(result);
            } else {
                ASSERT_FALSE(result) << c.failure;
                EXPECT_EQ(result.error().message(), c.failure);
                EXPECT_EQ(t, AnimatedTransform{});
            }
        }
    }
    AnimatedTransform t;
    EXPECT_EQ(params::remove_transform_keyframe(t, {P::Position{}}, 7).error().message(),
              "invalid parameter: no Position keyframe at tick 7");
    ASSERT_TRUE(params::set_transform_keyframe(t, {P::Scale{}}, 4, 3.0f, Easing::linear()));
    ASSERT_TRUE(params::remove_transform_keyframe(t, {P::Scale{}}, 4));
    EXPECT_EQ(t.scale, ScalarParam::constant(3.0f));
}

TEST(ShapeSetters, RestrictionsKindsAndRanges) {
    Generator rect = testing::shape();
    Generator starred = testing::shape(ShapeKind{ShapeKind::Star{}});
    Generator stroked = testing::shape();
    stroked.get_if<Generator::Shape>()->stroke = ShapeStroke{ColorParam::constant({}), ScalarParam::constant(1.0f)};
    const Generator solid{Generator::SolidColor{}};
    const struct {
        const Generator* generator;
        ShapeParam param;
        ParamValue value;
        const char* failure;
    } cases[] = {
        {&solid, ShapeParam::Width, 1.0f, "invalid parameter: shape parameters apply only to shape generator clips"},
        {&rect, ShapeParam::InnerRatio, Vec2{}, "invalid parameter: inner_ratio applies only to star shapes"},
        {&starred, ShapeParam::InnerRatio, 1.5f, "invalid parameter: star inner_ratio must be in 0..=1"},
        {&rect, ShapeParam::StrokeColor, 1.0f,
         "invalid parameter: shape has no stroke \u2014 set one via SetGenerator first"},
        {&rect, ShapeParam::Width, 0.0f,
         "invalid parameter: shape size must be positive and at most 8192 reference px"},
        {&rect, ShapeParam::Width, 8192.0f, nullptr},
        {&rect, ShapeParam::Height, 8192.5f,
         "invalid parameter: shape size must be positive and at most 8192 reference px"},
        {&rect, ShapeParam::CornerRadius, 0.0f, nullptr},
        {&stroked, ShapeParam::StrokeWidth, 512.0f, nullptr},
        {&stroked, ShapeParam::StrokeWidth, 512.5f, "invalid parameter: stroke width must be in 0..=512 reference px"},
        {&rect, ShapeParam::Fill, 1.0f, "invalid parameter: expected a color value"},
        {&rect, ShapeParam::Width, Rgba{}, "invalid parameter: expected a scalar value"},
        {&stroked, ShapeParam::StrokeColor, Rgba{1, 2, 3, 4}, nullptr},
    };
    for (const auto& c : cases) {
        Generator g = *c.generator;
        const auto result = params::set_shape_param_keyframe(g, c.param, 2, c.value, Easing::linear());
        if (c.failure == nullptr) {
            EXPECT_TRUE(result);
        } else {
            ASSERT_FALSE(result) << c.failure;
            EXPECT_EQ(result.error().message(), c.failure);
            EXPECT_EQ(g, *c.generator);
        }
    }
    // The keyframe setter checks the easing before anything else; removal checks the shape first.
    Generator solid_copy = solid;
    EXPECT_EQ(
        params::set_shape_param_keyframe(solid_copy, ShapeParam::Fill, 2, 1.0f, Easing::bezier(0, std::nanf(""), 1, 1))
            .error()
            .message(),
        "invalid parameter: bezier easing has non-finite control point");
    EXPECT_EQ(params::remove_shape_param_keyframe(solid_copy, ShapeParam::Width, 3).error().message(),
              "invalid parameter: shape parameters apply only to shape generator clips");
    EXPECT_EQ(params::set_shape_param_constant(solid_copy, ShapeParam::Width, 1.0f).error().message(),
              "invalid parameter: shape parameters apply only to shape generator clips");
    EXPECT_EQ(solid_copy, solid);

    Generator g = rect;
    EXPECT_EQ(params::remove_shape_param_keyframe(g, ShapeParam::Width, 3).error().message(),
              "invalid parameter: no Width keyframe at tick 3");
    ASSERT_TRUE(params::set_shape_param_constant(g, ShapeParam::Fill, Rgba{9, 9, 9, 9}));
    EXPECT_EQ(g.get_if<Generator::Shape>()->rgba, ColorParam::constant({9, 9, 9, 9}));
}

}  // namespace
}  // namespace morvane::models
