// The transform, crop, effect-chain and transition tools on the shared project.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "validate_fixture.hpp"

namespace morvane::ai {
namespace {

using namespace testing;
namespace cmd = engine::cmd;

// The fixture with a blur and a vignette on clip 5, a crop and a vertical flip on it, a
// transition from clip 9 and a moved, scaled first frame on clip 5.
models::Project with_effects() {
    models::Project project = fixture();
    models::Clip& clip = *project.timeline.clip(kVideoClip);
    clip.effects = {models::EffectInstance{"gaussian_blur", {}}, models::EffectInstance{"vignette", {}}};
    clip.crop = models::CropRect{0.1f, 0.2f, 0.5f, 0.6f};
    clip.flip_v = true;
    clip.transform.position = models::Vec2Param::keyframed({{0, {0.25f, -0.5f}, {}}, {24, {1.0f, 1.0f}, {}}});
    clip.transform.scale = models::ScalarParam::constant(2.0f);
    clip.transform.rotation = models::ScalarParam::constant(30.0f);
    project.timeline
        .insert_clip(kStickerLane,
                     generated_clip(ClipId{31}, models::Generator{models::Generator::SolidColor{}}, seconds_span(5, 1)))
        .value();
    project.timeline.track(kStickerLane)
        ->upsert_transition(models::Transition::make(kSolidClip, ClipId{31}, "slide", 12));
    return project;
}

TEST(PictureTools, TransformKeepsTheFirstFrameOfWhatIsLeftOut) {
    const models::Project project = with_effects();
    const auto faded = lowered<cmd::SetClipTransform>("set_clip_transform", R"({"clip": 5, "opacity": 0.5})", project);
    EXPECT_EQ(faded.clip, kVideoClip);
    EXPECT_EQ(faded.transform, (models::TransformSample{0.25f, -0.5f, 0.5f, 0.5f, 2.0f, 30.0f, 0.5f}));
    EXPECT_FALSE(faded.time.has_value());
    // Clips on audio lanes pass: the lane is not looked at.
    EXPECT_EQ(outcome("set_clip_transform", R"({"clip": 12, "rotation": 90})"), "lowered to set_clip_transform");
    expect_outcomes({
        {"set_clip_transform", R"({"clip": 5, "opacity": 1.5})", "invalid transform: opacity must be in 0..=1"},
        {"set_clip_transform", R"({"clip": 5, "scale": 0})", "invalid transform: scale must be positive"},
        {"set_clip_transform", R"({"clip": 5, "position_x": 1e300})", "invalid transform: non-finite component"},
    });
}

TEST(PictureTools, CropSpeaksInMarginsAndKeepsWhatIsLeftOut) {
    const models::Project project = with_effects();
    const auto flipped = lowered<cmd::SetClipCrop>("set_clip_crop", R"({"clip": 5, "flip_h": true})", project);
    EXPECT_EQ(flipped.crop, (models::CropRect{0.1f, 0.2f, 0.5f, 0.6f}));
    EXPECT_TRUE(flipped.flip_h);
    EXPECT_TRUE(flipped.flip_v);
    const auto left = lowered<cmd::SetClipCrop>("set_clip_crop", R"({"clip": 9, "left": 0.25, "bottom": 0.5})");
    EXPECT_EQ(left.crop, (models::CropRect{0.25f, 0.0f, 0.75f, 0.5f}));
    EXPECT_FALSE(left.flip_h);

    expect_outcomes({
        {"set_clip_crop", R"({"clip": 5, "left": 0.6, "right": 0.6})",
         "crop leaves no visible frame: left 0.6 + right 0.6 and top 0 + bottom 0 must each keep at least 1% of the "
         "frame"},
        {"set_clip_crop", R"({"clip": 5, "left": 1})", "left must be a fraction between 0 and 1 (got 1)"},
        {"set_clip_crop", R"({"clip": 5, "top": -0.1, "left": 2})", "left must be a fraction between 0 and 1 (got 2)"},
        {"set_clip_crop", R"({"clip": 5, "bottom": -0.1})", "bottom must be a fraction between 0 and 1 (got -0.1)"},
        {"set_clip_crop", R"({"clip": 12, "left": 1})", "clip 12 is on an audio lane; there is no frame to crop"},
    });
}

TEST(PictureTools, EffectChainIndicesAndParameters) {
    const models::Project project = with_effects();
    EXPECT_EQ(lowered<cmd::AddEffect>("add_effect", R"({"clip": 9, "effect": "glow"})").effect_id, "glow");
    EXPECT_EQ(lowered<cmd::RemoveEffect>("remove_effect", R"({"clip": 5, "index": 1})", project).index, 1u);
    const auto moved =
        lowered<cmd::MoveEffect>("move_effect", R"({"clip": 5, "from_index": 1, "to_index": 0})", project);
    EXPECT_EQ(moved.from, 1u);
    EXPECT_EQ(moved.to, 0u);
    const auto at_bound = lowered<cmd::SetEffectParam>(
        "set_effect_param", R"({"clip": 5, "index": 0, "param": "radius", "value": 64})", project);
    EXPECT_EQ(at_bound.effect, 0u);
    EXPECT_EQ(at_bound.param, 0u);
    EXPECT_EQ(at_bound.value, 64.0f);

    models::Project stray = project;
    stray.timeline.clip(kVideoClip)->effects.push_back(models::EffectInstance{"sepia", {}});
    expect_outcomes(
        {
            {"add_effect", R"({"clip": 5, "effect": "blur"})",
             "unknown effect 'blur'; available effects: gaussian_blur, vignette, sharpen, pixelate, glitch, "
             "chromatic_aberration, grain, glow, zoom_blur, mirror"},
            {"add_effect", R"({"clip": 12, "effect": "blur"})",
             "clip 12 is on an audio lane; effects need a visual frame"},
            {"remove_effect", R"({"clip": 9, "index": 0})", "clip 9 has no effect at index 0 (chain length 0)"},
            {"move_effect", R"({"clip": 5, "from_index": 1, "to_index": 1})",
             "effect 1 on clip 5 is already at index 1; move_effect would make no change"},
            {"move_effect", R"({"clip": 5, "from_index": 4, "to_index": 9})",
             "clip 5 has no effect at index 4 (chain length 3)"},
            {"move_effect", R"({"clip": 5, "from_index": 0, "to_index": 3})",
             "clip 5 has no effect at index 3 (chain length 3)"},
            {"set_effect_param", R"({"clip": 5, "index": 0, "param": "radius", "value": 64.5})",
             "radius must be between 0 and 64 (got 64.5)"},
            {"set_effect_param", R"({"clip": 5, "index": 0, "param": "Radius", "value": 1})",
             "effect 'gaussian_blur' has no parameter 'Radius'; parameters: radius"},
            {"set_effect_param", R"({"clip": 5, "index": 2, "param": "radius", "value": 1})",
             "effect 'sepia' on clip 5 is not in the catalog"},
        },
        stray);
}

TEST(PictureTools, TransitionsNeedACompositingLaneAndANeighbour) {
    const models::Project project = with_effects();
    EXPECT_EQ(lowered<cmd::AddTransition>("add_transition", R"({"clip": 9, "transition": "crossfade"})", project)
                  .transition_id,
              "crossfade");
    EXPECT_EQ(lowered<cmd::RemoveTransition>("remove_transition", R"({"clip": 9})", project).clip, kSolidClip);
    EXPECT_EQ(lowered<cmd::SetTransition>("set_transition", R"({"clip": 9, "seconds": 0.001})", project).duration, 1);
    EXPECT_EQ(lowered<cmd::SetTransition>("set_transition", R"({"clip": 9, "seconds": 1.5})", project).duration, 36);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(check(WireCommand{SetTransition{9, nan}}, project).error(),
              "transition duration must be positive (got NaNs)");
    expect_outcomes(
        {
            {"add_transition", R"({"clip": 12, "transition": "bogus"})",
             "clip 12 is on a Audio lane; transitions need a lane that composites frames (video, sticker, or text)"},
            {"add_transition", R"({"clip": 9, "transition": "fade"})",
             "unknown transition 'fade'; available transitions: crossfade, dip_to_black, dip_to_white, wipe_left, "
             "wipe_right, wipe_up, wipe_down, slide"},
            {"add_transition", R"({"clip": 10, "transition": "slide"})",
             "clip 10 has no clip butting against its right edge to transition into"},
            // Clip 5 ends at 4 s; the still starts a second later.
            {"add_transition", R"({"clip": 5, "transition": "slide"})",
             "clip 5 has no clip butting against its right edge to transition into"},
            {"remove_transition", R"({"clip": 5})", "clip 5 has no transition at its right cut"},
            {"set_transition", R"({"clip": 5, "seconds": 1})", "clip 5 has no transition at its right cut"},
            {"set_transition", R"({"clip": 9, "seconds": 0})", "transition duration must be positive (got 0s)"},
            {"set_transition", R"({"clip": 9, "seconds": -1})", "transition duration must be positive (got -1s)"},
            {"set_transition", R"({"clip": 9, "seconds": 1e300})",
             "duration of 1" + std::string(300, '0') + "s is out of range"},
        },
        project);
}

}  // namespace
}  // namespace morvane::ai
