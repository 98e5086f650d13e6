// The keyframe, parameter, speed, sound and look tools on the shared project, with the order in
// which their checks run.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "morvane/models/retiming.hpp"
#include "validate_fixture.hpp"

namespace morvane::ai {
namespace {

using namespace testing;
namespace cmd = engine::cmd;

TEST(KeyframeTools, ValuesFitTheirPropertyAndTimesTheClip) {
    const auto keyframe = lowered<cmd::SetParamKeyframe>("set_param_keyframe",
                                                         R"({"clip": 5, "param": "scale", "at": 3.97, "value": 2})");
    EXPECT_EQ(keyframe.target, models::ParamTarget{models::ParamTarget::Scale{}});
    EXPECT_EQ(keyframe.time, (models::RationalTime{95, k24}));
    EXPECT_EQ(keyframe.value, models::ParamValue{2.0f});
    EXPECT_EQ(keyframe.easing, models::Easing::linear());
    const auto eased = lowered<cmd::SetParamKeyframe>(
        "set_param_keyframe", R"({"clip": 12, "param": "volume", "at": 2, "value": 0.5, "easing": "ease_out"})");
    EXPECT_EQ(eased.easing, models::Easing::ease_out());
    const auto removed =
        lowered<cmd::RemoveParamKeyframe>("remove_param_keyframe", R"({"clip": 5, "param": "rotation", "at": 2.5})");
    EXPECT_EQ(removed.time, (models::RationalTime{60, k24}));
    const auto constant = lowered<cmd::SetParamConstant>(
        "set_param_constant", R"({"clip": 5, "param": "position", "position": [0.1, -0.2]})");
    EXPECT_EQ(constant.value, (models::ParamValue{models::Vec2{0.1f, -0.2f}}));

    expect_outcomes({
        {"set_param_keyframe", R"({"clip": 5, "param": "scale", "at": 3, "position": [1, 2]})",
         "param 'Scale' needs the 'value' argument (a number)"},
        {"set_param_keyframe", R"({"clip": 5, "param": "scale", "at": 3.98})",
         "keyframe position 3.980s is outside clip 5 (2.000s to 4.000s)"},
        {"set_param_keyframe", R"({"clip": 5, "param": "scale", "at": 1e300})",
         "at of 1" + std::string(300, '0') + "s is out of range"},
        {"remove_param_keyframe", R"({"clip": 5, "param": "scale", "at": 4})",
         "keyframe position 4.000s is outside clip 5 (2.000s to 4.000s)"},
        {"set_param_constant", R"({"clip": 5, "param": "position", "value": 1})",
         "param 'position' needs the 'position' argument as [x, y]"},
        {"set_param_constant", R"({"clip": 50, "param": "position", "value": 1})",
         "clip 50 does not exist; clips on the timeline: 5, 8, 9, 10, 11, 12, 13"},
    });
}

TEST(SpeedTools, MediaClipsOnlyAndOmittedValuesKept) {
    models::Project project = fixture();
    project.timeline.clip(kVideoClip)->speed = {3, 2};
    const auto reversed = lowered<cmd::SetClipSpeed>("set_clip_speed", R"({"clip": 5, "reversed": true})", project);
    EXPECT_EQ(reversed.speed, (models::Rational{3, 2}));
    EXPECT_TRUE(reversed.reversed);
    const auto slowed = lowered<cmd::SetClipSpeed>("set_clip_speed", R"({"clip": 5, "speed": 0.333})", project);
    EXPECT_EQ(slowed.speed, (models::Rational{33, 100}));
    EXPECT_FALSE(slowed.reversed);
    EXPECT_FALSE(lowered<cmd::SetSpeedCurve>("set_speed_curve", R"({"clip": 5})").curve.has_value());
    EXPECT_EQ(lowered<cmd::SetSpeedCurve>("set_speed_curve", R"({"clip": 5, "preset": "hero"})").curve,
              models::ScalarParam::keyframed(*models::SpeedRamp::preset("hero")));
    EXPECT_FALSE(
        lowered<cmd::SetClipPitch>("set_clip_pitch", R"({"clip": 12, "preserve_pitch": false})").preserve_pitch);

    expect_outcomes({
        {"set_clip_speed", R"({"clip": 8, "speed": 500})",
         "clip 8 is a generated clip; set_clip_speed only works on media clips (footage with a source file)"},
        {"set_clip_speed", R"({"clip": 5, "speed": 0.0499})", "speed must be between 0.05 and 100 (got 0.0499)"},
        {"set_speed_curve", R"({"clip": 10})",
         "clip 10 is a generated clip; set_speed_curve only works on media clips (footage with a source file)"},
        {"set_speed_curve", R"({"clip": 5, "preset": "warp"})",
         "unknown speed ramp preset 'warp'; choose one of: ramp_up, ramp_down, montage, hero, bullet"},
        {"set_clip_pitch", R"({"clip": 9, "preserve_pitch": true})",
         "clip 9 is a generated clip; set_clip_pitch only works on media clips (footage with a source file)"},
    });
}

TEST(SoundTools, TheAudibleClipCarriesTheSound) {
    const auto full = lowered<cmd::SetClipAudio>("set_clip_audio", R"({"clip": 12, "volume": 10, "fade_in": 2})");
    EXPECT_EQ(full.volume, 10.0f);
    EXPECT_EQ(full.fade_in, (models::RationalTime{48, k24}));
    EXPECT_EQ(full.fade_out, (models::RationalTime{0, k24}));
    const auto kept = lowered<cmd::SetClipAudio>("set_clip_audio", R"({"clip": 13, "fade_out": 0.5})");
    EXPECT_FALSE(kept.volume.has_value());
    EXPECT_EQ(kept.fade_out, (models::RationalTime{12, k24}));
    EXPECT_TRUE(lowered<cmd::SetDenoise>("set_denoise", R"({"clip": 13, "denoise": true})").enabled);
    // A video-lane clip whose sound was never extracted keeps its own sound.
    EXPECT_EQ(outcome("set_denoise", R"({"clip": 11, "denoise": true})"), "lowered to set_denoise");

    models::Project frozen = fixture();
    frozen.timeline.clip(kPhotoClip)->freeze_frame = true;
    expect_outcomes(
        {
            {"set_clip_audio", R"({"clip": 5, "volume": 11})",
             "clip 5 is not on an audio lane; its audio plays through linked clip 12 \u2014 call set_clip_audio on "
             "clip 12 "
             "instead"},
            {"set_denoise", R"({"clip": 5, "denoise": true})",
             "clip 5 is not on an audio lane; its audio plays through linked clip 12 \u2014 call set_denoise on clip "
             "12 "
             "instead"},
            {"set_clip_audio", R"({"clip": 12, "fade_in": 2.05})", "fade_in of 2.05s is longer than clip 12 (2.000s)"},
            {"set_clip_audio", R"({"clip": 12, "volume": 10.01})",
             "volume must be between 0 (mute) and 10 (got 10.01)"},
            {"set_clip_audio", R"({"clip": 12, "volume": -0.1})", "volume must be between 0 (mute) and 10 (got -0.1)"},
            {"set_clip_audio", R"({"clip": 12, "fade_out": -1})", "fade_out must not be negative (got -1s)"},
            {"set_clip_audio", R"({"clip": 12, "fade_out": 1e300})",
             "fade_out of 1" + std::string(300, '0') + "s is out of range"},
            {"set_clip_audio", R"({"clip": 8, "volume": -1})",
             "clip 8 is a generated clip; set_clip_audio only works on media clips (footage with a source file)"},
            {"set_denoise", R"({"clip": 8, "denoise": true})",
             "clip 8 is a generated clip; set_denoise only works on media clips (footage with a source file)"},
            {"set_clip_audio", R"({"clip": 11, "volume": 1})",
             "clip 11 is not on an audio lane and has no linked audio companion; there is nothing audible to adjust"},
            {"set_denoise", R"({"clip": 11, "denoise": true})",
             "clip 11 is not on an audio lane and has no linked audio companion; there is nothing audible to clean"},
        },
        frozen);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(check(WireCommand{SetClipAudio{12, nan, {}, {}}}).error(),
              "volume must be between 0 (mute) and 10 (got NaN)");
    EXPECT_EQ(check(WireCommand{SetClipAudio{12, {}, nan, {}}}).error(), "fade_in must be a finite number");
    EXPECT_EQ(check(WireCommand{SetClipAudio{12, {}, {}, -std::numeric_limits<double>::infinity()}}).error(),
              "fade_out must not be negative (got -infs)");

    EXPECT_EQ(lowered<cmd::SetAudioRole>("set_audio_role", R"({"clip": 13, "role": "voiceover"})").role,
              models::AudioRole::Voiceover);
    EXPECT_FALSE(lowered<cmd::SetAudioRole>("set_audio_role", R"({"clip": 13})").role.has_value());
    EXPECT_EQ(outcome("set_audio_role", R"({"clip": 5, "role": "music"})"),
              "clip 5 is not on an audio lane; set_audio_role only works on audio clips");
}

TEST(LookTools, VisualLanesFirstThenMediaThenValues) {
    const auto mask = lowered<cmd::SetClipMask>("set_clip_mask", R"({"clip": 5, "mask": {"kind": "star"}})");
    EXPECT_EQ(mask.mask, (models::Mask{models::MaskKind::Star, 0.0f, false}));
    EXPECT_FALSE(lowered<cmd::SetClipMask>("set_clip_mask", R"({"clip": 5, "mask": null})").mask.has_value());
    EXPECT_EQ(
        lowered<cmd::SetClipChroma>("set_clip_chroma", R"({"clip": 5, "chroma": {"rgb": [0, 255, 0]}})").chroma_key,
        (models::ChromaKey{{0, 255, 0}, 0.0f, 0.0f}));
    EXPECT_EQ(lowered<cmd::SetClipStabilize>("set_clip_stabilize", R"({"clip": 5, "level": "max_smooth"})").level,
              models::StabilizeLevel::MaxSmooth);
    EXPECT_EQ(lowered<cmd::SetClipFilter>("set_clip_filter", R"({"clip": 8, "filter": {"id": "warm"}})").filter,
              (models::Filter{"warm", 0.8f}));
    const auto adjusted =
        lowered<cmd::SetClipAdjustments>("set_clip_adjustments", R"({"clip": 9, "contrast": -1, "temperature": 0.5})");
    EXPECT_EQ(adjusted.adjust, (models::ColorAdjustments{0.0f, -1.0f, 0.0f, 0.0f, 0.5f}));
    const auto typed = lowered<cmd::SetClipAnimation>("set_clip_animation",
                                                      R"({"clip": 8, "slot": "combo", "animation": "typewriter"})");
    EXPECT_EQ(typed.slot, models::AnimationSlot::Combo);
    EXPECT_EQ(typed.animation, models::AnimationRef{"typewriter"});
    EXPECT_FALSE(lowered<cmd::SetClipAnimation>("set_clip_animation", R"({"clip": 9, "slot": "out"})").animation);

    expect_outcomes({
        {"set_clip_mask", R"({"clip": 12, "mask": {"kind": "star"}})",
         "clip 12 is on an audio lane; masks need a visual frame"},
        {"set_clip_mask", R"({"clip": 9, "mask": {"kind": "star"}})",
         "clip 9 is a generated clip; set_clip_mask only works on media clips (footage with a source file)"},
        {"set_clip_mask", R"({"clip": 5, "mask": {"kind": "star", "feather": 2}})",
         "mask feather must be between 0 and 1 (got 2)"},
        {"set_clip_chroma", R"({"clip": 13})", "clip 13 is on an audio lane; chroma key needs a visual frame"},
        {"set_clip_chroma", R"({"clip": 5, "chroma": {"rgb": [0, 0, 0], "strength": 2, "shadow": 5}})",
         "chroma strength must be between 0 and 1 (got 2)"},
        {"set_clip_stabilize", R"({"clip": 11, "level": "smooth"})",
         "clip 11 is a still image; stabilization requires video"},
        {"set_clip_stabilize", R"({"clip": 10})",
         "clip 10 is a generated clip; set_clip_stabilize only works on media clips (footage with a source file)"},
        {"set_clip_stabilize", R"({"clip": 12})", "clip 12 is on an audio lane; stabilization needs a visual frame"},
        {"set_clip_filter", R"({"clip": 12})", "clip 12 is on an audio lane; filters need a visual frame"},
        {"set_clip_filter", R"({"clip": 5, "filter": {"id": "sepia"}})",
         "unknown filter 'sepia'; available filters: vivid, warm, cool, mono, fade, chrome, noir, sunset, forest, "
         "berry"},
        {"set_clip_adjustments", R"({"clip": 13, "brightness": 5})",
         "clip 13 is on an audio lane; adjustments need a visual frame"},
        {"set_clip_adjustments", R"({"clip": 5, "exposure": 1.5, "brightness": -2})",
         "brightness must be between -1 and 1 (got -2)"},
        {"set_clip_animation", R"({"clip": 12, "slot": "in"})",
         "clip 12 is on an audio lane; animations need a visual frame"},
        {"set_clip_animation", R"({"clip": 9, "slot": "combo", "animation": "typewriter"})",
         "animation 'typewriter' is a text-only preset"},
        {"set_clip_animation", R"({"clip": 5, "slot": "out", "animation": "fade_in"})",
         "animation 'fade_in' does not fit the out slot"},
        {"set_clip_animation", R"({"clip": 5, "slot": "in", "animation": "wobble"})",
         "unknown animation 'wobble'; available animations include fade_in, fade_out, pulse, slide_up, zoom_in, and "
         "others from the catalog"},
    });
}

}  // namespace
}  // namespace morvane::ai
