#include "morvane/models/retiming.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/core/testing/id_counter_reset.hpp"

namespace morvane::models {
namespace {

using testing::span;

ScalarParam preset(const char* name) { return ScalarParam::keyframed(SpeedRamp::preset(name).value()); }

// A media clip at 24/1 whose source range starts at `source_start` and runs `source_len` ticks of `source_rate`.
Clip clip_over(std::int64_t start, std::int64_t len, std::int64_t source_start, std::int64_t source_len,
               Rational source_rate = {24, 1}) {
    return Clip::make(ClipId{1}, ClipSource{ClipSource::Media{MediaId{1}, span(source_start, source_len, source_rate)}},
                      span(start, len));
}

std::optional<std::int64_t> source_tick(const Clip& clip, std::int64_t t) {
    const auto mapped = clip.source_time({t, {24, 1}}).value();
    return mapped ? std::optional(mapped->value) : std::nullopt;
}

TEST(SpeedCurve, PresetsAndIntegrals) {
    const auto bullet = SpeedRamp::preset("bullet").value();
    ASSERT_EQ(bullet.size(), 4u);
    EXPECT_EQ(bullet[2].tick, 600);
    EXPECT_FALSE(SpeedRamp::preset("Bullet"));
    EXPECT_FALSE(SpeedRamp::preset("custom"));
    const struct {
        const char* name;
        double mean;
    } means[] = {{"hero", 0.9},      {"bullet", 1.35},  {"montage", 1.25}, {"ramp_up", 1.1},
                 {"ramp_down", 1.1}, {"jump_cut", 2.0}, {"flash_in", 1.2}, {"flash_out", 1.2}};
    for (const auto& m : means) {
        EXPECT_NEAR(SpeedCurve::integrate(preset(m.name), 1.0), m.mean, 1e-5) << m.name;
        EXPECT_TRUE(SpeedCurve::validate(preset(m.name)));
    }
    EXPECT_NEAR(SpeedCurve::integrate(preset("hero"), 0.5), 0.45, 1e-5);
    EXPECT_NEAR(SpeedCurve::integrate(preset("ramp_up"), 0.5), 0.2875, 1e-5);
    EXPECT_DOUBLE_EQ(SpeedCurve::integrate(ScalarParam::constant(2.0f), 0.5), 1.0);
    EXPECT_DOUBLE_EQ(SpeedCurve::integrate(ScalarParam::constant(2.0f), 1.7), 2.0);
    EXPECT_DOUBLE_EQ(SpeedCurve::integrate(ScalarParam::constant(2.0f), -1), 0.0);
    EXPECT_DOUBLE_EQ(SpeedCurve::integrate(ScalarParam::keyframed({{300, 2.0f}}), 1.0), 2.0);
    EXPECT_DOUBLE_EQ(SpeedCurve::integrate(ScalarParam::keyframed({}), 1.0), 0.0);
}

TEST(SpeedCurve, Validate) {
    const float nan = std::nanf("");
    const struct {
        ScalarParam curve;
        const char* failure;
    } cases[] = {
        {ScalarParam::keyframed({{0, 0.05f}, {1000, 100.0f}}), nullptr},
        {ScalarParam::constant(0.04f), "invalid parameter: speed ramp value 0.04 must be within 0.05..=100"},
        {ScalarParam::constant(100.5f), "invalid parameter: speed ramp value 100.5 must be within 0.05..=100"},
        {ScalarParam::constant(nan), "invalid parameter: speed ramp value NaN must be within 0.05..=100"},
        {ScalarParam::keyframed({{0, std::numeric_limits<float>::infinity()}}),
         "invalid parameter: speed ramp value inf must be within 0.05..=100"},
        {ScalarParam::keyframed({{0, 0.0f}, {1001, 1.0f}}),
         "invalid parameter: speed ramp keyframe tick 1001 is outside 0..=1000"},
        {ScalarParam::keyframed({{-1, 1.0f}}), "invalid parameter: speed ramp keyframe tick -1 is outside 0..=1000"},
        {ScalarParam::keyframed({}), "invalid parameter: keyframed param with no keyframes"},
        {ScalarParam::constant(0.0f), "invalid parameter: speed ramp value 0 must be within 0.05..=100"},
    };
    for (const auto& c : cases) {
        const auto result = SpeedCurve::validate(c.curve);
        if (c.failure == nullptr) {
            EXPECT_TRUE(result);
        } else {
            EXPECT_EQ(result.error().message(), c.failure);
        }
    }
}

TEST(SourceTime, ConstantSpeedRatesAndDirection) {
    const Clip converted = clip_over(100, 50, 1000, 500, {30, 1});
    EXPECT_EQ(converted.source_time({105, {24, 1}}).value()->value, 1006);
    EXPECT_EQ(converted.source_time({106, {24, 1}}).value()->value, 1008);
    EXPECT_EQ(converted.source_time({106, {24, 1}}).value()->rate, (Rational{30, 1}));

    Clip fast = clip_over(0, 50, 200, 500);
    fast.speed = {2, 1};
    EXPECT_EQ(source_tick(fast, 10), 220);
    Clip backwards = clip_over(0, 100, 200, 100);
    backwards.reversed = true;
    EXPECT_EQ(source_tick(backwards, 0), 299);
    EXPECT_EQ(source_tick(backwards, 99), 200);

    const Clip plain = clip_over(10, 20, 0, 20);
    EXPECT_FALSE(source_tick(plain, 30));
    EXPECT_FALSE(source_tick(plain, 9));
    const auto other_rate = plain.source_time({500, {25, 1}});
    EXPECT_EQ(other_rate.error(), (ModelError(ModelError::RateMismatch{{25, 1}, {24, 1}})));

    Clip frozen = clip_over(0, 50, 77, 1);
    frozen.freeze_frame = true;
    EXPECT_EQ(source_tick(frozen, 3), 77);
    EXPECT_EQ(source_tick(frozen, 49), 77);

    const Clip text = Clip::make(ClipId{2}, ClipSource{Generator{Generator::Text{}}}, span(0, 10));
    EXPECT_FALSE(source_tick(text, 3));
}

TEST(SourceTime, UnusableSpeedsNeverDivideByZero) {
    for (const Rational speed : {Rational{1, 0}, Rational{0, 1}, Rational{-2, 1}, Rational{3, -1}}) {
        Clip clip = clip_over(0, 50, 200, 500);
        clip.speed = speed;
        EXPECT_EQ(source_tick(clip, 10), 200);
    }
    for (const float bad : {0.0f, -1.0f, std::nanf("")}) {
        Clip clip = clip_over(0, 100, 0, 300);
        clip.speed_curve = ScalarParam::constant(bad);
        const auto tick = source_tick(clip, 50);
        ASSERT_TRUE(tick);
        EXPECT_GE(*tick, 0);
        EXPECT_LE(*tick, 299);
    }
    Clip empty_curve = clip_over(0, 100, 0, 300);
    empty_curve.speed_curve = ScalarParam::keyframed({});
    EXPECT_EQ(source_tick(empty_curve, 50), 150);
}

TEST(SourceTime, SpeedCurvesSpanTheWholeSource) {
    Clip clip = clip_over(0, 100, 1000, 300);
    clip.speed_curve = preset("bullet");
    EXPECT_EQ(source_tick(clip, 50), 1150);
    clip.speed_curve = preset("ramp_up");
    EXPECT_EQ(source_tick(clip, 50), 1078);
    EXPECT_EQ(source_tick(clip, 0), 1000);
}

TEST(SourceTime, ExtremeTicksSaturateInsteadOfOverflowing) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    Clip clip = clip_over(-kMax, kMax, kMax - 5, kMax);
    clip.speed = {1000, 1};
    EXPECT_EQ(source_tick(clip, -1), kMax);
    EXPECT_EQ(clip.local_tick(kMax), kMax - 1);
    EXPECT_EQ(clip.local_tick(std::numeric_limits<std::int64_t>::min()), 0);
}

TEST(Retiming, SplitSpeedRamp) {
    const auto constant = retiming::split_speed_ramp(ScalarParam::constant(1.0f), 0.5).value();
    EXPECT_EQ(constant.first, ScalarParam::constant(1.0f));
    EXPECT_EQ(constant.second, ScalarParam::constant(1.0f));
    for (const double x : {0.0, 1.0, std::nan("")}) {
        EXPECT_EQ(retiming::split_speed_ramp(ScalarParam::constant(1.0f), x).error().message(),
                  "invalid parameter: speed-ramp split must lie strictly inside the clip");
    }
    const auto halves = retiming::split_speed_ramp(preset("bullet"), 0.5).value();
    const auto ticks_values = [](const ScalarParam& p) {
        std::vector<std::pair<std::int64_t, float>> out;
        for (const auto& k : p.keyframes()) out.emplace_back(k.tick, k.value);
        return out;
    };
    EXPECT_EQ(ticks_values(halves.first),
              (std::vector<std::pair<std::int64_t, float>>{{0, 3.0f}, {800, 0.25f}, {1000, 0.25f}}));
    EXPECT_EQ(ticks_values(halves.second),
              (std::vector<std::pair<std::int64_t, float>>{{0, 0.25f}, {200, 0.25f}, {1000, 3.0f}}));
    EXPECT_EQ(retiming::split_speed_ramp(preset("bullet"), 0.3997).error().message(),
              "invalid parameter: speed-ramp keyframe is too close to the split boundary");
    EXPECT_TRUE(retiming::split_speed_ramp(preset("bullet"), 0.3995));
    EXPECT_EQ(retiming::split_speed_ramp(ScalarParam::keyframed({}), 0.5).error().message(),
              "invalid parameter: keyframed param with no keyframes");

    // Both halves play the same source moments as the whole: the halves' areas add up.
    const ScalarParam ramp = preset("ramp_up");
    const auto parts = retiming::split_speed_ramp(ramp, 0.5).value();
    EXPECT_NEAR(SpeedCurve::integrate(parts.first, 1.0) * 0.5, SpeedCurve::integrate(ramp, 0.5), 1e-3);
    EXPECT_NEAR(SpeedCurve::integrate(parts.second, 1.0) * 0.5,
                SpeedCurve::integrate(ramp, 1.0) - SpeedCurve::integrate(ramp, 0.5), 1e-3);
}

TEST(Retiming, RescaleKeyframesShiftsEverythingButTheCurve) {
    Clip clip = testing::media_clip(1, 0, 10);
    clip.transform.opacity = ScalarParam::keyframed({{5, 1.0f}});
    clip.volume = ScalarParam::keyframed({{6, 1.0f}});
    clip.speed_curve = preset("hero");
    clip.effects.push_back(EffectInstance{"glow", {}});
    clip.effects[0].params.insert("threshold", ScalarParam::keyframed({{7, 0.5f}}));
    ASSERT_TRUE(clip.rescale_keyframes(-5));
    EXPECT_EQ(clip.transform.opacity.keyframes()[0].tick, 0);
    EXPECT_EQ(clip.volume.keyframes()[0].tick, 1);
    EXPECT_EQ(clip.effects[0].params.get("threshold")->keyframes()[0].tick, 2);
    EXPECT_EQ(clip.speed_curve, preset("hero"));
    EXPECT_EQ(clip.rescale_keyframes(std::numeric_limits<std::int64_t>::max()).error().message(),
              "time arithmetic overflow");
}

TEST(DerivedClips, FreezeFrame) {
    raise_id_counter(ClipId{1000});  // new ids must differ from the fixture's
    Clip clip = clip_over(100, 50, 1000, 200);
    clip.transform.scale = ScalarParam::keyframed({{0, 1.0f}, {10, 2.0f}});
    clip.effects.push_back(EffectInstance{"glow", {}});
    clip.effects[0].params.insert("threshold", ScalarParam::keyframed({{0, 0.0f}, {10, 1.0f}}));
    clip.link = 3;
    clip.speed = {2, 1};
    const auto frozen = retiming::freeze_frame(clip, {1010, {24, 1}}, span(105, 24)).value();
    EXPECT_NE(frozen.id, clip.id);
    EXPECT_TRUE(frozen.freeze_frame);
    EXPECT_FALSE(frozen.link);
    EXPECT_EQ(frozen.speed, (Rational{1, 1}));
    EXPECT_EQ(frozen.content.media()->source, span(1010, 1));
    EXPECT_EQ(frozen.transform.scale, ScalarParam::constant(1.5f));
    EXPECT_EQ(*frozen.effects[0].params.get("threshold"), ScalarParam::constant(0.5f));

    Clip already = clip;
    already.freeze_frame = true;
    const struct {
        std::expected<Clip, ModelError> result;
        const char* failure;
    } cases[] = {
        {retiming::freeze_frame(testing::generated_clip(2, Generator{Generator::SolidColor{}}, 0, 5), {0, {24, 1}},
                                span(0, 5)),
         "invalid parameter: freeze frame requires a media-backed clip"},
        {retiming::freeze_frame(already, {1010, {24, 1}}, span(0, 5)),
         "invalid parameter: clip is already a freeze frame"},
        {retiming::freeze_frame(clip, {1200, {24, 1}}, span(0, 5)),
         "invalid time range (negative or zero duration where positive required)"},
        {retiming::freeze_frame(clip, {1010, {24, 1}}, span(0, 0)),
         "invalid time range (negative or zero duration where positive required)"},
        {retiming::freeze_frame(clip, {1010, {25, 1}}, span(0, 5)),
         "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 25, den: 1 }"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.result) << c.failure;
        EXPECT_EQ(c.result.error().message(), c.failure);
    }
}

TEST(DerivedClips, ExtractAudio) {
    Clip clip = clip_over(0, 50, 0, 100);
    clip.speed = {2, 1};
    clip.reversed = true;
    clip.speed_curve = preset("hero");
    clip.effects.push_back(EffectInstance{"glow", {}});
    clip.flip_h = true;
    const Clip audio = retiming::extract_audio(clip).value();
    EXPECT_EQ(audio.speed, (Rational{2, 1}));
    EXPECT_TRUE(audio.reversed);
    EXPECT_EQ(audio.speed_curve, preset("hero"));
    EXPECT_EQ(audio.audio_role, AudioRole::Extracted);
    EXPECT_TRUE(audio.effects.empty());
    EXPECT_FALSE(audio.flip_h);
    clip.freeze_frame = true;
    EXPECT_EQ(retiming::extract_audio(clip).error().message(), "invalid parameter: freeze-frame clips are silent");

    core::testing::reset_counter(id_counter(IdCounterKind::Clip), core::IdCounter::kMax);
    clip.freeze_frame = false;
    EXPECT_EQ(retiming::extract_audio(clip).error().message(),
              "invalid parameter: no new ClipId can be issued: the id counter is exhausted");
    core::testing::reset_counter(id_counter(IdCounterKind::Clip), 1000);
}

TEST(ClipEnvelopes, BeatsVolumeAndAnimationLength) {
    Clip clip = clip_over(1000, 100, 100, 200);
    clip.beats = {300, 250, 150, 100};
    EXPECT_EQ(clip.beat_ticks(), (std::vector<std::int64_t>{1000, 1025, 1075}));
    clip.reversed = true;
    EXPECT_EQ(clip.beat_ticks(), (std::vector<std::int64_t>{1025, 1075, 1100}));

    const ScalarParam one = ScalarParam::constant(1.0f);
    const std::pair<std::int64_t, float> gains[] = {{0, 0.0f},  {5, 0.5f},   {50, 1.0f},
                                                    {90, 0.5f}, {99, 0.05f}, {100, 0.0f}};
    for (const auto& [t, gain] : gains) {
        EXPECT_NEAR(Clip::volume_at(t, 100, one, 10, 20), gain, 1e-6f) << t;
    }
    EXPECT_FLOAT_EQ(Clip::volume_at(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                    one, 10, 20),
                    0.0f);

    const struct {
        std::int64_t len;
        std::int32_t num, den;
        std::int64_t step;
    } steps[] = {{100, 24, 1, 12}, {100, 30000, 1001, 15}, {10, 24, 1, 5},  {1, 24, 1, 1},
                 {100, 0, 1, 50},  {100, 24, 0, 50},       {100, -24, 1, 1}};
    for (const auto& s : steps) {
        EXPECT_EQ(frame_step_for_rate(s.len, s.num, s.den), s.step) << s.len << " " << s.num << "/" << s.den;
    }
}

// Half a second is ⌈num ÷ 2den⌉ exactly, at least 1 and never more than half the clip; a long
// clip leaves the rate's own value visible.
TEST(ClipEnvelopes, AnimationLengthIsTheExactHalfSecond) {
    constexpr std::int64_t kLong = std::numeric_limits<std::int64_t>::max();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        std::int32_t num, den;
        std::int64_t step;
    } rates[] = {
        {24, 1, 12},
        {25, 1, 13},
        {30000, 1001, 15},
        {60000, 1001, 30},
        {98, 1, 49},  // 0.5 ÷ (1 ÷ 98) lands just above 49
        {196, 1, 98},
        {1000, 1, 500},
        {1, 1, 1},
        {kMax - 1999, 1, 1073740824},  // 2147481648 ÷ 2, also just above in floating point
        {kMax, 1, 1073741824},
        {kMax, 3, 357913942},
        {kMax, kMax, 1},
        {1, kMax, 1},
        {-24, -1, 12},
        {24, -1, 1},
        {std::numeric_limits<std::int32_t>::min(), -1, 1073741824},
    };
    for (const auto& r : rates) {
        EXPECT_EQ(frame_step_for_rate(kLong, r.num, r.den), r.step) << r.num << "/" << r.den;
    }
    EXPECT_EQ(frame_step_for_rate(kLong, 24, 0), kLong / 2);
    EXPECT_EQ(frame_step_for_rate(kLong, -24, 0), 1);
    EXPECT_EQ(frame_step_for_rate(98, 98, 1), 49);
    EXPECT_EQ(frame_step_for_rate(200, 98, 1), 49);
}

}  // namespace
}  // namespace morvane::models
