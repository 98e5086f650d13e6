#include "geometry/snap.hpp"
#include "geometry_rows.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace morvane::desktop {
namespace {

using models::TrackKind;
using namespace snap;
using testing::clip_row;
using testing::lane_row;

SequenceView with_tracks(std::vector<TimelineTrackRow> tracks, std::vector<std::int32_t> markers = {}) {
    SequenceView view;
    view.rate_num = 30;
    view.tracks = std::move(tracks);
    for (auto frame : markers) {
        view.markers.push_back(TimelineMarkerRow{.frame = frame});
    }
    return view;
}

struct SnapCase {
    const char* what;
    std::int32_t start, duration, threshold, playhead;
    std::vector<std::int32_t> markers;
    std::vector<TimelineClipRow> others;
    SnapResult expected;
};

TEST(SnapClip, TargetsThresholdsTiesAndTheEndEdge) {
    const std::vector<SnapCase> cases = {
        {"frame 0 first", 3, 20, 5, 100, {}, {}, {0, 0, true}},
        {"snapping off", 3, 20, 0, 100, {}, {}, {3, 3, false}},
        {"nothing near", 50, 20, 5, 200, {}, {}, {50, 50, false}},
        {"short clip: end never snaps", 50, 8, 5, 60, {}, {}, {50, 50, false}},
        {"twice the threshold: end snaps", 50, 10, 5, 62, {}, {}, {62, 52, true}},
        {"equal distance keeps the playhead", 100, 20, 5, 104, {116}, {}, {104, 104, true}},
        {"strictly closer clip start wins",
         100,
         20,
         5,
         300,
         {},
         {clip_row("a", 40, 58), clip_row("b", 101, 5)},
         {101, 101, true}},
        {"end edge to a marker", 100, 20, 5, 300, {123}, {}, {123, 103, true}},
    };
    for (const auto& c : cases) {
        auto view = with_tracks({lane_row("v", TrackKind::Video, c.others)}, c.markers);
        EXPECT_EQ(snap_clip(view, std::nullopt, c.start, c.duration, c.threshold, c.playhead), c.expected) << c.what;
    }
}

TEST(SnapClip, TheDraggedClipIsNeverItsOwnTargetButOtherTracksAreAll) {
    auto view = with_tracks({lane_row("v", TrackKind::Video, {clip_row("a", 100, 20)})});
    EXPECT_FALSE(snap_clip(view, ClipRef{"v", "a"}, 102, 20, 5, 500).snapped);
    EXPECT_TRUE(snap_clip(view, std::nullopt, 102, 20, 5, 500).snapped);
    view.tracks.push_back(lane_row("l", TrackKind::Audio, {clip_row("a", 98, 3)}));
    view.tracks.back().locked = true;
    view.tracks.back().enabled = false;
    EXPECT_EQ(snap_clip(view, ClipRef{"v", "a"}, 102, 20, 5, 500), (SnapResult{101, 101, true}));
}

SequenceView main_track_abc() {
    auto view = with_tracks(
        {lane_row("m", TrackKind::Video, {clip_row("A", 0, 10), clip_row("B", 10, 20), clip_row("C", 30, 10)})});
    view.tracks[0].main = true;
    return view;
}

TEST(MagnetSlot, InsertsBeforeTheFirstRowWhoseMidpointLiesAhead) {
    const auto view = main_track_abc();
    const auto& main = view.tracks[0];
    EXPECT_EQ(magnet_slot(main, 3, "A"), (MagnetSlot{0, 0, true}));
    EXPECT_EQ(magnet_slot(main, 25, "A"), (MagnetSlot{30, 20, false}));
    EXPECT_EQ(magnet_slot(main, 36, "A"), (MagnetSlot{40, 30, false}));
    EXPECT_EQ(magnet_slot(main, 20, "A"), (MagnetSlot{30, 20, false}));  // exactly the midpoint goes after
    EXPECT_EQ(magnet_slot(main, 4, std::nullopt), (MagnetSlot{0, 0, false}));
    EXPECT_EQ(magnet_slot(main, 5, std::nullopt), (MagnetSlot{10, 10, false}));
    EXPECT_EQ(magnet_slot(lane_row("e", TrackKind::Video, {}), 7, std::nullopt), (MagnetSlot{0, 0, false}));
    EXPECT_EQ(magnet_slot(lane_row("e", TrackKind::Video, {clip_row("X", 12, 4)}), 7, "X"), (MagnetSlot{12, 0, true}));
}

TEST(MoveClip, MagnetOnTheMainTrackReportsTheSlot) {
    const auto view = main_track_abc();
    auto to25 = move_clip(view, {"m", "A"}, 25, 0, 500, 5, true);
    EXPECT_EQ(to25, (ClipMoveTarget{"m", 30, 10, 20, 0, 0, false, true, false, false, true}));
    auto back = move_clip(view, {"m", "A"}, 3, 0, 500, 5, true);
    EXPECT_TRUE(back.unchanged);
    EXPECT_TRUE(back.magnet);
}

TEST(MoveClip, CollisionsFallBackUnsnappedThenBlock) {
    auto view = with_tracks({lane_row("v1", TrackKind::Video, {clip_row("a", 100, 10)}),
                             lane_row("v2", TrackKind::Video, {clip_row("b", 200, 10), clip_row("c", 211, 30)}),
                             lane_row("t", TrackKind::Text, {})});
    // Start 3 snaps back to 0 and lands there.
    EXPECT_EQ(move_clip(view, {"v1", "a"}, -97, 0, 500, 5, false),
              (ClipMoveTarget{"v1", 0, 10, 0, 0, 0, true, false, false, false, true}));
    // The playhead pulls a short clip (its end does not snap) onto z; the unsnapped place is free.
    auto pulled = with_tracks({lane_row("v1", TrackKind::Video, {clip_row("s", 100, 6)}),
                               lane_row("v2", TrackKind::Video, {clip_row("z", 107, 13)})});
    EXPECT_EQ(move_clip(pulled, {"v1", "s"}, 0, 1, 103, 5, false),
              (ClipMoveTarget{"v2", 0, 6, 100, 0, 1, false, false, false, false, true}));
    EXPECT_EQ(move_clip(pulled, {"v1", "s"}, 0, 0, 103, 5, false),
              (ClipMoveTarget{"v1", 0, 6, 103, 103, 0, true, false, false, false, true}));
    // The end snaps to c's start (211 - 10 = 201) where b overlaps; the unsnapped 199 overlaps too.
    auto blocked = move_clip(view, {"v1", "a"}, 99, 1, 500, 5, false);
    EXPECT_EQ(blocked, (ClipMoveTarget{"", 0, 10, 200, 200, 1, true, false, true, false, true}));
    // Another kind or a locked lane blocks; an index past the end is clamped to the track count.
    EXPECT_TRUE(move_clip(view, {"v1", "a"}, 0, 2, 500, 5, false).blocked);
    view.tracks[1].locked = true;
    EXPECT_TRUE(move_clip(view, {"v1", "a"}, 400, 1, 500, 5, false).blocked);
    EXPECT_EQ(move_clip(view, {"v1", "a"}, 400, 9, 500, 5, false).track_index, 3);
    // Not moved at all: unchanged on its own track.
    EXPECT_TRUE(move_clip(view, {"v1", "a"}, 0, 0, 500, 0, false).unchanged);
    // Unknown clip.
    auto missing = move_clip(view, {"v1", "nope"}, 0, 0, 500, 5, false);
    EXPECT_FALSE(missing.valid);
    EXPECT_TRUE(missing.unchanged);
}

TEST(TrimClip, NeighboursSourceAndLinkedPartnersLimitTheTrim) {
    auto a = clip_row("a", 100, 50, "L");
    a.head_room = 30;
    a.tail_room = 20;
    auto view = with_tracks({lane_row("v", TrackKind::Video, {clip_row("p", 40, 40), a, clip_row("n", 153, 10)}),
                             lane_row("au", TrackKind::Audio, {clip_row("a2", 100, 50, "L")})});
    view.tracks[0].main = true;
    view.tracks[1].color = 0x123456;
    // The end stops at the neighbour 3 frames away.
    auto end = trim_clip(view, {"v", "a"}, 10, 500, 0, {.start_edge = false});
    EXPECT_EQ(end.duration_frames, 53);
    EXPECT_TRUE(end.valid);
    // With the magnet on the main track it ripples up to the tail room.
    EXPECT_EQ(trim_clip(view, {"v", "a"}, 40, 500, 0, {.magnet = true}).duration_frames, 70);
    // The start stops at the previous clip's end (80), never leaves less than one frame.
    auto start = trim_clip(view, {"v", "a"}, -50, 500, 0, {.start_edge = true});
    EXPECT_EQ(start.start_frame, 80);
    EXPECT_EQ(start.duration_frames, 70);
    EXPECT_EQ(trim_clip(view, {"v", "a"}, 500, 500, 0, {.start_edge = true}).duration_frames, 1);
    // A partner with less tail room limits both and gets a ghost.
    view.tracks[1].clips[0].tail_room = 2;
    auto linked = trim_clip(view, {"v", "a"}, 10, 500, 0, {.linkage = true});
    EXPECT_EQ(linked.duration_frames, 52);
    EXPECT_EQ(linked.ghosts, (std::vector<DragGhostRow>{{0x123456, 52, 1, 100}}));
    // A snap the limit cuts short is not reported.
    auto clamped = trim_clip(view, {"v", "a"}, 2, 153, 5, {.linkage = true});
    EXPECT_EQ(clamped.duration_frames, 52);
    EXPECT_FALSE(clamped.snapped);
    auto unchanged = trim_clip(view, {"v", "a"}, 0, 500, 0, {});
    EXPECT_TRUE(unchanged.unchanged);
    EXPECT_FALSE(trim_clip(view, {"v", "zz"}, 0, 500, 0, {}).valid);
}

TEST(TrimClip, StartNeverGoesBeforeFrameZero) {
    auto a = clip_row("a", 5, 20);
    auto view = with_tracks({lane_row("v", TrackKind::Video, {a})});
    auto result = trim_clip(view, {"v", "a"}, -50, 500, 0, {.start_edge = true});
    EXPECT_EQ(result.start_frame, 0);
    EXPECT_EQ(result.duration_frames, 25);
}

TEST(PlaceNewClip, TargetsMagnetAndSnapping) {
    auto view =
        with_tracks({lane_row("m", TrackKind::Video, {}), lane_row("au", TrackKind::Audio, {clip_row("x", 50, 10)})});
    view.tracks[0].main = true;
    // An audio item on the audio lane snaps to the clip's end.
    EXPECT_EQ(place_new_clip(view, 1, 10, 62, 1, 500, 5, false), (DropTarget{"au", 0, 60, 60, 1, true, false}));
    // An audio item anywhere else gets no target.
    EXPECT_EQ(place_new_clip(view, 1, 10, 200, 0, 500, 5, false).track_id, "");
    // A video item over nothing falls to the empty main track, with the magnet.
    EXPECT_EQ(place_new_clip(view, 0, 10, 30, 7, 500, 5, true), (DropTarget{"m", 0, 0, 0, 0, false, true}));
    // A snap below 0 is clamped and not reported.
    auto early = place_new_clip(view, 0, 20, -3, 0, 15, 5, false);
    EXPECT_EQ(early.start_frame, 0);
    EXPECT_FALSE(early.snapped);  // the end snapped to the playhead, putting the start at -5
    EXPECT_EQ(early.snap_frame, 0);
}

TEST(TransitionCut, OnlyTouchingNeighboursOnVisualLanes) {
    auto view = with_tracks(
        {lane_row("v", TrackKind::Video, {clip_row("b", 20, 10), clip_row("a", 0, 20), clip_row("c", 31, 5)}),
         lane_row("au", TrackKind::Audio, {clip_row("x", 0, 10), clip_row("y", 10, 10)})});
    EXPECT_EQ(transition_cut(view, 23, 0, 5), (CutTarget{"a", 20, 0, true}));
    EXPECT_FALSE(transition_cut(view, 30, 0, 5).found);  // a one-frame gap is no cut
    EXPECT_FALSE(transition_cut(view, 10, 1, 5).found);  // audio lanes take no transitions
    EXPECT_EQ(transition_cut(view, 23, 4, 5), (CutTarget{"", 0, 4, false}));
    EXPECT_FALSE(transition_cut(view, 20, 0, 0).found);
}

TEST(Snapping, FrameSumsSaturateAtTheLimits) {
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    auto view = with_tracks({lane_row("v", TrackKind::Video, {clip_row("a", max - 5, max)})});
    auto moved = move_clip(view, {"v", "a"}, max, 0, 0, 5, false);
    EXPECT_TRUE(moved.valid);
    EXPECT_EQ(moved.start_frame, max);  // the sum stays at the maximum instead of wrapping
    EXPECT_EQ(snap_clip(view, std::nullopt, max, max, 5, 0), (SnapResult{max, max, true}));
}

}  // namespace
}  // namespace morvane::desktop
