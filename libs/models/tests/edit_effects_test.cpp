#include <gtest/gtest.h>

#include <limits>

#include "fixtures.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr const char* kAudioLane = "track TrackId#102 (Audio) cannot hold this clip";
constexpr const char* kScalar = "invalid parameter: effect parameters take a scalar value";
constexpr const char* kVolumeRange = "invalid parameter: volume must be between 0 and 10";
constexpr const char* kNotTransform = "invalid parameter: parameter is not a clip transform property";

const ParamTarget kVolume{ParamTarget::Volume{}};
const ParamTarget kScale{ParamTarget::Scale{}};
const ParamTarget kSpeed{ParamTarget::Speed{}};
ParamTarget effect_param(std::uint32_t effect, std::uint32_t param) {
    return ParamTarget{ParamTarget::Effect{effect, param}};
}
ParamTarget shape_param(ShapeParam param) { return ParamTarget{ParamTarget::Shape{param}}; }

std::vector<std::string> chain(const Clip& clip) {
    std::vector<std::string> ids;
    for (const EffectInstance& effect : clip.effects) ids.push_back(effect.effect_id);
    return ids;
}

// Film 1 at [100, 150) on the video lane carrying vignette, glow and grain; text 3, shape 4 and
// song 5 at [0, 30) on their lanes.
struct EffectsTest : ::testing::Test {
    Project project = edit_project();

    void SetUp() override {
        Clip& film = place_media(project, kVideo, 1, 100, 50);
        for (const char* id : {"vignette", "glow", "grain"}) film.effects.push_back(EffectInstance{id, {}});
        place(project, kText, generated_clip(3, text(), 0, 30));
        place(project, kSticker, generated_clip(4, shape(), 0, 30));
        place_media(project, kAudio, 5, 0, 30, 0, kSong);
    }
    const Clip& clip(std::uint64_t id) const { return *project.clip(ClipId{id}); }
};

TEST_F(EffectsTest, ChainRefusals) {
    expect_refusals(
        project,
        {
            {"unknown effect before the clip", [](Project& p) { return outcome(p.add_effect(ClipId{99}, "blur")); },
             "invalid parameter: unknown effect 'blur'"},
            {"effect on the audio lane", [](Project& p) { return outcome(p.add_effect(ClipId{5}, "vignette")); },
             kAudioLane},
            {"effect on an unknown clip", [](Project& p) { return outcome(p.add_effect(ClipId{99}, "vignette")); },
             "unknown clip: ClipId#99"},
            {"move from past the chain", [](Project& p) { return p.move_effect(ClipId{1}, 3, 0); },
             "invalid parameter: effect from index 3 out of range for chain length 3"},
            {"move to past the chain", [](Project& p) { return p.move_effect(ClipId{1}, 0, 3); },
             "invalid parameter: effect to index 3 out of range for chain length 3"},
            {"move on an unknown clip", [](Project& p) { return p.move_effect(ClipId{99}, 0, 0); },
             "unknown clip: ClipId#99"},
            {"remove from an empty chain", [](Project& p) { return p.remove_effect(ClipId{3}, 0); },
             "invalid parameter: effect index 0 out of range"},
            {"set on a missing effect", [](Project& p) { return p.set_effect_param(ClipId{1}, 5, 0, 0.5f); },
             "invalid parameter: effect index 5 out of range"},
            {"set a missing parameter", [](Project& p) { return p.set_effect_param(ClipId{1}, 0, 3, 0.5f); },
             "invalid parameter: effect 'vignette' has no parameter at index 3"},
            {"set out of range", [](Project& p) { return p.set_effect_param(ClipId{1}, 0, 0, 2.0f); },
             "invalid parameter: amount = 2 out of range [0, 1]"},
        });
}

TEST_F(EffectsTest, Chain) {
    EXPECT_EQ(project.add_effect(ClipId{3}, "vignette").value(), 0u);
    EXPECT_EQ(project.add_effect(ClipId{3}, "gaussian_blur").value(), 1u);
    EXPECT_TRUE(clip(3).effects[1].params.entries.empty());
    EXPECT_EQ(clip(3).effects[1].resolve_params("radius", 0), 4.0f);

    const struct {
        std::size_t from;
        std::size_t to;
        std::vector<std::string> chain;
    } moves[] = {
        {0, 2, {"glow", "grain", "vignette"}},
        {2, 0, {"vignette", "glow", "grain"}},
        {1, 1, {"vignette", "glow", "grain"}},
        {2, 1, {"vignette", "grain", "glow"}},
    };
    for (const auto& m : moves) {
        ASSERT_TRUE(project.move_effect(ClipId{1}, m.from, m.to));
        EXPECT_EQ(chain(clip(1)), m.chain) << m.from << " to " << m.to;
    }
    ASSERT_TRUE(project.set_effect_param(ClipId{1}, 2, 1, 0.25f));
    EXPECT_EQ(*clip(1).effects[2].params.get("intensity"), ScalarParam::constant(0.25f));
    ASSERT_TRUE(project.remove_effect(ClipId{1}, 1));
    EXPECT_EQ(chain(clip(1)), (std::vector<std::string>{"vignette", "glow"}));
}

TEST_F(EffectsTest, TransformRefusals) {
    const auto transform = [](std::uint64_t id, TransformSample sample, std::optional<RationalTime> time) {
        return [=](Project& p) { return p.set_clip_transform(ClipId{id}, sample, time); };
    };
    expect_refusals(
        project, {
                     {"scale before the clip", transform(99, TransformSample{.scale = 0.0f}, std::nullopt),
                      "invalid transform: scale must be positive"},
                     {"non-finite",
                      transform(1, TransformSample{.rotation = std::numeric_limits<float>::infinity()}, std::nullopt),
                      "invalid transform: non-finite component"},
                     {"opacity", transform(1, TransformSample{.opacity = 1.5f}, std::nullopt),
                      "invalid transform: opacity must be in 0..=1"},
                     {"audio lane before the rate", transform(5, {}, at(0, {30, 1})), kAudioLane},
                     {"rate", transform(1, {}, at(0, {30, 1})),
                      "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
                     {"unknown clip", transform(99, {}, at(0)), "unknown clip: ClipId#99"},
                 });
}

TEST_F(EffectsTest, TransformWithAndWithoutTime) {
    project.timeline.clip(ClipId{1})->transform.scale = ScalarParam::keyframed({{0, 1.0f}, {20, 2.0f}});
    const TransformSample sample{10.0f, 20.0f, 0.5f, 0.5f, 3.0f, 45.0f, 0.5f};
    const struct {
        std::int64_t time;
        std::int64_t local;
    } times[] = {{250, 49}, {0, 0}, {110, 10}};  // outside the clip, the nearest end frame
    for (const auto& t : times) {
        Project p = project;
        ASSERT_TRUE(p.set_clip_transform(ClipId{1}, sample, at(t.time)));
        const AnimatedTransform& result = p.clip(ClipId{1})->transform;
        EXPECT_EQ(result.scale.value_at(static_cast<double>(t.local)), 3.0f) << t.time;
        EXPECT_EQ(result.scale.keyframes().size(), t.local == 0 ? 2u : 3u) << t.time;
        EXPECT_EQ(result.position, Vec2Param::constant({10.0f, 20.0f}));
        EXPECT_EQ(result.rotation, ScalarParam::constant(45.0f));
    }
    ASSERT_TRUE(project.set_clip_transform(ClipId{3}, sample, std::nullopt));
    ASSERT_TRUE(project.set_clip_transform(ClipId{1}, sample, std::nullopt));
    EXPECT_EQ(clip(1).transform.scale, ScalarParam::constant(3.0f));
    EXPECT_EQ(clip(1).transform.sample(0), sample);
}

TEST_F(EffectsTest, KeyframeTick) {
    const struct {
        std::uint64_t clip;
        RationalTime time;
        std::optional<std::int64_t> tick;
        const char* message;
    } cases[] = {
        {1, at(100), 0, nullptr},
        {1, at(149), 49, nullptr},
        {1, at(150), std::nullopt, "invalid parameter: keyframe position 150 is outside clip ClipId#1"},
        {1, at(40), std::nullopt, "invalid parameter: keyframe position 40 is outside clip ClipId#1"},
        {99, at(0, {30, 1}), std::nullopt,
         "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
        {99, at(0), std::nullopt, "unknown clip: ClipId#99"},
        {5, at(5), 5, nullptr},
    };
    for (const auto& c : cases) {
        const auto tick = project.keyframe_tick(ClipId{c.clip}, c.time);
        if (c.tick) {
            EXPECT_EQ(tick.value(), *c.tick);
        } else {
            EXPECT_EQ(tick.error().message(), c.message);
        }
    }
}

TEST_F(EffectsTest, ParameterRefusals) {
    project.timeline.clip(ClipId{1})->transform.scale = ScalarParam::keyframed({{0, 1.0f}});
    const Easing bad_easing = Easing::bezier(2.0f, 0.0f, 0.5f, 1.0f);
    const char* bad_bezier = "invalid parameter: bezier easing x control points must be in 0..=1";
    const auto constant = [](std::uint64_t id, ParamTarget target, ParamValue value) {
        return [=](Project& p) { return p.set_param_constant(ClipId{id}, target, value); };
    };
    const auto keyframe = [](std::uint64_t id, ParamTarget target, RationalTime time, ParamValue value,
                             Easing easing = Easing::linear()) {
        return [=](Project& p) { return p.set_param_keyframe(ClipId{id}, target, time, value, easing); };
    };
    const auto remove = [](std::uint64_t id, ParamTarget target, RationalTime time) {
        return [=](Project& p) { return p.remove_param_keyframe(ClipId{id}, target, time); };
    };
    expect_refusals(
        project,
        {
            {"volume kind first", constant(99, kVolume, Vec2{1, 1}), kScalar},
            {"volume range before the clip", constant(99, kVolume, 10.5f), kVolumeRange},
            {"volume not a number", constant(1, kVolume, std::numeric_limits<float>::quiet_NaN()), kVolumeRange},
            {"volume on an unknown clip", constant(99, kVolume, 1.0f), "unknown clip: ClipId#99"},
            {"volume on a generated clip", constant(3, kVolume, 1.0f),
             "invalid parameter: volume requires a media-backed clip"},
            {"effect on the audio lane", constant(5, effect_param(0, 0), 0.5f), kAudioLane},
            {"colour for an effect before its index", constant(1, effect_param(5, 0), Rgba{}), kScalar},
            {"effect index", constant(1, effect_param(5, 0), 0.5f), "invalid parameter: effect index 5 out of range"},
            {"effect parameter index", constant(1, effect_param(0, 1), 0.5f),
             "invalid parameter: effect 'vignette' has no parameter at index 1"},
            {"shape on media", constant(1, shape_param(ShapeParam::Width), 10.0f),
             "invalid parameter: shape parameters apply only to generated clips"},
            {"shape on text", constant(3, shape_param(ShapeParam::Width), 10.0f),
             "invalid parameter: shape parameters apply only to shape generator clips"},
            {"shape value", constant(4, shape_param(ShapeParam::Width), 0.0f),
             "invalid parameter: shape size must be positive and at most 8192 reference px"},
            {"speed constant", constant(1, kSpeed, 1.0f), kNotTransform},
            {"transform value kind", constant(1, kScale, Vec2{}), "invalid parameter: expected a scalar value"},
            {"volume keyframe easing first", keyframe(99, kVolume, at(0, {30, 1}), Vec2{}, bad_easing), bad_bezier},
            {"volume keyframe kind", keyframe(99, kVolume, at(0), Vec2{}), kScalar},
            {"volume keyframe range", keyframe(99, kVolume, at(0), 11.0f), kVolumeRange},
            {"volume keyframe unknown clip before rate", keyframe(99, kVolume, at(0, {30, 1}), 1.0f),
             "unknown clip: ClipId#99"},
            {"volume keyframe at the clip end", keyframe(1, kVolume, at(150), 1.0f),
             "invalid parameter: keyframe position 150 is outside clip ClipId#1"},
            {"keyframe on the audio lane first", keyframe(5, kScale, at(0, {30, 1}), 1.0f), kAudioLane},
            {"keyframe rate", keyframe(1, kScale, at(0, {30, 1}), 1.0f),
             "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
            {"speed keyframe after the time checks", keyframe(1, kSpeed, at(150), 1.0f),
             "invalid parameter: keyframe position 150 is outside clip ClipId#1"},
            {"speed keyframe", keyframe(1, kSpeed, at(120), 1.0f), kNotTransform},
            {"effect keyframe easing", keyframe(1, effect_param(0, 0), at(120), 0.5f, bad_easing), bad_bezier},
            {"effect keyframe range", keyframe(1, effect_param(0, 0), at(120), 5.0f),
             "invalid parameter: amount = 5 out of range [0, 1]"},
            {"shape keyframe easing first", keyframe(3, shape_param(ShapeParam::Fill), at(10), Rgba{}, bad_easing),
             bad_bezier},
            {"transform keyframe easing first", keyframe(1, kSpeed, at(120), 1.0f, bad_easing), bad_bezier},
            {"no volume keyframe, named at its timeline tick", remove(1, kVolume, at(130)),
             "invalid parameter: no volume keyframe at 130 to remove"},
            {"volume removal on text", remove(3, kVolume, at(0)),
             "invalid parameter: volume requires a media-backed clip"},
            {"no effect keyframe", remove(1, effect_param(0, 0), at(130)),
             "invalid parameter: no keyframe at tick 30 on vignette.amount"},
            {"removal from a missing effect", remove(1, effect_param(7, 0), at(130)),
             "invalid parameter: effect index 7 out of range"},
            {"no transform keyframe", remove(1, kScale, at(130)), "invalid parameter: no Scale keyframe at tick 30"},
            {"no shape keyframe", remove(4, shape_param(ShapeParam::Height), at(3)),
             "invalid parameter: no Height keyframe at tick 3"},
            {"speed removal", remove(1, kSpeed, at(130)), kNotTransform},
        });
}

TEST_F(EffectsTest, Parameters) {
    // The volume skips the lane check: it is set on the audio lane too.
    ASSERT_TRUE(project.set_param_constant(ClipId{5}, kVolume, 10.0f));
    EXPECT_EQ(clip(5).volume, ScalarParam::constant(10.0f));
    ASSERT_TRUE(project.set_param_keyframe(ClipId{1}, kVolume, at(100), 0.5f, Easing::ease_in()));
    ASSERT_TRUE(project.set_param_keyframe(ClipId{1}, kVolume, at(130), 2.0f, Easing::linear()));
    ASSERT_TRUE(project.set_param_keyframe(ClipId{1}, kVolume, at(130), 3.0f, Easing::linear()));
    EXPECT_EQ(clip(1).volume, ScalarParam::keyframed({{0, 0.5f, Easing::ease_in()}, {30, 3.0f}}));
    ASSERT_TRUE(project.remove_param_keyframe(ClipId{1}, kVolume, at(100)));
    ASSERT_TRUE(project.remove_param_keyframe(ClipId{1}, kVolume, at(130)));
    EXPECT_EQ(clip(1).volume, ScalarParam::constant(3.0f));

    // A parameter without an entry starts from its default, which the keyframe then replaces.
    ASSERT_TRUE(project.set_param_keyframe(ClipId{1}, effect_param(1, 1), at(110), 2.0f, Easing::linear()));
    EXPECT_EQ(*clip(1).effects[1].params.get("intensity"), ScalarParam::keyframed({{10, 2.0f}}));
    ASSERT_TRUE(project.set_param_constant(ClipId{1}, effect_param(1, 0), 0.1f));
    EXPECT_EQ(*clip(1).effects[1].params.get("threshold"), ScalarParam::constant(0.1f));
    ASSERT_TRUE(project.remove_param_keyframe(ClipId{1}, effect_param(1, 1), at(110)));
    EXPECT_EQ(*clip(1).effects[1].params.get("intensity"), ScalarParam::constant(2.0f));

    ASSERT_TRUE(project.set_param_keyframe(ClipId{4}, shape_param(ShapeParam::Width), at(5), 300.0f, Easing::linear()));
    EXPECT_EQ(clip(4).content.generated()->get_if<Generator::Shape>()->width, ScalarParam::keyframed({{5, 300.0f}}));
    ASSERT_TRUE(project.set_param_constant(ClipId{4}, shape_param(ShapeParam::Fill), Rgba{1, 2, 3, 4}));
    ASSERT_TRUE(project.remove_param_keyframe(ClipId{4}, shape_param(ShapeParam::Width), at(5)));
    EXPECT_EQ(clip(4).content.generated()->get_if<Generator::Shape>()->width, ScalarParam::constant(300.0f));

    ASSERT_TRUE(project.set_param_keyframe(ClipId{3}, ParamTarget{ParamTarget::Position{}}, at(0), Vec2{1, 2},
                                           Easing::linear()));
    EXPECT_EQ(clip(3).transform.position, Vec2Param::keyframed({{0, {1, 2}}}));
    ASSERT_TRUE(project.set_param_constant(ClipId{3}, ParamTarget{ParamTarget::Opacity{}}, 0.25f));
    EXPECT_EQ(clip(3).transform.opacity, ScalarParam::constant(0.25f));
}

}  // namespace
}  // namespace morvane::models
