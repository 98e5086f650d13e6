// Refused commands: unknown ids, the project's own refusals and the commands this engine does not
// run. Each must leave the project, the history and the revisions exactly as they were.
#include <functional>

#include "engine_support.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

struct RefusalCase {
    std::string label;
    std::function<EditCommand(const Studio&)> command;
    std::string message;
};

constexpr ClipId k7{7};
constexpr TrackId kTrack7{7};
const std::string kUnknownClip = "unknown clip: ClipId#7";
const std::string kUnknownTrack = "unknown track: TrackId#7";
const std::string kUnknownMarker = "unknown marker: MarkerId#7";
const std::string kEmptyList = "invalid time range (negative or zero duration where positive required)";

ParamTarget rotation() { return ParamTarget{ParamTarget::Rotation{}}; }

std::vector<RefusalCase> unknown_id_cases() {
    using namespace cmd;
    return {
        {"duplicate_clip",
         [](const Studio& s) {
             return DuplicateClip{k7, s.overlay, at(300)};
         },
         kUnknownClip},
        {"set_generator",
         [](const Studio&) {
             return SetGenerator{k7, Generator{Generator::Text{"x", {}}}};
         },
         kUnknownClip},
        {"replace_clip_media",
         [](const Studio& s) {
             return ReplaceClipMedia{k7, s.film, span(0, 10)};
         },
         kUnknownClip},
        {"set_clip_replaceable",
         [](const Studio&) {
             return SetClipReplaceable{k7, Replaceable{1, SlotMedia::Any, "slot"}};
         },
         kUnknownClip},
        {"set_clip_text_editable",
         [](const Studio&) {
             return SetClipTextEditable{k7, true};
         },
         kUnknownClip},
        {"set_clip_transform",
         [](const Studio&) {
             return SetClipTransform{k7, TransformSample{}, std::nullopt};
         },
         kUnknownClip},
        {"set_param_keyframe",
         [](const Studio&) {
             return SetParamKeyframe{k7, rotation(), at(0), ParamValue{1.0f}, Easing{}};
         },
         kUnknownClip},
        {"remove_param_keyframe",
         [](const Studio&) {
             return RemoveParamKeyframe{k7, rotation(), at(0)};
         },
         kUnknownClip},
        {"set_param_constant",
         [](const Studio&) {
             return SetParamConstant{k7, rotation(), ParamValue{1.0f}};
         },
         kUnknownClip},
        {"set_clip_speed",
         [](const Studio&) {
             return SetClipSpeed{k7, Rational{2, 1}, false};
         },
         kUnknownClip},
        {"set_speed_curve",
         [](const Studio&) {
             return SetSpeedCurve{k7, std::nullopt};
         },
         kUnknownClip},
        {"set_clip_pitch",
         [](const Studio&) {
             return SetClipPitch{k7, false};
         },
         kUnknownClip},
        {"set_clip_crop",
         [](const Studio&) {
             return SetClipCrop{k7, CropRect{}, false, false};
         },
         kUnknownClip},
        {"set_clip_audio",
         [](const Studio&) {
             return SetClipAudio{k7, 1.0f, at(0), at(0)};
         },
         kUnknownClip},
        {"set_denoise",
         [](const Studio&) {
             return SetDenoise{k7, true};
         },
         kUnknownClip},
        {"set_clip_mask",
         [](const Studio&) {
             return SetClipMask{k7, std::nullopt};
         },
         kUnknownClip},
        {"set_clip_chroma",
         [](const Studio&) {
             return SetClipChroma{k7, std::nullopt};
         },
         kUnknownClip},
        {"set_clip_stabilize",
         [](const Studio&) {
             return SetClipStabilize{k7, std::nullopt};
         },
         kUnknownClip},
        {"set_clip_filter",
         [](const Studio&) {
             return SetClipFilter{k7, std::nullopt};
         },
         kUnknownClip},
        {"set_clip_lut",
         [](const Studio&) {
             return SetClipLut{k7, std::nullopt};
         },
         kUnknownClip},
        {"set_clip_adjustments",
         [](const Studio&) {
             return SetClipAdjustments{k7, ColorAdjustments{}};
         },
         kUnknownClip},
        {"set_clip_animation",
         [](const Studio&) {
             return SetClipAnimation{k7, AnimationSlot::In, std::nullopt};
         },
         kUnknownClip},
        {"set_audio_role",
         [](const Studio&) {
             return SetAudioRole{k7, AudioRole::Music};
         },
         kUnknownClip},
        {"add_effect",
         [](const Studio&) {
             return AddEffect{k7, std::string(EffectDef::catalog()[0].id)};
         },
         kUnknownClip},
        {"remove_effect",
         [](const Studio&) {
             return RemoveEffect{k7, 0};
         },
         kUnknownClip},
        {"move_effect",
         [](const Studio&) {
             return MoveEffect{k7, 0, 1};
         },
         kUnknownClip},
        {"set_effect_param",
         [](const Studio&) {
             return SetEffectParam{k7, 0, 0, 1.0f};
         },
         kUnknownClip},
        {"add_transition",
         [](const Studio&) {
             return AddTransition{k7, "crossfade"};
         },
         kUnknownClip},
        {"remove_transition", [](const Studio&) { return RemoveTransition{k7}; }, kUnknownClip},
        {"set_transition",
         [](const Studio&) {
             return SetTransition{k7, 12};
         },
         kUnknownClip},
        {"split_clip",
         [](const Studio&) {
             return SplitClip{k7, at(10)};
         },
         kUnknownClip},
        {"trim_clip",
         [](const Studio&) {
             return TrimClip{k7, span(0, 10)};
         },
         kUnknownClip},
        {"move_clip",
         [](const Studio& s) {
             return MoveClip{k7, s.overlay, at(300)};
         },
         kUnknownClip},
        {"remove_clip", [](const Studio&) { return RemoveClip{k7}; }, kUnknownClip},
        {"ripple_delete", [](const Studio&) { return RippleDelete{k7}; }, kUnknownClip},
        {"link_clips naming a missing clip last",
         [](const Studio& s) {
             return LinkClips{{s.b, s.c, k7}};
         },
         kUnknownClip},
        {"unlink_clips",
         [](const Studio& s) {
             return UnlinkClips{{s.a, k7}};
         },
         kUnknownClip},
        {"clear_beats", [](const Studio&) { return ClearBeats{k7}; }, kUnknownClip},
        {"add_clip",
         [](const Studio& s) {
             return AddClip{kTrack7, s.film, span(0, 10), at(0)};
         },
         kUnknownTrack},
        {"add_generated",
         [](const Studio&) {
             return AddGenerated{Generator{Generator::Text{"x", {}}}, kTrack7, span(0, 10)};
         },
         kUnknownTrack},
        {"remove_track", [](const Studio&) { return RemoveTrack{kTrack7}; }, kUnknownTrack},
        {"move_track",
         [](const Studio&) {
             return MoveTrack{kTrack7, 0};
         },
         kUnknownTrack},
        {"set_track_name",
         [](const Studio&) {
             return SetTrackName{kTrack7, "x"};
         },
         kUnknownTrack},
        {"set_track_enabled",
         [](const Studio&) {
             return SetTrackEnabled{kTrack7, false};
         },
         kUnknownTrack},
        {"set_track_muted",
         [](const Studio&) {
             return SetTrackMuted{kTrack7, true};
         },
         kUnknownTrack},
        {"set_track_locked",
         [](const Studio&) {
             return SetTrackLocked{kTrack7, true};
         },
         kUnknownTrack},
        {"set_track_duck_source",
         [](const Studio&) {
             return SetTrackDuckSource{kTrack7, true};
         },
         kUnknownTrack},
        {"shift_clips",
         [](const Studio&) {
             return ShiftClips{kTrack7, at(0), at(10)};
         },
         kUnknownTrack},
        {"remove_marker", [](const Studio&) { return RemoveMarker{MarkerId{7}}; }, kUnknownMarker},
        {"set_marker",
         [](const Studio&) {
             return SetMarker{MarkerId{7}, at(5), "x", MarkerColor::Red};
         },
         kUnknownMarker},
        {"RemoveMedia", [](const Studio&) { return RemoveMedia{MediaId{7}}; }, "unknown media: MediaId#7"},
    };
}

std::vector<RefusalCase> refused_cases() {
    using namespace cmd;
    return {
        {"remove_effect out of range",
         [](const Studio& s) {
             return RemoveEffect{s.c, 5};
         },
         "invalid parameter: effect index 5 out of range"},
        {"set_denoise on a text clip",
         [](const Studio& s) {
             return SetDenoise{s.t, true};
         },
         "invalid parameter: noise reduction requires a media-backed clip"},
        {"set_audio_role on a video track",
         [](const Studio& s) {
             return SetAudioRole{s.c, AudioRole::Music};
         },
         "track TrackId#"},
        {"clear_beats on a text clip", [](const Studio& s) { return ClearBeats{s.t}; },
         "invalid parameter: beats require a media-backed clip"},
        {"split_clip outside the clip",
         [](const Studio& s) {
             return SplitClip{s.c, at(500)};
         },
         kEmptyList},
        {"move_clip onto another clip",
         [](const Studio& s) {
             return MoveClip{s.c, s.video, at(40)};
         },
         "clip overlaps an existing clip on "},
        {"set_transition without a transition",
         [](const Studio& s) {
             return SetTransition{s.c, 12};
         },
         "invalid parameter: clip has no transition at its right junction"},
        {"shift_clips by zero",
         [](const Studio& s) {
             return ShiftClips{s.video, at(0), at(0)};
         },
         kEmptyList},
        {"shift_clips onto a clip that stays",
         [](const Studio& s) {
             return ShiftClips{s.video, at(150), at(-120)};
         },
         "clip overlaps an existing clip on "},
        {"link_clips without clips", [](const Studio&) { return LinkClips{{}}; }, kEmptyList},
        {"unlink_clips without clips", [](const Studio&) { return UnlinkClips{{}}; }, kEmptyList},
        {"unlink_clips of unlinked clips",
         [](const Studio& s) {
             return UnlinkClips{{s.b, s.c}};
         },
         kEmptyList},
        {"add_marker before the start",
         [](const Studio&) {
             return AddMarker{at(-1), "x", std::nullopt};
         },
         kEmptyList},
        {"extract_audio of a text clip",
         [](const Studio& s) {
             return ExtractAudio{s.t, std::nullopt};
         },
         "invalid parameter: extract audio requires a media-backed clip"},
        {"freeze_frame for no time",
         [](const Studio& s) {
             return FreezeFrame{s.c, at(210), at(0)};
         },
         kEmptyList},
        {"ripple_insert inside a clip",
         [](const Studio& s) {
             return RippleInsert{s.video, s.film, span(0, 24), at(10)};
         },
         "clip overlaps an existing clip on "},
        {"duck_under_voice",
         [](const Studio& s) {
             return DuckUnderVoice{{s.m}, {s.a}, {0.025f, 0.66f, 0.08f, 0.32f}};
         },
         "unsupported on this build: audio ducking needs the decoder's audio reader (deferred on mobile-support)"},
        {"detect_beats", [](const Studio& s) { return DetectBeats{s.m}; },
         "unsupported on this build: beat detection must run as an async decode/analysis background job outside "
         "pure dispatch, then apply its result in a follow-up edit"},
        {"ImportMedia of a missing file", [](const Studio& s) { return ImportMedia{s.dir.path / "absent.mp4"}; },
         "No such file or directory"},
        {"Relink to a file that is not media",
         [](const Studio& s) {
             return Relink{s.film, s.dir.path / "film.mp4"};
         },
         "unsupported: "},
        {"SaveAsTemplate into a missing folder",
         [](const Studio& s) {
             return SaveAsTemplate{s.dir.path / "absent" / "t.morvanet", {}};
         },
         ""},
        {"ApplyTemplate of a missing file",
         [](const Studio& s) {
             return ApplyTemplate{s.dir.path / "t.morvanet", {}};
         },
         "invalid project file: "},
    };
}

// After one recorded edit and one undo, so that both stacks hold a step the refusal must keep.
void expect_refused_without_trace(const RefusalCase& c, bool prefix_only) {
    Studio studio;
    Rig rig;
    Engine engine = rig.engine(studio.project);
    ASSERT_TRUE(engine.apply(cmd::SetProjectName{"first"}));
    ASSERT_TRUE(engine.apply(cmd::SetProjectName{"second"}));
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    const Observed before(engine);

    auto outcome = engine.apply(c.command(studio));
    ASSERT_FALSE(outcome) << "accepted: " << to_string(*outcome);
    if (prefix_only) {
        EXPECT_TRUE(outcome.error().message().starts_with(c.message)) << outcome.error().message();
    } else {
        EXPECT_EQ(outcome.error().message(), c.message);
    }
    EXPECT_TRUE(Observed(engine) == before);
}

class UnknownIds : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(UnknownIds, RecordNothingAndLeaveTheRevisionsAlone) { expect_refused_without_trace(GetParam(), false); }

class RefusedCommands : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedCommands, LeaveProjectHistoryAndRevisionsAsTheyWere) { expect_refused_without_trace(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(EveryKind, UnknownIds, ::testing::ValuesIn(unknown_id_cases()), label_name<RefusalCase>);
INSTANTIATE_TEST_SUITE_P(EveryKind, RefusedCommands, ::testing::ValuesIn(refused_cases()), label_name<RefusalCase>);

}  // namespace
}  // namespace morvane::engine
