// Every edit command applied, undone and redone on a small studio project: the change it
// reports, the undo record it leaves and the revision counters.
#include <functional>
#include <set>

#include "engine_support.hpp"
#include "morvane/models/retiming.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;
using Kind = EngineChange::Kind;

// The ids the counters hand out next, for the commands that create something.
struct Next {
    ClipId clip{id_counter(IdCounterKind::Clip).peek()};
    TrackId track{id_counter(IdCounterKind::Track).peek()};
    MarkerId marker{id_counter(IdCounterKind::Marker).peek()};
};

struct CommandCase {
    std::string label;
    std::function<EditCommand(const Studio&)> command;
    Kind kind;
    std::function<EngineChange::Target(const Studio&, const Next&)> target;
    std::string record;
};

template <class F>
std::function<EngineChange::Target(const Studio&, const Next&)> of(F pick) {
    return [pick](const Studio& s, const Next& n) -> EngineChange::Target { return pick(s, n); };
}

const auto kNone = of([](const Studio&, const Next&) { return std::monostate{}; });
const auto kNewClip = of([](const Studio&, const Next& n) { return n.clip; });
const auto kClipA = of([](const Studio& s, const Next&) { return s.a; });
const auto kClipB = of([](const Studio& s, const Next&) { return s.b; });
const auto kClipC = of([](const Studio& s, const Next&) { return s.c; });
const auto kClipO = of([](const Studio& s, const Next&) { return s.o; });
const auto kClipT = of([](const Studio& s, const Next&) { return s.t; });
const auto kClipM = of([](const Studio& s, const Next&) { return s.m; });
const auto kVideo = of([](const Studio& s, const Next&) { return s.video; });
const auto kOverlay = of([](const Studio& s, const Next&) { return s.overlay; });
const auto kMarker = of([](const Studio& s, const Next&) { return s.marker; });

ParamTarget opacity() { return ParamTarget{ParamTarget::Opacity{}}; }

std::vector<CommandCase> edit_cases() {
    using namespace cmd;
    const std::string snap = "ClipSnapshot";
    const std::string guarded_split = "CompoundEntry[SplitUndo, TransitionsRecord]";
    return {
        {"add_track",
         [](const Studio&) {
             return AddTrack{TrackKind::Video, "B-roll", false, {}};
         },
         Kind::CreatedTrack, of([](const Studio&, const Next& n) { return n.track; }), "RemoveTrackRecord"},
        {"add_track at a position",
         [](const Studio&) {
             return AddTrack{TrackKind::Text, "Lower thirds", true, 0};
         },
         Kind::CreatedTrack, of([](const Studio&, const Next& n) { return n.track; }), "RemoveTrackRecord"},
        {"add_clip",
         [](const Studio& s) {
             return AddClip{s.overlay, s.film, span(0, 24), at(300)};
         },
         Kind::Created, kNewClip, "RemoveClipRecord"},
        {"duplicate_clip",
         [](const Studio& s) {
             return DuplicateClip{s.c, s.overlay, at(100)};
         },
         Kind::Created, kNewClip, "RemoveClipRecord"},
        {"add_generated",
         [](const Studio& s) {
             return AddGenerated{Generator{Generator::Text{"Bye", {}}}, s.text, span(100, 24)};
         },
         Kind::Created, kNewClip, "RemoveClipRecord"},
        {"set_generator",
         [](const Studio& s) {
             return SetGenerator{s.t, Generator{Generator::Text{"Changed", {}}}};
         },
         Kind::Updated, kClipT, snap},
        {"replace_clip_media",
         [](const Studio& s) {
             return ReplaceClipMedia{s.c, s.film, span(500, 48)};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_replaceable",
         [](const Studio& s) {
             return SetClipReplaceable{s.c, Replaceable{1, SlotMedia::VideoOnly, "Hero"}};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_text_editable",
         [](const Studio& s) {
             return SetClipTextEditable{s.t, true};
         },
         Kind::Updated, kClipT, snap},
        {"set_clip_transform",
         [](const Studio& s) {
             return SetClipTransform{s.c, TransformSample{.scale = 2.0f}, std::nullopt};
         },
         Kind::Updated, kClipC, snap},
        {"set_param_keyframe",
         [](const Studio& s) {
             return SetParamKeyframe{s.c, opacity(), at(210), ParamValue{0.5f}, Easing::ease_in()};
         },
         Kind::Updated, kClipC, snap},
        {"remove_param_keyframe",
         [](const Studio& s) {
             return RemoveParamKeyframe{s.c, opacity(), at(220)};
         },
         Kind::Updated, kClipC, snap},
        {"set_param_constant",
         [](const Studio& s) {
             return SetParamConstant{s.c, ParamTarget{ParamTarget::Rotation{}}, ParamValue{45.0f}};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_speed",
         [](const Studio& s) {
             return SetClipSpeed{s.c, Rational{1, 2}, true};
         },
         Kind::Updated, kClipC, snap},
        {"set_speed_curve",
         [](const Studio& s) {
             return SetSpeedCurve{s.c, ScalarParam::keyframed(*SpeedRamp::preset("ramp_up"))};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_pitch",
         [](const Studio& s) {
             return SetClipPitch{s.c, false};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_crop",
         [](const Studio& s) {
             return SetClipCrop{s.c, CropRect{0.1f, 0.1f, 0.8f, 0.8f}, true, false};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_audio",
         [](const Studio& s) {
             return SetClipAudio{s.m, 0.5f, at(12), at(12)};
         },
         Kind::Updated, kClipM, snap},
        {"set_denoise",
         [](const Studio& s) {
             return SetDenoise{s.m, true};
         },
         Kind::Updated, kClipM, snap},
        {"set_clip_mask",
         [](const Studio& s) {
             return SetClipMask{s.c, Mask{MaskKind::Circle, 0.2f, false}};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_chroma",
         [](const Studio& s) {
             return SetClipChroma{s.c, ChromaKey{{0, 255, 0}, 0.5f, 0.1f}};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_stabilize",
         [](const Studio& s) {
             return SetClipStabilize{s.c, StabilizeLevel::Smooth};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_filter",
         [](const Studio& s) {
             return SetClipFilter{s.c, Filter{"warm", 0.5f}};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_lut",
         [](const Studio& s) {
             return SetClipLut{s.c, Lut{"/luts/warm.cube", 0.5f}};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_adjustments",
         [](const Studio& s) {
             return SetClipAdjustments{s.c, ColorAdjustments{0.1f, 0.2f, 0.0f, 0.0f, 0.0f}};
         },
         Kind::Updated, kClipC, snap},
        {"set_clip_animation",
         [](const Studio& s) {
             return SetClipAnimation{s.c, AnimationSlot::In, AnimationRef{"fade_in"}};
         },
         Kind::Updated, kClipC, snap},
        {"set_audio_role",
         [](const Studio& s) {
             return SetAudioRole{s.m, AudioRole::Music};
         },
         Kind::Updated, kClipM, snap},
        {"add_effect",
         [](const Studio& s) {
             return AddEffect{s.c, std::string(EffectDef::catalog()[2].id)};
         },
         Kind::Updated, kClipC, snap},
        {"remove_effect",
         [](const Studio& s) {
             return RemoveEffect{s.c, 0};
         },
         Kind::Updated, kClipC, snap},
        {"move_effect",
         [](const Studio& s) {
             return MoveEffect{s.c, 0, 1};
         },
         Kind::Updated, kClipC, snap},
        {"set_effect_param",
         [](const Studio& s) {
             return SetEffectParam{s.c, 0, 0, 10.0f};
         },
         Kind::Updated, kClipC, snap},
        {"add_transition",
         [](const Studio& s) {
             return AddTransition{s.a, "dip_to_black"};
         },
         Kind::Updated, kClipA, "TransitionsRecord"},
        {"remove_transition", [](const Studio& s) { return RemoveTransition{s.a}; }, Kind::Updated, kClipA,
         "TransitionsRecord"},
        {"set_transition",
         [](const Studio& s) {
             return SetTransition{s.a, 12};
         },
         Kind::Updated, kClipA, "TransitionsRecord"},
        {"split_clip",
         [](const Studio& s) {
             return SplitClip{s.c, at(224)};
         },
         Kind::Created, kNewClip, "SplitUndo"},
        {"split_clip ending a transition",
         [](const Studio& s) {
             return SplitClip{s.a, at(24)};
         },
         Kind::Created, kNewClip, guarded_split},
        {"trim_clip",
         [](const Studio& s) {
             return TrimClip{s.c, span(200, 24)};
         },
         Kind::Updated, kClipC, snap},
        {"move_clip to another track",
         [](const Studio& s) {
             return MoveClip{s.c, s.overlay, at(400)};
         },
         Kind::Updated, kClipC, "MoveClipRecord"},
        {"move_clip away from its transition",
         [](const Studio& s) {
             return MoveClip{s.b, s.video, at(120)};
         },
         Kind::Updated, kClipB, "CompoundEntry[MoveClipRecord, TransitionsRecord]"},
        {"remove_clip", [](const Studio& s) { return RemoveClip{s.o}; }, Kind::Removed, kClipO, "RestoreClipRecord"},
        {"remove_clip with a transition", [](const Studio& s) { return RemoveClip{s.b}; }, Kind::Removed, kClipB,
         "CompoundEntry[RestoreClipRecord, TransitionsRecord]"},
        {"remove_track", [](const Studio& s) { return RemoveTrack{s.overlay}; }, Kind::RemovedTrack, kOverlay,
         "RestoreTrackRecord"},
        {"remove_track holding a transition", [](const Studio& s) { return RemoveTrack{s.video}; }, Kind::RemovedTrack,
         kVideo, "RestoreTrackRecord"},
        {"move_track",
         [](const Studio& s) {
             return MoveTrack{s.voice, 0};
         },
         Kind::UpdatedTrack, of([](const Studio& s, const Next&) { return s.voice; }), "TrackMoveRecord"},
        {"set_track_name",
         [](const Studio& s) {
             return SetTrackName{s.video, "Renamed"};
         },
         Kind::UpdatedTrack, kVideo, "TrackNameRecord"},
        {"set_track_enabled",
         [](const Studio& s) {
             return SetTrackEnabled{s.video, false};
         },
         Kind::UpdatedTrack, kVideo, "TrackFlagsRecord"},
        {"set_track_muted",
         [](const Studio& s) {
             return SetTrackMuted{s.video, true};
         },
         Kind::UpdatedTrack, kVideo, "TrackFlagsRecord"},
        {"set_track_locked",
         [](const Studio& s) {
             return SetTrackLocked{s.video, true};
         },
         Kind::UpdatedTrack, kVideo, "TrackFlagsRecord"},
        {"set_track_duck_source",
         [](const Studio& s) {
             return SetTrackDuckSource{s.video, true};
         },
         Kind::UpdatedTrack, kVideo, "TrackFlagsRecord"},
        {"ripple_delete", [](const Studio& s) { return RippleDelete{s.c}; }, Kind::Removed, kClipC,
         "RippleRestoreRecord"},
        {"ripple_delete ending a transition", [](const Studio& s) { return RippleDelete{s.a}; }, Kind::Removed, kClipA,
         "CompoundEntry[RippleRestoreRecord, TransitionsRecord]"},
        {"shift_clips",
         [](const Studio& s) {
             return ShiftClips{s.video, at(150), at(48)};
         },
         Kind::ShiftedTrack, kVideo, "ShiftRecord"},
        {"link_clips",
         [](const Studio& s) {
             return LinkClips{{s.b, s.c}};
         },
         Kind::Updated, kClipB, "LinkRecord"},
        {"unlink_clips", [](const Studio& s) { return UnlinkClips{{s.a}}; }, Kind::Updated, kClipA, "LinkRecord"},
        {"clear_beats", [](const Studio& s) { return ClearBeats{s.m}; }, Kind::Updated, kClipM, "BeatsRecord"},
        {"add_marker",
         [](const Studio&) {
             return AddMarker{at(20), "Chorus", std::nullopt};
         },
         Kind::CreatedMarker, of([](const Studio&, const Next& n) { return n.marker; }), "RemoveMarkerRecord"},
        {"remove_marker", [](const Studio& s) { return RemoveMarker{s.marker}; }, Kind::RemovedMarker, kMarker,
         "RestoreMarkerRecord"},
        {"set_marker",
         [](const Studio& s) {
             return SetMarker{s.marker, at(30), "Verse", MarkerColor::Red};
         },
         Kind::UpdatedMarker, kMarker, "MarkerRecord"},
        {"set_project_name", [](const Studio&) { return SetProjectName{"Holiday"}; }, Kind::UpdatedProject, kNone,
         "ProjectNameRecord"},
        {"set_canvas",
         [](const Studio&) {
             return SetCanvas{CanvasAspect::Tall9x16, {10, 20, 30}};
         },
         Kind::UpdatedCanvas, kNone, "CanvasRecord"},
    };
}

class CommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, AppliesUndoesAndRedoesBetweenExactlyTwoStates) {
    const CommandCase& c = GetParam();
    Studio studio;
    Rig rig;
    Engine engine = rig.engine(studio.project);
    const Project before = engine.project();
    const Next next;

    auto outcome = engine.apply(c.command(studio));
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(to_string(*outcome), to_string(ApplyOutcome{ApplyOutcome::Edited{{c.kind, c.target(studio, next)}}}));
    EXPECT_EQ(undo_names(engine), std::vector<std::string>{c.record});
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_FALSE(engine.is_saved());
    const Project after = engine.project();
    EXPECT_FALSE(after == before) << "the command changed nothing";

    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == before);
    EXPECT_TRUE(undo_names(engine).empty());
    EXPECT_EQ(redo_names(engine).size(), 1u);
    EXPECT_EQ(engine.revision(), 2u);

    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == after);
    EXPECT_EQ(undo_names(engine).size(), 1u);
    EXPECT_EQ(engine.revision(), 3u);

    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == before);
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == after);
    EXPECT_EQ(engine.revision(), 5u);
}

INSTANTIATE_TEST_SUITE_P(EditCommands, CommandTable, ::testing::ValuesIn(edit_cases()), label_name<CommandCase>);

TEST(CommandTableCoverage, EveryEditCommandHasARowOrARefusal) {
    std::set<std::string> covered;
    for (const auto& c : edit_cases()) {
        Studio studio;
        covered.insert(std::string(EditCommand(c.command(studio)).name()));
    }
    const std::set<std::string> refused = {"extract_audio", "freeze_frame", "ripple_insert", "duck_under_voice",
                                           "detect_beats"};
    covered.insert(refused.begin(), refused.end());
    EXPECT_EQ(covered.size(), EditCommand::kEditCommands);
}

TEST(RemoveMediaCommand, RemovesAnUnusedEntryAndUndoPutsTheSameEntryBack) {
    Studio studio;
    Rig rig;
    Engine engine = rig.engine(studio.project);
    const Project before = engine.project();

    auto outcome = engine.apply(cmd::RemoveMedia{studio.unused});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(to_string(*outcome), "RemovedMedia { media: " + to_string(studio.unused) + " }");
    EXPECT_EQ(engine.project().media(studio.unused), nullptr);
    EXPECT_EQ(undo_names(engine), std::vector<std::string>{"RestoreMediaRecord"});
    EXPECT_EQ(engine.revision(), 1u);

    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project() == before);
    EXPECT_EQ(redo_names(engine), std::vector<std::string>{"RemoveMediaRecord"});
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project().media(studio.unused), nullptr);
    EXPECT_EQ(engine.revision(), 3u);
}

TEST(RemoveMediaCommand, MediaInUseIsRefusedUntilItsClipIsGone) {
    Studio studio;
    Rig rig;
    Engine engine = rig.engine(studio.project);
    auto refused = engine.apply(cmd::RemoveMedia{studio.song});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "media " + to_string(studio.song) + " is still referenced by one or more clips");

    ASSERT_TRUE(engine.apply(cmd::RemoveClip{studio.m}));
    ASSERT_TRUE(engine.apply(cmd::RemoveMedia{studio.song}));
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    ASSERT_NE(engine.project().media(studio.song), nullptr);
    EXPECT_EQ(engine.project().media(studio.song)->id, studio.song);
}

}  // namespace
}  // namespace morvane::engine
