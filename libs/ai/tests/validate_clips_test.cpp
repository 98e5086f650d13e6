// The clip placement tools on the shared project: media placement, extraction of a clip's sound,
// copies, moves, cuts, shifts and links, each lowered or refused with its exact text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validate_fixture.hpp"

namespace morvane::ai {
namespace {

using namespace testing;
namespace cmd = engine::cmd;

std::string clip_list(std::size_t count) {
    std::string ids;
    for (std::size_t i = 0; i < count; ++i) ids += (i == 0 ? "" : ", ") + std::to_string(5);
    return "[" + ids + "]";
}

TEST(ClipPlacement, MediaGoesOnMediaLanesWithinTheMedia) {
    const auto added = lowered<cmd::AddClip>(
        "add_clip", R"({"track": 2, "media": 3, "source_start": 9, "source_duration": 1.01, "start": 10})");
    EXPECT_EQ(added.track, kAudioLane);
    EXPECT_EQ(added.media, kFootage);
    EXPECT_EQ(added.source, (models::TimeRange{{225, {25, 1}}, {25, {25, 1}}}));
    EXPECT_EQ(added.start, (models::RationalTime{240, k24}));
    const auto inserted = lowered<cmd::RippleInsert>(
        "ripple_insert", R"({"track": 1, "media": 4, "source_start": 0, "source_duration": 2, "at": 0.5})");
    EXPECT_EQ(inserted.source, (models::TimeRange{{0, {48, 1}}, {96, {48, 1}}}));
    EXPECT_EQ(inserted.start, (models::RationalTime{12, k24}));

    expect_outcomes({
        {"add_clip", R"({"track": 4, "media": 3, "source_start": -1, "source_duration": 0, "start": -1})",
         "track 4 is a sticker lane; media clips need a video or audio track"},
        {"ripple_insert", R"({"track": 3, "media": 3, "source_start": 0, "source_duration": 1, "at": 0})",
         "track 3 is a text lane; media clips need a video or audio track"},
        {"add_clip", R"({"track": 1, "media": 9, "source_start": 0, "source_duration": 1, "start": 0})",
         "media 9 does not exist; media in the pool: 3, 4, 7"},
        {"add_clip", R"({"track": 1, "media": 3, "source_start": 9, "source_duration": 1.04, "start": 0})",
         "source range 9.000s + 1.040s exceeds media 3 which is 10.000s long"},
        {"ripple_insert", R"({"track": 1, "media": 3, "source_start": 0, "source_duration": 1, "at": -1})",
         "at must not be negative (got -1s)"},
        {"add_clip", R"({"track": 1, "media": 3, "source_start": 0, "source_duration": 1, "start": 1e300})",
         "start of 1" + std::string(300, '0') + "s is out of range"},
    });

    models::Project empty_pool = fixture();
    empty_pool.media_pool.clear();
    EXPECT_EQ(outcome("add_clip", R"({"track": 1, "media": 3, "source_start": 0, "source_duration": 1, "start": 0})",
                      empty_pool),
              "media 3 does not exist; media in the pool: none");
}

TEST(ClipPlacement, ExtractAudioNeedsSoundOnAVideoLaneAndAFreeAudioLane) {
    models::Project project = fixture();
    auto& timeline = project.timeline;
    const models::TimeRange source{{0, {25, 1}}, {25, {25, 1}}};
    timeline.insert_clip(kMain, media_clip(ClipId{20}, kFootage, source, seconds_span(8, 1))).value();
    timeline.insert_clip(kMain, media_clip(ClipId{21}, kVoice, {{0, {48, 1}}, {48, {48, 1}}}, seconds_span(9, 1)))
        .value();
    project.add_media({MediaId{30}, "/media/silent.mp4", 640, 480, {25, 1}, {250, {25, 1}}, false, false});
    timeline.insert_clip(kMain, media_clip(ClipId{22}, MediaId{30}, source, seconds_span(10, 1))).value();

    const auto extracted = lowered<cmd::ExtractAudio>("extract_audio", R"({"clip": 20, "track": 2})", project);
    EXPECT_EQ(extracted.clip, ClipId{20});
    EXPECT_EQ(extracted.track, kAudioLane);

    expect_outcomes(
        {
            {"extract_audio", R"({"clip": 8, "track": 2})",
             "clip 8 is generated; extract_audio requires a media-backed video clip"},
            {"extract_audio", R"({"clip": 12, "track": 2})",
             "clip 12 is on a audio track; extract_audio requires a video-track clip"},
            {"extract_audio", R"({"clip": 21, "track": 2})",
             "clip 21 does not reference video media; extract_audio requires a video file"},
            {"extract_audio", R"({"clip": 11, "track": 2})",
             "clip 11 does not reference video media; extract_audio requires a video file"},
            {"extract_audio", R"({"clip": 22, "track": 2})", "clip 22 uses media 30 with no audio stream to extract"},
            {"extract_audio", R"({"clip": 5, "track": 2})",
             "clip 5 already has extracted audio; use its linked audio-lane companion"},
            {"extract_audio", R"({"clip": 20, "track": 9})",
             "track 9 does not exist; tracks on the timeline: 1, 2, 3, 4, 6"},
            {"extract_audio", R"({"clip": 20, "track": 6})",
             "track 6 is a video track; extract_audio needs an audio track"},
        },
        project);

    // Once extracted, the clip has a companion and is refused.
    models::Project applied = project;
    applied.timeline.clip(ClipId{20})->link = 7;
    models::Clip companion = media_clip(ClipId{23}, kFootage, source, seconds_span(8, 1));
    companion.link = 7;
    applied.timeline.insert_clip(kAudioLane, std::move(companion)).value();
    EXPECT_EQ(outcome("extract_audio", R"({"clip": 20, "track": 2})", applied),
              "clip 20 already has extracted audio; use its linked audio-lane companion");

    // A link to a clip of another kind of lane, a locked or occupied audio lane, a locked source lane.
    models::Project linked = project;
    linked.timeline.clip(ClipId{20})->link = 8;
    linked.timeline.clip(kSolidClip)->link = 8;
    EXPECT_EQ(outcome("extract_audio", R"({"clip": 20, "track": 2})", linked),
              "clip 20 is already linked to clips 9; call unlink_clips first, then retry extract_audio");
    models::Project busy = project;
    busy.timeline
        .insert_clip(kAudioLane, media_clip(ClipId{24}, kVoice, {{0, {48, 1}}, {24, {48, 1}}}, {{204, k24}, {12, k24}}))
        .value();
    EXPECT_EQ(outcome("extract_audio", R"({"clip": 20, "track": 2})", busy),
              "audio track 2 already has a clip overlapping clip 20's exact timeline range; choose or add a free audio "
              "track");
    busy.timeline.track(kAudioLane)->locked = true;
    EXPECT_EQ(outcome("extract_audio", R"({"clip": 20, "track": 2})", busy),
              "audio track 2 is locked; unlock it or choose another audio track");
    busy.timeline.track(kMain)->locked = true;
    EXPECT_EQ(outcome("extract_audio", R"({"clip": 20, "track": 2})", busy),
              "video track 1 is locked; unlock it before extracting clip 20's audio");
}

TEST(ClipPlacement, DuplicatesAndMovesGoToLanesThatTakeTheContent) {
    const auto copy = lowered<cmd::DuplicateClip>("duplicate_clip", R"({"clip": 5, "to_track": 1, "start": 7})");
    EXPECT_EQ(copy.clip, kVideoClip);
    EXPECT_EQ(copy.track, kMain);
    EXPECT_EQ(copy.start, (models::RationalTime{168, k24}));
    const auto moved = lowered<cmd::MoveClip>("move_clip", R"({"clip": 8, "to_track": 3, "start": 0.5})");
    EXPECT_EQ(moved.start, (models::RationalTime{12, k24}));

    models::Project locked_titles = fixture();
    locked_titles.timeline.track(kTextLane)->locked = true;
    EXPECT_EQ(outcome("move_clip", R"({"clip": 8, "to_track": 3, "start": 9})", locked_titles), "lowered to move_clip");

    expect_outcomes({
        {"duplicate_clip", R"({"clip": 5, "to_track": 1, "start": 2})",
         "track 1 has a clip overlapping duplicate of clip 5 in the exact destination range 2.000s to 4.000s; choose "
         "another target track or a start with 2.000s of free space \u2014 duplicate_clip does not ripple or search "
         "for space"},
        {"duplicate_clip", R"({"clip": 8, "to_track": 4, "start": 0})",
         "clip 8 cannot be duplicated onto track 4 (sticker lane); choose a track compatible with the source clip's "
         "content"},
        {"duplicate_clip", R"({"clip": 5, "to_track": 6, "start": -1})",
         "destination track 6 is locked; unlock it or choose another compatible track"},
        {"duplicate_clip", R"({"clip": 5, "to_track": 2, "start": -1})", "start must not be negative (got -1s)"},
        {"duplicate_clip", R"({"clip": 5, "to_track": 2, "start": 1e300})",
         "start of 1" + std::string(300, '0') + "s is out of range"},
        {"move_clip", R"({"clip": 8, "to_track": 1, "start": 0})", "clip 8 cannot live on track 1 (video lane)"},
        {"move_clip", R"({"clip": 5, "to_track": 4, "start": 0})", "clip 5 cannot live on track 4 (sticker lane)"},
        {"move_clip", R"({"clip": 5, "to_track": 2, "start": -0.5})", "start must not be negative (got -0.5s)"},
    });
}

TEST(ClipPlacement, CutsTrimsShiftsAndRemovals) {
    EXPECT_EQ(lowered<cmd::SplitClip>("split_clip", R"({"clip": 9, "at": 2.5})").time, (models::RationalTime{60, k24}));
    const auto trimmed = lowered<cmd::TrimClip>("trim_clip", R"({"clip": 9, "start": 1, "duration": 0.01})");
    EXPECT_EQ(trimmed.range, (models::TimeRange{{24, k24}, {1, k24}}));
    const auto shifted = lowered<cmd::ShiftClips>("shift_clips", R"({"track": 4, "from": 0, "delta": -1})");
    EXPECT_EQ(shifted.delta, (models::RationalTime{-24, k24}));
    EXPECT_EQ(lowered<cmd::RemoveClip>("remove_clip", R"({"clip": 13})").clip, kVoiceClip);
    EXPECT_EQ(lowered<cmd::RippleDelete>("ripple_delete", R"({"clip": 13})").clip, kVoiceClip);

    expect_outcomes({
        {"split_clip", R"({"clip": 9, "at": 2})",
         "split position 2.000s is not strictly inside clip 9 (2.000s to 5.000s)"},
        {"split_clip", R"({"clip": 9, "at": 5})",
         "split position 5.000s is not strictly inside clip 9 (2.000s to 5.000s)"},
        {"split_clip", R"({"clip": 9, "at": 1e300})", "at of 1" + std::string(300, '0') + "s is out of range"},
        {"trim_clip", R"({"clip": 9, "start": -1, "duration": 0})", "start must not be negative (got -1s)"},
        {"trim_clip", R"({"clip": 9, "start": 1, "duration": -2})", "duration must be positive (got -2s)"},
        {"shift_clips", R"({"track": 4, "from": 0, "delta": 0.01})",
         "delta of +0.0100s rounds to zero frames at the timeline rate; nothing would move"},
        {"shift_clips", R"({"track": 4, "from": -1, "delta": 1e15})", "from must not be negative (got -1s)"},
        {"shift_clips", R"({"track": 4, "from": 0, "delta": 1e15})", "delta of 1000000000000000s is out of range"},
        {"remove_clip", R"({"clip": 99})", "clip 99 does not exist; clips on the timeline: 5, 8, 9, 10, 11, 12, 13"},
        {"ripple_delete", R"({"clip": 0})", "clip 0 does not exist; clips on the timeline: 5, 8, 9, 10, 11, 12, 13"},
    });
}

TEST(ClipPlacement, LinkListsAreCountedBeforeTheirIdsAreLookedUp) {
    EXPECT_EQ(lowered<cmd::LinkClips>("link_clips", R"({"clips": [5, 5]})").clips,
              (std::vector<ClipId>{kVideoClip, kVideoClip}));
    EXPECT_EQ(lowered<cmd::UnlinkClips>("unlink_clips", R"({"clips": [8, 12]})").clips,
              (std::vector<ClipId>{kTextClip, kAudioClip}));
    expect_outcomes({
        {"link_clips", R"({"clips": [99]})", "link_clips needs at least two clip ids"},
        {"link_clips", R"({"clips": )" + clip_list(65) + "}", "link_clips accepts at most 64 clip ids (got 65)"},
        {"link_clips", R"({"clips": [5, 99, 98]})",
         "clip 99 does not exist; clips on the timeline: 5, 8, 9, 10, 11, 12, 13"},
        {"unlink_clips", R"({"clips": []})", "unlink_clips needs at least one clip id"},
        {"unlink_clips", R"({"clips": )" + clip_list(65) + "}", "unlink_clips accepts at most 64 clip ids (got 65)"},
        {"unlink_clips", R"({"clips": [3, 3]})", "unlink_clips contains duplicate clip id 3; list each clip once"},
        {"unlink_clips", R"({"clips": [8, 9]})",
         "unlink_clips found no linked clips; all referenced clips are already unlinked"},
    });
    EXPECT_EQ(outcome("link_clips", R"({"clips": )" + clip_list(64) + "}"), "lowered to link_clips");
}

}  // namespace
}  // namespace morvane::ai
