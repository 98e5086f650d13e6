// The id listings walk the lane order: lanes it does not name are not listed, names without a
// lane are skipped, and link partners are found on every lane.
#include <gtest/gtest.h>

#include <algorithm>

#include "morvane/ai/project_ids.hpp"
#include "validate_fixture.hpp"

namespace morvane::ai {
namespace {

using namespace testing;
using Ids = std::vector<std::uint64_t>;

Ids sorted(Ids ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(ProjectIds, ListTheLanesTheOrderNames) {
    models::Project project = fixture();
    EXPECT_EQ(sorted(collect_track_ids(project.timeline)), (Ids{1, 2, 3, 4, 6}));
    EXPECT_EQ(sorted(collect_clip_ids(project.timeline)), (Ids{5, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(sorted(collect_media_ids(project)), (Ids{3, 4, 7}));
    EXPECT_EQ(collect_marker_ids(project.timeline), (Ids{1}));

    // A name without a lane contributes nothing; a lane the order leaves out is not visited.
    project.timeline.order.push_back(models::TrackId{99});
    std::erase(project.timeline.order, kStickerLane);
    EXPECT_EQ(sorted(collect_track_ids(project.timeline)), (Ids{1, 2, 3, 6}));
    EXPECT_EQ(sorted(collect_clip_ids(project.timeline)), (Ids{5, 8, 11, 12, 13}));

    project.timeline.order.clear();
    EXPECT_TRUE(collect_track_ids(project.timeline).empty());
    EXPECT_TRUE(collect_clip_ids(project.timeline).empty());
    project.media_pool.clear();
    EXPECT_TRUE(collect_media_ids(project).empty());
}

TEST(ProjectIds, LinkPartnersOnEveryLaneButNeverTheClipItself) {
    models::Project project = fixture();
    const models::Clip& video = *project.clip(kVideoClip);
    EXPECT_EQ(linked_clip_ids(project.timeline, video), (Ids{12}));
    EXPECT_TRUE(linked_clip_ids(project.timeline, *project.clip(kTextClip)).empty());

    project.timeline.clip(kSolidClip)->link = 1;
    EXPECT_EQ(sorted(linked_clip_ids(project.timeline, *project.clip(kVideoClip))), (Ids{9, 12}));
    project.timeline.clip(kShapeClip)->link = 2;
    EXPECT_TRUE(linked_clip_ids(project.timeline, *project.clip(kShapeClip)).empty());
}

}  // namespace
}  // namespace morvane::ai
