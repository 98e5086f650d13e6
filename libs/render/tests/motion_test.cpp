// Animation presets applied to a clip's transform, and the colour grade of its filter and colour
// adjustments, against their stated numbers.
#include "morvane/render/motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render_test_support.hpp"

namespace morvane::render {
namespace {

using namespace testing;

constexpr Rational k30{30, 1};

Clip clip_of(std::int64_t ticks, std::optional<std::string> in, std::optional<std::string> out = {},
             std::optional<std::string> combo = {}) {
    Clip clip = Clip::make(ClipId{1}, ClipSource{solid(1, 1, 1)}, span(0, ticks, k30));
    if (in) clip.animation_in = AnimationRef{*in};
    if (out) clip.animation_out = AnimationRef{*out};
    if (combo) clip.animation_combo = AnimationRef{*combo};
    return clip;
}

TransformSample animated(const Clip& clip, double x, TransformSample sample = {}) {
    return apply_clip_animations(clip, sample, static_cast<std::int64_t>(std::floor(x)), x, k30);
}

TEST(ClipAnimations, EntranceRunsForHalfASecond) {
    const Clip fade = clip_of(300, "fade_in");
    EXPECT_FLOAT_EQ(animated(fade, 0).opacity, 0.0f);
    EXPECT_FLOAT_EQ(animated(fade, 7.5).opacity, 0.75f);  // p = 0.5, ease-out 0.75
    EXPECT_FLOAT_EQ(animated(fade, 15, {.opacity = 0.6f}).opacity, 0.6f);

    const TransformSample spin = animated(clip_of(300, "spin_in"), 0, {.scale = 2.0f, .rotation = 10.0f});
    EXPECT_FLOAT_EQ(spin.rotation, -350.0f);
    EXPECT_FLOAT_EQ(spin.scale, 1.0f);

    const TransformSample slide = animated(clip_of(300, "slide_up"), 0, {.position_y = 0.1f, .anchor_x = 0.2f});
    EXPECT_FLOAT_EQ(slide.position_y, 0.28f);
    EXPECT_FLOAT_EQ(slide.anchor_x, 0.2f);

    // u = 0.75 on the out-bounce: 7.5625 (u - 2.25 / 2.75)^2 + 0.9375
    const double u = 0.75;
    const double x = u - 2.25 / 2.75;
    const TransformSample bounce = animated(clip_of(300, "bounce"), 7.5);
    EXPECT_FLOAT_EQ(bounce.scale, static_cast<float>(7.5625 * x * x + 0.9375));
    EXPECT_FLOAT_EQ(bounce.position_y, static_cast<float>(0.063 * (1 - u)));

    EXPECT_EQ(animated(clip_of(300, "no_such_preset"), 0), TransformSample{});
}

TEST(ClipAnimations, ExitOfAShortClipStartsAtItsMiddleAndDividesByOneLess) {
    const Clip both = clip_of(20, "fade_in", "fade_out");
    // D = min(15, 10) = 10: the exit starts at tick 10 and its progress is (x - 10) / 9.
    EXPECT_FLOAT_EQ(animated(both, 9).opacity, static_cast<float>((2 - 0.9) * 0.9));
    EXPECT_FLOAT_EQ(animated(both, 10).opacity, 1.0f);
    EXPECT_FLOAT_EQ(animated(both, 19).opacity, 0.0f);
    const float p = 4.5f / 9.0f;
    EXPECT_FLOAT_EQ(animated(both, 14.5).opacity, 1.0f - p * p);

    const TransformSample drop = animated(clip_of(20, {}, "drop"), 19);
    EXPECT_FLOAT_EQ(drop.position_y, 0.252f);
    EXPECT_FLOAT_EQ(drop.scale, 0.65f);
}

TEST(ClipAnimations, AComboExcludesTheEntranceAndCyclesEverySecond) {
    const Clip pop = clip_of(300, "fade_in", {}, "pop");
    EXPECT_FLOAT_EQ(animated(pop, 0, {.opacity = 0.7f}).opacity, 0.7f);
    EXPECT_FLOAT_EQ(animated(pop, 15).scale, 1.12f);  // phi = 0.5
    EXPECT_FLOAT_EQ(animated(pop, 45).scale, 1.12f);  // the next cycle

    const Clip flicker = clip_of(300, {}, {}, "flicker");
    EXPECT_FLOAT_EQ(animated(flicker, 0.0625 * 30).opacity, 0.35f);
    EXPECT_FLOAT_EQ(animated(flicker, 0.06 * 30).opacity, 1.0f);

    const TransformSample rock = animated(clip_of(300, {}, {}, "rock"), 7.5);  // phi = 0.25
    EXPECT_FLOAT_EQ(rock.rotation, 6.0f);
    const TransformSample typed = animated(clip_of(300, {}, {}, "typewriter"), 27);  // phi = 0.9
    EXPECT_FLOAT_EQ(typed.opacity, 0.2f);
}

TEST(GradeFromLook, AddsTheFilterAtItsIntensityToTheAdjustments) {
    EXPECT_FALSE(grade_from_look(std::nullopt, {}).has_value());

    const Grade mono = grade_from_look(Filter{"mono", 0.5f}, {}).value();
    EXPECT_FLOAT_EQ(mono.contrast, 0.05f);
    EXPECT_FLOAT_EQ(mono.saturation, -0.5f);
    EXPECT_FLOAT_EQ(mono.brightness, 0.0f);
    EXPECT_FLOAT_EQ(mono.tint, 0.0f);

    const Grade capped = grade_from_look(Filter{"berry", 3.0f}, ColorAdjustments{.brightness = -7.0f}).value();
    EXPECT_FLOAT_EQ(capped.brightness, -1.0f);
    EXPECT_FLOAT_EQ(capped.tint, 0.35f);
    EXPECT_FLOAT_EQ(capped.saturation, 0.25f);

    const Grade sunset = grade_from_look(Filter{"sunset", 1.0f}, ColorAdjustments{.temperature = 0.7f}).value();
    EXPECT_FLOAT_EQ(sunset.temperature, 1.0f);

    EXPECT_FALSE(filter_preset_grade("Mono").has_value());
    EXPECT_FALSE(grade_from_look(Filter{"unknown", 1.0f}, {}).has_value());
}

TEST(GradeFromLook, NonFiniteValuesCountAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(grade_from_look(Filter{"vivid", nan}, {}).has_value());
    const Grade kept =
        grade_from_look(Filter{"vivid", nan}, ColorAdjustments{.brightness = nan, .contrast = 0.2f}).value();
    EXPECT_FLOAT_EQ(kept.brightness, 0.0f);
    EXPECT_FLOAT_EQ(kept.contrast, 0.2f);
    EXPECT_FLOAT_EQ(grade_from_look(std::nullopt, ColorAdjustments{.exposure = std::numeric_limits<float>::infinity()})
                        .value_or(Grade{.exposure = 9})
                        .exposure,
                    9.0f);
}

}  // namespace
}  // namespace morvane::render
