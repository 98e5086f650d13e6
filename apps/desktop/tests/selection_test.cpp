#include "geometry/selection.hpp"
#include "geometry_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::desktop {
namespace {

using models::TrackKind;
using namespace selection;
using testing::clip_row;
using Ids = std::vector<std::string>;

// Lane 0: video v1 [0,50) linked to a1, v2 [100,50); lane 1: a1 [0,50) audio; lane 2: locked
// text t1 [150,20) linked to v3; lane 3: v3 [150,20).
SequenceView fixture() {
    SequenceView view;
    auto lane = [&](std::string id, TrackKind kind, std::vector<TimelineClipRow> clips) {
        view.tracks.push_back(testing::lane_row(std::move(id), kind, std::move(clips)));
    };
    lane("L0", TrackKind::Video, {clip_row("v2", 100, 50), clip_row("v1", 0, 50, "g1")});
    lane("L1", TrackKind::Audio, {clip_row("a1", 0, 50, "g1")});
    lane("L2", TrackKind::Text, {clip_row("t1", 150, 20, "g2")});
    view.tracks.back().locked = true;
    lane("L3", TrackKind::Video, {clip_row("v3", 150, 20, "g2"), clip_row("e", 200, 0)});
    return view;
}

TEST(SelectionQueries, PickSelectsTheLinkGroupOnlyWithLinkage) {
    const auto view = fixture();
    EXPECT_EQ(select_clip(view, "L1", "a1", true), (TimelineSelection{"a1", "L1", {"v1", "a1"}}));
    EXPECT_EQ(select_clip(view, "L1", "a1", false), (TimelineSelection{"a1", "L1", {"a1"}}));
    EXPECT_EQ(select_clip(view, "Lx", "gone", true), (TimelineSelection{"gone", "Lx", {"gone"}}));
}

TEST(SelectionQueries, ToggleRemovesPartnersAndListsNothingTwice) {
    const auto view = fixture();
    EXPECT_EQ(toggle_clip(view, "L0", "v1", Ids{"v3", "v1", "a1", "v2"}, true),
              (TimelineSelection{"v2", "L0", {"v3", "v2"}}));
    EXPECT_EQ(toggle_clip(view, "L0", "v1", Ids{"a1", "v2"}, true),
              (TimelineSelection{"v1", "L0", {"v2", "v1", "a1"}}));
    EXPECT_EQ(toggle_clip(view, "L0", "v1", Ids{"v1"}, true), (TimelineSelection{"", "", {}}));
}

TEST(SelectionQueries, ReconcileKeepsLivingIdsAndFollowsThePrimary) {
    const auto view = fixture();
    EXPECT_EQ(reconcile(view, Ids{"gone", "v3", "a1"}, "a1"), (TimelineSelection{"a1", "L1", {"v3", "a1"}}));
    EXPECT_EQ(reconcile(view, Ids{"v3", "v2", "a1"}, "gone"), (TimelineSelection{"v2", "L0", {"v3", "v2", "a1"}}));
    EXPECT_EQ(reconcile(view, Ids{"x", "y"}, "x"), (TimelineSelection{}));
}

struct RangeCase {
    const char* what;
    std::int32_t from, to;
    float lane_from, lane_to;
    bool linkage;
    TimelineSelection expected;
};

TEST(SelectionQueries, RangeEdgesLanesLocksAndPartners) {
    const auto view = fixture();
    const std::vector<RangeCase> cases = {
        {"touching ends excluded", 50, 100, 0, 4, true, {}},
        {"half lanes", 0, 300, 0.5f, 1.2f, true, {"v1", "L0", Ids{"v1", "a1", "v2"}}},
        {"empty lane band", 0, 300, 1.0f, 1.0f, true, {}},
        {"locked lane only through a partner", 140, 300, 2, 4, true, {"v3", "L3", Ids{"t1", "v3", "e"}}},
        {"no linkage", 140, 300, 2, 4, false, {"v3", "L3", Ids{"v3", "e"}}},
    };
    for (const auto& c : cases) {
        const auto got = select_range(view, c.from, c.to, c.lane_from, c.lane_to, c.linkage);
        EXPECT_EQ(got.clip_id, c.expected.clip_id) << c.what;
        EXPECT_EQ(got.track_id, c.expected.track_id) << c.what;
        EXPECT_EQ(got.clip_ids, c.expected.clip_ids) << c.what;
    }
}

TEST(SelectionQueries, HasLinkedAndMembership) {
    const auto view = fixture();
    EXPECT_FALSE(has_linked(view, Ids{}));
    EXPECT_FALSE(has_linked(view, Ids{"v2", "e"}));
    EXPECT_TRUE(has_linked(view, Ids{"v2", "t1"}));
    EXPECT_TRUE(selection_contains(Ids{"a", "b"}, "b"));
    EXPECT_FALSE(selection_contains(Ids{"a", "b"}, "B"));
}

}  // namespace
}  // namespace morvane::desktop
