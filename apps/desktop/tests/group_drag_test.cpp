#include "geometry/group_drag.hpp"
#include "geometry_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::desktop {
namespace {

using models::TrackKind;
using namespace group_drag;
using testing::clip_row;
using Ids = std::vector<std::string>;

// Lane 0 video (colour 1): x [120,20), y [200,10); lane 1 video (2): z [300,50); lane 2 audio (3):
// xa [120,20); lane 3 video locked (4), empty.
SequenceView fixture() {
    SequenceView view;
    auto lane = [&](std::string id, TrackKind kind, std::uint32_t color, std::vector<TimelineClipRow> clips) {
        view.tracks.push_back(testing::lane_row(std::move(id), kind, std::move(clips), color));
    };
    lane("L0", TrackKind::Video, 1, {clip_row("y", 200, 10), clip_row("x", 120, 20)});
    lane("L1", TrackKind::Video, 2, {clip_row("z", 300, 50)});
    lane("L2", TrackKind::Audio, 3, {clip_row("xa", 120, 20)});
    lane("L3", TrackKind::Video, 4, {});
    view.tracks.back().locked = true;
    return view;
}

TEST(GroupDrag, GhostsFollowLaneThenStart) {
    EXPECT_EQ(drag_ghost_rows(fixture(), Ids{"xa", "y", "x"}),
              (std::vector<snap::DragGhostRow>{{1, 20, 0, 120}, {1, 10, 0, 200}, {3, 20, 2, 120}}));
    EXPECT_TRUE(drag_ghost_rows(fixture(), Ids{"nothing"}).empty());
}

TEST(GroupDrag, OffsetStopsAtFrameZeroAndSnapsToThePlayheadFirst) {
    const auto view = fixture();
    auto early = plan_group_move(view, Ids{"x", "y"}, {"L0", "x", -500, 0, 9999, 0});
    EXPECT_EQ(early.delta_frames, -120);
    EXPECT_EQ(early.moves, (std::vector<ClipMoveRow>{{"x", "L0", 0}, {"y", "L0", 80}}));
    EXPECT_EQ(plan_group_move(view, Ids{"x"}, {"L0", "x", 33, 0, 150, 5}).delta_frames, 30);  // 3 after
    EXPECT_EQ(plan_group_move(view, Ids{"x"}, {"L0", "x", 36, 0, 150, 5}).delta_frames, 36);  // 6 after
    EXPECT_FALSE(plan_group_move(view, Ids{"x"}, {"L0", "x", 33, 0, 150, 0}).snapped);
    // New start 2 from y's end (210), new end 2 from the playhead (232): the playhead wins.
    auto tie = plan_group_move(view, Ids{"x"}, {"L0", "x", 92, 0, 234, 5});
    EXPECT_EQ(tie.snap_frame, 234);
    EXPECT_EQ(tie.delta_frames, 94);
    // A clip 2 frames after 0 snaps to 0 as soon as the drag starts.
    auto view2 = fixture();
    view2.tracks[0].clips[1].start = 2;
    auto begun = plan_group_move(view2, Ids{"x"}, {"L0", "x", 0, 0, 9999, 5});
    EXPECT_EQ(begun.delta_frames, -2);
    EXPECT_TRUE(begun.snapped);
    EXPECT_EQ(begun.snap_frame, 0);
    auto still = plan_group_move(view, Ids{"x"}, {"L0", "x", 0, 0, 9999, 5});
    EXPECT_TRUE(still.unchanged);
    EXPECT_TRUE(still.valid);
}

TEST(GroupDrag, LanesKindsLocksAndFallbacks) {
    const auto view = fixture();
    // A linked video/audio pair spans kinds: it moves in time only.
    auto pair = plan_group_move(view, Ids{"x", "xa"}, {"L0", "x", 10, 1, 9999, 0});
    EXPECT_EQ(pair.lane_delta, 0);
    EXPECT_EQ(pair.delta_frames, 10);
    // The locked lane falls back to the clip's own lane at the same offset.
    auto locked = plan_group_move(view, Ids{"x"}, {"L0", "x", 10, 3, 9999, 0});
    EXPECT_EQ(locked.lane_delta, 0);
    EXPECT_EQ(locked.ghosts, (std::vector<snap::DragGhostRow>{{1, 20, 0, 130}}));
    // Onto lane 1 the clip would land on z: its own lane at the same offset is used.
    auto onto_z = plan_group_move(view, Ids{"x"}, {"L0", "x", 190, 1, 9999, 0});
    EXPECT_EQ(onto_z.lane_delta, 0);
    EXPECT_EQ(onto_z.moves, (std::vector<ClipMoveRow>{{"x", "L0", 310}}));
    // Lane 1 free there: the move changes lane.
    auto lane1 = plan_group_move(view, Ids{"x"}, {"L0", "x", 0, 1, 9999, 0});
    EXPECT_EQ(lane1.moves, (std::vector<ClipMoveRow>{{"x", "L1", 120}}));
    EXPECT_EQ(lane1.ghosts.front().color, 2u);
    // Nowhere to go: overlapping y on its own lane and z on lane 1.
    auto crowded = fixture();
    crowded.tracks[1].clips[0].start = 190;
    auto blocked = plan_group_move(crowded, Ids{"x"}, {"L0", "x", 75, 1, 9999, 0});
    EXPECT_EQ(blocked, DragPlan{});
    EXPECT_EQ(plan_group_move(view, Ids{}, {"L0", "x", 0, 0, 0, 0}), DragPlan{});
    EXPECT_EQ(plan_group_move(view, Ids{"y"}, {"L0", "x", 0, 0, 0, 0}), DragPlan{});
}

}  // namespace
}  // namespace morvane::desktop
